/*
 * Keeps GPU copies of meshes and textures in step with their CPU-side objects, and creates the
 * framebuffers that views are drawn into. The caches are keyed by object address, and each mesh or
 * texture entry also holds a weak reference and a version. A lookup stamps the entry with the
 * current frame and uploads again when the reference or version no longer matches. collect_garbage
 * uses the same references and stamps to free what is dead or idle.
 */
#include "engine/render/renderer_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/image.h"

namespace engine::render {

using namespace gpu;

namespace gpu {

// Makes a new texture only when id is 0; otherwise it gives the existing one new storage. Contents
// start undefined and there is only level 0, so filter must not be a mipmap filter. The texture
// stays bound on the active unit.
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

// Cheap to call each frame: a target that already matches is left alone. with_depth is not part of
// the comparison, so a given target has to be requested with the same value each time. A rebuild
// leaves one of its framebuffers bound while the early return does not, so callers must bind what
// they need.
void ensure_target(Target& t, glm::ivec2 size, int samples, bool with_depth, GLenum format) {
    // A minimised window can report a zero size, and a framebuffer with zero-sized attachments is
    // incomplete.
    size = glm::max(size, glm::ivec2(1));
    if (t.fbo && t.size == size && t.samples == samples && t.format == format) return;
    t.release();
    t.size = size;
    t.samples = samples;
    t.format = format;
    // No pixels are passed, but GL still checks that the triple is legal. GL_RGBA16F, for example,
    // goes with GL_RGBA and GL_HALF_FLOAT.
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
    // Multisampled drawing goes to renderbuffers in ms_fbo, which cannot be sampled, so it has to
    // be resolved into fbo before color shows the picture. This side gets a depth buffer whatever
    // with_depth says.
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
    // Tests the framebuffer bound last, which is ms_fbo when samples is above 1 and fbo otherwise.
    GLenum st = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (st != GL_FRAMEBUFFER_COMPLETE) log_error("render", "framebuffer incomplete (0x%x)", st);
}

}  // namespace gpu

// Returns nullptr for a null mesh. The pointer refers into the cache, so it must not be kept
// across collect_garbage.
GpuMesh* Renderer::Impl::gpu_mesh(const MeshRef& mesh) {
    if (!mesh) return nullptr;
    GpuMesh& g = meshes[mesh.get()];
    g.used = frame;
    // The address alone proves nothing, since a new mesh can be allocated where a dead one was;
    // the weak reference tells them apart. The version catches edits to a living mesh. A fresh
    // entry has an empty reference and so falls through to the upload.
    if (g.ref.lock() == mesh && g.version == mesh->version) return &g;
    release_mesh(g);
    g.ref = mesh;
    g.version = mesh->version;
    g.box = mesh->custom_aabb.empty() ? mesh->compute_aabb() : mesh->custom_aabb;
    for (const MeshSurface& s : mesh->surfaces) g.surfaces.push_back(upload_surface(s));
    return &g;
}

// Packs the attributes one after another in a single buffer, not interleaved. With 100 vertices
// having positions, normals and uvs, the buffer is 1200 + 1200 + 800 = 3200 bytes and the offsets
// are 0, 1200 and 2400. A surface without positions returns before any GL object is made.
GpuSurface Renderer::Impl::upload_surface(const MeshSurface& s) {
    GpuSurface gs;
    size_t n = s.positions.size();
    if (n == 0) return gs;
    for (const glm::vec3& p : s.positions) gs.box.expand(p);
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
    // An attribute counts only when it has one element per position. Others stay disabled and the
    // shader reads the constants set in init. The upload loop below applies the same test, and the
    // two must agree or the offsets would run past the allocation.
    for (const Attr& a : attrs)
        if (a.count == n) total += a.elem * n;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total), nullptr, GL_STATIC_DRAW);
    size_t off = 0;
    for (const Attr& a : attrs) {
        if (a.count != n) continue;
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(off), GLsizeiptr(a.elem * n), a.data);
        glEnableVertexAttribArray(a.loc);
        // Stride 0 means tightly packed, which fits because each attribute has its own block.
        glVertexAttribPointer(a.loc, a.comps, a.type, GL_FALSE, 0, reinterpret_cast<void*>(off));
        off += a.elem * n;
    }
    if (!s.indices.empty()) {
        glGenBuffers(1, &gs.ibo);
        // Bound while the surface's vertex array is current, so the array remembers it and
        // draw_item need not bind it. Indices are 4 bytes each, matching the GL_UNSIGNED_INT
        // draws.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gs.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.indices.size() * 4), s.indices.data(),
                     GL_STATIC_DRAW);
        gs.indexed = true;
        gs.count = GLsizei(s.indices.size());
    } else {
        gs.count = GLsizei(n);
    }
    glBindVertexArray(0);
    return gs;
}

// Frees the GL objects but keeps the cache entry, so gpu_mesh can refill it at once. Clearing the
// list makes a second call harmless.
void Renderer::Impl::release_mesh(GpuMesh& g) {
    for (GpuSurface& s : g.surfaces) {
        if (s.vao) glDeleteVertexArrays(1, &s.vao);
        if (s.vbo) glDeleteBuffers(1, &s.vbo);
        if (s.ibo) glDeleteBuffers(1, &s.ibo);
    }
    g.surfaces.clear();
}

// Gives fallback_tex for a null reference and tex_missing for a picture without enough pixels. An
// upload binds on whichever unit is active, so callers fetch their ids before binding units.
GLuint Renderer::Impl::texture(const CpuTextureRef& t, GLuint fallback_tex) {
    if (!t) return fallback_tex;
    GpuTexture& g = textures[t.get()];
    g.used = frame;
    // Either a new entry or an address reused by another texture: the old GL objects go and the
    // entry starts again from defaults.
    if (g.ref.lock() != t) {
        if (g.id) glDeleteTextures(1, &g.id);
        if (g.fbo) glDeleteFramebuffers(1, &g.fbo);
        g = GpuTexture{};
        g.ref = t;
        g.used = frame;
    }
    // A render target's picture is made on the GPU, so the CPU pixels and version are not
    // consulted.
    if (g.render_target) return g.id;
    if (g.id && g.version == t->version) return g.id;
    // A buffer shorter than width * height * 4 would make GL read past its end. The version is not
    // recorded here, so the next call checks again and pixels that arrive later do get uploaded.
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
    draw_state.reset();  // the upload took over the active unit's binding
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A colour picture with see-through texels gets its own chain: the driver's plain mean
    // would darken every cut-out edge toward the clear texels' black. Data textures (not
    // sRGB: masks, the font atlas's outline channel) keep their texels as they are.
    std::vector<Image> chain;
    if (t->mipmaps && t->srgb && has_clear_texels(t->image)) chain = alpha_weighted_mips(t->image);
    if (chain.empty()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.size.x, g.size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->image.rgba.data());
        if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        for (size_t l = 0; l < chain.size(); ++l)
            glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGBA8, chain[l].width, chain[l].height, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, chain[l].rgba.data());
    }
    // A custom chain may stop before 1x1, and the limit keeps the texture complete: 5 levels give
    // 4. The other case restores GL's default of 1000, since the same id may carry a lower limit
    // from an earlier upload.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                    chain.empty() ? 1000 : GLint(chain.size()) - 1);
    GLint mag = t->filter_linear ? GL_LINEAR : GL_NEAREST;
    // Without mipmaps the minifying filter must be a plain one, or the texture is incomplete and
    // does not sample.
    GLint min =
        t->mipmaps ? (t->filter_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return g.id;
}

// Turns the texture's entry into a framebuffer-backed one. A change of size, or a first use after
// an ordinary upload, throws away the old picture and ids; otherwise the contents survive between
// calls. Resetting the entry zeroes nothing on the GPU, so the deletes come first.
GpuTexture& Renderer::Impl::render_target_texture(const CpuTextureRef& t, glm::ivec2 size) {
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

// Works on each 60th frame only. A mesh last used at frame 1000 goes at 1620, the first pass where
// the gap exceeds 600, and gpu_mesh uploads it again if it returns.
void Renderer::Impl::collect_garbage() {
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
        // Textures are not aged out: an idle render target's pixels exist nowhere else and could
        // not be rebuilt.
        if (it->second.ref.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    // Instance buffers carry no reference to an owner here, so age alone decides: last used at
    // frame 1000, one is freed at 1140.
    for (auto it = instance_buffers.begin(); it != instance_buffers.end();) {
        if (frame - it->second.used > 120) {
            glDeleteBuffers(1, &it->second.vbo);
            it = instance_buffers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::render
