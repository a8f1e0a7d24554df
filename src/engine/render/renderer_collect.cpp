/*
 * Turns a RenderWorld into the draw items and lights of one view. collect() culls objects and
 * appends an item per surface, collect_lights() fills the light block and the parallel light
 * lists, assign_lights() gives items indices into those lists, and prepare_items() picks shader
 * programs from the result. The last three depend on each other in that order, and the indices
 * hold only until collect_lights() runs for another view. Items out of view are kept when they may
 * still cast a shadow into it.
 */
#include "engine/render/renderer_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"

namespace engine::render {

using namespace gpu;

namespace {

// Clamping the point to the box gives the nearest point in it, so a point inside yields 0. For a
// box from 0 to 2 on each axis, the point (5, 1, 1) clamps to (2, 1, 1) and yields 9.
float box_distance_sq(const Aabb& b, const glm::vec3& p) {
    glm::vec3 q = glm::clamp(p, b.min, b.max);
    glm::vec3 d = q - p;
    return glm::dot(d, d);
}

// Built on first use and kept for the rest of the program, so draw items may hold a plain pointer
// to it.
const MaterialDesc& default_material() {
    static const MaterialDesc m = [] {
        MaterialDesc d;
        d.name = "default";
        d.albedo = glm::vec4(0.8f, 0.8f, 0.8f, 1.0f);
        return d;
    }();
    return m;
}

}  // namespace

namespace gpu {

// Unknown names fall back to the standard kind; push_items() logs them, which is why it also
// compares against the literal "standard".
Kind kind_of(const std::string& shader) {
    if (shader.empty()) return Kind::standard;
    if (shader == "grass") return Kind::grass;
    if (shader == "puddle") return Kind::puddle;
    if (shader == "particles" || shader == "billboard") return Kind::particles;
    if (shader == "text3d") return Kind::text3d;
    if (shader == "vegetation") return Kind::vegetation;
    return Kind::standard;
}

}  // namespace gpu

// The first material found wins: the object's override, its per-surface entry, the mesh's own,
// then the default. The result is never null, so callers use it unchecked. It is a borrowed
// pointer, so the material must outlive the draw item.
const MaterialDesc* Renderer::Impl::resolve_material(const MaterialRef& over,
                                                     const std::vector<MaterialRef>* per_surface,
                                                     size_t i, const MeshSurface& s) {
    if (over) return over.get();
    if (per_surface && i < per_surface->size() && (*per_surface)[i]) return (*per_surface)[i].get();
    if (s.material) return s.material.get();
    return &default_material();
}

void Renderer::Impl::push_items(std::vector<DrawItem>& out, const MeshRef& mesh, GpuMesh* gm,
                                const MaterialRef& over,
                                const std::vector<MaterialRef>* per_surface, const glm::mat4& model,
                                const Aabb& box, float dist, bool cast, bool in_view,
                                GLuint inst_vbo, int instances, const Frustum* surface_cull) {
    // GPU and CPU surfaces are paired by index, so the loop stops at the shorter list.
    for (size_t i = 0; i < gm->surfaces.size() && i < mesh->surfaces.size(); ++i) {
        if (!gm->surfaces[i].vao) continue;
        DrawItem it;
        it.surf = &gm->surfaces[i];
        it.mat = resolve_material(over, per_surface, i, mesh->surfaces[i]);
        it.kind = kind_of(it.mat->shader);
        if (!it.mat->shader.empty() && it.kind == Kind::standard && it.mat->shader != "standard")
            log_once("kind:" + it.mat->shader,
                     "unknown shader '" + it.mat->shader + "': drawn as a plain material");
        // A mesh of many surfaces (a floor's walls, a whole room) culls and gathers its lights
        // per surface: a light at one end then shades only the surfaces it reaches. Not for
        // kinds whose vertex stage moves the vertices.
        Aabb cull_box = box;
        bool seen = in_view;
        if (surface_cull && !it.surf->box.empty() && it.kind != Kind::particles &&
            it.kind != Kind::grass) {
            cull_box = transform_aabb(it.surf->box, model);
            seen = in_view && surface_cull->box(cull_box);
            // A caster outside the view stays in the list, because its shadow can still fall on
            // something visible.
            if (!seen && !cast) continue;
        }
        it.model = model;
        // Both boxes are kept: the probe is chosen by the whole object's box, so its surfaces
        // agree on one, while lights are gathered by the surface's cull_box.
        it.box = box;
        it.cull_box = cull_box;
        it.dist = dist;
        it.cast_shadow =
            cast && it.mat->cast_shadow && it.mat->transparency != Transparency::alpha_blend;
        it.in_view = seen;
        it.inst_vbo = inst_vbo;
        it.instances = instances;
        out.push_back(it);
    }
}

// Copies to `out` the instances that can be seen from the camera. False means the material lacks a
// usable mask or lawn rectangle, and the caller then draws the full set; true with an empty `out`
// means nothing is visible. The tests keep a small slack, so instances on a border are kept rather
// than dropped.
bool Renderer::Impl::cull_grass(const RenderWorld::MultiMeshData& mm, const MaterialDesc& m,
                                const glm::vec3& cam, const glm::vec3& fwd, int n,
                                std::vector<float>& out) {
    auto uni = [&](const char* k, glm::vec4 d) {
        auto it = m.uniforms.find(k);
        return it == m.uniforms.end() ? d : it->second;
    };
    auto mt = m.textures.find("lawn_mask");
    if (mt == m.textures.end() || !mt->second) return false;
    const Image& mask = mt->second->image;
    if (mask.empty() || mask.rgba.size() < size_t(mask.width) * size_t(mask.height) * 4)
        return false;
    glm::vec4 lawn = uni("lawn", glm::vec4(0.0f)), tile = uni("tile", glm::vec4(0.0f));
    glm::vec4 fade = uni("fade", glm::vec4(0.0f)), dens = uni("density", glm::vec4(1.0f));
    if (lawn.z <= 0.0f || lawn.w <= 0.0f) return false;
    // T divides below, so it is kept above zero.
    float T = std::max(tile.x, 0.001f);
    // The tiny offset keeps normalize() from dividing by zero when the camera looks straight down
    // and the ground direction is (0, 0).
    glm::vec2 f = glm::normalize(glm::vec2(fwd.x, fwd.z) + glm::vec2(0.00001f));
    const float margin = 0.05f;
    // Bilinear read of the red channel with texel centres at half steps: in a mask 4 wide, u = 0.5
    // gives x = 1.5, an even mix of texels 1 and 2.
    auto red = [&](float u, float v) {
        float x = u * float(mask.width) - 0.5f, y = v * float(mask.height) - 0.5f;
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        float fx = x - float(x0), fy = y - float(y0);
        auto r = [&](int xx, int yy) { return float(mask.pixel(xx, yy).r) / 255.0f; };
        return (r(x0, y0) * (1 - fx) + r(x0 + 1, y0) * fx) * (1 - fy) +
               (r(x0, y0 + 1) * (1 - fx) + r(x0 + 1, y0 + 1) * fx) * fy;
    };
    out.clear();
    glm::vec2 c(cam.x, cam.z);
    for (int i = 0; i < n; ++i) {
        const float* d = mm.instances.data() + size_t(i) * RenderWorld::INSTANCE_FLOATS;
        glm::vec2 p(d[16], d[17]);
        glm::vec2 rel = p - c + T * 0.5f;
        // Wraps the offset into -T/2 to T/2, so the tile of instances repeats around the camera.
        // With T = 10, camera x 23 and instance x 1: -22 + 5 = -17, wrapped to 3, minus 5 gives
        // -2, which is world x 21.
        rel = rel - T * glm::floor(rel / T) - T * 0.5f;
        float dist = glm::length(rel);
        // A fade.y of 0 or less turns the far limit off, and fade.w does the same for the near
        // limit. With fade.y = 20, instances go from 20.05 on.
        if (fade.y > 0.0f && dist >= fade.y + margin) continue;
        if (fade.w > 0.0f && dist <= fade.z - margin) continue;
        // Drops what lies well behind the camera, about 107 degrees or more off its ground
        // direction: at distance 10, more than 3.05 backwards. Closer than 2.85 nothing is dropped
        // for its direction.
        if (dist >= 2.8f + margin && glm::dot(rel, f) < -0.3f * dist - margin) continue;
        glm::vec2 w = c + rel;
        // lawn.xy is the corner and lawn.zw the size of the rectangle the mask covers, with 1% of
        // slack at each edge.
        float u = (w.x - lawn.x) / lawn.z, vv = (w.y - lawn.y) / lawn.w;
        if (u < -0.01f || u > 1.01f || vv < -0.01f || vv > 1.01f) continue;
        // Each instance has its own threshold, so a darker mask thins the grass gradually. With
        // red 0.5 and density 1, a threshold of 0.51 stays and 0.6 goes.
        if (red(u, vv) * dens.x < d[19] - 0.02f) continue;
        // The record is copied with its original position; the wrapped one serves only for the
        // tests above.
        out.insert(out.end(), d, d + RenderWorld::INSTANCE_FLOATS);
    }
    return true;
}

// Appends to c.items what this view needs of meshes, multimeshes and labels, making GPU copies and
// instance uploads on the way. Visibility ranges and levels of detail go by the distance from
// cam_pos to the centre of the world box.
void Renderer::Impl::collect(const RenderWorld& world, const ViewSetup& v, const glm::vec3& cam_pos,
                             Collected& c) {
    Frustum fr(v.proj * v.view);
    float lod_bias = std::max(world.quality().lod_bias, 0.01f);
    // An end of 0 or less means no far limit.
    auto range_ok = [&](float b, float e, float d) { return d >= b && (e <= 0.0f || d <= e); };
    world.for_each_mesh([&](MeshInstanceId, const MeshInstanceDesc& d) {
        if (!d.visible || !d.mesh) return;
        MeshRef mesh = d.mesh;
        GpuMesh* gm = gpu_mesh(mesh);
        Aabb local = d.custom_aabb.empty() ? gm->box : d.custom_aabb;
        Aabb box = transform_aabb(local, d.transform);
        if (box.empty()) return;
        float dist = glm::length(box.center() - cam_pos);
        if (!range_ok(d.visibility_begin, d.visibility_end, dist)) return;
        // The last match wins, so levels must be listed by rising distance. With levels at 20 and
        // 50, an object 60 away takes the second at bias 1, but the first at bias 0.5, since 60 *
        // 0.5 = 30.
        for (const MeshLod& l : d.lods)
            if (l.mesh && dist * lod_bias >= l.distance) mesh = l.mesh;
        if (mesh != d.mesh) gm = gpu_mesh(mesh);
        bool in_view = (d.layers & v.cam.cull_mask) != 0 && fr.box(box);
        // A mesh hidden by the layer mask or the frustum is dropped only if it casts no shadow.
        if (!in_view && !d.cast_shadow) {
            ++stats.objects_culled;
            return;
        }
        if (in_view) ++stats.objects_drawn;
        // Meshes the shaders do not displace: their surfaces' own boxes hold.
        bool own_boxes = d.custom_aabb.empty() && mesh->custom_aabb.empty();
        push_items(c.items, mesh, gm, d.material, &d.surface_materials, d.transform, box, dist,
                   d.cast_shadow, in_view, 0, 0, own_boxes ? &fr : nullptr);
    });
    world.for_each_multimesh([&](MultiMeshId id, const RenderWorld::MultiMeshData& mm) {
        // A negative visible_count means all instances; a larger one than count is cut to it.
        int n = mm.visible_count < 0 ? mm.count : std::min(mm.visible_count, mm.count);
        if (!mm.desc.visible || !mm.desc.mesh || n <= 0) return;
        Aabb box = transform_aabb(RenderWorld::multimesh_box(mm), mm.desc.transform);
        if (box.empty()) return;
        float dist = glm::length(box.center() - cam_pos);
        if (!range_ok(mm.desc.visibility_begin, mm.desc.visibility_end, dist)) return;
        bool in_view = (mm.desc.layers & v.cam.cull_mask) != 0 && fr.box(box);
        if (!in_view && !mm.desc.cast_shadow) return;
        GpuMesh* gm = gpu_mesh(mm.desc.mesh);
        // Index in the high half, generation in the low half: a slot reused under a new generation
        // gets a new buffer instead of the old one's contents.
        uint64_t key = (uint64_t(id.index) << 32) | id.generation;
        const MaterialDesc* gmat = mm.desc.material.get();
        if (!gmat && !mm.desc.mesh->surfaces.empty())
            gmat = mm.desc.mesh->surfaces[0].material.get();
        if (gmat && kind_of(gmat->shader) == Kind::grass) {
            if (!v.probes) return;  // grass is too fine to matter in a reflection
            // cull_grass() reads instance positions as world positions, so it needs an identity
            // transform. The camera looks along its negative Z axis, hence the sign.
            if (in_view && mm.desc.transform == glm::mat4(1.0f) &&
                cull_grass(mm, *gmat, cam_pos, -glm::vec3(v.cam.transform[2]), n, cull_scratch)) {
                int kept = int(cull_scratch.size() / RenderWorld::INSTANCE_FLOATS);
                if (kept == 0) return;
                // The top bit gives the culled set a buffer of its own. It changes with the
                // camera, and sharing would overwrite the full set that the version check below
                // takes as already uploaded.
                InstanceBuffer& cb = instance_buffers[key | (1ull << 63)];
                cb.used = frame;
                if (!cb.vbo) glGenBuffers(1, &cb.vbo);
                glBindBuffer(GL_ARRAY_BUFFER, cb.vbo);
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cull_scratch.size() * sizeof(float)),
                             cull_scratch.data(), GL_STREAM_DRAW);
                ++stats.objects_drawn;
                stats.instances_drawn += kept;
                push_items(c.items, mm.desc.mesh, gm, mm.desc.material, nullptr, mm.desc.transform,
                           box, dist, false, true, cb.vbo, kept);
                return;
            }
        }
        InstanceBuffer& ib = instance_buffers[key];
        ib.used = frame;
        size_t bytes = mm.instances.size() * sizeof(float);
        if (!ib.vbo) glGenBuffers(1, &ib.vbo);
        // Instances are uploaded again only when their version or size changes. A new size needs
        // new storage; otherwise the old storage is overwritten in place.
        if (ib.version != mm.version || ib.bytes != bytes) {
            glBindBuffer(GL_ARRAY_BUFFER, ib.vbo);
            if (ib.bytes != bytes)
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), mm.instances.data(),
                             GL_DYNAMIC_DRAW);
            else
                glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), mm.instances.data());
            ib.bytes = bytes;
            ib.version = mm.version;
        }
        if (in_view) {
            ++stats.objects_drawn;
            stats.instances_drawn += n;
        }
        push_items(c.items, mm.desc.mesh, gm, mm.desc.material, nullptr, mm.desc.transform, box,
                   dist, mm.desc.cast_shadow, in_view, ib.vbo, n);
    });
    world.for_each_label([&](LabelId, const RenderWorld::LabelData& l) {
        if (!l.desc.visible || !l.mesh || (l.desc.layers & v.cam.cull_mask) == 0) return;
        GpuMesh* gm = gpu_mesh(l.mesh);
        // The transform depends on the camera, so a label's box must be worked out anew for each
        // view.
        const glm::mat4 xf = label_draw_transform(l.desc, v.cam.transform);
        Aabb box = transform_aabb(gm->box, xf);
        // Labels cast no shadow, so one out of view can be dropped outright, unlike meshes.
        if (box.empty() || !fr.box(box)) return;
        ++stats.objects_drawn;
        push_items(c.items, l.mesh, gm, nullptr, nullptr, xf, box,
                   glm::length(box.center() - cam_pos), false, true, 0, 0);
    });
}

// Fills the light block for this view and picks the sun. lb, light_spheres and light_full are
// filled side by side, so one index means the same light in all three.
void Renderer::Impl::collect_lights(const RenderWorld& world, const ViewSetup& v,
                                    const LightDesc*& sun) {
    Frustum fr(v.proj * v.view);
    light_count = 0;
    light_spheres.clear();
    light_full.clear();
    sun = nullptr;
    world.for_each_light([&](LightId, const LightDesc& l) {
        if (!l.visible || l.energy <= 0.0f) return;
        if (l.type == LightType::directional) {
            // The first visible directional light with energy becomes the sun; later ones are
            // ignored.
            if (!sun) sun = &l;
            return;
        }
        glm::vec3 p(l.transform[3]);
        // Once MAX_LIGHTS are taken, further lights are skipped in world order, whatever their
        // distance.
        if (light_count >= MAX_LIGHTS || !fr.sphere(p, l.range)) return;
        int i = light_count++;
        glm::vec3 dir = -glm::normalize(glm::vec3(l.transform[2]));
        lb.pos_range[i] = glm::vec4(p, std::max(l.range, 0.01f));
        lb.color[i] = glm::vec4(l.color * l.energy, l.specular);
        // For point lights -2 lies below any real cosine, so a cone limit of that value excludes
        // no direction.
        float cs = l.type == LightType::spot
                       ? std::cos(glm::radians(std::clamp(l.spot_angle_deg, 0.1f, 89.9f)))
                       : -2.0f;
        lb.dir_cos[i] = glm::vec4(dir, cs);
        // Clamping would let a NaN through, so values that are not finite are replaced first:
        // radius by 0, upward by 1.
        const float radius =
            std::isfinite(l.source_radius) ? std::clamp(l.source_radius, 0.0f, l.range) : 0.0f;
        const float upward = std::isfinite(l.upward) ? std::clamp(l.upward, 0.0f, 1.0f) : 1.0f;
        lb.params[i] =
            glm::vec4(l.attenuation, std::max(l.spot_attenuation, 0.01f), radius, upward);
        light_spheres.push_back(glm::vec4(p, l.range));
        // Spots and any falloff exponent other than 2 need the fuller lamp shader; plain point
        // lights can do with the cheaper one.
        light_full.push_back(l.type == LightType::spot || l.attenuation != 2.0f);
    });
    stats.lights_drawn += light_count;
    glBindBuffer(GL_UNIFORM_BUFFER, light_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(LightBlock), &lb);
}

void Renderer::Impl::assign_lights(std::vector<DrawItem>& items, const ViewSetup& v, int cap) {
    // Cleared before the early returns, so that items never keep indices from another view's list.
    for (DrawItem& it : items) it.nlights = 0;
    if (light_spheres.empty()) return;
    // What the view can show of a box is inside the bounds of the view frustum, cut at the
    // depth the farthest light reaches (nothing beyond it is lit): a wall that runs on behind
    // the camera does not take the lights back there.
    glm::vec3 cam(v.cam.transform[3]);
    float reach = 0.0f;
    for (const glm::vec4& s : light_spheres)
        reach = std::max(reach, glm::length(glm::vec3(s) - cam) + s.w);
    glm::mat4 inv_proj = glm::inverse(v.proj);
    Aabb seen;
    for (int z = -1; z <= 1; z += 2)
        for (int y = -1; y <= 1; y += 2)
            for (int x = -1; x <= 1; x += 2) {
                // Unprojects the eight corners of clip space into view space; the divide by w
                // undoes the perspective.
                glm::vec4 p = inv_proj * glm::vec4(float(x), float(y), float(z), 1.0f);
                glm::vec3 q = glm::vec3(p) / p.w;
                // Depth in view space is -z. An orthographic corner only moves in depth, while a
                // perspective one slides along its ray: (500, 300, -1000) with reach 50 is scaled
                // by 0.05 to (25, 15, -50).
                if (z > 0 && -q.z > reach) {
                    if (v.cam.orthographic)
                        q.z = -reach;
                    else
                        q *= reach / -q.z;
                }
                seen.expand(glm::vec3(v.cam.transform * glm::vec4(q, 1.0f)));
            }
    // The upper limit matches the room for light indices in an item.
    cap = std::clamp(cap, 0, MAX_OBJECT_LIGHTS);
    if (cap == 0) return;
    std::vector<std::pair<float, int>> near;
    for (DrawItem& it : items) {
        if (!it.in_view || it.mat->unshaded) continue;
        Aabb box;
        box.min = glm::max(it.cull_box.min, seen.min);
        box.max = glm::min(it.cull_box.max, seen.max);
        // Boxes that do not overlap give a minimum above the maximum on some axis, perhaps on only
        // one.
        if (box.empty() || box.min.y > box.max.y || box.min.z > box.max.z) continue;
        near.clear();
        for (int i = 0; i < int(light_spheres.size()); ++i) {
            const glm::vec4& s = light_spheres[size_t(i)];
            float d2 = box_distance_sq(box, glm::vec3(s));
            if (d2 < s.w * s.w) near.push_back({d2, i});
        }
        if (int(near.size()) > cap) {
            // The nearest to the draw first; among those touching it (a floor under several
            // lamps), the nearest to the eye, whose light the view shows largest.
            for (auto& n : near) {
                // Two lamps touching a floor both start at 0. At 4 and 10 units from the eye they
                // score 0.25 * 16 = 4 and 0.25 * 100 = 25, so the nearer one wins.
                glm::vec3 to_eye = glm::vec3(light_spheres[size_t(n.second)]) - cam;
                n.first += 0.25f * glm::dot(to_eye, to_eye);
            }
            // Equal scores are ordered by light index, which keeps the choice the same for the
            // same light list.
            std::partial_sort(near.begin(), near.begin() + cap, near.end());
            near.resize(size_t(cap));
        }
        for (auto& n : near) it.lights[it.nlights++] = n.second;
    }
}

// Chooses the programs of each item from its material, its lights and what the view offers. Needs
// assign_lights() to have run for this view, since nlights and the light indices decide the lamp
// features.
void Renderer::Impl::prepare_items(std::vector<DrawItem>& items, int view_features, bool lit) {
    for (DrawItem& it : items) {
        const MaterialDesc& m = *it.mat;
        bool scissor = m.transparency == Transparency::alpha_scissor;
        int f = 0;
        // Text counts as textured even when its material names no albedo texture.
        if (m.albedo_texture || it.kind == Kind::text3d) f |= FEAT_ALBEDO_TEX;
        if (m.albedo_texture && m.albedo_texture->srgb) f |= FEAT_ALBEDO_SRGB;
        // Without a scissor the depth-only stage needs nothing of the material.
        it.depth_prog = scene_program(it.kind, true, scissor, scissor ? f : 0);
        it.probe = nullptr;
        // Items out of view, and views that need no shading, stop here with just the depth
        // program, so their prog is not set by this call.
        if (!lit || !it.in_view) continue;
        if (m.unshaded) {
            f |= FEAT_UNSHADED;
        } else {
            if (m.normal_texture && !(view_features & FEAT_SIMPLE)) f |= FEAT_NORMAL_TEX;
            if (m.orm_texture) f |= FEAT_ORM_TEX;
            // The mask means that a shadow feature needs both the material's consent and the
            // view's support.
            if (m.receive_shadow) f |= view_features & (FEAT_SUN_SHADOW | FEAT_SOFT_SHADOW);
            f |= view_features & (FEAT_SSAO | FEAT_SIMPLE);
            // Rough non-metals skip the probe: metallic 0 with roughness 0.8 gets none, while
            // roughness 0.3 looks one up. The feature is set only if a probe was found.
            if ((view_features & FEAT_PROBE) && (m.metallic > 0.05f || m.roughness < 0.5f))
                it.probe = probe_for(it.box);
            if (it.probe) f |= FEAT_PROBE;
            if (it.nlights > 0) f |= FEAT_LAMPS;
            // One light that needs the fuller shader switches it on for the whole item.
            for (int k = 0; k < it.nlights; ++k)
                if (light_full[size_t(it.lights[k])]) f |= FEAT_LAMPS_FULL;
        }
        f |= view_features & (FEAT_FOG | FEAT_TONE_OUT | FEAT_TONE_LINEAR | FEAT_TONE_REINHARD);
        // A shader that may discard runs for every fragment, hidden or not: alpha-tested
        // surfaces (leaves) lay their depth first and are shaded without the test.
        it.depth_first = scissor && m.depth_write && m.depth_test && it.kind != Kind::grass &&
                         it.kind != Kind::particles;
        // Leaves laid down in depth first get a program without the discard; grass and particles
        // with a scissor keep it, as they have no such pass.
        it.prog = scene_program(it.kind, false, scissor && !it.depth_first, f);
    }
}

}  // namespace engine::render
