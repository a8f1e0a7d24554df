/*
 * Builds and paints box backgrounds: nothing, a stretched texture in nine parts, or a flat box
 * with optional shadow, border and rounded corners. draw() first grows the rectangle by
 * expand_margin, then paints from back to front: shadow, fill, border. Rounded shapes are point
 * outlines from rounded_rect_points(); a pair joined into a strip must be made with the same
 * segment count so that their points correspond. Four-part margins and widths run left, top,
 * right, bottom, while radii run clockwise from the top left.
 */
#include "engine/ui/style_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

std::shared_ptr<StyleBox> StyleBox::empty() {
    auto s = std::make_shared<StyleBox>();
    s->kind = Kind::empty;
    return s;
}

std::shared_ptr<StyleBox> StyleBox::flat(glm::vec4 color, float radius, float mx, float my,
                                         float border, glm::vec4 bc) {
    auto s = std::make_shared<StyleBox>();
    s->bg_color = color;
    s->corner_radius = glm::vec4(radius);
    s->content_margin = {mx, my, mx, my};
    if (border > 0) s->set_border(border, bc);
    return s;
}

std::shared_ptr<StyleBox> StyleBox::nine_patch(const TextureRegion& tex, glm::vec4 pm) {
    auto s = std::make_shared<StyleBox>();
    s->kind = Kind::texture;
    s->texture = tex;
    s->patch_margin = pm;
    return s;
}

float StyleBox::margin(int side) const {
    // A negative content margin means unset and falls back to the border or patch size; an
    // explicit 0 is kept.
    if (content_margin[side] >= 0) return content_margin[side];
    if (kind == Kind::flat) return border_width[side];
    if (kind == Kind::texture) return patch_margin[side];
    return 0;
}

// Returns 4 * (seg + 1) points whatever the radii, since a square corner repeats its point. seg
// must be at least 1 because the angle is divided by it. Radii are limited to half the shorter
// side: 30 on a box of 100 by 20 becomes 10.
std::vector<glm::vec2> rounded_rect_points(const Rect& r, glm::vec4 rad, int seg) {
    std::vector<glm::vec2> pts;
    float lim = std::min(r.size.x, r.size.y) * 0.5f;
    rad = glm::clamp(rad, glm::vec4(0), glm::vec4(std::max(0.f, lim)));
    // Corner centres and start angles, clockwise on screen: TL (180°), TR (270°), BR (0°), BL
    // (90°).
    const glm::vec2 c[4] = {r.pos + glm::vec2(rad[0]),
                            {r.end().x - rad[1], r.pos.y + rad[1]},
                            r.end() - glm::vec2(rad[2]),
                            {r.pos.x + rad[3], r.end().y - rad[3]}};
    const float start[4] = {pi<float>, 1.5f * pi<float>, 0.f, 0.5f * pi<float>};
    pts.reserve(size_t(4 * (seg + 1)));
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= seg; ++i) {
            // An arc covers a quarter turn with both ends included: seg = 2 gives 0, 45 and 90
            // degrees from its start.
            float a = start[k] + 1.57079633f * float(i) / float(seg);
            pts.push_back(c[k] + glm::vec2(std::cos(a), std::sin(a)) * rad[k]);
        }
    return pts;
}

namespace {

int corner_segments(glm::vec4 rad) {
    float m = std::max(std::max(rad[0], rad[1]), std::max(rad[2], rad[3]));
    // Larger radii get more segments: 10 gives 6 + 2 = 8, and 17 or more reaches the cap of 12.
    // Zero tells draw() that the corners are square.
    return m <= 0 ? 0 : std::clamp(int(m * 0.6f) + 2, 2, 12);
}

void draw_nine_patch(Canvas& cv, const StyleBox& sb, const Rect& r) {
    const TextureRegion& t = sb.texture;
    // The size check also guards the division by t.size below.
    if (!t.is_valid() || t.size.x <= 0 || t.size.y <= 0) return;
    const glm::vec4 m = sb.patch_margin;
    // The cuts keep the corners at patch size while the middle stretches. For a texture 32 wide
    // with margins of 8 on a box from 0 to 100, these are 0, 8, 92, 100, and the matching u
    // values, if the region spans 0 to 1, are 0, 0.25, 0.75, 1.
    float xs[4] = {r.pos.x, r.pos.x + m[0], r.end().x - m[2], r.end().x};
    float ys[4] = {r.pos.y, r.pos.y + m[1], r.end().y - m[3], r.end().y};
    glm::vec2 du = (t.uv1 - t.uv0) / t.size;
    float us[4] = {t.uv0.x, t.uv0.x + m[0] * du.x, t.uv1.x - m[2] * du.x, t.uv1.x};
    float vs[4] = {t.uv0.y, t.uv0.y + m[1] * du.y, t.uv1.y - m[3] * du.y, t.uv1.y};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !sb.draw_center) continue;
            TextureRegion part = t;
            part.uv0 = {us[x], vs[y]};
            part.uv1 = {us[x + 1], vs[y + 1]};
            cv.draw_texture({{xs[x], ys[y]}, {xs[x + 1] - xs[x], ys[y + 1] - ys[y]}}, part,
                            sb.modulate);
        }
}

}  // namespace

void StyleBox::draw(Canvas& cv, const Rect& rect) const {
    if (kind == Kind::empty) return;
    Rect r{rect.pos - glm::vec2(expand_margin[0], expand_margin[1]),
           rect.size +
               glm::vec2(expand_margin[0] + expand_margin[2], expand_margin[1] + expand_margin[3])};
    if (kind == Kind::texture) {
        draw_nine_patch(cv, *this, r);
        return;
    }
    if (r.size.x <= 0 || r.size.y <= 0) return;
    const int seg = corner_segments(corner_radius);
    const bool rounded = seg > 0;
    if (shadow_color.a > 0 && (shadow_size > 0 || shadow_offset != glm::vec2(0))) {
        Rect core{r.pos + shadow_offset, r.size};
        // A soft shadow needs arcs even around a square box, as its outer edge has radius
        // shadow_size there.
        int sseg = std::max(seg, shadow_size > 0 ? 3 : 0);
        if (sseg == 0) {
            cv.draw_rect(core, shadow_color);
        } else {
            auto inner = rounded_rect_points(core, corner_radius, sseg);
            cv.draw_polygon(inner, shadow_color);
            if (shadow_size > 0) {
                // The rim fades from the shadow colour at the core to transparent at the outer
                // edge: radius 8 with shadow_size 6 ends at radius 14.
                auto outer = rounded_rect_points(core.grown(shadow_size),
                                                 corner_radius + glm::vec4(shadow_size), sseg);
                cv.draw_strip(outer, inner, with_alpha(shadow_color, 0), shadow_color);
            }
        }
    }
    const bool has_border = border_width != glm::vec4(0) && border_color.a > 0;
    Rect in = r.inset(border_width[0], border_width[1], border_width[2], border_width[3]);
    // An inner corner loses the thicker of its two adjoining borders: radius 10 with 2 on the left
    // and 4 on top leaves 6. It stops at 0, a square inner corner.
    glm::vec4 in_rad = glm::max(
        glm::vec4(0), corner_radius - glm::vec4(std::max(border_width[0], border_width[1]),
                                                std::max(border_width[2], border_width[1]),
                                                std::max(border_width[2], border_width[3]),
                                                std::max(border_width[0], border_width[3])));
    if (!rounded) {
        // With a border the fill stays inside it, so a translucent border does not mix with the
        // background colour.
        if (draw_center && bg_color.a > 0) cv.draw_rect(has_border ? in : r, bg_color);
        if (has_border) {
            cv.draw_rect({r.pos, {r.size.x, border_width[1]}}, border_color);
            cv.draw_rect({{r.pos.x, r.end().y - border_width[3]}, {r.size.x, border_width[3]}},
                         border_color);
            // The side bars run between the top and bottom bars, so translucent corners are not
            // painted twice.
            cv.draw_rect({{r.pos.x, r.pos.y + border_width[1]}, {border_width[0], in.size.y}},
                         border_color);
            cv.draw_rect({{r.end().x - border_width[2], r.pos.y + border_width[1]},
                          {border_width[2], in.size.y}},
                         border_color);
        }
        return;
    }
    auto outer = rounded_rect_points(r, corner_radius, seg);
    if (!has_border) {
        if (draw_center && bg_color.a > 0) cv.draw_polygon(outer, bg_color);
        return;
    }
    auto inner = rounded_rect_points(in, in_rad, seg);
    if (draw_center && bg_color.a > 0) cv.draw_polygon(inner, bg_color);
    // The border is the band between the two outlines, which share seg and so pair up point by
    // point.
    cv.draw_strip(outer, inner, border_color, border_color);
}

}  // namespace engine::ui
