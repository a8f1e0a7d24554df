#pragma once
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace engine::ui {

// An input event as a control sees it: positions in interface units, `position` in the
// receiving control's own frame. Touches carry their finger; the mouse has finger -1.
struct UiEvent {
    enum class Type { mouse_button, mouse_motion, wheel, key, text, touch, touch_drag, cancel };
    Type type = Type::mouse_motion;
    glm::vec2 position{0};
    glm::vec2 global_position{0};
    glm::vec2 delta{0};  // motion: relative units; wheel: steps (y > 0 away from the user)
    int button = 0;      // mouse: 1 left, 2 middle, 3 right
    bool down = false;
    bool repeat = false;
    int finger = -1;
    std::string code;  // key: physical code ("Enter", "ArrowLeft", "KeyA")
    int32_t keycode = 0;
    std::string text;  // text: UTF-8
    bool shift = false, ctrl = false, alt = false;

    // The primary pointer going down or up: the left mouse button or a finger.
    bool is_press() const {
        return (type == Type::mouse_button && button == 1 && down) || (type == Type::touch && down);
    }
    bool is_release() const {
        return (type == Type::mouse_button && button == 1 && !down) ||
               (type == Type::touch && !down);
    }
    bool is_drag() const { return type == Type::mouse_motion || type == Type::touch_drag; }
    bool is_key_down(const char* c) const { return type == Type::key && down && code == c; }
};

}  // namespace engine::ui
