// The HUD's death screen: the whole screen tinted dark red, the title, the cause and a joke.
#include "engine/core/random.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

// Builds the death screen once, hidden, as a full-screen tint with a centred column of title,
// cause and joke. show_death fills in the last two and reveals it, and hide_death hides it again
// with its texts left in place, so _build_death must have run before either. The widgets set here
// to ignore the mouse do not take clicks.
void HUD::_build_death() {
    auto* death = _root->make_child<Panel>("Death");
    death->style = StyleBox::flat(glm::vec4(0.25f, 0.02f, 0.02f, 0.72f));
    death->set_anchor_preset(LayoutPreset::full_rect);
    death->mouse_filter = MouseFilter::ignore;
    _death = death;
    auto* center = death->make_child<CenterContainer>();
    center->set_anchor_preset(LayoutPreset::full_rect);
    center->mouse_filter = MouseFilter::ignore;
    auto* col = center->make_child<VBox>();
    col->separation = 14;
    col->mouse_filter = MouseFilter::ignore;
    auto* title = col->make_child<Label>(_t("death.title"));
    // The theme may have no such font; the label then keeps the one it has.
    if (auto f = _theme.font("stamp")) title->font = f;
    title->font_size = 96;
    title->font_color = hex_color("#e0402f");
    title->shadow_color = glm::vec4(0, 0, 0, 0.6f);
    title->shadow_offset = {3, 4};
    title->h_align = HAlign::center;
    _death_reason = col->make_child<Label>();
    white_label(*_death_reason, 24);
    _death_reason->h_align = HAlign::center;
    if (auto f = _theme.font("marker")) _death_reason->font = f;
    _death_joke = col->make_child<Label>();
    white_label(*_death_joke, 18);
    _death_joke->h_align = HAlign::center;
    _death_joke->font_color = glm::vec4(1, 1, 1, 0.8f);
    _death->hide();
}

void HUD::show_death(const std::string& reason) {
    _death_reason->set_text(reason);
    std::vector<std::string> jokes = _t_list("death.jokes");
    // With no list of jokes the text under the key itself is shown. Otherwise the upper bound is
    // the last index: three jokes give a draw from 0 to 2.
    std::string joke = jokes.empty()
                           ? _t("death.jokes")
                           : jokes[size_t(_theme.rng().range_int(0, int(jokes.size()) - 1))];
    _death_joke->set_text(joke);
    _death->show();
}

void HUD::hide_death() {
    _death->hide();
}

bool HUD::death_shown() const {
    return _death->is_visible();
}

}  // namespace game
