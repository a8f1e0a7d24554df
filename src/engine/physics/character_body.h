#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine::physics {

class PhysicsWorld;

struct CharacterDesc {
    glm::vec3 position{0.0f};  // feet
    float radius = 0.3f;
    float half_height = 0.55f;  // half the straight part: total height 2 * (half_height + radius)
    uint32_t layer = 2;
    uint32_t mask = 0xFFFFFFFFu;  // what the slide meets; bodies meet it by the world's pair rule
    float floor_max_angle = 0.87266463f;  // radians from horizontal (50 degrees)
    float floor_snap = 0.3f;              // metres it drops to stay on a floor it stood on
    float safe_margin = 0.02f;            // gap kept to surfaces
    bool stop_on_slope = true;            // a push into a floor never turns into sliding down it
    bool block_on_wall = true;  // walls too steep to stand on are never climbed by sliding
    int max_slides = 4;
    // Options, off by default (the player does these in its own code):
    bool ride_platforms = false;  // adds the motion of the kinematic body it stands on
    float step_height = 0.0f;     // climbs steps up to this height
    float push_strength = 0.0f;   // impulse share given to dynamic bodies it walks into
    uint64_t user_id = 0;
    void* user_ptr = nullptr;
};

// One contact met by a slide (depth > 0 when it was pushed out of a penetration).
struct SlideCollision {
    BodyId collider = BodyId::none;
    int shape = -1;
    glm::vec3 normal{0.0f};  // of the surface, facing the character
    glm::vec3 point{0.0f};
    float depth = 0.0f;
};

struct MotionResult {
    bool collided = false;
    glm::vec3 travel{0.0f};  // the part of the motion made before contact, less the margin
    SlideCollision collision;
};

// A kinematic capsule that moves by sweeping, not by the solver: `move_and_slide` slides it
// along what it meets, detects the floor and snaps to it. It owns a kinematic body in the world
// (so dynamic bodies meet it) and removes it on destruction; the world must outlive it.
class CharacterBody {
public:
    CharacterBody(PhysicsWorld& world, const CharacterDesc& desc);
    ~CharacterBody();
    CharacterBody(const CharacterBody&) = delete;
    CharacterBody& operator=(const CharacterBody&) = delete;

    // Moves by velocity * dt; returns the velocity left after sliding (parts into surfaces
    // removed). Non-finite input or dt <= 0: no move.
    glm::vec3 move_and_slide(const glm::vec3& velocity, float dt);
    // Would the capsule, with its feet at `from`, meet something moving by `motion`?
    MotionResult test_move(const glm::vec3& from, const glm::vec3& motion) const;

    glm::vec3 position() const { return _position; }  // feet
    void set_position(const glm::vec3& feet);         // a teleport
    bool is_on_floor() const { return _on_floor; }
    bool is_on_wall() const { return _on_wall; }
    bool is_on_ceiling() const { return _on_ceiling; }
    glm::vec3 floor_normal() const { return _floor_normal; }
    BodyId floor_body() const { return _floor_body; }
    const std::vector<SlideCollision>& slide_collisions() const {
        return _collisions;
    }  // last move
    BodyId body() const { return _body; }
    const CharacterDesc& desc() const { return _desc; }
    void set_collision(uint32_t layer, uint32_t mask);

private:
    // The last move, when it ended at rest where it began: what it was asked and answered.
    struct Rest {
        float velocity_y, dt;
        uint64_t layout;
        glm::vec3 result;
    };

    bool _still_at_rest(const glm::vec3& velocity, float dt) const;
    glm::vec3 _center(const glm::vec3& feet) const;
    void _recover(glm::vec3& pos);
    bool _try_step(glm::vec3 start, const glm::vec3& motion, glm::vec3& out) const;
    glm::vec3 _stand_off(const glm::vec3& made, const glm::vec3& n, float cos_floor) const;
    void _push_bodies(const glm::vec3& velocity);

    PhysicsWorld& _world;
    CharacterDesc _desc;
    BodyId _body = BodyId::none;
    glm::vec3 _position{0.0f};
    bool _on_floor = false;
    bool _on_wall = false;
    bool _on_ceiling = false;
    glm::vec3 _floor_normal{0.0f, 1.0f, 0.0f};
    BodyId _floor_body = BodyId::none;
    std::vector<SlideCollision> _collisions;
    std::optional<Rest> _rest;
};

}  // namespace engine::physics
