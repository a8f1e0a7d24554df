#pragma once
#include "engine/ui/control.h"

namespace engine::ui {

// Shows its one content child through a clipped window: the wheel scrolls it, a finger
// dragged more than a few units anywhere on it (even starting on a button) drags it, the
// mouse drags it from its empty parts. Thin bars show the position (theme "ScrollPane":
// bar_color).
class ScrollPane : public Control {
public:
    explicit ScrollPane(std::string name = "ScrollPane");

    bool horizontal = false;  // horizontal scrolling allowed
    bool vertical = true;
    float wheel_step = 40;
    glm::vec2 scroll() const { return _scroll; }
    void set_scroll(glm::vec2 s);
    glm::vec2 max_scroll() const;
    void ensure_visible(const Control& c);

    glm::vec2 minimum_size() const override;
    void layout_children() override;
    bool gui_input(const UiEvent& e) override;
    bool wants_touch_drag(glm::vec2 from, glm::vec2 to) const override;
    void draw_over(Canvas& canvas) override;
    const char* theme_type() const override { return "ScrollPane"; }

private:
    Control* _content() const;
    glm::vec2 _scroll{0};
    glm::vec2 _content_size{0};
    int _drag_finger = -100;
    glm::vec2 _drag_last{0};
};

}  // namespace engine::ui
