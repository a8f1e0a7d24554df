#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/model_asset.h"

namespace test_support {

// The upright triangles of one node's mesh whose faces look along x or z, by plane: for each
// (axis, side, plane coordinate to the millimetre) the triangles' extents across that plane.
// Flat window panes laid a few centimetres before a wall show up as two such planes close
// together whose triangles overlap: the depth test cannot tell them apart at a distance.
class WallFaces {
public:
    WallFaces(const engine::assets::ModelAsset& asset, const std::string& node) {
        const int n = asset.find_node(node);
        if (n < 0 || asset.nodes[size_t(n)].mesh < 0) return;
        found = true;
        for (const auto& surf : asset.meshes[size_t(asset.nodes[size_t(n)].mesh)]->surfaces)
            for (size_t i = 0; i + 2 < surf.indices.size(); i += 3) {
                const glm::vec3 a = surf.positions[surf.indices[i]],
                                b = surf.positions[surf.indices[i + 1]],
                                c = surf.positions[surf.indices[i + 2]];
                const glm::vec3 nn = glm::cross(b - a, c - a);
                const float len = glm::length(nn);
                if (len < 1e-6f) continue;
                for (int axis : {0, 2}) {
                    if (std::abs(nn[axis]) / len < 0.999f) continue;
                    const int other = 2 - axis;
                    Extent e{std::min({a[other], b[other], c[other]}),
                             std::max({a[other], b[other], c[other]}), std::min({a.y, b.y, c.y}),
                             std::max({a.y, b.y, c.y})};
                    const Key k{axis, nn[axis] > 0 ? 1 : -1, long(std::lround(a[axis] * 1000.0f))};
                    planes[k].push_back(e);
                }
            }
    }

    // Pairs of triangles on parallel planes facing the same way, closer than `gap` but not in
    // one plane, that overlap across it by more than a centimetre both ways.
    int close_overlaps(float gap) const {
        int found_pairs = 0;
        for (auto i = planes.begin(); i != planes.end(); ++i)
            for (auto j = std::next(i); j != planes.end(); ++j) {
                const auto& [ai, si, pi] = i->first;
                const auto& [aj, sj, pj] = j->first;
                if (ai != aj || si != sj) continue;
                if (pj - pi >= long(gap * 1000.0f)) continue;
                for (const Extent& p : i->second)
                    for (const Extent& q : j->second)
                        if (std::min(p.u1, q.u1) - std::max(p.u0, q.u0) > 0.01f &&
                            std::min(p.v1, q.v1) - std::max(p.v0, q.v0) > 0.01f)
                            ++found_pairs;
            }
        return found_pairs;
    }

    bool found = false;

private:
    struct Extent {
        float u0, u1, v0, v1;
    };
    using Key = std::tuple<int, int, long>;
    std::map<Key, std::vector<Extent>> planes;
};

}  // namespace test_support
