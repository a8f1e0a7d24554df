/*
 * Stores the scene's meshes, lights, multimeshes, labels, probes, cameras, viewports and sync
 * callbacks in slot tables and hands them out through generation-checked ids. Edits look an id up,
 * change the stored entry and, where something is derived from it, mark that as stale: a version
 * counter for multimesh boxes, a dirty flag for viewports, a rebuilt glyph mesh for labels. Meshes
 * pass surface validation on their way in, so a refused one never reaches a table. A drawing pass
 * runs sync() first, so that callbacks can push their state, and then reads the tables through the
 * for_each methods. Colour conversion, box transforms, label billboarding and quality presets are
 * free-standing helpers beside this.
 */
#include "engine/render/render_world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/render/font_atlas.h"
#include "engine/render/mesh_builder.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine::render {

// Converts each channel with the piecewise sRGB curve: a straight segment near zero, a power curve
// above it. Negative input takes the straight segment, so pow never sees a negative base, and
// values above 1 are not clamped. For example 0.5 gives about 0.214.
glm::vec3 srgb_to_linear(const glm::vec3& c) {
    glm::vec3 o;
    for (int i = 0; i < 3; ++i)
        o[i] = c[i] <= 0.04045f ? c[i] / 12.92f : std::pow((c[i] + 0.055f) / 1.055f, 2.4f);
    return o;
}

// Inverse of srgb_to_linear. The two cutoffs are the same point seen from either side: 0.04045 /
// 12.92 is about 0.0031308, so change them only as a pair.
glm::vec3 linear_to_srgb(const glm::vec3& c) {
    glm::vec3 o;
    for (int i = 0; i < 3; ++i)
        o[i] = c[i] <= 0.0031308f ? c[i] * 12.92f : 1.055f * std::pow(c[i], 1.0f / 2.4f) - 0.055f;
    return o;
}

glm::vec4 color_from_hex(const std::string& hex) {
    std::string h = !hex.empty() && hex[0] == '#' ? hex.substr(1) : hex;
    // Length and digits are checked up front because strtol would quietly return 0 for bad text.
    // The cast to unsigned char is needed since isxdigit is undefined for negative char values.
    bool ok = (h.size() == 6 || h.size() == 8) && std::all_of(h.begin(), h.end(), [](char c) {
                  return std::isxdigit(static_cast<unsigned char>(c));
              });
    if (!ok) {
        log_warn("render", "not a colour: '%s'", hex.c_str());
        return {1, 0, 1, 1};
    }
    // Takes the offset of the first digit, not a channel number, hence the 0, 2, 4, 6 below.
    auto byte = [&](size_t i) {
        return float(std::strtol(h.substr(i, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    // Only red, green and blue go through the curve; alpha is plain coverage and stays as written.
    // "#ff8000" gives 1.0, about 0.216 and 0.0, with alpha 1.
    glm::vec3 c = srgb_to_linear({byte(0), byte(2), byte(4)});
    return {c, h.size() == 8 ? byte(6) : 1.0f};
}

// Moves the centre by the full matrix and grows the half size by the absolute values of its 3x3
// part, which gives the tight axis-aligned box of the eight transformed corners without visiting
// them. Half sizes (1, 2, 3) turned 90 degrees about Z become (2, 1, 3). The matrix must be
// affine, as no perspective divide is done.
Aabb transform_aabb(const Aabb& box, const glm::mat4& m) {
    Aabb out;
    // An empty box has no meaningful centre or size, so it must leave before the arithmetic turns
    // it into a real box.
    if (box.empty()) return out;
    glm::vec3 c = glm::vec3(m * glm::vec4(box.center(), 1.0f));
    glm::vec3 e = (box.max - box.min) * 0.5f;
    glm::vec3 r(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i] += std::fabs(m[j][i]) * e[j];
    out.min = c - r;
    out.max = c + r;
    return out;
}

// Each branch writes only some of the fields; the rest keep the defaults from the struct
// declaration. "high" thus keeps shadows on and 16 object lights, so changing a default there also
// changes the presets that don't set it.
QualitySettings QualitySettings::preset(const std::string& name) {
    QualitySettings q;
    if (name == "low") {
        q.render_scale = 0.85f;
        q.shadows = false;
        q.shadow_atlas_size = 1024;
        q.shadow_splits = 4;
        q.ssao = false;
        q.glow = false;
        q.msaa = 0;
        q.fxaa = true;
        q.lod_bias = 3.0f;
        q.simple_shading = true;
        q.object_lights = 2;
    } else if (name == "high") {
        q.shadow_atlas_size = 2048;
        q.ssao = true;
        q.glow = true;
        q.msaa = 2;
        q.fxaa = false;
        q.lod_bias = 1.0f;
    } else if (name == "ultra") {
        q.shadow_atlas_size = 4096;
        q.soft_shadows = true;
        q.ssao = true;
        q.glow = true;
        q.msaa = 4;
        q.lod_bias = 0.75f;
    } else {  // medium
        q.shadow_atlas_size = 2048;
        q.ssao = false;
        q.glow = true;
        q.msaa = 0;
        q.fxaa = true;
        q.lod_bias = 1.5f;
    }
    return q;
}

// Slot storage behind the ids. Slots are never erased, only marked dead and reused, so an index
// stays put for as long as its entry lives. Pointers from get() point into the vector: an add()
// may reallocate it, so don't hold them across one.
template <class T, class Tag>
struct RenderWorld::Table {
    struct Slot {
        T value{};
        // Starts at 1 because a handle with generation 0 counts as invalid.
        uint32_t generation = 1;
        bool alive = false;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> free_list;
    size_t live = 0;

    Handle<Tag> add(T v) {
        uint32_t i;
        if (!free_list.empty()) {
            // The most recently freed slot is reused first. Its generation was already raised by
            // remove(), so the new handle differs from the old one: after {3, 1} is removed, the
            // next add returns {3, 2}.
            i = free_list.back();
            free_list.pop_back();
        } else {
            i = uint32_t(slots.size());
            slots.emplace_back();
        }
        slots[i].value = std::move(v);
        slots[i].alive = true;
        ++live;
        return {i, slots[i].generation};
    }
    T* get(Handle<Tag> h) {
        if (!h.valid() || h.index >= slots.size()) return nullptr;
        Slot& s = slots[h.index];
        // Both checks matter: a freed slot already carries the generation its next owner will get,
        // so alive is what rejects it until then.
        return s.alive && s.generation == h.generation ? &s.value : nullptr;
    }
    // Shares the lookup above; the cast is harmless since that lookup changes nothing.
    const T* get(Handle<Tag> h) const { return const_cast<Table*>(this)->get(h); }
    bool remove(Handle<Tag> h) {
        if (!get(h)) return false;
        Slot& s = slots[h.index];
        s.alive = false;
        // Overwriting the value releases what it held, such as mesh and material references or a
        // callback's captures, now rather than when the slot is reused.
        s.value = T{};
        // On wrap-around 0 is skipped, since a handle carrying it would read as invalid.
        if (++s.generation == 0) s.generation = 1;
        free_list.push_back(h.index);
        --live;
        return true;
    }
    // Visits live slots by ascending index, which is not the order of adding once slots have been
    // reused. The value is passed by reference into the vector, so f must not add to the same
    // table while it still uses it.
    template <class F>
    void each(F&& f) const {
        for (uint32_t i = 0; i < slots.size(); ++i)
            if (slots[i].alive) f(Handle<Tag>{i, slots[i].generation}, slots[i].value);
    }
};

struct ViewportEntry {
    ViewportDesc desc;
    // Mutable so that marking a viewport as drawn works on a const world. Starts true so that a
    // viewport in `once` mode gets its first draw.
    mutable bool dirty = true;
};

struct RenderWorld::Tables {
    Table<MeshInstanceDesc, MeshInstanceTag> meshes;
    Table<LightDesc, LightTag> lights;
    Table<MultiMeshData, MultiMeshTag> multimeshes;
    Table<LabelData, LabelTag> labels;
    Table<ReflectionProbeDesc, ProbeTag> probes;
    Table<CameraDesc, CameraTag> cameras;
    Table<ViewportEntry, ViewportTag> viewports;
    Table<std::function<void()>, SyncTag> syncs;
};

RenderWorld::RenderWorld() : _t(std::make_unique<Tables>()) {}
// Defined here because the header only forward-declares Tables and FontAtlas, and unique_ptr needs
// the complete types to destroy them.
RenderWorld::~RenderWorld() = default;

namespace {

// Stops at the first bad surface, so a refused mesh logs a single line. A mesh without surfaces
// passes.
bool mesh_ok(const MeshRef& mesh, const char* what) {
    if (!mesh) return true;  // an empty instance draws nothing, but is allowed
    for (size_t i = 0; i < mesh->surfaces.size(); ++i) {
        std::string why;
        if (!validate_surface(mesh->surfaces[i], &why)) {
            log_warn("render", "%s '%s' refused: surface %zu: %s", what, mesh->name.c_str(), i,
                     why.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

MeshInstanceId RenderWorld::add_mesh(const MeshInstanceDesc& desc) {
    // The base mesh and every lod are checked before anything is stored, so a refusal leaves the
    // table untouched.
    if (!mesh_ok(desc.mesh, "mesh")) return {};
    for (const MeshLod& l : desc.lods)
        if (!mesh_ok(l.mesh, "lod mesh")) return {};
    return _t->meshes.add(desc);
}

bool RenderWorld::update_mesh(MeshInstanceId id, const MeshInstanceDesc& desc) {
    MeshInstanceDesc* m = _t->meshes.get(id);
    if (!m) return false;
    // Surfaces are walked again only when the mesh reference changes, which keeps repeated updates
    // of the same mesh cheap. A refusal leaves the old description in place.
    if (desc.mesh != m->mesh && !mesh_ok(desc.mesh, "mesh")) return false;
    *m = desc;
    return true;
}

bool RenderWorld::set_mesh_transform(MeshInstanceId id, const glm::mat4& transform) {
    MeshInstanceDesc* m = _t->meshes.get(id);
    if (!m) return false;
    m->transform = transform;
    return true;
}

bool RenderWorld::set_mesh_visible(MeshInstanceId id, bool visible) {
    MeshInstanceDesc* m = _t->meshes.get(id);
    if (!m) return false;
    m->visible = visible;
    return true;
}

bool RenderWorld::remove_mesh(MeshInstanceId id) {
    return _t->meshes.remove(id);
}
// The pointer refers to the table's own entry: it shows later updates, but adding a mesh may move
// the entry, so look it up again rather than keep it.
const MeshInstanceDesc* RenderWorld::mesh(MeshInstanceId id) const {
    return _t->meshes.get(id);
}

LightId RenderWorld::add_light(const LightDesc& desc) {
    return _t->lights.add(desc);
}
// Replaces the whole description. To change one field, copy what light() returns, edit the copy
// and pass it back.
bool RenderWorld::update_light(LightId id, const LightDesc& desc) {
    LightDesc* l = _t->lights.get(id);
    if (!l) return false;
    *l = desc;
    return true;
}
bool RenderWorld::remove_light(LightId id) {
    return _t->lights.remove(id);
}
const LightDesc* RenderWorld::light(LightId id) const {
    return _t->lights.get(id);
}

namespace {

// Lays out 20 floats per instance: 0 to 11 are three rows of four for the transform, 12 to 15 the
// colour, 16 to 19 the custom values, which stay at the zero from assign. A negative count is
// treated as 0.
void reset_instances(RenderWorld::MultiMeshData& mm, int count) {
    mm.count = std::max(count, 0);
    mm.instances.assign(size_t(mm.count) * RenderWorld::INSTANCE_FLOATS, 0.0f);
    for (int i = 0; i < mm.count; ++i) {
        float* f = mm.instances.data() + size_t(i) * RenderWorld::INSTANCE_FLOATS;
        f[0] = f[5] = f[10] = 1.0f;            // identity rows
        f[12] = f[13] = f[14] = f[15] = 1.0f;  // white
    }
    // A limit on visible instances is only ever lowered here. With 10 visible, shrinking to 4
    // makes it 4, and growing to 20 afterwards still shows 4. The value -1 passes through and
    // keeps meaning all.
    if (mm.visible_count > mm.count) mm.visible_count = mm.count;
    ++mm.version;
}

}  // namespace

MultiMeshId RenderWorld::add_multimesh(const MultiMeshDesc& desc, int instance_count) {
    if (!mesh_ok(desc.mesh, "multimesh")) return {};
    MultiMeshData mm;
    mm.desc = desc;
    reset_instances(mm, instance_count);
    return _t->multimeshes.add(std::move(mm));
}

bool RenderWorld::update_multimesh(MultiMeshId id, const MultiMeshDesc& desc) {
    MultiMeshData* mm = _t->multimeshes.get(id);
    if (!mm) return false;
    if (desc.mesh != mm->desc.mesh && !mesh_ok(desc.mesh, "multimesh")) return false;
    mm->desc = desc;
    // The box of the instances depends on the mesh, so a new description must outdate the cached
    // one. The instance data itself is kept.
    ++mm->version;
    return true;
}

bool RenderWorld::set_instance_count(MultiMeshId id, int count) {
    MultiMeshData* mm = _t->multimeshes.get(id);
    if (!mm) return false;
    reset_instances(*mm, count);
    return true;
}

bool RenderWorld::set_instance_transform(MultiMeshId id, int index, const glm::mat4& m) {
    MultiMeshData* mm = _t->multimeshes.get(id);
    if (!mm || index < 0 || index >= mm->count) return false;
    // Instance 2 starts at float 40. The matrix's bottom row is not stored, so only affine
    // transforms survive; the translation lands in floats 3, 7 and 11 of the instance.
    float* f = mm->instances.data() + size_t(index) * INSTANCE_FLOATS;
    // Three rows of the affine part: row r holds (m[0][r], m[1][r], m[2][r], m[3][r]).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) f[r * 4 + c] = m[c][r];
    ++mm->version;
    return true;
}

bool RenderWorld::set_instance_color(MultiMeshId id, int index, const glm::vec4& color) {
    MultiMeshData* mm = _t->multimeshes.get(id);
    if (!mm || index < 0 || index >= mm->count) return false;
    // The colour follows the 12 transform floats.
    float* f = mm->instances.data() + size_t(index) * INSTANCE_FLOATS + 12;
    for (int i = 0; i < 4; ++i) f[i] = color[i];
    ++mm->version;
    return true;
}

bool RenderWorld::set_instance_custom(MultiMeshId id, int index, const glm::vec4& custom) {
    MultiMeshData* mm = _t->multimeshes.get(id);
    if (!mm || index < 0 || index >= mm->count) return false;
    // The custom values follow the transform and the colour, 12 + 4 floats in.
    float* f = mm->instances.data() + size_t(index) * INSTANCE_FLOATS + 16;
    for (int i = 0; i < 4; ++i) f[i] = custom[i];
    ++mm->version;
    return true;
}

bool RenderWorld::set_visible_instance_count(MultiMeshId id, int count) {
    MultiMeshData* mm = _t->multimeshes.get(id);
    if (!mm) return false;
    // Every negative count is stored as -1. With 10 instances, 25 becomes 10 and -5 becomes -1.
    mm->visible_count = count < 0 ? -1 : std::min(count, mm->count);
    return true;
}

bool RenderWorld::remove_multimesh(MultiMeshId id) {
    return _t->multimeshes.remove(id);
}
const MultiMeshDesc* RenderWorld::multimesh(MultiMeshId id) const {
    const MultiMeshData* mm = _t->multimeshes.get(id);
    return mm ? &mm->desc : nullptr;
}
int RenderWorld::instance_count(MultiMeshId id) const {
    const MultiMeshData* mm = _t->multimeshes.get(id);
    return mm ? mm->count : 0;
}
int RenderWorld::drawn_instance_count(MultiMeshId id) const {
    const MultiMeshData* mm = _t->multimeshes.get(id);
    if (!mm || !mm->desc.visible) return 0;
    return mm->visible_count < 0 ? mm->count : std::min(mm->visible_count, mm->count);
}
// Undoes the packing of set_instance_transform. Starting from the identity supplies the bottom row
// that isn't stored. An unknown id or an index out of range also gives the identity, so the result
// alone doesn't tell failure from an untouched instance.
glm::mat4 RenderWorld::instance_transform(MultiMeshId id, int index) const {
    const MultiMeshData* mm = _t->multimeshes.get(id);
    if (!mm || index < 0 || index >= mm->count) return glm::mat4(1.0f);
    const float* f = mm->instances.data() + size_t(index) * INSTANCE_FLOATS;
    glm::mat4 m(1.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m[c][r] = f[r * 4 + c];
    return m;
}

// The result is in the multimesh's own space; desc.transform is not applied. The reference points
// into mm and lives no longer than it. Although mm is const, its mutable cache is written, so two
// threads must not call this for the same multimesh at once.
const Aabb& RenderWorld::multimesh_box(const MultiMeshData& mm) {
    if (!mm.desc.custom_aabb.empty()) return mm.desc.custom_aabb;
    // box_version starts at 0 and version at 1, so the first call computes.
    if (mm.box_version == mm.version) return mm.local_box;
    Aabb mesh_box = mm.desc.mesh ? (mm.desc.mesh->custom_aabb.empty() ? mm.desc.mesh->compute_aabb()
                                                                      : mm.desc.mesh->custom_aabb)
                                 : Aabb{};
    Aabb box;
    int n = mm.visible_count < 0 ? mm.count : std::min(mm.visible_count, mm.count);
    // With no mesh, or one with an empty box, the loop is skipped and an empty box is cached.
    if (!mesh_box.empty()) {
        for (int i = 0; i < n; ++i) {
            const float* f = mm.instances.data() + size_t(i) * INSTANCE_FLOATS;
            glm::mat4 m(1.0f);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) m[c][r] = f[r * 4 + c];
            // Each instance's transformed box is tight on its own axes, but their union may be
            // looser than a box around the actual vertices.
            Aabb b = transform_aabb(mesh_box, m);
            box.expand(b.min);
            box.expand(b.max);
        }
    }
    mm.local_box = box;
    mm.box_version = mm.version;
    return mm.local_box;
}

FontAtlas* RenderWorld::font_atlas() {
    // A failed load is remembered, so a missing font costs one attempt per world rather than one
    // for each label rebuild.
    if (!_font && !_font_failed) {
        _font = FontAtlas::load(FontAtlas::DEFAULT_FONT);
        _font_failed = !_font;
    }
    return _font.get();
}

namespace {
// Labels drawn over everything come after every other see-through surface.
constexpr int ON_TOP_PRIORITY = 1000;
}  // namespace

glm::mat4 label_draw_transform(const LabelDesc& desc, const glm::mat4& camera_world) {
    if (desc.billboard == LabelBillboard::none) return desc.transform;
    const glm::vec3 pos(desc.transform[3]);
    // Column lengths recover the scale while dropping the label's own rotation. Lengths are never
    // negative, so a mirrored label loses its mirroring when it turns toward the camera.
    const glm::vec3 scale(glm::length(glm::vec3(desc.transform[0])),
                          glm::length(glm::vec3(desc.transform[1])),
                          glm::length(glm::vec3(desc.transform[2])));
    glm::mat3 rot(1.0f);
    if (desc.billboard == LabelBillboard::full) {
        // The label's face (+Z) points back along the camera's view, its up is the camera's.
        rot = glm::mat3(glm::normalize(glm::vec3(camera_world[0])),
                        glm::normalize(glm::vec3(camera_world[1])),
                        glm::normalize(glm::vec3(camera_world[2])));
    } else {
        // Uses the camera's position, unlike the full mode, which uses its orientation. Height is
        // ignored, so the sign stays upright. A camera straight along +X gives atan2(5, 0), 90
        // degrees, which turns the label's +Z face to +X.
        const glm::vec3 to = glm::vec3(camera_world[3]) - pos;
        // A camera directly above or below has no heading to turn to, so the yaw falls back to 0.
        const float yaw = (std::abs(to.x) + std::abs(to.z)) > 1e-6f ? std::atan2(to.x, to.z) : 0.0f;
        rot = glm::mat3(glm::rotate(glm::mat4(1.0f), yaw, glm::vec3(0, 1, 0)));
    }
    // Scaling the rotated columns applies the scale along the label's own axes first, then the
    // rotation, then the position.
    glm::mat4 out(1.0f);
    out[0] = glm::vec4(rot[0] * scale.x, 0.0f);
    out[1] = glm::vec4(rot[1] * scale.y, 0.0f);
    out[2] = glm::vec4(rot[2] * scale.z, 0.0f);
    out[3] = glm::vec4(pos, 1.0f);
    return out;
}

void RenderWorld::_rebuild_label(LabelData& data) {
    // Dropped first, so that each early return below leaves the label without a mesh instead of
    // showing its old text.
    data.mesh.reset();
    FontAtlas* atlas = font_atlas();
    if (!atlas || data.desc.text.empty()) return;
    MeshSurface s = atlas->build_text(data.desc.text, data.desc.font_size, data.desc.pixel_size,
                                      data.desc.align);
    if (s.positions.empty()) return;
    // One material object is kept for the label's whole life and refilled on each rebuild, so
    // update_label can edit it in place.
    if (!data.material) data.material = std::make_shared<MaterialDesc>();
    MaterialDesc& m = *data.material;
    m.name = "label";
    m.shader = "text3d";
    m.albedo = data.desc.color;
    m.albedo_texture = atlas->texture();
    m.transparency = Transparency::alpha_blend;
    m.cull = data.desc.double_sided ? CullMode::none : CullMode::back;
    m.unshaded = !data.desc.shaded;
    m.cast_shadow = data.desc.cast_shadow;
    // Blended glyphs leave the depth buffer alone, so the see-through parts of their quads don't
    // hide what is drawn later behind them.
    m.depth_write = false;
    // Being on top takes two settings: no depth test, so nearer geometry can't cover the text, and
    // a raised priority, so it is drawn late. A label with priority 2 ends up at 1002.
    m.depth_test = !data.desc.on_top;
    m.render_priority = data.desc.render_priority + (data.desc.on_top ? ON_TOP_PRIORITY : 0);
    m.roughness = 0.9f;
    // Here the outline size acts only as a switch: any positive size gives 1.
    float outline = data.desc.outline_size > 0 ? 1.0f : 0.0f;
    m.uniforms["outline_color"] = data.desc.outline_color;
    m.uniforms["outline"] = glm::vec4(outline, 0, 0, 0);
    data.mesh = make_mesh(std::move(s), data.material, "label");
}

LabelId RenderWorld::add_label(const LabelDesc& desc) {
    LabelData d;
    d.desc = desc;
    _rebuild_label(d);
    return _t->labels.add(std::move(d));
}

bool RenderWorld::update_label(LabelId id, const LabelDesc& desc) {
    LabelData* d = _t->labels.get(id);
    if (!d) return false;
    // These four, with the atlas, are the inputs of build_text, so a change to one of them needs
    // new glyph geometry.
    bool relayout = d->desc.text != desc.text || d->desc.font_size != desc.font_size ||
                    d->desc.pixel_size != desc.pixel_size || d->desc.align != desc.align;
    d->desc = desc;
    // The old description had to be compared before being overwritten above. A label without a
    // mesh takes the rebuild path too, since there is nothing to restyle.
    if (relayout || !d->mesh) {
        _rebuild_label(*d);
    } else if (d->material) {
        // Edits the existing material and leaves the glyph mesh alone. The expressions repeat
        // those in _rebuild_label, so change both together or a label's look will depend on which
        // path ran last.
        d->material->albedo = desc.color;
        d->material->unshaded = !desc.shaded;
        d->material->depth_test = !desc.on_top;
        d->material->render_priority = desc.render_priority + (desc.on_top ? ON_TOP_PRIORITY : 0);
        d->material->cull = desc.double_sided ? CullMode::none : CullMode::back;
        d->material->uniforms["outline_color"] = desc.outline_color;
        d->material->uniforms["outline"] = glm::vec4(desc.outline_size > 0 ? 1.0f : 0.0f, 0, 0, 0);
    }
    return true;
}

bool RenderWorld::set_label_transform(LabelId id, const glm::mat4& transform) {
    LabelData* d = _t->labels.get(id);
    if (!d) return false;
    // The transform is not baked into the glyphs, so moving a label needs no rebuild.
    d->desc.transform = transform;
    return true;
}

bool RenderWorld::remove_label(LabelId id) {
    return _t->labels.remove(id);
}
const LabelDesc* RenderWorld::label(LabelId id) const {
    const LabelData* d = _t->labels.get(id);
    return d ? &d->desc : nullptr;
}
MeshRef RenderWorld::label_mesh(LabelId id) const {
    const LabelData* d = _t->labels.get(id);
    return d ? d->mesh : nullptr;
}

ProbeId RenderWorld::add_probe(const ReflectionProbeDesc& desc) {
    return _t->probes.add(desc);
}
bool RenderWorld::update_probe(ProbeId id, const ReflectionProbeDesc& desc) {
    ReflectionProbeDesc* p = _t->probes.get(id);
    if (!p) return false;
    *p = desc;
    return true;
}
bool RenderWorld::remove_probe(ProbeId id) {
    return _t->probes.remove(id);
}
const ReflectionProbeDesc* RenderWorld::probe(ProbeId id) const {
    return _t->probes.get(id);
}

CameraId RenderWorld::add_camera(const CameraDesc& desc) {
    return _t->cameras.add(desc);
}
bool RenderWorld::update_camera(CameraId id, const CameraDesc& desc) {
    CameraDesc* c = _t->cameras.get(id);
    if (!c) return false;
    *c = desc;
    return true;
}
bool RenderWorld::remove_camera(CameraId id) {
    // Clears the selection so that current_camera() doesn't go on returning a removed id.
    if (id == _current_camera) _current_camera = {};
    return _t->cameras.remove(id);
}
const CameraDesc* RenderWorld::camera(CameraId id) const {
    return _t->cameras.get(id);
}

ViewportId RenderWorld::add_viewport(const ViewportDesc& desc) {
    if (!desc.target) {
        log_warn("render", "viewport without a target texture refused");
        return {};
    }
    ViewportEntry e;
    e.desc = desc;
    // Each axis is clamped on its own, so the aspect ratio may change: 0 x 8000 becomes 1 x 4096.
    e.desc.size = glm::clamp(desc.size, glm::ivec2(1), glm::ivec2(4096));
    return _t->viewports.add(std::move(e));
}
bool RenderWorld::update_viewport(ViewportId id, const ViewportDesc& desc) {
    ViewportEntry* e = _t->viewports.get(id);
    if (!e || !desc.target) return false;
    e->desc = desc;
    e->desc.size = glm::clamp(desc.size, glm::ivec2(1), glm::ivec2(4096));
    // Makes a `once` viewport draw again with its new settings.
    e->dirty = true;
    return true;
}
bool RenderWorld::remove_viewport(ViewportId id) {
    return _t->viewports.remove(id);
}
const ViewportDesc* RenderWorld::viewport(ViewportId id) const {
    const ViewportEntry* e = _t->viewports.get(id);
    return e ? &e->desc : nullptr;
}
bool RenderWorld::request_viewport_update(ViewportId id) {
    ViewportEntry* e = _t->viewports.get(id);
    if (!e) return false;
    e->dirty = true;
    return true;
}
// The dirty flag counts only in `once` mode: `always` draws regardless of it and `disabled` never
// draws, even after request_viewport_update().
bool RenderWorld::viewport_needs_draw(ViewportId id) const {
    const ViewportEntry* e = _t->viewports.get(id);
    if (!e) return false;
    return e->desc.update == UpdateMode::always || (e->desc.update == UpdateMode::once && e->dirty);
}
void RenderWorld::mark_viewport_drawn(ViewportId id) const {
    if (const ViewportEntry* e = _t->viewports.get(id)) e->dirty = false;
}

SyncId RenderWorld::add_sync(std::function<void()> fn) {
    return _t->syncs.add(std::move(fn));
}
void RenderWorld::remove_sync(SyncId id) {
    _t->syncs.remove(id);
}
void RenderWorld::sync() {
    // Callbacks may add or remove others: walk by index over a snapshot of the slot count.
    size_t n = _t->syncs.slots.size();
    for (size_t i = 0; i < n && i < _t->syncs.slots.size(); ++i) {
        auto& s = _t->syncs.slots[i];
        // An empty function can be registered and gets an id, but calling it would throw, so it is
        // passed over.
        if (s.alive && s.value) {
            // Runs a copy, because the callback may remove itself, which clears the stored
            // function, or add another, which may move the slots. For the same reason s must not
            // be used after the call.
            std::function<void()> fn = s.value;
            fn();
        }
    }
}

// The counts are kept up to date by add and remove, so reading them walks nothing. Hidden entries
// are included.
size_t RenderWorld::mesh_count() const {
    return _t->meshes.live;
}
size_t RenderWorld::light_count() const {
    return _t->lights.live;
}
size_t RenderWorld::multimesh_count() const {
    return _t->multimeshes.live;
}
size_t RenderWorld::label_count() const {
    return _t->labels.live;
}

// Nothing is filtered: invisible entries and those without a mesh are visited too, so the callback
// has to check for them.
void RenderWorld::for_each_mesh(
    const std::function<void(MeshInstanceId, const MeshInstanceDesc&)>& fn) const {
    _t->meshes.each(fn);
}
void RenderWorld::for_each_light(const std::function<void(LightId, const LightDesc&)>& fn) const {
    _t->lights.each(fn);
}
void RenderWorld::for_each_probe(
    const std::function<void(ProbeId, const ReflectionProbeDesc&)>& fn) const {
    _t->probes.each(fn);
}
void RenderWorld::for_each_viewport(
    const std::function<void(ViewportId, const ViewportDesc&)>& fn) const {
    // Unwraps the entry so that the callback sees the description but not the dirty flag; ask
    // viewport_needs_draw() for that.
    _t->viewports.each([&](ViewportId id, const ViewportEntry& e) { fn(id, e.desc); });
}
void RenderWorld::for_each_multimesh(
    const std::function<void(MultiMeshId, const MultiMeshData&)>& fn) const {
    _t->multimeshes.each(fn);
}
// Labels with empty text, or whose font failed to load, are visited with a null mesh.
void RenderWorld::for_each_label(const std::function<void(LabelId, const LabelData&)>& fn) const {
    _t->labels.each(fn);
}

}  // namespace engine::render
