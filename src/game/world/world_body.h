#pragma once
#include <string>

#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"

namespace game {

class PhysicsSpace;

// A physics body of the world as a scene node: the collider node that the picker reads (its
// metas name the owner) and, for a kinematic body, the handle its fixture moves. Owns its
// body: freeing the node removes the body from the world and from the space's registry, so
// the physics world must outlive it.
class WorldBody : public engine::Node3D {
public:
    WorldBody(std::string name, PhysicsSpace& space, engine::physics::BodyId id);
    ~WorldBody() override;

    engine::physics::BodyId id() const { return _id; }
    PhysicsSpace& space() const { return _space; }
    bool is_kinematic() const;

    // Places a kinematic body (reached during the next physics step, pushing what it meets)
    // and this node with it; teleports any other body.
    void set_pose(const glm::vec3& position, const glm::quat& rotation);
    engine::physics::Transform pose() const;

private:
    PhysicsSpace& _space;
    engine::physics::BodyId _id;
};

// An interaction area attached to a mesh node (a child named "hit"): a trigger box on the
// interaction layer that follows its node. Carries the metas "owner_id", "hitbox" and "mesh".
class HitArea : public engine::Node3D {
public:
    HitArea(PhysicsSpace& space, engine::physics::BodyId id, const glm::vec3& center,
            const glm::vec3& half);
    ~HitArea() override;

    engine::physics::BodyId id() const { return _id; }
    const glm::vec3& center() const { return _center; }  // in the mesh node's coordinates
    const glm::vec3& half() const { return _half; }
    // Moves the area to where its node now is (cheap when nothing moved).
    void sync();
    // Off every collision layer for good: rays no longer find it.
    void disable();
    bool is_disabled() const { return _disabled; }
    void fixed_update(double) override { sync(); }

private:
    PhysicsSpace& _space;
    engine::physics::BodyId _id;
    glm::vec3 _center, _half;
    uint64_t _synced_version = 0;
    bool _disabled = false;
};

}  // namespace game
