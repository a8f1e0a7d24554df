// Carrying: picking up into the pockets or the hands, the spring grip's step, dragging,
// putting down, dropping, throwing, shoving and flinging.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/core/item_defs.h"
#include "game/core/phys.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/player/player_services.h"

namespace game {

namespace {

// The heading of a rotation taken yaw first (yaw, pitch, roll).
float heading_of(const glm::quat& q) {
    // For a pure yaw of angle a the turned Z axis is (sin a, 0, cos a), so atan2(x, z) gives back
    // a.
    glm::vec3 z = q * glm::vec3(0.0f, 0.0f, 1.0f);
    return std::atan2(z.x, z.z);
}

glm::vec3 size_of(const CarryProp& p) {
    const ItemDef* d = p.carry_def();
    return d ? d->size_or(glm::vec3(0.4f)) : glm::vec3(0.4f);
}

}  // namespace

// True means the prop was pocketed or is in the hands; only with to_hands does it surely mean the
// hands. False can also mean that a claim was sent and the answer is still to come.
bool Player::try_pick_up(CarryProp* p, bool to_hands) {
    if (dead || !p || p->is_removed()) return false;
    if (p == held()) return true;
    Net& net = _env.net;
    // In multiplayer a prop must be owned before it is moved. The claim carries to_hands and the
    // state of the button try, so the pick-up can be finished in the same way once granted.
    if (net.mp() && !net.owns(&p->carry_like())) {
        net.request_claim(&p->carry_like(), {{"to_hands", to_hands}, {"lmb", _lmb_try}});
        return false;
    }
    const ItemDef* def = p->carry_def();
    if (def && def->pocket && !to_hands && _grabbable(*p)) {
        Inventory* inv = _inventory();
        if (inv && inv->add(std::make_shared<ItemRecord>(p->to_item()))) {
            // Name and id are copied before remove(), after which the prop is not touched again.
            std::string name = p->display_name();
            std::string id = def->id;
            p->remove();
            _sfx("plop", {{"pos", {pos.x, pos.y, pos.z}}});
            _env.game.toast(_t("notify.pocketed", {{"item", name}}));
            _emit("item:pocket", Var(id));
            return true;
        }
        // A full pocket is no refusal: the code goes on and takes the prop into the hands if they
        // are empty.
        if (inv) _env.game.toast(_t("notify.pocketFull"));
    }
    if (held()) return false;
    float mass = _mass_of(*p);
    if (mass > 100.0f) {
        _say_line("jokes.tooHeavy");
        return false;
    }
    engine::physics::PhysicsWorld& w = _env.physics;
    engine::physics::BodyId b = p->carry_body();
    // The weak reference and the raw pointer are set together, since _held may be used only while
    // _held_obj lives.
    _held_obj = ObjRef(&p->carry_object());
    _held = p;
    held_lost = 0.0f;
    p->set_held(true);
    engine::physics::Transform xf = w.transform(b);
    grip.attach(b, xf.position);
    // A dragged prop stays on the ground under full gravity; _update_held counts on this when it
    // predicts the velocity.
    if (_is_drag(*p)) {
        engine::physics::BodySettings s = w.settings(b);
        s.gravity_scale = 1.0f;
        w.set_settings(b, s);
    }
    // The prop keeps its facing relative to the player, rounded to a quarter turn. A prop at 100
    // degrees with the player at 20 gives 80, which becomes 90.
    float rel = float(U::wrap_angle(heading_of(xf.rotation) - yaw));
    held_yaw = std::round(rel / (engine::pi<float> / 2)) * (engine::pi<float> / 2);
    if (mass >= 15.0f) {
        _sfx("grunt", {{"gap", 0.4}, {"mass", mass}});
    } else {
        glm::vec3 pp = xf.position;
        _sfx("impact", {{"pos", {pp.x, pp.y, pp.z}},
                        {"material", def ? def->sound : std::string("wood")},
                        {"strength", 2}});
    }
    _emit("prop:pickup", Var::ref(&p->carry_object()));
    return true;
}

// Empties the hands, whatever state they are in, and can be called with nothing held. The returned
// prop may already be marked as removed, so callers test is_removed() before using it.
CarryProp* Player::release_held(bool /*notify*/) {
    CarryProp* p = held();
    bool had = _held_obj.get() != nullptr || grip.attached() || _held != nullptr;
    _held_obj = {};
    _held = nullptr;
    grip.remove_joint();
    if (lmb_hold) _end_hold();
    if (!had || !p) return nullptr;
    if (!p->is_removed()) {
        p->set_held(false);
        PropImpact& im = p->impact();
        // max() keeps a longer safe time that is already running. The old velocity predictions are
        // dropped because the grip no longer drives the body.
        im.safe_until = std::max(im.safe_until, _now() + 0.6);
        im.expect_v.reset();
        im.pending_v.reset();
        im.prev_v = _env.physics.linear_velocity(p->carry_body());
    }
    return p;
}

// Runs once per fixed step: check that the prop is still there, work out where it should be, let
// go if it stays too far off, then drive its velocity and its turn.
void Player::_update_held(double h) {
    CarryProp* p = held();
    // Gone, removed, or fixed in place (hung, mounted, driven by another peer): out of the
    // hands without a word.
    if (!p || p->is_removed() || p->is_frozen()) {
        if (p) {
            release_held();
            return;
        }
        // The prop object is gone, so only the references, the joint and the hold are cleared;
        // _held must not be followed here.
        if (_held || grip.attached()) {
            _held_obj = {};
            _held = nullptr;
            grip.remove_joint();
            if (lmb_hold) _end_hold();
        }
        return;
    }
    engine::physics::PhysicsWorld& w = _env.physics;
    engine::physics::BodyId b = p->carry_body();
    const glm::vec3 s = size_of(*p);
    const float mass = _mass_of(*p);
    const bool drag = _is_drag(*p);
    const float fh = float(h);

    glm::vec3 point;
    if (drag) {
        // The aim point lies ahead by half the prop's depth plus a gap: for a depth of 1.0 m, 0.55
        // + 0.5 + 0.45 = 1.5 m.
        point = pos + forward() * (0.55f + std::max(s.z, 0.3f) / 2.0f + 0.45f);
        point.y = pos.y + s.y / 2.0f + 0.06f;
    } else {
        // Larger props are held further away: a longest side of 0.4 m gives 0.9 m, and from 2.0 m
        // upwards the distance stays at 1.7 m.
        float dist = std::clamp(0.7f + 0.5f * std::max({s.x, s.y, s.z}), 0.85f, 1.7f);
        point = pos + glm::vec3(0.0f, eye, 0.0f) + look_dir() * dist;
        // Weight makes the prop hang lower: 12 kg lowers it by 0.2 m, and from 18 kg on the limit
        // of 0.3 m holds.
        point.y -= std::clamp(mass / 60.0f, 0.0f, 0.3f);
        float sw = std::min(1.0f, hspeed / 3.0f) * (running ? 2.2f : 1.0f);
        point.y += std::sin(2.0f * bob_phase) * 0.03f * sw;
        point += right() * (std::cos(bob_phase) * 0.025f * sw);
        // Looking down must not press the prop into the floor, so its centre stays at least half
        // its height plus 5 cm above the feet.
        point.y = std::max(point.y, pos.y + s.y / 2.0f + 0.05f);
    }

    engine::physics::Transform xf = w.transform(b);
    float far = drag ? 2.2f : 1.8f;
    // The prop must be out of range for more than 0.4 s without a break before it slips away; one
    // step back in range resets the count, so a short snag does not lose it.
    if (glm::length(xf.position - point) > far) {
        held_lost += fh;
        if (held_lost > 0.4f) {
            release_held();
            _env.game.toast(_t("notify.slipped"), "bad");
            return;
        }
    } else {
        held_lost = 0.0f;
    }

    PropImpact& im = p->impact();
    if (drag) {
        glm::vec3 off = point - xf.position;
        // The pull grows with the distance and is capped at 3.6 m/s: 0.3 m off gives 2.1 m/s, 0.8
        // m would give 5.6 and is cut.
        glm::vec3 hv(off.x * 7.0f, 0.0f, off.z * 7.0f);
        float hl = glm::length(hv);
        if (hl > 3.6f) hv *= 3.6f / hl;
        glm::vec3 v = w.linear_velocity(b);
        // Upward help comes only when the aim point is more than 0.25 m above the prop, as on
        // stairs; 0.3 m gives 1.5 m/s. Otherwise the body keeps its own vertical speed and can
        // fall.
        float vy = off.y > 0.25f ? std::min(2.5f, 5.0f * off.y) : v.y;
        glm::vec3 nv(hv.x, vy, hv.z);
        w.set_linear_velocity(b, nv);
        w.wake(b);
        // The expected velocity includes the gravity of one step, so the normal pull downwards is
        // not a difference from it.
        im.expect_v = nv - glm::vec3(0.0f, 9.81f * fh, 0.0f);
    } else {
        // The grip steps first, so that the velocity read next already includes its work.
        grip.step(h, point);
        im.expect_v = w.linear_velocity(b);
    }

    glm::quat want = glm::angleAxis(yaw + held_yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    glm::quat dq = want * glm::inverse(xf.rotation);
    // A quaternion and its negative are the same rotation; a positive w picks the shorter way, 90
    // degrees back instead of 270 forward.
    if (dq.w < 0.0f) dq = -dq;
    float cw = std::clamp(dq.w, -1.0f, 1.0f);
    float angle = 2.0f * std::acos(cw);
    float sn = std::sqrt(std::max(0.0f, 1.0f - cw * cw));
    float gain = drag ? 6.0f : 10.0f;
    glm::vec3 omega(0.0f);
    // sn is the sine of half the angle, so dividing by it makes the vector part a unit axis; near
    // zero there is nothing to turn and the division is skipped. A carried prop that is 0.5 rad
    // off turns at 5 rad/s, and 14 is the limit.
    if (sn > 0.0001f) omega = glm::vec3(dq.x, dq.y, dq.z) * (std::min(angle * gain, 14.0f) / sn);
    w.set_angular_velocity(b, omega);
}

void Player::_place() {
    CarryProp* p = release_held();
    if (!p || p->is_removed()) return;
    // The hook is asked after the release, so it gets a prop that is no longer held; if it takes
    // the prop, nothing more is done here.
    if (_env.place_hook && _env.place_hook->on_place(*p)) return;
    p->soft_release();
    _emit("prop:placed", Var::ref(&p->carry_object()));
}

// Unlike _place, this stops the body dead, so speed left from the carrying does not turn a plain
// button release into a throw.
void Player::_put_down() {
    CarryProp* p = release_held();
    if (!p || p->is_removed()) return;
    if (_env.place_hook && _env.place_hook->on_place(*p)) return;
    engine::physics::BodyId b = p->carry_body();
    _env.physics.set_linear_velocity(b, glm::vec3(0.0f));
    _env.physics.set_angular_velocity(b, glm::vec3(0.0f));
    PropImpact& im = p->impact();
    im.safe_until = std::max(im.safe_until, _now() + 1.2);
    _emit("prop:placed", Var::ref(&p->carry_object()));
}

void Player::_mark_thrown(CarryProp& p) {
    if (engine::Node* n = p.carry_node()) {
        n->set_meta("thrown_by", ObjRef(this));
        n->set_meta("thrown_t", _now());
    }
    p.start_throw_ccd();
}

// Throws what is held and returns it, or null if there was nothing to throw. The speed is set
// after release_held, which clears the impact predictions that are written again below.
CarryProp* Player::_launch(const glm::vec3& dir, float dv, bool keep_vel, float spin,
                           std::optional<float> max_speed) {
    CarryProp* p = held();
    if (!p) return nullptr;
    engine::physics::PhysicsWorld& w = _env.physics;
    engine::physics::BodyId b = p->carry_body();
    glm::vec3 before = w.linear_velocity(b);
    release_held();
    if (p->is_removed()) return nullptr;
    PropImpact& im = p->impact();
    // Cancels the safe time that release_held has just set.
    im.safe_until = 0.0;
    // Without keep_vel a throw takes 60 percent of the player's level velocity: moving at 3 m/s
    // and throwing the same way at 10 gives 11.8 m/s.
    glm::vec3 v = (keep_vel ? before : glm::vec3(0.6f * vel.x, 0.0f, 0.6f * vel.z)) + dir * dv;
    // The cap shortens the whole velocity, the inherited part included, and keeps its direction.
    if (max_speed && glm::length(v) > *max_speed) v *= *max_speed / glm::length(v);
    w.set_linear_velocity(b, v);
    auto r = [&]() { return float(_env.rng.range(-spin, spin)); };
    w.set_angular_velocity(b, glm::vec3(r(), r(), r()));
    w.wake(b);
    im.expect_v = v - glm::vec3(0.0f, 9.81f / 60.0f, 0.0f);
    im.pending_v.reset();
    // Dates the spawn at least 1.3 s back; min() leaves an older prop as old as it was.
    im.spawn_t = std::min(im.spawn_t, _now() - 1.3);
    _mark_thrown(*p);
    float mass = _mass_of(*p);
    // Tiredness grows with mass and speed: 10 kg at 18 m/s costs 1 + 1.2 = 2.2. Above 85 it
    // weakens later throws through strength().
    fatigue = std::min(100.0f, fatigue + 1.0f + mass * 0.12f * dv / 18.0f);
    _env.game.stats.add("thrown");
    _emit("prop:thrown", Var::ref(&p->carry_object()));
    return p;
}

float Player::_strong_dv(float mass) const {
    return SpringGrip::STRONG_FORCE * SpringGrip::mass_factor(mass) * strength();
}

void Player::_strong_throw() {
    if (_hook("throw")) return;
    if (CarryProp* p = held()) {
        float mass = _mass_of(*p);
        glm::vec3 d = glm::normalize(look_dir() + glm::vec3(0.0f, 0.06f, 0.0f));
        if (_is_heavy(*p)) {
            // A heavy prop is shoved almost level, whatever the height of the view, and at little
            // speed: up to 24 kg gets 2.5 m/s, 60 kg gets 1 m/s. The lower bound on the mass
            // prevents a division by zero.
            d.y = 0.05f;
            d = glm::normalize(d);
            _launch(d, std::min(2.5f, 60.0f / std::max(mass, 0.01f)), false, 0.3f);
            _sfx("grunt", {{"gap", 0.3}});
        } else {
            _launch(d, _strong_dv(mass), false, 4.0f);
            kick = 0.06f;
            _sfx("whoosh", {{"vol", 0.65}});
        }
        return;
    }
    Inventory* inv = _inventory();
    ItemRecordRef item = inv ? inv->active_item() : nullptr;
    const ItemDef* def = _def_of(item);
    // A tool stays in the pocket; an item without a definition counts as a plain one and is
    // thrown.
    if (item && !(def && def->is_tool())) _throw_item(item);
}

Player::DropPoint Player::_drop_point(float dist) {
    glm::vec3 o = cam_pos(), d = look_dir();
    std::vector<uint64_t> ex = _exclude();
    float at = dist;
    // The ray looks 0.3 m beyond the wanted distance and the point stays 0.25 m short of a hit, so
    // that the item does not start inside a wall. With a hit at 0.6 m it is 0.35 m away, and never
    // nearer than 0.15 m.
    if (auto hit = Phys::raycast(_env.game.space(), o, d, dist + 0.3f, Phys::Q_WORLD_PROP, ex))
        at = std::max(0.15f, hit->distance - 0.25f);
    return {o + d * at, d};
}

CarryProp* Player::_spawn_item(const ItemRecordRef& item, const glm::vec3& at) {
    if (!item || !_env.spawner) return nullptr;
    // Lives until the return and so spans the spawn call.
    ExplicitSpawn spawn(_env.net);
    return _env.spawner->spawn_from_item(*item, at, yaw);
}

void Player::_drop() {
    if (held()) {
        _place();
        return;
    }
    Inventory* inv = _inventory();
    if (!inv || !inv->active_item()) return;
    DropPoint dp = _drop_point(0.65f);
    ItemRecordRef item = inv->remove_active();
    CarryProp* p = _spawn_item(item, dp.pos);
    if (!p) return;
    _env.physics.set_linear_velocity(p->carry_body(), glm::vec3(0.0f, -0.5f, 0.0f));
    _sfx("plop", {{"pos", {dp.pos.x, dp.pos.y, dp.pos.z}}});
    _emit("item:drop", Var::ref(&p->carry_object()));
}

void Player::_throw_item(const ItemRecordRef& item, std::optional<glm::vec3> dir, float power) {
    Inventory* inv = _inventory();
    if (!item || !inv) return;
    int slot = -1;
    // Slots are compared by identity, not by content, so an equal item in another slot is not
    // taken. An item that is in no slot is not thrown, or it would be created from nothing.
    for (int i = 0; i < Inventory::SLOTS; ++i)
        if (inv->slots[size_t(i)] == item) slot = i;
    if (slot < 0) return;
    DropPoint dp = _drop_point(0.55f);
    glm::vec3 d = glm::normalize(dir.value_or(dp.dir) + glm::vec3(0.0f, 0.06f, 0.0f));
    inv->remove(slot);
    CarryProp* p = _spawn_item(item, dp.pos);
    if (!p) return;
    engine::physics::PhysicsWorld& w = _env.physics;
    engine::physics::BodyId b = p->carry_body();
    float speed = _strong_dv(_mass_of(*p)) * power;
    glm::vec3 v = glm::vec3(0.5f * vel.x, 0.0f, 0.5f * vel.z) + d * speed;
    w.set_linear_velocity(b, v);
    auto r = [&]() { return float(_env.rng.range(-6.0, 6.0)); };
    w.set_angular_velocity(b, glm::vec3(r(), r(), r()));
    w.wake(b);
    PropImpact& im = p->impact();
    im.expect_v = v - glm::vec3(0.0f, 9.81f / 60.0f, 0.0f);
    im.spawn_t = _now() - 1.35;
    _mark_thrown(*p);
    _sfx("whoosh", {{"vol", 0.55}});
    _env.game.stats.add("thrown");
    _emit("item:thrown", Var::ref(&p->carry_object()));
}

void Player::_start_hold() {
    lmb_hold = LmbHold{};
    if (PlayerHud* hud = _hud()) hud->set_charging(true);
}

void Player::_end_hold() {
    lmb_hold.reset();
    if (PlayerHud* hud = _hud()) hud->set_charging(false);
}

// Tries in order: the hook, a prop already held, the prop aimed at, the active pocket item.
void Player::_lmb_down() {
    if (dead || _hook("lmb")) return;
    if (held()) {
        _start_hold();
        return;
    }
    Interactable* owner = target ? target->owner.get() : nullptr;
    if (CarryProp* p = _as_prop(owner); p && _grabbable(*p)) {
        // Set only during the call, so a claim sent from it knows that the button started it;
        // start_hold() can then follow when the claim is granted.
        _lmb_try = true;
        bool ok = try_pick_up(p, true);
        _lmb_try = false;
        if (ok) _start_hold();
        // Returns even when the pick-up failed, so that a refused prop does not bring out the
        // pocket item instead.
        return;
    }
    Inventory* inv = _inventory();
    ItemRecordRef item = inv ? inv->active_item() : nullptr;
    const ItemDef* def = _def_of(item);
    if (!item || (def && def->is_tool())) return;
    // A drink with sips left is drunk; once they are used up, the click takes it into the hands
    // like any other item.
    if (def && def->is_drink() && engine::js::integer(item->state, "sips") < def->sips) {
        _drink(item);
        return;
    }
    DropPoint dp = _drop_point(0.8f);
    inv->remove_active();
    CarryProp* p = _spawn_item(item, dp.pos);
    if (!p) return;
    _env.physics.set_linear_velocity(p->carry_body(), glm::vec3(0.0f));
    if (try_pick_up(p, true)) _start_hold();
}

void Player::_lmb_hold_update(double dt) {
    if (!held()) {
        _end_hold();
        return;
    }
    lmb_hold->t += dt;
    const Inp& inp = _env.inp;
    if (!inp.mouse_down(0) && !inp.mouse_released(0)) {
        _lmb_up();  // the button went up unseen (a lost focus): the same as a release
        return;
    }
    Inp::Velocity mv = inp.mouse_velocity();
    // The minimum hold time keeps the mouse movement of the click itself from flinging the prop at
    // once.
    if (lmb_hold->t > SpringGrip::FLICK_MIN_T && mv.speed > SpringGrip::FLICK_PX)
        _fling_weak({mv.x, mv.y});
}

// A fast mouse at the release flings the prop, a slow one puts it down. An empty lmb_hold means
// that a fling or a lost prop has already ended the hold.
void Player::_lmb_up() {
    if (!lmb_hold) return;
    Inp::Velocity mv = _env.inp.mouse_velocity();
    if (held() && lmb_hold->t > SpringGrip::FLICK_MIN_T && mv.speed > SpringGrip::FLICK_PX) {
        _fling_weak({mv.x, mv.y});
        return;
    }
    _end_hold();
    _put_down();
}

void Player::_fling_weak(const glm::vec2& mv) {
    CarryProp* p = held();
    if (!p) return;
    _end_hold();
    if (_is_heavy(*p)) {
        _put_down();
        return;
    }
    glm::vec3 rt = right();
    glm::vec3 look = look_dir();
    // The camera's own up, square to the view, so the flick follows the screen even when looking
    // steeply up or down.
    glm::vec3 up = glm::normalize(glm::cross(rt, look));
    float spd = std::max(glm::length(mv), 1.0f);
    // Screen y grows downwards, hence the minus. The lower bound on spd avoids a division by zero.
    float nx = mv.x / spd, ny = -mv.y / spd;
    // The flick steers and the view adds a forward share: straight up gives 0.55 look + 0.9 up,
    // straight down 0.55 look - 0.7 up.
    glm::vec3 d = glm::normalize(0.55f * look + nx * rt + (0.8f * ny + 0.1f) * up);
    float k = std::clamp(spd / SpringGrip::FLICK_PX, 0.75f, 1.25f);
    float mf = SpringGrip::mass_factor(_mass_of(*p)) * strength();
    // The prop keeps the speed it already had from being swung, so the total is capped at a share
    // of a strong throw.
    _launch(d, SpringGrip::WEAK_FORCE * k * mf, true, 2.5f,
            SpringGrip::WEAK_CAP * SpringGrip::STRONG_FORCE * mf);
    _sfx("whoosh", {{"vol", 0.3}});
}

}  // namespace game
