/*
 * Collects input between frames and publishes it once per frame. Events and scripted taps fill
 * accumulators, and `latch`, run at the start of a frame, moves them into the public sets and
 * mouse values that game code reads. Held keys and buttons change at once, while presses, clicks
 * and releases last for one frame. Recent mouse movement is also kept briefly to compute a speed.
 */
#include "game/core/inp.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "game/core/settings.h"

namespace game {

namespace {
constexpr double HISTORY_SEC = 0.08;
constexpr float MAX_WHEEL = 1000.0f;  // wheel steps one frame may add up

// Window buttons 1 left, 2 middle, 3 right; the game's 0 left, 1 middle, 2 right.
int game_button(int window_button) {
    if (window_button == 1) return 0;
    if (window_button == 3) return 2;
    // Every button other than 1 and 3 counts as the middle one.
    return 1;
}
}  // namespace

Inp::Inp(const Settings& settings) : _settings(settings) {}

void Inp::attach(engine::App& app, bool take_events) {
    // Keeps a reference to the app, which must therefore outlive the use of `locked`.
    _captured = [&app] { return app.is_mouse_captured(); };
    if (take_events)
        app.input_event.connect(this, [this](const engine::InputEvent& ev) { handle_event(ev); });
    app.frame_begin.connect(this, [this](double dt) { latch(dt); });
}

bool Inp::locked() const {
    return (_captured && _captured()) || _settings.is_mobile_mode();
}

void Inp::handle_event(const engine::InputEvent& ev) {
    using T = engine::InputEvent::Type;
    switch (ev.type) {
        case T::key:
            if (ev.code.empty()) return;
            // Releases are handled before the typing check; otherwise a key held when typing began
            // would stay down.
            if (!ev.down) {
                down.erase(ev.code);
                return;
            }
            if (typing) return;
            down.insert(ev.code);
            // Auto-repeat keeps the key held but is not a new press.
            if (!ev.repeat) _acc_pressed.insert(ev.code);
            return;
        case T::mouse_button: {
            int b = game_button(ev.button);
            if (!ev.down) {
                mbtn.erase(b);
                if (!typing) _acc_released.insert(b);
                return;
            }
            if (typing) return;
            mbtn.insert(b);
            _acc_clicked.insert(b);
            return;
        }
        case T::mouse_motion:
            if (locked()) _acc_motion += ev.motion;
            return;
        case T::wheel:
            if (typing) return;
            // Window wheel steps are positive upward. A scripted or broken event may carry any
            // float: it is clamped before the conversion, and the sum stays far from overflow.
            if (std::isfinite(ev.motion.y))
                _acc_wheel = std::clamp(
                    _acc_wheel - int(std::lround(std::clamp(ev.motion.y, -MAX_WHEEL, MAX_WHEEL))),
                    -int(MAX_WHEEL), int(MAX_WHEEL));
            return;
        default:
            return;
    }
}

void Inp::latch(double dt) {
    _now += dt;
    // Swap and clear give each edge exactly one frame. A key pressed and released between two
    // calls still shows as pressed, though it is no longer down.
    pressed.swap(_acc_pressed);
    _acc_pressed.clear();
    clicked.swap(_acc_clicked);
    _acc_clicked.clear();
    released.swap(_acc_released);
    _acc_released.clear();
    mouse.dx = _acc_motion.x + analog.look.x;
    mouse.dy = _acc_motion.y + analog.look.y;
    _acc_motion = glm::vec2(0.0f);
    // The analog look is used up here, so its source must write it again for every frame.
    analog.look = glm::vec2(0.0f);
    mouse.wheel = _acc_wheel;
    _acc_wheel = 0;
    _history.push_back({_now, mouse.dx, mouse.dy});
    while (!_history.empty() && _history.front().t < _now - HISTORY_SEC) _history.pop_front();
}

Inp::Velocity Inp::mouse_velocity() const {
    if (_history.size() < 2) return {};
    float sx = 0, sy = 0;
    for (auto& s : _history) {
        sx += s.dx;
        sy += s.dy;
    }
    // Samples span one interval fewer than their count, so one frame of 0.016 s is added. Five
    // samples of 8 units, 0.016 s apart, give 40 / 0.08 = 500 per second.
    double span = std::max(0.016, _history.back().t - _history.front().t + 0.016);
    Velocity v;
    v.x = float(sx / span);
    v.y = float(sy / span);
    v.speed = std::sqrt(v.x * v.x + v.y * v.y);
    return v;
}

void Inp::tap(const std::string& code) {
    // Gives a press without a hold, visible after the next `latch`, even while typing.
    _acc_pressed.insert(code);
}

void Inp::hold(const std::string& code, bool on) {
    if (on)
        down.insert(code);
    else
        down.erase(code);
}

void Inp::tap_mouse(int button, bool on) {
    int b = _norm(button);
    if (on) {
        mbtn.insert(b);
        _acc_clicked.insert(b);
    } else {
        mbtn.erase(b);
        _acc_released.insert(b);
    }
}

void Inp::clear() {
    // Only the held state is dropped; edges already gathered still arrive with the next `latch`.
    down.clear();
    mbtn.clear();
}

}  // namespace game
