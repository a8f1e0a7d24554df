/*
 * Pulls one body toward a moving anchor by rewriting its velocity. Attaching stores the id and
 * marks the grip fresh; each step then derives the anchor's speed from its last position and adds
 * the spring and damping acceleration. A body gone from the world ends the grip.
 */
#include "game/player/spring_grip.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"

namespace game {

float SpringGrip::mass_factor(float mass) {
    return std::min(1.0f, std::sqrt(HEAVY_REF / std::max(0.1f, mass)));
}

void SpringGrip::attach(engine::physics::BodyId b, const glm::vec3& a) {
    body = b;
    fresh = true;
    anchor = prev_anchor = a;
    anchor_vel = glm::vec3(0.0f);
}

void SpringGrip::remove_joint() {
    body = engine::physics::BodyId::none;
    stretch = 0.0f;
}

float SpringGrip::step(double h, const glm::vec3& a, float k, float c) {
    if (!attached() || !(h > 0.0)) return 0.0f;
    if (!_world.has_body(body)) {
        remove_joint();
        return 0.0f;
    }
    // Otherwise any gap between the attach point and this anchor would count as speed and jerk the
    // body.
    if (fresh) {
        prev_anchor = a;
        fresh = false;
    }
    anchor_vel = (a - prev_anchor) / float(h);
    prev_anchor = anchor = a;
    glm::vec3 pos = _world.transform(body).position;
    glm::vec3 v = _world.linear_velocity(body);
    glm::vec3 acc = k * (a - pos) + c * (anchor_vel - v);
    glm::vec3 nv = v + acc * float(h);
    float speed = glm::length(nv);
    if (speed > VMAX) nv *= VMAX / speed;
    _world.set_linear_velocity(body, nv);
    _world.wake(body);
    stretch = glm::length(a - pos);
    return stretch;
}

}  // namespace game
