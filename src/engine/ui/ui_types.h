#pragma once
#include <glm/glm.hpp>

#include "engine/render/image.h"

namespace engine::ui {

// An axis-aligned rectangle in interface units: top-left corner and size.
struct Rect {
    glm::vec2 pos{0};
    glm::vec2 size{0};

    glm::vec2 end() const { return pos + size; }
    glm::vec2 center() const { return pos + size * 0.5f; }
    bool has_point(glm::vec2 p) const {
        return p.x >= pos.x && p.y >= pos.y && p.x < pos.x + size.x && p.y < pos.y + size.y;
    }
    Rect grown(float by) const { return {pos - glm::vec2(by), size + glm::vec2(2 * by)}; }
    Rect inset(float l, float t, float r, float b) const {
        return {pos + glm::vec2(l, t), glm::max(glm::vec2(0), size - glm::vec2(l + r, t + b))};
    }
    bool operator==(const Rect&) const = default;
};

// A part of a texture: an atlas slot or a whole image. `size` is its natural size in pixels.
struct TextureRegion {
    render::CpuTextureRef texture;
    glm::vec2 uv0{0};
    glm::vec2 uv1{1};
    glm::vec2 size{0};
    bool is_valid() const { return texture != nullptr; }
    static TextureRegion whole(const render::CpuTextureRef& tex) {
        TextureRegion r;
        r.texture = tex;
        if (tex) r.size = glm::vec2(tex->image.width, tex->image.height);
        return r;
    }
};

enum class HAlign { left, center, right };
enum class VAlign { top, center, bottom };

// Parses "#rgb", "#rrggbb" or "#rrggbbaa" (the '#' optional); nullopt-like false on bad text.
bool parse_hex_color(const char* begin, const char* end, glm::vec4& out);
glm::vec4 hex_color(const char* hex);  // for literals; bad text gives opaque magenta

// The colour arithmetic the themes use: lighten moves RGB toward 1, darken scales toward 0.
inline glm::vec4 lightened(glm::vec4 c, float f) {
    return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}
inline glm::vec4 darkened(glm::vec4 c, float f) {
    return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a};
}
inline glm::vec4 with_alpha(glm::vec4 c, float a) {
    return {c.r, c.g, c.b, a};
}

}  // namespace engine::ui
