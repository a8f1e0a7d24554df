#pragma once
#include "engine/ui/control.h"

namespace engine::ui {

// What buttons share: press and release by mouse or finger (a release outside cancels),
// Enter or Space while focused, toggling, and the disabled state.
class BaseButton : public Control {
public:
    enum class DrawMode { normal, hover, pressed, hover_pressed, disabled };

    explicit BaseButton(std::string name = "BaseButton");

    void set_disabled(bool on);
    bool is_disabled() const { return _disabled; }
    bool toggle_mode = false;
    void set_pressed(bool on);  // the toggled state; emits toggled when it changes
    bool is_pressed() const { return _toggled; }
    bool is_held() const { return _held; }  // a pointer is down on it

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

    DrawMode draw_mode() const;
    bool gui_input(const UiEvent& e) override;
    void hover_changed(bool hovered) override { _hovered = hovered; }

protected:
    void _activate();

private:
    bool _disabled = false;
    bool _toggled = false;
    bool _held = false;
    bool _inside = false;
    bool _hovered = false;
    int _finger = -2;
};

bool is_control_disabled(const Control& c);

}  // namespace engine::ui
