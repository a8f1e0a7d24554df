/*
 * Turns shapes, images and laid-out text into vertices, indices and commands of a 2D draw list.
 * Shapes are built in local coordinates and end in _quad(), add_triangles() or draw_shader_rect(),
 * which apply the transform and modulate colour and append to the shared buffers. Each command
 * covers a run of indices, so whatever appends indices must also raise its command's index_count.
 * Transform, modulate and clip are read at the time of the call, so a caller sets them before
 * drawing.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

// A negative width means no clip, so the other one is returned whole. Rectangles that do not meet
// give a size of 0, never a negative one, which would read as no clip and let everything through.
glm::ivec4 intersect_clip(const glm::ivec4& a, const glm::ivec4& b) {
    if (a.z < 0) return b;
    if (b.z < 0) return a;
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// All four corners are transformed because a rotation can make any of them the outermost; the
// result is the upright box around them.
glm::ivec4 Canvas::clip_for(const Rect& r) const {
    glm::vec2 p[4] = {to_window(r.pos), to_window({r.end().x, r.pos.y}), to_window(r.end()),
                      to_window({r.pos.x, r.end().y})};
    glm::vec2 lo = p[0], hi = p[0];
    for (auto& q : p) lo = glm::min(lo, q), hi = glm::max(hi, q);
    glm::ivec4 c(int(std::floor(lo.x)), int(std::floor(lo.y)), 0, 0);
    // Rounded outwards so partly covered pixels stay in: edges at 10.4 and 20.2 give x 10 and
    // width 11.
    c.z = std::max(0, int(std::ceil(hi.x)) - c.x);
    c.w = std::max(0, int(std::ceil(hi.y)) - c.y);
    return intersect_clip(clip, c);
}

// idx counts from 0 within pts and is shifted by the vertices already in the list. colors needs at
// least one entry: points beyond its end take the last one, so a single entry colours the whole
// shape. Points without a uv get (0, 0).
void Canvas::add_triangles(const std::vector<glm::vec2>& pts, const std::vector<glm::vec2>& uvs,
                           const std::vector<glm::vec4>& colors, const std::vector<uint32_t>& idx,
                           const render::CpuTextureRef& tex, bool text) {
    if (pts.empty() || idx.empty()) return;
    render::DrawCmd2D& cmd = _out.command_for(tex, clip, {}, text);
    uint32_t base = uint32_t(_out.vertices.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        glm::vec4 c = (i < colors.size() ? colors[i] : colors.back()) * modulate;
        _out.vertices.push_back({to_window(pts[i]), i < uvs.size() ? uvs[i] : glm::vec2(0), c});
    }
    for (uint32_t i : idx) _out.indices.push_back(base + i);
    cmd.index_count += uint32_t(idx.size());
}

void Canvas::_quad(const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& uv,
                   glm::vec4 color, const render::CpuTextureRef& tex, bool text) {
    color *= modulate;
    // Tested after modulate, so a control faded out completely adds no geometry.
    if (color.a <= 0.f) return;
    render::DrawCmd2D& cmd = _out.command_for(tex, clip, {}, text);
    uint32_t base = uint32_t(_out.vertices.size());
    for (int i = 0; i < 4; ++i) _out.vertices.push_back({to_window(p[i]), uv[i], color});
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must come in
    // order around the quad.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _out.indices.push_back(base + i);
    cmd.index_count += 6;
}

void Canvas::draw_rect(const Rect& r, glm::vec4 color) {
    if (r.size.x <= 0 || r.size.y <= 0) return;
    _quad({r.pos, {r.end().x, r.pos.y}, r.end(), {r.pos.x, r.end().y}},
          {glm::vec2(0), {1, 0}, {1, 1}, {0, 1}}, color, nullptr, false);
}

void Canvas::draw_rect_outline(const Rect& r, glm::vec4 color, float w) {
    draw_rect({r.pos, {r.size.x, w}}, color);
    draw_rect({{r.pos.x, r.end().y - w}, {r.size.x, w}}, color);
    // The sides stop short of the top and bottom bars, otherwise a translucent colour would be
    // blended twice in the corners. A 10 by 10 outline of width 1 has sides 8 high.
    draw_rect({{r.pos.x, r.pos.y + w}, {w, r.size.y - 2 * w}}, color);
    draw_rect({{r.end().x - w, r.pos.y + w}, {w, r.size.y - 2 * w}}, color);
}

void Canvas::draw_texture(const Rect& r, const TextureRegion& t, glm::vec4 color) {
    if (!t.texture || r.size.x <= 0 || r.size.y <= 0) return;
    _quad({r.pos, {r.end().x, r.pos.y}, r.end(), {r.pos.x, r.end().y}},
          {t.uv0, {t.uv1.x, t.uv0.y}, t.uv1, {t.uv0.x, t.uv1.y}}, color, t.texture, false);
}

void Canvas::draw_texture_tiled(const Rect& r, const TextureRegion& t, glm::vec4 color) {
    if (!t.texture || t.size.x <= 0 || t.size.y <= 0) return;
    // Texture coordinates run past 1 to repeat the image: 100 units across a 40 unit texture give
    // 2.5 repeats.
    glm::vec2 reps = r.size / t.size;
    _quad({r.pos, {r.end().x, r.pos.y}, r.end(), {r.pos.x, r.end().y}},
          {glm::vec2(0), {reps.x, 0}, reps, {0, reps.y}}, color, t.texture, false);
}

void Canvas::draw_polygon(const std::vector<glm::vec2>& pts, glm::vec4 color) {
    if (pts.size() < 3 || color.a * modulate.a <= 0) return;
    std::vector<uint32_t> idx;
    idx.reserve((pts.size() - 2) * 3);
    // The triangles fan out from point 0, which fills the outline correctly only if it is convex.
    // Five points give (0,1,2), (0,2,3) and (0,3,4).
    for (uint32_t i = 1; i + 1 < pts.size(); ++i) idx.insert(idx.end(), {0, i, i + 1});
    add_triangles(pts, {}, {color}, idx, nullptr);
}

// Outer points take indices 0 to n-1 and inner points n to 2n-1, so point i of one outline must
// lie opposite point i of the other. Outlines with differing counts draw nothing.
void Canvas::draw_strip(const std::vector<glm::vec2>& outer, const std::vector<glm::vec2>& inner,
                        glm::vec4 oc, glm::vec4 ic) {
    const size_t n = outer.size();
    if (n < 3 || inner.size() != n) return;
    std::vector<glm::vec2> pts(outer);
    pts.insert(pts.end(), inner.begin(), inner.end());
    std::vector<glm::vec4> cols(n, oc);
    cols.insert(cols.end(), n, ic);
    std::vector<uint32_t> idx;
    idx.reserve(n * 6);
    for (uint32_t i = 0; i < n; ++i) {
        // Wraps round to close the strip: with n = 4, the last step joins 3 to 0 and 7 to 4.
        uint32_t j = uint32_t((i + 1) % n);
        idx.insert(idx.end(), {i, j, uint32_t(n) + j, i, uint32_t(n) + j, uint32_t(n) + i});
    }
    add_triangles(pts, {}, cols, idx, nullptr);
}

void Canvas::draw_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width) {
    glm::vec2 d = b - a;
    float len = glm::length(d);
    // Coinciding ends have no direction, and the division by len below would fail.
    if (len <= 0) return;
    // The normal is scaled to half the width, so the line is centred on a to b; its ends are cut
    // square at the two points.
    glm::vec2 n = glm::vec2(-d.y, d.x) / len * (width * 0.5f);
    _quad({a + n, b + n, b - n, a - n}, {glm::vec2(0), glm::vec2(0), glm::vec2(0), glm::vec2(0)},
          color, nullptr, false);
}

namespace {
// Larger circles get more sides, between 8 and 64: radius 10 gives 16, and from radius 70 on it
// stays at 64.
int segments_for(float r) {
    return std::clamp(int(r * 0.8f) + 8, 8, 64);
}
}  // namespace

void Canvas::draw_circle(glm::vec2 c, float r, glm::vec4 color) {
    int n = segments_for(r);
    std::vector<glm::vec2> pts(n);
    for (int i = 0; i < n; ++i) {
        float a = float(i) / n * 6.2831853f;
        pts[i] = c + glm::vec2(std::cos(a), std::sin(a)) * r;
    }
    draw_polygon(pts, color);
}

void Canvas::draw_ring(glm::vec2 c, float r, float width, glm::vec4 color) {
    draw_arc(c, r, 0.f, 6.2831853f, width, color);
}

void Canvas::draw_arc(glm::vec2 c, float r, float a0, float a1, float width, glm::vec4 color) {
    // Takes the arc's part of a full circle's segments, plus one and at least two. A full ring of
    // radius 10 uses 17 steps, its last pair of points falling on the first.
    int n = std::max(2, int(segments_for(r) * std::abs(a1 - a0) / 6.2831853f) + 1);
    std::vector<glm::vec2> pts;
    std::vector<uint32_t> idx;
    // A width over twice the radius would turn the inner edge inside out, so it stops at the
    // centre.
    float ro = r + width * 0.5f, ri = std::max(0.f, r - width * 0.5f);
    for (int i = 0; i <= n; ++i) {
        float a = a0 + (a1 - a0) * float(i) / n;
        glm::vec2 d(std::cos(a), std::sin(a));
        pts.push_back(c + d * ro);
        pts.push_back(c + d * ri);
        if (i > 0) {
            // Each step adds an outer point at k and an inner one at k + 1; the previous pair is k
            // - 2 and k - 1.
            uint32_t k = uint32_t(i * 2);
            idx.insert(idx.end(), {k - 2, k, k + 1, k - 2, k + 1, k - 1});
        }
    }
    add_triangles(pts, {}, {color}, idx, nullptr);
}

void Canvas::draw_text(const TextLayout& layout, glm::vec2 origin, glm::vec4 tint,
                       size_t max_chars) {
    for (const LaidItem& it : layout.items) {
        if (it.char_index >= max_chars) continue;
        // The background goes first so that the lines and the glyph land on top of it.
        if (it.bg_color.a > 0)
            draw_rect({origin + glm::vec2(it.pen_x, it.line_top), {it.advance, it.line_height}},
                      it.bg_color * tint);
        if (it.strike)
            draw_rect({origin + glm::vec2(it.pen_x, it.baseline - it.line_height * 0.28f),
                       {it.advance, std::max(1.f, it.line_height / 16.f)}},
                      it.color * tint);
        if (it.underline)
            draw_rect({origin + glm::vec2(it.pen_x, it.baseline + 2),
                       {it.advance, std::max(1.f, it.line_height / 16.f)}},
                      it.color * tint);
        TextureRegion reg = it.image.is_valid() ? it.image : _atlas.region(it.slot);
        if (!reg.texture) continue;
        Rect r{origin + it.pos, it.size};
        glm::vec4 c = it.color * tint;
        bool text = !it.image.is_valid() && !it.slot.color;
        // Images keep the full tint, but coloured glyphs take only its alpha, so a text colour
        // does not stain them. Only plain glyphs are flagged as text.
        if (!text) c = glm::vec4(glm::vec3(it.image.is_valid() ? glm::vec3(c) : glm::vec3(1)), c.a);
        _quad({r.pos, {r.end().x, r.pos.y}, r.end(), {r.pos.x, r.end().y}},
              {reg.uv0, {reg.uv1.x, reg.uv0.y}, reg.uv1, {reg.uv0.x, reg.uv1.y}}, c, reg.texture,
              text);
    }
}

void Canvas::draw_shader_rect(const Rect& r, const std::string& shader,
                              const std::array<float, 8>& params, glm::vec4 color) {
    color *= modulate;
    // A new command whenever the parameters differ: commands with one shader name would
    // otherwise merge and share the first item's parameters.
    render::DrawCmd2D* cmd = nullptr;
    if (!_out.commands.empty()) {
        render::DrawCmd2D& last = _out.commands.back();
        // Only the last command can grow, and only if its run ends where the index buffer ends, as
        // a command can describe just one unbroken run.
        if (last.shader == shader && last.params == params && last.clip == clip && !last.texture &&
            last.first_index + last.index_count == _out.indices.size())
            cmd = &last;
    }
    if (!cmd) {
        render::DrawCmd2D c;
        c.clip = clip;
        c.shader = shader;
        c.params = params;
        c.first_index = uint32_t(_out.indices.size());
        _out.commands.push_back(c);
        // Taken after the push, which may move the commands; none are added after this, so the
        // pointer holds.
        cmd = &_out.commands.back();
    }
    uint32_t base = uint32_t(_out.vertices.size());
    glm::vec2 p[4] = {r.pos, {r.end().x, r.pos.y}, r.end(), {r.pos.x, r.end().y}};
    glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) _out.vertices.push_back({to_window(p[i]), uv[i], color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _out.indices.push_back(base + i);
    cmd->index_count += 6;
}

}  // namespace engine::ui
