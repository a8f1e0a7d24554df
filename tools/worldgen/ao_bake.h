#pragma once
// Ambient occlusion baked into the world's vertex colours: each vertex of a fine mesh looks
// out over its hemisphere and darkens by how much of it the world's boxes close off near by.
#include <vector>

#include "builder.h"

namespace worldgen {

// The boxes of the fine meshes in a grid of cells, for short rays.
class Occluders {
public:
    static constexpr float CELL = 1.0f;
    explicit Occluders(const std::vector<const MeshAcc*>& meshes);
    // Distance along the unit direction `d` from `o` to the first box within `reach`, or a
    // value above `reach` when nothing is hit.
    float hit(const vec3& o, const vec3& d, float reach) const;

private:
    struct Local {
        vec3 c, half;
        glm::mat3 to_local;
    };
    long _key(int x, int y, int z) const;

    std::vector<Local> _boxes;
    std::vector<std::vector<int>> _cells;
    std::vector<long> _keys;  // sorted, parallel to _cells
};

// Writes a colour per vertex into every surface of a fine mesh (white for light-giving and
// see-through materials); other meshes are left without colours.
void bake_ao(MeshAcc& mesh, const Occluders& occ);

}  // namespace worldgen
