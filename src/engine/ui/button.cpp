/*
 * Sizes and paints two clickable controls, a push button and a tick box with a caption. In both,
 * minimum_size() and draw() go through the same helpers for text layout, icon size and box size,
 * so the room asked for matches what is painted; a change to spacing in one must be made in the
 * other. The draw mode picks theme entries by name, with fallbacks when the theme lacks one. Sizes
 * are in interface units; the content scale only enters the text layout and the icon lookup.
 */
#include "engine/ui/button.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

const char* mode_name(BaseButton::DrawMode m) {
    switch (m) {
        case BaseButton::DrawMode::hover:
            return "hover";
        case BaseButton::DrawMode::pressed:
            return "pressed";
        case BaseButton::DrawMode::hover_pressed:
            return "hover_pressed";
        case BaseButton::DrawMode::disabled:
            return "disabled";
        default:
            return "normal";
    }
}

// hover_pressed shares the pressed text colour, though mode_name() gives it a style box name of
// its own.
const char* color_name(BaseButton::DrawMode m) {
    switch (m) {
        case BaseButton::DrawMode::hover:
            return "font_hover_color";
        case BaseButton::DrawMode::pressed:
        case BaseButton::DrawMode::hover_pressed:
            return "font_pressed_color";
        case BaseButton::DrawMode::disabled:
            return "font_disabled_color";
        default:
            return "font_color";
    }
}

// A control without a UiSystem is measured at scale 1, so minimum_size() can still be asked for.
float scale_of(const Control& c) {
    UiSystem* u = c.ui();
    return u ? u->content_scale() : 1.f;
}

}  // namespace

Button::Button(std::string text, std::string name) : BaseButton(std::move(name)) {
    _label.set_text(std::move(text));
}

// The control's own font and size win over the theme's; a font_size of 0 or less means the
// theme's.
const TextLayout& Button::_text_layout() const {
    return _label.get(font ? font : theme_font(), font_size > 0 ? font_size : theme_font_size(),
                      scale_of(*this));
}

// Null tells draw() to paint no box. A flat button still gets one in the other modes, and
// hover_pressed tries "pressed" before "normal".
StyleBoxRef Button::_style() const {
    DrawMode m = draw_mode();
    if (flat && m == DrawMode::normal) return nullptr;
    StyleBoxRef s = theme_stylebox(mode_name(m));
    if (!s && m == DrawMode::hover_pressed) s = theme_stylebox("pressed");
    if (!s) s = theme_stylebox("normal");
    return s;
}

// A named icon wins over a texture. Callers pass sz as zero, because a named icon without a
// UiSystem does not set it.
TextureRegion Button::_resolve_icon(glm::vec2& sz) const {
    TextureRegion r = _icon;
    if (!_icon_name.empty()) {
        if (UiSystem* u = ui()) {
            int units =
                _icon_size > 0 ? _icon_size : (font_size > 0 ? font_size : theme_font_size());
            // The image is fetched in pixels but laid out in units: 16 units at scale 1.5 ask for
            // 24 pixels and still take up 16 by 16.
            r = u->icons().get(_icon_name, int(std::lround(units * u->content_scale())));
            sz = glm::vec2(float(units));
        }
    } else if (r.is_valid()) {
        sz = r.size;
    }
    float max_w = theme_constant("icon_max_width", 0);
    // Both sides shrink by one factor to keep the shape: 64 by 32 with a limit of 16 becomes 16 by
    // 8. A limit of 0 means none.
    if (max_w > 0 && sz.x > max_w) sz *= max_w / sz.x;
    if (!r.is_valid()) sz = glm::vec2(0);
    return r;
}

glm::vec2 Button::minimum_size() const {
    const TextLayout& t = _text_layout();
    glm::vec2 isz(0);
    _resolve_icon(isz);
    glm::vec2 content(t.size.x, t.size.y);
    if (isz.x > 0) {
        // The gap counts only when there is text too: icon 16, gap 8 and text 40 need 64, the icon
        // alone 16.
        content.x += isz.x + (t.size.x > 0 ? theme_constant("h_separation", 8) : 0);
        content.y = std::max(content.y, isz.y);
    }
    // Measured with the normal box whatever the mode, so hovering or pressing does not change the
    // size asked for.
    StyleBoxRef s = theme_stylebox("normal");
    return glm::ceil(content + (s ? s->minimum_size() : glm::vec2(0)));
}

void Button::draw(Canvas& cv) {
    StyleBoxRef s = _style();
    if (s) s->draw(cv, local_rect());
    // A flat button paints no box but keeps the normal box's margins, in line with minimum_size().
    StyleBoxRef ref = s ? s : theme_stylebox("normal");
    Rect content = ref ? ref->content_rect(local_rect()) : local_rect();
    const TextLayout& t = _text_layout();
    glm::vec2 isz(0);
    TextureRegion icon = _resolve_icon(isz);
    float sep = (isz.x > 0 && t.size.x > 0) ? theme_constant("h_separation", 8) : 0;
    float total = isz.x + sep + t.size.x;
    float x = content.pos.x;
    // With 100 units of room and a total of 64, centring shifts by 18 and right alignment by 36;
    // otherwise the content starts at the left edge.
    if (align == HAlign::center) x += std::floor((content.size.x - total) * 0.5f);
    if (align == HAlign::right) x += content.size.x - total;
    DrawMode m = draw_mode();
    if (icon.is_valid()) {
        glm::vec4 tint = theme_color(m == DrawMode::disabled ? "icon_disabled_color" : "icon_color",
                                     glm::vec4(1));
        cv.draw_texture({{x, content.pos.y + std::floor((content.size.y - isz.y) * 0.5f)}, isz},
                        icon, tint);
    }
    // Stands in for a state colour that the theme does not define.
    glm::vec4 base = theme_color("font_color");
    glm::vec4 col = theme_color(color_name(m), base);
    cv.draw_text(
        t, {x + isz.x + sep, content.pos.y + std::floor((content.size.y - t.size.y) * 0.5f)}, col);
    if (has_focus())
        if (StyleBoxRef f = theme_stylebox("focus")) f->draw(cv, local_rect());
}

CheckBox::CheckBox(std::string text, std::string name) : BaseButton(std::move(name)) {
    toggle_mode = true;
    _label.set_text(std::move(text));
}

const TextLayout& CheckBox::_text_layout() const {
    return _label.get(font ? font : theme_font(), font_size > 0 ? font_size : theme_font_size(),
                      scale_of(*this));
}

float CheckBox::_box_size() const {
    // Follows the font so box and caption grow together: size 16 gives 17.6, rounded to 18.
    return std::round(float(font_size > 0 ? font_size : theme_font_size()) * 1.1f);
}

glm::vec2 CheckBox::minimum_size() const {
    const TextLayout& t = _text_layout();
    float b = _box_size();
    StyleBoxRef s = theme_stylebox("normal");
    glm::vec2 m = s ? s->minimum_size() : glm::vec2(0);
    float sep = t.size.x > 0 ? theme_constant("h_separation", 8) : 0;
    return glm::ceil(glm::vec2(b + sep + t.size.x, std::max(b, t.size.y)) + m);
}

void CheckBox::draw(Canvas& cv) {
    DrawMode m = draw_mode();
    StyleBoxRef s = theme_stylebox(mode_name(m));
    if (!s) s = theme_stylebox("normal");
    if (s) s->draw(cv, local_rect());
    Rect content = s ? s->content_rect(local_rect()) : local_rect();
    float b = _box_size();
    glm::vec2 bp(content.pos.x, content.pos.y + std::floor((content.size.y - b) * 0.5f));
    glm::vec4 box = theme_color("box_color", glm::vec4(1, 1, 1, 0.9f));
    glm::vec4 check = theme_color("check_color", glm::vec4(0, 0, 0, 1));
    // Fades the box and the mark by the same factor; the caption has its own disabled colour.
    float a = m == DrawMode::disabled ? 0.45f : 1.f;
    if (m == DrawMode::hover || m == DrawMode::hover_pressed) box = lightened(box, 0.12f);
    auto sb =
        StyleBox::flat(box * glm::vec4(1, 1, 1, a), 3, 0, 0, 2, check * glm::vec4(1, 1, 1, a));
    sb->draw(cv, {bp, glm::vec2(b)});
    if (is_pressed()) {
        float w = std::max(2.f, b * 0.14f);
        // The mark's points are fractions of the box side, so it scales with the font.
        glm::vec2 p0 = bp + glm::vec2(b * 0.22f, b * 0.52f),
                  p1 = bp + glm::vec2(b * 0.42f, b * 0.74f),
                  p2 = bp + glm::vec2(b * 0.8f, b * 0.26f);
        cv.draw_line(p0, p1, check * glm::vec4(1, 1, 1, a), w);
        cv.draw_line(p1, p2, check * glm::vec4(1, 1, 1, a), w);
        // Fills the notch left where the two square-ended strokes meet.
        cv.draw_circle(p1, w * 0.5f, check * glm::vec4(1, 1, 1, a));
    }
    const TextLayout& t = _text_layout();
    glm::vec4 col =
        theme_color(m == DrawMode::disabled ? "font_disabled_color" : "font_color", glm::vec4(1));
    float sep = t.size.x > 0 ? theme_constant("h_separation", 8) : 0;
    cv.draw_text(
        t, {bp.x + b + sep, content.pos.y + std::floor((content.size.y - t.size.y) * 0.5f)}, col);
    if (has_focus())
        if (StyleBoxRef f = theme_stylebox("focus")) f->draw(cv, local_rect());
}

}  // namespace engine::ui
