/*
 * Turns one loading state into motion, collision and sound for the rear doors and ramp, and runs
 * the cab doors on a timer beside it. set_loading stores targets and flags and switches the ramp
 * at once; update then applies the pending gate change, eases the angles toward their targets and
 * gives the slam once the rear leaves are shut. Nodes are held as weak references and fetched
 * again at each use, so parts that have gone are skipped. Sound requests are logged first, then
 * passed on if there is a sound object.
 */
#include "game/world/truck_doors.h"

#include <cmath>

#include "engine/physics/physics_world.h"
#include "game/core/phys.h"
#include "game/world/truck_model.h"

namespace game {

namespace phys = engine::physics;
using engine::Node3D;

namespace {

Node3D* child3d(Node3D& n, const char* name) {
    return dynamic_cast<Node3D*>(n.find_child(name, false));
}

double meta_num(const Node3D& n, const char* key, double def) {
    if (const std::any* a = n.meta(key)) {
        // any_cast needs the exact stored type, so a value set as a float or an int gets its own
        // try; anything else falls back to def.
        if (const double* d = std::any_cast<double>(a)) return *d;
        if (const float* f = std::any_cast<float>(a)) return *f;
        if (const int* i = std::any_cast<int>(a)) return *i;
    }
    return def;
}

}  // namespace

TruckDoors::TruckDoors(Node3D* model, phys::PhysicsWorld* physics,
                       std::unique_ptr<DoorSounds> sounds)
    : _model(model), _physics(physics), _sounds(std::move(sounds)) {
    if (!model) return;
    for (const char* name : {"door_rear_L", "door_rear_R"})
        if (Node3D* pv = child3d(*model, name)) {
            RearDoor d;
            d.pv = engine::WeakRef<Node3D>(pv);
            d.name = name;
            d.yaw = meta_num(*pv, "yaw", 0.0);
            d.dir = meta_num(*pv, "dir", 1.0);
            _rear.push_back(d);
        }
    for (const char* name : {"door_cab_L", "door_cab_R"})
        if (Node3D* pv = child3d(*model, name)) {
            CabDoor d;
            d.pv = engine::WeakRef<Node3D>(pv);
            Node3D* outer = child3d(*pv, "outer");
            d.outer = engine::WeakRef<Node3D>(outer ? outer : pv);
            // The rounded side is the map key that swing looks up, 1 or -1; a pivot without the
            // meta goes in as 1.
            _cab[int(std::lround(meta_num(*pv, "side", 1.0)))] = d;
        }
    _ramp = engine::WeakRef<Node3D>(child3d(*model, "ramp_parts"));
}

TruckDoors::~TruckDoors() = default;

void TruckDoors::make_gate(phys::BodyId body, const glm::vec3& offset) {
    if (!_physics || _gate_shape >= 0 || body == phys::BodyId::none) return;
    phys::ShapeDesc box = phys::ShapeDesc::box({1.15f, 1.08f, 0.04f});
    // The box is given by half extents, so raising its centre 1.08 above the floor (0.95 + 1.08 =
    // 2.03) rests its lower edge on the cargo floor.
    box.local.position = offset + glm::vec3(0, TruckModel::FY + 1.08f, TruckModel::RZ - 0.02f);
    _gate_shape = _physics->add_shape(body, box);
    if (_gate_shape < 0) return;
    _gate_body = body;
    _physics->set_shape_enabled(body, _gate_shape, !_is_open);
}

bool TruckDoors::is_gate_enabled() const {
    return _physics && _gate_shape >= 0 && _physics->is_shape_enabled(_gate_body, _gate_shape);
}

void TruckDoors::set_loading(bool open, bool sound) {
    if (open == _is_open) return;
    _is_open = open;
    for (RearDoor& d : _rear) d.tgt = open ? REAR_MAX : 0.0;
    if (Node3D* r = _ramp.get()) r->set_visible(open);
    // The gate switches at the next update, never in the middle of a physics step.
    _gate_dirty = true;
    // Closing arms the slam that update gives later; reopening before the leaves are shut disarms
    // it.
    _closing = !open;
    if (!sound) return;
    const glm::vec3 pos = rear_world_pos();
    if (_sounds && _sounds->has("truck/rear_doors"))
        _sample("truck/rear_doors", pos, 0.9);
    else if (open)
        _play("creak", {{"pos", {pos.x, pos.y, pos.z}}, {"dur", 0.7}});
}

void TruckDoors::snap() {
    for (RearDoor& d : _rear) {
        d.a = d.tgt;
        _pose(d);
    }
}

void TruckDoors::swing(int side) {
    auto it = _cab.find(side);
    if (it == _cab.end()) return;
    CabDoor& d = it->second;
    d.tgt = CAB_MAX;
    d.t = CAB_OPEN_SECS;
    if (Node3D* o = d.outer.get()) o->set_visible(true);
    if (Node3D* pv = d.pv.get())
        _sample("truck/door_open", pv->global_position() + glm::vec3(0, 1.2f, 0), 0.8);
}

void TruckDoors::update(double dt) {
    if (_gate_dirty) _apply_gate();
    bool all_shut = true;
    for (RearDoor& d : _rear) {
        if (std::abs(d.a - d.tgt) > 0.0005) {
            d.a = Phys::damp(d.a, d.tgt, 5.0, dt);
            // Jumping the last 0.01 rad ends the easing exactly on the target, so a settled door
            // fails the test above and is not posed again.
            if (std::abs(d.a - d.tgt) < 0.01) d.a = d.tgt;
            _pose(d);
        }
        if (d.a > 0.02) all_shut = false;
    }
    // Clearing the flag makes the slam sound once per closing. A leaf counts as shut at 0.02 rad
    // or less, so the sound can come just before it stops.
    if (_closing && all_shut) {
        _closing = false;
        const glm::vec3 pos = rear_world_pos();
        _play("doorClose", {{"pos", {pos.x, pos.y, pos.z}}, {"slam", true}});
    }
    for (auto& [side, d] : _cab) {
        if (d.t > 0.0) {
            d.t -= dt;
            if (d.t <= 0.0) d.tgt = 0.0;
        }
        Node3D* outer = d.outer.get();
        const bool shown = outer && outer->is_visible();
        // A visible outer keeps this branch running even when the angle is already near zero, so
        // the hiding step below is reached.
        if (std::abs(d.a - d.tgt) > 0.0005 || shown) {
            d.a = Phys::damp(d.a, d.tgt, 7.0, dt);
            Node3D* pv = d.pv.get();
            // The side flips the sign so the two doors mirror each other: at 1.15 rad, side 1
            // turns to -1.15 and side -1 to 1.15.
            if (pv) pv->set_rotation_euler({0.0f, float(-side * d.a), 0.0f});
            if (d.tgt == 0.0 && d.a < 0.01 && shown) {
                d.a = 0.0;
                if (pv) pv->set_rotation_euler({0.0f, 0.0f, 0.0f});
                outer->set_visible(false);
                if (pv)
                    _sample("truck/door_close", pv->global_position() + glm::vec3(0, 1.2f, 0), 0.9);
            }
        }
    }
}

glm::vec3 TruckDoors::rear_world_pos() const {
    Node3D* m = _model.get();
    if (!m) return glm::vec3(0.0f);
    return glm::vec3(m->global_transform() *
                     glm::vec4(0.0f, TruckModel::FY + 1.0f, TruckModel::RZ, 1.0f));
}

engine::json TruckDoors::dump() const {
    engine::json rear = engine::json::array();
    for (const RearDoor& d : _rear)
        rear.push_back({{"name", d.name}, {"angle", d.a}, {"target", d.tgt}});
    engine::json cab = engine::json::object();
    for (const auto& [side, d] : _cab) {
        Node3D* o = d.outer.get();
        cab[side > 0 ? "L" : "R"] = {
            {"angle", d.a}, {"timer", d.t}, {"outer", o && o->is_visible()}};
    }
    Node3D* r = _ramp.get();
    // A null ramp or gate means there is none, while false means hidden or disabled.
    return {{"is_open", _is_open},
            {"closing", _closing},
            {"rear", rear},
            {"ramp", r ? engine::json(r->is_visible()) : engine::json(nullptr)},
            {"gate", _gate_shape >= 0 ? engine::json(is_gate_enabled()) : engine::json(nullptr)},
            {"cab", cab},
            {"sounds", _played}};
}

void TruckDoors::_pose(RearDoor& d) {
    // yaw is the closed angle and dir the sense of the swing: yaw 0, a 1.75 and dir -1 give -1.75.
    if (Node3D* pv = d.pv.get()) pv->set_rotation_euler({0.0f, float(d.yaw + d.a * d.dir), 0.0f});
}

void TruckDoors::_apply_gate() {
    _gate_dirty = false;
    if (_physics && _gate_shape >= 0)
        _physics->set_shape_enabled(_gate_body, _gate_shape, !_is_open);
}

void TruckDoors::_sample(const std::string& id, const glm::vec3& pos, double vol) {
    _log(id);
    if (_sounds) _sounds->sample(id, pos, vol);
}

void TruckDoors::_play(const std::string& name, const engine::json& options) {
    _log(name);
    if (_sounds) _sounds->play(name, options);
}

void TruckDoors::_log(const std::string& what) {
    _played.push_back(what);
    // Entries arrive one at a time, so dropping the oldest one is enough to hold the log at 16.
    if (_played.size() > SOUND_LOG) _played.erase(_played.begin());
}

}  // namespace game
