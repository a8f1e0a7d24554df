#pragma once
// Inside the renderer: the GL objects it keeps, the per-frame blocks and the renderer's
// state, shared by its files and no one else. renderer_programs.cpp builds the shaders,
// renderer_resources.cpp keeps the GPU copies of meshes, textures and targets,
// renderer_collect.cpp finds what a view draws and the lights that touch it,
// renderer_shadows.cpp draws the sun's cascades, renderer_scene.cpp the lit scene pass,
// renderer_post.cpp the passes after it, renderer_frame.cpp puts a frame together (probes,
// views, offscreen viewports) and renderer_2d.cpp draws the 2D layer.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/renderer.h"
#include "engine/render/shaders_glsl.h"

namespace engine::render {
namespace gpu {

using namespace glsl;

enum class Kind { standard, grass, puddle, particles, text3d, vegetation };

// Paths compiled into a scene program. A software rasteriser (llvmpipe) runs both sides of
// every branch of a shader, so what a draw does not need is left out of its program rather
// than skipped at run time. The material gives the textures and the light model, the view
// the shadows, fog, occlusion, reflection probes and the cheaper shading of the low levels.
enum Feature : int {
    FEAT_ALBEDO_TEX = 1,
    FEAT_ALBEDO_SRGB = 2,
    FEAT_NORMAL_TEX = 4,
    FEAT_ORM_TEX = 8,
    FEAT_UNSHADED = 16,
    FEAT_SUN_SHADOW = 32,
    FEAT_SOFT_SHADOW = 64,
    FEAT_FOG = 128,
    FEAT_SSAO = 256,
    FEAT_PROBE = 512,
    FEAT_SIMPLE = 1024,
    FEAT_TONE_OUT = 2048,      // tone curve and sRGB in the shader: drawn straight to the screen
    FEAT_LAMPS = 4096,         // lamps reach the draw
    FEAT_LAMPS_FULL = 8192,    // ... and one is a spot, or falls off other than inverse square
    FEAT_TONE_LINEAR = 16384,  // with FEAT_TONE_OUT: the curve, else aces
    FEAT_TONE_REINHARD = 32768,
};

// The uniforms every scene draw sets, looked up once when the program is built.
struct SceneLocs {
    GLint vp = -1, model = -1, flags = -1, albedo = -1, emission = -1, pbr = -1, uv = -1;
    GLint nlights = -1, lights = -1, probe_pos = -1, probe_min = -1, probe_max = -1;
};

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locs;
    SceneLocs at;
    GLint loc(const std::string& name) {
        auto it = locs.find(name);
        if (it != locs.end()) return it->second;
        GLint l = glGetUniformLocation(id, name.c_str());
        locs.emplace(name, l);
        return l;
    }
    void cache_scene_locs() {
        at = {loc("u_vp"),       loc("u_model"),     loc("u_flags"),     loc("u_albedo"),
              loc("u_emission"), loc("u_pbr"),       loc("u_uv"),        loc("u_nlights"),
              loc("u_lights"),   loc("u_probe_pos"), loc("u_probe_min"), loc("u_probe_max")};
    }
};

// The fixed-function state and bindings the scene's draws last set, so a run of draws only
// changes what differs. Valid within one run of draws: `reset` before it, since the passes
// between runs set state of their own.
struct DrawState {
    static constexpr int UNITS = 8;
    int cull = -1;                                     // 0 none, else the culled face
    int depth_test = -1, depth_mask = -1, blend = -1;  // blend: 0 off, 1 over, 2 additive
    GLuint vao = ~0u;
    GLuint tex[UNITS];
    const Program* lights_prog = nullptr;  // whose u_nlights holds `nlights`
    int nlights = -1;
    void reset() {
        cull = depth_test = depth_mask = blend = -1;
        vao = ~0u;
        for (GLuint& t : tex) t = ~0u;
        lights_prog = nullptr;
        nlights = -1;
    }
    void bind_tex(int unit, GLuint id) {
        if (unit < UNITS && tex[unit] == id) return;
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        glBindTexture(GL_TEXTURE_2D, id);
        if (unit < UNITS) tex[unit] = id;
    }
};

struct GpuSurface {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    bool indexed = false;
    Aabb box;  // of its own vertices
};
struct GpuMesh {
    std::weak_ptr<MeshData> ref;
    uint64_t version = 0;
    std::vector<GpuSurface> surfaces;
    Aabb box;
    uint64_t used = 0;
};
struct GpuTexture {
    std::weak_ptr<CpuTexture> ref;
    uint64_t version = 0;
    GLuint id = 0;
    bool render_target = false;
    glm::ivec2 size{0};
    GLuint fbo = 0;
    uint64_t used = 0;
};
struct InstanceBuffer {
    GLuint vbo = 0;
    uint64_t version = 0;
    size_t bytes = 0;
    uint64_t used = 0;
};

// A colour target with depth, optionally multisampled (then resolved into color/depth).
struct Target {
    glm::ivec2 size{0};
    int samples = 0;
    GLenum format = GL_RGBA16F;
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint ms_fbo = 0, ms_color = 0, ms_depth = 0;
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteTextures(1, &depth);
        if (ms_fbo) glDeleteFramebuffers(1, &ms_fbo);
        if (ms_color) glDeleteRenderbuffers(1, &ms_color);
        if (ms_depth) glDeleteRenderbuffers(1, &ms_depth);
        *this = Target{};
    }
    GLuint draw_fbo() const { return ms_fbo ? ms_fbo : fbo; }
};

void make_tex2d(GLuint& id, glm::ivec2 size, GLenum internal, GLenum format, GLenum type,
                GLenum filter);

void ensure_target(Target& t, glm::ivec2 size, int samples, bool with_depth,
                   GLenum format = GL_RGBA16F);

struct FrameBlock {
    glm::mat4 view, proj, view_proj;
    glm::mat4 shadow_mat[4];
    glm::vec4 shadow_rect[4];
    glm::vec4 shadow_splits, shadow_texel, shadow_params;
    glm::vec4 cam_pos, cam_fwd, cam_right, cam_up;
    glm::vec4 sun_dir, sun_color, ambient, fog, fog2;
    glm::vec4 sky_top, sky_horizon, ground_horizon, ground_bottom;
    glm::vec4 screen, misc;
    glm::vec4 tone;
};
struct LightBlock {
    glm::vec4 pos_range[MAX_LIGHTS];
    glm::vec4 color[MAX_LIGHTS];
    glm::vec4 dir_cos[MAX_LIGHTS];
    glm::vec4 params[MAX_LIGHTS];
};

struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    bool box(const Aabb& b) const {
        for (const auto& p : planes) {
            glm::vec3 v(p.x > 0 ? b.max.x : b.min.x, p.y > 0 ? b.max.y : b.min.y,
                        p.z > 0 ? b.max.z : b.min.z);
            if (glm::dot(glm::vec3(p), v) + p.w < 0.0f) return false;
        }
        return true;
    }
    // The box swept along `sweep` (the volume its shadow can fall in) meets the frustum: for
    // each plane, the swept box's farthest corner is the box's or that corner moved.
    bool swept_box(const Aabb& b, const glm::vec3& sweep) const {
        for (const auto& p : planes) {
            glm::vec3 v(p.x > 0 ? b.max.x : b.min.x, p.y > 0 ? b.max.y : b.min.y,
                        p.z > 0 ? b.max.z : b.min.z);
            float d = glm::dot(glm::vec3(p), v) + p.w;
            if (std::max(d, d + glm::dot(glm::vec3(p), sweep)) < 0.0f) return false;
        }
        return true;
    }
    bool sphere(const glm::vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

struct ProbeGpu {
    GLuint cube = 0, fbo = 0, depth = 0;
    int res = 0;
    bool captured = false;
    ReflectionProbeDesc desc;
    uint64_t used = 0;
};

struct DrawItem {
    const GpuSurface* surf = nullptr;
    const MaterialDesc* mat = nullptr;
    Program* prog = nullptr;
    Program* depth_prog = nullptr;
    Kind kind = Kind::standard;
    glm::mat4 model{1.0f};
    Aabb box;       // of the whole mesh: its distance and reflection probe
    Aabb cull_box;  // of this surface when known, else `box`: views, shadows and lights
    float dist = 0.0f;
    GLuint inst_vbo = 0;
    int instances = 0;  // 0: not instanced
    bool cast_shadow = true;
    bool in_view = true;
    // Alpha-tested: its depth is laid first by `depth_prog`, then `prog` (without the test)
    // shades the pixels whose depth matches.
    bool depth_first = false;
    const ProbeGpu* probe = nullptr;  // the reflection probe it reads, if any
    uint8_t nlights = 0;
    int lights[MAX_OBJECT_LIGHTS];
};

struct ViewSetup {
    CameraDesc cam;
    glm::mat4 view{1.0f}, proj{1.0f};
    glm::ivec2 size{1};
    int msaa = 0;
    bool shadows = true;
    bool ssao = false;
    bool probes = true;
    bool transparent = false;
    bool fog = true;
};

Kind kind_of(const std::string& shader);

// Sampler names each custom kind reads, in texture-unit order from UNIT_CUSTOM0.
std::vector<std::string> kind_samplers(Kind k);

}  // namespace gpu

struct Renderer::Impl {
    Window* window = nullptr;
    RenderStats stats;
    double time = 0.0;
    uint64_t frame = 0;

    std::map<std::tuple<int, bool, bool, int>, gpu::Program>
        scene_programs;  // (kind, depth only, alpha scissor, features)
    std::set<std::string> logged;
    gpu::Program sky, sky_toned, bloom_down, bloom_up, ssao, blur, easu, blit, fxaa;
    gpu::Program tonemap[3], tonemap_fxaa[3];  // per curve: linear, reinhard, aces
    gpu::Program ui_default;
    std::map<std::string, gpu::Program> ui_programs;

    GLuint frame_ubo = 0, light_ubo = 0;
    GLuint empty_vao = 0;
    GLuint tex_white = 0, tex_black = 0, tex_missing = 0, tex_normal = 0;
    GLuint cube_black = 0;
    GLuint ui_vao = 0, ui_vbo = 0, ui_ibo = 0;

    std::unordered_map<const MeshData*, gpu::GpuMesh> meshes;
    std::unordered_map<const CpuTexture*, gpu::GpuTexture> textures;
    std::unordered_map<uint64_t, gpu::InstanceBuffer> instance_buffers;
    std::unordered_map<uint64_t, gpu::ProbeGpu> probes;
    std::unordered_map<uint64_t, gpu::Target> viewport_targets;

    gpu::Target main_hdr, prepass, ao_raw, ao_blur, ldr_a;
    gpu::Target ldr_scene;  // a view toned by its own shaders, for the passes after it
    std::vector<gpu::Target> bloom;
    GLuint shadow_tex = 0, shadow_fbo = 0;
    int shadow_size = 0;

    gpu::DrawState draw_state;
    gpu::FrameBlock fb{};
    gpu::LightBlock lb{};
    int light_count = 0;
    std::vector<glm::vec4> light_spheres;  // xyz, range for this view
    std::vector<bool> light_full;          // a spot, or a falloff other than inverse square

    // --- programs
    // Alpha scissor is its own variant: a shader that may discard turns off early depth tests.
    // `features`: the gpu::Feature bits compiled in.
    gpu::Program* scene_program(gpu::Kind kind, bool depth, bool scissor = false, int features = 0);
    gpu::Program* fallback(gpu::Kind kind, bool depth, bool scissor, int features);
    void init_scene_samplers(gpu::Program& p);
    bool tonemap_programs();  // one per curve, with and without FXAA
    // `vs`: the vertex stage, the full-screen triangle when null.
    bool post_program(gpu::Program& p, const char* name, const char* fs, bool common = false,
                      const char* defines = "", const char* vs = nullptr);
    bool ui_program(gpu::Program& p, const std::string& name, const std::string& body);
    void log_once(const std::string& key, const std::string& msg);

    bool init();

    void release_all();

    // --- resources
    gpu::GpuMesh* gpu_mesh(const MeshRef& mesh);
    gpu::GpuSurface upload_surface(const MeshSurface& s);
    void release_mesh(gpu::GpuMesh& g);

    GLuint texture(const CpuTextureRef& t, GLuint fallback_tex);
    gpu::GpuTexture& render_target_texture(const CpuTextureRef& t, glm::ivec2 size);

    void collect_garbage();

    // --- scene collection
    struct Collected {
        std::vector<gpu::DrawItem> items;
    };

    const MaterialDesc* resolve_material(const MaterialRef& over,
                                         const std::vector<MaterialRef>* per_surface, size_t i,
                                         const MeshSurface& s);

    void push_items(std::vector<gpu::DrawItem>& out, const MeshRef& mesh, gpu::GpuMesh* gm,
                    const MaterialRef& over, const std::vector<MaterialRef>* per_surface,
                    const glm::mat4& model, const Aabb& box, float dist, bool cast, bool in_view,
                    GLuint inst_vbo, int instances, const gpu::Frustum* surface_cull = nullptr);

    std::vector<float> cull_scratch;

    // Grass instances the vertex stage would certainly collapse to a point (beyond the fade,
    // behind the camera, off the lawn or thinned out by the mask) are left out of the draw:
    // the same picture for a fraction of the vertex work. Conservative margins keep every
    // blade that might show. False when the material lacks what the test needs.
    bool cull_grass(const RenderWorld::MultiMeshData& mm, const MaterialDesc& m,
                    const glm::vec3& cam, const glm::vec3& fwd, int n, std::vector<float>& out);

    void collect(const RenderWorld& world, const gpu::ViewSetup& v, const glm::vec3& cam_pos,
                 Collected& c);

    void collect_lights(const RenderWorld& world, const gpu::ViewSetup& v, const LightDesc*& sun);

    // Up to MAX_OBJECT_LIGHTS lights for each item in view: those that reach the part of its
    // box inside the view.
    void assign_lights(std::vector<gpu::DrawItem>& items, const gpu::ViewSetup& v, int cap);

    // --- shadows
    void render_shadows(const RenderWorld& world, const gpu::ViewSetup& v, const LightDesc& sun,
                        const std::vector<gpu::DrawItem>& items);

    // --- per-draw state
    void bind_material(gpu::Program& p, const MaterialDesc& m, gpu::Kind kind, bool depth_only);

    void draw_item(gpu::Program& p, const gpu::DrawItem& it);

    void draw_fullscreen();

    // --- probes
    void capture_probes(RenderWorld& world);

    const gpu::ProbeGpu* probe_for(const Aabb& box);

    // --- one view into a framebuffer (fbo of `size`), HDR.
    void fill_frame_block(const RenderWorld& world, const gpu::ViewSetup& v, const LightDesc* sun,
                          bool interior);

    // Picks each item's programs (and its probe): the depth-only one always, the lit one with
    // `lit` for the items in view, with the view's features (gpu::Feature bits) it uses.
    void prepare_items(std::vector<gpu::DrawItem>& items, int view_features, bool lit);

    // Draws the world for view `v` into `fbo` (sized v.size), HDR; SSAO must have run before.
    // With `toned_fbo`, a view with nothing additive in sight is drawn into that one instead,
    // tone-mapped and sRGB-encoded in its shaders; returns whether it was.
    bool draw_scene(const RenderWorld& world, const gpu::ViewSetup& v, GLuint fbo, bool interior,
                    const GLuint* toned_fbo = nullptr);

    void resolve(gpu::Target& t);

    void pass_to(GLuint fbo, glm::ivec2 size);
    void bind_src(GLuint tex, int unit = 0);

    void run_ssao(const RenderWorld& world, const gpu::ViewSetup& v);

    GLuint run_bloom(const RenderWorld& world, GLuint hdr, glm::ivec2 size);

    // The tone curve's parameters (exposure, mode, white, 0).
    glm::vec4 tone_params(const RenderWorld& world) const;

    // The tone map into `dst_fbo`; with `fxaa` the anti-aliasing runs in the same pass.
    void run_fxaa(GLuint src, glm::ivec2 src_size, GLuint dst_fbo);
    void run_upscale(const RenderWorld& world, GLuint src, glm::ivec2 src_size,
                     glm::ivec2 out_size);
    void run_tonemap(const RenderWorld& world, GLuint hdr, GLuint bloom_tex, GLuint dst_fbo,
                     glm::ivec2 dst_size, bool fxaa = false);

    gpu::ViewSetup make_view(const RenderWorld& world, const CameraDesc& cam, glm::ivec2 size);

    void render_world_view(RenderWorld& world, const CameraDesc* cam, glm::ivec2 out_size);

    void draw_depth_prepass(const RenderWorld& world, const gpu::ViewSetup& v);
    // Depth only, with each item's depth program (colour writes off meanwhile).
    void draw_depths(const std::vector<const gpu::DrawItem*>& list, const glm::mat4& vp);

    bool render_offscreen(RenderWorld& world, CameraId camera, const CpuTextureRef& target,
                          glm::ivec2 size, bool transparent, bool read_back, RenderWorld* other);

    // --- 2D
    void draw_2d(const DrawList2D& ui, glm::ivec2 out);
};

}  // namespace engine::render
