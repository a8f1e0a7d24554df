#pragma once
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace engine {

// One input event, from the window system or from a test script; the same handler sees both.
// Keys carry the physical code named as the web KeyboardEvent.code names ("KeyW", "Space",
// "ShiftLeft", "Escape", "Digit1", "F5") and the logical key code (SDL keycode) of the layout.
struct InputEvent {
    enum class Type { key, mouse_button, mouse_motion, wheel, text, touch };
    enum class TouchPhase { down, move, up };
    Type type = Type::key;
    std::string code;                     // key: physical code; empty when the key has no name
    int32_t keycode = 0;                  // key: logical code (SDL_Keycode values)
    bool down = false;                    // key, mouse_button, touch
    bool repeat = false;                  // key: auto-repeat of a held key
    int button = 0;                       // mouse_button: 1 left, 2 middle, 3 right
    glm::vec2 motion{0};                  // mouse_motion: relative pixels; wheel: (x, y) steps
    glm::vec2 position{0};                // mouse or touch position in window pixels
    int finger = 0;                       // touch: finger index
    TouchPhase phase = TouchPhase::down;  // touch: `down` is false only for `up`
    std::string text;                     // text: UTF-8 typed text
    bool from_script = false;
};

}  // namespace engine
