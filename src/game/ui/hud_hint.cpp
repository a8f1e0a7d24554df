// The HUD's hint banner: one line of advice on masking tape at the top centre for a few
// seconds, kept between the side panels.
#include <algorithm>

#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/utf8.h"
#include "game/ui/hud.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;

void HUD::_build_hint() {
    _hint_panel = _root->make_child<PanelContainer>("Hint");
    auto hs = UITheme::sb_flat(UITheme::MASK, 2, 16, 8);
    hs->shadow_color = glm::vec4(0, 0, 0, 0.25f);
    hs->shadow_size = 3;
    hs->shadow_offset = {1, 3};
    _hint_panel->style = hs;
    _hint_panel->set_anchors(0.5f, 0, 0.5f, 0);
    _hint_panel->grow_h = Grow::both;
    _hint_panel->mouse_filter = MouseFilter::ignore;
    _hint_panel->modulate.a = 0;
    _hint_label = _hint_panel->make_child<Label>();
    _hint_label->autowrap = true;
    _hint_label->h_align = HAlign::center;
    _hint_label->font_color = UITheme::INK;
    _hint_label->font_size = 16;
}

void HUD::hint(const std::string& text, double dur) {
    _hint_label->set_text(text);
    _hint_t = dur;
}

double HUD::hint_alpha() const {
    return _hint_a;
}

void HUD::_update_hint(double dt) {
    if (_hint_t > 0) _hint_t -= dt;
    const double target = _hint_t > 0 ? 1.0 : 0.0;
    const double stepa = dt / 0.4;
    _hint_a =
        _hint_a < target ? std::min(target, _hint_a + stepa) : std::max(target, _hint_a - stepa);
    _hint_panel->modulate.a = float(_hint_a);
    _hint_panel->set_visible(_hint_a > 0.001);
}

void HUD::_layout_hint() {
    const glm::vec2 V = _screen();
    // The hint stays between the side panels.
    float side = 0;
    if (_task_card->is_visible()) side = std::max(side, _task_card->rect().end().x + 16);
    if (_clock_panel->is_visible()) side = std::max(side, _clock_panel->size().x + 30);
    const float room = std::max(220.f, V.x - 2 * side - 32);
    const float w =
        std::min({8.f * float(utf8_length(_hint_label->text())) + 10.f, 0.7f * V.x, room});
    _hint_label->set_custom_minimum_size({w, 0});
    _hint_panel->set_offsets(-w / 2 - 16, 16, w / 2 + 16, 16);
}

}  // namespace game
