#pragma once
#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"

namespace engine::physics {
class PhysicsWorld;
}

namespace game {

// Drives one rigid body toward a moving anchor by setting its velocity each fixed step: a
// damped spring whose anchor velocity is followed too, with the result capped at VMAX. The
// body is addressed by id, so a body removed from the world is simply no longer moved.
class SpringGrip {
public:
    static constexpr float STIFFNESS = 50.0f;     // per s²
    static constexpr float DAMPING = 5.0f;        // per s
    static constexpr float STRONG_FORCE = 18.0f;  // strong throw, m/s before the mass factor
    static constexpr float WEAK_FORCE = 4.0f;     // fling, m/s before the mass factor
    static constexpr float WEAK_CAP = 0.3f;       // fling cap, share of the strong throw
    static constexpr float FLICK_PX = 1400.0f;    // mouse px/s that makes a fling
    static constexpr float FLICK_MIN_T = 0.12f;   // s a hold must last before a fling
    static constexpr float HEAVY_REF = 6.0f;      // kg
    static constexpr float VMAX = 12.0f;          // m/s

    explicit SpringGrip(engine::physics::PhysicsWorld& world) : _world(world) {}

    // min(1, sqrt(6 / max(0.1, m))): 1 up to 6 kg, 0.5 at 24 kg.
    static float mass_factor(float mass);

    void attach(engine::physics::BodyId body, const glm::vec3& anchor);
    void remove_joint();
    // One step toward the anchor; the distance from the anchor to the body before the step
    // (0 with no body).
    float step(double h, const glm::vec3& anchor, float k = STIFFNESS, float c = DAMPING);

    bool attached() const { return body != engine::physics::BodyId::none; }

    engine::physics::BodyId body = engine::physics::BodyId::none;
    glm::vec3 anchor{0.0f};
    glm::vec3 prev_anchor{0.0f};
    glm::vec3 anchor_vel{0.0f};
    float stretch = 0.0f;
    bool fresh = false;  // the next step takes the anchor without velocity

private:
    engine::physics::PhysicsWorld& _world;
};

}  // namespace game
