/*
 * Turns joint descriptions into Bullet constraints and keeps them in the world's joint table,
 * keyed by id. Creation checks both bodies, builds one world frame at the anchor, expresses it in
 * each body's space and hands both local frames to the constraint. The finished record owns the
 * constraint, while the Bullet world holds only a raw pointer to it. Later calls find the joint by
 * its id, and the motor call does nothing for an id that is not in the table.
 */
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine::physics {

using detail::BodyRec;
using detail::JointRec;
using detail::to_bt;
using detail::to_glm;

namespace {

// A world frame at the anchor whose `axis_column` axis is the joint axis.
btTransform joint_frame(const glm::vec3& anchor, glm::vec3 axis, int axis_column) {
    float len = glm::length(axis);
    axis = len > 1e-6f ? axis / len : glm::vec3(0.0f, 1.0f, 0.0f);
    // The helper vector must not be nearly parallel to the axis, or the cross product would shrink
    // towards zero and could not be normalized. With axis (0,1,0) in column 2, ref is X, u is Z
    // and v is X, so the columns are Z, X, Y: still right-handed.
    glm::vec3 ref =
        std::abs(axis.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    glm::vec3 u = glm::normalize(glm::cross(ref, axis));
    glm::vec3 v = glm::cross(axis, u);
    glm::vec3 cols[3];
    cols[axis_column] = axis;
    cols[(axis_column + 1) % 3] = u;
    cols[(axis_column + 2) % 3] = v;
    // btMatrix3x3 takes its numbers row by row, so each column vector is spread over three rows.
    btMatrix3x3 basis(cols[0].x, cols[1].x, cols[2].x, cols[0].y, cols[1].y, cols[2].y, cols[0].z,
                      cols[1].z, cols[2].z);
    return btTransform(basis, to_bt(anchor));
}

}  // namespace

JointId PhysicsWorld::add_joint(const JointDesc& in) {
    auto& w = *_impl;
    JointDesc d = in;
    // A lone body always ends up in `a`, so below only `b` can stand for the world.
    if (d.a == BodyId::none) std::swap(d.a, d.b);
    BodyRec* a = w.find(d.a);
    BodyRec* b = d.b == BodyId::none ? nullptr : w.find(d.b);
    if (!a || (d.b != BodyId::none && !b) || a == b || a->area || (b && b->area) || !a->in_world ||
        (b && !b->in_world)) {
        log_warn("physics", "joint refused: unknown, repeated or inactive body");
        return JointId::none;
    }
    if (!detail::is_finite(d.anchor) || !detail::is_finite(d.axis)) {
        log_warn("physics", "joint refused: bad anchor or axis");
        return JointId::none;
    }
    btRigidBody& ra = *a->body;
    btRigidBody& rb = b ? *b->body : *w.fixed_body;
    // Bullet's hinge turns about its frame's Z axis, while the cone-twist twists about X.
    int axis_column = d.type == JointType::hinge ? 2 : 0;
    btTransform world_frame = joint_frame(d.anchor, d.axis, axis_column);
    // Both local frames come from the same world frame, so the joint starts with no error and the
    // bodies' present pose becomes its rest pose.
    btTransform fa = ra.getWorldTransform().inverse() * world_frame;
    btTransform fb = rb.getWorldTransform().inverse() * world_frame;

    std::unique_ptr<btTypedConstraint> c;
    switch (d.type) {
        case JointType::fixed:
            c = std::make_unique<btFixedConstraint>(ra, rb, fa, fb);
            break;
        case JointType::hinge: {
            auto h = std::make_unique<btHingeConstraint>(ra, rb, fa, fb);
            // With lower above upper no limit is set and the hinge turns freely, as with the
            // defaults 1 and -1.
            if (d.lower <= d.upper) h->setLimit(d.lower, d.upper);
            c = std::move(h);
            break;
        }
        case JointType::cone_twist: {
            auto ct = std::make_unique<btConeTwistConstraint>(ra, rb, fa, fb);
            ct->setLimit(d.swing1, d.swing2, d.twist);
            c = std::move(ct);
            break;
        }
        case JointType::six_dof: {
            auto s = std::make_unique<btGeneric6DofSpring2Constraint>(ra, rb, fa, fb);
            s->setLinearLowerLimit(to_bt(d.linear_lower));
            s->setLinearUpperLimit(to_bt(d.linear_upper));
            s->setAngularLowerLimit(to_bt(d.angular_lower));
            s->setAngularUpperLimit(to_bt(d.angular_upper));
            for (int i = 0; i < 3; ++i) {
                // Spring indices 0 to 2 are linear and 3 to 5 angular.
                if (d.linear_stiffness[i] > 0.0f) {
                    s->enableSpring(i, true);
                    s->setStiffness(i, d.linear_stiffness[i]);
                    s->setDamping(i, d.linear_spring_damping[i]);
                }
                if (d.angular_stiffness[i] > 0.0f) {
                    s->enableSpring(i + 3, true);
                    s->setStiffness(i + 3, d.angular_stiffness[i]);
                    s->setDamping(i + 3, d.angular_spring_damping[i]);
                }
            }
            s->setEquilibriumPoint();
            c = std::move(s);
            break;
        }
    }
    auto j = std::make_unique<JointRec>();
    j->id = static_cast<JointId>(w.next_joint++);
    j->type = d.type;
    j->a = d.a;
    j->b = d.b;
    j->constraint = std::move(c);
    // Bullet's flag disables collisions between the linked bodies, hence the negation.
    w.world->addConstraint(j->constraint.get(), !d.collide_connected);
    a->joints.push_back(j->id);
    if (b) b->joints.push_back(j->id);
    // A sleeping body would not respond to the new constraint until something woke it.
    ra.activate(true);
    if (b) rb.activate(true);
    JointId id = j->id;
    w.joints.emplace(static_cast<uint32_t>(id), std::move(j));
    return id;
}

void PhysicsWorld::remove_joint(JointId id) {
    _impl->remove_joint(id);
}

bool PhysicsWorld::has_joint(JointId id) const {
    return _impl->joints.count(static_cast<uint32_t>(id)) != 0;
}

void PhysicsWorld::set_hinge_motor(JointId id, bool on, float speed, float max_impulse) {
    auto it = _impl->joints.find(static_cast<uint32_t>(id));
    // The type check must come before the static_cast below.
    if (it == _impl->joints.end() || it->second->type != JointType::hinge) return;
    if (!std::isfinite(speed) || !std::isfinite(max_impulse)) return;
    auto* h = static_cast<btHingeConstraint*>(it->second->constraint.get());
    h->enableAngularMotor(on, speed, std::max(0.0f, max_impulse));
    h->getRigidBodyA().activate(true);
    h->getRigidBodyB().activate(true);
}

}  // namespace engine::physics
