/*
 * Shows the town's residents and dog, and turns what the player does to them into TownInput
 * messages. Blows and uses are sent to the town without changing the resident's state here; the
 * outcome comes back through the event handlers and through the records given to sync. The
 * handlers play falls, get-ups and deaths, and sync then follows the record's position, yaw and
 * animation. A resident's pose comes either from the rig's clips or from a ragdoll, and rag_on
 * says which; cur and held_clip keep sync from replaying what a handler has started.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "game/core/game.h"
#include "game/npc/ragdoll.h"
#include "game/npc/town_core.h"
#include "game/npc/town_sim.h"
#include "game/npc/town_views.h"
#include "game/player/player.h"

namespace game {

namespace {

// Nearly vertical directions give no value, so the message carries no direction instead of a
// meaningless one.
std::optional<glm::dvec2> planar(const glm::vec3& d) {
    if (glm::length(glm::vec2(d.x, d.z)) <= 0.01f) return std::nullopt;
    return glm::dvec2(d.x, d.z);
}

// Anything but an array starting with three numbers becomes the zero vector, which _rag_begin
// later replaces with a default direction.
glm::vec3 vec_of(const engine::json& j) {
    if (!j.is_array() || j.size() < 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number())
        return glm::vec3(0.0f);
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Keeps an absent vector distinct from a zero one, so that _rag_begin can choose its own contact
// point.
std::optional<glm::vec3> opt_vec_of(const engine::json& j) {
    if (!j.is_array() || j.size() < 3 || !j[0].is_number()) return std::nullopt;
    return vec_of(j);
}

// Exponential easing that does not depend on the frame rate: two steps of dt / 2 land where one
// step of dt does. With rate 4 and dt 0.1 it covers about 33% of the gap.
double approach(double from, double to, double rate, double dt) {
    return from + (to - from) * (1.0 - std::exp(-rate * dt));
}

// Applied to yaw differences so that turns take the short way. From 3.0 to -3.0 the raw difference
// is -6.0, which becomes about 0.28.
double wrap(double a) {
    while (a > engine::pi<double>) a -= 2.0 * engine::pi<double>;
    while (a < -engine::pi<double>) a += 2.0 * engine::pi<double>;
    return a;
}

const std::vector<std::string>& default_clips() {
    static const std::vector<std::string> c = {
        "idle",   "walk",    "run",     "fall",   "down",    "getUpBack", "getUpFront",
        "dead",   "hit",     "stagger", "dodgeL", "dodgeR",  "sit",       "talk",
        "wave",   "punch",   "kick",    "flee",   "walkAct", "sweep",     "rock",
        "flying", "carried", "angry",   "scared", "cry",     "point",     "look"};
    return c;
}

}  // namespace

ClipLog::ClipLog(std::vector<std::string> clips)
    : _clips(clips.empty() ? default_clips() : std::move(clips)) {}

bool ClipLog::has_clip(const std::string& clip) const {
    return std::find(_clips.begin(), _clips.end(), clip) != _clips.end();
}

void ClipLog::trigger(const std::string& clip, bool whole_body, double speed, bool hold) {
    _clip = clip;
    _speed = speed;
    held = hold;
    upper_only = !whole_body;
}

// Leaves held as it was; only trigger writes it here.
void ClipLog::set_locomotion(const std::string& clip, double speed_scale) {
    _clip = clip;
    _speed = speed_scale;
    upper_only = false;
}

// A null rig is replaced by a ClipLog, and set_rig ignores null, so the other methods use _rig
// unchecked. lod_start offsets both the first detail check and the drunken sway, so residents
// given different values do not act in step.
TownNpc::TownNpc(TownSim& town, int n_, const RosterEntry& def, std::unique_ptr<NpcRig> rig,
                 PhysicsSpace* space, double walk_speed, double run_speed, double lod_start)
    : engine::Node3D("Town_" + def.type),
      type(def.type),
      n(n_),
      _town(town),
      _rig(rig ? std::move(rig) : std::make_unique<ClipLog>()),
      _space(space),
      _lod_t(lod_start) {
    scale_k = def.scale;
    sp = {walk_speed, run_speed};
    drunk = TownTables::pers(def.type).drunk;
    _sway_t = lod_start * 20.0;
    const float s = scale_k;
    _bodies =
        std::make_unique<TownBodies>(*this, space, 0.28f * std::max(0.7f, s), 1.7f * s, 0.85f * s,
                                     glm::vec3(0.3f, 0.875f * s, 0.25f), 0.88f * s, true);
}

TownNpc::~TownNpc() = default;

void TownNpc::set_rig(std::unique_ptr<NpcRig> rig) {
    if (rig) _rig = std::move(rig);
}

// While the ragdoll runs, the node stays where it was, so the head comes from the simulated body.
// Otherwise it is a fixed height above the node, lower for lying modes.
glm::vec3 TownNpc::head_pos() const {
    if (rag_on && _ragdoll) return _ragdoll->head_pos() + glm::vec3(0, 0.3f, 0);
    const bool low = _st == "down" || _st == "fall" || _st == "dead";
    return position() + glm::vec3(0, low ? 0.6f : 1.95f * scale_k, 0);
}

std::vector<PromptEntry> TownNpc::get_prompt() {
    if (_dead || gone) return {};
    const std::string name = _town.texts().name_of(type);
    if ((_st == "fall" || _st == "down") && _town.carrying() < 0) {
        std::string grab = _town.ui("pGrab");
        // Getting the key back is taken to mean that there is no text for it, so a built-in word
        // is used.
        if (grab == "pGrab") grab = "поднять";
        return {{"E", name + " · " + grab}};
    }
    return {{"", name}};
}

// Takes the message by value and stamps this resident's index, so callers need not set n.
void TownNpc::_send(TownInput m) {
    m.n = n;
    _town.send(m);
}

void TownNpc::on_hit(double, const glm::vec3& dir, const glm::vec3&, const std::string& kind) {
    if (gone) return;
    TownInput m;
    m.dir = planar(dir);
    Player* p = _town.game().get<Player>(Slot::player);
    if (kind == "push") {
        m.k = "push";
        if (p) p->fatigue = std::min(100.0f, p->fatigue + 2.0f);
    } else {
        m.k = "hit";
        // A punch counts as a running blow above 4 m/s of planar speed: a velocity of 3 in both x
        // and z is about 4.24 and qualifies. Kinds other than "push" and a running "punch" are
        // sent as "fist".
        const bool running = p && glm::length(glm::vec2(p->vel.x, p->vel.z)) > 4.0f;
        m.kind = kind == "punch" && running ? "run" : "fist";
    }
    _send(m);
}

void TownNpc::on_kick(double power, const glm::vec3& dir, const glm::vec3& point) {
    if (gone) return;
    TownInput m;
    m.k = "hit";
    m.kind = "kick";
    m.power = power;
    m.dir = planar(dir);
    // A kick sends a zero direction where on_hit would send none, so the field is present in every
    // kick.
    if (!m.dir) m.dir = glm::dvec2(0.0);
    m.p = glm::dvec3(point);
    _send(m);
}

void TownNpc::on_prop_hit(double mass, double speed, const glm::vec3& dir, const glm::vec3& point,
                          const std::string& item, bool) {
    if (gone) return;
    TownInput m;
    m.k = "hit";
    m.kind = "prop";
    m.mass = mass;
    m.speed = speed;
    // Unlike the other blows, the planar part is sent even when tiny, with the vertical part
    // beside it in dy.
    m.dir = glm::dvec2(dir.x, dir.z);
    m.dy = dir.y;
    m.item = item;
    m.p = glm::dvec3(point);
    _send(m);
}

// True means that the key press was used up, which includes the refusal when the player is too
// tired.
bool TownNpc::interact(const std::string& kind) {
    if (kind != "use") return false;
    Player* p = _town.game().get<Player>(Slot::player);
    TownInput m;
    if (_st == "fall" || _st == "down") {
        if (p && p->fatigue > 88.0f) {
            _town.game().toast(_town.ui("tooTired"), "bad");
            return true;
        }
        // A lying resident is grabbed for 8 fatigue, a standing one pushed for 2. The check above
        // lets a grab through at 88 at most, so it ends at 96 or less.
        if (p) p->fatigue = std::min(100.0f, p->fatigue + 8.0f);
        m.k = "grab";
    } else {
        if (p) p->fatigue = std::min(100.0f, p->fatigue + 2.0f);
        m.k = "push";
        // Points from the player to the resident, so the push goes away from the player.
        if (p) m.dir = glm::dvec2(position().x - p->pos.x, position().z - p->pos.z);
    }
    _send(m);
    return true;
}

// Maps an event's blow strength to a ragdoll impulse: 40 gives 22, values below about 27 give 15,
// and those from 200 up give 110.
double TownNpc::rag_imp(double j) {
    return std::clamp(j * 0.55, 15.0, 110.0);
}

// Needs a skeleton, a physics space, nearly full scale and the local player within range. The
// limit on simultaneous ragdolls does not apply to a resident already in one.
bool TownNpc::rag_allowed(const glm::vec3& at) const {
    if (!_rig->has_skeleton() || !_space || scale_k < 0.95f) return false;
    const Player* p = _town.game().get<Player>(Slot::player);
    if (!p) return false;
    const bool mobile = _town.services().mobile;
    if (glm::distance(p->pos, at) > (mobile ? RAG_LIMIT_MOBILE : RAG_LIMIT)) return false;
    return rag_on || _town.active_ragdolls() < (mobile ? RAG_CAP_MOBILE : RAG_CAP);
}

// held_clip is non-empty while a clip started here is being held, so repeated calls do nothing.
void TownNpc::_release_held() {
    if (held_clip.empty()) return;
    _rig->release_held();
    held_clip.clear();
}

void TownNpc::on_fall(const engine::json& ev) {
    // A running ragdoll already shows the fall; starting a clip would compete with it.
    if (rag_on) {
        cur = "fall";
        return;
    }
    _release_held();
    const engine::json& rag = engine::js::get(ev, "rag");
    if (rag.is_boolean() && rag.get<bool>()) {
        const glm::vec3 d = vec_of(engine::js::get(ev, "dir3"));
        _rag_start({glm::vec3(d.x, 0, d.z) * 1.2f, d, rag_imp(engine::js::num(ev, "J", 40.0)),
                    opt_vec_of(engine::js::get(ev, "p")), engine::js::num(ev, "spin", 0.0)});
    }
    const bool head = engine::js::str(ev, "zone") == "head";
    const double speed = engine::js::num(ev, "tier", 0) >= 2 && head ? 1.6 : 1.0;
    // Until the ragdoll starts (or without one) the clip falls.
    if (!rag_on || _rag_busy) {
        _rig->trigger("fall", true, speed, true);
        held_clip = "fall";
    }
    cur = "fall";
}

void TownNpc::on_launch(const engine::json& ev) {
    _release_held();
    spin_v = engine::js::num(ev, "spin", 0.0);
    _rag_start({vec_of(engine::js::get(ev, "v")), vec_of(engine::js::get(ev, "dir3")),
                rag_imp(engine::js::num(ev, "J", 60.0)), opt_vec_of(engine::js::get(ev, "p")),
                spin_v});
    if (!rag_on) {
        // held_clip is set to "flying" even if the rig falls back to "fall"; _release_held only
        // looks at whether it is empty.
        _rig->trigger(_rig->has_clip("flying") ? "flying" : "fall", true, 1.0, true);
        held_clip = "flying";
    }
    cur = "flying";
}

void TownNpc::rag_push(const engine::json& ev) {
    if (!rag_on || !_ragdoll) return;
    if (engine::js::str(ev, "by") == _town.my_id()) return;  // this peer's own blow pushed it
    const auto dir = opt_vec_of(engine::js::get(ev, "dir3"));
    const auto p = opt_vec_of(engine::js::get(ev, "p"));
    // Both direction and point are required. The impulse is clamped before the 0.6 is applied, so
    // the default of 10 becomes 15 and then 9.
    if (dir && p) _ragdoll->push(*dir, float(rag_imp(engine::js::num(ev, "imp", 10.0)) * 0.6), *p);
}

// The first ragdoll is built here with collision off and its start data parked in _rag_busy; the
// next sync begins it. Later falls reuse the same ragdoll and begin at once. Requests made while
// one is running or waiting are dropped.
void TownNpc::_rag_start(const RagStart& s) {
    if (rag_on || _rag_busy || !rag_allowed(position())) return;
    if (!_ragdoll) {
        // Built now and started one physics step later; the fall clip shows meanwhile.
        _ragdoll = std::make_unique<Ragdoll>(*_rig->skeleton(), *_space, 75.0f, this);
        _ragdoll->set_collide(false);
        _rag_busy = s;
        return;
    }
    _rag_begin(s);
}

void TownNpc::_rag_begin(const RagStart& s) {
    _release_held();
    // The bodies start from the pose as it stands now, even at a reduced rate; then the
    // simulation alone drives the bones.
    _catch_up_pose();
    // Must follow the pose catch-up, which does nothing once the tree is inactive.
    _rig->set_tree_active(false);
    _ragdoll->set_collide(true);
    // A missing direction falls back to +z, since a zero vector gives the blow no direction.
    const glm::vec3 dir = glm::length(s.dir) < 0.01f ? glm::vec3(0, 0, 1) : s.dir;
    _ragdoll->activate(s.vel, Ragdoll::Hit{dir, float(s.imp),
                                           s.point.value_or(position() + glm::vec3(0, 1.1f, 0))});
    if (std::abs(s.spin) > 0.1) {
        const glm::vec3 up(0, 1, 0);
        const glm::vec3 fwd(std::sin(float(_yaw)), 0, std::cos(float(_yaw)));
        // Turns the body mostly about the vertical, with a smaller tumble about its sideways axis.
        // A spin of 2 adds 2.4 and 0.8.
        _ragdoll->add_spin(up * float(s.spin * 1.2) + glm::cross(fwd, up) * float(s.spin * 0.4));
    }
    rag_on = true;
    rag_t = 0.0;
    _bodies->set_body_layer(false);
}

// Hands the pose back to the animation. The pelvis, head and facing are read before the ragdoll is
// deactivated, and the node is moved under the pelvis, so the clip starts where the body lay.
void TownNpc::_rag_stop() {
    if (!rag_on || !_ragdoll) return;
    const glm::vec3 pelvis = _ragdoll->pelvis_pos();
    glm::vec3 hd = _ragdoll->head_pos() - pelvis;
    hd.y = 0.0f;
    const bool up = _ragdoll->face_up();
    _ragdoll->deactivate();
    _ragdoll->set_collide(false);
    rag_on = false;
    _rig->set_tree_active(true);
    set_position({pelvis.x, position().y, pelvis.z});
    // A body on its back faces from head to feet, one on its front from feet to head. With the
    // head towards +z, face up gives a yaw of pi and face down gives 0. If the head is nearly
    // above the pelvis, the old yaw stays.
    if (glm::length(hd) > 0.1f) {
        hd = glm::normalize(hd);
        _yaw = up ? std::atan2(-hd.x, -hd.z) : std::atan2(hd.x, hd.z);
    }
}

void TownNpc::on_getup() {
    _rag_stop();
    _release_held();
    // He stands under the get-up, so that its end does not show him lying again while the
    // record still reads "getup" (it lasts longer than the clip).
    _rig->set_locomotion("idle", 1.0);
    _rig->trigger(_town.coin() ? "getUpBack" : "getUpFront", true, 1.0, false);
    // sync compares against this value while the record still says "down", and so leaves the
    // get-up alone.
    cur = "getUp";
}

// A running ragdoll is left to show the body; otherwise the rig holds a death clip, or the fall
// clip if it has none.
void TownNpc::on_die() {
    _dead = true;
    if (rag_on) {
        held_clip.clear();
    } else {
        _release_held();
        _rig->trigger(_rig->has_clip("dead") ? "dead" : "fall", true, 1.0, true);
        held_clip = "dead";
    }
    cur = "dead";
    _bodies->set_body_layer(false);
}

void TownNpc::on_grab() {
    _rag_stop();
    _release_held();
    // An empty name matches no animation, so the next sync applies the record's clip afresh.
    cur = "";
}

// Starts the 0.6 s shrink that sync carries out. The ragdoll is switched off without moving the
// node to the pelvis, unlike in _rag_stop.
void TownNpc::vanish() {
    gone = true;
    if (rag_on && _ragdoll) {
        _ragdoll->deactivate();
        _ragdoll->set_collide(false);
        _rig->set_tree_active(true);
    }
    rag_on = false;
    _vanish_t = 0.0;
}

// Sweeping and rocking share "walkAct". A missing task, other work or a clip the rig lacks shows
// "idle".
std::string TownNpc::clip_of(const std::string& anim, const ResidentRecord& r) const {
    if (anim == "work") {
        const std::string w = r.task ? r.task->work : std::string();
        return (w == "sweep" || w == "rock") && _rig->has_clip("walkAct") ? "walkAct" : "idle";
    }
    return _rig->has_clip(anim) ? anim : "idle";
}

void TownNpc::_lod(double dt) {
    _lod_t -= dt;
    if (_lod_t <= 0.0) {
        _lod_t = LOD_EVERY;
        _lod_choose();
    }
    if (lod_step <= 0.0 || !_rig->is_tree_active()) return;
    // Time is gathered and then handed over whole, so the clip keeps its speed at a lower rate.
    // With a step of 0.1 s and frames of 0.03 s, the fourth frame advances the pose by 0.12 s.
    _anim_acc += dt;
    if (_anim_acc >= lod_step) {
        _rig->advance(_anim_acc);
        _anim_acc = 0.0;
    }
}

void TownNpc::_lod_choose() {
    // The eye is the local player's camera: none without a player.
    if (!_rig->has_tree() || !_town.services().eye) return;
    const std::optional<TownServices::Eye> eye = _town.services().eye();
    if (!eye) return;
    const bool mobile = _town.services().mobile;
    const double d = glm::distance(eye->pos, position());
    // 3 m of slack against flicker at the edge: a view goes to the reduced rate beyond the
    // threshold + 3 m and comes back within the threshold.
    const double far = (mobile ? FAR_MOBILE : FAR) + (_lod_far ? 0.0 : 3.0);
    // Within 4 m a resident counts as seen wherever the eye looks. Beyond that, an eye without a
    // sees function sees nothing.
    const bool seen = d < 4.0 || (eye->sees && eye->sees(position() + glm::vec3(0, 1, 0)));
    const double step = !seen ? STEP_UNSEEN : d > far ? (mobile ? STEP_FAR_MOBILE : STEP_FAR) : 0.0;
    // Set for unseen residents too, so one that comes into view must be within the bare threshold
    // to return to the full rate.
    _lod_far = step > 0.0;
    if (step != lod_step) {
        // Back to every frame: the time not yet shown is shown first.
        if (step <= 0.0) _catch_up_pose();
        _rig->set_manual(step > 0.0);
        lod_step = step;
    }
    const double reach = _town.services().shadow_dist ? _town.services().shadow_dist() : 0.0;
    // Shadows stop well short of the shadow distance: with a reach of 40 m, at 28 m, or 20 m on
    // mobile. No reach function means no shadows.
    const bool shadow = seen && d < reach * (mobile ? 0.5 : 0.7);
    if (shadow != _shadow_on) {
        _rig->set_cast_shadow(shadow);
        _shadow_on = shadow;
    }
}

// With the tree inactive the gathered time is discarded, so it cannot jump the clip forward later.
void TownNpc::_catch_up_pose() {
    if (_anim_acc > 0.0 && _rig->is_tree_active()) _rig->advance(_anim_acc);
    _anim_acc = 0.0;
}

// Flight turns the body by the record's spin and leans it towards -0.9. A drunk sways on two sines
// of different speed, which keeps the motion from looking regular. In other cases the tilt fades,
// and tiny remainders are set to zero.
void TownNpc::_tilt(const ResidentRecord& r, double dt) {
    const std::string& m = r.mode;
    if (m == "flying" && std::abs(r.spin) > 0.05) {
        _tilt_rot.y += float(r.spin * dt);
        _tilt_rot.x = float(approach(_tilt_rot.x, -0.9, 4.0, dt));
    } else if (drunk && r.alive &&
               (m == "normal" || m == "fight" || m == "flee" || m == "react" || m == "scared")) {
        _sway_t += dt;
        _tilt_rot = {float(std::sin(1.1 * _sway_t) * 0.05), 0.0f,
                     float(std::sin(1.7 * _sway_t) * 0.09)};
    } else {
        _tilt_rot *= float(std::exp(-10.0 * dt));
        if (glm::length(_tilt_rot) < 0.01f) _tilt_rot = glm::vec3(0.0f);
    }
}

void TownNpc::sync(const ResidentRecord& r, double dt) {
    if (gone) {
        if (_vanish_t >= 0.0) {
            _vanish_t += dt;
            // The height shrinks from 1 to 0.01 and does not reach zero; at 0.3 s it is about
            // half.
            const float k = float(std::max(0.01, 1.0 - _vanish_t / 0.6 * 0.99));
            set_scale({scale_k, scale_k * k, scale_k});
            if (_vanish_t >= 0.6) {
                set_visible(false);
                _bodies->set_body_layer(false);
                _bodies->set_hitbox_layer(false);
                // A negative timer ends the shrink, so hiding and switching off the layers happen
                // once.
                _vanish_t = -1.0;
            }
        }
        return;
    }
    _st = r.mode;
    _dead = !r.alive;
    _lod(dt);
    if (_rag_busy) {
        // The first ragdoll has had its physics step.
        const RagStart s = *_rag_busy;
        _rag_busy.reset();
        // The record may have moved on to a get-up or a carry during the wait, and the ragdoll is
        // then no longer wanted.
        if (!rag_on && r.mode != "getup" && r.mode != "carried") _rag_begin(s);
    }
    if (rag_on && _ragdoll) {
        _ragdoll->update(dt);
        _ragdoll->pose_skeleton();
        rag_t += dt;
        const glm::vec3 pel = _ragdoll->pelvis_pos();
        _bodies->place_hitbox({pel.x, std::min(pel.y - 0.3f, position().y + 1.0f), pel.z});
        const std::string& m = r.mode;
        // In these modes the simulation owns the body, so the position and animation steps below
        // are skipped.
        if (m == "fall" || m == "down" || m == "flying" || m == "dead") return;
        // In other modes a fresh ragdoll still gets 0.8 s to play out. A get-up or a carry ends it
        // at once.
        if (rag_t < 0.8 && m != "getup" && m != "carried") return;
        _rag_stop();
    } else if (_ragdoll) {
        _ragdoll->update(dt);  // the bodies follow the animation
    }
    _tilt(r, dt);
    // Position and yaw.
    const glm::vec3 want(r.pos3());
    glm::vec3 at = position();
    // The first record and gaps over 3 m are taken directly; easing would slide the body across
    // the yard.
    if (!_synced || glm::distance(at, want) > 3.0f) {
        at = want;
        _yaw = r.yaw;
        _synced = true;
    } else {
        // Carried and flying residents move fast and need a tighter follow: at 60 frames per
        // second about 39% of the gap per frame, against 21% otherwise.
        const double rate = r.mode == "carried" || r.mode == "flying" ? 30.0 : 14.0;
        at += (want - at) * float(1.0 - std::exp(-rate * dt));
        _yaw += wrap(r.yaw - _yaw) * (1.0 - std::exp(-12.0 * dt));
    }
    set_position(at);
    set_rotation_euler({_tilt_rot.x, float(_yaw) + _tilt_rot.y, _tilt_rot.z});
    // The bodies take the plain yaw, without the tilt, so swaying does not move them.
    _bodies->place(at, float(_yaw));
    _bodies->set_body_layer(!(r.mode == "carried" || r.mode == "flying" || !r.alive));
    // Animation.
    // The step that starts a get-up still names "down": the event has played the get-up.
    const std::string& a = r.mode == "getup" && r.anim == "down" ? cur : r.anim;
    // Walking and running pass through every frame, because their playback rate follows the
    // current speed.
    if (a == cur && a != "walk" && a != "run" && a != "walkAct") return;
    const bool one = r.one && *r.one == a;
    if (a == "fall" || a == "getUp" || a == "dead") {
        // The events have played them.
    } else if (a == "down") {
        _release_held();
        _rig->set_locomotion("down", 1.0);
    } else if (one) {
        if (a != cur) {
            // These reactions take over the whole body. Other one-shots play on the upper body and
            // leave the current locomotion in place.
            const bool whole = a == "hit" || a == "stagger" || a == "dodgeL" || a == "dodgeR";
            _rig->trigger(clip_of(a, r), whole, 1.0, false);
        }
    } else {
        _release_held();
        double scale = 1.0;
        if (r.speed > 0.05) {
            if (a == "walk" || a == "walkAct")
                scale = std::clamp(r.speed / std::max(0.1, sp.walk), 0.5, 1.8);
            else if (a == "run")
                scale = std::clamp(r.speed / std::max(0.1, sp.run), 0.6, 1.6);
        }
        _rig->set_locomotion(clip_of(a, r), scale);
    }
    cur = a;
}

engine::json TownNpc::dump() const {
    return {{"clip", _rig->clip()},
            {"clip_speed", _rig->clip_speed()},
            {"rag_on", rag_on},
            {"gone", gone},
            {"lod_step", lod_step}};
}

TownDog::TownDog(TownSim& town, int n_, PhysicsSpace* space)
    : engine::Node3D("Town_dog"), n(n_), _town(town) {
    _bodies = std::make_unique<TownBodies>(*this, space, 0.0f, 0.0f, 0.0f,
                                           glm::vec3(0.2f, 0.3f, 0.4f), 0.3f, false);
}

TownDog::~TownDog() = default;

bool TownDog::interact(const std::string& kind) {
    if (kind != "use") return false;
    TownInput m;
    m.k = "pet";
    m.n = n;
    _town.send(m);
    return true;
}

// Every blow to the dog is sent as "fist", whatever kind arrives. Kicks come through here as well,
// so their power and contact point are not sent.
void TownDog::on_hit(double, const glm::vec3& dir, const glm::vec3&, const std::string&) {
    TownInput m;
    m.k = "hit";
    m.n = n;
    m.kind = "fist";
    m.dir = glm::dvec2(dir.x, dir.z);
    _town.send(m);
}

void TownDog::on_kick(double, const glm::vec3& dir, const glm::vec3& point) {
    on_hit(0.0, dir, point, "kick");
}

// Follows the record as a resident's sync does, but at ground height 0. The gait is computed from
// a phase instead of clips: x is lift, y pitch, z roll and w scale.
void TownDog::sync(const DogRecord& d, double dt) {
    const glm::vec3 want(float(d.x), 0.0f, float(d.z));
    glm::vec3 at = position();
    if (!_synced || glm::distance(at, want) > 3.0f) {
        at = want;
        _yaw = d.yaw;
        _synced = true;
    } else {
        at += (want - at) * float(1.0 - std::exp(-14.0 * dt));
        _yaw += wrap(d.yaw - _yaw) * (1.0 - std::exp(-12.0 * dt));
    }
    const std::string& a = d.anim;
    // The phase runs on across animation changes and only its rate differs, so the sine does not
    // restart.
    ph += dt * (a == "run" ? 14.0 : a == "walk" ? 8.0 : a == "wag" ? 18.0 : 4.0);
    const float s = float(std::sin(ph));
    if (a == "run")
        gait = {std::abs(s) * 0.06f, s * 0.06f, 0.0f, 1.0f};
    else if (a == "walk")
        gait = {std::abs(s) * 0.025f, 0.0f, 0.0f, 1.0f};
    else if (a == "wag")
        gait = {0.0f, 0.0f, s * 0.08f, 1.0f};
    else if (a == "bark") {
        // Keeps the positive half of the sine, which gives separate jerks with pauses between
        // them: 4 × 2.2 = 8.8 radians per second, about 1.4 barks per second.
        const float b = std::max(0.0f, float(std::sin(2.2 * ph)));
        gait = {0.0f, -b * 0.12f, 0.0f, 1.0f + b * 0.05f};
    } else if (a == "sniff")
        gait = {0.0f, 0.12f + s * 0.03f, 0.0f, 1.0f};
    else
        gait = {0.0f, 0.0f, 0.0f, 1.0f};
    cur = a;
    set_position(at);
    set_rotation_euler({0.0f, float(_yaw), 0.0f});
    // The gait moves the model inside the node, so the node itself stays on the record's position.
    // Without a model it is still computed.
    if (engine::Node3D* m = _model.get()) {
        m->set_position({0.0f, gait.x, 0.0f});
        m->set_rotation_euler({gait.y, 0.0f, gait.z});
        m->set_scale(glm::vec3(gait.w));
    }
    _bodies->place(at, float(_yaw));
}

engine::json TownDog::dump() const {
    return {{"clip", cur}, {"rag_on", false}, {"gone", !is_visible()}, {"lod_step", 0.0}};
}

}  // namespace game
