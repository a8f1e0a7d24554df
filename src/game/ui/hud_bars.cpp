// The HUD's bars panel: health and fatigue in a kraft box at the bottom left, blinking when
// low (health) or high (fatigue).
#include <algorithm>
#include <cmath>

#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

// Builds the panel with its two labelled bars, both on a scale of 0 to 100, and later copies the
// source's values into them. _build_bars must run first, since the other two methods use the
// widgets it stores, and _update_bars needs a source as well. The blinking follows the game's
// time, so no timer is kept between calls.
void HUD::_build_bars() {
    _bars_panel = _root->make_child<PanelContainer>("Bars");
    _bars_panel->style = kraft_box(1.f, 12, 8);
    _bars_panel->set_anchors(0, 1, 0, 1);
    _bars_panel->set_offsets(16, -16, 16, -16);
    // Top and bottom share one offset, so the height comes from the content and has to grow
    // upwards to stay on the screen.
    _bars_panel->grow_v = Grow::begin;
    _bars_panel->mouse_filter = MouseFilter::ignore;
    auto* col = _bars_panel->make_child<VBox>();
    col->separation = 3;
    auto bar = [&](const std::string& key, glm::vec4 fill) {
        auto* l = col->make_child<Label>(_t(key));
        l->font_color = UITheme::INK;
        l->font_size = 13;
        if (auto f = _theme.font("marker")) l->font = f;
        auto* b = col->make_child<ProgressBar>();
        b->min = 0, b->max = 100, b->value = 100;
        b->set_custom_minimum_size({200, 10});
        b->overrides()->set_stylebox(
            "ProgressBar", "background",
            UITheme::sb_flat(with_alpha(darkened(UITheme::KRAFT_D, 0.3f), 0.8f), 3, 0, 0));
        b->overrides()->set_stylebox("ProgressBar", "fill", UITheme::sb_flat(fill, 3, 0, 0));
        return b;
    };
    _health_bar = bar("hud.health", hex_color("#c0392b"));
    _fatigue_bar = bar("hud.fatigue", hex_color("#e0b32e"));
    // The helper starts a bar full, which suits health but not fatigue.
    _fatigue_bar->value = 0;
}

void HUD::_update_bars() {
    // Not under the flight's letterbox.
    _bars_panel->set_visible(_game.state != GameState::cutscene);
    const double health = _src->health(), fatigue = _src->fatigue();
    _health_bar->value = float(std::max(0.0, health));
    _fatigue_bar->value = float(fatigue);
    const double gt = _game.time;
    // Above 85 the bar is dim for the first half of each 0.6 seconds: at time 10.3 the remainder
    // is 0.1, so alpha is 0.4; at 10.1 it is 0.5, so alpha is 1. Exactly 85 stays steady.
    _fatigue_bar->modulate.a = fatigue > 85 && std::fmod(gt, 0.6) < 0.3 ? 0.4f : 1.f;
    _health_bar->modulate.a = health < 30 && std::fmod(gt, 0.5) < 0.25 ? 0.4f : 1.f;
}

bool HUD::bars_shown() const {
    return _bars_panel->is_visible();
}

}  // namespace game
