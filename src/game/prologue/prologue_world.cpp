#include "game/prologue/prologue_world.h"

#include "engine/assets/model_asset.h"

namespace game {

std::vector<engine::physics::ShapeDesc> prologue_world_shapes(
    const engine::assets::ModelAsset& asset, int* triangles) {
    std::vector<engine::physics::ShapeDesc> out;
    int tris = 0;
    for (size_t n = 0; n < asset.nodes.size(); ++n) {
        const int mi = asset.nodes[n].mesh;
        if (mi < 0 || size_t(mi) >= asset.meshes.size() || !asset.meshes[size_t(mi)]) continue;
        const glm::mat4 xf = asset.node_global_transform(int(n));
        std::vector<glm::vec3> verts;
        std::vector<uint32_t> idx;
        for (const auto& surf : asset.meshes[size_t(mi)]->surfaces) {
            const uint32_t base = uint32_t(verts.size());
            for (const glm::vec3& v : surf.positions)
                verts.push_back(glm::vec3(xf * glm::vec4(v, 1)));
            if (surf.indices.empty()) {
                for (uint32_t i = 0; i < surf.positions.size(); ++i) idx.push_back(base + i);
            } else {
                for (uint32_t i : surf.indices)
                    if (i < surf.positions.size()) idx.push_back(base + i);  // a bad index: dropped
            }
        }
        idx.resize(idx.size() / 3 * 3);
        if (idx.empty()) continue;
        tris += int(idx.size() / 3);
        out.push_back(engine::physics::ShapeDesc::triangle_mesh(std::move(verts), std::move(idx)));
    }
    if (triangles) *triangles = tris;
    return out;
}

}  // namespace game
