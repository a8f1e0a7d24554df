#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/image.h"
#include "engine/render/mesh_data.h"

namespace engine::render {

class FontAtlas;

// A typed handle into one RenderWorld table: an index and a generation. The default value is
// invalid; a removed id stays invalid forever (its generation no longer matches).
template <class Tag>
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    bool operator==(const Handle& o) const {
        return index == o.index && generation == o.generation;
    }
    bool operator!=(const Handle& o) const { return !(*this == o); }
};
using MeshInstanceId = Handle<struct MeshInstanceTag>;
using LightId = Handle<struct LightTag>;
using MultiMeshId = Handle<struct MultiMeshTag>;
using LabelId = Handle<struct LabelTag>;
using ProbeId = Handle<struct ProbeTag>;
using CameraId = Handle<struct CameraTag>;
using ViewportId = Handle<struct ViewportTag>;
using SyncId = Handle<struct SyncTag>;

// Colours: descriptions take linear RGB. These convert authored sRGB values.
glm::vec3 srgb_to_linear(const glm::vec3& c);
glm::vec3 linear_to_srgb(const glm::vec3& c);
// "#rrggbb" or "#rrggbbaa" (the '#' optional) to linear RGB with straight alpha; a text
// that is no colour gives magenta and a log line.
glm::vec4 color_from_hex(const std::string& hex);

// A lower-detail mesh used from `distance` metres on (scaled by the quality's lod bias).
struct MeshLod {
    float distance = 0.0f;
    MeshRef mesh;
};

// A drawn mesh. `material` overrides every surface; `surface_materials[i]` (when present
// and not null) overrides surface i; otherwise each surface's own material is used.
struct MeshInstanceDesc {
    MeshRef mesh;
    MaterialRef material;
    std::vector<MaterialRef> surface_materials;
    glm::mat4 transform{1.0f};
    uint32_t layers = 1;  // render layer bits; a camera draws it when they meet its mask
    bool visible = true;
    bool cast_shadow = true;        // and the material's cast_shadow
    Aabb custom_aabb;               // local box for culling; empty: the mesh's own
    float visibility_begin = 0.0f;  // drawn only from this camera distance on
    float visibility_end = 0.0f;    // and up to this one; 0: no limit
    std::vector<MeshLod> lods;      // sorted by distance
};

enum class LightType { directional, point, spot };

// A light. Position and direction come from `transform`: it shines along its -Z axis.
// Point and spot lights reach `range` metres; their falloff is distance^-attenuation faded
// smoothly to zero at the range. Only the directional light casts shadows (cascades).
struct LightDesc {
    LightType type = LightType::point;
    glm::mat4 transform{1.0f};
    glm::vec3 color{1.0f};  // linear
    float energy = 1.0f;
    float range = 5.0f;
    float attenuation = 1.0f;
    float spot_angle_deg = 45.0f;   // half angle of the cone
    float spot_attenuation = 1.0f;  // edge softness exponent
    // Point and spot lights: the size of the glowing source in metres. Within about this
    // distance the light stops growing, so a surface next to a bulb gets a bright but bounded
    // patch rather than a singular white blot (0: a pinpoint, clamped at 5 cm).
    float source_radius = 0.0f;
    // Point and spot lights: the share of the light that goes upward (1: all around). A lamp
    // under a shade or a ceiling dome lights what lies above it with this share only.
    float upward = 1.0f;
    float specular = 0.5f;
    bool shadows = false;
    float shadow_distance = 80.0f;  // directional: cascades reach this far from the camera
    float shadow_bias = 0.03f;
    bool visible = true;
    uint32_t cull_mask = 0xFFFFFFFFu;  // layers it lights
};

// Many copies of one mesh in one draw. Each instance has a transform, a colour and four
// custom floats (custom shaders read them). Only the first `visible_count` instances are
// drawn (-1: all).
struct MultiMeshDesc {
    MeshRef mesh;
    MaterialRef material;  // overrides every surface when set
    glm::mat4 transform{1.0f};
    uint32_t layers = 1;
    bool visible = true;
    bool cast_shadow = true;
    Aabb custom_aabb;  // local box; empty: computed from the instances
    float visibility_begin = 0.0f;
    float visibility_end = 0.0f;
};

enum class LabelAlign { left, center, right };

// How a label turns toward the camera: not at all, wholly (its face square to the view), or
// about the world's vertical axis only (a sign that stays upright).
enum class LabelBillboard { none, full, y_axis };

// Text in the world: glyphs from the world's font atlas, laid out on the label's x-y plane
// facing +Z, centred on its origin. Glyph height = font_size * pixel_size metres.
struct LabelDesc {
    std::string text;  // UTF-8, '\n' breaks lines
    glm::mat4 transform{1.0f};
    float font_size = 32.0f;
    float pixel_size = 0.005f;
    glm::vec4 color{1.0f};
    glm::vec4 outline_color{0, 0, 0, 1};
    int outline_size = 0;  // pixels of the font size; 0: none
    LabelAlign align = LabelAlign::center;
    bool shaded = false;  // lit by the scene's lights
    bool double_sided = true;
    bool cast_shadow = false;
    uint32_t layers = 1;
    bool visible = true;
    int render_priority = 0;
    LabelBillboard billboard = LabelBillboard::none;
    bool on_top = false;  // drawn over everything, after the other see-through surfaces
};

// The transform a label is drawn with, seen from a camera at `camera_world`: its own, or, when
// it turns toward the camera, its position and scale with the rotation made to face it.
glm::mat4 label_draw_transform(const LabelDesc& desc, const glm::mat4& camera_world);

enum class UpdateMode { disabled, once, always };

// A box-projected cube map captured at its position and used by the surfaces inside its box.
struct ReflectionProbeDesc {
    glm::vec3 position{0.0f};  // capture point (and box centre unless `box_center` moves it)
    glm::vec3 extents{2.0f, 1.5f, 2.0f};  // half size of the axis-aligned box
    glm::vec3 box_offset{0.0f};           // box centre relative to the position
    bool box_projection = true;
    bool interior = true;  // no sky inside: the capture clears to the ambient colour
    float intensity = 1.0f;
    UpdateMode update = UpdateMode::always;
    int resolution = 128;
    uint32_t cull_mask = 0xFFFFFFFFu;
    bool visible = true;
};

struct CameraDesc {
    glm::mat4 transform{1.0f};  // camera to world; looks along -Z, +Y up
    float fov_y_deg = 70.0f;
    float near = 0.05f;
    float far = 1500.0f;
    bool orthographic = false;
    float ortho_height = 10.0f;
    uint32_t cull_mask = 0xFFFFFFFFu;
};

// Draws a camera of a world (this one when `world` is null) into `target` at `size`.
// The renderer keeps the picture on the GPU: materials and 2D commands that use `target`
// show it. With `read_back` the pixels are also copied into target->image.
class RenderWorld;
struct ViewportDesc {
    RenderWorld* world = nullptr;  // synced before it is drawn; must outlive the viewport
    CameraId camera;
    CpuTextureRef target;
    glm::ivec2 size{256, 256};
    UpdateMode update = UpdateMode::always;
    bool transparent_background = false;
    bool read_back = false;
};

enum class ToneMapper { linear, reinhard, aces };
enum class Background { sky, color, transparent };

// How the world looks beyond its objects. Colours are linear.
struct Environment {
    Background background = Background::sky;
    glm::vec3 background_color{0.3f, 0.3f, 0.3f};
    glm::vec3 sky_top{0.212f, 0.381f, 0.624f};
    glm::vec3 sky_horizon{0.612f, 0.694f, 0.761f};
    glm::vec3 ground_horizon{0.612f, 0.694f, 0.761f};
    glm::vec3 ground_bottom{0.114f, 0.098f, 0.072f};
    float sky_curve = 0.15f;
    float sky_energy = 1.0f;
    bool sun_disk = true;
    float sun_disk_deg = 1.2f;

    bool ambient_from_sky = false;  // hemisphere of the sky colours instead of ambient_color
    glm::vec3 ambient_color{0.5f};
    float ambient_energy = 1.0f;
    float reflection_energy = 1.0f;  // sky seen in glossy surfaces

    ToneMapper tonemap = ToneMapper::aces;
    float exposure = 1.0f;
    float white = 6.0f;

    bool fog = false;
    glm::vec3 fog_color{0.612f, 0.694f, 0.761f};
    float fog_density = 0.0025f;
    float fog_sun_scatter = 0.0f;
    float fog_sky_affect = 0.0f;

    bool glow = false;
    float glow_intensity = 0.8f;
    float glow_strength = 1.0f;
    float glow_threshold = 1.0f;  // HDR level where bloom starts

    bool ssao = false;
    float ssao_radius = 0.6f;
    float ssao_intensity = 1.6f;
};

enum class Upscaler { bilinear, fsr };

// Graphics quality. Render scale below 1 draws the 3D frame smaller and upscales it.
struct QualitySettings {
    float render_scale = 1.0f;  // clamped to 0.25..1
    Upscaler upscaler = Upscaler::fsr;
    float fsr_sharpness = 0.2f;  // RCAS stops: 0 sharpest
    int msaa = 0;                // samples: 0, 2, 4 or 8
    bool fxaa = false;           // only used without MSAA
    bool shadows = true;
    int shadow_splits = 4;  // 1, 2 or 4
    int shadow_atlas_size = 2048;
    bool soft_shadows = false;
    bool ssao = true;  // and Environment::ssao
    bool glow = true;  // and Environment::glow
    bool fog = true;   // and Environment::fog
    float lod_bias = 1.0f;
    // A cheaper light model: no normal maps, a simpler specular lobe and the ambient light in
    // place of the sky in reflections. On at "low".
    bool simple_shading = false;
    // At most this many point and spot lights shade one draw (the nearest ones); 0 or less
    // leaves only the sun and the ambient light. The shaders cap it at 16.
    int object_lights = 16;

    // "low", "medium", "high", "ultra" (desktop); an unknown name gives "medium".
    static QualitySettings preset(const std::string& name);
};

// The CPU-side description of everything drawn in 3D. Plain data plus id tables: building
// and editing it never touches the GPU, so headless runs use it freely. A Renderer draws it.
// Every update/remove with an unknown or stale id is a no-op that returns false.
class RenderWorld {
public:
    RenderWorld();
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // Meshes. A mesh whose surfaces fail validation is refused (invalid id, one log line).
    MeshInstanceId add_mesh(const MeshInstanceDesc& desc);
    bool update_mesh(MeshInstanceId id, const MeshInstanceDesc& desc);
    bool set_mesh_transform(MeshInstanceId id, const glm::mat4& transform);
    bool set_mesh_visible(MeshInstanceId id, bool visible);
    bool remove_mesh(MeshInstanceId id);
    const MeshInstanceDesc* mesh(MeshInstanceId id) const;

    LightId add_light(const LightDesc& desc);
    bool update_light(LightId id, const LightDesc& desc);
    bool remove_light(LightId id);
    const LightDesc* light(LightId id) const;

    // Multimeshes: `instance_count` instances with identity transforms, white, zero custom.
    MultiMeshId add_multimesh(const MultiMeshDesc& desc, int instance_count);
    bool update_multimesh(MultiMeshId id, const MultiMeshDesc& desc);
    bool set_instance_count(MultiMeshId id, int count);  // resets the instances
    bool set_instance_transform(MultiMeshId id, int index, const glm::mat4& transform);
    bool set_instance_color(MultiMeshId id, int index, const glm::vec4& color);
    bool set_instance_custom(MultiMeshId id, int index, const glm::vec4& custom);
    bool set_visible_instance_count(MultiMeshId id, int count);  // -1: all; clamped
    bool remove_multimesh(MultiMeshId id);
    const MultiMeshDesc* multimesh(MultiMeshId id) const;
    int instance_count(MultiMeshId id) const;        // 0 for an unknown id
    int drawn_instance_count(MultiMeshId id) const;  // what a draw would show
    glm::mat4 instance_transform(MultiMeshId id, int index) const;

    LabelId add_label(const LabelDesc& desc);
    bool update_label(LabelId id, const LabelDesc& desc);
    bool set_label_transform(LabelId id, const glm::mat4& transform);
    bool remove_label(LabelId id);
    const LabelDesc* label(LabelId id) const;
    // The label's generated glyph mesh (null for an unknown id or an empty text).
    MeshRef label_mesh(LabelId id) const;

    ProbeId add_probe(const ReflectionProbeDesc& desc);
    bool update_probe(ProbeId id, const ReflectionProbeDesc& desc);
    bool remove_probe(ProbeId id);
    const ReflectionProbeDesc* probe(ProbeId id) const;

    CameraId add_camera(const CameraDesc& desc);
    bool update_camera(CameraId id, const CameraDesc& desc);
    bool remove_camera(CameraId id);
    const CameraDesc* camera(CameraId id) const;
    void set_current_camera(CameraId id) { _current_camera = id; }
    CameraId current_camera() const { return _current_camera; }

    ViewportId add_viewport(const ViewportDesc& desc);
    bool update_viewport(ViewportId id, const ViewportDesc& desc);
    bool remove_viewport(ViewportId id);
    const ViewportDesc* viewport(ViewportId id) const;
    // Asks a viewport in `once` mode to draw again at the next frame.
    bool request_viewport_update(ViewportId id);

    void set_environment(const Environment& env) { _environment = env; }
    const Environment& environment() const { return _environment; }
    Environment& environment() { return _environment; }
    void set_quality(const QualitySettings& q) { _quality = q; }
    const QualitySettings& quality() const { return _quality; }

    // Scene nodes register a callback that pushes their state; sync() runs them all. The
    // renderer calls sync() before drawing; headless code may call it itself.
    SyncId add_sync(std::function<void()> fn);
    void remove_sync(SyncId id);
    void sync();

    // The atlas labels draw from (made on first use; null when the font cannot load).
    FontAtlas* font_atlas();

    size_t mesh_count() const;
    size_t light_count() const;
    size_t multimesh_count() const;
    size_t label_count() const;

    // Read access for the renderer: every live entry.
    void for_each_mesh(
        const std::function<void(MeshInstanceId, const MeshInstanceDesc&)>& fn) const;
    void for_each_light(const std::function<void(LightId, const LightDesc&)>& fn) const;
    void for_each_probe(const std::function<void(ProbeId, const ReflectionProbeDesc&)>& fn) const;
    void for_each_viewport(const std::function<void(ViewportId, const ViewportDesc&)>& fn) const;

    struct MultiMeshData {
        MultiMeshDesc desc;
        int count = 0;
        int visible_count = -1;
        std::vector<float> instances;  // per instance: 3 rows of the transform, colour, custom
        uint64_t version = 1;
        mutable Aabb local_box;  // of the drawn instances (mesh box placed at each)
        mutable uint64_t box_version = 0;
    };
    void for_each_multimesh(const std::function<void(MultiMeshId, const MultiMeshData&)>& fn) const;
    // Local box of the drawn instances (the custom box when set); cached per version.
    static const Aabb& multimesh_box(const MultiMeshData& mm);
    struct LabelData {
        LabelDesc desc;
        MeshRef mesh;
        MaterialRef material;
    };
    void for_each_label(const std::function<void(LabelId, const LabelData&)>& fn) const;
    // Viewport update bookkeeping (the renderer marks `once` viewports as drawn).
    bool viewport_needs_draw(ViewportId id) const;
    void mark_viewport_drawn(ViewportId id) const;

    static constexpr int INSTANCE_FLOATS = 20;

private:
    template <class T, class Tag>
    struct Table;
    struct Tables;
    void _rebuild_label(LabelData& data);

    std::unique_ptr<Tables> _t;
    Environment _environment;
    QualitySettings _quality;
    CameraId _current_camera;
    std::unique_ptr<FontAtlas> _font;
    bool _font_failed = false;
};

// World-space box of a local box under a transform.
Aabb transform_aabb(const Aabb& box, const glm::mat4& m);

}  // namespace engine::render
