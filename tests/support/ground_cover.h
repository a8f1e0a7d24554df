#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/model_asset.h"

namespace test_support {

// The up-facing triangles of a model's meshes, in plan (x, z): what a camera above sees as
// ground. Mesh positions are taken as world positions (the generated worlds place every mesh
// at the origin).
struct GroundCover {
    struct Tri {
        glm::vec2 a, b, c;
    };
    std::vector<Tri> tris;

    explicit GroundCover(const engine::assets::ModelAsset& asset, float min_up = 0.7f) {
        for (const auto& mesh : asset.meshes)
            for (const auto& surf : mesh->surfaces)
                for (size_t i = 0; i + 2 < surf.indices.size(); i += 3) {
                    const glm::vec3 a = surf.positions[surf.indices[i]],
                                    b = surf.positions[surf.indices[i + 1]],
                                    c = surf.positions[surf.indices[i + 2]];
                    const glm::vec3 n = glm::cross(b - a, c - a);
                    if (glm::length(n) > 0 && n.y / glm::length(n) > min_up)
                        tris.push_back({{a.x, a.z}, {b.x, b.z}, {c.x, c.z}});
                }
    }

    // Some up-facing triangle lies over the plan point p.
    bool covers(glm::vec2 p) const {
        auto side = [](glm::vec2 o, glm::vec2 u, glm::vec2 q) {
            return (u.x - o.x) * (q.y - o.y) - (u.y - o.y) * (q.x - o.x);
        };
        for (const Tri& t : tris) {
            const float d0 = side(t.a, t.b, p), d1 = side(t.b, t.c, p), d2 = side(t.c, t.a, p);
            if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
        }
        return false;
    }
};

}  // namespace test_support
