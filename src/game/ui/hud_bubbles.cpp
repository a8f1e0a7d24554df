// The HUD's bubbles: speech floating above a point of the 3D world (a resident, the client,
// another player, a car), drifting up and fading out.
#include <algorithm>

#include "engine/ui/containers.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

// Keeps a list of speech bubbles, each a panel under the HUD's root with a function giving its
// place in the world. Both bubble overloads end in the same record, the fixed point being wrapped
// in a function. _update_bubbles then ages the records, projects their points to the screen, fades
// the panels and drops those that are over. The records hold weak references, so a panel is
// checked before it is used.
void HUD::bubble(const std::string& text, glm::vec3 pos, double dur, const std::string& key) {
    bubble(
        text, [pos]() -> std::optional<glm::vec3> { return pos; }, dur, key);
}

void HUD::bubble(const std::string& text, std::function<std::optional<glm::vec3>()> pos, double dur,
                 const std::string& key) {
    if (text.empty() || !pos) return;
    // An older bubble with the same key is not removed but moved on to its last 0.3 seconds, to
    // fade as the new one appears: with a duration of 4 and an age of 1 it jumps to 3.7. An empty
    // key replaces nothing.
    if (!key.empty())
        for (auto& b : _bubbles)
            if (b.key == key) b.t = std::max(b.t, b.dur - 0.3);
    auto* panel = _root->make_child<PanelContainer>("Bubble");
    panel->style = UITheme::sb_flat(glm::vec4(0.1f, 0.09f, 0.08f, 0.8f), 10, 12, 7);
    panel->mouse_filter = MouseFilter::ignore;
    panel->modulate.a = 0;
    // Hidden until _update_bubbles has found its place on the screen.
    panel->hide();
    auto* l = panel->make_child<Label>(text);
    l->autowrap = true;
    l->h_align = HAlign::center;
    l->font_color = glm::vec4(1);
    l->font_size = 15;
    auto f = _theme.ui().fonts().default_font();
    // As wide as the text up to 260 units, where it wraps; without a font it takes the full 260.
    // The 15 must match the label's font size.
    l->set_custom_minimum_size(
        {std::min(f ? text_width(f, text, 15, _theme.ui().content_scale()) + 2 : 260.f, 260.f), 0});
    _bubbles.push_back({engine::WeakRef<Control>(panel), std::move(pos), dur, 0, 0, key, text});
}

engine::json HUD::bubble_list() const {
    engine::json out = engine::json::array();
    for (const Bubble& b : _bubbles) out.push_back({{"key", b.key}, {"text", b.text}});
    return out;
}

void HUD::_clear_bubbles() {
    for (auto& b : _bubbles)
        if (Control* c = b.node.get()) c->queue_free(), c->hide();
    _bubbles.clear();
}

void HUD::_update_bubbles(double dt) {
    UiSystem* u = ui_system();
    const glm::vec2 V = _screen();
    // The index moves on only past a bubble that stays, since erasing shifts the next one into its
    // place.
    for (size_t i = 0; i < _bubbles.size();) {
        Bubble& b = _bubbles[i];
        Control* c = b.node.get();
        b.t += dt;
        std::optional<glm::vec3> p = c ? b.pos() : std::nullopt;
        if (!c || !p || b.t > b.dur) {
            if (c) c->queue_free(), c->hide();
            _bubbles.erase(_bubbles.begin() + long(i));
            continue;
        }
        bool on = false;
        if (u && u->projector()) {
            // The point starts 0.35 above the speaker and climbs 0.12 a second, reaching 0.59
            // after two seconds.
            glm::vec3 anchor = *p + glm::vec3(0, 0.35 + 0.12 * b.t, 0);
            if (auto px = u->projector()(anchor)) {
                glm::vec2 s = *px / u->content_scale();
                // A tenth of the screen is allowed beyond each edge, so a bubble does not vanish
                // the moment its point leaves the view.
                if (s.x >= -0.1f * V.x && s.x <= 1.1f * V.x && s.y >= -0.1f * V.y &&
                    s.y <= 1.1f * V.y) {
                    on = true;
                    glm::vec2 sz = c->combined_minimum_size();
                    c->set_position(glm::round(glm::vec2(s.x - sz.x / 2, s.y - 7 - sz.y)));
                }
            }
        }
        // Alpha moves in a straight line over 0.3 seconds, also while the bubble is off the
        // screen.
        const double target = b.t > b.dur - 0.3 ? 0.0 : 1.0;
        const double st = dt / 0.3;
        b.alpha =
            b.alpha < target ? std::min(target, b.alpha + st) : std::max(target, b.alpha - st);
        c->modulate.a = float(b.alpha);
        c->set_visible(on);
        ++i;
    }
}

}  // namespace game
