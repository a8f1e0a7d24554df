// The player's fixed step: walking, running, crouching, jumping, stepping up, the lift, the
// pushes, falls and fatigue; and the slips of the frame.
#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/physics/character_body.h"
#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/core/item_defs.h"
#include "game/core/layout.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/player/player.h"
#include "game/player/player_services.h"

namespace game {

namespace {

// Moves the player one fixed step at a time: input becomes a wished direction, then a velocity,
// then a slide of the character body, and the result is corrected for steps and the lift before it
// becomes pos. Landing damage, pushes on other bodies and fatigue are worked out from that same
// step. _slips() works apart from it, reading grounded, running and hspeed as the last step left
// them and changing vel for the next.
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};
// About 0.643: a surface counts as floor for a step up when its normal's y is greater, meaning a
// slope under 50 degrees.
const float COS_FLOOR = std::cos(glm::radians(50.0f));

bool held_any(const Inp& inp, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (inp.is_down(c)) return true;
    return false;
}

}  // namespace

void Player::fixed_update(double h) {
    // Written as a negation so that a NaN step is refused too; _move() divides by the step to get
    // hspeed.
    if (driving || !_cb || !(h > 0.0)) return;
    _move(h);
    _update_held(h);
}

void Player::_move(double h) {
    const Inp& inp = _env.inp;
    const float fh = float(h);
    bool can_move = _can_move();

    float f = 0.0f, s = 0.0f, analog_k = 1.0f;
    if (can_move) {
        f = float(held_any(inp, {"KeyW", "ArrowUp"})) - float(held_any(inp, {"KeyS", "ArrowDown"}));
        s = float(held_any(inp, {"KeyD", "ArrowRight"})) -
            float(held_any(inp, {"KeyA", "ArrowLeft"}));
        glm::vec2 a = inp.analog.move;
        // A stick that is off centre replaces the keys. A deflection of 0.45 already gives full
        // speed, and a slight one gives no less than 0.35 of it.
        if (a != glm::vec2(0.0f)) {
            f = a.y;
            s = a.x;
            analog_k = std::clamp(glm::length(a) / 0.45f, 0.35f, 1.0f);
        }
    }
    glm::vec3 wish = forward() * f + right() * s;
    // Normalised so that a diagonal is no faster than straight ahead.
    if (glm::length(wish) > 1e-6f) wish = glm::normalize(wish);

    CarryProp* hp = held();
    float m = hp ? _mass_of(*hp) : 0.0f;
    bool dragging = hp && _is_drag(*hp);

    running = can_move && held_any(inp, {"ShiftLeft", "ShiftRight"}) && f > 0.0f && !crouching &&
              fatigue < 97.0f && m < 30.0f;

    float speed = crouching ? 1.5f : running ? 5.4f : 3.1f;
    speed *= analog_k;
    // A carried mass of 14 leaves 0.8 of the speed, and from 35 up it stays at half; dragging is
    // half whatever the mass.
    if (hp) speed *= dragging ? 0.5f : std::clamp(1.0f - m / 70.0f, 0.5f, 1.0f);
    if (fatigue > 80.0f) speed *= 0.82f;
    if (drunk > 0.6f) speed *= 0.9f;
    if (slow_t > 0.0f) {
        speed *= 0.6f;
        slow_t = std::max(0.0f, slow_t - fh);
    }

    double w = 0.0;
    if (const WetFloor* water = _env.game.get<WetFloor>(Slot::water))
        w = water->wet_at(pos.x, pos.z);
    // The rate sets how quickly velocity follows the wish. A fully wet floor cuts 14 to 2.1, below
    // even the 2.5 of the air, so the player glides on.
    double rate = grounded ? 14.0 * (1.0 - 0.85 * w) : 2.5;

    if (drunk > 0.3f && glm::length(wish) > 0.0f) {
        double t = _now();
        wish += glm::vec3(float(std::sin(1.3 * t)) * drunk * 0.25f, 0.0f,
                          float(std::cos(1.1 * t)) * drunk * 0.25f);
    }
    vel.x = float(U::damp(vel.x, wish.x * speed, rate, h));
    vel.z = float(U::damp(vel.z, wish.z * speed, rate, h));

    if (jump_queued) {
        // Cleared even when the jump is refused, so that an old press does not fire on a later
        // landing.
        jump_queued = false;
        if (grounded && !crouching && m < 20.0f && fatigue < 97.0f) {
            vel.y = 5.2f;
            grounded = false;
            fatigue = std::min(100.0f, fatigue + 3.0f);
            _sfx("exhale", {{"vol", 0.2}});
            _body_trigger("jump");
        }
    }

    if (grounded && vel.y <= 0.0f)
        vel.y = -1.5f;
    else
        vel.y = std::max(vel.y - GRAVITY * fh, -40.0f);

    bool was_grounded = grounded;
    glm::vec3 old = _cb->position();
    // The platform's carry applies only to a kinematic floor stood on before the move; the
    // lift's own rise is added below only when that carry did not already move the player.
    bool carried = _cb->is_on_floor() &&
                   _env.physics.motion(_cb->floor_body()) == engine::physics::Motion::kinematic;
    _cb->move_and_slide(vel, fh);
    glm::vec3 np = _cb->position();
    // On success _autostep() has already moved the body and rewritten np, so everything below
    // works from the stepped position.
    bool stepped = _cb->is_on_wall() && _autostep(old, vel * fh, np);
    // Standing weight is no push: only the walk presses on what the player meets.
    glm::vec3 walk = vel;
    if (grounded && vel.y <= 0.0f) walk.y = 0.0f;
    _push_bodies(walk);

    glm::vec3 mv = np - old;
    grounded = _cb->is_on_floor() || stepped;
    // Rising less than half of what the velocity asked for means something overhead stopped the
    // player, so the rest of the jump is dropped.
    if (vel.y > 0.0f && mv.y < 0.5f * vel.y * fh) vel.y = 0.0f;

    float lift = 0.0f;
    if (const LiftCabin* cab = _env.game.get<LiftCabin>(Slot::elevator))
        if (cab->contains(pos) && !carried) lift = cab->delta();
    prev_pos = pos;
    pos = np + glm::vec3(0.0f, lift, 0.0f);
    // The body was left where the slide ended; without this the next step would start below the
    // lift's rise.
    if (lift != 0.0f) _cb->set_position(pos);
    set_position(pos);
    if (PlayerBody* b = _hooks()) b->place(pos, yaw);

    if (!grounded) {
        max_fall = std::max(max_fall, -vel.y);
        peak_y = std::max(peak_y.value_or(pos.y), pos.y);
    }
    if (grounded && !was_grounded) {
        // The fall is measured from the highest point since leaving the ground, so a jump off a
        // ledge counts its own height too. This must come before peak_y is reset below.
        _land(peak_y.value_or(pos.y) - pos.y);
        if (vel.y < 0.0f) vel.y = -1.5f;
    }
    if (grounded) peak_y = pos.y;

    if (pos.y < -15.0f) teleport({L::SPAWN.x, 0.1f, L::SPAWN.z}, L::SPAWN.yaw);

    // Taken from the distance really covered, so walking against a wall reads as standing still,
    // and the lift's rise is left out.
    hspeed = glm::length(glm::vec2(mv.x, mv.z)) / fh;
    bool moving = hspeed > 0.4f;
    float fr;
    if (running)
        fr = 9.0f + 0.1f * m;
    else if (m > 0.0f && moving)
        fr = 0.06f * m - 1.5f;
    else if (moving)
        fr = -4.0f;
    else
        fr = -7.0f;
    if (crouching && !moving) fr = -11.0f;
    fatigue = std::clamp(fatigue + fr * fh, 0.0f, 100.0f);
}

// Tests a path up, forward and down from the start of the step, and takes it only if the first two
// are clear and the last ends on floor. Until then neither pos_out nor the body is changed, so a
// failed try leaves the slide's result standing.
bool Player::_autostep(const glm::vec3& start, const glm::vec3& motion, glm::vec3& pos_out) {
    glm::vec3 hm(motion.x, 0.0f, motion.z);
    float len = glm::length(hm);
    if (len < 0.0005f) return false;
    engine::physics::MotionResult up = _cb->test_move(start, UP * STEP_H);
    if (up.collided) return false;
    glm::vec3 raised = start + up.travel;
    // One step's motion may be only a few centimetres, so the probe reaches at least half of
    // STEP_W to get properly over the edge.
    glm::vec3 probe = hm / len * std::max(len, STEP_W * 0.5f);
    engine::physics::MotionResult fwd = _cb->test_move(raised, probe);
    if (fwd.collided) return false;
    glm::vec3 ahead = raised + fwd.travel;
    engine::physics::MotionResult down = _cb->test_move(ahead, -UP * (STEP_H + 0.05f));
    if (!down.collided || down.collision.normal.y <= COS_FLOOR) return false;
    // The rounded bottom can come down on an edge higher than a step; what it stands on must
    // lie within a step of the feet.
    if (down.collision.point.y - start.y > STEP_H + 0.01f) return false;
    pos_out = ahead + down.travel;
    _cb->set_position(pos_out);
    return true;
}

void Player::_push_bodies(const glm::vec3& d) {
    engine::physics::PhysicsWorld& w = _env.physics;
    for (const engine::physics::SlideCollision& c : _cb->slide_collisions()) {
        // Floors and walls, met every step, take no push; and no prop is ever fixed while
        // another peer drives it, so a fixed body needs no look-up.
        if (w.motion(c.collider) == engine::physics::Motion::fixed) continue;
        CarryProp* prop = _prop_of_body(c.collider);
        if (prop && prop == held()) continue;
        // The part of the velocity that points into the body; zero or less means the player is
        // sliding along it or leaving, and gives no push.
        float into = -glm::dot(d, c.normal);
        glm::vec3 offset = c.point - w.center_of_mass(c.collider);
        // A puppet is driven by another peer, so the push is sent to its owner instead of applied
        // here. The time kept on the node limits that to ten a second, and each message carries a
        // larger factor, 0.6 against 0.1.
        if (prop && prop->is_puppet()) {
            engine::Node* node = prop->carry_node();
            double last = node ? node->get_meta<double>("net_push_t", -9.0) : -9.0;
            if (into > 0.0f && _now() - last >= 0.1) {
                if (node) node->set_meta("net_push_t", _now());
                float mass = std::min(75.0f, _mass_of(*prop));
                _env.net.send_owner(&prop->carry_like(), "push",
                                    {Var(-c.normal * into * mass * 0.6f), Var(offset)});
            }
            continue;
        }
        if (w.motion(c.collider) != engine::physics::Motion::dynamic) continue;
        if (prop && prop->is_frozen()) continue;
        if (into > 0.0f) {
            float mass = std::min(75.0f, w.mass(c.collider));
            w.apply_impulse(c.collider, -c.normal * into * mass * 0.1f, offset);
        }
        if (prop) {
            PropImpact& im = prop->impact();
            // The maximum keeps a later deadline that is already set from being shortened.
            im.safe_until = std::max(im.safe_until, _now() + 0.5);
        }
    }
}

void Player::_land(float fall_height) {
    // Heights are read to the millimetre: the capsule rests a margin off every surface, and a
    // drop of exactly a threshold must count as that threshold.
    float fall = std::round(fall_height * 1000.0f) / 1000.0f;
    if (!dead) {
        if (fall > 5.2f) {
            // Far above the 100 at which regeneration stops, so the fall kills unless hurt()
            // ignores it.
            hurt(999.0f, "notify.fall");
        } else if (fall > 2.2f) {
            // Damage grows from zero at the threshold: a fall of 3.2 costs 22, and one of 5.2
            // costs 66.
            hurt((fall - 2.2f) * 22.0f, "notify.fall");
            slow_t = 2.5f;
            _emit("player:fall", Var(double(fall)));
        }
    }
    // The sound and the jolt follow the fastest fall speed, not the height: 6 gives a volume of
    // 0.5 and a kick of 0.09.
    if (max_fall > 3.0f) {
        glm::vec3 p = pos;
        _sfx("thud", {{"pos", {p.x, p.y, p.z}}, {"vol", std::clamp(max_fall / 12.0f, 0.2f, 0.8f)}});
        kick = std::min(0.25f, 0.015f * max_fall);
    }
    max_fall = 0.0f;
}

void Player::_slips(double dt) {
    if (!grounded || hspeed < 2.2f) return;
    bool slip = false;
    double w = 0.0;
    if (const WetFloor* water = _env.game.get<WetFloor>(Slot::water))
        w = water->wet_at(pos.x, pos.z);
    // Scaled by dt so that the chance is about 0.6 a second at any frame rate. If the roll fails,
    // the slippery props are still checked.
    if (w > 0.3 && running && _env.rng.uniform() < 0.6 * dt) {
        slip = true;
    } else {
        for (const PropRef& r : _env.game.live_props()) {
            auto* cp = dynamic_cast<CarryProp*>(r.get());
            if (!cp || cp == held() || cp->is_removed()) continue;
            const ItemDef* d = cp->carry_def();
            if (!d || !d->slippery) continue;
            glm::vec3 p = _env.physics.transform(cp->carry_body()).position;
            // Near enough to be underfoot, and here there is no roll: treading on it while moving
            // at 2.2 or more is enough.
            if (std::abs(p.y - pos.y) <= 0.4f &&
                glm::length(glm::vec2(p.x - pos.x, p.z - pos.z)) <= 0.35f) {
                slip = true;
                break;
            }
        }
    }
    // One slip in three seconds at most, or a player still sliding over the same spot would be
    // hurt again every frame.
    if (!slip || _now() - _last_slip < 3.0) return;
    _last_slip = _now();
    // The burst of speed is not held; the damping in _move() draws it back toward the walking
    // speed, more slowly on a wet floor.
    vel.x *= 2.2f;
    vel.z *= 2.2f;
    kick = 0.5f;
    shake(0.3f);
    _sfx("slide");
    hurt(6.0f, "notify.slip");
    release_held();
}

}  // namespace game
