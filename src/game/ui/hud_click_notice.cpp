// The HUD's click-to-play notice: asks for a click while the pointer is free in play and
// nothing else holds the screen.
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/modal_layer.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

void HUD::_build_click_notice() {
    _click_notice = _root->make_child<PanelContainer>("ClickToPlay");
    _click_notice->style = dark_panel(18, 10);
    _click_notice->mouse_filter = MouseFilter::ignore;
    _click_notice->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _click_notice->set_offsets(0, -120, 0, -120);
    _click_notice->grow_h = Grow::both;
    _click_notice->grow_v = Grow::begin;
    auto* l = _click_notice->make_child<Label>(_t("hud.clickToLock"));
    white_label(*l, 18);
    _click_notice->hide();
}

void HUD::_update_click_notice() {
    const bool playing = _game.state == GameState::playing;
    const bool alive = _src && _src->has_player() && !_src->is_dead();
    _click_notice->set_visible(playing && _src && !_src->mouse_captured() && !_inv_open && alive &&
                               !_screen_held());
}

bool HUD::click_notice_shown() const {
    return _click_notice->is_visible();
}

bool HUD::_screen_held() {
    UiSystem* u = ui_system();
    if (!u) return false;
    // The pointer is free for the wheel, the chat's field or a menu (a network game's pause
    // runs on under it): a click there goes to them, not into the game.
    for (UiLayer* layer : u->layers_in_order())
        if (auto* m = dynamic_cast<const ModalLayer*>(layer);
            m && layer->visible && m->holds_screen())
            return true;
    return false;
}

}  // namespace game
