#pragma once
#include <string>
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine::physics {

class PhysicsWorld;

// One bone of a ragdoll, in its pose at build time (world space).
struct RagdollBone {
    std::string name;
    int parent = -1;       // index of an earlier bone, or -1 for the root
    glm::vec3 head{0.0f};  // the joint to the parent sits here
    glm::vec3 tail{0.0f, 0.25f, 0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // the skeleton bone's world rotation
    float radius = 0.05f;
    float mass = 1.0f;
    JointType joint = JointType::cone_twist;  // to the parent: cone_twist or hinge
    glm::vec3 hinge_axis{1.0f, 0.0f, 0.0f};   // world, for a hinge
    float hinge_lower = -0.1f;
    float hinge_upper = 2.2f;
    float swing = 0.7f;  // cone half angle
    float twist = 0.4f;
};

struct RagdollDesc {
    std::vector<RagdollBone> bones;
    uint32_t layer = 64;
    uint32_t mask = 29;
    float friction = 0.8f;
    float linear_damping = 0.15f;
    float angular_damping = 1.5f;
    uint64_t user_id = 0;
    void* user_ptr = nullptr;
};

// Capsule bodies joined at the bones. Inactive, the bodies follow the animation (kinematic,
// taking no part in collisions); active, they fall and the skeleton reads them back. A bone
// whose head and tail coincide (or with a bad parent index) gets no body; its index stays.
// The world must outlive the ragdoll; the destructor removes its bodies and joints.
class Ragdoll {
public:
    Ragdoll(PhysicsWorld& world, const RagdollDesc& desc);
    ~Ragdoll();
    Ragdoll(const Ragdoll&) = delete;
    Ragdoll& operator=(const Ragdoll&) = delete;

    void activate(const glm::vec3& velocity);  // already active: nothing
    void deactivate();                         // inactive: nothing
    bool is_active() const { return _active; }
    // Inactive: places each bone's body from the animated bone poses (one per bone, world).
    void follow(const std::vector<Transform>& bone_poses);
    void set_collide(bool on);  // active bones on their layer, or on none

    int bone_count() const { return static_cast<int>(_bones.size()); }
    int find(const std::string& name) const;  // -1 when absent or without a body
    BodyId body(int bone) const;
    // The bone's world transform (origin at its head) as its body has it now.
    Transform bone_transform(int bone) const;
    // Between the simulated pose (weight 0) and the animated one (weight 1), for blending back.
    Transform blended_bone_transform(int bone, const Transform& animated, float weight) const;
    float max_speed() const;         // of the fastest bone, m/s
    float joint_separation() const;  // largest gap between the two halves of a joint, metres

private:
    struct Bone {
        BodyId body = BodyId::none;
        Transform bone_in_body;  // the bone's frame in its body's frame
        int parent = -1;
        JointId joint = JointId::none;
        glm::vec3 anchor_in_parent{0.0f};
        glm::vec3 anchor_in_self{0.0f};
        std::string name;
    };

    PhysicsWorld& _world;
    RagdollDesc _desc;
    std::vector<Bone> _bones;
    bool _active = false;
    bool _collide = true;
};

}  // namespace engine::physics
