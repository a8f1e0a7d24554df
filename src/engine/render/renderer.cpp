#include "engine/render/renderer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/shaders_glsl.h"
#include "engine/render/window.h"

namespace engine::render {
namespace {

using namespace glsl;

enum class Kind { standard, grass, puddle, particles, text3d };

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

GLuint compile_stage(GLenum type, const std::string& src, const std::string& name,
                     std::string& log) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = name + (type == GL_VERTEX_SHADER ? " (vertex): " : " (fragment): ") + buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program; 0 with the compiler's log in `log` on failure.
GLuint build_program(const std::string& name, const std::string& defines, const char* vs_body,
                     const std::string& fs_body, bool with_common, std::string& log) {
    std::string head = "#version 330 core\n#define MAX_LIGHTS " + std::to_string(MAX_LIGHTS) +
                       "\n#define MAX_OBJECT_LIGHTS " + std::to_string(MAX_OBJECT_LIGHTS) + "\n" +
                       defines;
    std::string common = with_common ? COMMON : "";
    GLuint vs = compile_stage(GL_VERTEX_SHADER, head + common + vs_body, name, log);
    if (!vs) return 0;
    GLuint fs = compile_stage(GL_FRAGMENT_SHADER, head + common + fs_body, name, log);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log = name + " (link): " + buf;
        glDeleteProgram(p);
        return 0;
    }
    GLuint fi = glGetUniformBlockIndex(p, "Frame");
    if (fi != GL_INVALID_INDEX) glUniformBlockBinding(p, fi, 0);
    GLuint li = glGetUniformBlockIndex(p, "Lights");
    if (li != GL_INVALID_INDEX) glUniformBlockBinding(p, li, 1);
    return p;
}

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
                GLenum filter) {
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), size.x, size.y, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void ensure_target(Target& t, glm::ivec2 size, int samples, bool with_depth,
                   GLenum format = GL_RGBA16F) {
    size = glm::max(size, glm::ivec2(1));
    if (t.fbo && t.size == size && t.samples == samples && t.format == format) return;
    t.release();
    t.size = size;
    t.samples = samples;
    t.format = format;
    GLenum type = format == GL_RGBA8 ? GL_UNSIGNED_BYTE
                  : format == GL_R8  ? GL_UNSIGNED_BYTE
                                     : GL_HALF_FLOAT;
    GLenum fmt = format == GL_R8 ? GL_RED : GL_RGBA;
    make_tex2d(t.color, size, format, fmt, type, GL_LINEAR);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (with_depth) {
        make_tex2d(t.depth, size, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                   GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    }
    if (samples > 1) {
        glGenFramebuffers(1, &t.ms_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.ms_fbo);
        glGenRenderbuffers(1, &t.ms_color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.ms_color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  t.ms_color);
        glGenRenderbuffers(1, &t.ms_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.ms_depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x,
                                         size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.ms_depth);
    }
    GLenum st = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (st != GL_FRAMEBUFFER_COMPLETE) log_error("render", "framebuffer incomplete (0x%x)", st);
}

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

float box_distance_sq(const Aabb& b, const glm::vec3& p) {
    glm::vec3 q = glm::clamp(p, b.min, b.max);
    glm::vec3 d = q - p;
    return glm::dot(d, d);
}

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

const MaterialDesc& default_material() {
    static const MaterialDesc m = [] {
        MaterialDesc d;
        d.name = "default";
        d.albedo = glm::vec4(0.8f, 0.8f, 0.8f, 1.0f);
        return d;
    }();
    return m;
}

Kind kind_of(const std::string& shader) {
    if (shader.empty()) return Kind::standard;
    if (shader == "grass") return Kind::grass;
    if (shader == "puddle") return Kind::puddle;
    if (shader == "particles" || shader == "billboard") return Kind::particles;
    if (shader == "text3d") return Kind::text3d;
    return Kind::standard;
}

const char* kind_define(Kind k) {
    switch (k) {
        case Kind::grass:
            return "#define KIND_GRASS\n";
        case Kind::puddle:
            return "#define KIND_PUDDLE\n";
        case Kind::particles:
            return "#define KIND_PARTICLES\n";
        case Kind::text3d:
            return "#define KIND_TEXT3D\n";
        default:
            return "";
    }
}

// Sampler names each custom kind reads, in texture-unit order from UNIT_CUSTOM0.
std::vector<std::string> kind_samplers(Kind k) {
    if (k == Kind::grass) return {"lawn_mask", "trample"};
    return {};
}

}  // namespace

struct Renderer::Impl {
    Window* window = nullptr;
    RenderStats stats;
    double time = 0.0;
    uint64_t frame = 0;

    std::map<std::tuple<int, bool, bool>, Program>
        scene_programs;  // (kind, depth only, alpha scissor)
    std::set<std::string> logged;
    Program sky, tonemap, bloom_down, bloom_up, ssao, blur, fxaa, easu, rcas, blit;
    Program ui_default;
    std::map<std::string, Program> ui_programs;

    GLuint frame_ubo = 0, light_ubo = 0;
    GLuint empty_vao = 0;
    GLuint tex_white = 0, tex_black = 0, tex_missing = 0, tex_normal = 0;
    GLuint cube_black = 0;
    GLuint ui_vao = 0, ui_vbo = 0, ui_ibo = 0;

    std::unordered_map<const MeshData*, GpuMesh> meshes;
    std::unordered_map<const CpuTexture*, GpuTexture> textures;
    std::unordered_map<uint64_t, InstanceBuffer> instance_buffers;
    std::unordered_map<uint64_t, ProbeGpu> probes;
    std::unordered_map<uint64_t, Target> viewport_targets;

    Target main_hdr, prepass, ao_raw, ao_blur, ldr_a, ldr_b, up;
    std::vector<Target> bloom;
    GLuint shadow_tex = 0, shadow_fbo = 0;
    int shadow_size = 0;

    FrameBlock fb{};
    LightBlock lb{};
    int light_count = 0;
    std::vector<glm::vec4> light_spheres;  // xyz, range for this view

    // --- programs
    // Alpha scissor is its own variant: a shader that may discard turns off early depth tests.
    Program* scene_program(Kind kind, bool depth, bool scissor = false) {
        auto key = std::make_tuple(int(kind), depth, scissor);
        auto it = scene_programs.find(key);
        if (it != scene_programs.end())
            return it->second.id ? &it->second : fallback(kind, depth, scissor);
        std::string log;
        std::string defs = std::string(kind_define(kind)) + (depth ? "#define DEPTH_ONLY\n" : "") +
                           (scissor ? "#define ALPHA_SCISSOR\n" : "");
        Program p;
        p.id = build_program("scene", defs, SCENE_VS, SCENE_FS, true, log);
        if (!p.id)
            log_error("render", "shader failed, drawing a plain material instead: %s", log.c_str());
        else
            init_scene_samplers(p);
        Program& stored = scene_programs[key] = std::move(p);
        return stored.id ? &stored : fallback(kind, depth, scissor);
    }
    Program* fallback(Kind kind, bool depth, bool scissor) {
        if (kind == Kind::standard)
            return scissor ? scene_program(Kind::standard, depth, false) : nullptr;
        return scene_program(Kind::standard, depth, scissor);
    }
    void init_scene_samplers(Program& p) {
        glUseProgram(p.id);
        glUniform1i(p.loc("u_tex_albedo"), UNIT_ALBEDO);
        glUniform1i(p.loc("u_tex_normal"), UNIT_NORMAL);
        glUniform1i(p.loc("u_tex_orm"), UNIT_ORM);
        glUniform1i(p.loc("u_shadow_atlas"), UNIT_SHADOW);
        glUniform1i(p.loc("u_ao"), UNIT_AO);
        glUniform1i(p.loc("u_probe"), UNIT_PROBE);
        for (Kind k : {Kind::grass}) {
            auto names = kind_samplers(k);
            for (size_t i = 0; i < names.size(); ++i)
                glUniform1i(p.loc("u_" + names[i]), UNIT_CUSTOM0 + int(i));
        }
    }
    bool post_program(Program& p, const char* name, const char* fs, bool common = false) {
        std::string log;
        p.id = build_program(name, "", FULLSCREEN_VS, fs, common, log);
        if (!p.id) log_error("render", "shader failed: %s", log.c_str());
        return p.id != 0;
    }
    bool ui_program(Program& p, const std::string& name, const std::string& body) {
        std::string log;
        std::string fs =
            std::string(UI_FS_HEAD) + body + "\nvoid main() { o_color = shade(v_color, v_uv); }\n";
        p.id = build_program("2d:" + name, "", UI_VS, fs, false, log);
        if (!p.id) {
            log_error("render", "2D shader failed: %s", log.c_str());
            return false;
        }
        glUseProgram(p.id);
        glUniform1i(p.loc("u_tex"), 0);
        return true;
    }
    void log_once(const std::string& key, const std::string& msg) {
        if (logged.insert(key).second) log_warn("render", "%s", msg.c_str());
    }

    bool init() {
        bool ok = post_program(sky, "sky", SKY_FS, true) &&
                  post_program(tonemap, "tonemap", TONEMAP_FS) &&
                  post_program(bloom_down, "bloom_down", BLOOM_DOWN_FS) &&
                  post_program(bloom_up, "bloom_up", BLOOM_UP_FS) &&
                  post_program(ssao, "ssao", SSAO_FS) && post_program(blur, "blur", BLUR_FS) &&
                  post_program(fxaa, "fxaa", FXAA_FS) && post_program(easu, "easu", EASU_FS) &&
                  post_program(rcas, "rcas", RCAS_FS) && post_program(blit, "blit", BLIT_FS) &&
                  ui_program(ui_default, "default", UI_FS_DEFAULT);
        if (!ok || !scene_program(Kind::standard, false) || !scene_program(Kind::standard, true))
            return false;
        glGenBuffers(1, &frame_ubo);
        glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
        glGenBuffers(1, &light_ubo);
        glBindBuffer(GL_UNIFORM_BUFFER, light_ubo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(LightBlock), nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, frame_ubo);
        glBindBufferBase(GL_UNIFORM_BUFFER, 1, light_ubo);
        glGenVertexArrays(1, &empty_vao);
        auto solid = [](GLuint& id, std::vector<uint8_t> px, int w) {
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        };
        solid(tex_white, {255, 255, 255, 255}, 1);
        solid(tex_black, {0, 0, 0, 0}, 1);
        solid(tex_normal, {128, 128, 255, 255}, 1);
        std::vector<uint8_t> checker;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool m = ((x / 2) + (y / 2)) % 2 == 0;
                checker.insert(checker.end(),
                               {uint8_t(m ? 255 : 20), 0, uint8_t(m ? 255 : 20), 255});
            }
        solid(tex_missing, checker, 8);
        glGenTextures(1, &cube_black);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube_black);
        uint8_t px[4] = {0, 0, 0, 255};
        for (int f = 0; f < 6; ++f)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(f), 0, GL_RGBA8, 1, 1, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, px);
        glGenVertexArrays(1, &ui_vao);
        glGenBuffers(1, &ui_vbo);
        glGenBuffers(1, &ui_ibo);
        glBindVertexArray(ui_vao);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                              reinterpret_cast<void*>(offsetof(Vertex2D, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                              reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                              reinterpret_cast<void*>(offsetof(Vertex2D, color)));
        glBindVertexArray(0);
        // Constant values of attributes a mesh may lack, and of instance data when not instanced.
        glVertexAttrib3f(1, 0, 1, 0);
        glVertexAttrib2f(2, 0, 0);
        glVertexAttrib4f(3, 1, 1, 1, 1);
        glVertexAttrib4f(4, 1, 0, 0, 1);
        glVertexAttrib2f(5, 0, 0);
        glVertexAttrib4f(6, 1, 0, 0, 0);
        glVertexAttrib4f(7, 0, 1, 0, 0);
        glVertexAttrib4f(8, 0, 0, 1, 0);
        glVertexAttrib4f(9, 1, 1, 1, 1);
        glVertexAttrib4f(10, 1, 0, 0, 0);
        return true;
    }

    void release_all() {
        for (auto& [k, p] : scene_programs)
            if (p.id) glDeleteProgram(p.id);
        for (Program* p : {&sky, &tonemap, &bloom_down, &bloom_up, &ssao, &blur, &fxaa, &easu,
                           &rcas, &blit, &ui_default})
            if (p->id) glDeleteProgram(p->id);
        for (auto& [k, p] : ui_programs)
            if (p.id) glDeleteProgram(p.id);
        for (auto& [k, g] : meshes) release_mesh(g);
        for (auto& [k, t] : textures) {
            if (t.id) glDeleteTextures(1, &t.id);
            if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        }
        for (auto& [k, b] : instance_buffers) glDeleteBuffers(1, &b.vbo);
        for (auto& [k, pg] : probes) {
            if (pg.cube) glDeleteTextures(1, &pg.cube);
            if (pg.depth) glDeleteRenderbuffers(1, &pg.depth);
            if (pg.fbo) glDeleteFramebuffers(1, &pg.fbo);
        }
        for (auto& [k, t] : viewport_targets) t.release();
        for (Target* t : {&main_hdr, &prepass, &ao_raw, &ao_blur, &ldr_a, &ldr_b, &up})
            t->release();
        for (Target& t : bloom) t.release();
        if (shadow_tex) glDeleteTextures(1, &shadow_tex);
        if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
        GLuint bufs[] = {frame_ubo, light_ubo, ui_vbo, ui_ibo};
        glDeleteBuffers(4, bufs);
        GLuint vaos[] = {empty_vao, ui_vao};
        glDeleteVertexArrays(2, vaos);
        GLuint texs[] = {tex_white, tex_black, tex_missing, tex_normal, cube_black};
        glDeleteTextures(5, texs);
    }

    // --- resources
    GpuMesh* gpu_mesh(const MeshRef& mesh) {
        if (!mesh) return nullptr;
        GpuMesh& g = meshes[mesh.get()];
        g.used = frame;
        if (g.ref.lock() == mesh && g.version == mesh->version) return &g;
        release_mesh(g);
        g.ref = mesh;
        g.version = mesh->version;
        g.box = mesh->custom_aabb.empty() ? mesh->compute_aabb() : mesh->custom_aabb;
        for (const MeshSurface& s : mesh->surfaces) g.surfaces.push_back(upload_surface(s));
        return &g;
    }
    GpuSurface upload_surface(const MeshSurface& s) {
        GpuSurface gs;
        size_t n = s.positions.size();
        if (n == 0) return gs;
        glGenVertexArrays(1, &gs.vao);
        glBindVertexArray(gs.vao);
        glGenBuffers(1, &gs.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, gs.vbo);
        struct Attr {
            GLuint loc;
            int comps;
            const void* data;
            size_t count;
            GLenum type;
            size_t elem;
        };
        std::vector<Attr> attrs = {
            {0, 3, s.positions.data(), s.positions.size(), GL_FLOAT, sizeof(glm::vec3)},
            {1, 3, s.normals.data(), s.normals.size(), GL_FLOAT, sizeof(glm::vec3)},
            {2, 2, s.uvs.data(), s.uvs.size(), GL_FLOAT, sizeof(glm::vec2)},
            {3, 4, s.colors.data(), s.colors.size(), GL_FLOAT, sizeof(glm::vec4)},
            {4, 4, s.tangents.data(), s.tangents.size(), GL_FLOAT, sizeof(glm::vec4)},
            {5, 2, s.uvs2.data(), s.uvs2.size(), GL_FLOAT, sizeof(glm::vec2)},
        };
        size_t total = 0;
        for (const Attr& a : attrs)
            if (a.count == n) total += a.elem * n;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total), nullptr, GL_STATIC_DRAW);
        size_t off = 0;
        for (const Attr& a : attrs) {
            if (a.count != n) continue;
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(off), GLsizeiptr(a.elem * n), a.data);
            glEnableVertexAttribArray(a.loc);
            glVertexAttribPointer(a.loc, a.comps, a.type, GL_FALSE, 0,
                                  reinterpret_cast<void*>(off));
            off += a.elem * n;
        }
        if (!s.indices.empty()) {
            glGenBuffers(1, &gs.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gs.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.indices.size() * 4),
                         s.indices.data(), GL_STATIC_DRAW);
            gs.indexed = true;
            gs.count = GLsizei(s.indices.size());
        } else {
            gs.count = GLsizei(n);
        }
        glBindVertexArray(0);
        return gs;
    }
    void release_mesh(GpuMesh& g) {
        for (GpuSurface& s : g.surfaces) {
            if (s.vao) glDeleteVertexArrays(1, &s.vao);
            if (s.vbo) glDeleteBuffers(1, &s.vbo);
            if (s.ibo) glDeleteBuffers(1, &s.ibo);
        }
        g.surfaces.clear();
    }

    GLuint texture(const CpuTextureRef& t, GLuint fallback_tex) {
        if (!t) return fallback_tex;
        GpuTexture& g = textures[t.get()];
        g.used = frame;
        if (g.ref.lock() != t) {
            if (g.id) glDeleteTextures(1, &g.id);
            if (g.fbo) glDeleteFramebuffers(1, &g.fbo);
            g = GpuTexture{};
            g.ref = t;
            g.used = frame;
        }
        if (g.render_target) return g.id;
        if (g.id && g.version == t->version) return g.id;
        if (t->image.empty() ||
            t->image.rgba.size() < size_t(t->image.width) * size_t(t->image.height) * 4) {
            log_once("tex:" + std::to_string(reinterpret_cast<uintptr_t>(t.get())),
                     "texture without pixels: a placeholder is drawn");
            return tex_missing;
        }
        if (!g.id) glGenTextures(1, &g.id);
        g.version = t->version;
        g.size = {t->image.width, t->image.height};
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.size.x, g.size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->image.rgba.data());
        GLint mag = t->filter_linear ? GL_LINEAR : GL_NEAREST;
        GLint min = t->mipmaps
                        ? (t->filter_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                        : mag;
        if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return g.id;
    }
    GpuTexture& render_target_texture(const CpuTextureRef& t, glm::ivec2 size) {
        GpuTexture& g = textures[t.get()];
        g.used = frame;
        if (g.ref.lock() != t || !g.render_target || g.size != size) {
            if (g.id) glDeleteTextures(1, &g.id);
            if (g.fbo) glDeleteFramebuffers(1, &g.fbo);
            g = GpuTexture{};
            g.ref = t;
            g.render_target = true;
            g.size = size;
            g.used = frame;
            make_tex2d(g.id, size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
            glGenFramebuffers(1, &g.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.id, 0);
        }
        return g;
    }

    void collect_garbage() {
        if (frame % 60 != 0) return;
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.ref.expired() || frame - it->second.used > 600) {
                release_mesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.ref.expired()) {
                if (it->second.id) glDeleteTextures(1, &it->second.id);
                if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = instance_buffers.begin(); it != instance_buffers.end();) {
            if (frame - it->second.used > 120) {
                glDeleteBuffers(1, &it->second.vbo);
                it = instance_buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- scene collection
    struct Collected {
        std::vector<DrawItem> items;
    };

    const MaterialDesc* resolve_material(const MaterialRef& over,
                                         const std::vector<MaterialRef>* per_surface, size_t i,
                                         const MeshSurface& s) {
        if (over) return over.get();
        if (per_surface && i < per_surface->size() && (*per_surface)[i])
            return (*per_surface)[i].get();
        if (s.material) return s.material.get();
        return &default_material();
    }

    void push_items(std::vector<DrawItem>& out, const MeshRef& mesh, GpuMesh* gm,
                    const MaterialRef& over, const std::vector<MaterialRef>* per_surface,
                    const glm::mat4& model, const Aabb& box, float dist, bool cast, bool in_view,
                    GLuint inst_vbo, int instances) {
        for (size_t i = 0; i < gm->surfaces.size() && i < mesh->surfaces.size(); ++i) {
            if (!gm->surfaces[i].vao) continue;
            DrawItem it;
            it.surf = &gm->surfaces[i];
            it.mat = resolve_material(over, per_surface, i, mesh->surfaces[i]);
            it.kind = kind_of(it.mat->shader);
            if (!it.mat->shader.empty() && it.kind == Kind::standard &&
                it.mat->shader != "standard")
                log_once("kind:" + it.mat->shader,
                         "unknown shader '" + it.mat->shader + "': drawn as a plain material");
            it.model = model;
            it.box = box;
            it.dist = dist;
            it.cast_shadow =
                cast && it.mat->cast_shadow && it.mat->transparency != Transparency::alpha_blend;
            it.in_view = in_view;
            it.inst_vbo = inst_vbo;
            it.instances = instances;
            out.push_back(it);
        }
    }

    std::vector<float> cull_scratch;

    // Grass instances the vertex stage would certainly collapse to a point (beyond the fade,
    // behind the camera, off the lawn or thinned out by the mask) are left out of the draw:
    // the same picture for a fraction of the vertex work. Conservative margins keep every
    // blade that might show. False when the material lacks what the test needs.
    bool cull_grass(const RenderWorld::MultiMeshData& mm, const MaterialDesc& m,
                    const glm::vec3& cam, const glm::vec3& fwd, int n, std::vector<float>& out) {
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
        float T = std::max(tile.x, 0.001f);
        glm::vec2 f = glm::normalize(glm::vec2(fwd.x, fwd.z) + glm::vec2(0.00001f));
        const float margin = 0.05f;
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
            rel = rel - T * glm::floor(rel / T) - T * 0.5f;
            float dist = glm::length(rel);
            if (fade.y > 0.0f && dist >= fade.y + margin) continue;
            if (fade.w > 0.0f && dist <= fade.z - margin) continue;
            if (dist >= 2.8f + margin && glm::dot(rel, f) < -0.3f * dist - margin) continue;
            glm::vec2 w = c + rel;
            float u = (w.x - lawn.x) / lawn.z, vv = (w.y - lawn.y) / lawn.w;
            if (u < -0.01f || u > 1.01f || vv < -0.01f || vv > 1.01f) continue;
            if (red(u, vv) * dens.x < d[19] - 0.02f) continue;
            out.insert(out.end(), d, d + RenderWorld::INSTANCE_FLOATS);
        }
        return true;
    }

    void collect(const RenderWorld& world, const ViewSetup& v, const glm::vec3& cam_pos,
                 Collected& c) {
        Frustum fr(v.proj * v.view);
        float lod_bias = std::max(world.quality().lod_bias, 0.01f);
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
            for (const MeshLod& l : d.lods)
                if (l.mesh && dist * lod_bias >= l.distance) mesh = l.mesh;
            if (mesh != d.mesh) gm = gpu_mesh(mesh);
            bool in_view = (d.layers & v.cam.cull_mask) != 0 && fr.box(box);
            if (!in_view && !d.cast_shadow) {
                ++stats.objects_culled;
                return;
            }
            if (in_view) ++stats.objects_drawn;
            push_items(c.items, mesh, gm, d.material, &d.surface_materials, d.transform, box, dist,
                       d.cast_shadow, in_view, 0, 0);
        });
        world.for_each_multimesh([&](MultiMeshId id, const RenderWorld::MultiMeshData& mm) {
            int n = mm.visible_count < 0 ? mm.count : std::min(mm.visible_count, mm.count);
            if (!mm.desc.visible || !mm.desc.mesh || n <= 0) return;
            Aabb box = transform_aabb(RenderWorld::multimesh_box(mm), mm.desc.transform);
            if (box.empty()) return;
            float dist = glm::length(box.center() - cam_pos);
            if (!range_ok(mm.desc.visibility_begin, mm.desc.visibility_end, dist)) return;
            bool in_view = (mm.desc.layers & v.cam.cull_mask) != 0 && fr.box(box);
            if (!in_view && !mm.desc.cast_shadow) return;
            GpuMesh* gm = gpu_mesh(mm.desc.mesh);
            uint64_t key = (uint64_t(id.index) << 32) | id.generation;
            const MaterialDesc* gmat = mm.desc.material.get();
            if (!gmat && !mm.desc.mesh->surfaces.empty())
                gmat = mm.desc.mesh->surfaces[0].material.get();
            if (gmat && kind_of(gmat->shader) == Kind::grass) {
                if (!v.probes) return;  // grass is too fine to matter in a reflection
                if (in_view && mm.desc.transform == glm::mat4(1.0f) &&
                    cull_grass(mm, *gmat, cam_pos, -glm::vec3(v.cam.transform[2]), n,
                               cull_scratch)) {
                    int kept = int(cull_scratch.size() / RenderWorld::INSTANCE_FLOATS);
                    if (kept == 0) return;
                    InstanceBuffer& cb = instance_buffers[key | (1ull << 63)];
                    cb.used = frame;
                    if (!cb.vbo) glGenBuffers(1, &cb.vbo);
                    glBindBuffer(GL_ARRAY_BUFFER, cb.vbo);
                    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cull_scratch.size() * sizeof(float)),
                                 cull_scratch.data(), GL_STREAM_DRAW);
                    ++stats.objects_drawn;
                    stats.instances_drawn += kept;
                    push_items(c.items, mm.desc.mesh, gm, mm.desc.material, nullptr,
                               mm.desc.transform, box, dist, false, true, cb.vbo, kept);
                    return;
                }
            }
            InstanceBuffer& ib = instance_buffers[key];
            ib.used = frame;
            size_t bytes = mm.instances.size() * sizeof(float);
            if (!ib.vbo) glGenBuffers(1, &ib.vbo);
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
            Aabb box = transform_aabb(gm->box, l.desc.transform);
            if (box.empty() || !fr.box(box)) return;
            ++stats.objects_drawn;
            push_items(c.items, l.mesh, gm, nullptr, nullptr, l.desc.transform, box,
                       glm::length(box.center() - cam_pos), false, true, 0, 0);
        });
    }

    void collect_lights(const RenderWorld& world, const ViewSetup& v, const LightDesc*& sun) {
        Frustum fr(v.proj * v.view);
        light_count = 0;
        light_spheres.clear();
        sun = nullptr;
        world.for_each_light([&](LightId, const LightDesc& l) {
            if (!l.visible || l.energy <= 0.0f) return;
            if (l.type == LightType::directional) {
                if (!sun) sun = &l;
                return;
            }
            glm::vec3 p(l.transform[3]);
            if (light_count >= MAX_LIGHTS || !fr.sphere(p, l.range)) return;
            int i = light_count++;
            glm::vec3 dir = -glm::normalize(glm::vec3(l.transform[2]));
            lb.pos_range[i] = glm::vec4(p, std::max(l.range, 0.01f));
            lb.color[i] = glm::vec4(l.color * l.energy, l.specular);
            float cs = l.type == LightType::spot
                           ? std::cos(glm::radians(std::clamp(l.spot_angle_deg, 0.1f, 89.9f)))
                           : -2.0f;
            lb.dir_cos[i] = glm::vec4(dir, cs);
            const float radius =
                std::isfinite(l.source_radius) ? std::clamp(l.source_radius, 0.0f, l.range) : 0.0f;
            const float upward = std::isfinite(l.upward) ? std::clamp(l.upward, 0.0f, 1.0f) : 1.0f;
            lb.params[i] =
                glm::vec4(l.attenuation, std::max(l.spot_attenuation, 0.01f), radius, upward);
            light_spheres.push_back(glm::vec4(p, l.range));
        });
        stats.lights_drawn += light_count;
        glBindBuffer(GL_UNIFORM_BUFFER, light_ubo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(LightBlock), &lb);
    }

    void assign_lights(std::vector<DrawItem>& items) {
        std::vector<std::pair<float, int>> near;
        for (DrawItem& it : items) {
            it.nlights = 0;
            if (!it.in_view || it.mat->unshaded) continue;
            near.clear();
            for (int i = 0; i < int(light_spheres.size()); ++i) {
                const glm::vec4& s = light_spheres[size_t(i)];
                float d2 = box_distance_sq(it.box, glm::vec3(s));
                if (d2 < s.w * s.w) near.push_back({d2, i});
            }
            if (int(near.size()) > MAX_OBJECT_LIGHTS) {
                std::partial_sort(near.begin(), near.begin() + MAX_OBJECT_LIGHTS, near.end());
                near.resize(MAX_OBJECT_LIGHTS);
            }
            for (auto& n : near) it.lights[it.nlights++] = n.second;
        }
    }

    // --- shadows
    void render_shadows(const RenderWorld& world, const ViewSetup& v, const LightDesc& sun,
                        const std::vector<DrawItem>& items) {
        const QualitySettings& q = world.quality();
        int count = q.shadow_splits >= 4 ? 4 : q.shadow_splits >= 2 ? 2 : 1;
        int size = std::clamp(q.shadow_atlas_size, 256, 8192);
        if (shadow_size != size) {
            if (shadow_tex) glDeleteTextures(1, &shadow_tex);
            if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
            shadow_tex = 0;
            make_tex2d(shadow_tex, {size, size}, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT,
                       GL_UNSIGNED_SHORT, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glGenFramebuffers(1, &shadow_fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex,
                                   0);
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
            shadow_size = size;
        }
        int tile = count == 1 ? size : size / 2;
        float near = std::max(v.cam.near, 0.01f);
        float far = std::min(std::max(sun.shadow_distance, near + 1.0f), v.cam.far);
        float splits[5];
        splits[0] = near;
        for (int i = 1; i <= count; ++i) {
            float f = float(i) / float(count);
            float lg = near * std::pow(far / near, f), ln = near + (far - near) * f;
            splits[i] = 0.75f * lg + 0.25f * ln;
        }
        splits[count] = far;
        glm::mat4 cam = v.cam.transform;
        glm::vec3 cp(cam[3]), fwd = -glm::normalize(glm::vec3(cam[2])),
                              right = glm::normalize(glm::vec3(cam[0])),
                              up = glm::normalize(glm::vec3(cam[1]));
        float aspect = float(v.size.x) / float(std::max(v.size.y, 1));
        float th = std::tan(glm::radians(v.cam.fov_y_deg) * 0.5f);
        glm::vec3 L = glm::normalize(-glm::vec3(sun.transform[2]));  // the way light travels
        glm::vec3 lup = std::fabs(L.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);

        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glViewport(0, 0, size, size);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glEnable(GL_SCISSOR_TEST);
        for (int c = 0; c < count; ++c) {
            glm::vec3 corners[8];
            int k = 0;
            for (int e = 0; e < 2; ++e) {
                float d = splits[c + e];
                glm::vec3 ctr = cp + fwd * d;
                float h = v.cam.orthographic ? v.cam.ortho_height * 0.5f : d * th, w = h * aspect;
                for (int sy = -1; sy <= 1; sy += 2)
                    for (int sx = -1; sx <= 1; sx += 2)
                        corners[k++] = ctr + right * (w * float(sx)) + up * (h * float(sy));
            }
            glm::vec3 centre(0.0f);
            for (auto& p : corners) centre += p;
            centre /= 8.0f;
            float r = 0.0f;
            for (auto& p : corners) r = std::max(r, glm::length(p - centre));
            r = std::ceil(r * 16.0f) / 16.0f;
            glm::mat4 lv = glm::lookAt(glm::vec3(0.0f), L, lup);
            // Snap the centre to whole texels so the shadow edges do not swim as the camera moves.
            float texel = 2.0f * r / float(tile);
            glm::vec3 lc = glm::vec3(lv * glm::vec4(centre, 1.0f));
            lc.x = std::floor(lc.x / texel) * texel;
            lc.y = std::floor(lc.y / texel) * texel;
            glm::mat4 view = glm::translate(glm::mat4(1.0f), -lc) * lv;
            float extra = 150.0f;
            glm::mat4 proj = glm::ortho(-r, r, -r, r, -r - extra, r);
            glm::mat4 vp = proj * view;
            fb.shadow_mat[c] = vp;
            int tx = count == 1 ? 0 : (c % 2) * tile, ty = count == 1 ? 0 : (c / 2) * tile;
            fb.shadow_rect[c] = glm::vec4(float(tx) / float(size), float(ty) / float(size),
                                          float(tile) / float(size), float(tile) / float(size));
            fb.shadow_texel[c] = texel;
            fb.shadow_splits[c] = splits[c + 1];
            glViewport(tx, ty, tile, tile);
            glScissor(tx, ty, tile, tile);
            Frustum lf(vp);
            Program* cur = nullptr;
            const MaterialDesc* cur_mat = nullptr;
            for (const DrawItem& it : items) {
                if (!it.cast_shadow || !lf.box(it.box)) continue;
                Program* p = it.depth_prog;
                if (!p) continue;
                if (p != cur) {
                    cur = p;
                    glUseProgram(p->id);
                    glUniformMatrix4fv(p->loc("u_vp"), 1, GL_FALSE, glm::value_ptr(vp));
                    cur_mat = nullptr;
                }
                if (it.mat != cur_mat) {
                    cur_mat = it.mat;
                    bind_material(*p, *it.mat, it.kind, true);
                }
                draw_item(*p, it);
                ++stats.shadow_draws;
            }
        }
        for (int c = count; c < 4; ++c) fb.shadow_splits[c] = 1e9f;
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        fb.shadow_params =
            glm::vec4(float(count), 0.0002f, q.soft_shadows ? 1.0f : 0.0f, far * 0.85f);
    }

    // --- per-draw state
    void bind_material(Program& p, const MaterialDesc& m, Kind kind, bool depth_only) {
        int flags = 0;
        bool blend = m.transparency == Transparency::alpha_blend;
        if (m.albedo_texture || kind == Kind::text3d) flags |= F_ALBEDO_TEX;
        if (m.albedo_texture && m.albedo_texture->srgb) flags |= F_ALBEDO_SRGB;
        if (m.normal_texture && !depth_only) flags |= F_NORMAL_TEX;
        if (m.orm_texture && !depth_only) flags |= F_ORM_TEX;
        if (m.vertex_colors) flags |= F_VERTEX_COLORS;
        if (m.unshaded) flags |= F_UNSHADED;
        if (m.transparency == Transparency::alpha_scissor) flags |= F_SCISSOR;
        if (blend) flags |= F_BLEND;
        if (m.receive_shadow) flags |= F_RECEIVE_SHADOW;
        if (blend && m.blend_additive) flags |= F_ADDITIVE;
        glUniform1i(p.loc("u_flags"), flags);
        glUniform4fv(p.loc("u_albedo"), 1, glm::value_ptr(m.albedo));
        glm::vec3 em = m.emission * m.emission_energy;
        glUniform4f(p.loc("u_emission"), em.x, em.y, em.z, 0.0f);
        float spec = 0.5f;
        auto sit = m.uniforms.find("specular");
        if (sit != m.uniforms.end()) spec = sit->second.x;
        glUniform4f(p.loc("u_pbr"), m.roughness, m.metallic, m.alpha_cutoff, spec);
        glUniform4f(p.loc("u_uv"), m.uv_scale.x, m.uv_scale.y, m.uv_offset.x, m.uv_offset.y);
        glActiveTexture(GL_TEXTURE0 + UNIT_ALBEDO);
        glBindTexture(GL_TEXTURE_2D,
                      m.albedo_texture ? texture(m.albedo_texture, tex_missing) : tex_white);
        if (!depth_only) {
            glActiveTexture(GL_TEXTURE0 + UNIT_NORMAL);
            glBindTexture(GL_TEXTURE_2D,
                          m.normal_texture ? texture(m.normal_texture, tex_normal) : tex_normal);
            glActiveTexture(GL_TEXTURE0 + UNIT_ORM);
            glBindTexture(GL_TEXTURE_2D,
                          m.orm_texture ? texture(m.orm_texture, tex_white) : tex_white);
        }
        if (kind != Kind::standard) {
            for (const auto& [name, value] : m.uniforms) {
                GLint l = p.loc("u_" + name);
                if (l >= 0) glUniform4fv(l, 1, glm::value_ptr(value));
            }
            auto names = kind_samplers(kind);
            for (size_t i = 0; i < names.size(); ++i) {
                auto t = m.textures.find(names[i]);
                glActiveTexture(GL_TEXTURE0 + UNIT_CUSTOM0 + GLenum(i));
                glBindTexture(GL_TEXTURE_2D,
                              t != m.textures.end() ? texture(t->second, tex_black) : tex_black);
            }
            if (kind == Kind::grass)
                glUniform1i(p.loc("u_has_trample"), m.textures.count("trample") ? 1 : 0);
        }
        // Fixed-function state.
        if (m.cull == CullMode::none) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(m.cull == CullMode::front ? GL_FRONT : GL_BACK);
        }
        if (depth_only) return;
        if (m.depth_test)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthMask(m.depth_write && !blend ? GL_TRUE : GL_FALSE);
        if (blend) {
            glEnable(GL_BLEND);
            if (m.blend_additive)
                glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
    }

    void draw_item(Program& p, const DrawItem& it) {
        glUniformMatrix4fv(p.loc("u_model"), 1, GL_FALSE, glm::value_ptr(it.model));
        glBindVertexArray(it.surf->vao);
        if (it.instances > 0) {
            glBindBuffer(GL_ARRAY_BUFFER, it.inst_vbo);
            GLsizei stride = RenderWorld::INSTANCE_FLOATS * sizeof(float);
            for (GLuint a = 0; a < 5; ++a) {
                glEnableVertexAttribArray(6 + a);
                glVertexAttribPointer(6 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>(size_t(a) * 16));
                glVertexAttribDivisor(6 + a, 1);
            }
            if (it.surf->indexed)
                glDrawElementsInstanced(GL_TRIANGLES, it.surf->count, GL_UNSIGNED_INT, nullptr,
                                        it.instances);
            else
                glDrawArraysInstanced(GL_TRIANGLES, 0, it.surf->count, it.instances);
            for (GLuint a = 0; a < 5; ++a) {
                glVertexAttribDivisor(6 + a, 0);
                glDisableVertexAttribArray(6 + a);
            }
            // Disabled arrays fall back to the constant values; restore identity instance data.
            glVertexAttrib4f(6, 1, 0, 0, 0);
            glVertexAttrib4f(7, 0, 1, 0, 0);
            glVertexAttrib4f(8, 0, 0, 1, 0);
            glVertexAttrib4f(9, 1, 1, 1, 1);
            glVertexAttrib4f(10, 1, 0, 0, 0);
            stats.triangles += it.surf->count / 3 * it.instances;
        } else {
            if (it.surf->indexed)
                glDrawElements(GL_TRIANGLES, it.surf->count, GL_UNSIGNED_INT, nullptr);
            else
                glDrawArrays(GL_TRIANGLES, 0, it.surf->count);
            stats.triangles += it.surf->count / 3;
        }
        ++stats.draw_calls;
    }

    void draw_fullscreen() {
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // --- probes
    void capture_probes(RenderWorld& world) {
        world.for_each_probe([&](ProbeId id, const ReflectionProbeDesc& d) {
            uint64_t key = (uint64_t(id.index) << 32) | id.generation;
            ProbeGpu& pg = probes[key];
            pg.used = frame;
            pg.desc = d;
            if (!d.visible) return;
            if (d.update == UpdateMode::disabled && pg.captured) return;
            if (d.update == UpdateMode::once && pg.captured) return;
            int res = std::clamp(d.resolution, 16, 1024);
            if (pg.res != res) {
                if (pg.cube) glDeleteTextures(1, &pg.cube);
                if (pg.depth) glDeleteRenderbuffers(1, &pg.depth);
                if (!pg.fbo) glGenFramebuffers(1, &pg.fbo);
                glGenTextures(1, &pg.cube);
                glBindTexture(GL_TEXTURE_CUBE_MAP, pg.cube);
                for (int f = 0; f < 6; ++f)
                    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(f), 0, GL_RGBA16F, res,
                                 res, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER,
                                GL_LINEAR_MIPMAP_LINEAR);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
                glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
                glGenRenderbuffers(1, &pg.depth);
                glBindRenderbuffer(GL_RENDERBUFFER, pg.depth);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, res, res);
                pg.res = res;
            }
            static const glm::vec3 dirs[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                              {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
            static const glm::vec3 ups[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1},
                                             {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
            for (int f = 0; f < 6; ++f) {
                ViewSetup v;
                v.cam.near = 0.05f;
                v.cam.far = 200.0f;
                v.cam.fov_y_deg = 90.0f;
                v.cam.cull_mask = d.cull_mask;
                v.view = glm::lookAt(d.position, d.position + dirs[f], ups[f]);
                v.cam.transform = glm::inverse(v.view);
                v.proj = glm::perspective(glm::radians(90.0f), 1.0f, v.cam.near, v.cam.far);
                v.size = {res, res};
                v.shadows = false;
                v.probes = false;
                glBindFramebuffer(GL_FRAMEBUFFER, pg.fbo);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                       GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(f), pg.cube, 0);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                          pg.depth);
                draw_scene(world, v, pg.fbo, d.interior);
            }
            glBindTexture(GL_TEXTURE_CUBE_MAP, pg.cube);
            glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
            pg.captured = true;
        });
        for (auto it = probes.begin(); it != probes.end();) {
            if (it->second.used != frame) {
                if (it->second.cube) glDeleteTextures(1, &it->second.cube);
                if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
                if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
                it = probes.erase(it);
            } else {
                ++it;
            }
        }
    }

    const ProbeGpu* probe_for(const Aabb& box) {
        glm::vec3 c = box.center();
        const ProbeGpu* best = nullptr;
        for (auto& [k, pg] : probes) {
            if (!pg.captured || !pg.desc.visible) continue;
            glm::vec3 bc = pg.desc.position + pg.desc.box_offset;
            glm::vec3 d = glm::abs(c - bc);
            if (d.x <= pg.desc.extents.x && d.y <= pg.desc.extents.y && d.z <= pg.desc.extents.z)
                best = &pg;
        }
        return best;
    }

    // --- one view into a framebuffer (fbo of `size`), HDR.
    void fill_frame_block(const RenderWorld& world, const ViewSetup& v, const LightDesc* sun,
                          bool interior) {
        const Environment& env = world.environment();
        const QualitySettings& q = world.quality();
        glm::mat4 cam = v.cam.transform;
        fb.view = v.view;
        fb.proj = v.proj;
        fb.view_proj = v.proj * v.view;
        fb.cam_pos = glm::vec4(glm::vec3(cam[3]), float(time));
        fb.cam_fwd = glm::vec4(-glm::normalize(glm::vec3(cam[2])), 0.0f);
        fb.cam_right = glm::vec4(glm::normalize(glm::vec3(cam[0])), 0.0f);
        fb.cam_up = glm::vec4(glm::normalize(glm::vec3(cam[1])), 0.0f);
        if (sun) {
            fb.sun_dir = glm::vec4(glm::normalize(glm::vec3(sun->transform[2])), 1.0f);
            fb.sun_color = glm::vec4(sun->color * sun->energy, sun->specular);
        } else {
            fb.sun_dir = glm::vec4(0.0f);
            fb.sun_color = glm::vec4(0.0f);
        }
        if (env.ambient_from_sky)
            fb.ambient = glm::vec4(env.ambient_energy, 0, 0, 1.0f);
        else
            fb.ambient = glm::vec4(env.ambient_color * env.ambient_energy, 0.0f);
        bool fog = env.fog && q.fog && v.fog;
        fb.fog = glm::vec4(env.fog_color, fog ? env.fog_density : 0.0f);
        fb.fog2 = glm::vec4(env.fog_sun_scatter, env.fog_sky_affect, 0, 0);
        fb.sky_top = glm::vec4(env.sky_top, env.sky_curve);
        fb.sky_horizon = glm::vec4(env.sky_horizon, env.sky_energy);
        fb.ground_horizon =
            glm::vec4(env.ground_horizon, std::cos(glm::radians(env.sun_disk_deg * 0.5f)));
        fb.ground_bottom = glm::vec4(env.ground_bottom, env.sun_disk ? 1.0f : 0.0f);
        fb.screen = glm::vec4(float(v.size.x), float(v.size.y), 1.0f / float(v.size.x),
                              1.0f / float(v.size.y));
        fb.misc = glm::vec4(v.ssao ? 1.0f : 0.0f, interior ? 0.0f : env.reflection_energy,
                            float(light_count), 0.0f);
        glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &fb);
    }

    void prepare_items(std::vector<DrawItem>& items) {
        for (DrawItem& it : items) {
            bool scissor = it.mat->transparency == Transparency::alpha_scissor;
            it.prog = scene_program(it.kind, false, scissor);
            it.depth_prog = scene_program(it.kind, true, scissor);
        }
    }

    // Draws the world for view `v` into `fbo` (sized v.size), HDR; SSAO must have run before.
    void draw_scene(const RenderWorld& world, const ViewSetup& v, GLuint fbo, bool interior) {
        const Environment& env = world.environment();
        glm::vec3 cam_pos(v.cam.transform[3]);
        Collected c;
        collect(world, v, cam_pos, c);
        prepare_items(c.items);
        const LightDesc* sun = nullptr;
        collect_lights(world, v, sun);
        assign_lights(c.items);
        fb.shadow_params = glm::vec4(0.0f);
        if (sun && sun->shadows && v.shadows && world.quality().shadows)
            render_shadows(world, v, *sun, c.items);
        fill_frame_block(world, v, sun, interior);

        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, v.size.x, v.size.y);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glm::vec3 bg = env.background == Background::color ? env.background_color : glm::vec3(0.0f);
        if (interior)
            bg = env.ambient_from_sky ? env.sky_horizon * 0.5f
                                      : env.ambient_color * env.ambient_energy * 0.5f;
        glClearColor(bg.r, bg.g, bg.b,
                     v.transparent || env.background == Background::transparent ? 0.0f : 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);

        glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
        glBindTexture(GL_TEXTURE_2D, shadow_tex ? shadow_tex : 0);
        glActiveTexture(GL_TEXTURE0 + UNIT_AO);
        glBindTexture(GL_TEXTURE_2D, v.ssao ? ao_blur.color : tex_white);
        glActiveTexture(GL_TEXTURE0 + UNIT_PROBE);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube_black);

        std::vector<const DrawItem*> opaque, blended;
        for (const DrawItem& it : c.items) {
            if (!it.in_view) continue;
            (it.mat->transparency == Transparency::alpha_blend ? blended : opaque).push_back(&it);
        }
        // Front to back so the depth test rejects hidden fragments before shading; the
        // program still groups first, since switching it costs the most.
        std::sort(opaque.begin(), opaque.end(), [](const DrawItem* a, const DrawItem* b) {
            if (a->prog != b->prog) return a->prog < b->prog;
            return a->dist < b->dist;
        });
        std::stable_sort(blended.begin(), blended.end(), [](const DrawItem* a, const DrawItem* b) {
            if (a->mat->render_priority != b->mat->render_priority)
                return a->mat->render_priority < b->mat->render_priority;
            return a->dist > b->dist;
        });
        glm::mat4 vp = v.proj * v.view;
        auto run = [&](const std::vector<const DrawItem*>& list) {
            Program* cur = nullptr;
            const MaterialDesc* cur_mat = nullptr;
            const ProbeGpu* cur_probe = nullptr;
            bool probe_set = false;
            for (const DrawItem* it : list) {
                if (!it->prog) continue;
                if (it->prog != cur) {
                    cur = it->prog;
                    glUseProgram(cur->id);
                    glUniformMatrix4fv(cur->loc("u_vp"), 1, GL_FALSE, glm::value_ptr(vp));
                    cur_mat = nullptr;
                    probe_set = false;
                }
                if (it->mat != cur_mat) {
                    cur_mat = it->mat;
                    bind_material(*cur, *it->mat, it->kind, false);
                }
                const ProbeGpu* pg =
                    v.probes && (it->mat->metallic > 0.05f || it->mat->roughness < 0.5f)
                        ? probe_for(it->box)
                        : nullptr;
                if (!probe_set || pg != cur_probe) {
                    cur_probe = pg;
                    probe_set = true;
                    glActiveTexture(GL_TEXTURE0 + UNIT_PROBE);
                    glBindTexture(GL_TEXTURE_CUBE_MAP, pg ? pg->cube : cube_black);
                    if (pg) {
                        glm::vec3 bc = pg->desc.position + pg->desc.box_offset;
                        glUniform4f(cur->loc("u_probe_pos"), pg->desc.position.x,
                                    pg->desc.position.y, pg->desc.position.z, 1.0f);
                        glm::vec3 mn = bc - pg->desc.extents, mx = bc + pg->desc.extents;
                        glUniform4f(cur->loc("u_probe_min"), mn.x, mn.y, mn.z,
                                    pg->desc.box_projection ? 1.0f : 0.0f);
                        glUniform4f(cur->loc("u_probe_max"), mx.x, mx.y, mx.z, pg->desc.intensity);
                    } else {
                        glUniform4f(cur->loc("u_probe_pos"), 0, 0, 0, 0);
                    }
                }
                glUniform1i(cur->loc("u_nlights"), it->nlights);
                if (it->nlights) glUniform1iv(cur->loc("u_lights"), it->nlights, it->lights);
                draw_item(*cur, *it);
            }
        };
        run(opaque);
        // Sky behind everything opaque: only where the depth is still clear.
        if (env.background == Background::sky && !v.transparent && !interior) {
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            glUseProgram(sky.id);
            glm::mat4 rot_vp = v.proj * glm::mat4(glm::mat3(v.view));
            glm::mat4 inv = glm::inverse(rot_vp);
            glUniformMatrix4fv(sky.loc("u_inv_vp"), 1, GL_FALSE, glm::value_ptr(inv));
            draw_fullscreen();
            glDepthMask(GL_TRUE);
        }
        run(blended);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glBindVertexArray(0);
    }

    void resolve(Target& t) {
        if (!t.ms_fbo) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.ms_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
        glBlitFramebuffer(0, 0, t.size.x, t.size.y, 0, 0, t.size.x, t.size.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }

    void pass_to(GLuint fbo, glm::ivec2 size) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, size.x, size.y);
    }
    void bind_src(GLuint tex, int unit = 0) {
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        glBindTexture(GL_TEXTURE_2D, tex);
    }

    void run_ssao(const RenderWorld& world, const ViewSetup& v) {
        glm::ivec2 half = glm::max(v.size / 2, glm::ivec2(1));
        ensure_target(ao_raw, half, 0, false, GL_R8);
        ensure_target(ao_blur, half, 0, false, GL_R8);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        pass_to(ao_raw.fbo, half);
        glUseProgram(ssao.id);
        bind_src(prepass.depth);
        glUniform1i(ssao.loc("u_depth"), 0);
        glm::mat4 ip = glm::inverse(v.proj);
        glUniformMatrix4fv(ssao.loc("u_inv_proj"), 1, GL_FALSE, glm::value_ptr(ip));
        glUniformMatrix4fv(ssao.loc("u_proj_m"), 1, GL_FALSE, glm::value_ptr(v.proj));
        const Environment& env = world.environment();
        glUniform4f(ssao.loc("u_params"), env.ssao_radius, env.ssao_intensity,
                    1.0f / float(v.size.x), 1.0f / float(v.size.y));
        draw_fullscreen();
        pass_to(ao_blur.fbo, half);
        glUseProgram(blur.id);
        bind_src(ao_raw.color);
        glUniform1i(blur.loc("u_src"), 0);
        glUniform4f(blur.loc("u_params"), 1.0f / float(half.x), 1.0f / float(half.y), 0, 0);
        draw_fullscreen();
    }

    GLuint run_bloom(const RenderWorld& world, GLuint hdr, glm::ivec2 size) {
        const Environment& env = world.environment();
        int levels = 0;
        glm::ivec2 s = size;
        while (levels < 5 && s.x > 8 && s.y > 8) {
            s /= 2;
            ++levels;
        }
        if (levels == 0) return 0;
        bloom.resize(size_t(levels));
        s = size;
        for (int i = 0; i < levels; ++i) {
            s = glm::max(s / 2, glm::ivec2(1));
            ensure_target(bloom[size_t(i)], s, 0, false, GL_RGBA16F);
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(bloom_down.id);
        glUniform1i(bloom_down.loc("u_src"), 0);
        GLuint src = hdr;
        glm::ivec2 src_size = size;
        for (int i = 0; i < levels; ++i) {
            Target& t = bloom[size_t(i)];
            pass_to(t.fbo, t.size);
            bind_src(src);
            glUniform4f(bloom_down.loc("u_params"), 1.0f / float(src_size.x),
                        1.0f / float(src_size.y), env.glow_threshold, i == 0 ? 1.0f : 0.0f);
            draw_fullscreen();
            src = t.color;
            src_size = t.size;
        }
        glUseProgram(bloom_up.id);
        glUniform1i(bloom_up.loc("u_src"), 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        for (int i = levels - 2; i >= 0; --i) {
            Target& t = bloom[size_t(i)];
            Target& from = bloom[size_t(i + 1)];
            pass_to(t.fbo, t.size);
            bind_src(from.color);
            glUniform4f(bloom_up.loc("u_params"), 1.0f / float(from.size.x),
                        1.0f / float(from.size.y), env.glow_strength, 0);
            draw_fullscreen();
        }
        glDisable(GL_BLEND);
        return bloom[0].color;
    }

    void run_tonemap(const RenderWorld& world, GLuint hdr, GLuint bloom_tex, GLuint dst_fbo,
                     glm::ivec2 dst_size) {
        const Environment& env = world.environment();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        pass_to(dst_fbo, dst_size);
        glUseProgram(tonemap.id);
        bind_src(hdr, 0);
        bind_src(bloom_tex ? bloom_tex : tex_black, 1);
        glUniform1i(tonemap.loc("u_hdr"), 0);
        glUniform1i(tonemap.loc("u_bloom"), 1);
        int mode = env.tonemap == ToneMapper::aces       ? 2
                   : env.tonemap == ToneMapper::reinhard ? 1
                                                         : 0;
        glUniform4f(tonemap.loc("u_params"), env.exposure, float(mode),
                    bloom_tex ? env.glow_intensity * 0.6f : 0.0f, std::max(env.white, 0.01f));
        draw_fullscreen();
        glActiveTexture(GL_TEXTURE0);
    }

    ViewSetup make_view(const RenderWorld& world, const CameraDesc& cam, glm::ivec2 size) {
        ViewSetup v;
        v.cam = cam;
        v.size = glm::max(size, glm::ivec2(1));
        v.view = glm::inverse(cam.transform);
        float aspect = float(v.size.x) / float(v.size.y);
        float near = std::max(cam.near, 0.001f), far = std::max(cam.far, near + 0.01f);
        if (cam.orthographic) {
            float h = cam.ortho_height * 0.5f;
            v.proj = glm::ortho(-h * aspect, h * aspect, -h, h, near, far);
        } else {
            v.proj = glm::perspective(glm::radians(std::clamp(cam.fov_y_deg, 1.0f, 179.0f)), aspect,
                                      near, far);
        }
        const QualitySettings& q = world.quality();
        v.msaa = q.msaa >= 8 ? 8 : q.msaa >= 4 ? 4 : q.msaa >= 2 ? 2 : 0;
        v.ssao = q.ssao && world.environment().ssao;
        return v;
    }

    void render_world_view(RenderWorld& world, const CameraDesc* cam, glm::ivec2 out_size) {
        const QualitySettings& q = world.quality();
        float scale = std::clamp(q.render_scale, 0.25f, 1.0f);
        glm::ivec2 size = glm::max(glm::ivec2(glm::vec2(out_size) * scale + 0.5f), glm::ivec2(1));
        if (scale >= 0.999f) size = out_size;
        stats.render_size = size;
        CameraDesc fallback_cam;
        ViewSetup v = make_view(world, cam ? *cam : fallback_cam, size);
        ensure_target(main_hdr, size, v.msaa, true);
        if (!cam) {
            // No camera: just the background.
            glBindFramebuffer(GL_FRAMEBUFFER, main_hdr.draw_fbo());
            glViewport(0, 0, size.x, size.y);
            glm::vec3 bg = world.environment().sky_horizon;
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            if (v.ssao) {
                ensure_target(prepass, size, 0, true, GL_R8);
                // The prepass fills depth; SSAO runs before the main pass reads it.
                draw_depth_prepass(world, v);
                run_ssao(world, v);
            }
            draw_scene(world, v, main_hdr.draw_fbo(), false);
            resolve(main_hdr);
        }
        GLuint bloom_tex = 0;
        if (q.glow && world.environment().glow) bloom_tex = run_bloom(world, main_hdr.color, size);

        bool upscale = size != out_size;
        bool use_fxaa = q.fxaa && v.msaa == 0;
        bool fsr = upscale && q.upscaler == Upscaler::fsr;
        // tonemap -> [fxaa] -> [upscale] -> back buffer
        if (!use_fxaa && !upscale) {
            run_tonemap(world, main_hdr.color, bloom_tex, 0, out_size);
            return;
        }
        ensure_target(ldr_a, size, 0, false, GL_RGBA8);
        run_tonemap(world, main_hdr.color, bloom_tex, ldr_a.fbo, size);
        GLuint ldr = ldr_a.color;
        if (use_fxaa) {
            GLuint dst = upscale ? (ensure_target(ldr_b, size, 0, false, GL_RGBA8), ldr_b.fbo) : 0;
            pass_to(dst, size);
            glUseProgram(fxaa.id);
            bind_src(ldr_a.color);
            glUniform1i(fxaa.loc("u_src"), 0);
            glUniform4f(fxaa.loc("u_params"), 1.0f / float(size.x), 1.0f / float(size.y), 0, 0);
            draw_fullscreen();
            if (!upscale) return;
            ldr = ldr_b.color;
        }
        if (fsr) {
            ensure_target(up, out_size, 0, false, GL_RGBA8);
            pass_to(up.fbo, out_size);
            glUseProgram(easu.id);
            bind_src(ldr);
            glUniform1i(easu.loc("u_src"), 0);
            glUniform4f(easu.loc("u_params"), float(size.x), float(size.y), float(out_size.x),
                        float(out_size.y));
            draw_fullscreen();
            pass_to(0, out_size);
            glUseProgram(rcas.id);
            bind_src(up.color);
            glUniform1i(rcas.loc("u_src"), 0);
            glUniform4f(rcas.loc("u_params"), std::exp2(-std::max(q.fsr_sharpness, 0.0f)), 0, 0, 0);
            draw_fullscreen();
        } else {
            pass_to(0, out_size);
            glUseProgram(blit.id);
            bind_src(ldr);
            glUniform1i(blit.loc("u_src"), 0);
            draw_fullscreen();
        }
    }

    void draw_depth_prepass(const RenderWorld& world, const ViewSetup& v) {
        glm::vec3 cam_pos(v.cam.transform[3]);
        Collected c;
        int drawn = stats.objects_drawn, culled = stats.objects_culled,
            inst = stats.instances_drawn;
        collect(world, v, cam_pos, c);
        stats.objects_drawn = drawn;
        stats.objects_culled = culled;
        stats.instances_drawn = inst;
        prepare_items(c.items);
        fill_frame_block(world, v, nullptr, false);
        glBindFramebuffer(GL_FRAMEBUFFER, prepass.fbo);
        glViewport(0, 0, v.size.x, v.size.y);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glm::mat4 vp = v.proj * v.view;
        Program* cur = nullptr;
        const MaterialDesc* cur_mat = nullptr;
        for (const DrawItem& it : c.items) {
            if (!it.in_view || it.mat->transparency == Transparency::alpha_blend ||
                !it.mat->depth_write || !it.depth_prog)
                continue;
            if (it.depth_prog != cur) {
                cur = it.depth_prog;
                glUseProgram(cur->id);
                glUniformMatrix4fv(cur->loc("u_vp"), 1, GL_FALSE, glm::value_ptr(vp));
                cur_mat = nullptr;
            }
            if (it.mat != cur_mat) {
                cur_mat = it.mat;
                bind_material(*cur, *it.mat, it.kind, true);
            }
            draw_item(*cur, it);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    bool render_offscreen(RenderWorld& world, CameraId camera, const CpuTextureRef& target,
                          glm::ivec2 size, bool transparent, bool read_back, RenderWorld* other) {
        if (other && other != &world) other->sync();
        const RenderWorld& w = other ? *other : world;
        const CameraDesc* cam = w.camera(camera);
        if (!cam || !target) return false;
        size = glm::clamp(size, glm::ivec2(1), glm::ivec2(4096));
        ViewSetup v = make_view(w, *cam, size);
        v.ssao = false;
        v.transparent = transparent;
        uint64_t key = reinterpret_cast<uintptr_t>(target.get());
        Target& hdr = viewport_targets[key];
        ensure_target(hdr, size, v.msaa, true);
        draw_scene(w, v, hdr.draw_fbo(), false);
        resolve(hdr);
        GpuTexture& rt = render_target_texture(target, size);
        run_tonemap(w, hdr.color, 0, rt.fbo, size);
        if (read_back) {
            Image img;
            img.width = size.x;
            img.height = size.y;
            img.rgba.resize(size_t(size.x) * size_t(size.y) * 4);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, rt.fbo);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
            size_t row = size_t(size.x) * 4;
            for (int y = 0; y < size.y / 2; ++y)
                std::swap_ranges(img.rgba.begin() + long(size_t(y) * row),
                                 img.rgba.begin() + long(size_t(y + 1) * row),
                                 img.rgba.begin() + long(size_t(size.y - 1 - y) * row));
            target->image = std::move(img);
        }
        return true;
    }

    // --- 2D
    void draw_2d(const DrawList2D& ui, glm::ivec2 out) {
        if (ui.commands.empty() || ui.vertices.empty()) return;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, out.x, out.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(ui_vao);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui.vertices.size() * sizeof(Vertex2D)),
                     ui.vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ui.indices.size() * 4), ui.indices.data(),
                     GL_STREAM_DRAW);
        Program* cur = nullptr;
        for (const DrawCmd2D& cmd : ui.commands) {
            if (cmd.index_count == 0 ||
                size_t(cmd.first_index) + cmd.index_count > ui.indices.size())
                continue;
            Program* p = &ui_default;
            if (!cmd.shader.empty()) {
                auto it = ui_programs.find(cmd.shader);
                if (it != ui_programs.end() && it->second.id)
                    p = &it->second;
                else
                    log_once("2d:" + cmd.shader,
                             "unknown 2D shader '" + cmd.shader + "': drawn with the default one");
            }
            if (p != cur) {
                cur = p;
                glUseProgram(p->id);
                glUniform2f(p->loc("u_size"), float(out.x), float(out.y));
                glUniform1f(p->loc("u_time"), float(time));
            }
            glUniform1i(p->loc("u_text"), cmd.text ? 1 : 0);
            glUniform4fv(p->loc("u_params"), 2, cmd.params.data());
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D,
                          cmd.texture ? texture(cmd.texture, tex_missing) : tex_white);
            if (cmd.clip.z >= 0 && cmd.clip.w >= 0) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(cmd.clip.x, out.y - cmd.clip.y - cmd.clip.w, cmd.clip.z, cmd.clip.w);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glDrawElements(GL_TRIANGLES, GLsizei(cmd.index_count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(cmd.first_index) * 4));
            ++stats.draw_calls;
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    }
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    // Without a current context (torn down first) the GL objects died with it.
    if (SDL_GL_GetCurrentContext()) _impl->release_all();
}

std::unique_ptr<Renderer> Renderer::create(Window& window) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->_impl->window = &window;
    if (!r->_impl->init()) {
        log_error("render", "the renderer cannot start on this context");
        return nullptr;
    }
    return r;
}

void Renderer::render_frame(RenderWorld& world, const DrawList2D* ui, CameraId camera) {
    Impl& m = *_impl;
    ++m.frame;
    m.stats = RenderStats{};
    world.sync();
    glm::ivec2 out = m.window->size();
    m.capture_probes(world);
    world.for_each_viewport([&](ViewportId id, const ViewportDesc& d) {
        if (!world.viewport_needs_draw(id)) return;
        if (m.render_offscreen(world, d.camera, d.target, d.size, d.transparent_background,
                               d.read_back, d.world))
            world.mark_viewport_drawn(id);
    });
    CameraId cid = camera.valid() ? camera : world.current_camera();
    m.render_world_view(world, world.camera(cid), out);
    if (ui) m.draw_2d(*ui, out);
    m.collect_garbage();
}

void Renderer::render_2d_only(const DrawList2D& ui, const glm::vec4& clear) {
    Impl& m = *_impl;
    ++m.frame;
    m.stats = RenderStats{};
    glm::ivec2 out = m.window->size();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, out.x, out.y);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.draw_2d(ui, out);
    m.collect_garbage();
}

bool Renderer::render_to_texture(RenderWorld& world, CameraId camera, const CpuTextureRef& target,
                                 glm::ivec2 size, bool transparent_background, bool read_back) {
    world.sync();
    return _impl->render_offscreen(world, camera, target, size, transparent_background, read_back,
                                   nullptr);
}

bool Renderer::register_shader_2d(const std::string& name, const std::string& body) {
    Program p;
    if (!_impl->ui_program(p, name, body)) return false;
    auto it = _impl->ui_programs.find(name);
    if (it != _impl->ui_programs.end() && it->second.id) glDeleteProgram(it->second.id);
    _impl->ui_programs[name] = std::move(p);
    return true;
}

void Renderer::set_time(double seconds) {
    _impl->time = seconds;
}
const RenderStats& Renderer::stats() const {
    return _impl->stats;
}
glm::ivec2 Renderer::output_size() const {
    return _impl->window->size();
}

}  // namespace engine::render
