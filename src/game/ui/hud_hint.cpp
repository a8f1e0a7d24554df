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
    float w = std::min({8.f * float(utf8_length(_hint_label->text())) + 10.f, 0.7f * V.x, room});
    // And clear of the lines other layers of this order write along the top edge (the truck's
    // radio while it is driven): the banner moves aside from the centre, and narrows only when
    // the room beside them is too small.
    float dx = 0;
    const float top = 16, bottom = top + std::max(_hint_panel->size().y, 40.f);
    const auto [lo, hi] = _top_band_free(top, bottom, V);
    if (lo > 0 || hi < V.x) {
        const float min_left = lo > 0 ? lo + HINT_GAP : 14.f;
        const float max_right = hi < V.x ? hi - HINT_GAP : V.x - 14.f;
        float left = V.x / 2 - w / 2 - 16, right = V.x / 2 + w / 2 + 16;
        if (left < min_left) right += min_left - left, left = min_left;
        if (right > max_right)
            left = std::max(min_left, left - (right - max_right)), right = max_right;
        w = std::max(120.f, right - left - 32);
        dx = (left + right) / 2 - V.x / 2;
    }
    _hint_label->set_custom_minimum_size({w, 0});
    _hint_panel->set_offsets(dx - w / 2 - 16, top, dx + w / 2 + 16, top);
}

std::pair<float, float> HUD::_top_band_free(float top, float bottom, glm::vec2 V) {
    float lo = 0, hi = V.x;
    UiSystem* u = ui_system();
    if (!u) return {lo, hi};
    for (UiLayer* layer : u->layers_in_order()) {
        if (layer == this || !layer->visible || layer->index() != LAYER) continue;
        for (auto& child : layer->children()) {
            auto* l = dynamic_cast<Label*>(child.get());
            if (!l || !l->is_visible() || l->text().empty() || l->modulate.a <= 0.01f) continue;
            const Rect r = l->global_rect();
            if (r.pos.y >= bottom || r.end().y <= top) continue;
            // A line starting in the left half holds the screen up to its right edge; one in
            // the right half from its left edge.
            if (r.pos.x + r.size.x / 2 < V.x / 2)
                lo = std::max(lo, r.end().x);
            else
                hi = std::min(hi, r.pos.x);
        }
    }
    return {lo, hi};
}

}  // namespace game
