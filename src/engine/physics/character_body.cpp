#include "engine/physics/character_body.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

namespace {

constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};
// A move shorter than this (a hundredth of a millimetre) is no move for resting: the sweeps
// resolve nothing finer.
constexpr float STILL_MOVE = 1e-5f;

}  // namespace

CharacterBody::CharacterBody(PhysicsWorld& world, const CharacterDesc& desc)
    : _world(world), _desc(desc) {
    if (!(_desc.radius > 0.0f) || !std::isfinite(_desc.radius)) _desc.radius = 0.3f;
    if (!(_desc.half_height >= 0.0f) || !std::isfinite(_desc.half_height))
        _desc.half_height = 0.55f;
    if (!(_desc.safe_margin >= 0.0f) || !std::isfinite(_desc.safe_margin))
        _desc.safe_margin = 0.02f;
    _desc.max_slides = std::clamp(_desc.max_slides, 1, 16);
    _position = is_finite(desc.position) ? desc.position : glm::vec3(0.0f);
    BodyDesc b;
    b.motion = Motion::kinematic;
    b.transform = {_center(_position), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    b.shapes.push_back(ShapeDesc::capsule(_desc.radius, _desc.half_height));
    b.layer = _desc.layer;
    b.mask = _desc.mask;
    b.settings.friction = 0.0f;
    b.user_id = _desc.user_id;
    b.user_ptr = _desc.user_ptr;
    _body = _world.add_body(b);
}

CharacterBody::~CharacterBody() {
    _world.remove_body(_body);
}

glm::vec3 CharacterBody::_center(const glm::vec3& feet) const {
    return feet + UP * (_desc.half_height + _desc.radius);
}

void CharacterBody::set_position(const glm::vec3& feet) {
    if (!is_finite(feet)) return;
    _rest.reset();
    _position = feet;
    _world.set_transform(_body, {_center(feet), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
}

void CharacterBody::set_collision(uint32_t layer, uint32_t mask) {
    _rest.reset();
    _desc.layer = layer;
    _desc.mask = mask;
    _world.set_collision(_body, layer, mask);
}

MotionResult CharacterBody::test_move(const glm::vec3& from, const glm::vec3& motion) const {
    MotionResult out;
    if (!is_finite(from) || !is_finite(motion)) return out;
    float len = glm::length(motion);
    if (len < 1e-7f) return out;
    ShapeQuery q;
    q.shape = ShapeDesc::capsule(_desc.radius, _desc.half_height);
    q.from = {_center(from), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    q.motion = motion;
    q.mask = _desc.mask;
    q.exclude = {_body};
    q.only_approaching = true;
    std::optional<SweepHit> hit = _world.cast_shape(q);
    if (!hit) {
        out.travel = motion;
        return out;
    }
    out.collided = true;
    // Stop at contact, then stand off the surface by the margin.
    out.travel = motion * hit->fraction + hit->normal * _desc.safe_margin;
    out.collision = {hit->body, hit->shape, hit->normal, hit->point, 0.0f};
    return out;
}

void CharacterBody::_recover(glm::vec3& pos) {
    ShapeQuery q;
    q.shape = ShapeDesc::capsule(_desc.radius, _desc.half_height);
    q.mask = _desc.mask;
    q.exclude = {_body};
    for (int iter = 0; iter < 4; ++iter) {
        q.from = {_center(pos), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
        std::vector<OverlapHit> hits = _world.overlap(q);
        const OverlapHit* deepest = nullptr;
        for (const OverlapHit& h : hits)
            if (h.depth > 0.0005f && (!deepest || h.depth > deepest->depth)) deepest = &h;
        if (!deepest) return;
        pos += deepest->normal * deepest->depth;
        _collisions.push_back(
            {deepest->body, deepest->shape, deepest->normal, deepest->point, deepest->depth});
    }
}

bool CharacterBody::_try_step(glm::vec3 start, const glm::vec3& motion, glm::vec3& out) const {
    glm::vec3 hm(motion.x, 0.0f, motion.z);
    float len = glm::length(hm);
    if (len < 0.0005f) return false;
    float cos_floor = std::cos(_desc.floor_max_angle);
    MotionResult up = test_move(start, UP * _desc.step_height);
    if (up.collided) return false;
    glm::vec3 raised = start + up.travel;
    glm::vec3 probe = hm / len * std::max(len, _desc.radius * 0.3f);
    MotionResult fwd = test_move(raised, probe);
    if (fwd.collided) return false;
    glm::vec3 ahead = raised + fwd.travel;
    MotionResult down = test_move(ahead, -UP * (_desc.step_height + 0.05f));
    if (!down.collided || down.collision.normal.y <= cos_floor) return false;
    out = ahead + down.travel;
    return true;
}

glm::vec3 CharacterBody::_stand_off(const glm::vec3& made, const glm::vec3& n,
                                    float cos_floor) const {
    // On a floor that stops the character, the margin is kept straight up: standing off along
    // a sloped normal would shift the feet downhill by a little every step, a slow creep down
    // any ramp while standing still.
    if (_desc.stop_on_slope && n.y >= cos_floor && n.y > 1e-3f)
        return made + UP * (_desc.safe_margin / n.y);
    return made + n * _desc.safe_margin;
}

void CharacterBody::_push_bodies(const glm::vec3& velocity) {
    for (const SlideCollision& c : _collisions) {
        if (_world.motion(c.collider) != Motion::dynamic) continue;
        float into = -glm::dot(velocity, c.normal);
        if (into <= 0.0f) continue;
        float m = std::min(75.0f, _world.mass(c.collider));
        _world.apply_impulse(c.collider, -c.normal * into * m * _desc.push_strength,
                             c.point - _world.center_of_mass(c.collider));
    }
}

bool CharacterBody::_still_at_rest(const glm::vec3& velocity, float dt) const {
    if (!_rest || _rest->velocity_y != velocity.y || _rest->dt != dt) return false;
    if (std::abs(velocity.x * dt) > STILL_MOVE || std::abs(velocity.z * dt) > STILL_MOVE)
        return false;
    if (_world.layout_revision() != _rest->layout) return false;
    // Anything that may move within reach of this step's sweeps would change them.
    const float reach = _desc.radius + _desc.safe_margin + std::abs(velocity.y * dt) + 0.05f;
    const glm::vec3 c = _center(_position);
    const glm::vec3 half(reach, _desc.half_height + reach, reach);
    return !_world.has_moving_bodies(c - half, c + half, _desc.mask, _body);
}

glm::vec3 CharacterBody::move_and_slide(const glm::vec3& velocity, float dt) {
    if (!is_finite(velocity) || !(dt > 0.0f) || !std::isfinite(dt)) {
        _collisions.clear();
        return velocity;
    }
    // Standing still on ground that stays still: the sweeps would find what they found last
    // step, so that result stands (position, floor, contacts), and the step is skipped.
    if (_still_at_rest(velocity, dt)) {
        // The body is held where it is, as a full move would: the physics refreshes what it
        // targets in a fixed order, and its results follow that order.
        _world.set_kinematic_target(_body, {_center(_position), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
        return _rest->result;
    }
    _rest.reset();
    _collisions.clear();
    bool was_on_floor = _on_floor;
    BodyId old_floor = _floor_body;
    _on_floor = _on_wall = _on_ceiling = false;
    _floor_body = BodyId::none;
    _floor_normal = UP;
    float cos_floor = std::cos(_desc.floor_max_angle);
    glm::vec3 pos = _position;

    if (_desc.ride_platforms && was_on_floor && _world.motion(old_floor) == Motion::kinematic) {
        glm::vec3 carry = _world.velocity_at(old_floor, pos) * dt;
        pos += test_move(pos, carry).travel;
    }
    _recover(pos);

    glm::vec3 start = pos;
    glm::vec3 motion = velocity * dt;
    glm::vec3 vel = velocity;
    for (int i = 0; i < _desc.max_slides && glm::length(motion) > 1e-6f; ++i) {
        MotionResult r = test_move(pos, motion);
        if (!r.collided) {
            pos += r.travel;
            break;
        }
        glm::vec3 n = r.collision.normal;
        _collisions.push_back(r.collision);
        // What is left is the motion past the contact. The travel also holds the stand-off
        // along the normal, which is no part of the motion: taking the remainder from the
        // travel itself would hand back the margin as extra motion along every slide.
        glm::vec3 made = r.travel - n * _desc.safe_margin;
        pos += _stand_off(made, n, cos_floor);
        float fraction = std::clamp(glm::dot(made, motion) / glm::dot(motion, motion), 0.0f, 1.0f);
        glm::vec3 rem = motion * (1.0f - fraction);
        if (n.y >= cos_floor) {
            _on_floor = true;
            _floor_normal = n;
            _floor_body = r.collision.collider;
            if (_desc.stop_on_slope) {
                // Keep the horizontal part, carried along the slope; drop the push into it.
                glm::vec3 h(rem.x, 0.0f, rem.z);
                rem = h - UP * (glm::dot(h, n) / n.y);
                glm::vec3 vh(vel.x, 0.0f, vel.z);
                vel = vh - UP * (glm::dot(vh, n) / n.y);
            } else {
                rem -= n * glm::dot(rem, n);
                if (glm::dot(vel, n) < 0.0f) vel -= n * glm::dot(vel, n);
            }
        } else if (n.y <= -cos_floor) {
            _on_ceiling = true;
            rem -= n * glm::dot(rem, n);
            if (glm::dot(vel, n) < 0.0f) vel -= n * glm::dot(vel, n);
        } else {
            _on_wall = true;
            glm::vec3 slid = rem - n * glm::dot(rem, n);
            glm::vec3 vslid = glm::dot(vel, n) < 0.0f ? vel - n * glm::dot(vel, n) : vel;
            if (_desc.block_on_wall && slid.y > std::max(rem.y, 0.0f)) {
                // Sliding would lift the character up the wall: slide sideways only.
                glm::vec3 nh(n.x, 0.0f, n.z);
                nh = glm::length(nh) > 1e-6f ? glm::normalize(nh) : n;
                slid = rem - nh * glm::dot(rem, nh);
                slid.y = std::min(rem.y, 0.0f);
                vslid = vel - nh * std::min(0.0f, glm::dot(vel, nh));
                vslid.y = std::min(vel.y, 0.0f);
            }
            rem = slid;
            vel = vslid;
        }
        motion = rem;
    }

    if (_desc.step_height > 0.0f && _on_wall) {
        glm::vec3 stepped;
        if (_try_step(start, velocity * dt, stepped)) {
            pos = stepped;
            _on_floor = true;
        }
    }

    if (!_on_floor && was_on_floor && velocity.y <= 0.0f && _desc.floor_snap > 0.0f) {
        MotionResult snap = test_move(pos, -UP * _desc.floor_snap);
        if (snap.collided && snap.collision.normal.y >= cos_floor) {
            glm::vec3 n = snap.collision.normal;
            pos += _stand_off(snap.travel - n * _desc.safe_margin, n, cos_floor);
            _on_floor = true;
            _floor_normal = snap.collision.normal;
            _floor_body = snap.collision.collider;
        }
    }

    if (_desc.push_strength > 0.0f) _push_bodies(velocity);
    // A move that rested on a floor, on nothing else, starts the skipping when it is repeated
    // with a drift too small to count. Pushes need a moving body, which ends it. At rest the
    // margin's stand-off leaves the feet a rounding step up or down every move (1e-7 m).
    const glm::vec3 moved = pos - _position;
    const bool resting = _on_floor && !_on_wall && !_on_ceiling &&
                         glm::dot(moved, moved) < STILL_MOVE * STILL_MOVE &&
                         _world.motion(_floor_body) != Motion::kinematic;
    _position = pos;
    // The kinematic body follows during the next step, with the velocity of this move.
    _world.set_kinematic_target(_body, {_center(pos), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
    if (resting) _rest = Rest{velocity.y, dt, _world.layout_revision(), vel};
    return vel;
}

}  // namespace engine::physics
