/*
 * Gives a resident its presence in the physics world: an optional kinematic capsule for collisions
 * and a box area for interaction, each registered with a marker node that leads back to the owner.
 * The constructor creates both, place() moves them with the resident, and the destructor takes
 * them out again. Without a space the calls do nothing; a given space must outlive the object.
 */
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_world.h"
#include "game/core/phys.h"
#include "game/npc/town_views.h"
#include "game/world/physics_space.h"

namespace game {

namespace ep = engine::physics;

namespace {

// A collider node for the picker: carries the view as "owner_obj".
engine::Node3D* marker(engine::Node3D& owner, const char* name, bool hitbox) {
    auto* node = owner.make_child<engine::Node3D>(name);
    node->set_meta(meta::OWNER_OBJ, ObjRef(&owner));
    if (hitbox) node->set_meta(meta::HITBOX, true);
    return node;
}

}  // namespace

TownBodies::TownBodies(engine::Node3D& owner, PhysicsSpace* space, float radius, float height,
                       float center, const glm::vec3& hit_half, float hit_center, bool capsule)
    : _space(space), _center(center), _hit_center(hit_center) {
    if (!space) return;
    ep::PhysicsWorld& w = space->world();
    const glm::vec3 at = owner.position();
    if (capsule) {
        ep::BodyDesc b;
        b.motion = ep::Motion::kinematic;
        b.transform.position = at + glm::vec3(0, center, 0);
        // The radius is taken off half the height because the round ends add it back: height 1.8
        // and radius 0.3 give 0.6. A height below two radii is clamped to 0.
        b.shapes.push_back(ep::ShapeDesc::capsule(radius, std::max(0.0f, height * 0.5f - radius)));
        const CollisionGroup npc = *Phys::group("npc");
        b.layer = npc.layer;
        b.mask = npc.mask;
        _body = w.add_body(b);
        space->register_body(_body, marker(owner, "body", false));
    }
    ep::AreaDesc a;
    a.transform.position = at + glm::vec3(0, hit_center, 0);
    a.shapes.push_back(ep::ShapeDesc::box(hit_half));
    a.layer = Phys::INTERACT;
    a.mask = 0;
    _hit = w.add_area(a);
    space->register_body(_hit, marker(owner, "hitbox", true));
}

TownBodies::~TownBodies() {
    if (!_space) return;
    for (ep::BodyId id : {_body, _hit})
        if (id != ep::BodyId::none) {
            // Unregistered while the id still names an existing body, then removed from the world.
            _space->unregister_body(id);
            _space->world().remove_body(id);
        }
}

void TownBodies::place(const glm::vec3& feet, float yaw) {
    if (!_space) return;
    // A resident standing or sitting still leaves its bodies be: every move costs the
    // broadphase an update.
    if (_placed && glm::distance(feet, _feet) < 1e-4f && std::abs(yaw - _yaw) < 1e-4f) return;
    _placed = true;
    _feet = feet;
    _yaw = yaw;
    const glm::quat q = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    if (_body != ep::BodyId::none)
        _space->world().set_kinematic_target(_body, {feet + glm::vec3(0, _center, 0), q});
    _space->world().set_transform(_hit, {feet + glm::vec3(0, _hit_center, 0), q});
}

// Moves the hitbox alone, without rotation. Clearing _placed makes the next place() go through
// even at unchanged feet; otherwise its early return would leave the hitbox here.
void TownBodies::place_hitbox(const glm::vec3& at) {
    _placed = false;
    if (_space) _space->world().set_transform(_hit, {at, glm::quat(1, 0, 0, 0)});
}

void TownBodies::set_body_layer(bool on) {
    if (!_space || _body == ep::BodyId::none) return;
    ep::PhysicsWorld& w = _space->world();
    const uint32_t want = on ? Phys::NPC : 0u;
    // Only the layer changes and the mask is kept. The comparison spares the world a call when
    // nothing differs.
    if (w.layer(_body) != want) w.set_collision(_body, want, w.mask(_body));
}

void TownBodies::set_hitbox_layer(bool on) {
    if (!_space) return;
    _space->world().set_collision(_hit, on ? Phys::INTERACT : 0u, 0u);
}

}  // namespace game
