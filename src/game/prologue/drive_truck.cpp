/*
 * Turns the state of the drive model `m` into what is seen and felt: the body and wheel poses, the
 * kinematic bed, the cab's gauges, the lamps, the smoke and the cameras. `drive_input` steps the
 * model and poses the nodes from `m.st`; `fixed_update` then reads the body's global transform to
 * move the bed and the riding props. Cargo locked by `lock_cargo` has no collision of its own and
 * follows its stored place in the body's frame until `eject` or `unlock_all` drops its record.
 * Riding props are held weakly, so the loops over them check for a null prop first.
 */
#include "game/prologue/drive_truck.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/render/nodes3d.h"
#include "game/audio/audio.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/phys.h"
#include "game/core/services.h"
#include "game/prologue/truck_systems.h"
#include "game/props/prop.h"
#include "game/props/truck_sounds.h"
#include "game/world/truck_doors.h"
#include "game/world/truck_model.h"

namespace game {
namespace {

namespace phys = engine::physics;
constexpr float PI = engine::pi<float>;

// Exponential approach that does not depend on the step length: two half steps give the same
// result as one whole step. At rate 3 and 1/60 s it closes about 4.9 % of the gap.
float damp(float x, float target, float rate, double dt) {
    return x + (target - x) * (1.0f - float(std::exp(-double(rate) * dt)));
}

phys::Transform to_xf(const glm::mat4& m) {
    phys::Transform t;
    t.position = glm::vec3(m[3]);
    t.rotation = glm::normalize(glm::quat_cast(glm::mat3(m)));
    return t;
}

}  // namespace

// The order matters: the model must hang under `body` before the lamp walk, and the bed must exist
// before the doors, whose gate is made on it.
DriveTruck::DriveTruck(Services& s, phys::PhysicsWorld& physics, const ColliderFn& colliders)
    : engine::Node3D("DriveTruck"), _s(s), _physics(physics) {
    _body = make_child<engine::Node3D>("body");
    auto model = TruckModel::build(s.truck, s.app.render_world());
    model->set_position({0.0f, 0.0f, MODEL_Z});
    _model = _body->add_child(std::move(model));
    for (size_t i = 0; i < _model->child_count(); ++i) {
        // Wheels are direct children of the model. Each one's rest height is kept beside it under
        // the same index, because `_pose_wheels` sets an absolute height each time.
        auto* w = dynamic_cast<engine::Node3D*>(_model->child(i));
        if (!w || w->name().rfind("wheel_", 0) != 0) continue;
        _wheels.push_back(w);
        _wheel_base.push_back(float(w->get_meta<double>("base_y", 0.35)));
    }
    _cabin = dynamic_cast<engine::Node3D*>(_model->find_child("cabin_interior", false));
    _exhaust = dynamic_cast<engine::Node3D*>(_model->find_child("exhaust_tip", true));
    // Lamps: every mesh named "<x>_<kind>_<more>" with one of the keys as its second part.
    std::function<void(engine::Node&)> walk = [&](engine::Node& n) {
        if (auto* mesh = dynamic_cast<engine::assets::ModelNode*>(&n)) {
            const std::string& name = n.name();
            // The key is the text between the first two underscores: "lamp_head_0" gives "head". A
            // name with fewer than two underscores is skipped.
            const size_t a = name.find('_'), b = a == std::string::npos ? a : name.find('_', a + 1);
            if (b != std::string::npos) {
                const std::string key = name.substr(a + 1, b - a - 1);
                for (const char* k : TruckSystems::LAMP_KEYS)
                    if (key == k)
                        if (engine::render::MaterialRef mat = mesh->surface_material(0))
                            _lamps[key].push_back(mat);
            }
        }
        for (size_t i = 0; i < n.child_count(); ++i) walk(*n.child(i));
    };
    walk(*_body);
    for (float x : {0.665f, -0.665f}) {
        auto* beam = _body->make_child<engine::render::SpotLight3D>(s.app.render_world(), 45.0f,
                                                                    24.0f, "beam");
        beam->set_color({1.0f, 0.95f, 0.82f});
        beam->set_energy(0.0f);
        beam->set_shadows(false);
        beam->set_position({x, 1.0f, 3.26f});
        // The light shines along its -z: turned to face forward, 0.06 rad below the level.
        beam->set_rotation(glm::angleAxis(PI, glm::vec3(0, 1, 0)) *
                           glm::angleAxis(-0.06f, glm::vec3(1, 0, 0)));
        _beams.push_back(beam);
    }

    phys::BodyDesc bed;
    bed.motion = phys::Motion::kinematic;
    bed.layer = Phys::WORLD;
    bed.mask = Phys::WORLD | Phys::PROP | Phys::PLAYER;
    bed.settings.friction = 0.8f;
    // Takes a collider from its yard pose into the truck's frame: one at x = `L::TRUCK.x` and z =
    // 0 lands on the centre line, 7.8 m ahead of the origin.
    const phys::Transform to_truck{{-L::TRUCK.x, 0.0f, MODEL_Z}, glm::quat(1, 0, 0, 0)};
    for (const char* h : HANDLES) {
        std::optional<TruckCollider> c = colliders ? colliders(h) : std::nullopt;
        // An unknown handle just leaves its shape out, so `_bed_shapes` may be lower than the
        // number of handles.
        if (!c) continue;
        bed.shapes.push_back(phys::ShapeDesc::box(c->half, to_truck * c->xf));
    }
    _bed_shapes = int(bed.shapes.size());
    _bed = physics.add_body(bed);
    _doors =
        std::make_unique<TruckDoors>(_model, &physics, std::make_unique<AudioDoorSounds>(s.audio));
    _doors->make_gate(_bed, {0.0f, 0.0f, MODEL_Z});
}

DriveTruck::~DriveTruck() {
    // The doors go first, while the bed their gate was made on still exists.
    _doors.reset();
    if (_bed != phys::BodyId::none) _physics.remove_body(_bed);
}

// The root's pose straight from the model's state. It leaves out suspension and topple, so
// `in_bed` tests against an upright box even when the body leans.
glm::mat4 DriveTruck::_root_xf() const {
    return glm::translate(glm::mat4(1.0f), {m.st.pos.x, m.st.y, m.st.pos.y}) *
           glm::mat4_cast(glm::angleAxis(m.st.heading, glm::vec3(0, 1, 0)));
}

void DriveTruck::place(glm::vec2 pos, float heading, float v) {
    m.st.pos = pos;
    m.st.heading = heading;
    m.st.v = v;
    m.st.vl = 0;
    m.st.steer = 0;
    // A truck placed already rolling needs a forward gear; a slower one keeps the gear it had.
    m.st.gear = v > 0.3f ? 1 : m.st.gear;
    // Without this the next `cab_state` would read the jump in speed as acceleration: 0 to 10 m/s
    // within 1/60 s would show as 600 m/s².
    _prev_v = v;
    _pose_body();
    // The bed is teleported. A kinematic target would instead sweep it across the world from its
    // old place and push whatever lay between.
    _physics.set_transform(_bed, to_xf(_body->global_transform()));
    // Makes the chase camera jump to the new place instead of gliding there.
    _cam_placed = false;
}

// The presses are answered before the model's step, and the nodes are posed after it, so they show
// the new state. While the truck topples, camera, horn and wiper presses do nothing here.
void DriveTruck::drive_input(double dt, const DriveControls& in) {
    if (!m.st.active) return;
    if (in.camera && m.st.topple <= 0) cam_mode = cam_mode == "cabin" ? "chase" : "cabin";
    if (in.horn && m.st.topple <= 0) {
        engine::json o = {{"pos", {m.st.pos.x, m.st.y + 1.5f, m.st.pos.y}}};
        _s.audio.play("horn", o);
    }
    if (in.wipers && m.st.topple <= 0) {
        screen.wipers = !screen.wipers;
        SoundOptions o;
        o.vol = 0.3;
        _s.audio.sample("truck/key", o);
    }
    // Read before the model's step, so the step in which a topple begins still counts as upright
    // for the smoke.
    const bool toppling = m.st.topple > 0;
    m.drive_input(dt, in);
    _pose_body();
    _pose_wheels(dt);
    if (!toppling) _smoke(dt, in);
}

// `_smoke_t` is the wait until the next puff, and each branch sets its own. Damage comes before
// the exhaust, so a truck below 35 hp smokes only from the engine.
void DriveTruck::_smoke(double dt, const DriveControls& in) {
    FX* fx = _s.game.get<FX>(Slot::fx);
    if (!fx) return;
    _smoke_t -= float(dt);
    if (_smoke_t > 0) return;
    if (m.st.hp < 35) {
        // The engine under the cab smokes the more the worse it is.
        _smoke_t = 0.12f + m.st.hp / 200.0f;
        fx->smoke(glm::vec3(_body->global_transform() * glm::vec4(0, 1.25f, 3.0f, 1)), 1.0f, true);
    } else if (in.throttle > 0 && std::abs(m.st.v) < 4 && m.st.shift_t <= 0) {
        _smoke_t = 0.35f;
        if (_exhaust) fx->smoke(_exhaust->global_position(), 1.0f, true);
    } else {
        // Nothing to show, so the conditions are looked at again in 0.3 s.
        _smoke_t = 0.3f;
    }
}

// The root takes only place and heading; everything that tilts goes to `body`, so `in_bed` and the
// chase camera stay level.
void DriveTruck::_pose_body() {
    set_position({m.st.pos.x, m.st.y, m.st.pos.y});
    set_rotation(glm::angleAxis(m.st.heading, glm::vec3(0, 1, 0)));
    if (m.st.topple > 0) {
        // A topple of 1 lays the truck on its side at 90 degrees. The lift follows the sine, 0.71
        // m at half way and 1 m at the end, since the body turns about an axis at ground level.
        const float roll = m.st.topple_dir * m.st.topple * PI / 2;
        _body->set_position({0.0f, std::abs(std::sin(roll)) * 1.0f, 0.0f});
        _body->set_rotation(glm::angleAxis(roll, glm::vec3(0, 0, 1)));
        return;
    }
    // The slope of the ground (`t_pitch`, `t_roll`) and the suspension's own lean add up. A raised
    // body also tips back a little, by 0.15 rad per metre of bounce.
    const float pitch = m.st.t_pitch + m.st.pitch - 0.15f * m.st.bounce_y;
    const float roll = m.st.t_roll + m.st.roll;
    _body->set_position({0.0f, m.st.bounce_y, 0.0f});
    _body->set_rotation(glm::angleAxis(pitch, glm::vec3(1, 0, 0)) *
                        glm::angleAxis(roll, glm::vec3(0, 0, 1)));
}

// The wheels hang under the tilting body, so its suspension movement is taken out of their height
// again to keep them on the ground. The slope terms are left in, because the wheels must tilt with
// the road.
void DriveTruck::_pose_wheels(double) {
    for (size_t i = 0; i < _wheels.size(); ++i) {
        engine::Node3D* w = _wheels[i];
        const std::string& n = w->name();
        // The index must match the order of `DriveModel::WHEEL_POS` and `wheel_h`. A name other
        // than the first three counts as the last wheel.
        const int idx = n == "wheel_FL" ? 0 : n == "wheel_FR" ? 1 : n == "wheel_RL" ? 2 : 3;
        const glm::vec2 c = DriveModel::WHEEL_POS[size_t(idx)];
        // With +x left, a positive roll raises the left side by x times roll, and a positive pitch
        // lowers the front by z times pitch; the signs here undo both. `c.y` is the wheel's place
        // along z.
        const float dy = -c.x * m.st.roll + c.y * (m.st.pitch - 0.15f * m.st.bounce_y) -
                         m.st.bounce_y + m.st.wheel_h[size_t(idx)];
        glm::vec3 p = w->position();
        p.y = _wheel_base[i] + std::clamp(dy, -0.1f, 0.1f);
        w->set_position(p);
        // Steering turns the front wheel's node and rolling turns its first child, so the two
        // rotations never mix. The visible angle reaches its 0.6 rad limit at a steer of 0.5.
        if (n.rfind("wheel_F", 0) == 0)
            w->set_rotation(
                glm::angleAxis(std::clamp(1.2f * m.st.steer, -0.6f, 0.6f), glm::vec3(0, 1, 0)));
        if (w->child_count() > 0)
            if (auto* spin = dynamic_cast<engine::Node3D*>(w->child(0)))
                spin->set_rotation(glm::angleAxis(m.st.wheel_spin, glm::vec3(1, 0, 0)));
    }
}

// Needs `_prev_v` to be the speed of the step before, so `fixed_update` refreshes it only after
// this call. Without systems the gauges fall back to fixed or model values, such as 0.6 for fuel.
CabinState DriveTruck::cab_state(double dt) const {
    CabinState c;
    const DriveState& t = m.st;
    c.dt = dt;
    c.steer = t.steer;
    c.kmh = t.v * 3.6;
    c.rpm = t.active ? t.rpm : 0.0;
    c.fuel = _systems ? _systems->fuel : 0.6;
    c.accel = dt > 0 ? (t.v - _prev_v) / dt : 0.0;
    c.lat = t.lat_acc;
    c.gear = m.gear_name();
    c.thr = t.active ? t.thr_in : 0.0;
    c.brk = t.active ? t.brk_in : 0.0;
    c.shift = t.shift_t;
    // With the driver out of the truck the handbrake shows as on.
    c.hb = t.hb || !t.active;
    c.tl_hb = c.hb;
    c.horn = t.horn_on;
    c.wipers = screen.wipers;
    c.rain = screen.rain;
    c.hp = t.hp;
    // The model counts metres and the gauge kilometres: 2500 m driven shows 287002.5.
    c.odo = 287000.0 + t.odo / 1000.0;
    c.bump = t.bounce_v * 0.02;
    // Warms from 0.25 to 0.55 over the first 75 s of `game_time`, then holds. Below 35 hp another
    // 0.35 is added, up to 0.9.
    c.temp = std::clamp(0.25 + 0.004 * game_time, 0.0, 0.55) + (t.hp < 35 ? 0.35 : 0.0);
    c.ign = _systems ? _systems->running : t.active;
    c.tl_engine = t.hp < 35;
    c.tl_belt = false;
    if (_systems) {
        const bool lit = _systems->bl_on && _systems->running;
        c.tl_blinkL = lit && (_systems->blink == "left" || _systems->blink == "hazard");
        c.tl_blinkR = lit && (_systems->blink == "right" || _systems->blink == "hazard");
        c.tl_head = _systems->head && _systems->running;
        c.tl_fuel = _systems->fuel < 0.18f;
        c.blink = _systems->blink;
        c.radio = _systems->radio_text;
    }
    return c;
}

// One body transform serves both the bed and the cargo, so the two cannot drift apart within a
// step.
void DriveTruck::fixed_update(double dt) {
    const glm::mat4 body_xf = _body->global_transform();
    // As a kinematic target, the bed gets a velocity from its movement, which lets bodies standing
    // on it be carried along.
    _physics.set_kinematic_target(_bed, to_xf(body_xf));
    if (_doors) _doors->update(dt);
    if (_cabin && dt > 0) {
        CabinModel::animate(_cabin, cab_state(dt));
        _prev_v = m.st.v;
        screen.step(dt, m.st.v);
        for (const char* path : {"wiper_0/sweep", "wiper_1/sweep"})
            if (auto* n = dynamic_cast<engine::Node3D*>(_model->get_node(path)))
                n->set_rotation(glm::angleAxis(screen.blade_angle(), glm::vec3(0, 0, 1)));
    }
    for (const RidingRecord& r : _riding) {
        Prop* p = r.p.get();
        if (!p || p->removed) continue;
        // The stored pose relative to the body is applied afresh each step, so no error builds up
        // and the cargo leans with the suspension and the topple.
        const phys::Transform xf = to_xf(body_xf * r.local);
        p->place(xf.position, xf.rotation);
    }
}

void Windscreen::step(double dt, float speed) {
    const float fdt = float(dt);
    if (raining)
        rain = std::min(0.85f, rain + fdt * (0.05f + 0.004f * std::abs(speed)));
    else
        rain = std::max(0.0f, rain - 0.05f * fdt);
    // A sweep under way runs to its end after the switch goes off, so the blades never stop in
    // mid-glass.
    if (wipers || wipe_ph > 0) {
        wipe_ph += fdt / 1.1f;
        if (wipe_ph >= 1) wipe_ph = 0;
        // This window lasts about 0.22 s and takes off around 1.3 in all, more than the 0.85
        // limit, so one sweep clears a full screen.
        if (wipe_ph > 0.4f && wipe_ph < 0.6f) rain = std::max(0.0f, rain - 6.0f * fdt);
    }
}

float Windscreen::blade_angle() const {
    // One phase holds both the way out and the way back: 0 at phase 0, 1.55 rad at 0.5 and 0 again
    // at 1.
    return std::sin(PI * wipe_ph) * 1.55f;
}

// A kind missing from `energy` goes dark instead of keeping its last value, so the caller must
// pass each lit lamp every time.
void DriveTruck::apply_lamps(const std::map<std::string, float>& energy) {
    for (auto& [kind, mats] : _lamps) {
        auto it = energy.find(kind);
        const float e = it == energy.end() ? 0.0f : it->second;
        for (const auto& mat : mats) mat->emission_energy = e;
    }
    auto it = energy.find("beam");
    for (auto* b : _beams) b->set_energy(it == energy.end() ? 0.0f : it->second);
}

float DriveTruck::beam_energy() const {
    return _beams.empty() ? 0.0f : _beams[0]->energy();
}

bool DriveTruck::in_bed(const glm::vec3& p) const {
    return in_bed_local(glm::vec3(glm::inverse(_root_xf()) * glm::vec4(p, 1.0f)));
}

bool DriveTruck::in_bed_local(const glm::vec3& l) {
    return std::abs(l.x) < BED.hx && l.y > BED.y0 && l.y < BED.y1 && l.z > BED.z0 && l.z < BED.z1;
}

void DriveTruck::_recompute_payload() {
    float sum = 0;
    for (const RidingRecord& r : _riding)
        if (Prop* p = r.p.get(); p && !p->removed) sum += p->def().mass;
    m.st.payload = sum;
}

// Replaces the whole riding list. The bodies are fixed and lose their collision, so they neither
// push on the bed nor on each other while being carried.
void DriveTruck::lock_cargo(const std::vector<Prop*>& props) {
    _riding.clear();
    const glm::mat4 inv = glm::inverse(_body->global_transform());
    for (Prop* p : props) {
        if (!p) continue;
        p->set_fixed(true);
        RidingRecord r;
        r.p = engine::WeakRef<Prop>(p);
        r.local = inv * p->global_transform();
        // Both must be read before the collision is zeroed below; `eject` puts them back.
        r.layer = _physics.layer(p->body());
        r.mask = _physics.mask(p->body());
        _physics.set_collision(p->body(), 0, 0);
        _riding.push_back(r);
    }
    _recompute_payload();
}

// Empties the list but leaves the props as they are, fixed and without collision. The returned
// records carry the layer and mask that were saved; records of freed props are dropped.
std::vector<RidingRecord> DriveTruck::unlock_all() {
    std::vector<RidingRecord> out;
    for (const RidingRecord& r : _riding)
        if (r.p.get()) out.push_back(r);
    _riding.clear();
    m.st.payload = 0;
    return out;
}

// An index past the end is ignored. The erase shifts the later props down by one, so indices held
// from before no longer fit.
void DriveTruck::eject(size_t index, const glm::vec3& velocity, engine::Rng& rng) {
    if (index >= _riding.size()) return;
    // A copy, because the erase on the next line destroys the element.
    RidingRecord r = _riding[index];
    _riding.erase(_riding.begin() + long(index));
    _recompute_payload();
    Prop* p = r.p.get();
    if (!p) return;
    _physics.set_collision(p->body(), r.layer, r.mask);
    p->set_fixed(false);
    // Lifted 0.6 m so the prop starts clear of the bed, with which it can collide again.
    p->place(p->pos() + glm::vec3(0, 0.6f, 0), p->global_rotation());
    p->set_velocity(velocity);
    _physics.set_angular_velocity(
        p->body(), {float(rng.range(-3, 3)), float(rng.range(-3, 3)), float(rng.range(-3, 3))});
    p->safe_until = 0.0;
}

// Below 9 nothing happens. Above it both chance and damage grow: 16 gives a chance of one half and
// 6.3 damage, and from 23 on every fragile prop is hit.
void DriveTruck::jolt(float vv, engine::Rng& rng) {
    if (vv < 9) return;
    // A copy, so the loop stays valid even if damaging a prop leads to a change of the riding
    // list.
    const std::vector<RidingRecord> list = _riding;
    for (const RidingRecord& r : list) {
        Prop* p = r.p.get();
        if (!p || p->removed || p->destroyed() || !p->def().is_fragile()) continue;
        if (rng.chance((vv - 9) / 14)) p->damage((vv - 9) * 0.9, std::nullopt, "impact");
    }
    std::erase_if(_riding, [](const RidingRecord& r) {
        Prop* p = r.p.get();
        return !p || p->removed;
    });
}

void MouseLook::step(double dt, const LookInput& in, bool cabin, float kmh) {
    const bool moved = in.playing && (in.dx != 0 || in.dy != 0);
    if (in.playing) {
        const float k = in.sensitivity * 0.0022f;
        // At sensitivity 1, 100 units of mouse movement turn the view by 0.22 rad.
        yaw -= in.dx * k;
        pitch -= in.dy * k * (in.invert_y ? -1.0f : 1.0f);
    }
    if (cabin) {
        yaw = std::clamp(yaw, -2.2f, 2.2f);
        pitch = std::clamp(pitch, -0.95f, 0.6f);
    } else {
        // Wrapped to half a turn either way, so recentring takes the short way round instead of
        // unwinding full circles.
        yaw = std::remainder(yaw, 2 * PI);
        pitch = std::clamp(pitch, -0.35f, 0.9f);
    }
    idle = moved ? 0.0f : idle + float(dt);
    // 99 passes the limit of 50 below, so the view recentres at any speed, and goes on doing so
    // until the mouse moves.
    if (in.middle) idle = 99;
    if (idle > 1.5f && (kmh > 15 || idle > 50)) {
        yaw = damp(yaw, 0, 3, dt);
        pitch = damp(pitch, 0, 3, dt);
    }
}

// Does nothing while the drive is not active, leaving `cam` to others. The look is stepped first,
// so this frame's mouse movement already shows.
void DriveTruck::update_camera(double dt, const LookInput& in, engine::Node3D& cam,
                               engine::Rng& rng) {
    if (!m.st.active) return;
    const float fdt = float(dt);
    look.step(dt, in, cam_mode == "cabin", m.kmh());
    const float look_yaw = look.yaw, look_pitch = look.pitch;
    // Each axis is shaken by up to 0.075 times `shake` either way.
    const glm::vec3 shake = glm::vec3(float(rng.uniform() - 0.5), float(rng.uniform() - 0.5),
                                      float(rng.uniform() - 0.5)) *
                            (m.st.shake * 0.15f);
    const glm::vec3 pos(m.st.pos.x, m.st.y, m.st.pos.y);
    const glm::vec3 fwd(std::sin(m.st.heading), 0, std::cos(m.st.heading));
    if (cam_mode == "cabin") {
        // The head leans up to 12 cm towards the side looked at, and forward when looking down.
        const glm::vec3 eye_l =
            glm::vec3(0.42f, 1.93f, 1.19f) +
            glm::vec3(0.12f * std::sin(look_yaw), 0,
                      -0.05f * std::abs(std::sin(look_yaw)) + 0.08f * std::max(0.0f, -look_pitch));
        const glm::vec3 eye = glm::vec3(_body->global_transform() * glm::vec4(eye_l, 1)) + shake;
        // A camera looks along its own -z while the truck faces +z, hence the half turn. The eye's
        // place follows the whole body, but the rotation takes only heading and roll, not the
        // body's pitch.
        const glm::quat q = glm::angleAxis(m.st.heading + look_yaw + PI, glm::vec3(0, 1, 0)) *
                            glm::angleAxis(-0.06f + look_pitch, glm::vec3(1, 0, 0)) *
                            glm::angleAxis(m.st.roll + m.st.t_roll, glm::vec3(0, 0, 1));
        cam.set_global_transform(glm::translate(glm::mat4(1.0f), eye) * glm::mat4_cast(q));
        _cam_pos = eye;
        // Leaving the cabin view makes the chase camera start at its wanted place instead of
        // flying out of the cab.
        _cam_placed = false;
        return;
    }
    const float o = m.st.heading + look_yaw;
    // Looking up or down moves the camera itself: its height goes from 2.9 m at pitch -0.35
    // through 5 m to 10.4 m at 0.9, and it draws closer towards both ends.
    const glm::vec3 want =
        pos - glm::vec3(std::sin(o), 0, std::cos(o)) * 11.0f * std::cos(0.6f * look_pitch) +
        glm::vec3(0, 5 + 6 * look_pitch, 0);
    if (!_cam_placed) _cam_pos = want, _cam_placed = true;
    // Closes about 63 % of the gap in a quarter of a second, whatever the frame rate.
    _cam_pos += (want - _cam_pos) * (1.0f - std::exp(-4.0f * fdt));
    // The shake goes on the eye alone; added to `_cam_pos` it would pile up from frame to frame.
    const glm::vec3 eye = _cam_pos + shake;
    const glm::vec3 at = pos + glm::vec3(0, 1.8f, 0) + fwd * 3.0f;
    // `lookAt` gives the world-to-view matrix, and the node needs its inverse.
    cam.set_global_transform(glm::inverse(glm::lookAt(eye, at, glm::vec3(0, 1, 0))));
}

}  // namespace game
