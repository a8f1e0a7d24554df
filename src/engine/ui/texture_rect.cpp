/*
 * Draws two display-only controls. TextureRect picks a texture or a named icon, fits a rectangle
 * to the chosen stretch mode and hands both to the canvas. ProgressBar turns its value into a
 * clamped ratio that sets both the width of the fill box and the percentage text.
 */
#include "engine/ui/texture_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace engine::ui {

// An icon is drawn at whatever size the control gets, so it asks for no space of its own.
glm::vec2 TextureRect::minimum_size() const {
    if (expand || !icon.empty()) return glm::vec2(0);
    return texture.size;
}

void TextureRect::draw(Canvas& cv) {
    TextureRegion t = texture;
    glm::vec2 natural = t.size;
    if (!icon.empty()) {
        UiSystem* u = ui();
        if (!u) return;
        // Icons are square and fit the shorter side. They are requested in window pixels: 24 units
        // at scale 1.5 asks for 36.
        float side = std::min(size().x, size().y);
        t = u->icons().get(icon, int(std::lround(side * u->content_scale())));
        natural = glm::vec2(side);
    }
    // Also guards the divisions by the natural size below.
    if (!t.is_valid() || natural.x <= 0 || natural.y <= 0) return;
    Rect r = local_rect();
    switch (stretch) {
        case Stretch::scale:
            break;
        case Stretch::keep_aspect_centered: {
            // The smaller factor keeps the whole picture visible: 200 by 100 in a 100 by 100
            // control gives 0.5, so 100 by 50 at an offset of (0, 25).
            float k = std::min(r.size.x / natural.x, r.size.y / natural.y);
            glm::vec2 s = natural * k;
            r = {glm::floor((r.size - s) * 0.5f), s};
            break;
        }
        // Never scales, so a picture larger than the control gets a negative offset and sticks out
        // evenly.
        case Stretch::keep_centered:
            r = {glm::floor((r.size - natural) * 0.5f), natural};
            break;
        case Stretch::tile:
            cv.draw_texture_tiled(r, t, tint);
            return;
    }
    cv.draw_texture(r, t, tint);
}

// An empty or reversed range counts as 0, which avoids dividing by zero. From 20 to 60, a value of
// 30 gives 0.25.
float ProgressBar::ratio() const {
    if (max <= min) return 0;
    return std::clamp((value - min) / (max - min), 0.f, 1.f);
}

glm::vec2 ProgressBar::minimum_size() const {
    StyleBoxRef bg = theme_stylebox("background");
    glm::vec2 m = bg ? bg->minimum_size() : glm::vec2(0);
    return glm::max(m, glm::vec2(4, 4));
}

void ProgressBar::draw(Canvas& cv) {
    if (StyleBoxRef bg = theme_stylebox("background")) bg->draw(cv, local_rect());
    float k = ratio();
    if (k > 0)
        if (StyleBoxRef fill = theme_stylebox("fill")) {
            if (fill_color) {
                // The theme's box is shared, so the colour is changed on a copy. In both branches
                // a ratio above zero shows at least one unit of fill.
                StyleBox copy = *fill;
                copy.bg_color = *fill_color;
                copy.draw(cv, {glm::vec2(0), {std::max(1.f, size().x * k), size().y}});
            } else {
                fill->draw(cv, {glm::vec2(0), {std::max(1.f, size().x * k), size().y}});
            }
        }
    if (show_percentage) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d%%", int(std::lround(k * 100)));
        TextStyle st;
        st.font = theme_font();
        st.size = theme_font_size();
        TextLayoutOptions opt;
        // Without an interface the scale stays at its default of 1.
        if (UiSystem* u = ui()) opt.pixel_scale = u->content_scale();
        TextLayout l = layout_plain(utf8_decode(buf), st, opt);
        cv.draw_text(l, glm::floor((size() - l.size) * 0.5f), theme_color("font_color"));
    }
}

}  // namespace engine::ui
