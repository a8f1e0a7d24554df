/*
 * Maps pointer positions and keys to a value and draws the track, filled part and grabber from it.
 * Input goes through set_value(), which snaps and emits value_changed on a real change;
 * set_value_no_signal() snaps silently. _drag_finger ties a drag to the pointer that began it.
 * _value_at() and draw() use the same inset of one grabber radius, so the grabber's centre lines
 * up with the pointer along the track, apart from snapping.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"

namespace engine::ui {

Slider::Slider(bool vertical, std::string name) : Control(std::move(name)), _vertical(vertical) {
    focus_mode = FocusMode::all;
}

float Slider::_snap(float v) const {
    // An empty or reversed range returns here because std::clamp requires min <= max.
    if (max <= min) return min;
    v = std::clamp(v, min, max);
    // Steps count from min, and the second clamp catches rounding past the end: in 0 to 10 with
    // step 6, 10 rounds to 12 and comes back to 10. With step 4 it rounds to 12 as well and is
    // clamped to 10.
    if (step > 0) v = std::clamp(min + std::round((v - min) / step) * step, min, max);
    return v;
}

void Slider::set_value_no_signal(float v) {
    _value = _snap(v);
}

void Slider::set_value(float v) {
    float nv = _snap(v);
    // The comparison follows the snapping, so dragging within one step emits nothing.
    if (nv == _value) return;
    _value = nv;
    value_changed.emit(_value);
}

float Slider::_value_at(glm::vec2 local) const {
    float r = _radius();
    float len = (_vertical ? size().y : size().x) - 2 * r;
    if (len <= 0) return min;
    // The vertical axis is flipped because y grows downwards and max is at the top. Horizontally,
    // a width of 118 with radius 9 leaves 100 of travel, so x = 34 gives t = 0.25.
    float t = _vertical ? 1.f - (local.y - r) / len : (local.x - r) / len;
    return min + std::clamp(t, 0.f, 1.f) * (max - min);
}

glm::vec2 Slider::minimum_size() const {
    float d = _radius() * 2;
    return _vertical ? glm::vec2(d, 4 * d) : glm::vec2(4 * d, d);
}

bool Slider::gui_input(const UiEvent& e) {
    switch (e.type) {
        case UiEvent::Type::mouse_button:
        case UiEvent::Type::touch:
            // A second press during a drag does not take the slider over.
            if (e.is_press() && !is_dragging()) {
                _drag_finger = e.finger;
                set_value(_value_at(e.position));
                return true;
            }
            if (e.is_release() && e.finger == _drag_finger) {
                // Cleared before the signal, so handlers see is_dragging() as false.
                _drag_finger = NOT_DRAGGING;
                drag_ended.emit();
                return true;
            }
            return e.type == UiEvent::Type::mouse_button && e.button == 1;
        case UiEvent::Type::mouse_motion:
        case UiEvent::Type::touch_drag:
            if (is_dragging() && e.finger == _drag_finger) {
                set_value(_value_at(e.position));
                return true;
            }
            return false;
        case UiEvent::Type::cancel:
            // A cancel ends the drag without drag_ended and keeps the value reached so far.
            _drag_finger = NOT_DRAGGING;
            return true;
        // Left unhandled, so the wheel does not change the value.
        case UiEvent::Type::wheel:
            return false;
        case UiEvent::Type::key: {
            if (!e.down) return false;
            // Without a step, a key press moves a twentieth of the range: 5 for 0 to 100.
            float s = step > 0 ? step : (max - min) / 20.f;
            bool dec = _vertical ? e.code == "ArrowDown" : e.code == "ArrowLeft";
            bool inc = _vertical ? e.code == "ArrowUp" : e.code == "ArrowRight";
            if (dec)
                set_value(_value - s);
            else if (inc)
                set_value(_value + s);
            else if (e.code == "Home")
                set_value(min);
            else if (e.code == "End")
                set_value(max);
            else
                return false;
            return true;
        }
        default:
            return false;
    }
}

void Slider::draw(Canvas& cv) {
    float r = _radius();
    // An empty range puts the grabber at the start instead of dividing by zero.
    float t = max > min ? (_value - min) / (max - min) : 0;
    StyleBoxRef track = theme_stylebox("slider");
    StyleBoxRef area = theme_stylebox("grabber_area");
    glm::vec4 gc = theme_color("grabber_color", glm::vec4(1));
    if (has_focus()) gc = lightened(gc, 0.25f);
    if (!_vertical) {
        float th = std::max(4.f, r * 0.7f);
        Rect tr{{r, std::floor((size().y - th) * 0.5f)}, {size().x - 2 * r, th}};
        if (track) track->draw(cv, tr);
        if (area) area->draw(cv, {tr.pos, {tr.size.x * t, th}});
        glm::vec2 c(r + tr.size.x * t, size().y * 0.5f);
        cv.draw_circle(c + glm::vec2(0, 1.5f), r, glm::vec4(0, 0, 0, 0.25f));
        cv.draw_circle(c, r, gc);
    } else {
        float tw = std::max(4.f, r * 0.7f);
        Rect tr{{std::floor((size().x - tw) * 0.5f), r}, {tw, size().y - 2 * r}};
        if (track) track->draw(cv, tr);
        // The fill grows from the bottom: with t = 0.25 and a track of 100, it starts 75 below the
        // track's top and is 25 high.
        if (area) area->draw(cv, {{tr.pos.x, tr.pos.y + tr.size.y * (1 - t)}, {tw, tr.size.y * t}});
        glm::vec2 c(size().x * 0.5f, r + tr.size.y * (1 - t));
        cv.draw_circle(c, r, gc);
    }
}

}  // namespace engine::ui
