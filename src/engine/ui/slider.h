#pragma once
#include "engine/ui/control.h"

namespace engine::ui {

// A horizontal (or vertical) slider from min to max in steps. Dragged by the mouse or a
// finger (the finger that pressed it keeps it until lifted, whatever others do), moved by
// arrow keys while focused. Theme "Slider": slider (track), grabber_area (the filled part),
// grabber_color; constant grabber_radius.
class Slider : public Control {
public:
    explicit Slider(bool vertical = false, std::string name = "Slider");

    float min = 0, max = 1, step = 0.01f;
    void set_value(float v);  // snapped and clamped; emits value_changed when it changes
    float value() const { return _value; }
    void set_value_no_signal(float v);
    Signal<float> value_changed;
    Signal<> drag_ended;

    bool is_dragging() const { return _drag_finger != NOT_DRAGGING; }
    bool captures_drag() const override { return is_dragging(); }
    glm::vec2 minimum_size() const override;
    bool gui_input(const UiEvent& e) override;
    void draw(Canvas& canvas) override;
    const char* theme_type() const override { return "Slider"; }

private:
    static constexpr int NOT_DRAGGING = -100;
    float _snap(float v) const;
    float _value_at(glm::vec2 local) const;
    float _radius() const { return theme_constant("grabber_radius", 9); }
    bool _vertical;
    float _value = 0;
    int _drag_finger = NOT_DRAGGING;
};

}  // namespace engine::ui
