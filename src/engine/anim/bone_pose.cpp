/*
 * Splits a matrix into position, rotation and scale, and interpolates rotations along the shorter
 * arc so that poses can be blended part by part.
 */
#include "engine/anim/bone_pose.h"

#include <cmath>

namespace engine::anim {

BonePose BonePose::from_matrix(const glm::mat4& m) {
    BonePose p;
    glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    p.position = glm::vec3(m[3]);
    p.scale = {glm::length(c0), glm::length(c1), glm::length(c2)};
    // A collapsed axis cannot be divided out, so scale and rotation become identity; the position
    // is kept if finite.
    if (p.scale.x < 1e-12f || p.scale.y < 1e-12f || p.scale.z < 1e-12f ||
        !std::isfinite(p.scale.x + p.scale.y + p.scale.z)) {
        p.scale = glm::vec3(1.0f);
        if (!std::isfinite(p.position.x + p.position.y + p.position.z)) p.position = {};
        return p;
    }
    glm::mat3 r(c0 / p.scale.x, c1 / p.scale.y, c2 / p.scale.z);
    // A mirrored basis: fold the reflection into the x scale so the rotation stays proper.
    if (glm::determinant(r) < 0.0f) {
        p.scale.x = -p.scale.x;
        r[0] = -r[0];
    }
    p.rotation = glm::normalize(glm::quat_cast(r));
    return p;
}

glm::quat slerp_shortest(const glm::quat& a, const glm::quat& b, float t) {
    float d = glm::dot(a, b);
    // q and -q are the same rotation; a negative dot means the direct path is the longer one.
    glm::quat bb = d < 0.0f ? -b : b;
    d = std::fabs(d);
    if (d > 0.9995f) {
        // Nearly equal: normalised lerp avoids dividing by a tiny sine.
        glm::quat q = a * (1.0f - t) + bb * t;
        float len = glm::length(q);
        return len > 1e-12f ? q / len : a;
    }
    float theta = std::acos(std::fmin(d, 1.0f));
    float s = std::sin(theta);
    // s is well above zero here, because d <= 0.9995 keeps theta above about 0.03.
    float wa = std::sin((1.0f - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return glm::normalize(a * wa + bb * wb);
}

}  // namespace engine::anim
