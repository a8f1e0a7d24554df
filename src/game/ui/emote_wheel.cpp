/*
 * Shows a ring of emote buttons and turns a click or a key press into an emote sent through the
 * network interface. Both ways end in choose(), which closes the wheel before sending. While open,
 * the wheel holds the shared typing flag and frees the mouse; close() works out both again from
 * the menu and game state, so each successful open() needs its close(). The widgets are built once
 * in the constructor and afterwards merely shown or hidden.
 */
#include "game/ui/emote_wheel.h"

#include <SDL2/SDL_keycode.h>

#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_event.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/player/emotes.h"
#include "game/ui/hud.h"
#include "game/ui/menu.h"
#include "game/ui/ui_theme.h"

namespace game {

using engine::json;
using namespace engine::ui;

namespace {

// The full-screen root: takes the mouse, and a press beside the buttons closes the wheel.
class WheelRoot : public Control {
public:
    explicit WheelRoot(std::function<void()> on_press)
        : Control("WheelRoot"), _on_press(std::move(on_press)) {
        mouse_filter = MouseFilter::stop;
    }
    // Every event that reaches the root is reported as handled, including releases and motion, so
    // none of them passes on to what lies below the wheel.
    bool gui_input(const UiEvent& e) override {
        const bool press = (e.type == UiEvent::Type::mouse_button && e.down) ||
                           (e.type == UiEvent::Type::touch && e.down);
        if (press && _on_press) _on_press();
        return true;
    }

private:
    std::function<void()> _on_press;
};

Label* place_label(Control& parent, const std::string& text, int size, Rect r, HAlign h) {
    auto* l = parent.make_child<Label>(text);
    l->font_size = size;
    l->h_align = h;
    // Labels let the mouse through, so a click on an icon or key caption still reaches its button.
    l->mouse_filter = MouseFilter::ignore;
    l->set_position(r.pos);
    l->set_size(r.size);
    return l;
}

}  // namespace

// Entry 0 sits at the top and the rest follow clockwise on an ellipse. With 12 entries, entry 0 is
// at (0, -235) and entry 3 at (300, 0). The test for n = 0 prevents a division by zero.
glm::vec2 EmoteWheel::button_offset(size_t i, size_t n) {
    if (n == 0) return glm::vec2(0);
    const double a = -M_PI / 2 + 2 * M_PI * double(i) / double(n);
    return {float(300 * std::cos(a)), float(235 * std::sin(a))};
}

EmoteWheel::EmoteWheel(const OverlayDeps& d) : UiLayer(d.ui, LAYER, "EmoteWheel"), _d(d) {
    set_pause_mode(engine::PauseMode::always);
    auto* rc = add_child(std::make_unique<WheelRoot>([this] { close(); }));
    rc->set_anchor_preset(LayoutPreset::full_rect);
    auto* dim = rc->make_child<Panel>("Dim");
    dim->set_anchor_preset(LayoutPreset::full_rect);
    dim->style = UITheme::sb_flat({0, 0, 0, 0.25f}, 0, 0, 0);
    // The dimming panel covers the whole screen; if it took the mouse, presses beside the buttons
    // would not get to the root and close the wheel.
    dim->mouse_filter = MouseFilter::ignore;
    auto* core = rc->make_child<Panel>("Core");
    core->style = UITheme::sb_flat({0.08f, 0.09f, 0.11f, 0.8f}, 45, 0, 0);
    core->mouse_filter = MouseFilter::ignore;
    core->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    core->set_offsets(-45, -45, 45, 45);
    auto* b = place_label(*core, "B", 30, {{0, 0}, {90, 90}}, HAlign::center);
    b->v_align = VAlign::center;
    b->font_color = glm::vec4(1);

    const auto normal =
        UITheme::sb_flat({0.1f, 0.11f, 0.14f, 0.86f}, 14, 3, 0, 1, {1, 1, 1, 0.12f});
    const auto lit = UITheme::sb_flat({0.93f, 0.62f, 0.2f, 0.92f}, 14, 3, 0, 1, {1, 1, 1, 0.12f});
    for (auto* s : {normal.get(), lit.get()}) s->content_margin.y = 44;
    // The smaller count keeps KEYS and CAPTIONS within bounds if the emote list grows, and a
    // shorter list spreads evenly over the ring.
    const size_t n = std::min(Emotes::LIST.size(), KEYS.size());
    for (size_t i = 0; i < n; ++i) {
        const auto& e = Emotes::LIST[i];
        // The label is the button's own caption, pushed into its lower part by the style.
        auto* btn = rc->make_child<Button>(e.label);
        btn->font_size = 14;
        btn->tooltip_text = e.label;
        for (const char* c : {"font_color", "font_hover_color", "font_pressed_color",
                              "font_hover_pressed_color", "font_disabled_color"})
            btn->overrides()->set_color("Button", c, glm::vec4(1));
        btn->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
        btn->grow_h = Grow::both;  // a caption wider than the button keeps it on its place
        const glm::vec2 c = button_offset(i, n);
        // Half sizes of a 124 by 84 button; the icon label below uses the same width of 124 and
        // has to change with it.
        btn->set_offsets(c.x - 62, c.y - 42, c.x + 62, c.y + 42);
        UITheme::set_button_styles(*btn, {{"normal", normal},
                                          {"hover", lit},
                                          {"pressed", lit},
                                          {"hover_pressed", lit},
                                          {"disabled", normal},
                                          {"focus", UITheme::sb_flat({0, 0, 0, 0}, 14, 0, 0)}});
        btn->focus_mode = FocusMode::none;
        btn->set_name(std::string("Emote_") + e.id);
        auto* icon = place_label(*btn, e.icon, 30, {{0, 4}, {124, 40}}, HAlign::center);
        icon->v_align = VAlign::center;
        auto* key = place_label(*btn, CAPTIONS[i], 11, {{8, 4}, {20, 14}}, HAlign::left);
        key->font_color = glm::vec4(1, 1, 1, 0.5f);
        const std::string id = e.id;
        btn->pressed.connect(this, [this, id] { choose(id); });
    }
    visible = false;
}

bool EmoteWheel::open() {
    Game& g = _d.game;
    // Since opening sets the typing flag itself, the test for it also refuses when some other
    // input already holds the keyboard.
    auto* hud = g.get<HUD>(Slot::hud);
    if (_opened || g.state != GameState::playing || !_d.net.mp() || _d.inp.typing ||
        (hud && hud->inv_open()))
        return false;
    _opened = true;
    visible = true;
    _d.inp.typing = true;
    _d.inp.clear();
    if (_d.capture_mouse) _d.capture_mouse(false);
    return true;
}

void EmoteWheel::close() {
    // Without this guard, a close() on a wheel that is not open would overwrite a typing flag set
    // by someone else.
    if (!_opened) return;
    _opened = false;
    visible = false;
    auto* menu = _d.game.get<Menu>(Slot::menu);
    // A visible menu keeps the typing flag up, and the mouse is then left free for it below.
    _d.inp.typing = menu && menu->visible;
    _d.inp.clear();
    if (_d.game.state == GameState::playing && !_d.inp.typing && _d.capture_mouse)
        _d.capture_mouse(true);
}

void EmoteWheel::toggle() {
    if (_opened)
        close();
    else
        open();
}

void EmoteWheel::choose(const std::string& id) {
    // Closing first gives back input and mouse before the emote goes out; on a closed wheel it
    // does nothing.
    close();
    _last = id;
    _d.net.emote(id);
}

bool EmoteWheel::key_hook(const engine::InputEvent& ev) {
    // Ignoring repeats keeps a held B from opening and closing the wheel over and over.
    if (ev.type != engine::InputEvent::Type::key || !ev.down || ev.repeat) return false;
    if (_opened) {
        if (ev.code == "KeyB" || ev.keycode == SDLK_ESCAPE) return close(), true;
        // Keys are compared by position in the list: "Digit0" at index 9 plays the tenth entry. A
        // key without an entry falls through as not handled.
        for (size_t i = 0; i < KEYS.size() && i < Emotes::LIST.size(); ++i)
            if (ev.code == KEYS[i]) return choose(Emotes::LIST[i].id), true;
        return false;
    }
    // The press counts as handled even if open() refuses, as it does while the inventory is open.
    if (ev.code == "KeyB" && _d.game.state == GameState::playing && _d.net.in_game() &&
        !_d.inp.typing)
        return open(), true;
    return false;
}

json EmoteWheel::dump() const {
    // "last" stays empty until the first choice and keeps its value when the wheel is closed
    // without one.
    return {{"open", _opened}, {"last", _last}};
}

}  // namespace game
