/*
 * Lays out plain text and draws it inside the control. Measuring, the layout pass and drawing all
 * take their layout from text_layout(), which rebuilds it only when the text changed or a value in
 * the key differs, so public fields such as font_size can be set without a setter. Colours,
 * outline, shadow and the character reveal are not in the key because they are applied at drawing
 * time.
 */
#include "engine/ui/label.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace engine::ui {

namespace {
char32_t upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;  // а..я
    // For example ё, 0x451, becomes Ё, 0x401. Letters outside these three ranges stay as they are.
    if (c >= 0x450 && c <= 0x45F) return c - 80;  // ѐ..џ
    return c;
}
}  // namespace

Label::Label(std::string text, std::string name)
    : Control(std::move(name)), _text(std::move(text)) {
    mouse_filter = MouseFilter::ignore;
}

void Label::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _dirty = true;
}

const TextLayout& Label::text_layout() const {
    UiSystem* u = ui();
    Key k;
    auto f = font ? font : theme_font();
    k.font = f.get();
    k.size = font_size > 0 ? font_size : theme_font_size();
    // Zero when the width has no effect, so resizing a plain label keeps its layout.
    k.width = autowrap ? size().x : (ellipsis ? size().x : 0);
    k.scale = u ? u->content_scale() : 1.f;
    k.wrap = autowrap, k.ell = ellipsis, k.lines = max_lines, k.align = h_align,
    k.spacing = line_spacing;
    if (!_dirty && k == _key) return _layout;
    _key = k;
    _dirty = false;
    TextStyle st;
    st.font = f;
    st.size = k.size;
    st.color = glm::vec4(1);
    TextLayoutOptions opt;
    opt.wrap_width = autowrap ? std::max(1.f, size().x) : 0;
    // A label that has no width yet is laid out unwrapped instead of at one pixel.
    if (autowrap && size().x <= 0) opt.wrap_width = 0;
    opt.align = h_align;
    opt.clip_width = ellipsis ? size().x : 0;
    opt.max_lines = max_lines;
    opt.ellipsis = ellipsis;
    opt.line_spacing = line_spacing;
    opt.pixel_scale = k.scale;
    std::u32string t = utf8_decode(_text);
    // Works on the decoded copy, so text() still returns the original case.
    if (_uppercase)
        for (char32_t& c : t) c = upper(c);
    _layout = layout_plain(t, st, opt);
    return _layout;
}

glm::vec2 Label::minimum_size() const {
    const TextLayout& l = text_layout();
    float h = l.size.y;
    if (l.lines.empty()) h = 0;
    // Wrapped or cut text adapts to the width it is given, so it asks for none beyond the outline.
    float w = (autowrap || ellipsis) ? 0.f : l.size.x;
    return {std::ceil(w + outline_size * 2), std::ceil(h + outline_size * 2)};
}

void Label::layout_children() {
    // A wrapped label's height follows its width: when the width changed after its minimum
    // was measured, the pass runs again.
    if (autowrap && _key.width != size().x) {
        // This also updates the key's width, so the next pass finds it equal and does not ask for
        // another.
        text_layout();
        request_relayout();
    }
    Control::layout_children();
}

void draw_text_effects(Canvas& cv, const TextLayout& layout, glm::vec2 origin, glm::vec4 color,
                       float outline, glm::vec4 outline_color, glm::vec4 shadow_color,
                       glm::vec2 shadow_offset, size_t max_chars) {
    if (shadow_color.a > 0) cv.draw_text(layout, origin + shadow_offset, shadow_color, max_chars);
    if (outline > 0 && outline_color.a > 0) {
        // The outline is the text drawn repeatedly around a circle, with more copies for a wider
        // ring to keep gaps small. The main text comes last so that it covers them.
        int n = outline > 2 ? 16 : 8;
        for (int i = 0; i < n; ++i) {
            float a = 6.2831853f * float(i) / float(n);
            cv.draw_text(layout, origin + glm::vec2(std::cos(a), std::sin(a)) * outline,
                         outline_color, max_chars);
        }
    }
    cv.draw_text(layout, origin, color, max_chars);
}

void Label::draw(Canvas& cv) {
    const TextLayout& l = text_layout();
    glm::vec2 origin(0);
    // Wrapped and cut labels are aligned by the layout itself, which knows their width. Here a 41
    // wide text centred in 100 starts at floor(29.5) = 29.
    if (!autowrap && !ellipsis) {
        if (h_align == HAlign::center) origin.x = std::floor((size().x - l.size.x) * 0.5f);
        if (h_align == HAlign::right) origin.x = size().x - l.size.x;
    }
    if (v_align == VAlign::center) origin.y = std::floor((size().y - l.size.y) * 0.5f);
    if (v_align == VAlign::bottom) origin.y = size().y - l.size.y;
    glm::vec4 c = font_color ? *font_color : theme_color("font_color");
    draw_text_effects(cv, l, origin, c, outline_size, outline_color, shadow_color, shadow_offset,
                      visible_characters);
}

}  // namespace engine::ui
