#pragma once
#include <array>
#include <functional>
#include <string>

#include "engine/ui/control.h"

namespace engine::ui {

// A control drawn by a callback (discs, rings, arcs, polygons on the Canvas) and, when set,
// fed input by another: the touch controls and vignettes are made of these.
class DrawArea : public Control {
public:
    explicit DrawArea(std::string name = "DrawArea") : Control(std::move(name)) {
        mouse_filter = MouseFilter::ignore;
    }
    std::function<void(Canvas&, DrawArea&)> on_draw;
    std::function<bool(const UiEvent&)> on_input;  // true: used

    void draw(Canvas& cv) override {
        if (on_draw) on_draw(cv, *this);
    }
    bool gui_input(const UiEvent& e) override { return on_input ? on_input(e) : false; }
};

// A rectangle drawn by a named 2D shader of the renderer with 8 parameters; headless
// drawing shows its colour. Ignores the mouse.
class ShaderRect : public Control {
public:
    explicit ShaderRect(std::string shader = {}, std::string name = "ShaderRect")
        : Control(std::move(name)), shader(std::move(shader)) {
        mouse_filter = MouseFilter::ignore;
    }
    std::string shader;
    std::array<float, 8> params{};
    glm::vec4 color{1};

    void draw(Canvas& cv) override;
};

}  // namespace engine::ui
