#pragma once
// Styling helpers shared by the HUD's files.
#include <memory>
#include <string>

#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/utf8.h"
#include "game/ui/ui_theme.h"

namespace game::hud_impl {

inline const glm::vec4 ACC = engine::ui::hex_color("#e9c46a");
inline const glm::vec4 LCD_INK = engine::ui::hex_color("#1f2a14");

// The translucent dark panel.
inline engine::ui::StyleBoxRef dark_panel(float mx = 14, float my = 10, float alpha = 0.78f) {
    return UITheme::sb_flat(glm::vec4(0.08f, 0.07f, 0.06f, alpha), 6, mx, my);
}

// The theme's kraft box: kraft with a darker border and a drop shadow.
inline engine::ui::StyleBoxRef kraft_box(float alpha = 1.f, float mx = 12, float my = 8) {
    auto s = UITheme::sb_flat(engine::ui::with_alpha(UITheme::KRAFT, alpha), 4, mx, my, 2,
                              UITheme::KRAFT_D);
    s->shadow_color = glm::vec4(0, 0, 0, 0.3f);
    s->shadow_size = 4;
    s->shadow_offset = {2, 4};
    return s;
}

// A paper note with a coloured edge on its left and a drop shadow.
inline engine::ui::StyleBoxRef note_box(glm::vec4 edge, float mx = 14, float my = 9) {
    auto s = UITheme::sb_flat(UITheme::PAPER, 3, mx, my);
    s->border_width = {5, 0, 0, 0};
    s->border_color = edge;
    s->content_margin = {mx + 5, my, mx, my};
    s->shadow_color = glm::vec4(0, 0, 0, 0.3f);
    s->shadow_size = 4;
    s->shadow_offset = {2, 4};
    return s;
}

// The width a line of text takes on screen, in interface units: laid out at the interface's
// pixel scale as the labels lay it out (glyph advances do not scale exactly with the size), so
// a box sized by it never wraps the line it was sized for. Null font: none.
inline float text_width(const std::shared_ptr<engine::ui::Font>& font, const std::string& text,
                        int size, float pixel_scale, bool bold = false) {
    if (!font || text.empty()) return 0;
    engine::ui::TextStyle st;
    st.font = font;
    st.size = size;
    st.bold = bold;
    engine::ui::TextLayoutOptions opt;
    opt.pixel_scale = pixel_scale > 0 ? pixel_scale : 1.f;
    return engine::ui::layout_plain(engine::ui::utf8_decode(text), st, opt).size.x + 1;
}

// White text with a dark shadow, the HUD's default label look.
inline void white_label(engine::ui::Label& l, int size) {
    l.font_size = size;
    l.font_color = glm::vec4(1);
    l.shadow_color = glm::vec4(0, 0, 0, 0.75f);
    l.shadow_offset = {1, 2};
}

}  // namespace game::hud_impl
