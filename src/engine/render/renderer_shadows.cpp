/*
 * Draws the sun's depth for one, two or four view slices (cascades) into tiles of a single square
 * atlas, and leaves in fb the matrices, tile rectangles and split depths needed to look a point up
 * in it. The atlas is rebuilt only when its size changes. Each cascade gets a light-space box
 * around its slice, then draws only the items that pass a test against that box and a second one
 * against the slice itself. Later passes find shadow_fbo still bound and the viewport on the last
 * tile, so they must set their own.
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

// Neighbouring items that share a program and a material save rebinding, so the order of items
// affects the cost.
void Renderer::Impl::render_shadows(const RenderWorld& world, const ViewSetup& v,
                                    const LightDesc& sun, const std::vector<DrawItem>& items) {
    const QualitySettings& q = world.quality();
    // Rounded down to a count the 2 x 2 tile grid can hold: 3 gives 2, and 0 still gives 1.
    int count = q.shadow_splits >= 4 ? 4 : q.shadow_splits >= 2 ? 2 : 1;
    int size = std::clamp(q.shadow_atlas_size, 256, 8192);
    if (shadow_size != size) {
        if (shadow_tex) glDeleteTextures(1, &shadow_tex);
        if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
        shadow_tex = 0;
        make_tex2d(shadow_tex, {size, size}, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_SHORT, GL_LINEAR);
        // With compare mode on, a sampler2DShadow lookup returns the filtered result of the depth
        // test instead of a depth. These calls act on the bound texture, so make_tex2d has to
        // leave the new one bound.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadow_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadow_size = size;
    }
    int tile = count == 1 ? size : size / 2;
    float near = std::max(v.cam.near, 0.01f);
    float far = std::min(std::max(sun.shadow_distance, near + 1.0f), v.cam.far);
    float splits[5];
    splits[0] = near;
    // Three parts logarithmic to one part even spacing: for near 1, far 100 and two cascades the
    // middle split is 0.75 * 10 + 0.25 * 50.5 = 20.125.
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
    // lookAt needs an up vector that is not parallel to L, so a nearly vertical sun takes x
    // instead.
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
        // Rounding up to sixteenths (10.01 becomes 10.0625) hides small float noise that would
        // otherwise change the texel size from frame to frame.
        r = std::ceil(r * 16.0f) / 16.0f;
        // Built at the world origin rather than at the camera, so the texel grid used below stays
        // fixed in the world.
        glm::mat4 lv = glm::lookAt(glm::vec3(0.0f), L, lup);
        // Snap the centre to whole texels so the shadow edges do not swim as the camera moves.
        float texel = 2.0f * r / float(tile);
        glm::vec3 lc = glm::vec3(lv * glm::vec4(centre, 1.0f));
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        glm::mat4 view = glm::translate(glm::mat4(1.0f), -lc) * lv;
        float extra = 150.0f;
        // The near plane lies 150 units behind the slice's sphere, toward the sun, so casters
        // outside the slice still write depth.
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
        // A caster matters only if its shadow can fall on what this cascade's slice of the
        // view shows: its box swept down the light must meet the slice (a little wider, for
        // the filter and the fade at its far end).
        const float s_near = std::max(splits[c] * 0.9f, near), s_far = splits[c + 1] * 1.05f;
        glm::mat4 slice_proj =
            v.cam.orthographic
                ? glm::ortho(-v.cam.ortho_height * 0.5f * aspect,
                             v.cam.ortho_height * 0.5f * aspect, -v.cam.ortho_height * 0.5f,
                             v.cam.ortho_height * 0.5f, s_near, s_far)
                : glm::perspective(glm::radians(std::clamp(v.cam.fov_y_deg, 1.0f, 179.0f)), aspect,
                                   s_near, s_far);
        const glm::mat4 slice_vp = slice_proj * v.view;
        Frustum slice(slice_vp);
        // How far down the light the slice reaches: a shadow swept past that misses it.
        const glm::mat4 inv_slice = glm::inverse(slice_vp);
        float reach = -1e30f;
        for (int z = -1; z <= 1; z += 2)
            for (int y = -1; y <= 1; y += 2)
                for (int x = -1; x <= 1; x += 2) {
                    glm::vec4 p = inv_slice * glm::vec4(float(x), float(y), float(z), 1.0f);
                    reach = std::max(reach, glm::dot(glm::vec3(p) / p.w, L));
                }
        draw_state.reset();
        Program* cur = nullptr;
        const MaterialDesc* cur_mat = nullptr;
        for (const DrawItem& it : items) {
            if (!it.cast_shadow || !lf.box(it.cull_box)) continue;
            const Aabb& b = it.cull_box;
            const glm::vec3 top(L.x > 0 ? b.min.x : b.max.x, L.y > 0 ? b.min.y : b.max.y,
                                L.z > 0 ? b.min.z : b.max.z);  // nearest the sun
            // Sweep only as far as the slice reaches: with L straight down, a box top at y 6 and
            // the slice's lowest point at y 0, that is 6 units. A box already past the slice gets
            // a sweep of 0.
            if (!slice.swept_box(b, L * std::max(reach - glm::dot(top, L), 0.0f))) continue;
            Program* p = it.depth_prog;
            if (!p) continue;
            if (p != cur) {
                cur = p;
                glUseProgram(p->id);
                glUniformMatrix4fv(p->at.vp, 1, GL_FALSE, glm::value_ptr(vp));
                // Uniforms belong to a program, so the material has to be bound again even if it
                // is the same one.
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
    // Shadows fade out over the last 15% of the range: for far 100, from depth 85 to 100.
    fb.shadow_params = glm::vec4(float(count), 0.0002f, q.soft_shadows ? 1.0f : 0.0f, far * 0.85f);
}

}  // namespace engine::render
