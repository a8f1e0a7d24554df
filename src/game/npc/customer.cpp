/*
 * Runs a customer as a state machine on the string `st`: he walks a path, looks at props, takes
 * hits, falls as a ragdoll and gets up again. `update` eases the mood, then either follows the
 * fall or goes through recovery, walking, contact with the player, the head turn and prop hits,
 * and places the physics bodies after the node has moved. Blows from props, punches and a running
 * player pass through `_register_hit` and end in `_react` or `knock_down`. On a network client
 * `update` plays just the clips and the fall, and `net_apply` writes what `net_state` packed.
 */
#include "game/npc/customer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/skeleton.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "game/audio/audio.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/item_defs.h"
#include "game/net/net.h"
#include "game/npc/ragdoll.h"
#include "game/player/carry_prop.h"
#include "game/player/player.h"
#include "game/world/physics_space.h"

namespace game {

namespace ep = engine::physics;

namespace {

// Brings an angle into [-pi, pi], so that turns take the short way round: 3.5 becomes about -2.78.
// The argument must be finite, as the loops step by whole turns.
double wrap(double a) {
    while (a > engine::pi<double>) a -= 2.0 * engine::pi<double>;
    while (a < -engine::pi<double>) a += 2.0 * engine::pi<double>;
    return a;
}

// The child node carries a reference back to the customer, so code that finds the node from a
// physics body can reach him.
engine::Node3D* collider(engine::Node3D& owner, const char* name, bool hitbox) {
    auto* node = owner.make_child<engine::Node3D>(name);
    node->set_meta(meta::OWNER_OBJ, ObjRef(&owner));
    if (hitbox) node->set_meta(meta::HITBOX, true);
    return node;
}

}  // namespace

Customer::Customer(Game& game, CustomerServices services)
    : engine::Node3D("Customer"), _game(game), _svc(std::move(services)) {
    set_fixed_processing(false);
    set_visible(false);
    // All three keys must exist from the start: `net_state` and `dump` read them with `at`, which
    // throws on a missing key, and the loops over the moods visit just what is in the maps.
    for (const char* k : {"angry", "happy", "confused"}) _emo[k] = _emo_target[k] = 0.0;
    if (_svc.rig) _rig = _svc.rig(*this);
    // Without a factory, or when it returns null, a `ClipLog` with these clip names stands in, so
    // `_rig` is set from here on and the methods call it unchecked.
    if (!_rig)
        _rig = std::make_unique<ClipLog>(std::vector<std::string>{
            "idle", "walk", "inspect", "talk", "angry", "flinch", "reactLight", "reactMedium",
            "getUpBack", "getUpFront", "dustOff"});
    _rig->set_tree_active(false);  // nobody sees him before he is spawned
    if (!_svc.space) return;
    ep::PhysicsWorld& w = _svc.space->world();
    // The body waits below the world with its shape off until he is spawned.
    ep::BodyDesc b;
    b.motion = ep::Motion::kinematic;
    b.transform.position = {0.0f, -50.0f, 0.0f};
    b.shapes.push_back(ep::ShapeDesc::capsule(RAD, HALF));
    const CollisionGroup npc = *Phys::group("npc");
    b.layer = npc.layer;
    b.mask = npc.mask;
    _body = w.add_body(b);
    w.set_shape_enabled(_body, 0, false);
    _svc.space->register_body(_body, collider(*this, "body", false));
    ep::AreaDesc h;
    h.transform.position = {0.0f, -50.0f, 0.0f};
    h.shapes.push_back(ep::ShapeDesc::box({0.31f, 0.9f, 0.25f}));
    h.layer = Phys::INTERACT;
    _hitbox = w.add_area(h);
    _svc.space->register_body(_hitbox, collider(*this, "hitbox", true));
    ep::AreaDesc s;
    s.transform.position = {0.0f, -50.0f, 0.0f};
    // A radius of 0.36 and a half length of 0.59 reach 0.95 from the centre. `_place_body` puts
    // the centre 0.95 above his position, so the sensor spans from his feet to 1.9.
    s.shapes.push_back(ep::ShapeDesc::capsule(0.36f, 0.95f - 0.36f));
    // On no layer itself; it senses props through its mask, and `_pick_prop_hits` reads the
    // events.
    s.layer = 0;
    s.mask = Phys::PROP;
    _sensor = w.add_area(s);
}

// The ragdoll goes first, while the skeleton and the physics space it was built on still exist.
Customer::~Customer() {
    _ragdoll.reset();
    if (!_svc.space) return;
    for (ep::BodyId id : {_body, _hitbox, _sensor})
        if (id != ep::BodyId::none) {
            _svc.space->unregister_body(id);
            _svc.space->world().remove_body(id);
        }
}

void Customer::enter_tree() {
    _game.set(Slot::customer, this);
    _build_ragdoll();
    if (engine::anim::Skeleton* sk = _rig->skeleton()) _head_bone = sk->find_bone("mixamorigHead");
}

// An existing ragdoll is kept when he enters the tree again. Without a space or a skeleton there
// is none, and `knock_down` then does nothing.
void Customer::_build_ragdoll() {
    if (_ragdoll || !_svc.space || !_rig->skeleton()) return;
    _ragdoll = std::make_unique<Ragdoll>(*_rig->skeleton(), *_svc.space, MASS, this);
}

double Customer::_now() const {
    return _game.time;
}

void Customer::spawn(const glm::vec3& pos, double y) {
    // Starting the count again makes the next stop the first one, which has its own sound in
    // `_walk_step`.
    stops = 0;
    _step_acc = 0.0;
    set_position(pos);
    yaw = y;
    set_rotation_euler({0.0f, float(y), 0.0f});
    set_visible(true);
    _rig->set_tree_active(true);
    _y = pos.y;
    if (_svc.space && _body != ep::BodyId::none)
        _svc.space->world().set_shape_enabled(_body, 0, true);
    // Sends the body, hitbox and sensor up from their waiting place now instead of at the next
    // `update`.
    _place_body();
    // "inspect" is the ordinary state and the one in which `update` walks the path. The path is
    // emptied below, so he stands still until `walk` is called.
    st = "inspect";
    _state_t = 0.0;
    _emo_target["confused"] = 0.3;
    _path.clear();
    _i = 0;
    _moving = false;
}

// Starts the new path from its first waypoint and drops any wait in progress. The height is not
// set at once: `update` eases him towards `_y`.
void Customer::walk(std::vector<CustomerWaypoint> path, float height) {
    _path = std::move(path);
    _i = 0;
    _wait = 0.0;
    _waiting = false;
    _moving = true;
    _y = height;
}

// Sets the targets alone; `update` moves the face towards them. A name that is not a key brings
// every target to 0. Anger set here lasts 999 seconds unless something replaces it, against 12
// after a hit.
void Customer::set_mood(const std::string& mood) {
    _mood = mood;
    for (auto& [k, v] : _emo_target) v = k == mood ? 1.0 : 0.0;
    _angry_until = mood == "angry" ? _now() + 999.0 : 0.0;
}

// The ragdoll's head is used while he is down, then the animated head bone, then a fixed height
// above his position for a rig without that bone.
glm::vec3 Customer::head_pos() const {
    if (_ragdoll && _ragdoll->active()) return _ragdoll->head_pos() + glm::vec3(0, 0.25f, 0);
    if (std::optional<glm::vec3> h = _head_bone_pos()) return *h + glm::vec3(0, 0.25f, 0);
    return position() + glm::vec3(0, 2.0f, 0);
}

std::optional<glm::vec3> Customer::_head_bone_pos() const {
    const engine::anim::Skeleton* sk = _rig->skeleton();
    if (!sk || _head_bone < 0) return std::nullopt;
    return glm::vec3(sk->global_transform() * glm::vec4(sk->bone_global_position(_head_bone), 1));
}

// `_look_prop` is a plain pointer and may dangle once the prop is gone. The weak reference beside
// it tells whether it may still be used, so the two must be set and cleared together.
const CarryProp* Customer::look_target() const {
    return _look_obj.get() ? _look_prop : nullptr;
}

void Customer::_look(double dt) {
    _look_t -= dt;
    if (st == "inspect" && _look_t <= 0.0) {
        _look_t = LOOK_EVERY;
        _choose_look();
    }
    // Outside "inspect", or without a target, the wanted angle stays 0 and the head eases back to
    // the front.
    double want = 0.0;
    CarryProp* t = _look_obj.get() ? _look_prop : nullptr;
    if (st == "inspect" && t && _svc.space) {
        const glm::vec3 at = _svc.space->world().transform(t->carry_body()).position;
        const glm::vec3 p = position();
        // Yaw 0 faces +z, hence x before z. A prop straight along +x gives pi/2, which is then
        // limited to `LOOK_MAX`.
        const double a = std::atan2(at.x - p.x, at.z - p.z);
        want = std::clamp(wrap(a - yaw), -LOOK_MAX, LOOK_MAX);
    }
    // The exponential makes the turn independent of the frame rate: a step of 0.1 s covers about
    // 33% of what is left, and two steps of 0.05 s cover the same.
    look_yaw += (want - look_yaw) * (1.0 - std::exp(-4.0 * dt));
    engine::anim::Skeleton* sk = _rig->skeleton();
    if (!sk || _head_bone < 0) return;
    if (std::abs(look_yaw) <= 0.001) {
        sk->clear_bone_override(_head_bone);
        return;
    }
    // On top of the animated pose, about the vertical as the head bone sees it.
    const glm::quat g = glm::quat_cast(sk->bone_global_pose(_head_bone));
    const glm::vec3 axis = glm::normalize(glm::inverse(g) * glm::vec3(0, 1, 0));
    // The bone takes 0.7 of the angle, so a `look_yaw` of 1.0 turns the head by 0.7 radians.
    sk->set_bone_override(_head_bone, glm::angleAxis(float(0.7 * look_yaw), axis), 1.0f,
                          engine::anim::OverrideMode::add);
}

// Picks the best scored prop in front of him and keeps it if a ray from the head reaches it. Held
// and removed props are passed over, as are those outside 0.4 to 4.5 on the ground plane or more
// than 2.2 above or below the head.
void Customer::_choose_look() {
    if (!_svc.space) return;
    ep::PhysicsWorld& w = _svc.space->world();
    const glm::vec3 head = _head_bone_pos().value_or(position() + glm::vec3(0, 1.6f, 0));
    const glm::vec2 fwd(std::sin(float(yaw)), std::cos(float(yaw)));
    CarryProp* best = nullptr;
    engine::Object* best_obj = nullptr;
    double best_score = 0.0;
    glm::vec3 best_at(0.0f);
    for (const PropRef& ref : _game.live_props()) {
        auto* prop = ref.as<CarryProp>();
        if (!prop || prop->is_removed() || (w.layer(prop->carry_body()) & Phys::HELD)) continue;
        const glm::vec3 at = w.transform(prop->carry_body()).position;
        const glm::vec2 d(at.x - head.x, at.z - head.z);
        const float dist = glm::length(d);
        if (dist < 0.4f || dist > 4.5f || std::abs(at.y - head.y) > 2.2f) continue;
        const double c = glm::dot(d / dist, fwd);
        // A cosine of 0.35 is about 70 degrees to either side of where he faces.
        if (c < 0.35) continue;
        // Near props close to the middle of his view win, and destroyed ones count double: an
        // intact prop straight ahead at 1.5 scores 1 / 2 = 0.5, a destroyed one at 2.5 scores 2 /
        // 3 = 0.67 and is chosen.
        const double score = c / (0.5 + dist) * (prop->is_destroyed() ? 2.0 : 1.0);
        if (score > best_score) {
            best_score = score;
            best = prop;
            best_obj = &prop->carry_object();
            best_at = at;
        }
    }
    if (!best) {
        _look_obj = {};
        _look_prop = nullptr;
        return;
    }
    const glm::vec3 to = best_at - head;
    const float dist = glm::length(to);
    // His own body is left out of the ray, which starts at his head.
    const uint64_t own[] = {uint64_t(_body)};
    if (dist > 1e-4f) {
        const std::optional<RayHit> hit =
            _game.raycast(head, to / dist, dist, Phys::Q_WORLD_PROP, own);
        // The prop counts as seen when the ray meets nothing, meets the prop itself, or is stopped
        // within 0.3 of its centre.
        const bool seen =
            !hit || hit->collider_id == uint64_t(best->carry_body()) || hit->distance > dist - 0.3f;
        // A hidden candidate leaves the earlier target in place, unlike finding no candidate,
        // which clears it.
        if (!seen) return;
    }
    // Compared before the target is replaced, so a destroyed prop confuses him when he first turns
    // to it and not at each new choice of the same one.
    const bool fresh = _look_obj.get() != best_obj;
    _look_obj = engine::WeakRef<engine::Object>(best_obj);
    _look_prop = best;
    if (fresh && best->is_destroyed()) {
        _emo_target["confused"] = 1.0;
        _game.after(this, 1.2, [this] { _emo_target["confused"] = 0.0; });
    }
}

void Customer::_place_body() {
    if (!_svc.space) return;
    ep::PhysicsWorld& w = _svc.space->world();
    const glm::vec3 p = position();
    const glm::quat q = glm::angleAxis(float(yaw), glm::vec3(0, 1, 0));
    if (_body != ep::BodyId::none) w.set_kinematic_target(_body, {p + glm::vec3(0, CENTER, 0), q});
    // While he lies down the node stays where he fell, so the hitbox follows the ragdoll's pelvis
    // instead.
    if (_ragdoll && _ragdoll->active())
        w.set_transform(_hitbox, {_ragdoll->pelvis_pos(), q});
    else
        w.set_transform(_hitbox, {p + glm::vec3(0, 0.9f, 0), q});
    w.set_transform(_sensor, {p + glm::vec3(0, 0.95f, 0), q});
}

// `cur` names the looping clip and is what `net_state` sends. A clip the rig lacks leaves the
// current one running.
void Customer::_play(const std::string& clip, double speed) {
    if (!_rig->has_clip(clip)) return;
    _rig->set_locomotion(clip, speed);
    cur = clip;
}

// Plays a clip once over the whole body and returns its duration, or 0 when the rig lacks it,
// which callers use to choose their own wait. At speed 2 a clip of 3 seconds returns 1.5.
double Customer::_once(const std::string& clip, double speed) {
    const double len = _rig->clip_length(clip);
    if (len <= 0.0) return 0.0;
    _rig->trigger(clip, true, speed, false);
    // An empty `cur` tells `net_apply` to start no loop, and it makes the next `_play` set a fresh
    // one.
    cur.clear();
    // Ends half a blend early, so the loop that follows begins before the clip has run out.
    _busy_until = _now() + len / speed - BLEND / 2.0;
    return len / speed;
}

void Customer::update(double dt) {
    if (st == "hidden") return;
    if (_svc.net && _svc.net->client()) {
        // The host's state drives him; only his own fall and his clips play on here.
        _rig->advance(dt);
        if (_ragdoll && _ragdoll->active()) {
            _ragdoll->update(dt);
            _ragdoll->pose_skeleton();
        }
        _place_body();
        return;
    }
    _state_t += dt;
    const double now = _now();
    if (_angry_until > 0.0 && now >= _angry_until) {
        _emo_target["angry"] = 0.0;
        _angry_until = 0.0;
    }
    for (auto& [k, v] : _emo) {
        v += (_emo_target[k] - v) * (1.0 - std::exp(-5.0 * dt));
        _rig->set_face(k, v);
    }
    _rig->advance(dt);
    if (st == "fall") {
        if (_ragdoll) {
            _ragdoll->update(dt);
            _ragdoll->pose_skeleton();
        }
        const double since = now - _fall_t;
        const bool still = _ragdoll && _ragdoll->settled_t() > 0.8;
        // He gets up after lying still for 0.8 seconds, but not within 1.4 seconds of the fall.
        // After 5 seconds he gets up in any case, so a ragdoll that keeps moving cannot hold him
        // down.
        if ((still && since > 1.4) || since > 5.0) get_up();
        _place_body();
        return;
    }
    // Read before the steps below start new clips. The `else` after the "getUp" branch matters for
    // that reason: without it the stale value would end "dust" in the frame that began it.
    const bool busy = now < _busy_until;
    if (st == "getUp" && !busy) {
        st = "dust";
        _state_t = 0.0;
        _once("dustOff");
        _say("dustOff", 0.6);
        // The shape that `knock_down` switched off comes back here, after the get-up clip and not
        // when the ragdoll stops.
        if (_svc.space && _body != ep::BodyId::none)
            _svc.space->world().set_shape_enabled(_body, 0, true);
    } else if ((st == "dust" || st == "react") && !busy) {
        st = "inspect";
        _state_t = 0.0;
    }
    if (_shove) {
        // The last step is cut to the time left, so a shove of 0.35 seconds at speed 1.1 moves him
        // about 0.385 whatever the frame rate.
        const double k = std::min(dt, _shove->t);
        glm::vec3 p = position() + _shove->dir * float(1.1 * k);
        set_position(p);
        _shove->t -= dt;
        if (_shove->t <= 0.0) _shove.reset();
    }
    _speed_now = 0.0;
    // Walking is tied to "inspect", so a reaction pauses the path and he resumes it at the same
    // waypoint.
    if (st == "inspect" && _moving) _walk_step(dt);
    if (st != "getUp") {
        glm::vec3 p = position();
        p.y += float((_y - p.y) * (1.0 - std::exp(-10.0 * dt)));
        set_position(p);
    }
    // `_busy_until` is read again because the steps above may have begun a one-time clip. The
    // choice below goes by rank: walking, then anger, then the kind of wait, where 900 seconds or
    // more means he stands talking.
    if (!(now < _busy_until) && (st == "inspect" || st == "idle")) {
        if (_speed_now > 0.1)
            _play("walk", _speed_now / WALK_SPEED);
        else if (_emo["angry"] > 0.5)
            _play("angry");
        else if (_waiting && _wait > 0.0 && _wait < 900.0)
            _play("inspect");
        else if (_waiting && _wait >= 900.0)
            _play("talk");
        else
            _play("idle");
    }
    if (st != "getUp" && st != "dust") _player_contact();
    _look(dt);
    set_rotation_euler({0.0f, float(yaw), 0.0f});
    _pick_prop_hits();
    _place_body();
    if (_ragdoll) _ragdoll->update(dt);
}

// One frame of the path: count down a wait, finish the path, arrive at a waypoint, or take a step.
// Each call does one of these.
void Customer::_walk_step(double dt) {
    if (_waiting) {
        _wait -= dt;
        // `face` comes from the waypoint, or from `_react`, which points it at the player. It is
        // dropped when the wait ends.
        if (face) {
            const glm::vec3 p = position();
            const double want = std::atan2(face->x - p.x, face->y - p.z);
            yaw += wrap(want - yaw) * (1.0 - std::exp(-4.0 * dt));
        }
        if (_wait <= 0.0) {
            _waiting = false;
            ++_i;
            face.reset();
        }
        return;
    }
    if (_i >= _path.size()) {
        _moving = false;
        return;
    }
    const CustomerWaypoint& wp = _path[_i];
    const glm::vec3 p = position();
    const glm::vec2 to(wp.x - p.x, wp.z - p.z);
    const float dist = glm::length(to);
    if (dist <= ARRIVE_DIST) {
        _waiting = true;
        // A waypoint without a wait still passes through the waiting branch: 0.001 runs out in the
        // next frame, and he moves on from there.
        _wait = wp.wait.value_or(0.001);
        face = wp.face;
        ++stops;
        if (stops == 1)
            _sound("foley/briefcase", p + glm::vec3(0, 0.8f, 0), 0.5);
        else if (_wait >= 1.0) {
            static const char* RUSTLE[] = {"foley/papers", "foley/pen", "foley/cloth"};
            // The clock picks the sound: at 10 seconds, 70 modulo 3 is 1, which gives "foley/pen".
            // The remainder stays below 3, so the index stays within the table.
            _sound(RUSTLE[size_t(std::fmod(_now() * 7.0, 3.0))], p + glm::vec3(0, 1.3f, 0), 0.4);
        }
        // Copied out because a new path frees the waypoint `wp` refers to while its callback is
        // still running. Nothing may touch `wp` after the call, hence the return.
        auto fn = wp.on_arrive;  // may replace the path
        if (fn) fn();
        return;
    }
    // Limited to the distance left, so a long frame cannot carry him past the waypoint.
    const float stepd = float(std::min<double>(dist, WALK_SPEED * dt));
    const glm::vec2 dir = to / dist;
    set_position({p.x + dir.x * stepd, p.y, p.z + dir.y * stepd});
    yaw += wrap(std::atan2(dir.x, dir.y) - yaw) * (1.0 - std::exp(-8.0 * dt));
    _speed_now = WALK_SPEED;
    _step_acc += stepd;
    if (_step_acc >= 0.7) {
        // The remainder is kept, so the footsteps stay 0.7 apart on average.
        _step_acc -= 0.7;
        _sound("step/shoe", position() + glm::vec3(0, 0.05f, 0), 0.6);
    }
}

void Customer::_player_contact() {
    Player* pl = _game.get<Player>(Slot::player);
    if (!pl || pl->dead) return;
    const glm::vec3 p = position();
    const glm::vec2 d2(p.x - pl->pos.x, p.z - pl->pos.z);
    const float d = glm::length(d2);
    const float hs = glm::length(glm::vec2(pl->vel.x, pl->vel.z));
    const double now = _now();
    // Running into him at over 4 knocks him down. A slower touch, above 1.5, brings a line and a
    // puzzled face at most once in 4 seconds.
    if (d < 0.75f && std::abs(pl->pos.y - p.y) < 1.0f && hs > 4.0f) {
        _register_hit();
        // Away from the player; when both stand on the same spot there is no direction to take,
        // and +z is used.
        const glm::vec2 dir = d > 1e-4f ? d2 / d : glm::vec2(0, 1);
        knock_down({dir.x, 0, dir.y}, std::nullopt, 50.0);
        _say("bump");
        pl->shake(0.15f);
        return;
    }
    if (d < 0.7f && hs > 1.5f && now - _bump_t >= 4.0) {
        _bump_t = now;
        _say("bump");
        _emo_target["confused"] = 0.8;
        _game.after(this, 1.5, [this] { _emo_target["confused"] = 0.0; });
    }
}

void Customer::_pick_prop_hits() {
    if (!_svc.space || _sensor == ep::BodyId::none) return;
    ep::PhysicsWorld& w = _svc.space->world();
    for (const ep::AreaEvent& e : w.area_events()) {
        if (e.area != _sensor || !e.entered) continue;
        engine::Node* node = _svc.space->node_of(e.body);
        auto* prop = dynamic_cast<CarryProp*>(node);
        if (!prop || prop->is_removed() || (w.layer(e.body) & Phys::HELD)) continue;
        const double now = _now();
        auto it = _prop_hit_t.find(uint64_t(e.body));
        // One prop can count again after 0.6 seconds, so a bounce or a roll against him is not a
        // row of hits.
        if (it != _prop_hit_t.end() && now - it->second < 0.6) continue;
        glm::vec3 v = w.linear_velocity(e.body);
        // The contact may already have slowed the prop when the event is read, so the faster of
        // its present and previous velocity is taken.
        if (glm::length(prop->impact().prev_v) > glm::length(v)) v = prop->impact().prev_v;
        engine::Node* n = prop->carry_node();
        const bool thrown =
            n && n->has_meta("thrown_by") && now - n->get_meta<double>("thrown_t", -1e9) < 3.0;
        const double speed = glm::length(v);
        if (speed < (thrown ? 2.0 : 4.0)) continue;
        _prop_hit_t[uint64_t(e.body)] = now;
        const ItemDef* def = prop->carry_def();
        prop_hit(def ? def->mass : 1.0, v, w.transform(e.body).position, thrown);
    }
}

void Customer::prop_hit(double mass, const glm::vec3& vel, const glm::vec3& point, bool thrown) {
    if (st == "hidden" || (_svc.net && _svc.net->client())) return;
    const double speed = glm::length(vel);
    if (speed < (thrown ? 2.0 : 4.0)) return;
    glm::vec2 d(vel.x, vel.z);
    d = glm::length(d) > 1e-4f ? glm::normalize(d) : glm::vec2(0, 1);
    const glm::vec3 dir(d.x, 0, d.y);
    // A ragdoll already in motion is pushed along; the hit is not counted and brings no line.
    if (_ragdoll && _ragdoll->active()) {
        _ragdoll->push(dir, float(mass * speed * 0.8), point);
        return;
    }
    _register_hit();
    _sound("punch", point, std::min(1.0, 0.3 + mass / 20.0));
    engine::json info = {{"mass", mass}, {"speed", speed}};
    _game.emit_event("npc:hit", Var(info));
    const double p = mass * speed;
    // `_register_hit` has already added this hit, so the fourth within 15 seconds is the first to
    // count as repeated.
    const bool repeated = _hits.size() >= 4;
    if (mass >= HEAVY_MASS || p > 90.0) {
        // The impulse grows with momentum up to a limit: 100 gives 20 + 35 = 55, and from 200 on
        // it stays at 90.
        knock_down(dir, point, std::min(90.0, 20.0 + 0.35 * p));
        _say("heavy", 0.0, true);
    } else if (mass >= LIGHT_MASS || p > 25.0) {
        _react("reactMedium", dir);
        _say(repeated ? "repeated" : "medium");
    } else {
        _react("reactLight", dir);
        _say(repeated ? "repeated" : "light");
    }
}

// The damage is not used: the kind and the pace of the blows decide. A push fells him at once.
// Punches less than 5 seconds apart go flinch, stagger, fall, and the fall starts the count again.
void Customer::on_hit(double, const glm::vec3& dir, const glm::vec3& point,
                      const std::string& kind) {
    if (st == "hidden" || (_svc.net && _svc.net->client())) return;
    if (_ragdoll && _ragdoll->active()) {
        _ragdoll->push(dir, kind == "push" ? 60.0f : 25.0f, point);
        _say("punch", 2.0);
        return;
    }
    _register_hit();
    if (kind == "push") {
        knock_down(dir, point, 45.0);
        _say("heavy", 0.0, true);
        return;
    }
    const double now = _now();
    _punch_count = now - _last_punch < 5.0 ? _punch_count + 1 : 1;
    _last_punch = now;
    if (_punch_count >= 3) {
        _punch_count = 0;
        knock_down(dir, point, 35.0);
        _say("heavy", 0.0, true);
        return;
    }
    _react(_punch_count == 1 ? "flinch" : "reactMedium", dir);
    _say(_hits.size() >= 4 ? "repeated" : "punch");
}

// Keeps the times of the last 15 seconds, whose number tells the callers when to complain of
// repeated hits. Every hit starts the 12 seconds of anger afresh.
void Customer::_register_hit() {
    const double now = _now();
    std::erase_if(_hits, [now](double t) { return now - t > 15.0; });
    _hits.push_back(now);
    _game.stats.add("customerHits");
    _emo_target["angry"] = 1.0;
    _emo_target["happy"] = 0.0;
    _emo_target["confused"] = 0.0;
    _angry_until = now + 12.0;
}

void Customer::_react(const std::string& clip, const glm::vec3& dir) {
    st = "react";
    _state_t = 0.0;
    if (Player* pl = _game.get<Player>(Slot::player)) {
        const glm::vec3 p = position();
        // He turns to the player at once, whoever or whatever struck him; `face` keeps him turned
        // that way during a wait on his path.
        yaw = std::atan2(pl->pos.x - p.x, pl->pos.z - p.z);
        face = glm::vec2(pl->pos.x, pl->pos.z);
    }
    // Without the clip he is still held for half a second, or the next `update` would end the
    // reaction.
    if (_once(clip) <= 0.0) _busy_until = _now() + 0.5;
    if (clip == "reactMedium") {
        glm::vec3 d(dir.x, 0, dir.z);
        if (glm::length(d) > 1e-4f) _shove = Shove{glm::normalize(d), 0.35};
    }
}

void Customer::knock_down(const glm::vec3& dir, std::optional<glm::vec3> point, double impulse) {
    // A second blow during a fall must not start the ragdoll again; `prop_hit` and `on_hit` push
    // it instead.
    if (!_ragdoll || _ragdoll->active()) return;
    // The upright capsule is switched off before the ragdoll starts, so the two do not occupy the
    // same place.
    if (_svc.space && _body != ep::BodyId::none)
        _svc.space->world().set_shape_enabled(_body, 0, false);
    st = "fall";
    _state_t = 0.0;
    _fall_t = _now();
    // The bones are the ragdoll's now: no head turn on top of them.
    look_yaw = 0.0;
    if (engine::anim::Skeleton* sk = _rig->skeleton(); sk && _head_bone >= 0)
        sk->clear_bone_override(_head_bone);
    const glm::vec3 at = point.value_or(position() + glm::vec3(0, 1.2f, 0));
    _rig->set_tree_active(false);  // the simulation alone drives the bones
    // The whole ragdoll starts at 1.5 along the ground, and the impulse acts at the point of the
    // blow on top of that.
    _ragdoll->activate({1.5f * dir.x, 0.0f, 1.5f * dir.z}, Ragdoll::Hit{dir, float(impulse), at});
    if (_svc.net)
        _svc.net->cust_event(
            "knock", engine::json::array({engine::json::array({dir.x, dir.y, dir.z}),
                                          engine::json::array({at.x, at.y, at.z}), impulse}));
    cur.clear();
    _sound("thud", position(), 0.7);
    _game.stats.add("customerFalls");
    _game.emit_event("npc:fall");
}

void Customer::get_up() {
    if (!_ragdoll) return;
    // The pelvis, the head and the side he lies on are read before `deactivate` ends the ragdoll.
    const glm::vec3 pelvis = _ragdoll->pelvis_pos();
    glm::vec3 hd = _ragdoll->head_pos() - pelvis;
    hd.y = 0.0f;
    if (glm::length(hd) > 1e-4f) hd = glm::normalize(hd);
    const bool up = _ragdoll->face_up();
    _ragdoll->deactivate();
    _rig->set_tree_active(true);
    if (_svc.net) _svc.net->cust_event("getup", engine::json::array());
    // He rises where the pelvis came to rest, but at the walking height `_y`, not at the height of
    // the pelvis.
    set_position({pelvis.x, _y, pelvis.z});
    // On his back he faces away from where his head lies, on his front towards it. With the head
    // towards +z he therefore faces -z when face up and +z when face down, which matches the pose
    // the get-up clip starts from.
    yaw = up ? std::atan2(-hd.x, -hd.z) : std::atan2(hd.x, hd.z);
    set_rotation_euler({0.0f, float(yaw), 0.0f});
    const double len = _once(up ? "getUpBack" : "getUpFront");
    st = "getUp";
    _state_t = 0.0;
    // Replaces the time `_once` has set: 0.1 seconds before the end of the clip, or 1 second
    // without one.
    _busy_until = _now() + (len > 0.0 ? len - 0.1 : 1.0);
    _say("getUp", 1.2);
}

void Customer::_say(const std::string& kind, double delay, bool cut) {
    if (_svc.net && _svc.net->client()) return;
    const double now = _now();
    // Lines closer than 1.1 seconds are dropped, except the two urgent kinds: "light" half a
    // second after "medium" is lost, "heavy" is still said.
    if (now - _last_line < 1.1 && kind != "repeated" && kind != "heavy") return;
    _last_line = now;
    const std::string text = _svc.i18n ? _svc.i18n->npc_line(kind) : std::string();
    if (text.empty()) return;
    auto show = [this, text] {
        _bubble(text, 2.6);
        _sound("grunt", head_pos(), 1.0);
    };
    if (delay > 0.0)
        _game.after(this, delay, show);
    else
        show();
    // A cut line is broken off after 0.45 seconds by a thud and a second, shorter bubble.
    if (!cut) return;
    _game.after(this, 0.45, [this] {
        _sound("thud", position(), 1.0);
        const std::string t = _svc.i18n ? _svc.i18n->npc_line("heavyCut") : std::string();
        if (!t.empty()) _bubble(t, 1.4);
    });
}

void Customer::_bubble(const std::string& text, double dur) {
    if (_svc.net) _svc.net->cust_event("bubble", engine::json::array({text, dur}));
    if (!_svc.bubble) {
        _game.say(text);
        return;
    }
    // The callback holds him weakly: if the bubble is still shown when he is gone, it gets no
    // position instead of a dangling pointer.
    engine::WeakRef<Customer> self(this);
    _svc.bubble(
        text,
        [self]() -> std::optional<glm::vec3> {
            if (Customer* c = self.get()) return c->head_pos();
            return std::nullopt;
        },
        dur, "customer");
}

void Customer::_sound(const std::string& id, const glm::vec3& at, double vol) {
    if (!_svc.audio) return;
    SoundOptions o;
    o.pos = at;
    o.vol = vol;
    // These go through `play` with a gap of 0.3. The other ids are played as samples, and are
    // skipped when a loaded manifest does not list them.
    if (id == "grunt" || id == "punch" || id == "thud") {
        o.gap = 0.3;
        _svc.audio->play(id, o);
        return;
    }
    if (!_svc.audio->manifest().empty() && !_svc.audio->has(id)) return;
    _svc.audio->sample(id, o);
}

// `net_apply` reads these seven values by index, so the order of the two must change together. The
// speed is that of `cur`; when the rig reports another clip, such as a one-time one, 1.0 is sent.
engine::json Customer::net_state() const {
    const glm::vec3 p = position();
    return engine::json::array({is_visible(),
                                {p.x, p.y, p.z},
                                yaw,
                                cur,
                                st,
                                {{"angry", _emo.at("angry")},
                                 {"happy", _emo.at("happy")},
                                 {"confused", _emo.at("confused")}},
                                _rig->clip() == cur ? _rig->clip_speed() : 1.0});
}

void Customer::net_apply(const engine::json& s) {
    // The shape and the numbers are checked before anything is written, so a malformed state
    // leaves him as he was.
    if (!s.is_array() || s.size() < 7 || !s[0].is_boolean() || !s[2].is_number() ||
        !s[3].is_string() || !s[4].is_string() || !s[6].is_number())
        return;
    const engine::json& pj = s[1];
    if (!pj.is_array() || pj.size() != 3) return;
    glm::vec3 p;
    for (int i = 0; i < 3; ++i) {
        if (!pj[size_t(i)].is_number()) return;
        p[i] = pj[size_t(i)].get<float>();
    }
    const double y = s[2].get<double>(), speed = s[6].get<double>();
    if (!engine::is_finite(p) || !std::isfinite(y) || !std::isfinite(speed)) return;
    const bool shown = s[0].get<bool>();
    if (shown != is_visible()) {
        set_visible(shown);
        if (_svc.space && _body != ep::BodyId::none)
            _svc.space->world().set_shape_enabled(_body, 0, shown);
    }
    st = s[4].get<std::string>();
    // During a fall the ragdoll on this peer decides where he is, and the received position and
    // yaw are left out until it ends.
    if (!(_ragdoll && _ragdoll->active())) {
        set_position(p);
        yaw = y;
        set_rotation_euler({0.0f, float(y), 0.0f});
        _y = p.y;
    }
    const std::string clip = s[3].get<std::string>();
    // The clip is set again just when its name or speed has changed, so repeated states do not
    // disturb a running loop.
    if (!clip.empty() && (clip != cur || std::abs(_rig->clip_speed() - speed) > 1e-3))
        _play(clip, std::clamp(speed, 0.0, 4.0));
    if (s[5].is_object())
        for (auto& [k, v] : _emo) {
            const engine::json& e = engine::js::get(s[5], k);
            if (e.is_number() && std::isfinite(e.get<double>())) {
                // Value and target are set together, as `update` does no easing on a client. A
                // mood that is missing or not a number keeps its old value.
                v = _emo_target[k] = std::clamp(e.get<double>(), 0.0, 1.0);
                _rig->set_face(k, v);
            }
        }
}

// The moods given here are the eased values shown on the face, not the targets they move towards.
engine::json Customer::dump() const {
    const glm::vec3 p = position();
    return {{"visible", is_visible()},
            {"st", st},
            {"pos", {p.x, p.y, p.z}},
            {"yaw", yaw},
            {"cur", cur},
            {"emo",
             {{"angry", _emo.at("angry")},
              {"happy", _emo.at("happy")},
              {"confused", _emo.at("confused")}}},
            {"stops", stops},
            {"moving", is_walking()},
            {"ragdoll", _ragdoll && _ragdoll->active()}};
}

}  // namespace game
