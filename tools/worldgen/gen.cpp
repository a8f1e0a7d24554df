/*
 * Gathers the generated world in memory. Groups fill mesh accumulators keyed by node index, small
 * props become finished meshes at once, and colliders, lamps and fixtures pile up as records for
 * the output step. The box helpers add a matching collider to what they draw, when asked. Group
 * meshes reach the asset only in finish(), so it has to run after the last geometry is added and
 * before the asset is written.
 */
#include "gen.h"

#include "ao_bake.h"

#include <algorithm>
#include <cstdio>

namespace worldgen {

Gen::Gen() {
    asset.name = "world.baked";
    root = asset.add_node("world");
}

int Gen::group(const std::string& name, int parent) {
    int n = asset.add_node(name, parent < 0 ? root : parent);
    _accs[n].set_fine(true);  // groups sit at the world's origin: their boxes are world boxes
    return n;
}

int Gen::node(const std::string& name, int parent, const vec3& pos, const quat& rot) {
    engine::anim::BonePose p;
    p.position = pos;
    p.rotation = rot;
    return asset.add_node(name, parent < 0 ? root : parent, p);
}

// The mesh goes straight into the asset and not into `_accs`, so finish() neither bakes it nor
// counts it as an occluder. An empty mesh still leaves a usable node.
int Gen::mesh_node(const std::string& name, int parent, const vec3& pos, const quat& rot,
                   const MeshAcc& mesh) {
    int n = node(name, parent, pos, rot);
    if (!mesh.empty()) asset.set_node_mesh(n, asset.add_mesh(mesh.build(name, mats)));
    return n;
}

void Gen::solid(MeshAcc& a, const vec3& c, const vec3& size, const std::string& mat, bool collide,
                const quat& q) {
    a.box(c, size, mat, q);
    // Drawing takes full sizes, colliders half extents: a 2 m side gives 1.
    if (collide) col_box(c, size * 0.5f, q);
}

void Gen::solid6(MeshAcc& a, const vec3& c, const vec3& size, const MeshAcc::FaceMats& m,
                 bool collide, const quat& q) {
    a.box6(c, size, m, q);
    if (collide) col_box(c, size * 0.5f, q);
}

// Handles already given or reserved are stepped over: with 100 taken and the counter at 99, two
// calls return "99_0" and "101_0".
std::string Gen::col_box(const vec3& c, const vec3& half, const quat& q,
                         const std::string& owner_id, const std::string& kin_body,
                         const vec3& kin_t, const quat& kin_q) {
    Collider col;
    char buf[32];
    while (_taken.count(_handle)) ++_handle;
    _taken.insert(_handle);
    std::snprintf(buf, sizeof buf, "%d_0", _handle++);
    col.handle = buf;
    col.owner_id = owner_id;
    col.h = half;
    col.t = c;
    col.q = q;
    col.kin_body = kin_body;
    col.kin_t = kin_t;
    col.kin_q = kin_q;
    colliders.push_back(col);
    return col.handle;
}

void Gen::wall(MeshAcc& a, const WallSpec& w) {
    std::vector<Hole> holes;
    for (Hole h : w.holes) {
        // Only heights are clipped here; an opening left with no area is dropped.
        h.y0 = std::max(h.y0, w.y0);
        h.y1 = std::min(h.y1, w.y1);
        if (h.y1 > h.y0 && h.a1 > h.a0) holes.push_back(h);
    }
    // The sweep below moves one way along the wall, so it needs the openings in order of their
    // start.
    std::sort(holes.begin(), holes.end(), [](const Hole& l, const Hole& r) { return l.a0 < r.a0; });
    // Along-wall span [a0, a1] and height [y0, y1] of one piece as a box.
    auto piece = [&](float a0, float a1, float y0, float y1) {
        // Also drops negative lengths, which come up when an opening lies wholly inside the span
        // of an earlier one.
        if (a1 - a0 < 1e-4f || y1 - y0 < 1e-4f) return;
        vec3 c, size;
        MeshAcc::FaceMats m;
        if (w.axis == 'x') {
            c = vec3((a0 + a1) * 0.5f, (y0 + y1) * 0.5f, w.c);
            size = vec3(a1 - a0, y1 - y0, w.t);
            m = {w.edge, w.edge, w.edge, w.edge, w.neg, w.pos};
        } else {
            c = vec3(w.c, (y0 + y1) * 0.5f, (a0 + a1) * 0.5f);
            size = vec3(w.t, y1 - y0, a1 - a0);
            m = {w.neg, w.pos, w.edge, w.edge, w.edge, w.edge};
        }
        solid6(a, c, size, m, w.collide);
    };
    // `cur` is how far the wall is done. A wall 0 to 4 long and 3 high with a door at 1 to 2, up
    // to 2.1, gives a full piece 0 to 1, nothing below the door, a lintel from 2.1 to 3, then a
    // full piece 2 to 4.
    float cur = w.a0;
    for (const Hole& h : holes) {
        if (h.a0 > cur) piece(cur, h.a0, w.y0, w.y1);
        float s0 = std::max(h.a0, cur);
        piece(s0, h.a1, w.y0, h.y0);
        piece(s0, h.a1, h.y1, w.y1);
        cur = std::max(cur, h.a1);
    }
    if (cur < w.a1) piece(cur, w.a1, w.y0, w.y1);
}

void Gen::hit(const std::string& mesh_name, const vec3& mn, const vec3& mx,
              const std::string& owner, bool hitbox) {
    json h = {{"name", mesh_name},
              {"min", v3j(mn)},
              {"max", v3j(mx)},
              {"owner", owner},
              {"hitbox", hitbox}};
    hits.push_back(h);
}

int Gen::lamp(const vec3& pos, const std::string& color, float intensity, float range, bool on,
              const std::vector<std::string>& bulbs, float flicker, LampShape shape) {
    json b = json::array();
    for (auto& s : bulbs) b.push_back(s);
    lamps.push_back({{"pos", v3j(pos)},
                     {"color", color},
                     {"intensity", intensity},
                     {"range", range},
                     {"radius", shape.radius},
                     {"upward", shape.upward},
                     {"on", on},
                     {"flicker", flicker},
                     {"broken", false},
                     {"bulbs", b},
                     {"onMat", {{"mat", "bulbOn"}}},
                     {"offMat", {{"mat", "bulbOff"}}}});
    return int(lamps.size()) - 1;
}

void Gen::fixture(const std::string& id, const std::string& cls, json data) {
    fixtures[id] = {{"cls", cls}, {"data", std::move(data)}};
}

void Gen::obstacle(float x0, float z0, float x1, float z1, float top) {
    obstacles.push_back(json::array({x0, z0, x1, z1, top}));
}

void Gen::finish() {
    std::vector<const MeshAcc*> fine;
    for (auto& [n, a] : _accs)
        if (a.is_fine()) fine.push_back(&a);
    const Occluders occ(fine);
    // Coarse groups are baked too, though only fine ones occlude. Baking comes before build() so
    // that the meshes carry its result.
    for (auto& [n, a] : _accs) bake_ao(a, occ);
    for (auto& [n, a] : _accs) {
        if (a.empty()) continue;
        asset.set_node_mesh(n, asset.add_mesh(a.build(asset.nodes[size_t(n)].name, mats)));
    }
    // References handed out by acc() and coarse() are dead from here on.
    _accs.clear();
}

}  // namespace worldgen
