#pragma once
// The humanoid rig of the generated people: 25 bones named "mixamorig" + name, every rest
// rotation the identity (so a bone's local axes are the model's: +x the figure's left, +y up,
// +z forward), arms hanging a little away from the body. Poses are local rotations per bone
// and the hips' position; clips are poses sampled from functions of time.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_clip.h"

namespace chargen {

enum Bone {
    HIPS,
    SPINE,
    SPINE1,
    SPINE2,
    NECK,
    HEAD,
    HEAD_TOP,
    L_SHOULDER,
    L_ARM,
    L_FOREARM,
    L_HAND,
    R_SHOULDER,
    R_ARM,
    R_FOREARM,
    R_HAND,
    L_UPLEG,
    L_LEG,
    L_FOOT,
    L_TOE,
    L_TOE_END,
    R_UPLEG,
    R_LEG,
    R_FOOT,
    R_TOE,
    R_TOE_END,
    BONE_COUNT
};

extern const char* const BONE_NAMES[BONE_COUNT];  // without the prefix
extern const int BONE_PARENT[BONE_COUNT];
std::string bone_node_name(int bone);  // "mixamorig" + name

// Proportions of one body, the mover's by default (1.78 m to the top of the head, the head
// bone 0.62 m above the hips).
struct Proportions {
    float height = 1.78f;
    float shoulder = 1.0f;  // shoulder width factor
    float hip = 1.0f;       // hip width factor
};

struct Rig {
    std::array<glm::vec3, BONE_COUNT> rest_global{};  // model space, feet at y 0
    std::array<glm::vec3, BONE_COUNT> offset{};       // from the parent
    float thigh = 0.0f, shin = 0.0f, upper_arm = 0.0f, forearm = 0.0f;
};
Rig make_rig(const Proportions& p);

struct Pose {
    glm::vec3 hips{0.0f};  // the hips bone's position
    std::array<glm::quat, BONE_COUNT> rot;
    Pose();
};

// Global (model space) transforms of every bone.
std::array<glm::mat4, BONE_COUNT> forward_kinematics(const Rig& rig, const Pose& pose);

// Turns the thigh, shin and foot of a leg (side 0 left, 1 right) so that the ankle reaches
// `ankle` (model space) with the knee bending toward `knee_dir`, and the foot's global
// rotation becomes `foot`. Out of reach: the leg straightens toward it.
void solve_leg(const Rig& rig, Pose& pose, int side, const glm::vec3& ankle,
               const glm::vec3& knee_dir, const glm::quat& foot);

glm::quat euler(float x, float y, float z);  // applied Z, then X, then Y (yaw last)

using PoseFn = std::function<void(float t, Pose& pose)>;

// A clip sampled from a pose function at `fps` over `length` seconds, one rotation track per
// bone and a translation track for the hips.
engine::anim::AnimationClip sample_clip(const std::string& name, float length, bool loop, float fps,
                                        const PoseFn& fn);

}  // namespace chargen
