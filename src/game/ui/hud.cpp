#include "game/ui/hud.h"

#include "engine/ui/containers.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/settings.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;

HUD::HUD(UiSystem& ui, UITheme& theme, Deps deps)
    : UiLayer(ui, LAYER, "HUD"),
      _theme(theme),
      _game(deps.game),
      _i18n(deps.i18n),
      _sound(deps.sound),
      _settings(deps.settings),
      _src(deps.source) {
    set_pause_mode(engine::PauseMode::always);
    _build();
}

HUD::~HUD() = default;

std::string HUD::_t(const std::string& key) const {
    return _i18n.ts(key);
}
std::vector<std::string> HUD::_t_list(const std::string& key) const {
    return _i18n.t_list(key);
}

glm::vec2 HUD::_screen() const {
    glm::vec2 s = size();
    if (s.x <= 0 || s.y <= 0)
        if (UiSystem* u = ui_system()) s = u->interface_size();
    return s;
}

bool HUD::_mobile() const {
    return _settings && _settings->is_mobile_mode();
}

// The widgets are made in their drawing order, bottom to top; bubbles are added above them
// as they come, and the help panel is raised to the top whenever it opens.
void HUD::_build() {
    _root = make_child<Control>("Root");
    _root->set_anchor_preset(LayoutPreset::full_rect);
    _root->mouse_filter = MouseFilter::ignore;

    _build_vignettes();
    _build_aim();        // crosshair, prompt list
    _build_task_card();  // task card, clock panel
    _build_bars();
    _build_pockets();  // held-item label, caption, hotbar, inventory panel
    _build_toasts();
    _build_subtitles();  // panel, Next button
    _build_hint();
    _build_click_notice();
    _build_kick_bar();
    _build_drive_status();
    _build_help();
    _build_death();

    render_inventory();
}

void HUD::step(double real_dt) {
    const double dt = _game.state == GameState::paused ? 0.0 : real_dt;
    const GameState st = _game.state;
    const bool shown =
        st == GameState::playing || st == GameState::paused || st == GameState::cutscene;
    _root->set_visible(shown);
    _update_subtitles(dt);
    _update_bubbles(dt);
    _update_toasts(real_dt);
    if (!_src || !_src->has_player()) {
        _layout_centred();
        return;
    }
    _update_kick_bar();
    _update_prompts();
    _update_bars();
    _update_pockets(dt);
    _update_task_card(dt);
    if (_current && _src->space_pressed() && !_src->is_driving()) skip_say();
    _update_vignettes(dt);
    _update_hint(dt);
    _layout_centred();
}

void HUD::_layout_centred() {
    _layout_hint();
    _update_click_notice();
    _update_drive_status();
}

}  // namespace game
