/*
 * Runs the full-screen passes that turn a rendered scene into the final picture: ambient
 * occlusion, bloom, tone mapping, FXAA and the upscale. They pass results along as textures, so a
 * pass must not be given the same texture as source and destination. The drawing passes switch off
 * depth testing, culling and blending and do not restore them, so later scene drawing has to set
 * its own state.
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

// Copies colour only; depth stays in the multisampled buffer. Without an ms_fbo the scene was
// drawn straight into `fbo` and nothing is needed. Read and draw bindings differ afterwards, so
// the next pass has to bind its own framebuffer.
void Renderer::Impl::resolve(Target& t) {
    if (!t.ms_fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.ms_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
    glBlitFramebuffer(0, 0, t.size.x, t.size.y, 0, 0, t.size.x, t.size.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

// The viewport is not part of a framebuffer object, so it has to change along with the target.
void Renderer::Impl::pass_to(GLuint fbo, glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size.x, size.y);
}

// Leaves `unit` active and bypasses DrawState's record of bound textures, which is why that record
// must be reset before the next run of scene draws.
void Renderer::Impl::bind_src(GLuint tex, int unit) {
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, tex);
}

// Needs prepass.depth already drawn for this same view. Works at half size, 1920x1080 giving
// 960x540, and leaves the blurred result in ao_blur.
void Renderer::Impl::run_ssao(const RenderWorld& world, const ViewSetup& v) {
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
    // The texel size is that of the full-size depth being read, not of the half-size target.
    glUniform4f(ssao.loc("u_params"), env.ssao_radius, env.ssao_intensity, 1.0f / float(v.size.x),
                1.0f / float(v.size.y));
    draw_fullscreen();
    pass_to(ao_blur.fbo, half);
    glUseProgram(blur.id);
    bind_src(ao_raw.color);
    glUniform1i(blur.loc("u_src"), 0);
    glUniform4f(blur.loc("u_params"), 1.0f / float(half.x), 1.0f / float(half.y), 0, 0);
    draw_fullscreen();
}

// Filters `hdr` down a chain of halved targets, then adds each level into the next larger one.
// Returns the half-size first level, or 0 if the view is too small for any.
GLuint Renderer::Impl::run_bloom(const RenderWorld& world, GLuint hdr, glm::ivec2 size) {
    const Environment& env = world.environment();
    int levels = 0;
    glm::ivec2 s = size;
    // Halves while both sides exceed 8, at most five times: 20x20 gives 10x10 and 5x5, so two
    // levels.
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
        // The texel size is the source's. The last value is 1 only for the first step, which reads
        // the scene itself.
        glUniform4f(bloom_down.loc("u_params"), 1.0f / float(src_size.x), 1.0f / float(src_size.y),
                    env.glow_threshold, i == 0 ? 1.0f : 0.0f);
        draw_fullscreen();
        src = t.color;
        src_size = t.size;
    }
    glUseProgram(bloom_up.id);
    glUniform1i(bloom_up.loc("u_src"), 0);
    glEnable(GL_BLEND);
    // Additive, so each level keeps its own downsampled image and gains the blur from below.
    glBlendFunc(GL_ONE, GL_ONE);
    // Runs from small to large so that sums carry upward. The smallest level has nothing to add,
    // and with a single level the loop does not run.
    for (int i = levels - 2; i >= 0; --i) {
        Target& t = bloom[size_t(i)];
        Target& from = bloom[size_t(i + 1)];
        pass_to(t.fbo, t.size);
        bind_src(from.color);
        glUniform4f(bloom_up.loc("u_params"), 1.0f / float(from.size.x), 1.0f / float(from.size.y),
                    env.glow_strength, 0);
        draw_fullscreen();
    }
    glDisable(GL_BLEND);
    return bloom[0].color;
}

glm::vec4 Renderer::Impl::tone_params(const RenderWorld& world) const {
    const Environment& env = world.environment();
    // These numbers also index the tonemap program arrays; anything but aces or reinhard counts as
    // linear.
    int mode = env.tonemap == ToneMapper::aces ? 2 : env.tonemap == ToneMapper::reinhard ? 1 : 0;
    return glm::vec4(env.exposure, float(mode), std::max(env.white, 0.01f), 0.0f);
}

// Expects an already tone-mapped source of the same size as the destination; `dst_fbo` 0 is the
// back buffer.
void Renderer::Impl::run_fxaa(GLuint src, glm::ivec2 src_size, GLuint dst_fbo) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    pass_to(dst_fbo, src_size);
    glUseProgram(fxaa.id);
    bind_src(src, 0);
    glUniform1i(fxaa.loc("u_src"), 0);
    glUniform4f(fxaa.loc("u_texel"), 1.0f / float(src_size.x), 1.0f / float(src_size.y), 0, 0);
    draw_fullscreen();
}

void Renderer::Impl::run_upscale(const RenderWorld& world, GLuint src, glm::ivec2 src_size,
                                 glm::ivec2 out_size) {
    const QualitySettings& q = world.quality();
    bool fsr = q.upscaler == Upscaler::fsr;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    pass_to(0, out_size);
    Program& p = fsr ? easu : blit;
    glUseProgram(p.id);
    bind_src(src);
    glUniform1i(p.loc("u_src"), 0);
    if (fsr) {
        glUniform4f(p.loc("u_params"), float(src_size.x), float(src_size.y), float(out_size.x),
                    float(out_size.y));
        // A higher setting sends a smaller number: 0 gives 1, 1 gives 0.5, 2 gives 0.25. Negative
        // settings count as 0.
        glUniform4f(p.loc("u_sharp"), std::exp2(-std::max(q.fsr_sharpness, 0.0f)), 0, 0, 0);
    }
    draw_fullscreen();
}

// The `fxaa` parameter hides the member program of that name; here it selects the combined
// variant.
void Renderer::Impl::run_tonemap(const RenderWorld& world, GLuint hdr, GLuint bloom_tex,
                                 GLuint dst_fbo, glm::ivec2 dst_size, bool fxaa) {
    const Environment& env = world.environment();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    pass_to(dst_fbo, dst_size);
    glm::vec4 tp = tone_params(world);
    const int mode = std::clamp(int(tp.y), 0, 2);
    Program& p = fxaa ? tonemap_fxaa[mode] : tonemap[mode];
    glUseProgram(p.id);
    bind_src(hdr, 0);
    // Black stands in for missing bloom, so unit 1 has a defined texture, and the strength below
    // is 0 as well.
    bind_src(bloom_tex ? bloom_tex : tex_black, 1);
    glUniform1i(p.loc("u_hdr"), 0);
    glUniform1i(p.loc("u_bloom"), 1);
    // Not the order of tone_params: bloom strength takes the third place and white moves to the
    // fourth.
    glUniform4f(p.loc("u_params"), tp.x, tp.y, bloom_tex ? env.glow_intensity * 0.6f : 0.0f, tp.z);
    if (fxaa)
        glUniform4f(p.loc("u_texel"), 1.0f / float(dst_size.x), 1.0f / float(dst_size.y), 0, 0);
    draw_fullscreen();
    // bind_src left unit 1 active; later code that binds without choosing a unit would otherwise
    // land there.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine::render
