/*
 * Compiles GL programs from shared shader text plus generated #define lines, and owns start-up and
 * teardown of the renderer's GL objects. init builds the post, tone-mapping and 2D programs up
 * front and gives up when one fails, then creates the uniform buffers, placeholder textures and
 * vertex arrays. Scene programs are instead built on first request, cached by kind, pass, scissor
 * and feature bits, and replaced by a simpler variant when they do not compile. The uniform block
 * bindings, texture units and attribute locations fixed here are relied on by the drawing code, so
 * they have to change together. A current GL context is needed throughout.
 */
#include "engine/render/renderer_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/vegetation_shader.h"

namespace engine::render {

using namespace gpu;

namespace {

// Returns 0 on failure with the shader object already deleted, so the caller has nothing to free.
// log is replaced, not appended to, by the program name, the stage and the driver's message cut to
// 4096 bytes.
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
    // GLSL wants #version ahead of other code, so this head leads both stages. The light limits
    // are pasted in from the C++ constants, which keeps the shaders and the CPU side on the same
    // numbers.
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
    // A shader that is still attached is only marked for deletion and goes away with its program,
    // so the link failure path below needs to delete just the program.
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
    // Points 0 and 1 are where init attaches frame_ubo and light_ubo. A program that does not use
    // a block reports GL_INVALID_INDEX for it, which is normal and not an error.
    GLuint fi = glGetUniformBlockIndex(p, "Frame");
    if (fi != GL_INVALID_INDEX) glUniformBlockBinding(p, fi, 0);
    GLuint li = glGetUniformBlockIndex(p, "Lights");
    if (li != GL_INVALID_INDEX) glUniformBlockBinding(p, li, 1);
    return p;
}

// Kinds without a case, Kind::standard among them, add no text. Their variants then differ in the
// cache key but not in the source.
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
        case Kind::vegetation:
            return VEGETATION_DEFS;
        default:
            return "";
    }
}

// Writes one line per set bit in table order, so a given mask always yields the same text:
// FEAT_FOG | FEAT_SSAO gives "#define FOG" and then "#define SSAO".
std::string feature_defines(int features) {
    static const std::pair<int, const char*> NAMES[] = {
        {FEAT_ALBEDO_TEX, "HAS_ALBEDO_TEX"},
        {FEAT_ALBEDO_SRGB, "ALBEDO_SRGB"},
        {FEAT_NORMAL_TEX, "HAS_NORMAL_TEX"},
        {FEAT_ORM_TEX, "HAS_ORM_TEX"},
        {FEAT_UNSHADED, "UNSHADED"},
        {FEAT_SUN_SHADOW, "SUN_SHADOW"},
        {FEAT_SOFT_SHADOW, "SOFT_SHADOW"},
        {FEAT_FOG, "FOG"},
        {FEAT_SSAO, "SSAO"},
        {FEAT_PROBE, "PROBE"},
        {FEAT_SIMPLE, "SIMPLE_SHADING"},
        {FEAT_TONE_OUT, "TONE_OUT"},
        {FEAT_LAMPS, "LAMPS"},
        {FEAT_LAMPS_FULL, "LAMPS_FULL"},
        {FEAT_TONE_LINEAR, "TONE_LINEAR"},
        {FEAT_TONE_REINHARD, "TONE_REINHARD"},
    };
    std::string out;
    for (const auto& [bit, name] : NAMES)
        if (features & bit) out += std::string("#define ") + name + "\n";
    // Toned output with neither curve bit selects the third curve. draw_scene relies on this: for
    // mode 2 it sets FEAT_TONE_OUT alone.
    if ((features & FEAT_TONE_OUT) && !(features & (FEAT_TONE_LINEAR | FEAT_TONE_REINHARD)))
        out += "#define TONE_ACES\n";
    return out;
}

}  // namespace

namespace gpu {

// The position in the list is the texture unit offset: lawn_mask sits on UNIT_CUSTOM0 and trample
// on the unit after it. init_scene_samplers and bind_material both count through this list, so a
// new order here reaches both.
std::vector<std::string> kind_samplers(Kind k) {
    if (k == Kind::grass) return {"lawn_mask", "trample"};
    return {};
}

}  // namespace gpu

// --- programs
// Alpha scissor is its own variant: a shader that may discard turns off early depth tests.
Program* Renderer::Impl::scene_program(Kind kind, bool depth, bool scissor, int features) {
    auto key = std::make_tuple(int(kind), depth, scissor, features);
    // A failed variant stays in the cache with id 0. It is compiled and logged once, and later
    // requests go straight to its fallback instead of compiling again for each draw.
    auto it = scene_programs.find(key);
    if (it != scene_programs.end())
        return it->second.id ? &it->second : fallback(kind, depth, scissor, features);
    std::string log;
    std::string defs = std::string(kind_define(kind)) + (depth ? "#define DEPTH_ONLY\n" : "") +
                       (scissor ? "#define ALPHA_SCISSOR\n" : "") + feature_defines(features);
    Program p;
    p.id = build_program("scene", defs, SCENE_VS, SCENE_FS, true, log);
    if (!p.id)
        log_error("render", "shader failed, drawing a plain material instead: %s", log.c_str());
    else {
        // Sampler units are program state and persist, so setting them once after linking is
        // enough. Draws then only bind textures to the units.
        init_scene_samplers(p);
        p.cache_scene_locs();
    }
    // Stored before fallback runs, because fallback calls back into scene_program and adds entries
    // of its own. The returned pointer refers into the cache, so entries must stay put while draw
    // items hold it.
    Program& stored = scene_programs[key] = std::move(p);
    return stored.id ? &stored : fallback(kind, depth, scissor, features);
}

// Gives up one property per step and keeps the pass and features. Grass with scissor tries
// standard with scissor, then standard without it, then returns nullptr, so the recursion ends.
// The draw loops skip items whose program is null.
Program* Renderer::Impl::fallback(Kind kind, bool depth, bool scissor, int features) {
    if (kind == Kind::standard)
        return scissor ? scene_program(Kind::standard, depth, false, features) : nullptr;
    return scene_program(Kind::standard, depth, scissor, features);
}

// Leaves p as the current program. Samplers a variant does not have resolve to location -1, which
// glUniform1i ignores, so no test is needed.
void Renderer::Impl::init_scene_samplers(Program& p) {
    glUseProgram(p.id);
    glUniform1i(p.loc("u_tex_albedo"), UNIT_ALBEDO);
    glUniform1i(p.loc("u_tex_normal"), UNIT_NORMAL);
    glUniform1i(p.loc("u_tex_orm"), UNIT_ORM);
    glUniform1i(p.loc("u_shadow_atlas"), UNIT_SHADOW);
    glUniform1i(p.loc("u_ao"), UNIT_AO);
    glUniform1i(p.loc("u_probe"), UNIT_PROBE);
    // Runs for each scene program whatever its kind. A kind that gains names in kind_samplers must
    // be added to this list too, or its samplers stay on unit 0.
    for (Kind k : {Kind::grass}) {
        auto names = kind_samplers(k);
        for (size_t i = 0; i < names.size(); ++i)
            glUniform1i(p.loc("u_" + names[i]), UNIT_CUSTOM0 + int(i));
    }
}

// A null vs picks the shared full-screen vertex shader. There is no fallback as for scene
// programs: on failure p.id is 0, the log is written and the caller decides what to do.
bool Renderer::Impl::post_program(Program& p, const char* name, const char* fs, bool common,
                                  const char* defines, const char* vs) {
    std::string log;
    p.id = build_program(name, defines, vs ? vs : FULLSCREEN_VS, fs, common, log);
    if (!p.id) log_error("render", "shader failed: %s", log.c_str());
    return p.id != 0;
}

// Builds a pair for each TONE_MODE from 0 to 2, without and with FXAA, so the array index is the
// mode number. The first failure ends the loop.
bool Renderer::Impl::tonemap_programs() {
    for (int m = 0; m < 3; ++m) {
        const std::string defs = "#define TONE_MODE " + std::to_string(m) + "\n";
        const std::string fxaa_defs = defs + "#define FXAA\n" + FXAA_EDGE;
        if (!post_program(tonemap[m], "tonemap", TONEMAP_FS, false, defs.c_str()) ||
            !post_program(tonemap_fxaa[m], "tonemap_fxaa", TONEMAP_FS, false, fxaa_defs.c_str()))
            return false;
    }
    return true;
}

// body is pasted between the shared head and a generated main, so it has to define shade(v_color,
// v_uv) returning the final colour. The texture is read from unit 0. On failure p.id is 0 and
// false is returned.
bool Renderer::Impl::ui_program(Program& p, const std::string& name, const std::string& body) {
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

// insert reports whether the key was new, so a key warns a single time. A later call with the same
// key stays silent even when its message differs.
void Renderer::Impl::log_once(const std::string& key, const std::string& msg) {
    if (logged.insert(key).second) log_warn("render", "%s", msg.c_str());
}

// The && chain stops at the first program that fails, and the GL objects further down are then not
// created.
bool Renderer::Impl::init() {
    bool ok = post_program(sky, "sky", SKY_FS, true, "", SKY_VS) &&
              post_program(sky_toned, "sky_toned", SKY_FS, true, "#define TONE_OUT\n", SKY_VS) &&
              tonemap_programs() && post_program(bloom_down, "bloom_down", BLOOM_DOWN_FS) &&
              post_program(bloom_up, "bloom_up", BLOOM_UP_FS) &&
              post_program(ssao, "ssao", SSAO_FS) && post_program(blur, "blur", BLUR_FS) &&
              post_program(easu, "easu", EASU_FS) && post_program(blit, "blit", BLIT_FS) &&
              post_program(fxaa, "fxaa", FXAA_FS, false, FXAA_EDGE) &&
              ui_program(ui_default, "default", UI_FS_DEFAULT);
    // Asking for the standard colour and depth programs now turns a driver that cannot compile the
    // scene shader into a start-up failure instead of missing objects at the first draw.
    if (!ok || !scene_program(Kind::standard, false) || !scene_program(Kind::standard, true))
        return false;
    // Storage is allocated once at the size of the block and left unfilled. fill_frame_block later
    // overwrites the contents with glBufferSubData, so the indexed bindings made below stay valid.
    glGenBuffers(1, &frame_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &light_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, light_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(LightBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frame_ubo);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, light_ubo);
    // The core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes. draw_fullscreen uses this empty one.
    glGenVertexArrays(1, &empty_vao);
    // w is both width and height, so px has to hold w * w * 4 bytes.
    auto solid = [](GLuint& id, std::vector<uint8_t> px, int w) {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        // The default minifying filter expects mipmaps. The 8x8 checker has only level 0 and would
        // be incomplete with it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    solid(tex_white, {255, 255, 255, 255}, 1);
    solid(tex_black, {0, 0, 0, 0}, 1);
    // Under the usual c * 2 - 1 decoding, 128 becomes about 0.004 and 255 becomes 1, which is a
    // normal pointing straight out of the surface.
    solid(tex_normal, {128, 128, 255, 255}, 1);
    std::vector<uint8_t> checker;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Squares are two texels wide: (0,0) sums to 0 and is magenta, (2,0) sums to 1 and is
            // near black, (2,2) sums to 2 and is magenta again.
            bool m = ((x / 2) + (y / 2)) % 2 == 0;
            checker.insert(checker.end(), {uint8_t(m ? 255 : 20), 0, uint8_t(m ? 255 : 20), 255});
        }
    solid(tex_missing, checker, 8);
    glGenTextures(1, &cube_black);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_black);
    uint8_t px[4] = {0, 0, 0, 255};
    // With 1x1 faces, level 0 is already the complete mip chain, so the default filter works and
    // no parameters are set.
    for (int f = 0; f < 6; ++f)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(f), 0, GL_RGBA8, 1, 1, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, px);
    glGenVertexArrays(1, &ui_vao);
    glGenBuffers(1, &ui_vbo);
    glGenBuffers(1, &ui_ibo);
    // Bound before the index buffer and attribute setup, because the vertex array records both. It
    // is unbound afterwards so later index buffer bindings do not end up in it.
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

// Needs the context still current. Ids and maps largely keep their old values, so nothing may be
// drawn, and this must not run a second time, afterwards.
void Renderer::Impl::release_all() {
    // Failed variants are cached with id 0. A fallback is returned as a pointer to its own entry
    // and not copied, so no program is deleted twice.
    for (auto& [k, p] : scene_programs)
        if (p.id) glDeleteProgram(p.id);
    for (Program* p :
         {&sky, &sky_toned, &bloom_down, &bloom_up, &ssao, &blur, &easu, &blit, &fxaa, &ui_default})
        if (p->id) glDeleteProgram(p->id);
    for (int m = 0; m < 3; ++m)
        for (Program* p : {&tonemap[m], &tonemap_fxaa[m]})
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
    for (Target* t : {&main_hdr, &prepass, &ao_raw, &ao_blur, &ldr_a}) t->release();
    for (Target& t : bloom) t.release();
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    GLuint bufs[] = {frame_ubo, light_ubo, ui_vbo, ui_ibo};
    // The glDelete calls for buffers, vertex arrays and textures ignore id 0, so these need no
    // tests.
    glDeleteBuffers(4, bufs);
    GLuint vaos[] = {empty_vao, ui_vao};
    glDeleteVertexArrays(2, vaos);
    GLuint texs[] = {tex_white, tex_black, tex_missing, tex_normal, cube_black};
    glDeleteTextures(5, texs);
}

}  // namespace engine::render
