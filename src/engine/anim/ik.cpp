/*
 * Turns bones of the working pose in skeleton space by changing rotations only. The two-bone
 * solver works out where the middle joint belongs, then swings the upper bone and after it the
 * lower one through aim_bone, which measures the turn and passes it to rotate_bone_global to
 * become a local rotation. Each write marks the skeleton's matrices stale, so positions read
 * earlier are out of date for the turned bone's descendants.
 */
#include "engine/anim/ik.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/anim/skeleton.h"

namespace engine::anim {

namespace {

glm::quat basis_rotation(const glm::mat4& m) {
    glm::vec3 x(m[0]), y(m[1]), z(m[2]);
    // Gram-Schmidt keeps the result a rotation even when bones carry scale.
    x = glm::normalize(x);
    y = glm::normalize(y - x * glm::dot(x, y));
    z = glm::cross(x, y);
    // A zero-length or parallel axis becomes NaN in normalize and the cross product spreads it, so
    // one test on the sum covers the whole basis.
    if (!std::isfinite(x.x + y.y + z.z)) return glm::quat(1, 0, 0, 0);
    return glm::quat_cast(glm::mat3(x, y, z));
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x + v.y + v.z);
}

}  // namespace

void rotate_bone_global(Skeleton& skeleton, int bone, const glm::quat& q) {
    if (bone < 0 || bone >= skeleton.bone_count()) return;
    int parent = skeleton.bone_parent(bone);
    glm::quat parent_rot =
        parent >= 0 ? basis_rotation(skeleton.bone_global_pose(parent)) : glm::quat(1, 0, 0, 0);
    glm::quat own = basis_rotation(skeleton.bone_global_pose(bone));
    // Chosen so that parent_rot * local comes out as q * own, the wanted rotation in skeleton
    // space.
    glm::quat local = glm::normalize(glm::inverse(parent_rot) * q * own);
    skeleton.set_bone_pose_rotation(bone, local);
}

void aim_bone(Skeleton& skeleton, int bone, const glm::vec3& current, const glm::vec3& target,
              float weight) {
    if (bone < 0 || bone >= skeleton.bone_count() || weight <= 0.0f) return;
    glm::vec3 origin = skeleton.bone_global_position(bone);
    glm::vec3 c = current - origin, n = target - origin;
    float lc = glm::length(c), ln = glm::length(n);
    // The negated comparisons also return when a length is NaN.
    if (!(lc > 1e-6f) || !(ln > 1e-6f)) return;
    c /= lc;
    n /= ln;
    if (glm::dot(c, n) > 0.99999f) return;
    glm::quat full = glm::rotation(c, n);
    glm::quat q = slerp_shortest(glm::quat(1, 0, 0, 0), full, std::min(weight, 1.0f));
    rotate_bone_global(skeleton, bone, q);
}

bool solve_two_bone_ik(Skeleton& skeleton, int upper, int lower, int end, const glm::vec3& target,
                       const glm::vec3& pole, float weight) {
    int n = skeleton.bone_count();
    if (upper < 0 || lower < 0 || end < 0 || upper >= n || lower >= n || end >= n) return false;
    if (!finite(target) || !finite(pole)) return false;
    glm::vec3 a = skeleton.bone_global_position(upper);
    glm::vec3 b = skeleton.bone_global_position(lower);
    glm::vec3 c = skeleton.bone_global_position(end);
    float la = glm::length(a - b), lb = glm::length(b - c);
    if (!(la > 1e-6f) || !(lb > 1e-6f)) return false;
    glm::vec3 to = target - a;
    float dist = glm::length(to);
    glm::vec3 dir = dist > 1e-6f ? to / dist : glm::normalize(c - a);
    // If the end bone lies exactly on the upper joint, c - a has no direction and normalizes to
    // NaN.
    if (!finite(dir)) dir = glm::vec3(0, -1, 0);
    float d = std::clamp(dist, 0.05f * (la + lb), 0.995f * (la + lb));
    // Law of cosines for the angle at the upper joint: la, lb and d all 1 give cos 0.5 and sin
    // 0.866, so the elbow goes half way along dir and 0.866 sideways. The clamp covers lengths
    // that form no triangle.
    float cos_a = std::clamp((la * la + d * d - lb * lb) / (2.0f * la * d), -1.0f, 1.0f);
    float sin_a = std::sqrt(std::max(0.0f, 1.0f - cos_a * cos_a));
    glm::vec3 side = pole - dir * glm::dot(pole, dir);
    float side_len = glm::length(side);
    if (side_len > 0.001f) {
        side /= side_len;
    } else {
        // No usable pole: bend within any plane holding dir, preferring straight down.
        side = glm::vec3(0, -1, 0) - dir * glm::dot(glm::vec3(0, -1, 0), dir);
        side_len = glm::length(side);
        // When dir is itself vertical, the downward fallback projects to nothing, and -Z is then
        // perpendicular to dir.
        side = side_len > 0.001f ? side / side_len : glm::vec3(0, 0, -1);
    }
    glm::vec3 elbow = a + dir * (la * cos_a) + side * (la * sin_a);
    aim_bone(skeleton, upper, b, elbow, weight);
    // The hand moved with the upper arm: read it again before aiming the forearm.
    glm::vec3 c2 = skeleton.bone_global_position(end);
    aim_bone(skeleton, lower, c2, a + dir * d, weight);
    return true;
}

}  // namespace engine::anim
