#pragma once
#include "engine/ui/control.h"

namespace engine::ui {

// A control that places its children itself: they keep no anchors of their own.
class Container : public Control {
public:
    explicit Container(std::string name = "Container") : Control(std::move(name)) {
        mouse_filter = MouseFilter::pass;
    }
};

// Children in a row or a column, `separation` apart (theme "BoxContainer"), spare room
// shared by those that expand (by stretch ratio), else placed by `alignment`.
class BoxContainer : public Container {
public:
    enum class Alignment { begin, center, end };
    BoxContainer(bool vertical, std::string name)
        : Container(std::move(name)), _vertical(vertical) {}
    Alignment alignment = Alignment::begin;
    std::optional<float> separation;  // unset: the theme's

    glm::vec2 minimum_size() const override;
    void layout_children() override;
    const char* theme_type() const override { return "BoxContainer"; }
    bool is_vertical() const { return _vertical; }

private:
    float _sep() const { return separation ? *separation : theme_constant("separation", 4); }
    bool _vertical;
};

class VBox : public BoxContainer {
public:
    explicit VBox(std::string name = "VBox") : BoxContainer(true, std::move(name)) {}
};
class HBox : public BoxContainer {
public:
    explicit HBox(std::string name = "HBox") : BoxContainer(false, std::move(name)) {}
};

// Children in rows of `columns` cells; a column is as wide as its widest child, a row as tall
// as its tallest; spare room goes to columns (rows) where a child expands.
class GridContainer : public Container {
public:
    explicit GridContainer(int columns = 2, std::string name = "Grid")
        : Container(std::move(name)), columns(columns) {}
    int columns;
    std::optional<float> h_separation, v_separation;

    glm::vec2 minimum_size() const override;
    void layout_children() override;
    const char* theme_type() const override { return "GridContainer"; }

private:
    void _measure(std::vector<float>& cols, std::vector<float>& rows) const;
};

// Insets its children by margins (theme "MarginContainer": margin_left/top/right/bottom).
class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = "Margin") : Container(std::move(name)) {}
    std::optional<glm::vec4> margins;  // left, top, right, bottom
    void set_margins(float all) { margins = glm::vec4(all); }

    glm::vec2 minimum_size() const override;
    void layout_children() override;
    const char* theme_type() const override { return "MarginContainer"; }

private:
    glm::vec4 _m() const;
};

// Keeps its children at their minimum size in its centre.
class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = "Center") : Container(std::move(name)) {}
    glm::vec2 minimum_size() const override;
    void layout_children() override;
};

// Children left to right, wrapping to a new line when the next would not fit.
class FlowContainer : public Container {
public:
    explicit FlowContainer(std::string name = "Flow") : Container(std::move(name)) {}
    std::optional<float> h_separation, v_separation;
    HAlign alignment = HAlign::left;

    glm::vec2 minimum_size() const override;
    void layout_children() override;
    const char* theme_type() const override { return "FlowContainer"; }

private:
    float _hsep() const { return h_separation ? *h_separation : theme_constant("h_separation", 4); }
    float _vsep() const { return v_separation ? *v_separation : theme_constant("v_separation", 4); }
    // Lays out for a width; returns the total height. With `place`, moves the children.
    float _flow(float width, bool place);
    mutable float _last_width = -1;
};

// A box style behind its children, inset by the style's content margins (theme
// "PanelContainer": panel). Cards derive from it.
class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = "PanelContainer") : Container(std::move(name)) {
        mouse_filter = MouseFilter::stop;
    }
    StyleBoxRef style;  // null: the theme's

    StyleBoxRef panel_style() const { return style ? style : theme_stylebox("panel"); }
    glm::vec2 minimum_size() const override;
    void layout_children() override;
    void draw(Canvas& canvas) override;
    const char* theme_type() const override { return "PanelContainer"; }
};

// A box style filling the control (theme "Panel": panel); children keep their anchors.
class Panel : public Control {
public:
    explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}
    StyleBoxRef style;
    void draw(Canvas& canvas) override;
    const char* theme_type() const override { return "Panel"; }
};

}  // namespace engine::ui
