/*
 * Builds a chain of capsule bodies from a skeleton and switches it between following the animation
 * and being simulated. The constructor makes bodies and joints in bone order and records how each
 * bone sits in its body; follow() uses that offset to place bodies from poses, and
 * bone_transform() uses it to read poses back. The _active flag decides which direction applies:
 * follow() does nothing while the ragdoll is active. Bones without a body keep their slot, so bone
 * indices match the description throughout.
 */
#include "engine/physics/ragdoll.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

Ragdoll::Ragdoll(PhysicsWorld& world, const RagdollDesc& desc) : _world(world), _desc(desc) {
    _bones.resize(desc.bones.size());
    for (size_t i = 0; i < desc.bones.size(); ++i) {
        const RagdollBone& b = desc.bones[i];
        Bone& out = _bones[i];
        out.name = b.name;
        glm::vec3 along = b.tail - b.head;
        float len = glm::length(along);
        // Written as !(x > limit) so that NaN is refused too.
        if (!is_finite(b.head) || !is_finite(b.tail) || !(len > 1e-4f) || !(b.radius > 0.0f)) {
            log_warn("physics", "ragdoll bone '%s' refused: no length or radius", b.name.c_str());
            continue;
        }
        glm::vec3 dir = along / len;
        // Keeps the capsule slightly longer than its two caps. A bone of length 0.4 and radius
        // 0.05 gets a half height of 0.2 - 0.05 = 0.15; one of length 0.08 is stretched to 0.1025
        // and gets 0.00125.
        float height = std::max(len, b.radius * 2.05f);
        BodyDesc bd;
        bd.motion = Motion::dynamic;
        // The body sits at the middle of the bone, and its rotation takes +Y, the capsule's axis,
        // onto the bone's direction.
        bd.transform = {b.head + dir * (len * 0.5f),
                        glm::rotation(glm::vec3(0.0f, 1.0f, 0.0f), dir)};
        bd.shapes.push_back(ShapeDesc::capsule(b.radius, std::max(0.0f, height * 0.5f - b.radius)));
        bd.mass = std::max(0.05f, b.mass);
        bd.layer = 0;
        bd.mask = 0;
        bd.settings.friction = desc.friction;
        bd.settings.linear_damping = desc.linear_damping;
        bd.settings.angular_damping = desc.angular_damping;
        bd.user_id = desc.user_id;
        bd.user_ptr = desc.user_ptr;
        out.body = _world.add_body(bd);
        if (out.body == BodyId::none) continue;
        Transform bone_xf{b.head, glm::normalize(b.rotation)};
        out.bone_in_body = bd.transform.inverse() * bone_xf;

        int p = b.parent;
        // A parent must come earlier in the list, so its body already exists. Otherwise the bone
        // keeps its body but hangs free, with no joint.
        if (p < 0 || p >= static_cast<int>(i) || _bones[p].body == BodyId::none) continue;
        out.parent = p;
        JointDesc j;
        j.a = _bones[p].body;
        j.b = out.body;
        j.anchor = b.head;
        if (b.joint == JointType::hinge) {
            j.type = JointType::hinge;
            j.axis = b.hinge_axis;
            j.lower = b.hinge_lower;
            j.upper = b.hinge_upper;
        } else {
            j.type = JointType::cone_twist;
            j.axis = dir;
            j.swing1 = b.swing;
            j.swing2 = b.swing;
            j.twist = b.twist;
        }
        out.joint = _world.add_joint(j);
        // The head is stored in both bodies' frames, so joint_separation() can later measure how
        // far the two copies have drifted apart.
        out.anchor_in_parent = _world.transform(j.a).inverse().apply(b.head);
        out.anchor_in_self = bd.transform.inverse().apply(b.head);
    }
    // Start inactive: kinematic and out of every collision.
    for (Bone& b : _bones)
        if (b.body != BodyId::none) _world.set_motion(b.body, Motion::kinematic);
}

Ragdoll::~Ragdoll() {
    // All joints go before the first body, so no body is removed while a joint still refers to it.
    for (Bone& b : _bones) _world.remove_joint(b.joint);
    for (Bone& b : _bones) _world.remove_body(b.body);
}

void Ragdoll::activate(const glm::vec3& velocity) {
    if (_active) return;
    _active = true;
    // A velocity that is not finite is replaced by rest, so it cannot spread through the
    // simulation.
    glm::vec3 v = is_finite(velocity) ? velocity : glm::vec3(0.0f);
    for (Bone& b : _bones) {
        if (b.body == BodyId::none) continue;
        _world.set_motion(b.body, Motion::dynamic);
        _world.set_collision(b.body, _collide ? _desc.layer : 0, _desc.mask);
        _world.set_linear_velocity(b.body, v);
        _world.wake(b.body);
    }
}

void Ragdoll::deactivate() {
    if (!_active) return;
    _active = false;
    for (Bone& b : _bones) {
        if (b.body == BodyId::none) continue;
        _world.set_motion(b.body, Motion::kinematic);
        _world.set_collision(b.body, 0, 0);
    }
}

void Ragdoll::follow(const std::vector<Transform>& bone_poses) {
    if (_active) return;
    size_t n = std::min(bone_poses.size(), _bones.size());
    // Inverts bone = body * bone_in_body. If the bone's origin lies 0.2 below the body's centre
    // with equal axes, a pose at y = 1 puts the body at y = 1.2. Surplus poses, or bones without a
    // pose, are left alone.
    for (size_t i = 0; i < n; ++i)
        if (_bones[i].body != BodyId::none)
            _world.set_kinematic_target(_bones[i].body,
                                        bone_poses[i] * _bones[i].bone_in_body.inverse());
}

void Ragdoll::set_collide(bool on) {
    // Remembered even while inactive; activate() then applies it.
    _collide = on;
    if (!_active) return;
    for (Bone& b : _bones)
        if (b.body != BodyId::none) _world.set_collision(b.body, on ? _desc.layer : 0, _desc.mask);
}

int Ragdoll::find(const std::string& name) const {
    // With duplicate names the first bone that has a body wins.
    for (size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].name == name && _bones[i].body != BodyId::none) return static_cast<int>(i);
    return -1;
}

BodyId Ragdoll::body(int bone) const {
    if (bone < 0 || bone >= bone_count()) return BodyId::none;
    return _bones[bone].body;
}

Transform Ragdoll::bone_transform(int bone) const {
    // A bad index and a bone without a body both give a default Transform; check body() to tell
    // that from a real pose.
    if (bone < 0 || bone >= bone_count() || _bones[bone].body == BodyId::none) return {};
    return _world.transform(_bones[bone].body) * _bones[bone].bone_in_body;
}

Transform Ragdoll::blended_bone_transform(int bone, const Transform& animated, float weight) const {
    Transform sim = bone_transform(bone);
    // A NaN or infinite weight counts as 0, the simulated pose.
    float t = std::clamp(std::isfinite(weight) ? weight : 0.0f, 0.0f, 1.0f);
    return {glm::mix(sim.position, animated.position, t),
            glm::slerp(sim.rotation, animated.rotation, t)};
}

float Ragdoll::max_speed() const {
    float best = 0.0f;
    for (const Bone& b : _bones)
        if (b.body != BodyId::none)
            best = std::max(best, glm::length(_world.linear_velocity(b.body)));
    return best;
}

float Ragdoll::joint_separation() const {
    float worst = 0.0f;
    for (const Bone& b : _bones) {
        // A bone has a joint only if its parent passed the constructor's checks, so b.parent is a
        // valid index below.
        if (b.joint == JointId::none) continue;
        glm::vec3 from_parent = _world.transform(_bones[b.parent].body).apply(b.anchor_in_parent);
        glm::vec3 from_self = _world.transform(b.body).apply(b.anchor_in_self);
        worst = std::max(worst, glm::length(from_parent - from_self));
    }
    return worst;
}

}  // namespace engine::physics
