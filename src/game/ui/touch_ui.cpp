/*
 * Turns touches into the key, mouse, stick and look input that the game reads from Inp.
 * handle_touch() gives a finger its role when it goes down (a button, the stick or the look drag),
 * and later events of that finger follow the role. Button presses and look drags act at once,
 * while the stick and the two toggles only change state here that frame_update() turns into a move
 * or held keys. Both entry points refresh the layout first, since hit tests and stick sizes depend
 * on it.
 */
#include "game/ui/touch_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/core/settings.h"

namespace game {

using engine::json;
namespace ui = engine::ui;

namespace {

constexpr float PI = 3.14159265358979f;

// An unset callback counts as false, so without has_player the controls stay inactive, while
// without menu_visible no menu is assumed.
bool call(const std::function<bool()>& fn) {
    return fn ? fn() : false;
}

// Derives the font size from the radius and the caption's length, longer captions getting a
// smaller share. Four letters on a radius of 52.8 give 52.8 * 0.36 = 19.0, so 19; the clamp keeps
// captions on small buttons at 11 or more.
int caption_size(const TouchButton& b) {
    const size_t chars = [&] {
        size_t n = 0;  // UTF-8 code points
        // Continuation bytes look like 10xxxxxx; skipping them counts a Cyrillic letter once, not
        // as its two bytes.
        for (unsigned char ch : b.t)
            if ((ch & 0xC0) != 0x80) ++n;
        return n;
    }();
    const float k = chars <= 2 ? 0.62f : chars <= 5 ? 0.36f : 0.3f;
    return int(std::clamp(b.r * k, 11.0f, 40.0f));
}

}  // namespace

// Takes the touches that land on a shown button, so the interface below never sees them,
// and draws the controls.
class TouchUI::Pad : public ui::Control {
public:
    explicit Pad(TouchUI& owner) : ui::Control("TouchPad"), _owner(owner) {
        mouse_filter = ui::MouseFilter::stop;
    }
    // The pad spans the whole screen, so it must deny the hit outside the shown buttons or it
    // would block everything below it.
    bool has_point(glm::vec2 local) const override {
        return _owner.is_active() && _owner.button_at(local) >= 0;
    }
    // Only swallows the event; the press itself goes through handle_touch().
    bool gui_input(const ui::UiEvent&) override { return true; }
    void draw(ui::Canvas& cv) override { _owner._draw(cv); }

private:
    TouchUI& _owner;
};

TouchUI::TouchUI(ui::UiSystem& system, Deps deps)
    : ui::UiLayer(system, LAYER, "TouchUI"), _d(deps) {
    // The frame step has to run during a pause as well: it is what notices that play has stopped
    // and lets go of the held keys.
    set_pause_mode(engine::PauseMode::always);
    _pad = make_child<Pad>(*this);
    _pad->set_anchor_preset(ui::LayoutPreset::full_rect);
}

TouchUI::~TouchUI() = default;

void TouchUI::enter_tree() {
    // Any change of a setting lays the buttons out again.
    _d.settings.changed.connect(this, [this](const std::string&) { _v.reset(); });
}

float TouchUI::joy_scale(const std::string& size) {
    if (size == "s") return 0.85f;
    if (size == "l") return 1.2f;
    return 1.0f;
}

// R is 44 units on a 720 high screen with joy 1, and everything scales with it. A anchors the
// cluster at the lower right and L the pair at the lower left; `at` offsets in multiples of R, so
// the clusters keep their shape at any size. On 1280 x 720 with joy 1, A is (1185, 615) and "rmb"
// sits at (1185 - 110, 615 + 15.4) = (1075, 630.4).
std::vector<TouchButton> TouchUI::layout_for(glm::vec2 v, float joy, bool left_handed) {
    const float s = v.y / 720.0f * joy;
    const float R = 44.0f * s;
    const glm::vec2 A(v.x - 95.0f * s, v.y - 105.0f * s);
    const glm::vec2 L(70.0f * s, v.y - 250.0f * s);
    auto at = [&](glm::vec2 base, float dx, float dy) { return base + glm::vec2(dx, dy) * R; };
    // "walk" and "drive" buttons may share a place, as "lmb" and "brake" do at A, because
    // is_shown() admits one of these contexts at a time. The ids "run", "crouch", "rmb" and "kick"
    // are compared by name elsewhere in this file.
    std::vector<TouchButton> b = {
        {"lmb", "Рука", A, 1.2f * R, "mouse0", "", "walk"},
        {"rmb", "Удар", at(A, -2.5f, 0.35f), 0.95f * R, "mouse2", "", "walk"},
        {"kick", "Пинок", at(A, -2.0f, -2.15f), 0.95f * R, "hold", "KeyV", "walk"},
        {"jump", "Прыжок", at(A, 0.1f, -2.6f), 0.85f * R, "tap", "Space", "walk"},
        {"use", "E", at(A, -2.6f, -4.4f), 0.8f * R, "tap", "KeyE", "any"},
        {"throw", "Бросок", at(A, 0.1f, -4.75f), 0.8f * R, "tap", "KeyF", "walk"},
        {"drop", "G", at(A, -4.5f, -2.6f), 0.65f * R, "tap", "KeyG", "walk"},
        {"rot", "R", at(A, -4.9f, -0.6f), 0.65f * R, "tap", "KeyR", "walk"},
        {"run", "Бег", L, 0.75f * R, "toggle", "ShiftLeft", "walk"},
        {"crouch", "Присесть", at(L, 2.0f, 0.0f), 0.75f * R, "toggle", "KeyC", "walk"},
        {"brake", "Ручник", A, 1.1f * R, "hold", "Space", "drive"},
        {"horn", "Гудок", at(A, -2.5f, 0.35f), 0.85f * R, "tap", "KeyH", "drive"},
        {"cam", "Камера", at(A, 0.1f, -2.6f), 0.8f * R, "tap", "KeyC", "drive"},
        {"pause", "II", {v.x - 48.0f * s, 130.0f * s}, 0.6f * R, "pause", "", "top"},
        {"inv", "Сумка", {v.x - 128.0f * s, 130.0f * s}, 0.6f * R, "inv", "", "top"},
    };
    // Mirrors the centres only: x = 1185 on a 1280 wide screen becomes 95.
    if (left_handed)
        for (TouchButton& t : b) t.c.x = v.x - t.c.x;
    return b;
}

glm::vec2 TouchUI::_screen() const {
    if (ui::UiSystem* u = ui_system()) return u->interface_size();
    return {1280.0f, 720.0f};
}

// Does nothing while the size is unchanged, so it can run on each touch and frame. layout_for()
// returns the same buttons in the same order whatever the size, which keeps the indices in _bound
// valid when a new layout arrives under a finger.
void TouchUI::_layout_if_needed() {
    const glm::vec2 v = _screen();
    if (_v && *_v == v) return;
    _v = v;
    const float joy = joy_scale(_d.settings.text("joySize", "m"));
    _left = _d.settings.flag("leftHanded", false);
    // The same radius as R in layout_for(); the stick's travel and drawing are measured in it.
    _r = 44.0f * v.y / 720.0f * joy;
    _buttons = layout_for(v, joy, _left);
    _update_captions();
}

// The labels are created on the first layout and afterwards only moved and resized, as the number
// of buttons stays the same. _captions[i] belongs to _buttons[i].
void TouchUI::_update_captions() {
    if (_captions.size() != _buttons.size()) {
        for (ui::Label* l : _captions) l->queue_free();
        _captions.clear();
        for (const TouchButton& b : _buttons) {
            auto* l = _pad->make_child<ui::Label>(b.t, "Caption_" + b.id);
            l->mouse_filter = ui::MouseFilter::ignore;
            l->h_align = ui::HAlign::center;
            l->font_color = glm::vec4(1, 1, 1, 0.92f);
            _captions.push_back(l);
        }
    }
    for (size_t i = 0; i < _buttons.size(); ++i) {
        const TouchButton& b = _buttons[i];
        ui::Label* l = _captions[i];
        const int size = caption_size(b);
        l->font_size = size;
        // The baseline sits 0.35 of the size below the centre: the line box is about 1.3
        // sizes high with the baseline near its 0.95.
        l->set_position({b.c.x - b.r * 1.5f, b.c.y + 0.35f * size - 0.95f * size});
        // Three radii wide around the centre, so a word wider than its circle still has room.
        l->set_size({b.r * 3.0f, 1.3f * size});
    }
}

bool TouchUI::is_active() const {
    return _d.game.state == GameState::playing && call(_d.has_player) && !call(_d.menu_visible);
}

// The order of the tests matters. "top" comes before the inventory check, so the "inv" button
// stays available to close the panel; "any" comes after it and is hidden with the rest while the
// panel is open, but shows both on foot and in a car.
bool TouchUI::is_shown(const TouchButton& b) const {
    if (!is_active()) return false;
    if (b.ctx == "top") return true;
    if (call(_d.inv_open)) return false;
    if (b.ctx == "any") return true;
    const bool driving = call(_d.is_driving);
    return b.ctx == (driving ? "drive" : "walk");
}

// The reach is 15% beyond the drawn circle: a radius of 52.8 takes touches up to 60.7 away. Where
// two reaches overlap, the earlier button in the layout wins, not the nearer one.
int TouchUI::button_at(glm::vec2 p) const {
    for (size_t i = 0; i < _buttons.size(); ++i) {
        const TouchButton& b = _buttons[i];
        if (is_shown(b) && glm::length(p - b.c) <= 1.15f * b.r) return int(i);
    }
    return -1;
}

// Only a down on a button returns true; the stick, the look and all moves and ups return false,
// even for a finger bound to a button.
bool TouchUI::handle_touch(const engine::InputEvent& ev) {
    if (ev.type != engine::InputEvent::Type::touch) return false;
    _layout_if_needed();
    if (!is_active()) {
        if (_was_active) _release_all();
        return false;
    }
    _was_active = true;
    const float scale = ui_system() ? ui_system()->content_scale() : 1.0f;
    // Events come in window pixels and the layout is in interface units: with a content scale of
    // 2, pixel 200 is unit 100.
    const glm::vec2 p = ev.position / scale;
    const int i = ev.finger;
    using Phase = engine::InputEvent::TouchPhase;
    if (ev.phase == Phase::down) {
        if (_bound.count(i)) _release(_bound[i]), _bound.erase(i);  // a lost up: start over
        if (int b = button_at(p); b >= 0) {
            _bound[i] = b;
            _press(b);
            return true;
        }
        if (call(_d.inv_open)) return false;  // the inventory panel's slots take it
        // On a 1280 wide screen the stick side is x < 576, or x > 704 when left-handed. A finger
        // landing there while the stick is taken becomes the look finger if that role is free.
        const bool stick_side = _left ? p.x > 0.55f * _v->x : p.x < 0.45f * _v->x;
        if (stick_side && !_joy_finger) {
            _joy_finger = i;
            // The stick floats: its centre is wherever the finger lands.
            _joy_center = p;
            _joy_vec = glm::vec2(0.0f);
        } else if (!_look_finger) {
            _look_finger = i;
            _look_last = p;
        }
        return false;
    }
    if (ev.phase == Phase::up) {
        if (auto it = _bound.find(i); it != _bound.end()) {
            _release(it->second);
            _bound.erase(it);
        }
        if (_joy_finger == i) {
            _joy_finger.reset();
            _joy_vec = glm::vec2(0.0f);
        }
        if (_look_finger == i) _look_finger.reset();
        return false;
    }
    // A move: only the stick and the look follow; a finger that slid off a button keeps it.
    if (_joy_finger == i) {
        // Full travel is 1.4 base radii, 61.6 units for a radius of 44; the vector is in shares of
        // that.
        glm::vec2 v = (p - _joy_center) / (1.4f * _r);
        const float len = glm::length(v);
        if (len > 1.0f) {
            // Past full travel the centre follows by half the overshoot, so a finger that turns
            // back needs less way to reverse the stick. At len = 2 the centre moves by a quarter
            // of the distance, half a travel, and the vector is cut to length 1.
            _joy_center += (p - _joy_center) * (1.0f - 1.0f / len) * 0.5f;
            v /= len;
        }
        _joy_vec = v;
    } else if (_look_finger == i) {
        // Added up, not assigned, so several moves within one frame all count.
        _d.inp.analog.look +=
            (p - _look_last) * float(_d.settings.number("touchSens", 1.0)) * LOOK_K;
        _look_last = p;
    }
    return false;
}

// "tap" is complete at once, while "hold" and the mouse actions need _release() to end them. A
// toggle only flips its flag; frame_update() holds the key for it.
void TouchUI::_press(int index) {
    const TouchButton& b = _buttons[size_t(index)];
    if (b.act == "tap") {
        _d.inp.tap(b.key);
    } else if (b.act == "hold") {
        _d.inp.tap(b.key);
        _d.inp.hold(b.key, true);
    } else if (b.act == "mouse0") {
        _d.inp.tap_mouse(0, true);
    } else if (b.act == "mouse2") {
        _d.inp.tap_mouse(2, true);
    } else if (b.act == "toggle") {
        bool& t = b.id == "run" ? _run_toggle : _crouch_toggle;
        t = !t;
    } else if (b.act == "pause") {
        if (_d.pause) _d.pause();
    } else if (b.act == "inv") {
        if (_d.toggle_inventory) _d.toggle_inventory();
    }
    // No vibration device here: requests are counted.
    if ((b.id == "rmb" || b.id == "kick") && _d.settings.flag("vibration", true)) ++_vibrations;
}

// Ends only what _press() left active; the other actions have nothing to undo.
void TouchUI::_release(int index) {
    const TouchButton& b = _buttons[size_t(index)];
    if (b.act == "hold")
        _d.inp.hold(b.key, false);
    else if (b.act == "mouse0")
        _d.inp.tap_mouse(0, false);
    else if (b.act == "mouse2")
        _d.inp.tap_mouse(2, false);
}

// Runs once when the controls turn inactive, from the frame step or from a touch, whichever
// notices first. The analog move is zeroed here because the inactive frame step returns before
// writing it.
void TouchUI::_release_all() {
    for (auto& [finger, index] : _bound) _release(index);
    _bound.clear();
    _joy_finger.reset();
    _look_finger.reset();
    _joy_vec = glm::vec2(0.0f);
    _d.inp.analog.move = glm::vec2(0.0f);
    // Loops over a copy, since _set_held() erases from _held.
    for (const std::string& k : std::set<std::string>(_held)) _set_held(k, false);
    _was_active = false;
}

// _held records what the frame step itself holds, so it never releases a key that it did not
// press.
void TouchUI::_set_held(const std::string& key, bool on) {
    if (on == (_held.count(key) > 0)) return;  // only on a change
    _d.inp.hold(key, on);
    if (on)
        _held.insert(key);
    else
        _held.erase(key);
}

void TouchUI::frame_update(double) {
    _layout_if_needed();
    const bool active = is_active();
    if (!active) {
        if (_was_active) _release_all();
        _pad->set_visible(false);
        return;
    }
    _was_active = true;
    _pad->set_visible(true);
    for (size_t i = 0; i < _buttons.size() && i < _captions.size(); ++i)
        _captions[i]->set_visible(is_shown(_buttons[i]));
    // Within the dead zone the stick reads zero; beyond it the value is not rescaled, so a push of
    // 0.13 moves by 0.13.
    const glm::vec2 v = glm::length(_joy_vec) <= DEAD ? glm::vec2(0.0f) : _joy_vec;
    if (call(_d.is_driving)) {
        // In a car the stick becomes four keys, and a diagonal push can hold two at once. The
        // analog move is zeroed so that the stick does not act twice, and the keys of the walking
        // toggles are let go; the flags stay, so they take hold again on foot.
        _d.inp.analog.move = glm::vec2(0.0f);
        _set_held("KeyW", v.y < -0.35f);
        _set_held("KeyS", v.y > 0.35f);
        _set_held("KeyA", v.x < -0.3f);
        _set_held("KeyD", v.x > 0.3f);
        _set_held("ShiftLeft", false);
        _set_held("KeyC", false);
    } else {
        // Drops the driving keys that may still be held from the car.
        for (const char* k : {"KeyW", "KeyS", "KeyA", "KeyD"}) _set_held(k, false);
        _d.inp.analog.move = {v.x, -v.y};  // up on the screen is forward
        // Running needs a nearly full push that is also clearly forward: (0.6, -0.75) has length
        // 0.96 and runs, (0.9, -0.4) is as far out but too sideways.
        const bool edge = glm::length(v) >= RUN_EDGE && v.y < -0.5f;
        _set_held("ShiftLeft", _run_toggle || edge);
        _set_held("KeyC", _crouch_toggle);
    }
}

void TouchUI::_draw(ui::Canvas& cv) {
    if (!is_active()) return;
    if (_joy_finger) {
        const float rr = 1.4f * _r;
        cv.draw_circle(_joy_center, rr, {1, 1, 1, 0.1f});
        cv.draw_ring(_joy_center, rr, 2.0f, {1, 1, 1, 0.35f});
        cv.draw_circle(_joy_center + _joy_vec * rr, 0.55f * _r, {1, 1, 1, 0.45f});
    }
    std::set<int> pressed;
    for (auto& [finger, index] : _bound) pressed.insert(index);
    for (size_t i = 0; i < _buttons.size(); ++i) {
        const TouchButton& b = _buttons[i];
        if (!is_shown(b)) continue;
        // Toggles stay lit after the finger has left, as long as their flag is set.
        const bool on = pressed.count(int(i)) || (b.id == "run" && _run_toggle) ||
                        (b.id == "crouch" && _crouch_toggle);
        cv.draw_circle(b.c, b.r,
                       on ? glm::vec4(0.91f, 0.77f, 0.42f, 0.55f) : glm::vec4(0, 0, 0, 0.35f));
        cv.draw_ring(b.c, b.r, 2.0f, {1, 1, 1, 0.55f});
        if (b.id == "kick" && _d.kick_charge) {
            const float charge = _d.kick_charge();
            if (charge >= 0.0f) {
                // From the top, clockwise (y grows downward).
                const float a0 = -PI / 2;
                // At least 2% of the circle is drawn, so a charge of 0 already shows as a sliver;
                // 0.25 reaches from the top to the right-hand side.
                cv.draw_arc(b.c, b.r + 5.0f, a0, a0 + 2 * PI * std::max(0.02f, charge), 5.0f,
                            {1.0f, 0.84f, 0.47f, 0.95f});
            }
        }
    }
}

// "stick" and "look" are null without a finger, and "screen" is null until a layout exists, which
// includes the moment after a setting changed.
json TouchUI::to_json() const {
    json j;
    j["active"] = is_active();
    j["R"] = _r;
    j["leftHanded"] = _left;
    j["screen"] = _v ? json::array({_v->x, _v->y}) : json(nullptr);
    std::set<int> pressed;
    for (auto& [finger, index] : _bound) pressed.insert(index);
    json buttons = json::object();
    for (size_t i = 0; i < _buttons.size(); ++i) {
        const TouchButton& b = _buttons[i];
        buttons[b.id] = {{"c", {b.c.x, b.c.y}},
                         {"r", b.r},
                         {"shown", is_shown(b)},
                         {"pressed", pressed.count(int(i)) > 0},
                         {"caption", caption_size(b)}};
    }
    j["buttons"] = buttons;
    j["stick"] = _joy_finger ? json{{"finger", *_joy_finger},
                                    {"center", {_joy_center.x, _joy_center.y}},
                                    {"vec", {_joy_vec.x, _joy_vec.y}}}
                             : json(nullptr);
    j["look"] = _look_finger ? json(*_look_finger) : json(nullptr);
    j["run"] = _run_toggle;
    j["crouch"] = _crouch_toggle;
    j["held"] = json(std::vector<std::string>(_held.begin(), _held.end()));
    j["vibrations"] = _vibrations;
    return j;
}

}  // namespace game
