/*
 * Draws one view of the world. draw_scene collects items and lights, picks the shader features,
 * renders shadows, uploads the frame block and then draws laid depth, opaque items, sky and
 * blended items in that order. draw_depth_prepass runs its own collection and writes depth alone
 * into the prepass target. Both end up in bind_material and draw_item, which skip GL calls that
 * draw_state says are already in effect. Code that changes such state directly therefore has to
 * reset draw_state before the next item is drawn.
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

// The shaders' tone_out on the CPU, for the clear colour of a view drawn straight to the screen.
glm::vec3 tone_out(glm::vec3 c, const glm::vec4& tp) {
    c *= tp.x;
    // The mode travels as a float, so adding 0.5 rounds it to the nearest whole number. Mode 0 has
    // no branch and is just scaled and clamped.
    int mode = int(tp.y + 0.5f);
    if (mode == 2)
        c = glm::clamp((c * (2.51f * c + 0.03f)) / (c * (2.43f * c + 0.59f) + 0.14f), 0.0f, 1.0f);
    else if (mode == 1)
        c = c * (1.0f + c / (tp.z * tp.z)) / (1.0f + c);
    c = glm::clamp(c, 0.0f, 1.0f);
    glm::vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] < 0.0031308f ? c[i] * 12.92f : 1.055f * std::pow(c[i], 1.0f / 2.4f) - 0.055f;
    return out;
}

}  // namespace

// Expects p to be the current program. Sets the culled face, then uniforms and textures, then
// depth and blend state, each behind a check against draw_state. A depth-only call leaves early,
// at one of two points.
void Renderer::Impl::bind_material(Program& p, const MaterialDesc& m, Kind kind, bool depth_only) {
    DrawState& ds = draw_state;
    bool blend = m.transparency == Transparency::alpha_blend;
    bool scissor = m.transparency == Transparency::alpha_scissor;
    int cull = m.cull == CullMode::none ? 0 : m.cull == CullMode::front ? GL_FRONT : GL_BACK;
    if (cull != ds.cull) {
        if (cull == 0) {
            glDisable(GL_CULL_FACE);
        } else {
            // A cached value of 0 or less means culling is off or unknown, so it has to be
            // enabled. Between front and back it is already on and just the face changes.
            if (ds.cull <= 0) glEnable(GL_CULL_FACE);
            glCullFace(GLenum(cull));
        }
        ds.cull = cull;
    }
    // A plain mesh's depth needs nothing of its material but the culled face.
    if (depth_only && kind == Kind::standard && !scissor) return;
    int flags = 0;
    // 3D text samples its texture in any case; without one it reads tex_white.
    if (m.albedo_texture || kind == Kind::text3d) flags |= F_ALBEDO_TEX;
    if (m.albedo_texture && m.albedo_texture->srgb) flags |= F_ALBEDO_SRGB;
    // Normals and surface parameters do not affect depth, so a depth pass neither flags nor binds
    // those maps.
    if (m.normal_texture && !depth_only) flags |= F_NORMAL_TEX;
    if (m.orm_texture && !depth_only) flags |= F_ORM_TEX;
    if (m.vertex_colors) flags |= F_VERTEX_COLORS;
    if (m.unshaded) flags |= F_UNSHADED;
    if (scissor) flags |= F_SCISSOR;
    if (blend) flags |= F_BLEND;
    if (m.receive_shadow) flags |= F_RECEIVE_SHADOW;
    if (blend && m.blend_additive) flags |= F_ADDITIVE;
    const SceneLocs& at = p.at;
    glUniform1i(at.flags, flags);
    glUniform4fv(at.albedo, 1, glm::value_ptr(m.albedo));
    glm::vec3 em = m.emission * m.emission_energy;
    glUniform4f(at.emission, em.x, em.y, em.z, 0.0f);
    // Specular has no field of its own: it is 0.5 unless the material's uniforms hold "specular",
    // whose x is then used.
    float spec = 0.5f;
    if (!m.uniforms.empty()) {
        auto sit = m.uniforms.find("specular");
        if (sit != m.uniforms.end()) spec = sit->second.x;
    }
    glUniform4f(at.pbr, m.roughness, m.metallic, m.alpha_cutoff, spec);
    glUniform4f(at.uv, m.uv_scale.x, m.uv_scale.y, m.uv_offset.x, m.uv_offset.y);
    // Every id first: an upload binds on the active unit.
    GLuint albedo = m.albedo_texture ? texture(m.albedo_texture, tex_missing) : tex_white;
    GLuint normal = 0, orm = 0;
    if (!depth_only) {
        normal = m.normal_texture ? texture(m.normal_texture, tex_normal) : tex_normal;
        orm = m.orm_texture ? texture(m.orm_texture, tex_white) : tex_white;
    }
    ds.bind_tex(UNIT_ALBEDO, albedo);
    if (!depth_only) {
        ds.bind_tex(UNIT_NORMAL, normal);
        ds.bind_tex(UNIT_ORM, orm);
    }
    if (kind != Kind::standard) {
        // Material uniforms reach the shader under a "u_" prefix. Names the program does not have,
        // which may include "specular" handled above, are skipped.
        for (const auto& [name, value] : m.uniforms) {
            GLint l = p.loc("u_" + name);
            if (l >= 0) glUniform4fv(l, 1, glm::value_ptr(value));
        }
        auto names = kind_samplers(kind);
        // Ids are gathered in one loop and bound in the next, because texture() may upload and
        // disturb the active unit. A missing texture reads as tex_black, so grass gets a separate
        // flag to tell an absent trample map from an empty one.
        std::vector<GLuint> ids;
        for (const std::string& name : names) {
            auto t = m.textures.find(name);
            ids.push_back(t != m.textures.end() ? texture(t->second, tex_black) : tex_black);
        }
        for (size_t i = 0; i < ids.size(); ++i) ds.bind_tex(UNIT_CUSTOM0 + int(i), ids[i]);
        if (kind == Kind::grass)
            glUniform1i(p.loc("u_has_trample"), m.textures.count("trample") ? 1 : 0);
    }
    // In a depth pass, the depth test, depth mask and blending stay as the caller set them.
    if (depth_only) return;
    int depth_test = m.depth_test ? 1 : 0;
    if (depth_test != ds.depth_test) {
        if (depth_test)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        ds.depth_test = depth_test;
    }
    // A blended surface does not write depth even if its material asks for it, otherwise it would
    // hide blended surfaces drawn later behind it.
    int depth_mask = m.depth_write && !blend ? 1 : 0;
    if (depth_mask != ds.depth_mask) {
        glDepthMask(depth_mask ? GL_TRUE : GL_FALSE);
        ds.depth_mask = depth_mask;
    }
    // 0 is no blending, 1 is alpha blending, 2 is additive.
    int mode = !blend ? 0 : m.blend_additive ? 2 : 1;
    if (mode != ds.blend) {
        if (mode == 0) {
            glDisable(GL_BLEND);
        } else {
            if (ds.blend <= 0) glEnable(GL_BLEND);
            if (mode == 2)
                glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        ds.blend = mode;
    }
}

// Expects p to be current with its view and material uniforms set; this adds the model matrix and
// geometry.
void Renderer::Impl::draw_item(Program& p, const DrawItem& it) {
    glUniformMatrix4fv(p.at.model, 1, GL_FALSE, glm::value_ptr(it.model));
    if (draw_state.vao != it.surf->vao) {
        glBindVertexArray(it.surf->vao);
        draw_state.vao = it.surf->vao;
    }
    // Five vec4 attributes per instance, 16 bytes apart, so location 8 starts at byte 32. The
    // pointers are written into the mesh's own vertex array, since instances share it with single
    // draws.
    if (it.instances > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, it.inst_vbo);
        GLsizei stride = RenderWorld::INSTANCE_FLOATS * sizeof(float);
        for (GLuint a = 0; a < 5; ++a) {
            glEnableVertexAttribArray(6 + a);
            glVertexAttribPointer(6 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(size_t(a) * 16));
            // A divisor of 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(6 + a, 1);
        }
        if (it.surf->indexed)
            glDrawElementsInstanced(GL_TRIANGLES, it.surf->count, GL_UNSIGNED_INT, nullptr,
                                    it.instances);
        else
            glDrawArraysInstanced(GL_TRIANGLES, 0, it.surf->count, it.instances);
        // Undone after the draw, or the next single draw of this mesh would still read from the
        // instance buffer.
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
        // For 36 indices and 10 instances this adds 12 * 10 = 120.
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

// Three vertices without attribute data, so the vertex shader has to work out the positions by
// itself. It binds its vertex array without telling draw_state, which must be reset before items
// are drawn again.
void Renderer::Impl::draw_fullscreen() {
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Fills the shared frame block and uploads it whole. light_count and fb.shadow_params are taken as
// they stand, so lights and shadows must be handled first. The view size must not be zero, as its
// reciprocal is stored.
void Renderer::Impl::fill_frame_block(const RenderWorld& world, const ViewSetup& v,
                                      const LightDesc* sun, bool interior) {
    const Environment& env = world.environment();
    const QualitySettings& q = world.quality();
    glm::mat4 cam = v.cam.transform;
    fb.view = v.view;
    fb.proj = v.proj;
    fb.view_proj = v.proj * v.view;
    fb.cam_pos = glm::vec4(glm::vec3(cam[3]), float(time));
    // The camera looks down its own negative Z axis, hence the minus sign. Normalising takes out
    // any scale in the transform.
    fb.cam_fwd = glm::vec4(-glm::normalize(glm::vec3(cam[2])), 0.0f);
    fb.cam_right = glm::vec4(glm::normalize(glm::vec3(cam[0])), 0.0f);
    fb.cam_up = glm::vec4(glm::normalize(glm::vec3(cam[1])), 0.0f);
    if (sun) {
        // w is 1 with a sun and 0 without one. The zero vector also spares the shader a stale
        // direction from an earlier view.
        fb.sun_dir = glm::vec4(glm::normalize(glm::vec3(sun->transform[2])), 1.0f);
        fb.sun_color = glm::vec4(sun->color * sun->energy, sun->specular);
    } else {
        fb.sun_dir = glm::vec4(0.0f);
        fb.sun_color = glm::vec4(0.0f);
    }
    // w tells the two meanings apart: with 1, x is an energy for light taken from the sky; with 0,
    // xyz is a finished colour.
    if (env.ambient_from_sky)
        fb.ambient = glm::vec4(env.ambient_energy, 0, 0, 1.0f);
    else
        fb.ambient = glm::vec4(env.ambient_color * env.ambient_energy, 0.0f);
    bool fog = env.fog && q.fog && v.fog;
    // Fog that is switched off by the environment, the quality settings or the view is passed on
    // as zero density.
    fb.fog = glm::vec4(env.fog_color, fog ? env.fog_density : 0.0f);
    fb.fog2 = glm::vec4(env.fog_sun_scatter, env.fog_sky_affect, 0, 0);
    fb.sky_top = glm::vec4(env.sky_top, env.sky_curve);
    fb.sky_horizon = glm::vec4(env.sky_horizon, env.sky_energy);
    // The disk size is a full angle, so half of it is the angle from centre to rim: 2 degrees
    // gives cos(1°), about 0.99985.
    fb.ground_horizon =
        glm::vec4(env.ground_horizon, std::cos(glm::radians(env.sun_disk_deg * 0.5f)));
    fb.ground_bottom = glm::vec4(env.ground_bottom, env.sun_disk ? 1.0f : 0.0f);
    fb.screen =
        glm::vec4(float(v.size.x), float(v.size.y), 1.0f / float(v.size.x), 1.0f / float(v.size.y));
    fb.misc = glm::vec4(v.ssao ? 1.0f : 0.0f, interior ? 0.0f : env.reflection_energy,
                        float(light_count), 0.0f);
    fb.tone = tone_params(world);
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &fb);
}

// Returns true when the picture was tone mapped while being drawn and went to *toned_fbo. On false
// it is linear and in fbo, so the caller still has to tone map it. A null toned_fbo rules out the
// first case.
bool Renderer::Impl::draw_scene(const RenderWorld& world, const ViewSetup& v, GLuint fbo,
                                bool interior, const GLuint* toned_fbo) {
    const Environment& env = world.environment();
    glm::vec3 cam_pos(v.cam.transform[3]);
    const QualitySettings& q = world.quality();
    Collected c;
    collect(world, v, cam_pos, c);
    const LightDesc* sun = nullptr;
    collect_lights(world, v, sun);
    bool shadows = sun && sun->shadows && v.shadows && q.shadows;
    int features = 0;
    if (shadows) features |= FEAT_SUN_SHADOW | (q.soft_shadows ? FEAT_SOFT_SHADOW : 0);
    // Zero density does not request the fog feature, so the view uses a variant without that code.
    if (env.fog && q.fog && v.fog && env.fog_density > 0.0f) features |= FEAT_FOG;
    if (v.ssao) features |= FEAT_SSAO;
    if (v.probes) features |= FEAT_PROBE;
    if (q.simple_shading) features |= FEAT_SIMPLE;
    // Additive light needs the HDR sum under the tone curve; plain blending over the toned
    // picture stays close enough.
    bool toned = toned_fbo != nullptr;
    // A single additive item in view switches the whole view back to HDR; items outside the view
    // do not count.
    for (const DrawItem& it : c.items)
        if (toned && it.in_view && it.mat->transparency == Transparency::alpha_blend &&
            it.mat->blend_additive)
            toned = false;
    if (toned) {
        // Modes 0 and 1 have their own bits. Another mode adds none, which feature_defines reads
        // as the third curve.
        const int mode = int(tone_params(world).y);
        features |= FEAT_TONE_OUT | (mode == 0   ? FEAT_TONE_LINEAR
                                     : mode == 1 ? FEAT_TONE_REINHARD
                                                 : 0);
        fbo = *toned_fbo;
    }
    assign_lights(c.items, v, q.object_lights);  // before the programs: they depend on it
    prepare_items(c.items, features, true);
    // Cleared first so that a view without shadows does not inherit values from the last one.
    // fill_frame_block comes after the shadow pass, so the upload carries what is in fb by then.
    fb.shadow_params = glm::vec4(0.0f);
    if (shadows) render_shadows(world, v, *sun, c.items);
    fill_frame_block(world, v, sun, interior);

    // Bound only now, after the shadow pass has had its turn with the GL state.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, v.size.x, v.size.y);
    // glClear obeys the write masks, so a mask left off by an earlier pass would keep old depth or
    // colour.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glm::vec3 bg = env.background == Background::color ? env.background_color : glm::vec3(0.0f);
    // An interior view ignores the chosen background and clears to half the ambient light.
    if (interior)
        bg = env.ambient_from_sky ? env.sky_horizon * 0.5f
                                  : env.ambient_color * env.ambient_energy * 0.5f;
    // A clear bypasses the shaders, so this colour must go through the curve here to match the
    // toned surfaces.
    if (toned) bg = tone_out(bg, fb.tone);
    glClearColor(bg.r, bg.g, bg.b,
                 v.transparent || env.background == Background::transparent ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
    glBindTexture(GL_TEXTURE_2D, shadow_tex ? shadow_tex : 0);
    glActiveTexture(GL_TEXTURE0 + UNIT_AO);
    // White stands for no occlusion when the view has none computed.
    glBindTexture(GL_TEXTURE_2D, v.ssao ? ao_blur.color : tex_white);
    glActiveTexture(GL_TEXTURE0 + UNIT_PROBE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_black);

    // Each item in view lands in exactly one list. Blending is tested first, so depth_first
    // matters only for items that are not blended.
    std::vector<const DrawItem*> opaque, blended, laid;
    for (const DrawItem& it : c.items) {
        if (!it.in_view) continue;
        (it.mat->transparency == Transparency::alpha_blend ? blended
         : it.depth_first                                  ? laid
                                                           : opaque)
            .push_back(&it);
    }
    // Front to back so the depth test rejects hidden fragments before shading; the
    // program still groups first, since switching it costs the most.
    auto program_then_near = [](const DrawItem* a, const DrawItem* b) {
        if (a->prog != b->prog) return a->prog < b->prog;
        return a->dist < b->dist;
    };
    std::sort(opaque.begin(), opaque.end(), program_then_near);
    // Lower priority first, then far to near so nearer surfaces cover farther ones. Priority 0 at
    // distances 5 and 10 with priority 1 at 20 draws as 10, 5, 20. The stable sort keeps ties in
    // collected order, which avoids flicker between frames.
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
            // The program is null when its whole fallback chain failed to compile.
            if (!it->prog) continue;
            if (it->prog != cur) {
                cur = it->prog;
                glUseProgram(cur->id);
                glUniformMatrix4fv(cur->at.vp, 1, GL_FALSE, glm::value_ptr(vp));
                // Uniforms belong to a program, so after a switch the material and probe have to
                // be sent again even if they are the same as before.
                cur_mat = nullptr;
                probe_set = false;
            }
            if (it->mat != cur_mat) {
                cur_mat = it->mat;
                bind_material(*cur, *it->mat, it->kind, false);
            }
            const ProbeGpu* pg = it->probe;
            // A null probe is a valid value and also what cur_probe starts with, so the separate
            // flag marks whether anything was sent to this program yet.
            if (!probe_set || pg != cur_probe) {
                cur_probe = pg;
                probe_set = true;
                glActiveTexture(GL_TEXTURE0 + UNIT_PROBE);
                glBindTexture(GL_TEXTURE_CUBE_MAP, pg ? pg->cube : cube_black);
                if (pg) {
                    // The box may be off-centre from the capture point. Position (0,2,0), offset
                    // (0,1,0) and extents (5,3,5) give a box from (-5,0,-5) to (5,6,5).
                    glm::vec3 bc = pg->desc.position + pg->desc.box_offset;
                    glUniform4f(cur->at.probe_pos, pg->desc.position.x, pg->desc.position.y,
                                pg->desc.position.z, 1.0f);
                    glm::vec3 mn = bc - pg->desc.extents, mx = bc + pg->desc.extents;
                    glUniform4f(cur->at.probe_min, mn.x, mn.y, mn.z,
                                pg->desc.box_projection ? 1.0f : 0.0f);
                    glUniform4f(cur->at.probe_max, mx.x, mx.y, mx.z, pg->desc.intensity);
                } else {
                    // w = 0 tells the shader that there is no probe; the box uniforms may then
                    // hold old values.
                    glUniform4f(cur->at.probe_pos, 0, 0, 0, 0);
                }
            }
            // The count is skipped when unchanged; a list of lights is always sent.
            DrawState& ds = draw_state;
            // The cached count is valid only for the program it was sent to, which is why
            // lights_prog is compared as well.
            if (ds.lights_prog != cur || ds.nlights != it->nlights || it->nlights) {
                glUniform1i(cur->at.nlights, it->nlights);
                ds.lights_prog = cur;
                ds.nlights = it->nlights;
            }
            if (it->nlights) glUniform1iv(cur->at.lights, it->nlights, it->lights);
            draw_item(*cur, *it);
        }
    };
    // Textures, depth and mask were set directly above, so the cached state no longer describes
    // GL.
    draw_state.reset();
    if (!laid.empty()) {
        std::sort(laid.begin(), laid.end(), program_then_near);
        // Lays down depth for these items before anything is shaded, so hidden layers among them
        // cost no shading later. Opaque items drawn next are tested against it too.
        draw_depths(laid, vp);
        draw_state.reset();
    }
    run(opaque);
    if (!laid.empty()) {
        // The same vertex stage put the depth there: only the laid pixels match.
        glDepthFunc(GL_EQUAL);
        draw_state.reset();
        run(laid);
        glDepthFunc(GL_LEQUAL);
    }
    // Sky behind everything opaque: only where the depth is still clear.
    if (env.background == Background::sky && !v.transparent && !interior) {
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        Program& p = toned ? sky_toned : sky;
        glUseProgram(p.id);
        // Dropping the translation keeps only the rotation, so the sky does not shift as the
        // camera moves. The inverse leads from screen positions back to view directions.
        glm::mat4 rot_vp = v.proj * glm::mat4(glm::mat3(v.view));
        glm::mat4 inv = glm::inverse(rot_vp);
        glUniformMatrix4fv(p.loc("u_inv_vp"), 1, GL_FALSE, glm::value_ptr(inv));
        draw_fullscreen();
        glDepthMask(GL_TRUE);
    }
    // The sky changed blending, culling, depth mask and vertex array directly.
    draw_state.reset();
    run(blended);
    // Leaves a known state for whatever draws next. Unbinding the vertex array keeps later index
    // buffer bindings out of the last mesh's array.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    return toned;
}

void Renderer::Impl::draw_depth_prepass(const RenderWorld& world, const ViewSetup& v) {
    glm::vec3 cam_pos(v.cam.transform[3]);
    Collected c;
    // collect updates these counters, and draw_scene collects again for itself, so they are put
    // back to avoid counting objects twice. Draw calls and triangles of this pass still count.
    int drawn = stats.objects_drawn, culled = stats.objects_culled, inst = stats.instances_drawn;
    collect(world, v, cam_pos, c);
    stats.objects_drawn = drawn;
    stats.objects_culled = culled;
    stats.instances_drawn = inst;
    prepare_items(c.items, 0, false);
    // Passes no sun, since depth does not need one; draw_scene uploads its own block before
    // shading.
    fill_frame_block(world, v, nullptr, false);
    glBindFramebuffer(GL_FRAMEBUFFER, prepass.fbo);
    glViewport(0, 0, v.size.x, v.size.y);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    draw_state.reset();
    std::vector<const DrawItem*> list;
    // Blended materials and those that do not write depth are left out, so readers of this depth
    // see what lies behind them.
    for (const DrawItem& it : c.items)
        if (it.in_view && it.mat->transparency != Transparency::alpha_blend && it.mat->depth_write)
            list.push_back(&it);
    draw_depths(list, v.proj * v.view);
}

// Works on the framebuffer and depth state the caller has set, and expects draw_state to have been
// reset. Colour writes are off for the duration and on again at the end. The list may come in any
// order; grouping by program merely saves switches.
void Renderer::Impl::draw_depths(const std::vector<const DrawItem*>& list, const glm::mat4& vp) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    Program* cur = nullptr;
    const MaterialDesc* cur_mat = nullptr;
    for (const DrawItem* it : list) {
        if (!it->depth_prog) continue;
        if (it->depth_prog != cur) {
            cur = it->depth_prog;
            glUseProgram(cur->id);
            glUniformMatrix4fv(cur->at.vp, 1, GL_FALSE, glm::value_ptr(vp));
            // The new program has not seen this material's uniforms yet, so the next comparison
            // has to fail.
            cur_mat = nullptr;
        }
        if (it->mat != cur_mat) {
            cur_mat = it->mat;
            bind_material(*cur, *it->mat, it->kind, true);
        }
        draw_item(*cur, *it);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace engine::render
