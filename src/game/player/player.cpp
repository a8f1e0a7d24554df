/*
 * Runs the player frame by frame: mouse input turns the view, timers count down, tools and camera
 * are updated, and the results go to the body model and the hand model. Entering the tree builds
 * the physics character, the camera and the body, then puts the player in the game's player slot,
 * where the registered commands and the state dump look it up. Other code reaches the carried prop
 * through `held()` and the body through `_hooks()`, and both can be null. A teleport resets
 * position, velocity and fall tracking together, so moving the player by hand should go through
 * it.
 */
#include "game/player/player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/physics/character_body.h"
#include "engine/physics/physics_world.h"
#include "game/audio/sound_handle.h"
#include "game/core/bounds.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/inp.h"
#include "game/core/item_defs.h"
#include "game/core/layout.h"
#include "game/core/phys.h"
#include "game/core/settings.h"
#include "game/core/sinks.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/player/hobo_body.h"
#include "game/player/inventory.h"
#include "game/player/player_camera.h"
#include "game/player/player_services.h"
#include "game/player/viewmodel.h"

namespace game {

Player::Player(PlayerEnv env) : engine::Node3D("Player"), grip(env.physics), _env(env) {}

Player::~Player() {
    // The slot is cleared only if it still points here, so a player that has since taken it stays
    // registered.
    if (_env.game.ref(Slot::player) == this) _env.game.set(Slot::player, nullptr);
}

void Player::enter_tree() {
    // The character outlives a trip out of the tree, so entering again reuses it. The camera and
    // the body have their own tests below.
    if (!_cb) {
        engine::physics::CharacterDesc d;
        d.position = pos;
        d.radius = RADIUS;
        d.half_height = HALF;
        auto g = Phys::group("player");
        // The group table decides what the player collides with; the constants stand in when it
        // has no "player" entry.
        d.layer = g ? g->layer : Phys::PLAYER;
        d.mask = g ? g->mask : (Phys::WORLD | Phys::PROP | Phys::NPC);
        d.floor_max_angle = glm::radians(50.0f);
        d.floor_snap = 0.3f;
        d.safe_margin = 0.02f;
        d.stop_on_slope = true;
        d.block_on_wall = true;
        // The floor's own motion carries the player (a kinematic platform); leaving it adds
        // no velocity because the player's velocity is its own and never takes the carry.
        d.ride_platforms = true;
        d.step_height = 0.0f;  // the player steps up in its own code
        d.push_strength = 0.0f;
        d.user_ptr = this;
        _cb = std::make_unique<engine::physics::CharacterBody>(_env.physics, d);
    }
    if (!_cam.get()) _make_camera();
    if (!_body.get() && _env.files) _make_body();
    _env.game.set(Slot::player, this);
    // Entering the tree again must neither subscribe twice, which would run each handler twice,
    // nor send the player back to the spawn point.
    if (!_registered) {
        _registered = true;
        Game& g = _env.game;
        for (const char* ev : {"prop:pickup", "item:pocket"})
            g.on(this, ev, [this](const EventData&) { _body_trigger("pickup"); });
        for (const char* ev : {"prop:thrown", "item:thrown"})
            g.on(this, ev, [this](const EventData&) { _body_trigger("throw"); });
        // This is tried once, so the inventory has to be in its slot before the player first
        // enters the tree.
        if (Inventory* inv = _inventory())
            inv->changed.connect(this, [this]() {
                refresh_viewmodel();
                if (Inventory* i = _inventory())
                    if (PlayerBody* b = _hooks()) b->refresh_backpack(i->slot_list());
                if (PlayerHud* hud = _hud()) hud->render_inventory();
            });
        teleport({L::SPAWN.x, L::SPAWN.y, L::SPAWN.z}, L::SPAWN.yaw);
    }
}

// Drops what the hands hold and ends the breathing loop. The physics character and the event
// subscriptions are left for a later entry.
void Player::exit_tree() {
    release_held();
    _drop_tools();
    if (breath_loop) breath_loop->stop();
    breath_loop.reset();
}

double Player::_now() const {
    return _env.game.time;
}
bool Player::_playing() const {
    return _env.game.state == GameState::playing;
}
Inventory* Player::_inventory() const {
    return _env.game.get<Inventory>(Slot::inventory);
}
Interact* Player::_interact() const {
    return _env.game.get<Interact>(Slot::interact);
}
PlayerHud* Player::_hud() const {
    return _env.game.get<PlayerHud>(Slot::hud);
}

void Player::_sfx(const std::string& name, engine::json opts) {
    if (_env.sounds) _env.sounds->play(name, opts);
}

void Player::_body_trigger(const std::string& action) {
    if (PlayerBody* b = _hooks()) b->trigger(action);
}

// While `_own_body` is set, the player's own body is the sole answer. If that body is gone the
// result is null, not the outside hooks, so callers test the pointer.
PlayerBody* Player::_hooks() const {
    return _own_body ? static_cast<PlayerBody*>(_body.get()) : _body_hooks;
}

HoboBody* Player::body() const {
    return _body.get();
}

PlayerLike Player::like() const {
    PlayerLike o;
    o.feet_vis = feet_vis;
    o.yaw = yaw;
    o.hspeed = hspeed;
    o.vel = vel;
    o.grounded = grounded;
    o.crouching = crouching;
    o.running = running;
    o.dead = dead;
    o.drink_t = drink_t;
    o.hurt_t = hurt_t;
    o.fatigue = fatigue;
    o.cinematic_hide = cinematic_hide;
    return o;
}

void Player::_make_body() {
    Game& g = _env.game;
    BodyEnv benv{*_env.files, _env.defs, [&g] { return g.time; }};
    // The body becomes a child of the player's parent and may outlive the player. The weak
    // reference then yields default values instead of reading a destroyed object.
    engine::WeakRef<Player> self(this);
    auto body = std::make_unique<HoboBody>(benv, [self]() {
        Player* p = self.get();
        return p ? p->like() : PlayerLike{};
    });
    // `_body` only observes. `_pending_body` owns the model until the deferred call moves it into
    // the tree, and the object keeps its address, so triggers sent in between already reach it.
    _body = engine::WeakRef<HoboBody>(body.get());
    _own_body = true;
    _body_hooks = nullptr;
    _pending_body = std::move(body);
    // The body joins the player's parent beside the camera once the set-up has finished.
    call_deferred([this]() {
        if (!_pending_body) return;
        if (engine::Node* parent = this->parent()) {
            HoboBody* b = parent->add_child(std::move(_pending_body));
            // The body has waited outside the tree, so it is given the current place and pocket
            // contents now instead of at the next inventory change.
            b->place(feet_vis, yaw);
            if (Inventory* inv = _inventory()) b->refresh_backpack(inv->slot_list());
        }
    });
}

void Player::_emit(const std::string& name, const Var& data) {
    _env.game.emit_event(name, data);
}

std::string Player::_t(const std::string& key, const engine::json& vars) const {
    return _env.game.t(key, vars);
}

// Says one random entry of the list under the key, or the plain text of the key when there is no
// list.
void Player::_say_line(const std::string& key) {
    std::vector<std::string> lines;
    if (const I18n* i18n = _env.game.i18n()) lines = i18n->t_list(key);
    if (lines.empty()) {
        _env.game.say(_t(key));
        return;
    }
    // The upper bound is inclusive: three lines draw an index from 0 to 2.
    _env.game.say(lines[size_t(_env.rng.range_int(0, int(lines.size()) - 1))]);
}

// Bodies that rays from the eye must pass through: the player's own and the carried prop, which
// would otherwise be hit first.
std::vector<uint64_t> Player::_exclude() const {
    std::vector<uint64_t> ex;
    if (_cb) ex.push_back(uint64_t(_cb->body()));
    if (CarryProp* h = held()) ex.push_back(uint64_t(h->carry_body()));
    return ex;
}

CarryProp* Player::_prop_of_body(engine::physics::BodyId id) const {
    // Without this test, an empty id would match a prop whose own id is none.
    if (id == engine::physics::BodyId::none) return nullptr;
    for (const PropRef& r : _env.game.live_props()) {
        PropLike* like = r.get();
        // A live prop that is not a CarryProp casts to null and is passed over.
        auto* cp = dynamic_cast<CarryProp*>(like);
        if (cp && cp->carry_body() == id) return cp;
    }
    return nullptr;
}

CarryProp* Player::_as_prop(Interactable* owner) {
    return dynamic_cast<CarryProp*>(owner);
}

float Player::_mass_of(const CarryProp& p) {
    const ItemDef* d = p.carry_def();
    // A prop without a definition counts as 1 here and is never a drag item.
    return d ? d->mass : 1.0f;
}

bool Player::_is_drag(const CarryProp& p) {
    const ItemDef* d = p.carry_def();
    return d && d->is_drag();
}

bool Player::_is_heavy(const CarryProp& p) {
    // Drag items are heavy whatever their mass. For the rest the limit is exclusive: 40 is not
    // heavy, 40.5 is.
    return _is_drag(p) || _mass_of(p) > 40.0f;
}

bool Player::_grabbable(const CarryProp& p) {
    if (p.is_removed()) return false;
    const ItemDef* d = p.carry_def();
    // A destroyed prop can be taken only if its definition keeps the broken form; without a
    // definition it cannot.
    return !p.is_destroyed() || (d && d->keep_broken);
}

double Player::_setting(const char* key, double def) const {
    return _env.settings ? _env.settings->number(key, def) : def;
}

bool Player::_setting_flag(const char* key, bool def) const {
    return _env.settings ? _env.settings->flag(key, def) : def;
}

// `_held` is a raw pointer, valid only while `_held_obj` still finds its object. Ask here instead
// of reading `_held`, since the prop can vanish between frames.
CarryProp* Player::held() const {
    return _held_obj.get() ? _held : nullptr;
}

PlayerCamera* Player::camera() const {
    return _cam.get();
}
Viewmodel* Player::viewmodel() const {
    return _vm.get();
}
engine::physics::BodyId Player::body_id() const {
    return _cb ? _cb->body() : engine::physics::BodyId::none;
}

// Ignores pitch, so the result stays level and of unit length. Yaw 0 gives (0, 0, -1) and yaw pi/2
// gives (-1, 0, 0), so a growing yaw turns left.
glm::vec3 Player::forward() const {
    return {-std::sin(yaw), 0.0f, -std::cos(yaw)};
}
glm::vec3 Player::right() const {
    return {std::cos(yaw), 0.0f, -std::sin(yaw)};
}

// Scaling the level part by cos(pitch) keeps the vector at unit length; a positive pitch looks up.
glm::vec3 Player::look_dir() const {
    return {-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
}

// Until the camera is in the tree, the eye height above the feet stands in for it.
glm::vec3 Player::cam_pos() const {
    if (PlayerCamera* c = _cam.get(); c && c->is_inside_tree()) return c->global_position();
    return pos + glm::vec3(0.0f, eye, 0.0f);
}

glm::vec3 Player::cam_dir() const {
    if (PlayerCamera* c = _cam.get(); c && c->is_inside_tree()) return c->forward();
    return look_dir();
}

void Player::frame_update(double dt) {
    // Without an app there is no fraction between physics steps, so 1.0 is used.
    frame_update(dt, _env.app ? _env.app->interpolation_fraction() : 1.0);
}

void Player::frame_update(double dt, double alpha) {
    Inp& inp = _env.inp;
    // Cleared each frame, so the hand model gets no stale mouse motion when the cursor is not
    // locked or play has stopped.
    _mouse_dx = _mouse_dy = 0.0f;
    // Driving returns before the timers, the tools and the player's camera update, so cooldowns
    // and drunkenness stand still until it ends.
    if (driving) {
        target.reset();
        if (PlayerBody* b = _hooks()) b->update_body(dt);
        if (Viewmodel* vm = _vm.get()) vm->update_vm(dt, *this, 0.0f, 0.0f, _env.rng);
        return;
    }
    bool playing = _playing();
    if (playing && inp.locked()) {
        _mouse_dx = inp.mouse.dx;
        _mouse_dy = inp.mouse.dy;
        // At sensitivity 1, 100 units of mouse travel turn the view by 0.22 radians, about 12.6
        // degrees.
        float k = float(_setting("sensitivity", 1.0) * 0.0022);
        float s = _setting_flag("invertY", false) ? -1.0f : 1.0f;
        yaw -= _mouse_dx * k;
        // The limit of 1.52 radians is about 87 degrees, just short of vertical, so the view
        // cannot tip over backwards.
        pitch = std::clamp(pitch - _mouse_dy * k * s, -1.52f, 1.52f);
    }
    float fdt = float(dt);
    for (float* t : {&punch_cd, &kick_cd, &god_t, &drink_t, &hurt_t, &climb_t})
        *t = std::max(0.0f, *t - fdt);
    // Fades by 0.012 a second: a value of 0.6 is gone after 50 seconds.
    drunk = std::max(0.0f, drunk - 0.012f * fdt);

    bool placed = false;
    // Death is tested before the game state, so the count toward the respawn goes on outside play
    // too. Keys and tools are skipped meanwhile.
    if (dead) {
        dead_t += dt;
        if (dead_t > DEATH_T) respawn();
    } else if (playing) {
        crouching =
            inp.is_down("ControlLeft") || inp.is_down("ControlRight") || inp.is_down("KeyC");
        // The view is placed before the crosshair picks: the pick then sees what this frame
        // shows, not where the eye was a frame ago (a full row of the lift's buttons at speed).
        _update_camera(dt, alpha);
        placed = true;
        _key_actions(dt);
        // While `lmb_hold` is set, the pressed left button belongs to that hold and does not work
        // the tool.
        _tools(dt, inp.mouse_down(0) && !lmb_hold);
        _regen(dt);
        _slips(dt);
    } else {
        target.reset();
        // Tools still get their update outside play, with the button reported as up, and a hold in
        // progress is ended.
        _tools(dt, false);
        if (lmb_hold) _end_hold();
        kick_hold = rmb_hold = -1.0f;
    }
    // Covers the dead and not playing cases; the playing branch has already placed the camera this
    // frame.
    if (!placed) _update_camera(dt, alpha);
    if (PlayerBody* b = _hooks()) b->update_body(dt);
    if (Viewmodel* vm = _vm.get()) {
        // Room before the eye for the hand: a wall close ahead lowers it out of the way.
        float room = 1.0f;
        // Measured only with something in the hand model and no prop carried. A wall 0.25 m ahead
        // gives 0.25; nothing within 0.6 m leaves 1.0.
        if (vm->holder.get() && !held() && _cam.get() && _cam.get()->is_inside_tree())
            if (auto hit = Phys::raycast(_env.game.space(), cam_pos(), cam_dir(), 0.6f,
                                         Phys::Q_WORLD_PROP, _exclude()))
                room = hit->distance;
        vm->wall_room = room;
        vm->update_vm(dt, *this, _mouse_dx, _mouse_dy, _env.rng);
    }
    _breath();
}

// Moves the player at once, with any carried prop, and leaves it at rest. A position that is not
// finite is ignored, because it would spread to the physics body and the view.
void Player::teleport(const glm::vec3& p, std::optional<float> new_yaw) {
    if (!engine::is_finite(p)) return;
    if (CarryProp* h = held()) {
        engine::physics::BodyId b = h->carry_body();
        engine::physics::Transform xf = _env.physics.transform(b);
        // Uses the old `pos`, so it must run before the assignment below. Going from (0, 0, 0) to
        // (10, 0, 5), a prop at (0, 1, -1) lands at (10, 1, 4), the same offset as before.
        xf.position += p - pos;
        _env.physics.set_transform(b, xf);
        _env.physics.set_linear_velocity(b, glm::vec3(0.0f));
        _env.physics.set_angular_velocity(b, glm::vec3(0.0f));
        grip.fresh = true;
    }
    // The previous and the drawn position change as well, so neither still refers to the place
    // left behind.
    pos = prev_pos = feet_vis = p;
    if (_cb) _cb->set_position(p);
    set_position(p);
    if (PlayerBody* b = _hooks()) b->place(p, yaw);
    vel = glm::vec3(0.0f);
    // Fall tracking starts over at the new height, so a drop before the move is not carried into
    // the next landing.
    max_fall = 0.0f;
    peak_y = p.y;
    _view_feet_y.reset();
    if (new_yaw) yaw = *new_yaw;
}

void Player::climb_out(const glm::vec3& point) {
    // Released first, so the prop stays where it is; a teleport would bring a held one along.
    release_held();
    teleport(point);
    // `frame_update` counts this down to zero, over half a second.
    climb_t = 0.5f;
    _sfx("grunt", {{"gap", 0.3}});
    _env.game.stats.add("climbs");
    _emit("player:climb");
}

PlayerState Player::state() const {
    PlayerState s;
    s.pos = pos;
    s.yaw = yaw;
    s.pitch = pitch;
    s.hp = health;
    s.fatigue = fatigue;
    s.drink_t = drink_t;
    s.hurt_t = hurt_t;
    s.dead = dead;
    s.crouching = crouching;
    s.running = running;
    s.grounded = grounded;
    s.hspeed = hspeed;
    s.vel = vel;
    return s;
}

// Gathers the player's state as JSON. Parts that do not exist, such as an empty pocket, a free
// hand or an absent body, are written as null, so the keys stay the same.
engine::json Player::dump_state() {
    engine::json slots = engine::json::array();
    int active = 0;
    if (Inventory* inv = _inventory()) {
        for (const auto& s : inv->slots)
            slots.push_back(s ? engine::json(s->def_id) : engine::json());
        // Without an inventory the list stays empty and the active slot reads 0.
        active = inv->active;
    }
    engine::json pr = engine::json::array();
    for (const PromptEntry& e : prompts()) pr.push_back({{"k", e.k}, {"t", e.t}});
    std::string held_id;
    if (CarryProp* h = held()) held_id = h->carry_like().nid;
    const PlayerState st = state();
    return {{"position", {st.pos.x, st.pos.y, st.pos.z}},
            {"yaw", st.yaw},
            {"pitch", st.pitch},
            {"velocity", {st.vel.x, st.vel.y, st.vel.z}},
            {"hp", st.hp},
            {"fatigue", st.fatigue},
            {"crouching", st.crouching},
            {"dead", st.dead},
            {"held", held() ? engine::json(held_id) : engine::json()},
            {"slots", slots},
            {"active_slot", active},
            {"prompts", pr},
            {"body", _body.get() ? _body.get()->dump() : engine::json()}};
}

engine::json Player::state_section(const Game& game) {
    Player* p = game.get<Player>(Slot::player);
    return p ? p->dump_state() : engine::json();
}

// The handlers look the player up on every call, so they follow a replaced player. They return
// false while there is none and true otherwise, even when a malformed request is skipped. They
// keep a reference to `game`, which must outlive them.
void Player::register_commands(engine::App& app, Game& game) {
    // Shows an emote on the player's body: {"id": "wave"}; an unknown id is logged, skipped.
    app.register_command("emote", [&game](const engine::json& r) {
        Player* p = game.get<Player>(Slot::player);
        if (!p) return false;
        std::string id = engine::js::str(r, "id");
        if (!Emotes::has(id)) {
            log_warn("player", "emote: no emote '%s'", id.c_str());
            return true;
        }
        if (HoboBody* b = p->body()) b->emote(id);
        return true;
    });
    app.register_command("teleport", [&game](const engine::json& r) {
        Player* p = game.get<Player>(Slot::player);
        if (!p) return false;
        const engine::json& a = engine::js::arr(r, "pos");
        if (a.size() < 3) {
            log_warn("player", "teleport: no [x, y, z] under \"pos\"");
            return true;
        }
        // An entry that is not a number falls back to the player's own coordinate, so one axis can
        // be changed alone.
        glm::vec3 at(float(engine::js::as_num(a[0], p->pos.x)),
                     float(engine::js::as_num(a[1], p->pos.y)),
                     float(engine::js::as_num(a[2], p->pos.z)));
        std::optional<float> yaw;
        if (engine::js::has(r, "yaw_deg")) yaw = glm::radians(engine::js::numf(r, "yaw_deg"));
        float pitch = glm::radians(engine::js::numf(r, "pitch_deg"));
        // Everything is checked before anything is changed, so a rejected request leaves the
        // player as it was. An absent yaw counts as 0 here and passes.
        if (!bounds::is_inside_world(at) || !std::isfinite(yaw.value_or(0.0f)) ||
            !std::isfinite(pitch)) {
            log_warn("player", "teleport: place or angles out of range, skipped");
            return true;
        }
        p->teleport(at, yaw);
        // An absent pitch was read as 0 above; applying it would level the view.
        if (engine::js::has(r, "pitch_deg")) p->pitch = std::clamp(pitch, -1.52f, 1.52f);
        return true;
    });
    // Turns the view without moving: {"yaw_deg", "pitch_deg"} (either may be left out), or
    // {"at": [x, y, z]}: toward that point from the eye, wherever the player stands.
    app.register_command("look", [&game](const engine::json& r) {
        Player* p = game.get<Player>(Slot::player);
        if (!p) return false;
        // A point takes precedence: with "at" given, the angles in the request are not read.
        if (const engine::json& a = engine::js::arr(r, "at"); !a.empty()) {
            if (a.size() < 3) {
                log_warn("player", "look: \"at\" needs [x, y, z]");
                return true;
            }
            // Measured from the eye, not the feet, so that the crosshair lands on the point.
            glm::vec3 d =
                glm::vec3(float(engine::js::as_num(a[0])), float(engine::js::as_num(a[1])),
                          float(engine::js::as_num(a[2]))) -
                (p->pos + glm::vec3(0.0f, p->eye, 0.0f));
            const float flat = std::hypot(d.x, d.z);
            if (!std::isfinite(flat) || !std::isfinite(d.y)) {
                log_warn("player", "look: \"at\" out of range, skipped");
                return true;
            }
            // A point at the eye itself has no direction, so the view stays as it is.
            if (flat + std::abs(d.y) < 1e-4f) return true;
            // The inverse of `look_dir`: an offset of (-2, 2, 0) gives yaw atan2(2, 0) = pi/2 and,
            // with flat = 2, pitch atan2(2, 2) = pi/4.
            p->yaw = std::atan2(-d.x, -d.z);
            p->pitch = std::clamp(std::atan2(d.y, flat), -1.52f, 1.52f);
            return true;
        }
        // A view angle that is not finite would stay so for good.
        float yaw = glm::radians(engine::js::numf(r, "yaw_deg", glm::degrees(p->yaw)));
        float pitch = glm::radians(engine::js::numf(r, "pitch_deg", glm::degrees(p->pitch)));
        if (!std::isfinite(yaw) || !std::isfinite(pitch)) {
            log_warn("player", "look: angles out of range, skipped");
            return true;
        }
        // Written only when asked for, so an angle left out is not altered by the trip through
        // degrees and back.
        if (engine::js::has(r, "yaw_deg")) p->yaw = yaw;
        if (engine::js::has(r, "pitch_deg")) p->pitch = std::clamp(pitch, -1.52f, 1.52f);
        return true;
    });
}

}  // namespace game
