/*
 * Scrolls one child by placing it at the negated scroll offset inside a clipped rectangle.
 * layout_children() measures the child, records _content_size and moves it; wheel and drag input
 * change only _scroll, through set_scroll(), and the child follows at the next layout.
 * max_scroll() depends on the recorded size, so limits are those of the last layout.
 */
#include "engine/ui/scroll_pane.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

ScrollPane::ScrollPane(std::string name) : Control(std::move(name)) {
    clip_contents = true;
    mouse_filter = MouseFilter::pass;
}

// The first visible child is the content; the result is null when there is none.
Control* ScrollPane::_content() const {
    Control* c = nullptr;
    for_each_child_control(*this, [&](Control& k) {
        if (!c && k.is_visible()) c = &k;
    });
    return c;
}

glm::vec2 ScrollPane::max_scroll() const {
    // Content 500 high in a pane of 200 gives 300; content smaller than the pane gives 0, not a
    // negative limit.
    return glm::max(glm::vec2(0), _content_size - size());
}

void ScrollPane::set_scroll(glm::vec2 s) {
    glm::vec2 m = max_scroll();
    _scroll = glm::clamp(s, glm::vec2(0), m);
    if (!horizontal) _scroll.x = 0;
    if (!vertical) _scroll.y = 0;
}

glm::vec2 ScrollPane::minimum_size() const {
    Control* c = _content();
    glm::vec2 m = c ? c->combined_minimum_size() : glm::vec2(0);
    // The scrolled directions need no room; the others take the content's minimum.
    return {horizontal ? 0.f : m.x, vertical ? 0.f : m.y};
}

void ScrollPane::layout_children() {
    Control* c = _content();
    if (!c) return;
    glm::vec2 m = c->combined_minimum_size();
    // On a scrolled axis the content fills at least the pane; on the other it gets exactly the
    // pane's size.
    glm::vec2 cs(horizontal ? std::max(m.x, size().x) : size().x,
                 vertical ? std::max(m.y, size().y) : size().y);
    _content_size = cs;
    // Clamps the old offset again after _content_size is updated: if content shrinks from 500 to
    // 300 in a pane of 200, an offset of 300 becomes 100.
    set_scroll(_scroll);
    fit_child(*c, {-_scroll, cs});
}

// Scrolls vertically by the overhang: with the pane at 100 to 300 and the control at 320 to 360,
// the offset grows by 60.
void ScrollPane::ensure_visible(const Control& c) {
    Rect r = c.global_rect();
    Rect me = global_rect();
    glm::vec2 s = _scroll;
    if (r.pos.y < me.pos.y) s.y -= me.pos.y - r.pos.y;
    if (r.end().y > me.end().y) s.y += r.end().y - me.end().y;
    set_scroll(s);
}

bool ScrollPane::wants_touch_drag(glm::vec2 from, glm::vec2 to) const {
    glm::vec2 d = to - from;
    // Movement along a locked axis does not count, so a sideways swipe does not start a drag in a
    // vertical pane.
    float along = (vertical ? std::abs(d.y) : 0.f) + (horizontal ? std::abs(d.x) : 0.f);
    return along > UiSystem::DRAG_THRESHOLD && glm::length(max_scroll()) > 0;
}

bool ScrollPane::gui_input(const UiEvent& e) {
    switch (e.type) {
        case UiEvent::Type::wheel: {
            glm::vec2 before = _scroll;
            glm::vec2 step = e.delta * wheel_step;
            if (vertical)
                set_scroll(_scroll - glm::vec2(horizontal ? step.x : 0, step.y));
            else
                set_scroll(_scroll - glm::vec2(step.y + step.x, 0));
            // The wheel counts as handled even at the end of the range, as long as there is
            // something to scroll.
            return _scroll != before || glm::length(max_scroll()) > 0;
        }
        case UiEvent::Type::mouse_button:
        case UiEvent::Type::touch:
            if (e.is_press()) {
                _drag_finger = e.finger;
                _drag_last = e.global_position;
                return true;
            }
            if (e.is_release() && e.finger == _drag_finger) {
                // -100 marks that no drag is in progress.
                _drag_finger = -100;
                return true;
            }
            return false;
        case UiEvent::Type::mouse_motion:
        case UiEvent::Type::touch_drag:
            if (_drag_finger == -100) {
                // A touch taken over from a child: start from the previous point.
                if (e.type != UiEvent::Type::touch_drag) return false;
                _drag_finger = e.finger;
                // Stepping back by the delta makes this first event scroll too: at 150 with a
                // delta of 10, the drag starts from 140.
                _drag_last = e.global_position - e.delta;
            }
            if (e.finger != _drag_finger) return false;
            // Subtracting makes the content follow the pointer: moving up by 10 raises the offset
            // by 10.
            set_scroll(_scroll - (e.global_position - _drag_last));
            _drag_last = e.global_position;
            return true;
        case UiEvent::Type::cancel:
            _drag_finger = -100;
            return true;
        default:
            return false;
    }
}

void ScrollPane::draw_over(Canvas& cv) {
    glm::vec4 c = theme_color("bar_color", glm::vec4(1, 1, 1, 0.35f));
    glm::vec2 m = max_scroll();
    if (vertical && m.y > 0) {
        // The bar's share of the pane equals the visible share of the content, but at least 16
        // units. A pane of 200 over content of 500 gives a bar of 80, and at half the scroll range
        // it sits at (200 - 80) * 0.5 = 60.
        float h = std::max(16.f, size().y * size().y / _content_size.y);
        float y = (size().y - h) * (_scroll.y / m.y);
        cv.draw_rect({{size().x - 4, y}, {3, h}}, c);
    }
    if (horizontal && m.x > 0) {
        float w = std::max(16.f, size().x * size().x / _content_size.x);
        float x = (size().x - w) * (_scroll.x / m.x);
        cv.draw_rect({{x, size().y - 4}, {w, 3}}, c);
    }
}

}  // namespace engine::ui
