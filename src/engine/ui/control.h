#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/scene/node.h"
#include "engine/scene/signal.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

class Canvas;
class Font;
class UiLayer;
class UiSystem;

enum class MouseFilter {
    stop,
    pass,
    ignore
};  // stop: takes pointer events; pass: and lets parents see them
enum class FocusMode { none, click, all };  // all: also reachable by Tab and arrows
enum class Grow { begin, end, both };       // which way a rect smaller than its minimum grows

namespace size_flags {
constexpr int FILL = 1;           // take the whole cell
constexpr int EXPAND = 2;         // share the container's spare room
constexpr int SHRINK_CENTER = 4;  // keep the minimum size, centred in the cell
constexpr int SHRINK_END = 8;     // keep the minimum size at the cell's end
}  // namespace size_flags

enum class LayoutPreset {
    top_left,
    top_right,
    bottom_left,
    bottom_right,
    center_left,
    center_top,
    center_right,
    center_bottom,
    center,
    left_wide,
    top_wide,
    right_wide,
    bottom_wide,
    vcenter_wide,
    hcenter_wide,
    full_rect,
};

// A rectangle of the 2D interface, and a node of the scene tree. Its rect comes from anchors
// (fractions of the parent's size) plus offsets in units, or from the container it sits in;
// it never gets smaller than its minimum size. Children draw over their parent, later
// children over earlier ones. Controls work without a scene tree (layout, input, drawing);
// tweens need one.
class Control : public Node {
public:
    explicit Control(std::string name = "Control");
    ~Control() override;

    // Layout.
    void set_anchors(float left, float top, float right, float bottom);
    void set_offsets(float left, float top, float right, float bottom);
    // Anchors from the preset; offsets keep the current size at that place (or fill when wide).
    void set_anchor_preset(LayoutPreset preset, float margin = 0);
    void set_position(glm::vec2 pos);  // in the parent's frame
    void set_size(glm::vec2 size);
    void set_rect(const Rect& r) { set_position(r.pos), set_size(r.size); }
    glm::vec2 position() const { return _pos; }
    glm::vec2 size() const { return _size; }
    Rect rect() const { return {_pos, _size}; }
    Rect local_rect() const { return {glm::vec2(0), _size}; }
    Rect global_rect() const;  // bounding box in interface units, after rotations
    const glm::vec4& anchors() const { return _anchors; }
    const glm::vec4& offsets() const { return _offsets; }
    void set_custom_minimum_size(glm::vec2 s) { _custom_min = s; }
    glm::vec2 custom_minimum_size() const { return _custom_min; }
    glm::vec2 combined_minimum_size() const { return _min_cache; }
    int size_flags_h = size_flags::FILL;
    int size_flags_v = size_flags::FILL;
    float stretch_ratio = 1.f;
    Grow grow_h = Grow::end;
    Grow grow_v = Grow::end;

    // Look.
    void set_visible(bool v) { _visible = v; }
    void show() { _visible = true; }
    void hide() { _visible = false; }
    bool is_visible() const { return _visible; }
    bool is_visible_in_tree() const;
    glm::vec4 modulate{1};       // this control and its children
    glm::vec4 self_modulate{1};  // this control only
    float rotation = 0;          // radians, about the pivot
    glm::vec2 scale{1};
    glm::vec2 pivot{0};                 // units from the top-left corner
    bool pivot_follows_center = false;  // keeps the pivot at the centre whenever resized
    bool clip_contents = false;
    void set_rotation_degrees(float deg) { rotation = glm::radians(deg); }

    // Input.
    MouseFilter mouse_filter = MouseFilter::stop;
    FocusMode focus_mode = FocusMode::none;
    void grab_focus();
    void release_focus();
    bool has_focus() const;
    bool is_hovered() const;
    // Shown in a small box by the pointer once it has rested on the control for
    // `UiSystem::TOOLTIP_DELAY`; empty: the nearest ancestor's, if any.
    std::string tooltip_text;

    // Theme: overrides on this control first, then the nearest ancestor theme, then the
    // interface default. `theme_type()` is the type asked (a variation replaces it).
    ThemeRef theme;
    std::string theme_type_variation;
    std::shared_ptr<Theme> overrides();  // made on first use
    glm::vec4 theme_color(const std::string& name, glm::vec4 def = glm::vec4(1)) const;
    float theme_constant(const std::string& name, float def = 0) const;
    std::shared_ptr<Font> theme_font(
        const std::string& name = "font") const;  // never null while a UiSystem exists
    int theme_font_size(const std::string& name = "font_size") const;
    StyleBoxRef theme_stylebox(const std::string& name) const;  // null when none
    std::shared_ptr<Font> find_theme_font(
        const std::string& name) const;  // null when no theme names it
    virtual const char* theme_type() const { return "Control"; }

    Signal<> resized;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;

    // Hooks. minimum_size: of the content alone. draw: below the children, in local units;
    // draw_over: above them. gui_input: true when the event was used.
    virtual glm::vec2 minimum_size() const { return glm::vec2(0); }
    virtual void draw(Canvas& /*canvas*/) {}
    virtual void draw_over(Canvas& /*canvas*/) {}
    virtual bool gui_input(const UiEvent& /*e*/) { return false; }
    virtual bool has_point(glm::vec2 local) const { return local_rect().has_point(local); }
    // True while the control is being dragged by a pointer (a slider's grabber): a scroll
    // pane around it then leaves the drag alone.
    virtual bool captures_drag() const { return false; }
    // A scroll pane asks to take over a touch drag that started on a child.
    virtual bool wants_touch_drag(glm::vec2 /*from_global*/, glm::vec2 /*to_global*/) const {
        return false;
    }
    // False hides the control and its children this frame (drawing and hit tests).
    virtual bool is_drawn() const { return true; }
    virtual void focus_changed(bool /*focused*/) {}
    virtual void hover_changed(bool /*hovered*/) {}

    // Frames.
    const glm::mat3& global_transform() const { return _xform; }  // local -> interface units
    glm::vec2 to_local(glm::vec2 global) const;
    glm::vec2 to_global(glm::vec2 local) const { return glm::vec2(_xform * glm::vec3(local, 1)); }
    Control* parent_control() const { return dynamic_cast<Control*>(parent()); }
    UiLayer* layer() const;
    UiSystem* ui() const;  // null outside a layer of a live interface

    // Called by the layout pass; not for game code.
    virtual void place_in_parent(glm::vec2 parent_size);
    virtual void layout_children();
    void _set_rect_internal(glm::vec2 pos, glm::vec2 size);
    void _update_minimum();
    void _update_transform(const glm::mat3& parent);
    glm::mat3 local_transform() const;

protected:
    // Places a child in a cell, honouring its size flags (for containers).
    void fit_child(Control& child, const Rect& cell);
    void request_relayout();  // minimum size depends on the width: lay out again this pass
    glm::vec2 parent_size() const;

private:
    glm::vec4 _anchors{0};
    glm::vec4 _offsets{0};
    glm::vec2 _pos{0};
    glm::vec2 _size{0};
    glm::vec2 _custom_min{0};
    glm::vec2 _min_cache{0};
    glm::mat3 _xform{1.f};
    bool _visible = true;
    std::shared_ptr<Theme> _overrides;
    template <class T, class F>
    const T* _lookup(const std::string& name, F get) const;
};

// The children of a control that are controls, in order.
template <class F>
void for_each_child_control(const Node& n, F&& f) {
    for (const auto& c : n.children())
        if (auto* ctl = dynamic_cast<Control*>(c.get())) f(*ctl);
}

}  // namespace engine::ui
