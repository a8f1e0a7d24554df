#pragma once
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/draw_list_2d.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

class GlyphAtlas;
struct TextLayout;

// Draws into a DrawList2D through the current 2D transform, modulate colour and clip
// rectangle (window pixels). Controls get one in their draw(); coordinates are the
// control's own (0,0 at its top-left corner).
class Canvas {
public:
    Canvas(render::DrawList2D& out, GlyphAtlas& atlas) : _out(out), _atlas(atlas) {}

    glm::mat3 transform{1.f};  // local -> window pixels
    glm::vec4 modulate{1.f};   // multiplies every colour
    glm::ivec4 clip{0, 0, -1, -1};
    float pixel_scale = 1.f;  // window pixels per interface unit (for crisp text)

    void draw_rect(const Rect& r, glm::vec4 color);
    void draw_rect_outline(const Rect& r, glm::vec4 color, float width);
    void draw_texture(const Rect& r, const TextureRegion& tex, glm::vec4 color = glm::vec4(1));
    // The region repeated over r from its top-left (whole textures only: uses texture repeat).
    void draw_texture_tiled(const Rect& r, const TextureRegion& tex,
                            glm::vec4 color = glm::vec4(1));
    void draw_polygon(const std::vector<glm::vec2>& convex, glm::vec4 color);  // a fan
    // A closed strip between two outlines with the same point count (borders, soft shadows).
    void draw_strip(const std::vector<glm::vec2>& outer, const std::vector<glm::vec2>& inner,
                    glm::vec4 outer_color, glm::vec4 inner_color);
    void draw_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width = 1.f);
    void draw_circle(glm::vec2 c, float r, glm::vec4 color);
    void draw_ring(glm::vec2 c, float r, float width, glm::vec4 color);
    // An arc of a ring from angle a0 to a1 (radians, 0 = +x, clockwise on screen as y is down).
    void draw_arc(glm::vec2 c, float r, float a0, float a1, float width, glm::vec4 color);
    void draw_text(const TextLayout& layout, glm::vec2 origin, glm::vec4 tint = glm::vec4(1),
                   size_t max_chars = SIZE_MAX);
    // A rectangle drawn by a named 2D shader with 8 parameters (headless: its colour).
    void draw_shader_rect(const Rect& r, const std::string& shader,
                          const std::array<float, 8>& params, glm::vec4 color = glm::vec4(1));

    void add_triangles(const std::vector<glm::vec2>& pts, const std::vector<glm::vec2>& uvs,
                       const std::vector<glm::vec4>& colors, const std::vector<uint32_t>& idx,
                       const render::CpuTextureRef& tex, bool text = false);
    glm::vec2 to_window(glm::vec2 p) const { return glm::vec2(transform * glm::vec3(p, 1.f)); }
    // The window-pixel clip of a local rectangle intersected with the current clip.
    glm::ivec4 clip_for(const Rect& r) const;
    GlyphAtlas& atlas() { return _atlas; }
    render::DrawList2D& out() { return _out; }

private:
    void _quad(const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& uv,
               glm::vec4 color, const render::CpuTextureRef& tex, bool text);

    render::DrawList2D& _out;
    GlyphAtlas& _atlas;
};

// Intersection of two clips (w < 0 means none).
glm::ivec4 intersect_clip(const glm::ivec4& a, const glm::ivec4& b);

}  // namespace engine::ui
