/*
 * Removes a heap of furniture from the loaded scene and puts freshly built pieces into the yard.
 * The cut works triangle by triangle: a triangle goes only if its surface has one of the listed
 * materials and all its corners lie in the pile box in world space. The new pieces are generated
 * from boxes, rings and a cone, each attached to a group that sets its place and turn in the yard.
 * `Builder` joins the two halves of that work, turning a generated mesh and a material name into a
 * scene node.
 */
#include "game/world/yard_fix.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/math.h"
#include "game/core/mats.h"
#include "game/world/world_loader.h"

namespace game {

using engine::render::MeshData;
using engine::render::MeshRef;
using engine::render::MeshSurface;

namespace {

// The attached material's name takes precedence; the surface's own `material_name` counts only
// when no material is attached.
bool pile_mat(const MeshSurface& s) {
    const std::string& name = s.material ? s.material->name : s.material_name;
    return std::find(YardFix::PILE_MATS.begin(), YardFix::PILE_MATS.end(), name) !=
           YardFix::PILE_MATS.end();
}

glm::vec3 xform(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

// Mesh builders for the pieces: flat-shaded triangles with UVs in metres.
struct Tris {
    MeshSurface s;
    // Corners must run counter-clockwise as seen from outside, since the normal follows from their
    // order. They must not lie on one line, or normalizing a zero vector gives NaN. Each triangle
    // gets three vertices of its own, which keeps the edges hard.
    void tri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const uint32_t base = uint32_t(s.positions.size());
        for (const glm::vec3& p : {a, b, c}) {
            s.positions.push_back(p);
            s.normals.push_back(n);
            // Faces that point mostly up or down are mapped by x and z, the others by x + z and
            // height. The point (0.5, 0.2, 1) gets (0.5, 1) on a top face and (1.5, 0.2) on a
            // side; the sum lets one formula serve sides facing x and sides facing z.
            s.uvs.push_back(std::abs(n.y) > 0.7f ? glm::vec2(p.x, p.z) : glm::vec2(p.x + p.z, p.y));
        }
        s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
    }
    // Splits along the a-c diagonal, so the corners must be given in order around the edge.
    void quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
        tri(a, b, c);
        tri(a, c, d);
    }
};

MeshData box_mesh(const glm::vec3& size) {
    Tris t;
    const glm::vec3 h = size * 0.5f;
    // Takes signs and returns a corner: for size (2, 1, 1), P(1, -1, 1) is (1, -0.5, 0.5). Each
    // quad below lists its corners so that the normal points out of the box.
    auto P = [&](float x, float y, float z) { return glm::vec3(x * h.x, y * h.y, z * h.z); };
    t.quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1));
    t.quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1));
    t.quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1));
    t.quad(P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1));
    t.quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1));
    t.quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1));
    MeshData m;
    m.surfaces.push_back(std::move(t.s));
    return m;
}

// The ring lies flat around the y axis. `r` reaches the middle of the tube and `tube` is the
// tube's own radius, so the outer edge is at r + tube.
MeshData torus_mesh(float r, float tube, int seg, int tube_seg) {
    Tris t;
    auto P = [&](int i, int j) {
        // The remainder makes step `seg` reuse the angle of step 0, so the last segment ends
        // exactly on the first and no seam opens. The minus on z in the returned point keeps the
        // quads facing outward.
        const float a = 2 * engine::pi<float> * float(i % seg) / seg,
                    b = 2 * engine::pi<float> * float(j % tube_seg) / tube_seg;
        const float rr = r + tube * std::cos(b);
        return glm::vec3(rr * std::cos(a), tube * std::sin(b), -rr * std::sin(a));
    };
    for (int i = 0; i < seg; ++i)
        for (int j = 0; j < tube_seg; ++j)
            t.quad(P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1));
    MeshData m;
    m.surfaces.push_back(std::move(t.s));
    return m;
}

MeshData cone_mesh(float r, float h, int sides) {
    Tris t;
    // The origin is at half height, so a cone of height 1.2 placed at y 4.7 reaches from 4.1 to
    // 5.3.
    const glm::vec3 tip(0, h / 2, 0), base(0, -h / 2, 0);
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * engine::pi<float> * i / sides,
                    a1 = 2 * engine::pi<float> * (i + 1) / sides;
        const glm::vec3 p0 = base + glm::vec3(r * std::cos(a0), 0, -r * std::sin(a0));
        const glm::vec3 p1 = base + glm::vec3(r * std::cos(a1), 0, -r * std::sin(a1));
        t.tri(p0, p1, tip);
        // The rim points are swapped compared with the side triangle, which turns the base to face
        // down.
        t.tri(base, p1, p0);
    }
    MeshData m;
    m.surfaces.push_back(std::move(t.s));
    return m;
}

// Rotations of the pieces: about z, then y, then x.
glm::quat rot_xyz(float rx, float ry, float rz) {
    return glm::angleAxis(rx, glm::vec3(1, 0, 0)) * glm::angleAxis(ry, glm::vec3(0, 1, 0)) *
           glm::angleAxis(rz, glm::vec3(0, 0, 1));
}

class Builder {
public:
    Builder(engine::Node3D& root, MatsStore& mats) : _root(root), _mats(mats) {}

    // Groups stand at y 0 and turn only about the vertical axis, so the y of a piece is its height
    // above that level.
    engine::Node3D* group(const std::string& name, float x, float z, float ry) {
        auto* g = _root.make_child<engine::Node3D>(name);
        g->set_position({x, 0, z});
        g->set_rotation(glm::angleAxis(ry, glm::vec3(0, 1, 0)));
        return g;
    }
    // Takes the mesh by value because it names the mesh and sets its material before moving it
    // into the node. The mesh must have at least one surface; the generators above make exactly
    // one.
    void piece(engine::Node3D* g, MeshData mesh, const std::string& mat, const glm::vec3& pos,
               const glm::quat& rot = glm::quat(1, 0, 0, 0)) {
        mesh.name = mat;
        mesh.surfaces[0].material_name = mat;
        mesh.surfaces[0].material = Mats::get_mat(_mats, mat);
        auto* n = g->make_child<engine::assets::ModelNode>(
            mat, std::make_shared<MeshData>(std::move(mesh)));
        n->set_position(pos);
        n->set_rotation(rot);
        n->set_cast_shadow(true);
    }
    void box(engine::Node3D* g, const glm::vec3& size, const std::string& mat, const glm::vec3& pos,
             float rx = 0, float ry = 0, float rz = 0) {
        piece(g, box_mesh(size), mat, pos, rot_xyz(rx, ry, rz));
    }

private:
    engine::Node3D& _root;
    MatsStore& _mats;
};

void benches(Builder& b) {
    const struct {
        float x, z, ry;
    } places[] = {{-3.2f, -16.6f, 0},
                  {3.6f, -16.6f, 0},
                  {-12.0f, 1.5f, engine::pi<float> / 2},
                  {-12.0f, 8.5f, engine::pi<float> / 2},
                  {-20.0f, 13.2f, engine::pi<float>},
                  {8.0f, 6.0f, -engine::pi<float> / 2}};
    int i = 0;
    for (auto p : places) {
        auto* g = b.group("Bench" + std::to_string(++i), p.x, p.z, p.ry);
        // The supports are 0.45 high and centred at 0.225, so they stand on y 0 and end at 0.45,
        // just where the seat planks centred at 0.47 begin.
        for (float x : {-0.8f, 0.8f})
            b.box(g, {0.12f, 0.45f, 0.5f}, "concreteDark", {x, 0.225f, 0});
        for (float z : {-0.16f, -0.03f, 0.10f})
            b.box(g, {1.9f, 0.04f, 0.11f}, "wood", {0, 0.47f, z});
        // The negative tilt about x moves the top of each back plank toward -z, away from the
        // seat. In a group turned by a quarter, as at (-12, 1.5), local -z points to world -x.
        for (float y : {0.65f, 0.79f})
            b.box(g, {1.9f, 0.1f, 0.03f}, "wood", {0, y, -0.26f}, -0.15f);
    }
}

void slide(Builder& b) {
    auto* g = b.group("Slide", -17.0f, 1.5f, 0);
    b.box(g, {1.0f, 0.08f, 1.0f}, "playBlue", {0, 1.5f, 0});
    for (float x : {-0.45f, 0.45f})
        for (float z : {-0.45f, 0.45f}) b.box(g, {0.06f, 1.5f, 0.06f}, "rail", {x, 0.75f, z});
    // Tilting by 0.62 about x lowers the +z end: the chute runs from about y 1.5 at z 0.57, by the
    // platform, to about y 0.1 at z 2.53.
    b.box(g, {0.6f, 0.05f, 2.4f}, "playYellow", {0, 0.8f, 1.55f}, 0.62f);
    for (int i = 0; i < 6; ++i)
        b.box(g, {0.6f, 0.04f, 0.06f}, "rail", {0, 0.2f + 0.25f * i, -0.75f});
}

void swing(Builder& b) {
    auto* g = b.group("Swing", -22.0f, 7.0f, 0);
    for (float x : {-1.2f, 1.2f}) {
        // The legs of a pair tilt in opposite directions, so their feet spread to about z -0.74
        // and 0.74 while the tops draw in to about -0.26 and 0.26.
        b.box(g, {0.07f, 2.4f, 0.07f}, "playRed", {x, 1.2f, -0.5f}, 0.2f);
        b.box(g, {0.07f, 2.4f, 0.07f}, "playRed", {x, 1.2f, 0.5f}, -0.2f);
    }
    b.box(g, {2.5f, 0.08f, 0.08f}, "playRed", {0, 2.35f, 0});
    for (float s : {-0.5f, 0.5f}) {
        // The ropes are 1.8 long around y 1.45, so they span from the seat at 0.55 to the beam at
        // 2.35.
        for (float d : {-0.2f, 0.2f})
            b.box(g, {0.02f, 1.8f, 0.02f}, "ropeMetal", {s + d, 1.45f, 0});
        b.box(g, {0.5f, 0.05f, 0.25f}, "wood", {s, 0.55f, 0});
    }
}

void rocket(Builder& b) {
    auto* g = b.group("Rocket", -21.0f, -0.5f, 0);
    for (int i = 0; i < 6; ++i) {
        // The hoops shrink with height: radius 0.9 at y 0.4 for the first, 0.3 at y 3.9 for the
        // sixth. More than seven steps would make the radius negative.
        const float r = 0.9f - 0.12f * i;
        b.piece(g, torus_mesh(r, 0.03f, 20, 6), "playRed", {0, 0.4f + 0.7f * i, 0});
    }
    for (int i = 0; i < 6; ++i) {
        const float a = 2 * engine::pi<float> * i / 6;
        b.box(g, {0.04f, 4.2f, 0.04f}, "playBlue", {0.55f * std::cos(a), 2.1f, 0.55f * std::sin(a)},
              0.1f * std::sin(a), 0, -0.1f * std::cos(a));
    }
    b.piece(g, cone_mesh(0.5f, 1.2f, 12), "playRed", {0, 4.7f, 0});
    for (int i = 0; i < 3; ++i) {
        const float a = 2 * engine::pi<float> * i / 3;
        // A positive turn about y carries x toward -z, so the turn by -a is what lines up the
        // piece's local x with the outward direction (cos a, sin a).
        b.box(g, {0.05f, 0.9f, 0.6f}, "playYellow", {0.9f * std::cos(a), 0.45f, 0.9f * std::sin(a)},
              0, -a);
    }
}

}  // namespace

bool YardFix::in_pile(const glm::vec3& p) {
    return p.x > PILE_MIN.x && p.x < PILE_MAX.x && p.y > PILE_MIN.y && p.y < PILE_MAX.y &&
           p.z > PILE_MIN.z && p.z < PILE_MAX.z;
}

// Collects the mesh nodes first and edits them afterwards. Each node passes ever costlier tests,
// by visibility, material and bounding box, before its triangles are examined.
int YardFix::cut_pile(engine::Node3D& root) {
    int changed = 0;
    std::vector<engine::Node*> stack{&root};
    std::vector<engine::assets::ModelNode*> meshes;
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* m = dynamic_cast<engine::assets::ModelNode*>(n)) meshes.push_back(m);
        for (auto& c : n->children()) stack.push_back(c.get());
    }
    for (engine::assets::ModelNode* node : meshes) {
        const MeshRef& mesh = node->mesh();
        if (!mesh || !node->is_visible_in_tree()) continue;
        if (std::none_of(mesh->surfaces.begin(), mesh->surfaces.end(), pile_mat)) continue;
        const glm::mat4& w = node->global_transform();
        const engine::render::Aabb box = mesh->compute_aabb();
        if (box.empty()) continue;
        glm::vec3 mn(1e30f), mx(-1e30f);
        // The bits of `i` choose the corner: 5 takes max x, min y and max z. The resulting box can
        // be larger than a rotated mesh, so it serves only to rule nodes out.
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 c((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                              (i & 4) ? box.max.z : box.min.z);
            const glm::vec3 p = xform(w, c);
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        if (mx.x <= PILE_MIN.x || mn.x >= PILE_MAX.x || mx.y <= PILE_MIN.y || mn.y >= PILE_MAX.y ||
            mx.z <= PILE_MIN.z || mn.z >= PILE_MAX.z)
            continue;
        // Edits go into a new mesh, because mesh data is held by shared pointer and other nodes
        // may draw the same data.
        auto out = std::make_shared<MeshData>();
        out->name = mesh->name;
        bool removed = false;
        for (const MeshSurface& s : mesh->surfaces) {
            if (!pile_mat(s)) {
                out->surfaces.push_back(s);
                continue;
            }
            MeshSurface copy = s;
            // The vertex arrays are kept whole and only the indices are rebuilt, so the old index
            // values still fit.
            copy.indices.clear();
            const size_t tris = s.triangle_count();
            for (size_t t = 0; t < tris; ++t) {
                uint32_t idx[3];
                bool inside = true;
                for (int k = 0; k < 3; ++k) {
                    // Without an index list the vertices are read in threes: triangle 2 uses 6, 7
                    // and 8.
                    idx[k] = s.indices.empty() ? uint32_t(t * 3 + k) : s.indices[t * 3 + k];
                    // An index beyond the vertex array counts as outside, and the range test comes
                    // first so that no such position is read. A triangle that crosses the pile's
                    // border is kept whole.
                    if (idx[k] >= s.positions.size() || !in_pile(xform(w, s.positions[idx[k]])))
                        inside = false;
                }
                if (inside) {
                    removed = true;
                    continue;
                }
                copy.indices.insert(copy.indices.end(), idx, idx + 3);
            }
            if (!copy.indices.empty()) out->surfaces.push_back(std::move(copy));
        }
        if (!removed) continue;
        ++changed;
        // With no surface left the node is hidden but stays in the tree, so lookups by name still
        // find it.
        if (out->surfaces.empty())
            node->set_visible(false);
        else
            node->set_mesh(out);
    }
    return changed;
}

// If no scene is loaded the cut is skipped and the pieces are still built. Each call adds another
// "YardProps" group, hanging from the loader itself and not from the scene root that `cut_pile`
// walks.
void YardFix::apply(WorldLoader& loader, MatsStore& mats) {
    if (engine::Node3D* root = loader.glb_root()) cut_pile(*root);
    auto* props = loader.make_child<engine::Node3D>("YardProps");
    Builder b(*props, mats);
    benches(b);
    slide(b);
    swing(b);
    rocket(b);
}

}  // namespace game
