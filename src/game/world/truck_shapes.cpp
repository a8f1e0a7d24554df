// The truck's building blocks: the material cache, the shape builders, the lathe, the lamps
// and the static merge of a finished tree.
#include <cmath>
#include <map>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/nodes3d.h"
#include "game/world/truck_model.h"
#include "game/world/truck_store.h"

namespace game {

namespace render = engine::render;
using engine::Node3D;
using engine::assets::ModelNode;

namespace {

// Turns shapes into model nodes and later folds the fixed ones together. A key goes through mat_of
// to a material in the TruckStore, a shape builder makes or fetches a mesh, and the node joins its
// parent with both. Because the cache hands out the same pointer for a key, merge_static can group
// parts by comparing material pointers. Merging belongs after building: it destroys the nodes it
// folds, so pointers kept to them go stale. Lamps bypass the cache and keep a name prefix that
// exempts them from merging.
ModelNode* add_mesh(Node3D& parent, render::MeshSurface surface, const glm::vec3& pos,
                    const render::MaterialRef& m, const glm::vec3& rot,
                    const std::string& name = "mesh") {
    auto mesh = std::make_shared<render::MeshData>();
    mesh->surfaces.push_back(std::move(surface));
    ModelNode* n = parent.make_child<ModelNode>(name, mesh);
    n->set_position(pos);
    n->set_rotation_euler(rot);
    n->set_surface_material(0, m);
    return n;
}

bool starts_with(const std::string& s, const char* p) {
    // Searching backward from index 0 can match only at the very start, so the rest of the string
    // is not scanned.
    return s.rfind(p, 0) == 0;
}

// Decides by name and by structure whether a node may be folded away. Names such as "lamp_head_3"
// are kept out so that those nodes survive with their own material and can still be found.
bool is_mergeable(const ModelNode& n) {
    const std::string& name = n.name();
    if (starts_with(name, "lamp_") || starts_with(name, "cab_") || name == "ws_rain" ||
        name == "mirror_crack")
        return false;
    // The merge copies surface 0 alone and destroys the node, so a second surface or a child would
    // be lost, and a hidden part would reappear inside the visible result.
    return n.mesh() && n.mesh()->surfaces.size() == 1 && n.child_count() == 0 && n.is_visible();
}

}  // namespace

glm::vec4 TruckModel::hex(const char* srgb_hex) {
    return render::color_from_hex(srgb_hex);
}

// Only the three colour channels are converted to linear; alpha is a coverage value and passes
// through unchanged.
glm::vec4 TruckModel::rgb(float r, float g, float b, float a) {
    return glm::vec4(render::srgb_to_linear({r, g, b}), a);
}

render::MaterialRef TruckModel::mat(TruckStore& store, const std::string& key,
                                    const glm::vec4& color, float roughness, float metallic,
                                    float emission) {
    return TruckStore::cached_mat(store.mats, "truck_", key, color, roughness, metallic, emission);
}

// Looks in the cache first, then handles the keys that need more than a table row, then searches
// the table. Whatever it makes is stored under the key, so the slow path runs once per key until
// the store is cleared.
render::MaterialRef TruckModel::mat_of(TruckStore& store, const std::string& key) {
    auto it = store.mats.find(key);
    if (it != store.mats.end()) return it->second;
    struct Row {
        const char* key;
        glm::vec4 color;
        float rough, metal, emission;
    };
    // The firm's own paints and parts (not the world's materials library).
    static const Row rows[] = {
        {"cargo", hex("#ecebe4"), 0.42f, 0.05f, 0},
        {"inner", hex("#cfcbc0"), 0.7f, 0, 0},
        {"floor", hex("#4d3524"), 0.9f, 0, 0},
        {"alu", hex("#b4b9bc"), 0.35f, 0.9f, 0},
        {"cab", hex("#34598a"), 0.32f, 0.12f, 0},
        {"lining", hex("#6b6861"), 0.92f, 0, 0},
        {"glass", rgb(0.1f, 0.14f, 0.17f, 0.3f), 0.04f, 0.4f, 0},
        {"chassis", hex("#232323"), 0.8f, 0.3f, 0},
        {"plastic", hex("#18181a"), 0.75f, 0, 0},
        {"rubber", hex("#0e0e0e"), 0.95f, 0, 0},
        {"chrome", hex("#d6d9dc"), 0.12f, 1.0f, 0},
        {"plate", hex("#f4f4ef"), 0.55f, 0, 0},
        {"rust", rgb(0.42f, 0.22f, 0.1f, 0.75f), 1.0f, 0, 0},
        {"seam", hex("#d4d2ca"), 0.5f, 0.2f, 0},
        {"stripe_r", hex("#a32a20"), 0.4f, 0, 0},
        {"stripe_g", hex("#2f5a4e"), 0.4f, 0, 0},
        {"seam_dark", hex("#15191e"), 0.7f, 0, 0},
        {"step_alu", hex("#8d9194"), 0.5f, 0.8f, 0},
        {"mirror", rgb(0.55f, 0.6f, 0.66f), 0.03f, 1.0f, 0},
        {"spring", hex("#2c2c2c"), 0.6f, 0.5f, 0},
        {"shock", hex("#b8a23a"), 0.5f, 0.3f, 0},
        {"tank", hex("#2d2f30"), 0.55f, 0.5f, 0},
        {"battery_top", hex("#b02a1e"), 0.6f, 0, 0},
        {"exhaust", hex("#5a4a3c"), 0.6f, 0.6f, 0},
        {"refl", hex("#c0140c"), 0.2f, 0.1f, 0.25f},
        {"tire", hex("#1b1b1c"), 0.92f, 0, 0},
        {"tire_side", hex("#262628"), 0.85f, 0, 0},
        {"rim", hex("#5d6166"), 0.45f, 0.65f, 0},
        {"rim_in", hex("#2b2d30"), 0.6f, 0.4f, 0},
        {"hub", hex("#b9bcc0"), 0.25f, 0.9f, 0},
        {"rim_hole", hex("#0c0c0d"), 0.9f, 0, 0},
        {"door_steel", hex("#8b8f92"), 0.45f, 0.85f, 0},
        {"door_dark", hex("#2a2b2c"), 0.6f, 0.4f, 0},
        {"ramp", hex("#7d8285"), 0.5f, 0.8f, 0},
        {"ramp_bar", hex("#3a3c3e"), 0.7f, 0.5f, 0},
        {"door_card", hex("#4a4740"), 0.9f, 0, 0},
        {"door_card2", hex("#2e2d2a"), 0.85f, 0, 0},
        {"speaker", hex("#111111"), 0.95f, 0, 0},
        {"crack", rgb(0.9f, 0.95f, 1.0f), 0.1f, 0, 0.2f},
    };
    if (key == "dirt") return dirt_mat(store);
    if (key == "cab_out") {
        // The cab shell's paint seen from outside only; its inside is a second, front-culled
        // node in dark grey (see build), since one material draws one face here.
        render::MaterialRef cab = mat_of(store, "cab");
        // Works on a copy, because the cached "cab" material is shared and two-sided; changing its
        // culling in place would affect each part painted with it.
        auto m = std::make_shared<render::MaterialDesc>(*cab);
        m->name = "truck_cab_out";
        m->cull = render::CullMode::back;
        store.mats[key] = m;
        return m;
    }
    if (key == "cab_in") {
        auto m = std::make_shared<render::MaterialDesc>();
        m->name = "truck_cab_in";
        m->albedo = hex("#232426");
        m->roughness = 0.9f;
        m->cull = render::CullMode::front;
        store.mats[key] = m;
        return m;
    }
    for (const Row& r : rows)
        if (key == r.key) return mat(store, key, r.color, r.rough, r.metal, r.emission);
    log_warn("truck", "no material '%s'", key.c_str());
    return mat(store, key, glm::vec4(1, 0, 1, 1));
}

ModelNode* TruckModel::box(Node3D& parent, const glm::vec3& size, const glm::vec3& pos,
                           const render::MaterialRef& m, const glm::vec3& rot) {
    return add_mesh(parent, render::make_box(size), pos, m, rot);
}

// The profile already holds z and y in the parent's space, so the node itself stays at the origin
// without rotation.
ModelNode* TruckModel::prism(Node3D& parent, const std::vector<glm::vec2>& profile_zy,
                             float half_width, const render::MaterialRef& m, float x0) {
    return add_mesh(parent, render::make_prism(profile_zy, half_width, x0), glm::vec3(0.0f), m,
                    glm::vec3(0.0f));
}

// The axis runs along local y. Parts lying across the truck are turned a quarter about z, and
// different radii give a cone.
ModelNode* TruckModel::cyl(Node3D& parent, float top_radius, float bottom_radius, float height,
                           const glm::vec3& pos, const render::MaterialRef& m, const glm::vec3& rot,
                           int segments) {
    return add_mesh(parent, render::make_cylinder(top_radius, bottom_radius, height, segments), pos,
                    m, rot);
}

ModelNode* TruckModel::quad(Node3D& parent, float width, float height, const glm::vec3& pos,
                            const render::MaterialRef& m, const glm::vec3& rot) {
    ModelNode* n = add_mesh(parent, render::make_quad({width, height}), pos, m, rot);
    // Flat overlays cast no shadow, which also places them in a separate group from shadow casters
    // when the tree is merged.
    n->set_cast_shadow(false);
    return n;
}

// Unlike the other builders this takes an existing mesh that many nodes may share. The material is
// therefore set on the node and the mesh stays untouched.
ModelNode* TruckModel::mesh(Node3D& parent, const render::MeshRef& shared, const glm::vec3& pos,
                            const render::MaterialRef& m) {
    ModelNode* n = parent.make_child<ModelNode>("mesh", shared);
    n->set_position(pos);
    n->set_surface_material(0, m);
    return n;
}

render::Label3D* TruckModel::label(render::RenderWorld& world, Node3D& parent,
                                   const std::string& text, float font_size, float pixel_size,
                                   const glm::vec4& color, const glm::vec3& pos, float yaw,
                                   bool lit) {
    render::LabelDesc d;
    d.text = text;
    d.font_size = font_size;
    d.pixel_size = pixel_size;
    d.color = color;
    d.outline_size = 0;
    d.shaded = lit;
    // The text shows from one side only, so yaw has to turn its front toward the reader.
    d.double_sided = false;
    auto* l = parent.make_child<render::Label3D>(world, d, "label");
    l->set_position(pos);
    l->set_rotation_euler({0.0f, yaw, 0.0f});
    return l;
}

render::MeshRef TruckModel::lathe(TruckStore& store, const std::string& key,
                                  const std::vector<glm::vec2>& profile, int segments, float sign) {
    // The cache key holds only the name and the direction, for example "sidewall-1" or "tire1".
    // Profile and segment count are not part of it, so one name must go with one profile and one
    // count.
    const std::string k = key + (sign < 0.0f ? "-1" : "1");
    auto it = store.lathes.find(k);
    if (it != store.lathes.end()) return it->second;
    render::MeshBuilder b;
    segments = std::max(segments, 3);
    // Comparing p + 1 with the size keeps an empty profile out of the loop; size() - 1 would wrap
    // round to a huge unsigned number.
    for (size_t p = 0; p + 1 < profile.size(); ++p) {
        const glm::vec2 p0 = profile[p], p1 = profile[p + 1];
        for (int j = 0; j < segments; ++j) {
            const float a0 = 6.28318531f * float(j) / float(segments);
            const float a1 = 6.28318531f * float(j + 1) / float(segments);
            // A and B lie at the start angle of the strip, C and D at its end, on the rings of p0
            // and p1. With four segments, j = 1 spans 90 to 180 degrees. Where a ring has radius
            // 0, as at the middle of the wheel dish, A and C coincide and one of the two triangles
            // has no area.
            glm::vec3 A(sign * p0.x, p0.y * std::cos(a0), p0.y * std::sin(a0));
            glm::vec3 B(sign * p1.x, p1.y * std::cos(a0), p1.y * std::sin(a0));
            glm::vec3 C(sign * p0.x, p0.y * std::cos(a1), p0.y * std::sin(a1));
            glm::vec3 D(sign * p1.x, p1.y * std::cos(a1), p1.y * std::sin(a1));
            b.add_triangle(A, C, B);
            b.add_triangle(B, C, D);
        }
    }
    auto m = std::make_shared<render::MeshData>();
    m->name = "lathe_" + k;
    m->surfaces.push_back(b.build(true));
    store.lathes[k] = m;
    return m;
}

// Outlines a curved band as (z, y) points, the form prism takes. With steps = 2 it returns six
// points: three on radius r1, then three on r0.
std::vector<glm::vec2> TruckModel::arc_prof(float cz, float cy, float r0, float r1, float a0,
                                            float a1, int steps) {
    std::vector<glm::vec2> out;
    steps = std::max(steps, 1);
    for (int i = 0; i <= steps; ++i) {
        float a = a0 + (a1 - a0) * float(i) / float(steps);
        out.push_back({cz + r1 * std::cos(a), cy + r1 * std::sin(a)});
    }
    // The second arc runs backward so that the outline goes round the band instead of crossing
    // over itself.
    for (int i = steps; i >= 0; --i) {
        float a = a0 + (a1 - a0) * float(i) / float(steps);
        out.push_back({cz + r0 * std::cos(a), cy + r0 * std::sin(a)});
    }
    return out;
}

ModelNode* TruckModel::lamp(TruckStore& store, Node3D& parent, const std::string& kind,
                            const glm::vec3& size, const glm::vec3& pos, const glm::vec3& color,
                            const glm::vec3& rot) {
    // Never cached: lighting one truck's lamps leaves every other truck's dark.
    auto m = std::make_shared<render::MaterialDesc>();
    m->albedo = glm::vec4(render::srgb_to_linear(color * 0.65f), 1.0f);
    m->roughness = 0.15f;
    m->metallic = 0.2f;
    m->emission = render::srgb_to_linear(color);
    // The glow colour is set but its strength is 0, so a lamp is dark until its own material's
    // energy is raised.
    m->emission_energy = 0.0f;
    m->cull = render::CullMode::none;
    if (kind == "head") {
        m->albedo = rgb(0.85f, 0.88f, 0.9f, 0.35f);
        m->transparency = render::Transparency::alpha_blend;
    }
    // The counter belongs to the store, so numbering continues from one truck to the next and
    // starts over only after clear().
    ++store.lamp_n;
    char name[48];
    // The "lamp_" prefix is what is_mergeable looks for. snprintf cuts a long kind to fit the
    // buffer.
    std::snprintf(name, sizeof name, "lamp_%s_%d", kind.c_str(), store.lamp_n);
    m->name = name;
    ModelNode* n = add_mesh(parent, render::make_box(size), pos, m, rot, name);
    n->set_cast_shadow(false);
    return n;
}

// Paints a small upright gradient once and caches it: brown at 0.62 opacity at the bottom, fading
// to nothing at the top.
render::MaterialRef TruckModel::dirt_mat(TruckStore& store) {
    auto it = store.mats.find("dirt");
    if (it != store.mats.end()) return it->second;
    auto tex = std::make_shared<render::CpuTexture>();
    tex->image = render::Image::filled(8, 64, {0, 0, 0, 0});
    struct Stop {
        float at;
        glm::vec4 c;
    };
    const Stop stops[] = {{0.0f, {0.27f, 0.22f, 0.15f, 0.62f}},
                          {0.35f, {0.3f, 0.25f, 0.18f, 0.3f}},
                          {1.0f, {0.3f, 0.26f, 0.2f, 0.0f}}};
    for (int y = 0; y < 64; ++y) {
        // Offset 0 at the bottom row, 1 at the top one.
        const float off = float(63 - y) / 63.0f;
        glm::vec4 c = stops[2].c;
        for (int s = 0; s < 2; ++s)
            if (off <= stops[s + 1].at) {
                // Blends between the two stops around the row. Row 50 has offset 13/63, about
                // 0.206, so t is about 0.59 and the opacity about 0.43.
                float t = (off - stops[s].at) / (stops[s + 1].at - stops[s].at);
                c = glm::mix(stops[s].c, stops[s + 1].c, t);
                break;
            }
        // Adding 0.5 rounds to the nearest byte, since the conversion truncates, and the clamp
        // keeps the result within a byte's range.
        glm::u8vec4 px(glm::clamp(c * 255.0f + 0.5f, 0.0f, 255.0f));
        for (int x = 0; x < 8; ++x) tex->image.set_pixel(x, y, px);
    }
    // Wrapping would let the dirty bottom row bleed into the clear top edge when the texture is
    // filtered.
    tex->repeat = false;
    auto m = std::make_shared<render::MaterialDesc>();
    m->name = "truck_dirt";
    m->albedo_texture = tex;
    m->roughness = 1.0f;
    m->transparency = render::Transparency::alpha_blend;
    m->cull = render::CullMode::none;
    store.mats["dirt"] = m;
    return m;
}

// Folds each group's fixed parts into at most two nodes per parent and returns how many nodes the
// tree lost. Parts stay under their own parent, so a door or wheel still moves as a unit
// afterwards.
int TruckModel::merge_static(Node3D& n) {
    int count = 0;
    for (size_t i = 0; i < n.child_count(); ++i) {
        engine::Node* c = n.child(i);
        // Model nodes are not entered, so anything attached below one is left as it is.
        if (dynamic_cast<ModelNode*>(c)) continue;
        if (auto* c3 = dynamic_cast<Node3D*>(c)) count += merge_static(*c3);
    }
    struct Group {
        render::MaterialRef mat;
        bool shadow;
        std::vector<ModelNode*> members;
    };
    std::vector<Group> groups;
    size_t total = 0;
    for (size_t i = 0; i < n.child_count(); ++i) {
        auto* m = dynamic_cast<ModelNode*>(n.child(i));
        if (!m || !is_mergeable(*m)) continue;
        render::MaterialRef mat = m->surface_material(0);
        bool shadow = m->casts_shadow();
        Group* g = nullptr;
        // Both the material pointer and the shadow flag must match: a surface has one material,
        // and shadows are switched per node.
        for (Group& x : groups)
            if (x.mat == mat && x.shadow == shadow) g = &x;
        if (!g) {
            groups.push_back({mat, shadow, {}});
            // This pointer is good only for the current pass, because a later push_back may move
            // the groups; it is looked up again for each child.
            g = &groups.back();
        }
        g->members.push_back(m);
        ++total;
    }
    // With fewer than two candidates a merge would only swap one node for another.
    if (total < 2) return count;
    auto cast = std::make_shared<render::MeshData>(), flat = std::make_shared<render::MeshData>();
    cast->name = flat->name = "merged";
    for (Group& g : groups) {
        render::MeshSurface out;
        for (ModelNode* m : g.members) {
            const render::MeshSurface& s = m->mesh()->surfaces[0];
            // Bakes each part's placement within n into its vertices, so the merged node can sit
            // at n's origin without a transform.
            const glm::mat4 xf = m->transform();
            // The inverse transpose keeps normals perpendicular to their surface when a part is
            // scaled unevenly.
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
            // Indices count from each part's own first vertex and must be shifted. If the first
            // part has 24 vertices, index 0 of the second becomes 24.
            const uint32_t base = uint32_t(out.positions.size());
            const size_t nv = s.positions.size();
            for (size_t v = 0; v < nv; ++v) {
                out.positions.push_back(glm::vec3(xf * glm::vec4(s.positions[v], 1.0f)));
                glm::vec3 nn = s.normals.size() == nv ? nm * s.normals[v] : glm::vec3(0, 1, 0);
                float len = glm::length(nn);
                out.normals.push_back(len > 1e-12f ? nn / len : glm::vec3(0, 1, 0));
                out.uvs.push_back(s.uvs.size() == nv ? s.uvs[v] : glm::vec2(0.0f));
            }
            // A surface without indices uses its vertices in order, so running numbers are written
            // for it; the merged surface is indexed throughout.
            if (s.indices.empty())
                for (size_t v = 0; v < nv; ++v) out.indices.push_back(base + uint32_t(v));
            else
                for (uint32_t idx : s.indices) out.indices.push_back(base + idx);
        }
        out.material = g.mat;
        (g.shadow ? cast : flat)->surfaces.push_back(std::move(out));
        // Removal waits until the whole group has been copied, since the loop above reads the
        // meshes through these nodes.
        for (ModelNode* m : g.members) {
            n.detach_child(m).reset();
            ++count;
        }
    }
    for (auto& [mesh, shadow] : {std::pair{cast, true}, std::pair{flat, false}}) {
        if (mesh->surfaces.empty()) continue;
        ModelNode* merged = n.make_child<ModelNode>("merged", mesh);
        merged->set_cast_shadow(shadow);
        // Each new node offsets one removed. Ten shadow-casting boxes in three materials become
        // one node with three surfaces, so the count is 9.
        --count;
    }
    return count;
}

}  // namespace game
