// The HUD's toasts: short paper notes stacked at the top right, coloured by kind, fading by
// themselves on the frame clock (also during a pause).
#include <algorithm>

#include "engine/core/random.h"
#include "engine/ui/containers.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

void HUD::_build_toasts() {
    _toasts_box = _root->make_child<VBox>("Toasts");
    _toasts_box->separation = 6;
    // Only the corner is fixed here. The distance from it is set each frame by _update_toasts,
    // since it depends on the mobile layout.
    _toasts_box->set_anchors(1, 0, 1, 0);
    _toasts_box->grow_h = Grow::begin;
    _toasts_box->mouse_filter = MouseFilter::ignore;
}

// Adds a note to the box and a matching entry to _toast_list, which drives its life. Kinds other
// than "bad" and "good" get the tape-coloured edge.
void HUD::toast(const std::string& text, const std::string& kind) {
    if (text.empty()) return;
    const glm::vec2 V = _screen();
    glm::vec4 edge = kind == "bad"    ? UITheme::RED
                     : kind == "good" ? UITheme::GREEN
                                      : darkened(UITheme::TAPE, 0.2f);
    auto* note = _toasts_box->make_child<PanelContainer>("Toast");
    note->style = note_box(edge, 12, 8);
    note->mouse_filter = MouseFilter::ignore;
    note->size_flags_h = size_flags::SHRINK_END;
    note->pivot_follows_center = true;
    note->set_rotation_degrees(float(_theme.rng().range(-1.6, 1.6)));
    // Starts invisible; _update_toasts raises the alpha from the next update on.
    note->modulate.a = 0;
    auto* l = note->make_child<Label>(text);
    l->autowrap = true;
    l->font_color = UITheme::INK;
    l->font_size = 15;
    auto f = _theme.ui().fonts().default_font();
    float one_line = f ? text_width(f, text, 15, _theme.ui().content_scale()) + 2 : 380.f;
    // A short text keeps its own width and a long one wraps: 500 on a screen 1280 wide gives the
    // least of 502, 380 and 576, so 380.
    l->set_custom_minimum_size({std::min({one_line, 380.f, 0.45f * V.x}), 0});
    // The box owns the note. The list holds only a weak reference, so each use must check that the
    // note still exists.
    _toast_list.push_back({engine::WeakRef<Control>(note), 0, kind == "bad" ? 4.2 : 3.2});
    // Over the limit the oldest note goes at once, without its fade.
    while (_toast_list.size() > TOAST_MAX) {
        if (Control* c = _toast_list.front().node.get()) {
            auto gone = _toasts_box->detach_child(c);
            (void)gone;
        }
        _toast_list.erase(_toast_list.begin());
    }
    if (kind == "bad" && _sound) _sound->play("notify");
}

void HUD::_update_toasts(double dt) {
    _toasts_box->set_offsets(-14, _mobile() ? 175 : 110, -14, _mobile() ? 175 : 110);
    for (size_t i = 0; i < _toast_list.size();) {
        Toast& t = _toast_list[i];
        Control* c = t.node.get();
        t.age += dt;
        // Fade in, stay and fade out: 4.95 s in all for a bad toast, 3.95 s for the others.
        const double end = 0.3 + t.stay + 0.45;
        if (!c || t.age >= end) {
            if (c) {
                auto gone = _toasts_box->detach_child(c);
                (void)gone;
            }
            _toast_list.erase(_toast_list.begin() + long(i));
            // The erase has moved the next toast to index i, so i must not advance here.
            continue;
        }
        // Rises over 0.3 s, stays at 1, then falls over 0.45 s. With a stay of 3.2, an age of
        // 3.725 gives 1 - 0.225 / 0.45 = 0.5.
        double a = t.age < 0.3            ? t.age / 0.3
                   : t.age < 0.3 + t.stay ? 1.0
                                          : 1.0 - (t.age - 0.3 - t.stay) / 0.45;
        c->modulate.a = float(std::clamp(a, 0.0, 1.0));
        ++i;
    }
}

size_t HUD::toast_count() const {
    return _toast_list.size();
}

// Oldest first. Entries whose note is already gone are skipped, so this can be shorter than
// toast_count until the next update.
std::vector<std::string> HUD::toast_texts() const {
    std::vector<std::string> out;
    for (auto& t : _toast_list)
        if (Control* c = t.node.get())
            if (auto* l = c->find_child_of_type<Label>()) out.push_back(l->text());
    return out;
}

}  // namespace game
