/*
 * Puts the day's cargo in the yard as props and works the parked truck's rear doors. setup_model
 * hands over the door controller and makes the gate body and the aimable area; until then the
 * prompt is empty and interact refuses. After that, interact toggles the doors and frame_update
 * moves them. The physics bodies made here belong to the truck and go with it, while the spawned
 * props are only returned to the caller.
 */
#include "game/props/yard_truck.h"

#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/phys.h"
#include "game/props/prop.h"

namespace game {

namespace phys = engine::physics;

YardTruck::YardTruck(PropEnv& env) : engine::Node3D("Truck"), _env(env) {
    // The doors move in frame_update; nothing here needs the fixed step.
    set_fixed_processing(false);
}

YardTruck::~YardTruck() {
    for (phys::BodyId b : {_gate, _hit_area}) {
        if (b == phys::BodyId::none) continue;
        if (_env.bodies) _env.bodies->remove_body(b);
        _env.physics.remove_body(b);
    }
    for (phys::BodyId b : _bodies) _env.physics.remove_body(b);
}

void YardTruck::frame_update(double dt) {
    if (_doors) _doors->update(dt);
}

std::vector<Prop*> YardTruck::load_cargo(bool only_cargo) {
    std::vector<Prop*> made;
    // Row heights are relative to `base`: the bed floor for cargo, zero for the ground. A sofa row
    // of 0.45 thus spawns at floor_y + 0.45.
    auto run = [&](const CargoRow& row, float base) {
        PropSpawnOpts o;
        o.yaw = row.yaw;
        Prop* p = Prop::spawn(_env, row.id, {row.x, base + row.height, row.z}, o);
        if (p) made.push_back(p);
    };
    for (const CargoRow& r : CARGO) run(r, L::TRUCK.floor_y);
    if (!only_cargo)
        for (const CargoRow& r : GROUND) run(r, 0.0f);
    // The immunity is set, not raised: the cargo settles without harm.
    for (Prop* p : made) p->safe_until = _env.game.time + CARGO_SAFE_SECS;
    return made;
}

void YardTruck::setup_model(std::unique_ptr<CargoDoors> doors) {
    // A null controller or a second call changes nothing; a second controller is destroyed on
    // return.
    if (_doors || !doors) return;
    _doors = std::move(doors);

    // The body is added without shapes and its id is then handed to the door controller, together
    // with the truck's x.
    phys::BodyDesc gate;
    gate.motion = phys::Motion::fixed;
    auto world = Phys::group("world");
    gate.layer = world->layer;
    gate.mask = world->mask;
    _gate = _env.physics.add_body(gate);
    _doors->make_gate(_gate, {L::TRUCK.x, 0.0f, 0.0f});

    // The hit area: on the interaction layer, no mask, its node naming this truck, and
    // always pickable whatever is visible.
    _hit_node = make_child<engine::Node3D>("TruckHit");
    _hit_node->set_meta(meta::OWNER_OBJ, ObjRef(this));
    _hit_node->set_meta(meta::HITBOX, true);
    // With HIT_HALF this box is 2.2 m wide, reaches from 0.25 m below the bed floor to 1.55 m
    // above it, and ends 0.05 m behind the rear edge. Smaller z is further behind the truck.
    glm::vec3 center(L::TRUCK.x, L::TRUCK.floor_y + 0.65f, L::TRUCK.rear_z - 0.2f);
    _hit_node->set_position(center);
    phys::AreaDesc area;
    area.transform.position = center;
    area.shapes.push_back(phys::ShapeDesc::box(HIT_HALF));
    area.layer = Phys::INTERACT;
    area.mask = 0;
    _hit_area = _env.physics.add_area(area);
    if (_env.bodies && _hit_area != phys::BodyId::none)
        _env.bodies->add_body(_hit_area, *_hit_node);
}

// The bed floor's top lies exactly at floor_y and the roof's underside at floor_y + 2.3, where the
// walls end. The side walls are 0.1 m thick around x ± 1.2, leaving 2.3 m between them. No box
// closes the rear.
std::vector<StandInBox> YardTruck::stand_in_colliders() {
    const float x = L::TRUCK.x, fy = L::TRUCK.floor_y, rz = L::TRUCK.rear_z;
    const float box_len = 6.6f, front_z = rz + box_len, mid_z = rz + box_len * 0.5f;
    const float half_w = 1.2f, wall_h = 2.3f;
    return {
        {{x, fy - 0.1f, mid_z}, {half_w, 0.1f, box_len * 0.5f}},  // bed floor
        {{x - half_w, fy + wall_h * 0.5f, mid_z}, {0.05f, wall_h * 0.5f, box_len * 0.5f}},
        {{x + half_w, fy + wall_h * 0.5f, mid_z}, {0.05f, wall_h * 0.5f, box_len * 0.5f}},
        {{x, fy + wall_h * 0.5f, front_z}, {half_w, wall_h * 0.5f, 0.05f}},          // front wall
        {{x, fy + wall_h + 0.05f, mid_z}, {half_w + 0.05f, 0.05f, box_len * 0.5f}},  // roof
        {{x, 0.55f, L::TRUCK.z}, {0.9f, 0.2f, 4.4f}},                                // chassis
        {{x, 1.45f, front_z + 1.05f}, {half_w, 1.0f, 1.0f}},                         // cab
    };
}

void YardTruck::build_stand_in() {
    if (!_bodies.empty()) return;
    auto world = Phys::group("world");
    for (const StandInBox& c : stand_in_colliders()) {
        phys::BodyDesc d;
        d.motion = phys::Motion::fixed;
        d.transform.position = c.center;
        d.shapes.push_back(phys::ShapeDesc::box(c.half));
        d.layer = world->layer;
        d.mask = world->mask;
        d.settings.friction = 0.8f;
        _bodies.push_back(_env.physics.add_body(d));
    }
}

std::vector<PromptEntry> YardTruck::get_prompt() {
    if (!_doors) return {};
    // The text names what the key will do next, not the present state.
    return {{"E", _env.game.t(_doors->is_open() ? "prologue.foot.closeCargo"
                                                : "prologue.foot.openCargo")}};
}

bool YardTruck::interact(const std::string& kind) {
    if (!_doors || kind != "use") return false;
    _doors->toggle();
    return true;
}

}  // namespace game
