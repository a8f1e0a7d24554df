/*
 * Assembles frames: refreshes the reflection probes' cube maps, draws the main view to the back
 * buffer and draws offscreen viewports into textures. Each path fills a ViewSetup, hands it to
 * draw_scene and decides which post passes follow. The main view works in shared targets resized
 * on demand, while each offscreen texture keeps an HDR target of its own between calls. Order
 * matters: occlusion is computed before draw_scene, and a probe's mipmaps are built after its six
 * faces.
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

// Walks the world's probes, redraws those that are due, then sweeps out entries the walk did not
// touch.
void Renderer::Impl::capture_probes(RenderWorld& world) {
    world.for_each_probe([&](ProbeId id, const ReflectionProbeDesc& d) {
        // Index in the high half, generation in the low: index 3, generation 2 gives
        // 0x0000000300000002. A reused index with a new generation therefore gets a fresh entry,
        // and the old one is swept below.
        uint64_t key = (uint64_t(id.index) << 32) | id.generation;
        ProbeGpu& pg = probes[key];
        // Stamped before the early returns, so a hidden or already captured probe keeps its cube
        // map through the sweep.
        pg.used = frame;
        pg.desc = d;
        if (!d.visible) return;
        // `disabled` and `once` both still get one capture; a visible probe in any other mode is
        // redrawn on every call.
        if (d.update == UpdateMode::disabled && pg.captured) return;
        if (d.update == UpdateMode::once && pg.captured) return;
        int res = std::clamp(d.resolution, 16, 1024);
        // `res` starts at 0 and the clamp gives at least 16, so the first capture always
        // allocates. A resize replaces the cube and depth buffer but keeps the framebuffer, whose
        // attachments are set again per face.
        if (pg.res != res) {
            if (pg.cube) glDeleteTextures(1, &pg.cube);
            if (pg.depth) glDeleteRenderbuffers(1, &pg.depth);
            if (!pg.fbo) glGenFramebuffers(1, &pg.fbo);
            glGenTextures(1, &pg.cube);
            glBindTexture(GL_TEXTURE_CUBE_MAP, pg.cube);
            // Only level 0 gets storage here; the mipmap filter below relies on glGenerateMipmap
            // for the rest.
            for (int f = 0; f < 6; ++f)
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(f), 0, GL_RGBA16F, res, res, 0,
                             GL_RGBA, GL_HALF_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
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
        // Same order as the GL face enums: +X, -X, +Y, -Y, +Z, -Z. The ups follow the cube map's
        // flipped face orientation, and the Y faces take a Z up because lookAt breaks down when up
        // is parallel to the view direction.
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
            // A square 90 degree view reaches exactly 45 degrees to each side, so the six faces
            // meet without gaps or overlap.
            v.proj = glm::perspective(glm::radians(90.0f), 1.0f, v.cam.near, v.cam.far);
            v.size = {res, res};
            v.shadows = false;
            // Sampling the cube while drawing into one of its faces would be a feedback loop,
            // which GL leaves undefined.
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
    // erase returns the next iterator, so only the kept branch advances.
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

// Tests the centre of `box` alone, with extents as half sizes: extents.x of 5 covers 5 units
// either way, edge included. Where volumes overlap, the last match in map order wins. The result
// is null without a match, and otherwise points into `probes`, so it lasts only until that entry
// is erased.
const ProbeGpu* Renderer::Impl::probe_for(const Aabb& box) {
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

ViewSetup Renderer::Impl::make_view(const RenderWorld& world, const CameraDesc& cam,
                                    glm::ivec2 size) {
    ViewSetup v;
    v.cam = cam;
    // At least one pixel each way, which keeps the aspect division finite.
    v.size = glm::max(size, glm::ivec2(1));
    v.view = glm::inverse(cam.transform);
    float aspect = float(v.size.x) / float(v.size.y);
    // Keeps the depth range from collapsing: near 0 and far 0 become 0.001 and 0.011. Only the
    // projection uses these values; `v.cam` keeps the camera's own.
    float near = std::max(cam.near, 0.001f), far = std::max(cam.far, near + 0.01f);
    if (cam.orthographic) {
        // ortho_height is the full height: 10 at aspect 2 spans -5 to 5 vertically and -10 to 10
        // horizontally.
        float h = cam.ortho_height * 0.5f;
        v.proj = glm::ortho(-h * aspect, h * aspect, -h, h, near, far);
    } else {
        v.proj = glm::perspective(glm::radians(std::clamp(cam.fov_y_deg, 1.0f, 179.0f)), aspect,
                                  near, far);
    }
    const QualitySettings& q = world.quality();
    // Rounds down to a supported count: 6 gives 4, and 1 gives 0, meaning no multisampling.
    v.msaa = q.msaa >= 8 ? 8 : q.msaa >= 4 ? 4 : q.msaa >= 2 ? 2 : 0;
    v.ssao = q.ssao && world.environment().ssao;
    return v;
}

void Renderer::Impl::render_world_view(RenderWorld& world, const CameraDesc* cam,
                                       glm::ivec2 out_size) {
    const QualitySettings& q = world.quality();
    float scale = std::clamp(q.render_scale, 0.25f, 1.0f);
    // Adding 0.5 rounds to nearest: 1366x768 at 0.75 gives 1025x576.
    glm::ivec2 size = glm::max(glm::ivec2(glm::vec2(out_size) * scale + 0.5f), glm::ivec2(1));
    // Takes the output size unchanged, so `upscale` below is false and no resampling pass runs.
    if (scale >= 0.999f) size = out_size;
    stats.render_size = size;
    CameraDesc fallback_cam;
    ViewSetup v = make_view(world, cam ? *cam : fallback_cam, size);
    bool upscale = size != out_size;
    bool use_fxaa = q.fxaa && v.msaa == 0;
    bool glow = q.glow && world.environment().glow;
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
            // A separate single-sampled target, because run_ssao samples its depth as an ordinary
            // 2D texture while main_hdr may be multisampled.
            ensure_target(prepass, size, 0, true, GL_R8);
            // The prepass fills depth; SSAO runs before the main pass reads it.
            draw_depth_prepass(world, v);
            run_ssao(world, v);
        }
        // With no pass after the scene the HDR target and the tone map pass are skipped: the
        // scene's shaders tone-map straight into the back buffer (single-sampled). With only
        // FXAA or the upscale after it (no glow, no multisampling) they tone-map into an
        // 8-bit target those passes read.
        const bool straight = !upscale && !use_fxaa && !glow && v.msaa == 0;
        const bool toned_target = !straight && !glow && v.msaa == 0;
        if (toned_target) ensure_target(ldr_scene, size, 0, true, GL_RGBA8);
        const GLuint toned_fbo = straight ? 0 : ldr_scene.fbo;
        // draw_scene may decline the toned target, as it does with additive items in view. It then
        // returns false, the picture is in main_hdr and the HDR path below takes over.
        const bool toned = draw_scene(world, v, main_hdr.draw_fbo(), false,
                                      straight || toned_target ? &toned_fbo : nullptr);
        if (toned && straight) return;
        if (toned) {
            GLuint src = ldr_scene.color;
            if (use_fxaa) {
                if (!upscale) {
                    run_fxaa(src, size, 0);
                    return;
                }
                // FXAA cannot write the texture it reads, so its result goes to a second target
                // for the upscale.
                ensure_target(ldr_a, size, 0, false, GL_RGBA8);
                run_fxaa(src, size, ldr_a.fbo);
                src = ldr_a.color;
            }
            // An upscale is certain here: toned_target without glow or multisampling means FXAA or
            // an upscale is wanted, and FXAA alone has already returned.
            run_upscale(world, src, size, out_size);
            return;
        }
        resolve(main_hdr);
    }
    // Stays 0 without glow, which run_tonemap takes as no bloom.
    GLuint bloom_tex = 0;
    if (glow) bloom_tex = run_bloom(world, main_hdr.color, size);

    // Two passes at most: the tone map with FXAA, then the upscale with its sharpening.
    if (!upscale) {
        run_tonemap(world, main_hdr.color, bloom_tex, 0, out_size, use_fxaa);
        return;
    }
    ensure_target(ldr_a, size, 0, false, GL_RGBA8);
    run_tonemap(world, main_hdr.color, bloom_tex, ldr_a.fbo, size, use_fxaa);
    run_upscale(world, ldr_a.color, size, out_size);
}

// Draws `camera` into the GL texture behind `target`, returning false before any drawing if either
// is missing. With `read_back` the pixels are also copied into the target's CPU image.
bool Renderer::Impl::render_offscreen(RenderWorld& world, CameraId camera,
                                      const CpuTextureRef& target, glm::ivec2 size,
                                      bool transparent, bool read_back, RenderWorld* other) {
    // Synced ahead of the camera lookup, which reads from this world.
    if (other && other != &world) other->sync();
    const RenderWorld& w = other ? *other : world;
    const CameraDesc* cam = w.camera(camera);
    if (!cam || !target) return false;
    size = glm::clamp(size, glm::ivec2(1), glm::ivec2(4096));
    ViewSetup v = make_view(w, *cam, size);
    // No depth prepass or occlusion pass runs on this path, and the shared occlusion targets may
    // hold another view's result.
    v.ssao = false;
    v.transparent = transparent;
    // The texture object's address is the key, so repeated calls for one target reuse its HDR
    // buffers.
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
        // Rows are packed without padding, matching the width * height * 4 buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        size_t row = size_t(size.x) * 4;
        // glReadPixels returns the bottom row first, so rows are swapped end for end to put the
        // top first. With 5 rows, 0 swaps with 4 and 1 with 3, while row 2 stays.
        for (int y = 0; y < size.y / 2; ++y)
            std::swap_ranges(img.rgba.begin() + long(size_t(y) * row),
                             img.rgba.begin() + long(size_t(y + 1) * row),
                             img.rgba.begin() + long(size_t(size.y - 1 - y) * row));
        target->image = std::move(img);
    }
    return true;
}

}  // namespace engine::render
