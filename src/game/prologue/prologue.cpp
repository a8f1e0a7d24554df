#include "game/prologue/prologue.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/render/nodes3d.h"
#include "game/audio/audio.h"
#include "game/audio/music.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/inp.h"
#include "game/core/layout.h"
#include "game/core/phys.h"
#include "game/core/services.h"
#include "game/core/settings.h"
#include "game/net/net.h"
#include "game/player/player.h"
#include "game/player/player_camera.h"
#include "game/prologue/drive_keys.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/pro_extras.h"
#include "game/prologue/pro_on_foot.h"
#include "game/prologue/pro_overlay.h"
#include "game/prologue/pro_rain.h"
#include "game/prologue/pro_stations.h"
#include "game/prologue/prologue_data.h"
#include "game/prologue/prologue_extras_impl.h"
#include "game/prologue/prologue_world.h"
#include "game/prologue/road_hazards.h"
#include "game/prologue/road_hooks.h"
#include "game/prologue/traffic.h"
#include "game/prologue/truck_overlay.h"
#include "game/prologue/truck_sound_sink.h"
#include "game/prologue/truck_systems.h"
#include "game/props/prop.h"
#include "game/props/prop_env.h"
#include "game/ui/hud.h"
#include "game/world/truck_doors.h"
#include "game/world/world_loader.h"

namespace game {
namespace {

namespace js = engine::js;
namespace phys = engine::physics;
using engine::json;
constexpr const char* TAG = "prologue";

}  // namespace

Prologue::Prologue(Services& s, phys::PhysicsWorld& physics, PropEnv& props, Player* player,
                   PrologueHost host)
    : engine::Node3D("Prologue"),
      _s(s),
      _physics(physics),
      _props(props),
      _player(player),
      _host(std::move(host)) {}

Prologue::~Prologue() {
    if (_static != phys::BodyId::none) _physics.remove_body(_static);
    if (_station_body != phys::BodyId::none) _physics.remove_body(_station_body);
}

void Prologue::enter_tree() {
    if (_road.pts.empty()) _road = Road::build(_s.prologue.data(_s.app.files()));
    if (!_fade_layer) {
        _fade_layer = make_child<ProFadeLayer>(_s.ui, [this] { return fade; });
        make_child<ProIntroLayer>(_s.ui, _intro, _s.i18n);
    }
}

void Prologue::begin() {
    if (active || phase != "none") return;
    if (_road.pts.empty()) _road = Road::build(_s.prologue.data(_s.app.files()));
    if (!_load_world()) {
        log_error(TAG, "no prologue world %s: no prologue, the day begins", WORLD_SCENE);
        phase = "done";
        if (_host.load_yard_cargo) _host.load_yard_cargo(false);
        if (_host.begin_day) _host.begin_day();
        return;
    }
    active = true;
    _make_truck();
    _make_extras();
    _onfoot = std::make_unique<ProOnFoot>(_s, _physics, *this, _player);
    _onfoot->pressed = [this](const std::string& code) { return _latch.pressed(code); };
    _onfoot->setup(read_prologue_data(_s.app.files()), _world);
    _link_foot_to_extras();
    _spawn_cargo();
    if (_host.set_shadow_distance) _host.set_shadow_distance(FACTORY_SHADOW);
    if (_player) {
        const auto& P = L::FACTORY.spawn;
        _player->teleport({P.x, 0.05f, P.z}, P.yaw);
    }
    _radio = _s.audio.music().radio();
    engine::WeakRef<Prologue> self(this);
    _intro.setup(
        _road,
        [self] {
            if (Prologue* p = self.get()) p->_start_load();
        },
        [this](double secs, std::function<void()> fn) { _s.game.after(this, secs, fn); });
    _make_traffic();
    _start_intro();
}

bool Prologue::_load_world() {
    const auto path = _s.app.files().game_path(WORLD_SCENE);
    auto asset = path.empty() ? nullptr : engine::assets::load_model(path);
    if (!asset) return false;
    auto root = engine::assets::instantiate_model(*asset);
    root->set_name("PrologueWorld");
    // The road, the fields and the land lie flat on the ground: they cast no shadow.
    std::vector<engine::Node*> stack{root.get()};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* m = dynamic_cast<engine::assets::ModelNode*>(n))
            m->set_cast_shadow(!WorldLoader::flat_ground(*m));
        for (auto& c : n->children()) stack.push_back(c.get());
    }
    _world = root.get();
    add_child(std::move(root));
    phys::BodyDesc d;
    d.motion = phys::Motion::fixed;
    d.layer = Phys::WORLD;
    d.settings.friction = 0.85f;
    d.shapes = prologue_world_shapes(*asset);
    // A thin prop (a painting) tunnels through the yard's single ground triangles: the factory
    // floor gets a solid slab under them as well.
    const auto& F = L::FACTORY;
    phys::Transform slab;
    slab.position = {(F.x0 + F.x1) / 2, -0.5f, (F.z0 + F.z1) / 2};
    d.shapes.push_back(phys::ShapeDesc::box({(F.x1 - F.x0) / 2, 0.5f, (F.z1 - F.z0) / 2}, slab));
    _static = _physics.add_body(d);
    return true;
}

void Prologue::_make_truck() {
    const PrologueData& data = _s.prologue.data(_s.app.files());
    _truck = make_child<DriveTruck>(_s, _physics, truck_collider_table(_s.app.files()));
    _truck->set_name("DriveTruck");
    DriveModel& m = _truck->m;
    m.obstacles = data.obstacles;
    _hooks = std::make_unique<RoadHooks>(_road, data);
    RoadHooks::Options ho;
    ho.near = [this] { return s_now; };
    ho.exempt = [this](float x, float z) { return in_factory(x, z); };
    ho.on_offroad = [this](const RoadProjection&, bool off) { _offroad = off; };
    _hooks->install(m, _physics, _truck->bed(), std::move(ho));
    m.on_crash = [this](const std::string& kind) { _on_crash(kind); };
    m.on_jolt = [this](float vv) { _truck->jolt(vv, _s.app.rng()); };
    _sink = TruckSoundSink::with_hud(_s);
    _sys = std::make_unique<TruckSystems>(m, *_sink, _s.app.rng());
    _truck->set_systems(_sys.get());
    make_child<TruckOverlay>(_s.ui, *_sys);
    const auto& F = L::FACTORY.truck;
    _truck->place({F.x, F.z}, F.yaw);
    m.st.active = false;
}

void Prologue::_spawn_cargo() {
    std::string why;
    auto list = engine::load_json_file(_s.app.files().game_path(SPAWN_LIST), &why);
    if (!list || !list->is_array()) {
        log_warn(TAG, "%s: %s, no factory cargo", SPAWN_LIST, list ? "not a list" : why.c_str());
        return;
    }
    for (const json& rec : *list) {
        if (!rec.is_object()) continue;
        const json& pos = js::obj(rec, "pos");
        const glm::vec3 p(js::numf(pos, "x", 0.0f), js::numf(pos, "y", 0.0f) + 0.02f,
                          js::numf(pos, "z", 0.0f));
        if (!engine::is_finite(p) || p.x < 300.0f) continue;  // below 300: the yard's
        const json& q = js::obj(rec, "q");
        PropSpawnOpts opts;
        opts.state = js::obj(rec, "state");
        opts.quat = glm::quat(js::numf(q, "w", 1.0f), js::numf(q, "x", 0.0f),
                              js::numf(q, "y", 0.0f), js::numf(q, "z", 0.0f));
        const std::string id = js::str(rec, "id");
        Prop* prop = Prop::spawn(_props, id, p, opts);
        if (!prop) continue;  // the spawn has named it
        prop->safe_until = _s.game.time + 3.0;
        cargo.emplace_back(prop);
    }
    _total_spawned = int(cargo.size());
}

void Prologue::_start_intro() {
    phase = "intro";
    t = 0;
    _s.game.state = GameState::cutscene;
    if (_player) _player->cinematic_hide = true;
    if (PlayerCamera* cam = _player ? _player->camera() : nullptr)
        _saved_view = SavedView{cam->fov_deg, cam->far_m, cam->near_m};
    _intro.start();
    fade = 1.0;  // from black, clearing over the flight's first second
    fade_target = 0.0;
}

void Prologue::_start_load() {
    if (phase != "intro" && phase != "none") return;
    phase = "load";
    t = 0;
    _s.game.state = GameState::playing;
    if (_player) _player->cinematic_hide = false;
    // The flight's wide view goes back to the player's own.
    if (PlayerCamera* cam = _player ? _player->camera() : nullptr) {
        cam->fov_deg = _saved_view ? _saved_view->fov : 75.0f;
        if (_saved_view) cam->far_m = _saved_view->far, cam->near_m = _saved_view->near;
    }
    fade_target = 0.0;
    _say("prologue.load.title");
    _hint("prologue.load.hint", 12.0);
    _s.app.set_mouse_captured(true);
}

void Prologue::update(double h) {
    if (!active) return;
    t += h;
    _latch.step();
    if (phase == "intro") {
        const double real_dt = _real_prev < 0 ? 0.0 : _real - _real_prev;
        _real_prev = _real;
        _intro.update(h, real_dt, _s.inp.is_down("Space"));
        if (_intro.leaving() && !_intro.done()) fade_target = 1.0;
    } else if (phase == "load") {
        _load_step(h);
        _door_marker_step();
    } else if (phase == "drive" && !_s.net.client()) {
        _drive_step(h);
    }
}

void Prologue::frame(double dt) {
    if (!active) return;
    _real += dt;
    _latch.frame(_s.inp);
    for (const char* k :
         {"KeyR", "KeyT", "BracketLeft", "BracketRight", "KeyE", "KeyQ", "Backspace", "KeyG"})
        if (_s.inp.was_pressed(k)) _latch.add(k);
    for (const char* k : {"Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "KeyP"})
        if (_s.inp.was_pressed(k)) _latch.add(k);
    fade += std::clamp(fade_target - fade, -2.0 * dt, 2.0 * dt);
    _extras_frame(dt);
    PlayerCamera* cam = _player ? _player->camera() : nullptr;
    if (!cam) return;
    if (phase == "intro") {
        if (auto view = _intro.camera()) {
            cam->fov_deg = 55.0f;
            cam->far_m = 2200.0f;
            // High over the land nothing comes near: a far near plane keeps the depth fine
            // enough that the road does not flicker with the ground laid under it.
            cam->near_m = 0.5f;
            if (glm::length(view->first - view->second) > 0.01f)
                cam->set_global_transform(
                    glm::inverse(glm::lookAt(view->first, view->second, {0, 1, 0})));
        }
    } else if (phase == "drive" && _truck && _truck->m.st.active) {
        const LookInput look =
            read_look_input(_s.inp, _s.settings, _s.game.state == GameState::playing);
        _truck->update_camera(dt, look, *cam, _s.app.rng());
    }
}

glm::vec3 Prologue::cab_door() const {
    if (!_truck) return glm::vec3(0.0f);
    const float yaw = _truck->m.st.heading;
    const glm::vec2 p = _truck->m.st.pos;
    return glm::vec3(p.x, _truck->m.st.y, p.y) + 1.9f * glm::vec3(std::sin(yaw), 0, std::cos(yaw)) +
           1.5f * glm::vec3(std::cos(yaw), 0, -std::sin(yaw));
}

bool Prologue::in_factory(float x, float z) const {
    const auto& F = L::FACTORY;
    return x > F.x0 && x < F.x1 && z > F.z0 && z < F.z1;
}

Prop* Prologue::_held() const {
    return _player ? dynamic_cast<Prop*>(_player->held()) : nullptr;
}

bool Prologue::_aims() const {
    return _player && _player->target.has_value();
}

float Prologue::_plan_dist(const glm::vec3& a, const glm::vec3& b) const {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

int Prologue::count_loaded() const {
    if (!_truck) return 0;
    const Prop* held = _held();
    int n = 0;
    for (const auto& ref : cargo)
        if (Prop* p = ref.get(); p && !p->removed && p != held && _truck->in_bed(p->pos())) ++n;
    return n;
}

int Prologue::live_cargo() const {
    int n = 0;
    for (const auto& ref : cargo)
        if (Prop* p = ref.get(); p && !p->destroyed()) ++n;
    return n;
}

void Prologue::_load_step(double h) {
    _skip_hold = _s.inp.is_down("F9") ? _skip_hold + h : 0.0;
    if (_skip_hold > SKIP_SECS && !done) {
        if (_s.net.client()) return;
        skipped_full = true;
        arrive();
        return;
    }
    const int n = count_loaded();
    if (n != loaded_n) {
        if (n > loaded_n && _truck) {
            SoundOptions o;
            o.pos = _truck->global_position();
            o.vol = 0.4;
            _s.audio.play("thud", o);
        }
        loaded_n = n;
        const int live = live_cargo();
        if (live > 0 && loaded_n >= live) {
            _toast("prologue.load.ready", "good");
            _hint("prologue.load.readyHint", 10.0);
        }
    }
}

bool Prologue::_load_use() {
    if (!_player || !_truck) return false;
    const glm::vec3 me = _player->global_position();
    const bool at_door = _plan_dist(me, cab_door()) <= DOOR_REACH;
    if (!at_door) {
        TruckDoors* doors = _truck->doors();
        if (doors && !_held() && !_aims() && _plan_dist(me, doors->rear_world_pos()) < REAR_REACH) {
            doors->toggle();
            if (_s.net.mp()) _s.net.prologue_cargo_doors(doors->is_open());
            return true;
        }
        const float yaw = _truck->m.st.heading;
        const glm::vec3 centre = glm::vec3(_truck->m.st.pos.x, 0, _truck->m.st.pos.y) +
                                 1.9f * glm::vec3(std::sin(yaw), 0, std::cos(yaw));
        if (!_aims() && !_held() && _plan_dist(me, centre) <= OTHER_SIDE) {
            _toast("prologue.load.otherSide", "warn");
            return true;
        }
        return false;
    }
    if (_held()) {
        _toast("prologue.load.handsFull", "warn");
        return true;
    }
    if (loaded_n == 0) {
        _toast("prologue.load.empty", "warn");
        return true;
    }
    const int outside = live_cargo() - loaded_n;
    if (outside > 0 && _s.game.time > confirm_t) {
        confirm_t = _s.game.time + CONFIRM_SECS;
        _say("prologue.load.notAll", {{"n", outside}});
        return true;
    }
    // In a network game the host decides, and starts the drive on every peer.
    if (_s.net.mp())
        _s.net.request_prologue_drive();
    else
        _start_drive();
    return true;
}

void Prologue::_start_drive() {
    phase = "drive";
    t = 0;
    if (_door_marker) _door_marker->queue_free(), _door_marker = nullptr;
    if (_onfoot) _onfoot->note_entry();
    std::vector<Prop*> in;
    for (const auto& ref : cargo)
        if (Prop* p = ref.get(); p && !p->removed && _truck->in_bed(p->pos())) in.push_back(p);
    _truck->lock_cargo(in);
    left_behind = std::max(0, live_cargo() - int(_truck->riding().size()));
    if (_player) {
        _player->release_held(false);
        _player->driving = true;
        _player->cinematic_hide = true;
    }
    _truck->m.st.active = true;
    if (TruckDoors* d = _truck->doors()) d->set_loading(false, true);
    SoundOptions o;
    o.pos = _truck->global_position();
    _s.audio.play("doorSlam", o);
    _hint("prologue.drive.hint", 14.0);
    _say("prologue.drive.title");
    const RoadProjection p = _road.project(_truck->m.st.pos);
    cp_s = p.s;
    cp_name = "factory";
    s_now = p.s;
    if (_traffic) _traffic->spawn_around(p.s);
    _sys->begin();
    money = BUDGET;
    declines = 0;
    drive_t = 0;
    if (_extras) _extras->begin(_s.settings.text("prologueWeather", "random"));
    _set_station(0, true);
}

void Prologue::_drive_step(double h) {
    DriveTruck& tr = *_truck;
    DriveState& st = tr.m.st;
    const Inp& inp = _s.inp;
    DriveControls c = read_drive_controls(inp, _latch);
    if (steer_lat) c.steer = steer_to_lane(_road, st, s_now, *steer_lat);
    const bool on_foot = _onfoot && _onfoot->active;
    if (on_foot) c = DriveControls{};
    tr.game_time = _s.game.time;
    tr.drive_input(h, c);
    SystemsInput si = read_systems_input(c, _latch, _offroad, tr.cam_mode == "cabin");
    if (on_foot) {
        si = SystemsInput{};
        si.controls = false;
        si.offroad = _offroad;
    }
    _sink->set_truck_pos(tr.global_position());
    _sys->update(h, si);
    tr.apply_lamps(_sink->lamp_energy());
    _extras_step(h);
    if (_onfoot) _onfoot->update(h);

    const RoadProjection p = _road.project(st.pos, t > 0.5 ? s_now : -1.0f);
    s_now = p.s;
    lat_now = p.lat;
    progress = _road.total > 0 ? s_now / _road.total : 0.0f;
    _road_step(h);
    _red_light();
    if (!bridge_done && progress > L::MARKS.bridge) {
        bridge_done = true;
        cp_s = s_now;
        cp_name = "bridge";
        _toast("prologue.drive.checkpoint", "good");
        _s.audio.play("uiClick");
    }
    wrong_t -= h;
    if (lat_now < -0.6f && std::abs(st.v) > 6.0f && !in_factory(st.pos.x, st.pos.y) &&
        wrong_t <= 0) {
        wrong_t = 7.0;
        _toast("prologue.drive.wrongWay", "warn");
        const auto lines = _s.i18n.t_list("prologue.quip.wrongway");
        if (HUD* hud = _s.game.get<HUD>(Slot::hud); hud && !lines.empty()) {
            engine::WeakRef<DriveTruck> w(_truck);
            hud->bubble(
                lines[size_t(_s.app.rng().range_int(0, int(lines.size()) - 1))],
                [w]() -> std::optional<glm::vec3> {
                    if (DriveTruck* d = w.get())
                        return d->global_position() + glm::vec3(0, 3.2f, 0);
                    return std::nullopt;
                },
                2.2, "hobo");
        }
    }
    if (st.y < -4.0f && !_river_fired) {
        _river_fired = true;
        _on_crash("river");
    }
    drive_t = _extras ? _extras->drive_t : drive_t + h;  // the extras' clock, on foot too
    _radio_step(h);
    _phone(h);
    _skip_hold = inp.is_down("F9") ? _skip_hold + h : 0.0;
    if (progress > 0.985f || _skip_hold > SKIP_SECS) arrive();
}

void Prologue::_red_light() {
    auto it = _road.S.find("lights");
    if (it != _road.S.end()) {
        const float stop = it->second - 9.0f;
        if (_prev_s >= 0 && _prev_s < stop && s_now >= stop && lat_now > 0 &&
            std::abs(_truck->m.st.v) > 3.0f && _light_state() == "red") {
            fine("red", 500);
            _toast("prologue.fine.red", "bad");
        }
    }
    _prev_s = s_now;
}

std::string Prologue::_light_state() const {
    return light_state;
}

void Prologue::fine(const std::string& key, int value) {
    fines.push_back({key, value});
}

void Prologue::arrive(bool notify_net) {
    if (_onfoot && _onfoot->active) _onfoot->enter(true);
    if (done) return;
    if (notify_net && _s.net.mp()) {
        if (_s.net.client()) return;  // a client arrives on the host's word
        _s.net.prologue_arrive_all();
    }
    done = true;
    phase = "arrive";
    fade_target = 1.0;
    _s.game.after(this, 0.8, [this] {
        _hand_over();
        fade_target = 0.0;
    });
}

void Prologue::_hand_over() {
    _intro.dispose();
    if (_onfoot) _onfoot->dispose();
    if (_door_marker) _door_marker->queue_free(), _door_marker = nullptr;
    active = false;
    phase = "done";
    if (_radio) _radio->set_station("");
    if (_sys) _sys->air_clear(), _sys->end();
    const std::string weather = _extras ? _extras->weather : "clear";
    if (_extras) {
        _extras->end();
        _extras_final = _extras->dump();
        _extras_final["bought"] = _extras->bought;
    }
    const glm::mat4 yard =
        glm::translate(glm::mat4(1.0f), glm::vec3(L::TRUCK.x, 0.03f, -DriveTruck::MODEL_Z));
    int delivered = 0;
    std::vector<Prop*> kept;
    if (_truck) {
        for (const RidingRecord& rec : _truck->unlock_all()) {
            Prop* p = rec.p.get();
            if (!p) continue;
            _physics.set_collision(p->body(), rec.layer, rec.mask);
            const glm::mat4 m = yard * rec.local;
            p->place(glm::vec3(m[3]), glm::quat_cast(glm::mat3(m)));
            p->set_velocity(glm::vec3(0.0f));
            _physics.set_angular_velocity(p->body(), glm::vec3(0.0f));
            p->safe_until = _s.game.time + 3.0;
            p->set_fixed(false);
            kept.push_back(p);
            if (!p->broken && !p->charred) ++delivered;
        }
    }
    for (const auto& ref : cargo)
        if (Prop* p = ref.get();
            p && !p->removed && std::find(kept.begin(), kept.end(), p) == kept.end())
            p->remove();
    if (skipped_full && _host.load_yard_cargo) _host.load_yard_cargo(true);
    _end_traffic();
    PrologueResult r;
    r.lost = lost;
    r.left_behind = left_behind;
    r.fines = fines;
    r.hp = std::clamp(double(_truck ? _truck->m.st.hp : 100.0f), 0.0, 100.0);
    r.spent = spent;
    r.delivered = delivered;
    r.total = std::max(1, int(cargo.size()));
    r.answered = call.state == "talk" || call.state == "over";
    r.missed_call = call.state == "missed" || call.state == "ring";
    r.ignored_out = call.state == "gaveup";
    r.declines = declines;
    r.crashes = _truck ? int(_truck->m.crashes.size()) : 0;
    r.money = money;
    r.weather = weather;
    if (_extras) r.bought = _extras->bought;
    const double hp = r.hp;
    const bool dented = hp < 70 || r.crashes > 0;
    if (!skipped_full) result = r;
    // The world, the truck and the static body go; the prologue node stays, inactive.
    if (_world) _world->queue_free(), _world = nullptr;
    if (_truck) _truck->queue_free(), _truck = nullptr;
    if (_static != phys::BodyId::none) _physics.remove_body(_static), _static = phys::BodyId::none;
    _extras.reset();  // it holds on to the truck
    if (_stations) _stations->queue_free(), _stations = nullptr;
    if (_rain) _rain->queue_free(), _rain = nullptr;
    if (_station_body != phys::BodyId::none)
        _physics.remove_body(_station_body), _station_body = phys::BodyId::none;
    if (_player) {
        _player->driving = false;
        _player->cinematic_hide = false;
        _player->teleport({L::SPAWN.x, L::SPAWN.y, L::SPAWN.z}, L::SPAWN.yaw);
    }
    if (_host.set_shadow_distance && _host.graphics_shadow_distance)
        _host.set_shadow_distance(_host.graphics_shadow_distance());
    if (_host.apply_graphics) _host.apply_graphics();
    _s.game.state = GameState::playing;
    _say("prologue.arrive.title");
    _toast("prologue.arrive.summary", "good", {{"n", delivered}, {"k", _total_spawned}});
    if (dented && !skipped_full) _toast("prologue.arrive.dented", "warn");
    if (_host.begin_day) _host.begin_day();
}

std::vector<PromptEntry> Prologue::hook_prompts() {
    if (!active || !_player) return {};
    if (phase == "load") {
        const glm::vec3 me = _player->global_position();
        if (_plan_dist(me, cab_door()) <= DOOR_REACH)
            return {{"E", _s.i18n.ts("prologue.load.drive")}};
        TruckDoors* doors = _truck ? _truck->doors() : nullptr;
        if (doors && !_held() && !_aims() && _plan_dist(me, doors->rear_world_pos()) < REAR_REACH)
            return {{"E", _s.i18n.ts(doors->is_open() ? "prologue.foot.closeCargo"
                                                      : "prologue.foot.openCargo")}};
    }
    if (phase == "drive" && call.state == "ring")
        return {{"E", _s.i18n.ts("prologue.call.btnAnswer")},
                {"Q", _s.i18n.ts("prologue.call.btnDecline")}};
    // In the truck: the pumps, the tow, getting out (the player shows none while driving).
    if (phase == "drive" && _extras && _player->driving) return _extras->prompts();
    if (phase == "drive" && _onfoot && _onfoot->active) return _onfoot->prompts();
    return {};
}

bool Prologue::intercept(const std::string& kind) {
    if (!active || kind != "use") return false;
    if (phase == "load") return _load_use();
    if (phase == "drive" && _onfoot && _onfoot->active)
        return call.state == "ring" || _onfoot->use();  // a ringing phone takes E
    return false;
}

void Prologue::_toast(const std::string& key, const std::string& kind, const json& vars) {
    const std::string text = _s.i18n.ts(key, vars);
    if (HUD* hud = _s.game.get<HUD>(Slot::hud))
        hud->toast(text, kind);
    else
        _s.game.toast(text, kind);
    events.push_back(key);
}

void Prologue::_say(const std::string& key, const json& vars) {
    const std::string text = _s.i18n.ts(key, vars);
    if (HUD* hud = _s.game.get<HUD>(Slot::hud))
        hud->say(text);
    else
        _s.game.say(text);
    events.push_back(key);
}

void Prologue::_hint(const std::string& key, double secs) {
    if (HUD* hud = _s.game.get<HUD>(Slot::hud)) hud->hint(_s.i18n.ts(key), secs);
    events.push_back(key);
}

json Prologue::eval_lines() const {
    return result ? prologue_eval_lines(*result, _s.i18n) : json::array();
}

json Prologue::result_json() const {
    return result ? result->to_json() : json();
}

}  // namespace game

namespace game {

void Prologue::_door_marker_step() {
    if (!_truck) return;
    if (!_door_marker) {
        engine::render::LabelDesc d;
        d.font_size = 64;
        d.pixel_size = 0.004f;
        d.outline_size = 12;
        d.color = engine::render::color_from_hex("#e9c46a");
        d.billboard = engine::render::LabelBillboard::full;
        d.on_top = true;
        d.text = "▼ E — " + _s.i18n.ts("prologue.load.drive");
        _door_marker = make_child<engine::render::Label3D>(_s.app.render_world(), d, "DoorMarker");
    }
    _door_marker->set_visible(loaded_n > 0);
    const glm::vec3 at = cab_door() + glm::vec3(0, 2.6f + 0.08f * std::sin(3.0 * _s.game.time), 0);
    _door_marker->set_transform(glm::translate(glm::mat4(1.0f), at));
}

void Prologue::net_start_load() {
    if (phase != "intro") return;
    _intro.dispose();
    _start_load();
}

void Prologue::net_start_drive() {
    if (phase == "drive" || done || !active) return;
    if (phase == "intro") net_start_load();
    if (phase != "load") return;
    loaded_n = count_loaded();
    _start_drive();
}

}  // namespace game
