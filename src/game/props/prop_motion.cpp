// The prop's fixed step and its motion modes: free, held, gently released, fixed (hung or
// mounted) and network puppet.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/props/item_hooks.h"
#include "game/props/prop.h"

namespace game {

namespace phys = engine::physics;

// The node is synced from the body first, so everything later in the step sees this step's pose. A
// puppet leaves before _post_step: it gets no contact checks, throw sweep or fall removal here, as
// its pose comes from _follow.
void Prop::fixed_update(double dt) {
    if (removed) return;
    _sync_node();
    if (_follow.puppet) {
        _follow_net(dt);
        return;
    }
    _post_step(dt);
}

// The order matters: prev_v is replaced only after the contact and impact checks, so during both
// it still holds the last step's velocity (zero for a frozen prop). Removal is tested again after
// the steps that may take the prop out of the world.
void Prop::_post_step(double dt) {
    if (frozen()) prev_v = glm::vec3(0.0f);
    _update_contact_reporting();
    _check_contacts();
    if (removed) return;
    _detect_impact();
    if (removed) return;
    glm::vec3 v = frozen() ? glm::vec3(0.0f) : velocity();
    prev_v = v;
    _push_history(v);
    _throw_sweep(dt);
    // Ends the heavy damping that soft_release set. The prop may have been picked up again
    // meanwhile, so the value put back depends on whether it is held now.
    if (_soft_t > 0.0) {
        _soft_t -= dt;
        if (_soft_t <= 0.0) {
            phys::BodySettings s = _env.physics.settings(_body);
            s.linear_damping = held ? 1.0f : _def->lin_damp;
            _env.physics.set_settings(_body, s);
        }
    }
    if (burning > 0.0) _burn(dt);
    if (removed) return;
    ItemHooks::update(*this, dt);
    if (!removed && pos().y < FALL_Y) remove();
}

void Prop::_push_history(const glm::vec3& v) {
    // Oldest first; at most HISTORY entries.
    if (_vel_history_n < HISTORY) {
        _vel_history[_vel_history_n++] = v;
        return;
    }
    // Once full, the list shifts down by one: the oldest entry at index 0 drops out and the newest
    // is always last.
    for (int i = 1; i < HISTORY; ++i) _vel_history[i - 1] = _vel_history[i];
    _vel_history[HISTORY - 1] = v;
}

void Prop::_clear_motion_memory() {
    prev_v = glm::vec3(0.0f);
    pending_v.reset();
    _pending_dv = 0.0;
    expect_v.reset();
    _vel_history_n = 0;
}

void Prop::_update_contact_reporting() {
    bool awake = !_env.physics.is_sleeping(_body);
    // The physics world is told only when the prop falls asleep or wakes, not on every step. A
    // held prop keeps its reports even while asleep.
    if (awake == _was_awake) return;
    _was_awake = awake;
    // Sleeping props report no contacts: most of the world's props are at rest.
    _env.physics.set_contact_reports(_body, (awake || held) ? MAX_CONTACTS : 0);
}

void Prop::_follow_net(double dt) {
    // The owner's last pose is carried along its velocity for at most 0.2 s, so when updates stop
    // a prop moving at 5 m/s runs on by 1 m and no further.
    double age = std::clamp(_env.wall_now() - _follow.t, 0.0, 0.2);
    glm::vec3 target = _follow.tgt.position + _follow.vel * float(age);
    phys::Transform cur = _env.physics.transform(_body);
    phys::Transform next;
    if (glm::length(target - cur.position) > 3.0f) {
        next = {target, _follow.tgt.rotation};
    } else {
        // Closes the same share of the gap per second at any step length: at 1/60 s, k is about
        // 0.28. Gaps over 3 m are jumped instead.
        float k = float(1.0 - std::exp(-20.0 * dt));
        next.position = cur.position + (target - cur.position) * k;
        next.rotation = glm::slerp(cur.rotation, _follow.tgt.rotation, k);
    }
    _env.physics.set_transform(_body, next);
    _sync_node();
    prev_v = _follow.vel;
    if (burning > 0.0) _burn_effects(dt);  // burning time is the owner's to count
    ItemHooks::update(*this, dt);
}

void Prop::set_held(bool on) {
    held = on;
    auto g = Phys::group(on ? "held" : "prop");
    _env.physics.set_collision(_body, g->layer, g->mask);
    phys::BodySettings s = _env.physics.settings(_body);
    s.gravity_scale = on ? 0.0f : 1.0f;
    s.angular_damping = on ? 4.0f : _def->ang_damp;
    s.linear_damping = on ? 1.0f : _def->lin_damp;
    _env.physics.set_settings(_body, s);
    _env.physics.wake(_body);
    // Matches the wake and the report count set here, so the next _update_contact_reporting
    // compares against the true state.
    _was_awake = true;
    _env.physics.set_contact_reports(_body, MAX_CONTACTS);
}

// Lets the prop sink gently instead of dropping. Call it after set_held(false), which writes the
// item's own damping and would undo the 7.0 set here.
void Prop::soft_release() {
    // Taking the maximum keeps a longer immunity already granted.
    safe_until = std::max(safe_until, _env.game.time + 1.2);
    phys::BodySettings s = _env.physics.settings(_body);
    s.linear_damping = 7.0f;
    _env.physics.set_settings(_body, s);
    _soft_t = 0.55;
    glm::vec3 v(0.0f, -0.2f, 0.0f);
    if (!frozen()) {
        _env.physics.set_linear_velocity(_body, v);
        _env.physics.set_angular_velocity(_body, glm::vec3(0.0f));
    }
    _clear_motion_memory();
    // Clearing set prev_v to zero; it must equal the speed just given.
    prev_v = v;
}

void Prop::set_fixed(bool on) {
    if (on) _release_from_hands();  // hung or mounted: out of the hands
    // A puppet stays kinematic whatever is asked, since _follow_net moves it.
    if (on || _follow.puppet) {
        _env.physics.set_motion(_body,
                                _follow.puppet ? phys::Motion::kinematic : phys::Motion::fixed);
    } else {
        _env.physics.set_motion(_body, phys::Motion::dynamic);
        _env.physics.wake(_body);
    }
    _clear_motion_memory();
}

void Prop::set_puppet(bool on) {
    if (removed) return;
    _follow.puppet = on;
    if (on) {
        _release_from_hands();  // another peer owns it now
        // No network pose has come yet, so the prop follows its present one rather than an unset
        // target.
        if (_follow.t == 0.0) {
            _follow.tgt = _env.physics.transform(_body);
            _follow.t = _env.wall_now();
        }
        _env.physics.set_motion(_body, phys::Motion::kinematic);
    } else {
        // A hung painting stays on its hook; a mounted TV has no hook to name but must stay
        // on its mount as well.
        bool mounted = _def->mountable && engine::js::boolean(state, "mounted");
        if (hung_on.get() || mounted) {
            _env.physics.set_motion(_body, phys::Motion::fixed);
        } else {
            _env.physics.set_motion(_body, phys::Motion::dynamic);
            _env.physics.wake(_body);
        }
    }
    _clear_motion_memory();
}

}  // namespace game
