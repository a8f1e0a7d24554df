#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine::physics {

namespace detail {
struct WorldImpl;
}

// One rigid-body world per game instance, stepped at a fixed rate by its owner. Bodies,
// areas and joints are made from description structs and addressed by ids; an unknown or
// removed id is a no-op (getters give zero values). Bad descriptions are refused with a
// warning and give `BodyId::none`. Same calls in the same order give bit-identical states.
class PhysicsWorld {
public:
    static constexpr double FIXED_DT = 1.0 / 60.0;

    explicit PhysicsWorld(const WorldConfig& config = {});
    ~PhysicsWorld();  // removes joints, then bodies, then the world
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One step of dt seconds (normally FIXED_DT): kinematic targets are reached, contacts
    // and area events of this step replace those of the last. dt <= 0 or NaN: nothing.
    void step(double dt);
    uint64_t step_count() const;
    // Grows with every change to what does not move by itself: a body or shape added,
    // removed or enabled, a teleport, a change of motion or collision. Equal revisions and no
    // moving body nearby (below) mean the world around a point is as it was.
    uint64_t layout_revision() const;
    // Whether a body that the mask meets, other than `exclude`, may move inside the box: a
    // kinematic one, or a dynamic one that is awake. Areas are left out. A sleeping body
    // counts as still: the steps before its sleep were slower than its sleeping thresholds.
    bool has_moving_bodies(const glm::vec3& lo, const glm::vec3& hi, uint32_t mask,
                           BodyId exclude = BodyId::none) const;
    glm::vec3 gravity() const;
    void set_gravity(const glm::vec3& g);
    // Hash of every body's id, motion, transform and velocities, in id order.
    uint64_t state_hash() const;
    int body_count() const;

    BodyId add_body(const BodyDesc& desc);
    BodyId add_area(const AreaDesc& desc);
    void remove_body(BodyId id);  // also its joints; twice: harmless
    bool has_body(BodyId id) const;
    bool is_area(BodyId id) const;

    // Adds a shape at its `local` placement; returns its index in the body, or -1 when
    // refused (bad shape, unknown body, a triangle mesh on a body that is not fixed).
    int add_shape(BodyId id, const ShapeDesc& shape);
    int shape_count(BodyId id) const;
    // A disabled shape takes no part in collisions or queries; indices stay the same.
    void set_shape_enabled(BodyId id, int shape, bool enabled);
    bool is_shape_enabled(BodyId id, int shape) const;

    Transform transform(BodyId id) const;                // of the body's origin
    void set_transform(BodyId id, const Transform& xf);  // a teleport: gives no velocity
    // Kinematic bodies: reach xf during the next step, with the velocity that move implies,
    // so that dynamic bodies they touch are pushed or carried. Queries see the current
    // transform until that step. On other bodies it is a teleport.
    void set_kinematic_target(BodyId id, const Transform& xf);
    Motion motion(BodyId id) const;
    // Freezes (fixed or kinematic) or frees (dynamic) a body; velocities are zeroed when
    // frozen. A body holding a triangle mesh cannot become dynamic.
    void set_motion(BodyId id, Motion motion);
    uint32_t layer(BodyId id) const;
    uint32_t mask(BodyId id) const;
    void set_collision(BodyId id, uint32_t layer, uint32_t mask);
    BodySettings settings(BodyId id) const;
    void set_settings(BodyId id, const BodySettings& settings);
    float mass(BodyId id) const;                // 0 unless dynamic
    glm::vec3 center_of_mass(BodyId id) const;  // world position
    uint64_t user_id(BodyId id) const;
    void* user_ptr(BodyId id) const;

    glm::vec3 linear_velocity(BodyId id) const;
    glm::vec3 angular_velocity(BodyId id) const;
    glm::vec3 velocity_at(BodyId id, const glm::vec3& world_point) const;
    void set_linear_velocity(BodyId id, const glm::vec3& v);
    void set_angular_velocity(BodyId id, const glm::vec3& w);
    // Dynamic bodies only; offset: from the centre of mass, in world axes. Wakes the body.
    void apply_impulse(BodyId id, const glm::vec3& impulse,
                       const glm::vec3& offset = glm::vec3(0.0f));
    // Acts during the next step only.
    void apply_force(BodyId id, const glm::vec3& force, const glm::vec3& offset = glm::vec3(0.0f));
    bool is_sleeping(BodyId id) const;
    void wake(BodyId id);

    // Keeps at most max_contacts contact reports per step for this body (0 turns them off).
    void set_contact_reports(BodyId id, int max_contacts);
    const std::vector<ContactReport>& contacts(BodyId id) const;  // of the last step
    const std::vector<AreaEvent>& area_events() const;            // of the last step
    std::vector<BodyId> overlapping_bodies(BodyId area) const;    // as of the last step
    bool point_in_area(BodyId area, const glm::vec3& point) const;

    std::optional<RayHit> ray_cast(const RayQuery& q) const;        // closest hit
    std::vector<RayHit> ray_cast_all(const RayQuery& q) const;      // every hit, nearest first
    std::optional<SweepHit> cast_shape(const ShapeQuery& q) const;  // first hit along motion
    std::vector<OverlapHit> overlap(const ShapeQuery& q) const;

    // Refused (none) when a body is unknown or not in the world, or both are `none`.
    JointId add_joint(const JointDesc& desc);
    void remove_joint(JointId id);
    bool has_joint(JointId id) const;
    void set_hinge_motor(JointId id, bool on, float speed, float max_impulse);

    detail::WorldImpl& impl() { return *_impl; }  // for the physics folder's own classes
    const detail::WorldImpl& impl() const { return *_impl; }

private:
    std::unique_ptr<detail::WorldImpl> _impl;
};

}  // namespace engine::physics
