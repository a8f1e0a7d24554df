#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/scene/node.h"
#include "engine/scene/object.h"

namespace game {

// One hit reported by a physics space. `collider` is the node of the body hit (it carries
// the metas the picker reads: "owner_obj", "owner_id", "mesh", "hitbox"); it may be empty
// when the body has no node. `body_id` is the handle used in exclusion lists.
struct SpaceHit {
    uint64_t body_id = 0;
    engine::WeakRef<engine::Node> collider;
    int shape = 0;  // index of the hit shape within the body
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;  // from the ray's origin
    bool is_area = false;   // a trigger volume (interaction area)
    uint32_t layer = 0;     // collision layer bits of the body hit
};

// The ray query of a physics space, implemented over the physics engine by the world (and by
// fakes in tests). Casts from origin to origin + dir * max_dist against bodies whose layer
// meets `mask`, passing through the bodies listed in `exclude`; trigger volumes are reported
// only when `hit_areas` is true. Returns the nearest hit, or nothing.
class RaySpace {
public:
    virtual ~RaySpace() = default;
    virtual std::optional<SpaceHit> cast_ray(const glm::vec3& origin, const glm::vec3& dir,
                                             float max_dist, uint32_t mask,
                                             std::span<const uint64_t> exclude,
                                             bool hit_areas) const = 0;
};

// A ray hit as the game reads it. `position` and `point` are equal; `rid` and `collider_id`
// are the body handle. A miss is an empty optional.
struct RayHit {
    glm::vec3 position{0.0f};
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    engine::WeakRef<engine::Node> collider;
    uint64_t collider_id = 0;
    uint64_t rid = 0;
    int shape = 0;
    float distance = 0.0f;
};

// The layer a body is on and the layers it collides with.
struct CollisionGroup {
    uint32_t layer = 0;
    uint32_t mask = 0;
};

// Collision layers, groups and the one ray query of the game.
class Phys {
public:
    static constexpr uint32_t WORLD = 1;
    static constexpr uint32_t PLAYER = 2;
    static constexpr uint32_t PROP = 4;
    static constexpr uint32_t HELD = 8;
    static constexpr uint32_t DEBRIS = 16;
    static constexpr uint32_t NPC = 32;
    static constexpr uint32_t RAGDOLL = 64;
    static constexpr uint32_t INTERACT = 512;  // interaction areas: a layer, never a mask

    static constexpr uint32_t Q_WORLD = WORLD;
    static constexpr uint32_t Q_WORLD_PROP = WORLD | PROP;
    static constexpr uint32_t Q_HIT = WORLD | PROP | NPC | RAGDOLL;

    // The groups "world", "player", "prop", "held", "debris", "npc" and "ragdoll";
    // nothing for any other name.
    static std::optional<CollisionGroup> group(std::string_view name);

    // Sets a body's layer and mask from its group. `Body` is any type with
    // set_collision_layer(uint32_t) and set_collision_mask(uint32_t). An unknown name is a
    // bug of the caller: logged, the body is left as it was, and false is returned.
    template <class Body>
    static bool apply(Body& body, std::string_view name) {
        auto g = group(name);
        if (!g) {
            _report_unknown_group(name);
            return false;
        }
        body.set_collision_layer(g->layer);
        body.set_collision_mask(g->mask);
        return true;
    }

    // The first body along the ray (trigger volumes never reported); nothing without a
    // space or on a miss. `dir` is not normalised here.
    static std::optional<RayHit> raycast(const RaySpace* space, const glm::vec3& origin,
                                         const glm::vec3& dir, float max_dist,
                                         uint32_t mask = Q_WORLD,
                                         std::span<const uint64_t> exclude = {});

    static double damp(double a, double b, double lambda, double dt);

private:
    static void _report_unknown_group(std::string_view name);
};

}  // namespace game
