/*
 * Turns markup into runs, runs into styled text or icon spans, and spans into a cached TextLayout.
 * Measuring, drawing and counting characters go through text_layout(), which rebuilds when the
 * markup, wrap width or content scale has changed. The cache fields are mutable so that const
 * callers can trigger the rebuild.
 */
#include "engine/ui/rich_text.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace engine::ui {

RichText::RichText(std::string markup, std::string name)
    : Control(std::move(name)), _markup(std::move(markup)) {
    mouse_filter = MouseFilter::ignore;
}

void RichText::set_text(std::string markup) {
    if (markup == _markup) return;
    _markup = std::move(markup);
    _dirty = true;
}

const TextLayout& RichText::text_layout() const {
    UiSystem* u = ui();
    float scale = u ? u->content_scale() : 1.f;
    float width = autowrap ? size().x : 0;
    if (!_dirty && width == _width && scale == _scale) return _layout;
    _dirty = false;
    _width = width;
    _scale = scale;
    Markup m = parse_markup(_markup);
    auto base_font = font ? font : theme_font();
    int base_size = font_size > 0 ? font_size : theme_font_size();
    glm::vec4 base_color = default_color ? *default_color : theme_color("default_color");
    std::vector<TextSpan> spans;
    for (const MarkupRun& r : m.runs) {
        TextSpan sp;
        sp.style.font = base_font;
        // The theme's font of that name wins, even for "mono"; an unknown name keeps the base
        // font.
        if (!r.font.empty()) {
            if (auto f = find_theme_font(r.font))
                sp.style.font = f;
            else if (r.font == "mono" && u)
                sp.style.font = u->fonts().mono_font();
        }
        sp.style.size = r.font_size > 0 ? r.font_size : base_size;
        sp.style.bold = r.bold;
        sp.style.italic = r.italic;
        sp.style.strike = r.strike;
        sp.style.underline = r.underline;
        sp.style.color = r.has_color ? r.color : base_color;
        if (r.has_bg) sp.style.bg_color = r.bg_color;
        if (!r.image.empty()) {
            if (!u) continue;
            // Icons are requested in device pixels and measured in UI units: size 20 at scale 2
            // asks for 44 pixels and takes 22 units.
            int px = int(std::lround(sp.style.size * 1.1f * scale));
            sp.image_slot = u->icons().get_slot(r.image, px);
            if (sp.image_slot.page < 0) continue;  // a missing icon takes no room
            sp.is_image = true;
            sp.image_size = glm::vec2(float(px) / scale);
            // White replaces the run's text colour on icons.
            sp.style.color = glm::vec4(1);
        } else {
            sp.text = utf8_decode(r.text);
        }
        spans.push_back(std::move(sp));
    }
    TextLayoutOptions opt;
    opt.wrap_width = autowrap && size().x > 0 ? size().x : 0;
    // Left from the markup counts as unset, so h_align then decides.
    opt.align = m.align != HAlign::left ? m.align : h_align;
    opt.clip_width = autowrap ? 0 : size().x;
    opt.pixel_scale = scale;
    _layout = layout_text(spans, opt);
    return _layout;
}

// With autowrap the width is reported as 0, so the text does not hold its container wide. The
// height is that of the text wrapped at the current width, rounded up.
glm::vec2 RichText::minimum_size() const {
    const TextLayout& l = text_layout();
    return {autowrap ? 0.f : std::ceil(l.size.x), fit_content ? std::ceil(l.size.y) : 0.f};
}

void RichText::layout_children() {
    // The wrapped height is known only once a width has been assigned, so a new width asks for
    // another layout pass. text_layout() stores that width in _width, so the next pass finds them
    // equal and the requests stop.
    if (autowrap && _width != size().x) {
        text_layout();
        request_relayout();
    }
    Control::layout_children();
}

void RichText::draw(Canvas& cv) {
    // visible_characters is applied while drawing, so revealing text does not rebuild the layout.
    draw_text_effects(cv, text_layout(), glm::vec2(0), glm::vec4(1), outline_size, outline_color,
                      glm::vec4(0), glm::vec2(0), visible_characters);
}

}  // namespace engine::ui
