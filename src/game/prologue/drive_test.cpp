/*
 * Runs a drivable truck in the prologue world as a test bench steered by keys or commands.
 * enter_tree builds the world, road, truck, hooks and systems once; frame then gathers key presses
 * and moves the camera, while step consumes those presses, drives the truck and feeds its systems
 * and lamps. The road hooks write the last road position and the off-road flag, which steering and
 * the systems read back. Commands change the same state between steps, and dump reports it as
 * JSON.
 */
#include "game/prologue/drive_test.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/core/layout.h"
#include "game/core/phys.h"
#include "game/core/services.h"
#include "game/core/settings.h"
#include "game/player/player.h"
#include "game/player/player_camera.h"
#include "game/prologue/drive_keys.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/prologue_data.h"
#include "game/prologue/prologue_world.h"
#include "game/prologue/road_hooks.h"
#include "game/prologue/truck_overlay.h"
#include "game/prologue/truck_sound_sink.h"
#include "game/prologue/truck_systems.h"
#include "game/props/prop.h"
#include "game/world/truck_doors.h"

namespace game {
namespace {

namespace js = engine::js;
namespace phys = engine::physics;
using engine::json;
constexpr const char* TAG = "drive";
constexpr float PI = engine::pi<float>;

}  // namespace

DriveTest::DriveTest(Services& s, phys::PhysicsWorld& physics, WorldLoader* loader, Player* player)
    : engine::Node3D("DriveTest"), _s(s), _physics(physics), _loader(loader), _player(player) {}

// The physics world must outlive this node, since the body is removed through it. Without a loaded
// world there is no body to remove.
DriveTest::~DriveTest() {
    if (_static != phys::BodyId::none) _physics.remove_body(_static);
}

void DriveTest::enter_tree() {
    // Entering the tree again keeps the first build; a second one would add another truck and
    // world.
    if (_truck) return;
    _load_world();
    const PrologueData& data = _s.prologue.data(_s.app.files());
    _road = Road::build(data);
    _truck = make_child<DriveTruck>(_s, _physics, truck_collider_table(_s.app.files()));
    _truck->m.obstacles = data.obstacles;
    _road_hooks = std::make_unique<RoadHooks>(_road, data);
    // Needs both the truck and _road_hooks, so it follows their creation; likewise the sink must
    // exist before the systems that take it.
    _hooks();
    _sink = TruckSoundSink::with_hud(_s);
    _systems = std::make_unique<TruckSystems>(_truck->m, *_sink, _s.app.rng());
    _truck->set_systems(_systems.get());
    make_child<TruckOverlay>(_s.ui, *_systems);
    // Begun at the factory with the player in it.
    const auto& F = L::FACTORY.truck;
    _truck->place({F.x, F.z}, F.yaw);
    // DriveModel::drive_input does nothing until this is set.
    _truck->m.st.active = true;
    if (TruckDoors* d = _truck->doors()) {  // shut for the drive
        d->set_loading(false, false);
        d->snap();
    }
    _systems->begin();
    if (_player) _player->driving = true;
    log_info(TAG, "drive test: road %zu points, %.1f m; world %d triangles; bed %d shapes",
             _road.pts.size(), double(_road.total), _static_tris, _truck->bed_shapes());
}

// A missing model is not fatal: enter_tree ignores the result, and the road, truck and commands
// still come up. An empty path and a failed load end the same way.
bool DriveTest::_load_world() {
    const auto path = _s.app.files().game_path(WORLD_SCENE);
    auto asset = path.empty() ? nullptr : engine::assets::load_model(path);
    if (!asset) {
        log_warn(TAG, "no prologue world %s: the truck drives on nothing", WORLD_SCENE);
        return false;
    }
    auto root = engine::assets::instantiate_model(*asset);
    root->set_name("PrologueWorld");
    add_child(std::move(root));
    // One static body of the world's triangles.
    phys::BodyDesc d;
    d.motion = phys::Motion::fixed;
    d.layer = Phys::WORLD;
    // Shapes come from the same asset as the visible model, so the two match. The triangle count
    // is kept for the log and the dump.
    d.shapes = prologue_world_shapes(*asset, &_static_tris);
    _static = _physics.add_body(d);
    return true;
}

void DriveTest::_hooks() {
    DriveModel& m = _truck->m;
    RoadHooks::Options ho;
    ho.near = [this] { return _hint; };
    // Closes a loop: the position found by one projection becomes the starting hint of the next,
    // through the near callback above. step also uses it for lane steering and passes the flag to
    // the systems.
    ho.on_offroad = [this](const RoadProjection& p, bool off) {
        _hint = p.s;
        _offroad = off;
    };
    _road_hooks->install(m, _physics, _truck->bed(), std::move(ho));
    // Reached only for crashes the model accepts, so those refused during the cooldown are not
    // listed. dump reports the bench's own list, not the model's.
    m.on_crash = [this](const std::string& kind) {
        _crashes.push_back(kind);
        _truck->m.crashes.push_back(kind);
    };
    m.on_jolt = [this](float vv) { _truck->jolt(vv, _s.app.rng()); };
}

void DriveTest::step(double dt) {
    if (!_truck) return;
    // Must come before the controls are read, since they ask the latch for this step's presses.
    _latch.step();
    DriveControls c = read_drive_controls(_s.inp, _latch);
    // Replaces only the steering; throttle and brake stay with the keys. It works from the
    // position and hint left by the previous step.
    if (_steer_lat) c.steer = steer_to_lane(_road, _truck->m.st, _hint, *_steer_lat);
    _truck->game_time = _s.game.time;
    _truck->drive_input(dt, c);
    // Built after the drive so that an off-road change made during it reaches the systems in the
    // same step.
    const SystemsInput si = read_systems_input(c, _latch, _offroad, _truck->cam_mode == "cabin");
    _sink->set_truck_pos(_truck->global_position());
    _systems->update(dt, si);
    // The lamps of the model and its beams.
    const auto& e = _sink->lamp_energy();
    // Read after the systems' update, so the lamps show this step's blinkers and brakes.
    _truck->apply_lamps(e);
}

void DriveTest::frame(double dt) {
    if (!_truck) return;
    // Runs before the camera test below, so presses are collected even with no player.
    _latch.frame(_s.inp);
    engine::Node3D* cam = _player ? static_cast<engine::Node3D*>(_player->camera()) : nullptr;
    if (!cam) return;
    const LookInput look =
        read_look_input(_s.inp, _s.settings, _s.game.state == GameState::playing);
    _truck->update_camera(dt, look, *cam, _s.app.rng());
}

}  // namespace game

namespace game {

void DriveTest::register_commands() {
    // The handlers stay registered with the app and can be called after this node is gone, so they
    // hold a weak reference and test it on each call.
    engine::WeakRef<DriveTest> self(this);
    // Wraps a member function as a handler that answers false when the node is gone or the truck
    // is not built yet. The functions it wraps can therefore use the truck unchecked.
    auto on = [self](bool (DriveTest::*fn)(const json&)) {
        return [self, fn](const json& r) {
            DriveTest* d = self.get();
            return d && d->_truck ? (d->*fn)(r) : false;
        };
    };
    // {"cmd": "truck_place", "s": 900, "lat": 1.75, "v": 0} or "pos" [x, y, z], "yaw_deg".
    _s.app.register_command("truck_place", on(&DriveTest::_place));
    // {"cmd": "truck_steer", "lat": 1.75}: steers along that offset instead of A/D; "off".
    _s.app.register_command("truck_steer", [self](const json& r) {
        // Needs no truck: the offset is only stored, so it can be set before the build and takes
        // effect at the first step.
        DriveTest* d = self.get();
        return d && apply_steer_command(r, d->_steer_lat, TAG);
    });
    // {"cmd": "truck_set", "fuel": 0.1, "hp": 50, "raining": true}
    _s.app.register_command("truck_set", on(&DriveTest::_set));
    // {"cmd": "truck_lock"}: the bed's props ride, as at the drive start; {"unlock": true}.
    _s.app.register_command("truck_lock", on(&DriveTest::_lock));
}

// Checks all its input before changing anything, so a refused command leaves the truck where it
// was. "pos" wins when "s" is given too.
bool DriveTest::_place(const json& r) {
    glm::vec2 pos;
    float heading;
    const double v = js::num(r, "v", 0.0);
    // The limit is above the model's top road speed of about 27.8 m/s; a faster truck gets no pull
    // and drag slows it.
    if (!std::isfinite(v) || std::abs(v) > 40.0) {
        log_warn(TAG, "truck_place: \"v\" must be a number within 40 m/s");
        return false;
    }
    if (js::has(r, "pos")) {
        auto p = finite_vec3(js::get(r, "pos"));
        const double yaw = js::num(r, "yaw_deg", 0.0);
        if (!p || !std::isfinite(yaw) || std::abs(p->x) > 5000 || std::abs(p->z) > 5000) {
            log_warn(TAG, "truck_place: \"pos\" must be [x, y, z] inside the world");
            return false;
        }
        // The given height is dropped; the road supplies it below.
        pos = {p->x, p->z};
        heading = float(yaw) * PI / 180.0f;
    } else {
        const double s = js::num(r, "s", 0.0), lat = js::num(r, "lat", 1.75);
        if (!std::isfinite(s) || !std::isfinite(lat) || std::abs(lat) > 30.0) {
            log_warn(TAG, "truck_place: \"s\" and \"lat\" (within 30 m) must be numbers");
            return false;
        }
        pos = _road.lane_pos(float(s), float(lat));
        // The side of the road picks the yaw: 1.75 passes true, -1.75 false, and 0 counts with the
        // positive side.
        heading = _road.yaw_at(float(s), lat >= 0);
    }
    _truck->place(pos, heading, float(v));
    // Starts at the height of the nearest road point, even for a "pos" far from the road. Ground
    // following then settles it, if the surface lies within 4 m above or 10 m below.
    _truck->m.st.y = _road.height(_road.project(pos).s);
    // Otherwise the model would keep running _topple and ignore the controls.
    _truck->m.st.topple = 0;
    _hint = -1.0f;  // the hooks search the whole road again
    return true;
}

bool DriveTest::_set(const json& r) {
    // A missing or non-finite value leaves the setting alone, while an out-of-range one is
    // clamped: "fuel" 1.5 becomes 1. The command succeeds either way.
    auto num = [&](const char* key, double lo, double hi) -> std::optional<float> {
        if (!js::has(r, key)) return std::nullopt;
        const double v = js::num(r, key, std::nan(""));
        if (!std::isfinite(v)) return std::nullopt;
        return float(std::clamp(v, lo, hi));
    };
    if (auto f = num("fuel", 0, 1)) _systems->fuel = *f;
    // Setting zero or less does not crash the truck by itself; the next impact of 1.5 m/s or more
    // then counts as critical.
    if (auto h = num("hp", -100, 100)) _truck->m.st.hp = *h;
    if (js::has(r, "raining")) _truck->screen.raining = js::boolean(r, "raining", false);
    return true;
}

bool DriveTest::_lock(const json& r) {
    if (js::boolean(r, "unlock", false)) {
        for (const RidingRecord& rec : _truck->unlock_all())
            if (Prop* p = rec.p.get()) {
                // Each prop gets back the layer and mask recorded for it, before it is freed to
                // move. Props that no longer exist are skipped.
                _physics.set_collision(p->body(), rec.layer, rec.mask);
                p->set_fixed(false);
            }
        return true;
    }
    std::vector<Prop*> in;
    // Picks the props by where they are now, so anything lying in the bed is taken however it got
    // there; removed ones are left out.
    for (const PropRef& ref : _s.game.live_props())
        if (Prop* p = ref.as<Prop>(); p && !p->removed && _truck->in_bed(p->pos())) in.push_back(p);
    _truck->lock_cargo(in);
    return true;
}

// Before the truck is built only the road part is reported. After that the systems and the sink
// exist too, as enter_tree makes them together.
json DriveTest::dump() const {
    json j = json::object();
    json S = json::object();
    for (const auto& [k, v] : _road.S) S[k] = v;
    j["road"] = {
        {"points", _road.pts.size()}, {"total", _road.total}, {"exact", _road.exact}, {"S", S}};
    if (!_truck) return j;
    const DriveState& t = _truck->m.st;
    // Projects without the hint, so the reported position does not depend on what the hooks last
    // stored.
    const RoadProjection p = _road.project(t.pos);
    // The plan vector's y is the world's z, hence the order x, height, z.
    json tr = {{"pos", {t.pos.x, t.y, t.pos.y}},
               {"heading", t.heading},
               {"active", t.active},
               {"v", t.v},
               {"vl", t.vl},
               {"kmh", _truck->m.kmh()},
               {"steer", t.steer},
               {"lat_acc", t.lat_acc},
               {"gear", t.gear},
               {"gear_name", _truck->m.gear_name()},
               {"rpm", t.rpm},
               {"shift_t", t.shift_t},
               {"hp", t.hp},
               {"shake", t.shake},
               {"payload", t.payload},
               {"odo", t.odo},
               {"topple", t.topple},
               {"crash_t", t.crash_t},
               {"throttle_mul", t.throttle_mul},
               {"pitch", t.pitch},
               {"roll", t.roll},
               {"t_pitch", t.t_pitch},
               {"t_roll", t.t_roll},
               {"bounce_y", t.bounce_y},
               {"s", p.s},
               {"lat", p.lat},
               {"offroad", _offroad},
               {"cam_mode", _truck->cam_mode},
               {"wipers", _truck->screen.wipers},
               {"rain", _truck->screen.rain},
               {"crashes", _crashes},
               {"bed_shapes", _truck->bed_shapes()},
               {"world_triangles", _static_tris}};
    json wheels = json::object();
    // Looks only at the model's direct children and picks the wheels by name prefix; their heights
    // show the suspension at work.
    if (auto* model = _truck->model())
        for (size_t i = 0; i < model->child_count(); ++i)
            if (auto* w = dynamic_cast<engine::Node3D*>(model->child(i));
                w && w->name().rfind("wheel_", 0) == 0)
                wheels[w->name()] = {{"y", w->position().y}};
    tr["wheels"] = wheels;
    json riding = json::array();
    for (const RidingRecord& r : _truck->riding())
        if (Prop* pr = r.p.get()) riding.push_back({{"id", pr->nid}, {"def", pr->def().id}});
    tr["riding"] = riding;
    j["truck"] = tr;
    const TruckSystems& s = *_systems;
    json lamps = json::object();
    for (const auto& [k, e] : _sink->lamp_energy()) lamps[k] = e;
    json loops = json::object();
    for (const auto& [k, l] : _sink->loops()) loops[k] = {{"vol", l.vol}, {"rate", l.rate}};
    j["systems"] = {{"fuel", s.fuel},
                    {"blink", s.blink},
                    {"head", s.head},
                    {"braking", s.braking},
                    {"reverse", s.reverse},
                    {"running", s.running},
                    {"load", s.load},
                    {"bl_on", s.bl_on},
                    {"radio_text", s.radio_text},
                    {"lamps", lamps},
                    {"beam", _truck->beam_energy()},
                    {"loops", loops},
                    {"shots", _sink->shots()}};
    return j;
}

}  // namespace game
