#pragma once
#include <deque>
#include <functional>
#include <set>
#include <string>

#include <glm/glm.hpp>

#include "engine/input/input_event.h"
#include "engine/scene/object.h"

namespace engine {
class App;
}

namespace game {

class Settings;

// The per-frame input state. Events are collected as they arrive and latched once per
// rendered frame, before any other frame work: keys by physical code ("KeyE") held and
// pressed this frame, mouse buttons (0 left, 2 right, anything else middle) held, clicked and
// released this frame, the frame's mouse movement and wheel, and the analog vectors the touch
// controls write. While `typing` is raised, presses are dropped (releases still clear what is
// held). Keeps running while the game is paused.
class Inp : public engine::Object {
public:
    struct Mouse {
        float dx = 0, dy = 0;
        int wheel = 0;  // up -1 per step, down +1
    };
    struct Analog {
        glm::vec2 move{0.0f};  // the touch joystick
        glm::vec2 look{0.0f};  // added to the next frame's mouse movement, then cleared
    };
    struct Velocity {
        float x = 0, y = 0, speed = 0;
    };

    explicit Inp(const Settings& settings);

    // Connects to the App: events from `input_event` (unless the caller feeds them itself
    // through handle_event, as the game does after its interface), latching at
    // `frame_begin`, pointer capture from the App. The connections end with this object.
    void attach(engine::App& app, bool take_events = true);

    void handle_event(const engine::InputEvent& ev);
    void latch(double dt);  // one rendered frame

    bool is_down(const std::string& code) const { return down.count(code) > 0; }
    bool was_pressed(const std::string& code) const { return pressed.count(code) > 0; }
    bool mouse_down(int button) const { return mbtn.count(_norm(button)) > 0; }
    bool mouse_clicked(int button) const { return clicked.count(_norm(button)) > 0; }
    bool mouse_released(int button) const { return released.count(_norm(button)) > 0; }
    Velocity mouse_velocity() const;

    // Injected by the touch controls.
    void tap(const std::string& code);  // pressed next frame, not held
    void hold(const std::string& code, bool on);
    void tap_mouse(int button, bool on);  // on: held and clicked; off: released
    void clear();                         // releases every held key and button

    // True while the pointer is captured or in mobile mode: mouse motion counts.
    bool locked() const;
    // Where pointer capture is read from (the App after attach; tests set their own).
    void set_capture_source(std::function<bool()> fn) { _captured = std::move(fn); }

    std::set<std::string> down, pressed;
    std::set<int> mbtn, clicked, released;
    Mouse mouse;
    Analog analog;
    bool typing = false;  // an overlay holds the keyboard

private:
    static int _norm(int button) { return button == 0 ? 0 : button == 2 ? 2 : 1; }

    const Settings& _settings;
    std::function<bool()> _captured;
    std::set<std::string> _acc_pressed;
    std::set<int> _acc_clicked, _acc_released;
    glm::vec2 _acc_motion{0.0f};
    int _acc_wheel = 0;
    double _now = 0.0;  // seconds of rendered frames
    struct Sample {
        double t;
        float dx, dy;
    };
    std::deque<Sample> _history;
};

}  // namespace game
