// The HUD's help panel: the controls list in two columns, keys and actions, over the middle of
// the screen.
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

void HUD::_build_help() {
    _help_panel = _root->make_child<PanelContainer>("Help");
    _help_panel->style =
        dark_panel(26, 18, 0.93f);  // nearly opaque: the prompts beneath would show through
    _help_panel->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _help_panel->grow_h = Grow::both;
    _help_panel->grow_v = Grow::both;
    _help_panel->mouse_filter = MouseFilter::ignore;
    auto* col = _help_panel->make_child<VBox>();
    col->separation = 10;
    auto* title = col->make_child<Label>(_t("menu.controls"));
    _theme.heading(*title, 30, ACC);
    title->h_align = HAlign::center;
    auto* grid = col->make_child<GridContainer>(2);
    grid->h_separation = 22;
    grid->v_separation = 4;
    // Each line of the list is "key|action"; a line without "|" has no action, and pieces
    // past the second are not shown.
    std::string list = _t("controls.list");
    size_t start = 0;
    while (start <= list.size()) {
        size_t nl = list.find('\n', start);
        std::string line =
            list.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        size_t bar = line.find('|');
        std::string key = line.substr(0, bar);
        std::string act;
        if (bar != std::string::npos) {
            size_t bar2 = line.find('|', bar + 1);
            act = line.substr(bar + 1,
                              bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1);
        }
        _controls.emplace_back(key, act);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    for (auto& [k, a] : _controls) {
        auto* kl = grid->make_child<Label>(k);
        white_label(*kl, 15);
        kl->font_color = ACC;
        kl->h_align = HAlign::right;
        auto* al = grid->make_child<Label>(a);
        white_label(*al, 15);
    }
    _help_panel->hide();
}

void HUD::toggle_help(std::optional<bool> on) {
    const bool open = on ? *on : !_help_panel->is_visible();
    _help_panel->set_visible(open);
    if (open) _root->move_child(_help_panel, _root->child_count() - 1);
}

bool HUD::help_open() const {
    return _help_panel->is_visible();
}

std::string HUD::_controls_text() const {
    std::string out;
    for (size_t i = 0; i < _controls.size(); ++i) {
        if (i) out += '\n';
        out += _controls[i].first;
        if (!_controls[i].second.empty()) out += " — " + _controls[i].second;
    }
    return out;
}

}  // namespace game
