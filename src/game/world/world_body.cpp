/*
 * Ties physics bodies to scene nodes. WorldBody takes its first pose from the body and then drives
 * it through set_pose(), while HitArea pushes its node's transform into the body on sync(). Both
 * register on construction and leave the registry before removing the body.
 */
#include "game/world/world_body.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/physics_world.h"
#include "game/world/physics_space.h"

namespace game {

using engine::physics::BodyId;
using engine::physics::Motion;
using engine::physics::Transform;

WorldBody::WorldBody(std::string name, PhysicsSpace& space, BodyId id)
    : Node3D(std::move(name)), _space(space), _id(id) {
    const Transform t = space.world().transform(id);
    set_position(t.position);
    set_rotation(t.rotation);
    space.register_body(id, this);
}

WorldBody::~WorldBody() {
    _space.unregister_body(_id);
    _space.world().remove_body(_id);
}

bool WorldBody::is_kinematic() const {
    return _space.world().motion(_id) == Motion::kinematic;
}

void WorldBody::set_pose(const glm::vec3& position, const glm::quat& rotation) {
    // The node jumps to the new pose at once, while a kinematic body gets there only in the
    // physics step.
    if (is_kinematic())
        _space.world().set_kinematic_target(_id, {position, rotation});
    else
        _space.world().set_transform(_id, {position, rotation});
    // Most callers pose a body every step whether it moved or not: the node's transform is
    // worked out again only when it changes.
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    if (m != global_transform()) set_global_transform(m);
}

Transform WorldBody::pose() const {
    return _space.world().transform(_id);
}

HitArea::HitArea(PhysicsSpace& space, BodyId id, const glm::vec3& center, const glm::vec3& half)
    : Node3D("hit"), _space(space), _id(id), _center(center), _half(half) {
    space.register_body(id, this);
}

HitArea::~HitArea() {
    _space.unregister_body(_id);
    _space.world().remove_body(_id);
}

void HitArea::sync() {
    const uint64_t v = transform_version();
    if (v == _synced_version) return;
    _synced_version = v;
    const glm::mat4& m = global_transform();
    glm::mat3 r(m);
    // Dividing out the scale leaves the pure rotation quat_cast needs: a column of length 2
    // becomes length 1, and one near zero is left alone to avoid dividing by zero.
    for (int i = 0; i < 3; ++i) {
        const float len = glm::length(r[i]);
        if (len > 1e-8f) r[i] /= len;
    }
    _space.world().set_transform(_id, {glm::vec3(m[3]), glm::normalize(glm::quat_cast(r))});
}

void HitArea::disable() {
    // The body stays in the world, and sync() still moves it, until the destructor removes it.
    _disabled = true;
    _space.world().set_collision(_id, 0, 0);
}

}  // namespace game
