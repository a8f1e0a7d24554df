#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::anim {

// A local transform as translation, rotation and scale (applied scale, then rotation, then
// translation), the form in which clips key bones and nodes.
struct BonePose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    glm::mat4 matrix() const {
        glm::mat4 m = glm::mat4_cast(rotation);
        m[0] *= scale.x;
        m[1] *= scale.y;
        m[2] *= scale.z;
        m[3] = glm::vec4(position, 1.0f);
        return m;
    }
    // Decomposes an affine matrix without shear; a degenerate one gives the identity pose.
    static BonePose from_matrix(const glm::mat4& m);
};

// Shortest-arc spherical interpolation that tolerates q and -q and never yields NaN.
glm::quat slerp_shortest(const glm::quat& a, const glm::quat& b, float t);

// a at t = 0, b at t = 1.
inline BonePose blend_pose(const BonePose& a, const BonePose& b, float t) {
    return {glm::mix(a.position, b.position, t), slerp_shortest(a.rotation, b.rotation, t),
            glm::mix(a.scale, b.scale, t)};
}

}  // namespace engine::anim
