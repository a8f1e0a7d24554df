/*
 * Puts the parked truck's model under the yard truck and lets commands and the state dump reach
 * into it. build() stores weak references to the truck and the model; the commands, the fixed step
 * and the dump go through these each time, so they answer false or leave entries out when a node
 * is absent. Commands act at once, except "cabin", which stores a state and a step count for
 * fixed_update to work off.
 */
#include "game/main/main_truck.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/render/nodes3d.h"
#include "game/core/layout.h"
#include "game/core/services.h"
#include "game/props/truck_sounds.h"
#include "game/props/yard_truck.h"
#include "game/world/truck_doors.h"
#include "game/world/truck_model.h"
#include "game/world/world_loader.h"

namespace game {

namespace js = engine::js;
namespace render = engine::render;
using engine::Node3D;

namespace {

// Visits a node before its children, down the whole tree. The loop goes by child index, so fn must
// not add or remove nodes.
void walk(engine::Node& n, const std::function<void(engine::Node&)>& fn) {
    fn(n);
    for (size_t i = 0; i < n.child_count(); ++i) walk(*n.child(i), fn);
}

// Takes exactly three finite numbers and gives nullopt for anything else, so a caller never gets a
// half-filled vector: [1, 2] and [1, "2", 3] are both refused.
std::optional<glm::vec3> vec3_of(const engine::json& v) {
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        if (!v[size_t(i)].is_number()) return std::nullopt;
        out[i] = v[size_t(i)].get<float>();
        if (!std::isfinite(out[i])) return std::nullopt;  // 1e39 overflows a float
    }
    return out;
}

float angle_z(const Node3D* n) {
    if (!n) return 0.0f;
    // glm indexes columns first, so for a turn by a about z, m[0][1] is sin a and m[1][1] is cos
    // a, and atan2 returns a in radians with its sign. A quarter turn has 1 and 0, giving about
    // 1.571.
    const glm::mat3 m = glm::mat3_cast(n->rotation());
    return std::atan2(m[0][1], m[1][1]);
}

}  // namespace

MainTruck::MainTruck(Services& s, std::function<void()> restore_camera)
    : engine::Node("TruckTools"), _s(s), _restore_camera(std::move(restore_camera)) {}

void MainTruck::build(YardTruck& truck, WorldLoader& loader,
                      engine::physics::PhysicsWorld& physics) {
    // Stored before the early return, because doors() goes through the yard truck even when no
    // model is built here.
    _truck = engine::WeakRef<YardTruck>(&truck);
    if (_model.get() || loader.node_named("truck_krotovoz")) return;
    auto model = TruckModel::build(_s.truck, _s.app.render_world());
    model->set_position({L::TRUCK.x, 0.0f, 0.0f});
    // The tree takes the model over here; root is a plain pointer to it for the uses below.
    Node3D* root = truck.add_child(std::move(model));
    _model = engine::WeakRef<Node3D>(root);
    loader.add_node("truck_krotovoz", root);
    truck.setup_model(
        std::make_unique<TruckDoors>(root, &physics, std::make_unique<AudioDoorSounds>(_s.audio)));
}

// Null when there is no truck, and also when the truck's doors are of another type, so callers
// check the result.
TruckDoors* MainTruck::doors() const {
    YardTruck* t = _truck.get();
    return t ? dynamic_cast<TruckDoors*>(t->doors()) : nullptr;
}

void MainTruck::fixed_update(double) {
    // With "steps": 60 the cab is animated in the next 60 fixed steps and then left as it stands.
    // The count runs down even if the model is gone.
    if (_cabin_steps <= 0) return;
    --_cabin_steps;
    Node3D* m = _model.get();
    CabinModel::animate(m ? dynamic_cast<Node3D*>(m->find_child("cabin_interior", false)) : nullptr,
                        _cabin_state);
}

void MainTruck::register_commands() {
    // The handlers are kept by the app and may outlast this node; through the weak reference they
    // then answer false instead of using a dead object.
    engine::WeakRef<MainTruck> self(this);
    // The lambdas given to on() capture nothing, which lets them convert to the plain function
    // pointer it takes; the live object reaches them as an argument.
    auto on = [self](bool (*fn)(MainTruck&, const engine::json&)) {
        return [self, fn](const engine::json& r) {
            MainTruck* t = self.get();
            return t ? fn(*t, r) : false;
        };
    };
    // {"cmd": "camera", "pos": [x, y, z], "at": [x, y, z]} a free view; {"off": true} ends it.
    _s.app.register_command("camera",
                            on([](MainTruck& t, const engine::json& r) { return t._camera(r); }));
    // {"cmd": "truck_swing", "side": 1}: swings a cab door of the parked truck open.
    _s.app.register_command("truck_swing", on([](MainTruck& t, const engine::json& r) {
                                TruckDoors* d = t.doors();
                                if (!d) return false;
                                d->swing(int(js::integer(r, "side", 1)));
                                return true;
                            }));
    // {"cmd": "truck_lamps", "kind": "head", "energy": 2}: lights one kind of lamp.
    _s.app.register_command("truck_lamps",
                            on([](MainTruck& t, const engine::json& r) { return t._lamps(r); }));
    // {"cmd": "cabin", "state": {...}, "steps": 60}: animates the cab once per fixed step.
    _s.app.register_command(
        "cabin", on([](MainTruck& t, const engine::json& r) {
            if (!t._model.get()) return false;
            t._cabin_state = CabinState::from_json(js::obj(r, "state"));
            // Clamped as a long long before it is narrowed to int. A new command replaces the
            // steps left from the last one, so 0 stores the state and stops a run in progress.
            t._cabin_steps = int(std::clamp<long long>(js::integer(r, "steps", 1), 0, 100000));
            return true;
        }));
}

bool MainTruck::_camera(const engine::json& r) {
    // Ending the view succeeds even when none is on, but the scene's camera is restored only if
    // there was a free one to end.
    if (js::boolean(r, "off", false)) {
        if (_free_cam) {
            _free_cam->queue_free();
            _free_cam = nullptr;
            if (_restore_camera) _restore_camera();
        }
        return true;
    }
    std::optional<glm::vec3> pos = vec3_of(js::get(r, "pos")), at = vec3_of(js::get(r, "at"));
    // Checked before a camera is made or moved, so a refused request leaves the view as it was.
    // Points that coincide would leave no direction to normalize below.
    if (!pos || !at || glm::length(*at - *pos) < 1e-4f) {
        log_warn("truck", "camera: \"pos\" and \"at\" must be two different [x, y, z]");
        return false;
    }
    // One camera serves until "off". Later requests only move it, so "fov" counts on the request
    // that creates it.
    if (!_free_cam) {
        render::CameraDesc d;
        d.fov_y_deg = float(js::num(r, "fov", 60.0));
        d.far = 600.0f;
        d.near = 0.03f;
        _free_cam = make_child<render::Camera3D>(_s.app.render_world(), d, "FreeCamera");
    }
    glm::vec3 up(0, 1, 0);
    // lookAt cannot form its axes when the view runs parallel to up. Within about 2.6 degrees of
    // straight up or down, z takes the place of y.
    if (std::abs(glm::dot(glm::normalize(*at - *pos), up)) > 0.999f) up = {0, 0, 1};
    // lookAt maps the world into the camera's space, while the node wants the camera's place in
    // the world, hence the inverse.
    _free_cam->set_global_transform(glm::inverse(glm::lookAt(*pos, *at, up)));
    _free_cam->make_current();
    return true;
}

bool MainTruck::_lamps(const engine::json& r) {
    Node3D* m = _model.get();
    if (!m) return false;
    const std::string kind = js::str(r, "kind");
    const float energy = float(js::num(r, "energy", 1.0));
    int lit = 0;
    walk(*m, [&](engine::Node& n) {
        auto* mesh = dynamic_cast<engine::assets::ModelNode*>(&n);
        // A prefix test closed by an underscore: kind "head" fits "lamp_head_l" but not
        // "lamp_header_l".
        if (!mesh || n.name().rfind("lamp_" + kind + "_", 0) != 0) return;
        if (render::MaterialRef mat = mesh->surface_material(0)) {
            mat->emission_energy = energy;
            ++lit;
        }
    });
    // Fails when no lamp of this kind has a material to change.
    return lit > 0;
}

// The keys depend on what exists: without a model there are only "model" and the doors' own
// entries, and without a cab interior there is no "cabin".
engine::json MainTruck::dump() const {
    engine::json j = engine::json::object();
    Node3D* m = _model.get();
    j["model"] = m != nullptr;
    if (TruckDoors* d = doors()) j.update(d->dump());
    if (!m) return j;
    engine::json lamps = engine::json::array(), wheels = engine::json::array();
    int merged = 0;
    walk(*m, [&](engine::Node& n) {
        if (n.name().rfind("lamp_", 0) == 0) lamps.push_back(n.name());
        if (n.name() == "merged") ++merged;
    });
    // Wheels are sought among the model's direct children only, unlike the lamps, which may sit at
    // any depth.
    for (size_t i = 0; i < m->child_count(); ++i)
        if (m->child(i)->name().rfind("wheel_", 0) == 0) wheels.push_back(m->child(i)->name());
    j["lamps"] = lamps;
    j["wheels"] = wheels;
    j["merged"] = merged;
    auto* cab = dynamic_cast<Node3D*>(m->find_child("cabin_interior", false));
    if (!cab) return j;
    engine::json needles = engine::json::object();
    for (const char* n : {"needle_speed", "needle_rpm", "needle_fuel", "needle_temp"})
        needles[n] = angle_z(dynamic_cast<Node3D*>(cab->get_node(std::string("gauges/") + n)));
    // A path that leads to no label gives null, which keeps it apart from a label with empty text.
    auto text = [&](const char* path) {
        auto* l = dynamic_cast<render::Label3D*>(cab->get_node(path));
        return l ? engine::json(l->text()) : engine::json(nullptr);
    };
    auto* crack = dynamic_cast<Node3D*>(cab->get_node("ws_crack"));
    auto* rain = dynamic_cast<engine::assets::ModelNode*>(cab->get_node("ws_rain"));
    render::MaterialRef rain_mat = rain ? rain->surface_material(0) : nullptr;
    j["cabin"] = {{"needles", needles},
                  {"lcd_odo", text("gauges/lcd_odo")},
                  {"lcd_gear", text("gauges/lcd_gear")},
                  {"radio", text("radio_txt")},
                  {"crack", crack && crack->is_visible()},
                  {"rain", rain && rain->is_visible()},
                  {"rain_opacity", rain_mat ? rain_mat->albedo.a : 0.0f}};
    return j;
}

}  // namespace game
