/*
 * Deforms vertices on the CPU in two stages that work in place on the output arrays. Weighted
 * morph offsets are added to a copy of the surface's data, then each vertex is moved by the
 * weighted sum of its joint matrices. The morphs come first because their offsets belong to the
 * unposed shape.
 */
#include "engine/anim/skinning.h"

#include <cmath>

namespace engine::anim {

void skin_surface(const render::MeshSurface& s, const std::vector<glm::mat4>& joints,
                  const std::vector<float>& morph_weights, std::vector<glm::vec3>& out_pos,
                  std::vector<glm::vec3>* out_nrm) {
    const size_t n = s.positions.size();
    out_pos.assign(s.positions.begin(), s.positions.end());
    bool normals = out_nrm && s.normals.size() == n;
    if (normals)
        out_nrm->assign(s.normals.begin(), s.normals.end());
    else if (out_nrm)
        out_nrm->clear();

    for (size_t m = 0; m < s.morphs.size() && m < morph_weights.size(); ++m) {
        float w = morph_weights[m];
        if (w == 0.0f) continue;
        const render::MorphTarget& t = s.morphs[m];
        if (t.positions.size() == n)
            for (size_t v = 0; v < n; ++v) out_pos[v] += t.positions[v] * w;
        if (normals && t.normals.size() == n)
            for (size_t v = 0; v < n; ++v) (*out_nrm)[v] += t.normals[v] * w;
    }

    if (s.joints.size() != n || s.weights.size() != n || joints.empty()) return;
    const size_t jc = joints.size();
    for (size_t v = 0; v < n; ++v) {
        const glm::u16vec4& j = s.joints[v];
        const glm::vec4& w = s.weights[v];
        glm::mat4 m(0.0f);
        float total = 0.0f;
        for (int k = 0; k < 4; ++k) {
            // Slots with a bad joint drop out and the others are scaled up: if weights 0.5 and 0.3
            // remain, total is 0.8 and the matrix is multiplied by 1.25.
            if (w[k] == 0.0f || j[k] >= jc) continue;
            m += joints[j[k]] * w[k];
            total += w[k];
        }
        if (!(total > 1e-6f)) continue;
        if (std::fabs(total - 1.0f) > 1e-4f) m *= 1.0f / total;
        out_pos[v] = glm::vec3(m * glm::vec4(out_pos[v], 1.0f));
        if (normals) {
            // The 3x3 part leaves out translation, which must not affect a direction.
            glm::vec3 nn = glm::mat3(m) * (*out_nrm)[v];
            float len = glm::length(nn);
            (*out_nrm)[v] = len > 1e-12f ? nn / len : (*out_nrm)[v];
        }
    }
}

}  // namespace engine::anim
