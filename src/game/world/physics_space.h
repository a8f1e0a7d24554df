#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

#include "engine/physics/physics_types.h"
#include "engine/scene/node.h"
#include "engine/scene/object.h"
#include "game/core/phys.h"

namespace engine::physics {
class PhysicsWorld;
}

namespace game {

// The game's ray queries over one physics world. Keeps the registry body id -> collider node
// that the picker reads (the node carries "owner_obj", "owner_id", "mesh", "hitbox"): the
// world loader fills it for the world's bodies and areas, props and characters for theirs.
// A body without a node is still hit; its hit has an empty collider. The world must outlive
// the space.
class PhysicsSpace : public RaySpace {
public:
    explicit PhysicsSpace(engine::physics::PhysicsWorld& world) : _world(world) {}

    engine::physics::PhysicsWorld& world() const { return _world; }

    // Registers (or replaces) the node of a body; a null node forgets the body.
    void register_body(engine::physics::BodyId id, engine::Node* node);
    void unregister_body(engine::physics::BodyId id);
    engine::Node* node_of(engine::physics::BodyId id) const;  // null: none or freed
    size_t registered_count() const { return _nodes.size(); }

    std::optional<SpaceHit> cast_ray(const glm::vec3& origin, const glm::vec3& dir, float max_dist,
                                     uint32_t mask, std::span<const uint64_t> exclude,
                                     bool hit_areas) const override;

    static uint64_t handle(engine::physics::BodyId id) { return uint64_t(id); }
    static engine::physics::BodyId body_id(uint64_t handle) {
        return engine::physics::BodyId(uint32_t(handle));
    }

private:
    engine::physics::PhysicsWorld& _world;
    std::unordered_map<uint32_t, engine::WeakRef<engine::Node>> _nodes;
};

}  // namespace game
