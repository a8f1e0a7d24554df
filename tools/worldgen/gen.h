#pragma once
// The world generator's state: the scene being built (a node tree of named groups with their
// static meshes), the collider records, and the data tables of the fixtures file, the spawn
// list and the yard's obstacles. Every coordinate comes from the game's layout `L`.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "builder.h"
#include "engine/assets/model_asset.h"
#include "engine/core/random.h"
#include "engine/io/json.h"
#include "game/core/layout.h"

namespace worldgen {

using engine::json;
using game::L;

// One record of the colliders file. Shapes: st 1 box (half extents h), 0 sphere, 2 capsule,
// 10 cylinder. A non-empty kin_body puts the shape on that kinematic body.
struct Collider {
    std::string handle;
    std::string owner = "StaticBody3D";
    std::string owner_id;
    int st = 1;
    vec3 h{0.5f};
    float r = 0.0f, hh = 0.0f;
    vec3 t{0.0f};
    quat q = QID;
    float fr = 0.8f, re = 0.0f;
    std::string kin_body;
    vec3 kin_t{0.0f};
    quat kin_q = QID;
};

// An opening of a wall: [a0, a1] along the wall, [y0, y1] in world heights.
struct Hole {
    float a0, a1, y0, y1;
};

// A straight wall: along x at z = c (axis 'x'), or along z at x = c (axis 'z'). Faces: `neg`
// toward -z (or -x), `pos` toward +z (or +x); `edge` on the ends, reveals, top and bottom.
struct WallSpec {
    char axis = 'x';
    float c = 0.0f, t = 0.2f;
    float a0 = 0.0f, a1 = 1.0f;
    float y0 = 0.0f, y1 = 3.0f;
    std::vector<Hole> holes;
    std::string neg = "wallPlaster", pos = "wallPlaster", edge = "wallPlaster";
    bool collide = true;
};

// How a lamp's light leaves it: the size of the glowing part (metres) and the share that goes
// upward (a shade or a ceiling dome keeps the ceiling above from burning white).
struct LampShape {
    float radius = 0.25f;
    float upward = 1.0f;
};

class Gen {
public:
    Gen();

    MaterialLib mats;
    engine::assets::ModelAsset asset;
    int root = -1;
    std::vector<Collider> colliders;
    json fixtures = json::object();
    json world_keys = json::object();
    json lamps = json::array();
    json hidden = json::array();
    json hits = json::array();
    json spawned = json::array();
    json obstacles = json::array();  // [x0, z0, x1, z1, top]

    // A node at the origin of its parent holding the static mesh of one part of the world.
    int group(const std::string& name, int parent = -1);
    MeshAcc& acc(int group_node) { return _accs[group_node]; }
    // A group of plain meshes, for wide, far surfaces that need no cells for baked light.
    MeshAcc& coarse(const std::string& name) {
        MeshAcc& a = acc(group(name));
        a.set_fine(false);
        return a;
    }
    // A plain node (pivot, group) and a node showing its own small mesh.
    int node(const std::string& name, int parent, const vec3& pos, const quat& rot = QID);
    int mesh_node(const std::string& name, int parent, const vec3& pos, const quat& rot,
                  const MeshAcc& mesh);
    int find(const std::string& name) const { return asset.find_node(name); }

    // A solid box of the world: drawn in `a` and, when `collide`, a collider on "WorldStatic".
    void solid(MeshAcc& a, const vec3& c, const vec3& size, const std::string& mat,
               bool collide = true, const quat& q = QID);
    void solid6(MeshAcc& a, const vec3& c, const vec3& size, const MeshAcc::FaceMats& mats,
                bool collide = true, const quat& q = QID);
    // A collider record; returns its handle.
    std::string col_box(const vec3& c, const vec3& half, const quat& q = QID,
                        const std::string& owner_id = {}, const std::string& kin_body = {},
                        const vec3& kin_t = vec3(0), const quat& kin_q = QID);
    // Makes the next col_box take handles from `first` on; returns the counter it replaced,
    // so a fixed block of handles can be given and the counter resumed after it (col_box
    // then steps over the numbers the block took).
    int handles_from(int first) {
        const int was = _handle;
        _handle = first;
        return was;
    }
    // Keeps a handle number from col_box (a block's unused end).
    void reserve_handle(int n) { _taken.insert(n); }
    void wall(MeshAcc& a, const WallSpec& w);
    // An interaction area on a mesh node, in its own coordinates.
    void hit(const std::string& mesh_name, const vec3& mn, const vec3& mx, const std::string& owner,
             bool hitbox = false);
    // A lamp record; returns its index in the lamps list.
    int lamp(const vec3& pos, const std::string& color, float intensity, float range, bool on,
             const std::vector<std::string>& bulbs, float flicker = 0.0f, LampShape shape = {});
    void fixture(const std::string& id, const std::string& cls, json data);
    void obstacle(float x0, float z0, float x1, float z1, float top);

    // Meshes of the groups into the asset; call once at the end.
    void finish();

private:
    std::map<int, MeshAcc> _accs;
    int _handle = 100;
    std::set<int> _taken;  // handle numbers given so far
};

// Node and body references in the forms of the fixtures data.
inline json nref(const std::string& name) {
    return {{"node", name}};
}
inline json bref(const std::string& id) {
    return {{"rapier", id}};
}
inline json v3j(const vec3& v) {
    return json::array({v.x, v.y, v.z});
}
inline json qj(const quat& q) {
    return json::array({q.x, q.y, q.z, q.w});
}

// A tree of few faces, for views from the road, the air and the windows: a tapering trunk
// standing at `base` and a faceted crown of three bands rising to a point, turned at random.
// `tall` makes a poplar's narrow spire.
void low_poly_tree(MeshAcc& a, const vec3& base, float h, bool tall, const std::string& crown,
                   engine::Rng& rng);

// Rows of window panes up the face of a block that is never entered: a pane of w x h at every
// column on each storey, its sill above the storey's floor, and the wall up to `top`.
struct WindowRows {
    float storey_h, sill, pane_w, pane_h;
    int storeys;
    float top;
};
// That face as one plane of wall and panes side by side, none laid over another, so no depth
// fighting shows at any distance. `corner`: its lower left seen from outside, `right` the unit
// vector along it (cross(right, up) points out); `cols`: the panes' centres along it;
// `pane(storey, col)` their material.
void window_wall(MeshAcc& a, const vec3& corner, const vec3& right, float length,
                 const std::vector<float>& cols, const WindowRows& rows, const std::string& wall,
                 const std::function<std::string(int storey, int col)>& pane);
// The two long faces of such a block standing on `foot`, the middle of its plan, `length`
// along and `depth` across it: a `window_wall` toward -`across`, then one toward `across`,
// each with its panes at `cols` from its own lower left.
void window_faces(MeshAcc& a, const vec3& foot, const vec3& across, float length, float depth,
                  const std::vector<float>& cols, const WindowRows& rows, const std::string& wall,
                  const std::function<std::string(int storey, int col)>& pane);

// The parts of the world, in build order.
void build_yard(Gen& g);
// What lies round the yard beyond its asphalt; the yard builds it.
void build_surroundings(Gen& g);
void build_building(Gen& g);
void build_flat(Gen& g);
void build_elevator(Gen& g);
// The lawn's greenery, last (its trunks add colliders and obstacles after all the others): its
// data, model, masks and textures go straight under the game folder; false when one failed.
bool build_vegetation(Gen& g, const std::string& out_dir);

// Output files under the game folder; false when one could not be written.
bool write_outputs(Gen& g, const std::string& out_dir);
// The prologue's world scene and data file, built on their own.
bool write_prologue(const std::string& out_dir);

}  // namespace worldgen
