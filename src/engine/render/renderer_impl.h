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

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locs;
    GLint loc(const std::string& name) {
        auto it = locs.find(name);
        if (it != locs.end()) return it->second;
        GLint l = glGetUniformLocation(id, name.c_str());
        locs.emplace(name, l);
        return l;
    }
};

struct GpuSurface {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    bool indexed = false;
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
    bool sphere(const glm::vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

struct DrawItem {
    const GpuSurface* surf = nullptr;
    const MaterialDesc* mat = nullptr;
    Program* prog = nullptr;
    Program* depth_prog = nullptr;
    Kind kind = Kind::standard;
    glm::mat4 model{1.0f};
    Aabb box;
    float dist = 0.0f;
    GLuint inst_vbo = 0;
    int instances = 0;  // 0: not instanced
    bool cast_shadow = true;
    bool in_view = true;
    int probe = -1;
    uint8_t nlights = 0;
    int lights[MAX_OBJECT_LIGHTS];
};

struct ProbeGpu {
    GLuint cube = 0, fbo = 0, depth = 0;
    int res = 0;
    bool captured = false;
    ReflectionProbeDesc desc;
    uint64_t used = 0;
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

    std::map<std::tuple<int, bool, bool>, gpu::Program>
        scene_programs;  // (kind, depth only, alpha scissor)
    std::set<std::string> logged;
    gpu::Program sky, tonemap, bloom_down, bloom_up, ssao, blur, fxaa, easu, rcas, blit;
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

    gpu::Target main_hdr, prepass, ao_raw, ao_blur, ldr_a, ldr_b, up;
    std::vector<gpu::Target> bloom;
    GLuint shadow_tex = 0, shadow_fbo = 0;
    int shadow_size = 0;

    gpu::FrameBlock fb{};
    gpu::LightBlock lb{};
    int light_count = 0;
    std::vector<glm::vec4> light_spheres;  // xyz, range for this view

    // --- programs
    // Alpha scissor is its own variant: a shader that may discard turns off early depth tests.
    gpu::Program* scene_program(gpu::Kind kind, bool depth, bool scissor = false);
    gpu::Program* fallback(gpu::Kind kind, bool depth, bool scissor);
    void init_scene_samplers(gpu::Program& p);
    bool post_program(gpu::Program& p, const char* name, const char* fs, bool common = false);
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
                    GLuint inst_vbo, int instances);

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

    void assign_lights(std::vector<gpu::DrawItem>& items);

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

    void prepare_items(std::vector<gpu::DrawItem>& items);

    // Draws the world for view `v` into `fbo` (sized v.size), HDR; SSAO must have run before.
    void draw_scene(const RenderWorld& world, const gpu::ViewSetup& v, GLuint fbo, bool interior);

    void resolve(gpu::Target& t);

    void pass_to(GLuint fbo, glm::ivec2 size);
    void bind_src(GLuint tex, int unit = 0);

    void run_ssao(const RenderWorld& world, const gpu::ViewSetup& v);

    GLuint run_bloom(const RenderWorld& world, GLuint hdr, glm::ivec2 size);

    void run_tonemap(const RenderWorld& world, GLuint hdr, GLuint bloom_tex, GLuint dst_fbo,
                     glm::ivec2 dst_size);

    gpu::ViewSetup make_view(const RenderWorld& world, const CameraDesc& cam, glm::ivec2 size);

    void render_world_view(RenderWorld& world, const CameraDesc* cam, glm::ivec2 out_size);

    void draw_depth_prepass(const RenderWorld& world, const gpu::ViewSetup& v);

    bool render_offscreen(RenderWorld& world, CameraId camera, const CpuTextureRef& target,
                          glm::ivec2 size, bool transparent, bool read_back, RenderWorld* other);

    // --- 2D
    void draw_2d(const DrawList2D& ui, glm::ivec2 out);
};

}  // namespace engine::render
