/*
 * Builds the skeleton for given proportions, turns poses into model space transforms, solves legs
 * to ankle targets and samples pose functions into clips. The bone number links it all: names,
 * parents, offsets, rotations and tracks are indexed by it. make_rig comes first, since the other
 * pose code reads its offsets and limb lengths. Nothing is kept between calls; a Pose is filled by
 * its caller and changed in place by solve_leg.
 */
#include "rig.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace chargen {

// In the order of enum Bone; a bone added to one must be added at the same place in the other and
// in BONE_PARENT.
const char* const BONE_NAMES[BONE_COUNT] = {
    "Hips",       "Spine",         "Spine1",       "Spine2",       "Neck",
    "Head",       "HeadTop_End",   "LeftShoulder", "LeftArm",      "LeftForeArm",
    "LeftHand",   "RightShoulder", "RightArm",     "RightForeArm", "RightHand",
    "LeftUpLeg",  "LeftLeg",       "LeftFoot",     "LeftToeBase",  "LeftToe_End",
    "RightUpLeg", "RightLeg",      "RightFoot",    "RightToeBase", "RightToe_End"};

// Each parent has a lower number than its child, so one forward pass over the bones always finds
// the parent already done.
const int BONE_PARENT[BONE_COUNT] = {
    -1,     HIPS,      SPINE,  SPINE1,     SPINE2, NECK,      HEAD, SPINE2,  L_SHOULDER,
    L_ARM,  L_FOREARM, SPINE2, R_SHOULDER, R_ARM,  R_FOREARM, HIPS, L_UPLEG, L_LEG,
    L_FOOT, L_TOE,     HIPS,   R_UPLEG,    R_LEG,  R_FOOT,    R_TOE};

std::string bone_node_name(int bone) {
    return std::string("mixamorig") + BONE_NAMES[bone];
}

// Rotations start as the identity (w comes first). The hips stay at the origin, not at rest
// height, until a pose function sets them.
Pose::Pose() {
    rot.fill(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

Rig make_rig(const Proportions& p) {
    // The mover's joints in metres; other people scale them by height and widths.
    const float k = p.height / 1.78f;
    const float sw = p.shoulder, hw = p.hip;
    const float arm_out = std::sin(glm::radians(8.0f));
    std::array<glm::vec3, BONE_COUNT> g{};
    g[HIPS] = {0, 0.98f, 0};
    g[SPINE] = {0, 1.08f, 0};
    g[SPINE1] = {0, 1.20f, 0};
    g[SPINE2] = {0, 1.33f, 0};
    g[NECK] = {0, 1.50f, 0};
    g[HEAD] = {0, 1.60f, 0.01f};
    g[HEAD_TOP] = {0, 1.78f, 0.01f};
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 1.0f : -1.0f;  // facing +z, the left is +x
        // Distance from a left arm bone to its right twin in enum Bone; for the legs below it is
        // 5.
        const int o = side == 0 ? 0 : 4;
        g[L_SHOULDER + o] = {0.04f * x * sw, 1.45f, 0};
        g[L_ARM + o] = {0.18f * x * sw, 1.44f, 0};
        g[L_FOREARM + o] = g[L_ARM + o] + glm::vec3(0.29f * arm_out * x, -0.29f, 0);
        g[L_HAND + o] = g[L_FOREARM + o] + glm::vec3(0.26f * arm_out * x, -0.26f, 0.01f);
        const int l = side == 0 ? 0 : 5;
        g[L_UPLEG + l] = {0.095f * x * hw, 0.93f, 0};
        g[L_LEG + l] = {0.10f * x * hw, 0.505f, 0.01f};
        g[L_FOOT + l] = {0.10f * x * hw, 0.08f, -0.01f};
        g[L_TOE + l] = {0.10f * x * hw, 0.02f, 0.11f};
        g[L_TOE_END + l] = {0.10f * x * hw, 0.02f, 0.19f};
    }
    Rig r;
    // Height scales y and z only; widths come from the shoulder and hip factors. A person of 1.58
    // m has k = 0.888 and hips at 0.87 m, yet is no narrower.
    for (int i = 0; i < BONE_COUNT; ++i) r.rest_global[i] = g[i] * glm::vec3(1.0f, k, k);
    for (int i = 0; i < BONE_COUNT; ++i)
        r.offset[i] = BONE_PARENT[i] < 0 ? r.rest_global[i]
                                         : r.rest_global[i] - r.rest_global[BONE_PARENT[i]];
    // Taken from the scaled offsets, so solve_leg works with the same lengths that
    // forward_kinematics produces.
    r.thigh = glm::length(r.offset[L_LEG]);
    r.shin = glm::length(r.offset[L_FOOT]);
    r.upper_arm = glm::length(r.offset[L_FOREARM]);
    r.forearm = glm::length(r.offset[L_HAND]);
    return r;
}

std::array<glm::mat4, BONE_COUNT> forward_kinematics(const Rig& rig, const Pose& pose) {
    std::array<glm::mat4, BONE_COUNT> out{};
    for (int i = 0; i < BONE_COUNT; ++i) {
        // pose.hips replaces the rest offset of the hips; the other bones keep theirs and can only
        // turn.
        glm::vec3 t = i == HIPS ? pose.hips : rig.offset[i];
        glm::mat4 local = glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(pose.rot[i]);
        out[i] = BONE_PARENT[i] < 0 ? local : out[BONE_PARENT[i]] * local;
    }
    return out;
}

namespace {

// The rotation that turns the frame (axis a0, hint f0) onto (a1, f1).
glm::quat frame_turn(glm::vec3 a0, glm::vec3 f0, glm::vec3 a1, glm::vec3 f1) {
    // Makes a right-handed set of unit axes from the bone direction and the part of the hint
    // perpendicular to it. A hint along the bone has no such part, hence the fallback.
    auto basis = [](glm::vec3 a, glm::vec3 f) {
        a = glm::normalize(a);
        f = f - a * glm::dot(f, a);
        f = glm::length(f) < 1e-5f ? glm::vec3(0, 0, 1) : glm::normalize(f);
        return glm::mat3(a, f, glm::cross(a, f));
    };
    return glm::normalize(glm::quat_cast(basis(a1, f1) * glm::transpose(basis(a0, f0))));
}

glm::quat global_rot(const std::array<glm::mat4, BONE_COUNT>& g, int bone) {
    return glm::normalize(glm::quat_cast(glm::mat3(g[bone])));
}

}  // namespace

// Set the hips' position and rotation before calling: both are read here, and moving them
// afterwards carries the foot off its target. Earlier rotations of the three leg bones are
// discarded.
void solve_leg(const Rig& rig, Pose& pose, int side, const glm::vec3& ankle,
               const glm::vec3& knee_dir, const glm::quat& foot) {
    const int up = side == 0 ? L_UPLEG : R_UPLEG;
    const int leg = up + 1, ft = up + 2;
    pose.rot[up] = pose.rot[leg] = pose.rot[ft] = glm::quat(1, 0, 0, 0);
    auto g = forward_kinematics(rig, pose);
    glm::vec3 h = glm::vec3(g[up][3]);
    const float l1 = rig.thigh, l2 = rig.shin;
    glm::vec3 to = ankle - h;
    // The upper limit keeps the knee slightly bent even at full stretch; the lower one keeps the
    // division by d below away from zero.
    float d = std::clamp(glm::length(to), 0.05f * (l1 + l2), 0.999f * (l1 + l2));
    glm::vec3 dir = glm::length(to) > 1e-6f ? glm::normalize(to) : glm::vec3(0, -1, 0);
    // Law of cosines for the angle at the hip. With both bones 0.425 m and d = 0.8, ca is 0.941
    // and sa 0.338, so the knee stands 0.144 m out from the hip to ankle line.
    float ca = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f);
    float sa = std::sqrt(std::max(0.0f, 1 - ca * ca));
    glm::vec3 side_v = knee_dir - dir * glm::dot(knee_dir, dir);
    side_v = glm::length(side_v) < 1e-5f ? glm::vec3(0, 0, 1) : glm::normalize(side_v);
    glm::vec3 knee = h + dir * (l1 * ca) + side_v * (l1 * sa);
    // Uses the clamped distance, so for a target out of reach the shin points at the reachable
    // end, not at `ankle`.
    glm::vec3 a_end = h + dir * d;

    glm::quat parent = global_rot(g, HIPS);
    glm::quat g_up = frame_turn(rig.offset[leg], {0, 0, 1}, knee - h, knee_dir);
    glm::quat g_leg = frame_turn(rig.offset[ft], {0, 0, 1}, a_end - knee, knee_dir);
    // The turns above are in model space; a pose stores local ones, so each is taken relative to
    // its parent, from the thigh down.
    pose.rot[up] = glm::normalize(glm::inverse(parent) * g_up);
    pose.rot[leg] = glm::normalize(glm::inverse(g_up) * g_leg);
    pose.rot[ft] = glm::normalize(glm::inverse(g_leg) * foot);
}

glm::quat euler(float x, float y, float z) {
    return glm::normalize(glm::angleAxis(y, glm::vec3(0, 1, 0)) *
                          glm::angleAxis(x, glm::vec3(1, 0, 0)) *
                          glm::angleAxis(z, glm::vec3(0, 0, 1)));
}

engine::anim::AnimationClip sample_clip(const std::string& name, float length, bool loop, float fps,
                                        const PoseFn& fn) {
    engine::anim::AnimationClip c;
    c.name = name;
    c.length = length;
    c.loop_mode = loop ? engine::anim::LoopMode::loop : engine::anim::LoopMode::none;
    // One more sample than intervals, and at least two so the step is defined. 0.56 s at 30 fps
    // gives 17 intervals and 18 samples, spread evenly so the last falls exactly on `length`.
    const int n = std::max(2, int(std::lround(length * fps)) + 1);
    std::vector<Pose> poses(static_cast<size_t>(n));
    std::vector<float> times(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        times[size_t(i)] = length * float(i) / float(n - 1);
        fn(times[size_t(i)], poses[size_t(i)]);
    }
    // A looping clip ends exactly where it starts.
    if (loop) poses.back() = poses.front();
    for (int b = 0; b < BONE_COUNT; ++b) {
        engine::anim::TransformTrack tr;
        tr.target = bone_node_name(b);
        tr.rotation.times = times;
        glm::quat prev(1, 0, 0, 0);
        for (const Pose& p : poses) {
            glm::quat q = glm::normalize(p.rot[size_t(b)]);
            // q and -q are the same turn, but blending between opposite signs would go the long
            // way round.
            if (glm::dot(q, prev) < 0.0f) q = -q;  // keep neighbours on one hemisphere
            tr.rotation.values.push_back(q);
            prev = q;
        }
        if (b == HIPS) {
            tr.translation.times = times;
            for (const Pose& p : poses) tr.translation.values.push_back(p.hips);
        }
        c.tracks.push_back(std::move(tr));
    }
    return c;
}

}  // namespace chargen
