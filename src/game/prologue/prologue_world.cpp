/*
 * Prepares collision data for the prologue from two sources. The scene's mesh nodes become
 * triangle shapes with their transforms already applied, and a JSON list becomes a lookup of box
 * colliders by handle. Incomplete entries are skipped instead of failing the whole load, so a
 * caller may get fewer shapes or colliders than the source lists.
 */
#include "game/prologue/prologue_world.h"

#include <map>
#include <memory>

#include "engine/assets/model_asset.h"
#include "engine/core/math.h"
#include "engine/io/files.h"
#include "engine/io/json.h"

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
            // Surfaces number their vertices from 0, but a node's surfaces share one array: after
            // a surface of 100 vertices, index 5 of the next becomes 105.
            const uint32_t base = uint32_t(verts.size());
            for (const glm::vec3& v : surf.positions)
                verts.push_back(glm::vec3(xf * glm::vec4(v, 1)));
            // A surface without indices lists its vertices in triangle order, so they are numbered
            // in sequence.
            if (surf.indices.empty()) {
                for (uint32_t i = 0; i < surf.positions.size(); ++i) idx.push_back(base + i);
            } else {
                for (uint32_t i : surf.indices)
                    if (i < surf.positions.size()) idx.push_back(base + i);  // a bad index: dropped
            }
        }
        // Cuts an incomplete last triangle: 10 indices become 9. A node left with none gets no
        // shape.
        idx.resize(idx.size() / 3 * 3);
        if (idx.empty()) continue;
        tris += int(idx.size() / 3);
        out.push_back(engine::physics::ShapeDesc::triangle_mesh(std::move(verts), std::move(idx)));
    }
    if (triangles) *triangles = tris;
    return out;
}

namespace js = engine::js;
using engine::json;

// Finiteness is tested after narrowing to float, so a number such as 1e300, finite as a double, is
// rejected too.
std::optional<glm::vec3> finite_vec3(const json& v) {
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        if (!v[size_t(i)].is_number()) return std::nullopt;
        out[i] = float(v[size_t(i)].get<double>());
    }
    return engine::is_finite(out) ? std::optional(out) : std::nullopt;
}

DriveTruck::ColliderFn truck_collider_table(const engine::Files& files) {
    // Shared ownership lets the returned function, and its copies, keep the table after this
    // function ends.
    auto list = std::make_shared<std::map<std::string, TruckCollider>>();
    auto text = files.read_game_file("data/colliders.json");
    // A missing or unparsable file leaves the root null and the table empty.
    const json root = text ? engine::parse_json(*text).value_or(json()) : json();
    for (const json& c : js::arr(root, "list")) {
        // Entries whose "st" is present and not 1 are left out; an absent one counts as 1.
        if (js::integer(c, "st", 1) != 1) continue;
        auto h = finite_vec3(js::get(c, "h")), t = finite_vec3(js::get(c, "t"));
        const json& q = js::get(c, "q");
        if (!h || !t) continue;
        TruckCollider tc;
        tc.half = *h;
        tc.xf.position = *t;
        // The file stores x, y, z, w, while glm's constructor takes w first, hence q[3] in front.
        // [0, 0, 0, 1] is no rotation.
        if (q.is_array() && q.size() == 4)
            tc.xf.rotation =
                glm::normalize(glm::quat(float(js::as_num(q[3], 1)), float(js::as_num(q[0])),
                                         float(js::as_num(q[1])), float(js::as_num(q[2]))));
        (*list)[js::str(c, "handle")] = tc;
    }
    // When a handle occurs twice, the later entry has replaced the earlier one; an unknown handle
    // gives nullopt.
    return [list](const std::string& handle) -> std::optional<TruckCollider> {
        auto it = list->find(handle);
        return it == list->end() ? std::nullopt : std::optional(it->second);
    };
}

}  // namespace game
