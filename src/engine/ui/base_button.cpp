/*
 * Turns pointer and key events into hold, toggle and press signals. A pointer press starts a hold
 * and records its finger, motion tracks whether the pointer is still inside, and that finger's
 * release activates the button if it ends inside. Keys go straight to _activate(), and draw_mode()
 * derives the look from the same flags.
 */
#include "engine/ui/base_button.h"

namespace engine::ui {

bool is_control_disabled(const Control& c) {
    auto* b = dynamic_cast<const BaseButton*>(&c);
    return b && b->is_disabled();
}

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
    focus_mode = FocusMode::all;
}

void BaseButton::set_disabled(bool on) {
    _disabled = on;
    // Ends the hold, so a release arriving after the button is enabled again does not activate it.
    if (on) _held = false;
    if (on && has_focus()) release_focus();
}

void BaseButton::set_pressed(bool on) {
    // Stops two buttons that mirror each other through toggled from echoing forever; storing
    // before the emit lets handlers read the new state.
    if (_toggled == on) return;
    _toggled = on;
    toggled.emit(on);
}

BaseButton::DrawMode BaseButton::draw_mode() const {
    if (_disabled) return DrawMode::disabled;
    bool down = (_held && _inside) || (toggle_mode && _toggled);
    if (down) return _hovered ? DrawMode::hover_pressed : DrawMode::pressed;
    if (_hovered || (_held && _inside)) return DrawMode::hover;
    return DrawMode::normal;
}

void BaseButton::_activate() {
    // A toggled handler may free this button, so its life is checked before pressed is touched.
    WeakRef<BaseButton> self(this);
    if (toggle_mode) {
        _toggled = !_toggled;
        toggled.emit(_toggled);
        if (!self.get()) return;
    }
    pressed.emit();
}

bool BaseButton::gui_input(const UiEvent& e) {
    if (_disabled)
        return e.type != UiEvent::Type::key && e.type != UiEvent::Type::text &&
               e.type != UiEvent::Type::wheel && e.type != UiEvent::Type::mouse_motion;
    switch (e.type) {
        case UiEvent::Type::mouse_button:
        case UiEvent::Type::touch:
            if (e.is_press()) {
                _held = true;
                _inside = true;
                _finger = e.finger;
                button_down.emit();
                return true;
            }
            // With several fingers down, only the one that pressed last can end the hold.
            if (e.is_release() && _held && e.finger == _finger) {
                _held = false;
                button_up.emit();
                // Tests the release position itself, since _inside is only as recent as the last
                // motion event.
                if (has_point(e.position)) _activate();
                return true;
            }
            return e.type == UiEvent::Type::mouse_button && e.button == 1;
        case UiEvent::Type::mouse_motion:
        case UiEvent::Type::touch_drag:
            if (_held) _inside = has_point(e.position);
            return _held;
        case UiEvent::Type::cancel:
            _held = false;
            return true;
        case UiEvent::Type::key:
            // Ignoring repeats makes a key that is kept down activate once.
            if (e.down && !e.repeat &&
                (e.code == "Enter" || e.code == "NumpadEnter" || e.code == "Space")) {
                _activate();
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace engine::ui
