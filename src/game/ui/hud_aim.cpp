// What the HUD shows round the crosshair: the crosshair itself, the prompts of what is under
// it, and the kick's charge.
#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/containers.h"
#include "engine/ui/draw_area.h"
#include "engine/ui/markup.h"
#include "engine/ui/rich_text.h"
#include "game/core/game.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

// Builds the crosshair, the prompt list and the kick bar under the HUD's root, then refreshes the
// last two from the HUD's source. The crosshair has no update method: its draw callback reads
// _charging and the source whenever it is drawn, and copes with there being no source. The two
// update methods need a source and the widgets built beforehand. Between calls _prompts_shown
// remembers the entries the pills were built from, while prompt_texts reads the pills themselves.
void HUD::_build_aim() {
    _crosshair = _root->make_child<DrawArea>("Crosshair");
    _crosshair->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _crosshair->set_offsets(-12, -12, 12, 12);
    _crosshair->on_draw = [this](Canvas& cv, DrawArea&) {
        // The area reaches 12 units each way from the screen's centre, so its own middle is (12,
        // 12); the two must change together.
        const glm::vec2 c(12, 12);
        const bool target = _src && _src->has_target();
        // Charging wins over a target. In all three looks a dark shape goes down first, a little
        // wider or larger, so that its rim keeps the mark visible on a bright scene.
        if (_charging) {
            cv.draw_ring(c, 3.f * 2.2f, 1.6f, glm::vec4(0, 0, 0, 0.35f));
            cv.draw_ring(c, 3.f * 2.2f, 1.2f, hex_color("#ffd23a"));
        } else if (target) {
            cv.draw_circle(c, 3.f * 1.8f + 1, glm::vec4(0, 0, 0, 0.35f));
            cv.draw_circle(c, 3.f * 1.8f, ACC);
        } else {
            cv.draw_circle(c, 3.f + 1, glm::vec4(0, 0, 0, 0.35f));
            cv.draw_circle(c, 3.f, glm::vec4(1));
        }
    };

    _prompt_list = _root->make_child<VBox>("Prompts");
    _prompt_list->separation = 4;
    _prompt_list->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _prompt_list->set_offsets(0, 30, 0, 30);
    _prompt_list->grow_h = Grow::both;
    _prompt_list->mouse_filter = MouseFilter::ignore;
}

void HUD::_build_kick_bar() {
    _kick_bar = _root->make_child<ProgressBar>("KickBar");
    _kick_bar->min = 0, _kick_bar->max = 1;
    _kick_bar->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    // The bar is 80 by 5 units and ends 21 below the centre, clear of the prompts, which start at
    // 30.
    _kick_bar->set_offsets(-40, 16, 40, 21);
    _kick_bar->fill_color = ACC;
    _kick_bar->overrides()->set_stylebox("ProgressBar", "background",
                                         UITheme::sb_flat(glm::vec4(0, 0, 0, 0.5f), 2, 0, 0));
    _kick_bar->overrides()->set_stylebox("ProgressBar", "fill", UITheme::sb_flat(ACC, 2, 0, 0));
    _kick_bar->hide();
}

void HUD::_update_kick_bar() {
    const double c = _src->kick_charge();
    // A negative charge means there is none to show; 0 already shows the bar, still empty.
    _kick_bar->set_visible(c >= 0 && _game.state == GameState::playing);
    _kick_bar->value = float(std::max(0.0, c));
}

void HUD::_update_prompts() {
    // Read every frame, shown only while playing, and built again only when they change (pills
    // coming and going every frame kept the scene's lists in rebuild). Nothing under the
    // crosshair can be used while the pockets are open over it.
    std::vector<PromptEntry> prompts;
    if (_game.state == GameState::playing && !_inv_open) prompts = _src->prompts();
    if (prompts == _prompts_shown) return;
    _prompts_shown = prompts;
    // Taking child 0 until none is left avoids indexing into a list that shrinks. With no prompts
    // the list simply stays empty.
    while (_prompt_list->child_count() > 0) {
        auto gone = _prompt_list->detach_child(_prompt_list->child(0));
        (void)gone;
    }
    for (const PromptEntry& p : prompts) {
        auto* pill = _prompt_list->make_child<PanelContainer>("Pill");
        pill->style = UITheme::sb_flat(glm::vec4(0, 0, 0, 0.45f), 4, 6, 3);
        pill->size_flags_h = size_flags::SHRINK_CENTER;
        pill->mouse_filter = MouseFilter::ignore;
        auto* r = pill->make_child<RichText>();
        r->autowrap = false;
        r->default_color = glm::vec4(1);
        r->font_size = 15;
        std::string m;
        // Key and text are escaped because they go into markup, where a "[" of theirs could be
        // read as a tag. An entry without a key gets no chip.
        if (!p.k.empty()) m = "[bgcolor=#e9c46a40][b] " + escape_markup(p.k) + " [/b][/bgcolor] ";
        m += escape_markup(p.t);
        r->set_text(m);
    }
}

std::vector<std::string> HUD::prompt_texts() const {
    std::vector<std::string> out;
    for_each_child_control(*_prompt_list, [&](Control& c) {
        if (auto* r = c.find_child_of_type<RichText>()) out.push_back(r->plain_text());
    });
    return out;
}

}  // namespace game
