#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/render/draw_list_2d.h"
#include "engine/scene/node.h"
#include "engine/ui/control.h"
#include "engine/ui/font.h"
#include "engine/ui/icons.h"
#include "engine/ui/theme.h"

namespace engine::ui {

class Label;
class UiSystem;

// The root of one overlay layer: its controls are laid out over the whole interface area
// and drawn above every layer with a lower index (equal indices: in order of creation).
// A layer may live anywhere in the scene tree; it registers with its interface.
class UiLayer : public Node {
public:
    UiLayer(UiSystem& ui, int index, std::string name = "UiLayer");
    ~UiLayer() override;

    int index() const { return _index; }
    void set_index(int index);
    bool visible = true;
    glm::vec2 offset{0};  // interface units

    UiSystem* ui_system() const { return _ui; }
    glm::vec2 size() const { return _size; }

    // Sees every key and text event before the focused control and before the input the
    // interface leaves to the program, layers of higher index first, shown or hidden; true
    // takes the event (nothing after it sees it).
    virtual bool key_hook(const InputEvent& /*ev*/) { return false; }

    // Called by UiSystem.
    void _layout(glm::vec2 size);
    void _detach_ui() { _ui = nullptr; }
    bool _relayout_requested = false;
    uint64_t _order = 0;

private:
    UiSystem* _ui;
    int _index;
    glm::vec2 _size{0};
};

// Projects a world point to window pixels; nullopt when it is behind the camera.
using Projector = std::function<std::optional<glm::vec2>(glm::vec3)>;
Projector make_projector(const glm::mat4& view_proj, glm::vec2 viewport_px);

// One 2D interface: fonts, icons, the default theme, its layers, focus, hover, pointer
// captures and content scaling. Feed it window events with handle_input (it answers whether
// the interface used them; the game's own keys should run only on unused input), lay out
// with update, and build the renderer's draw list with build_draw_list.
class UiSystem : public Object {
public:
    static constexpr glm::vec2 BASE_SIZE{1280, 720};
    static constexpr float DRAG_THRESHOLD =
        10.f;  // units a touch moves before a scroll pane takes it
    static constexpr double TOOLTIP_DELAY = 0.6;  // s the pointer rests before a tooltip shows

    struct Config {
        FontLibraryConfig fonts;
        std::filesystem::path icon_dir;  // "<game>/assets/ui/icons"
    };
    explicit UiSystem(Config config = {});
    ~UiSystem() override;

    // Window size in pixels. The interface is BASE_SIZE scaled to fit the shorter side
    // (content_scale), unless a fixed scale is set (> 0).
    void set_viewport_size(glm::ivec2 px);
    glm::ivec2 viewport_size() const { return _viewport; }
    void set_fixed_scale(float scale) { _fixed_scale = scale, _update_scale(); }
    float content_scale() const { return _scale; }
    glm::vec2 interface_size() const { return glm::vec2(_viewport) / _scale; }

    // Lays every layer out (and places controls that follow 3D points); advances the clock
    // the text caret blinks by.
    void update(double dt = 0);
    void layout();
    bool handle_input(const InputEvent& ev);
    void build_draw_list(render::DrawList2D& out);

    void set_projector(Projector p) { _projector = std::move(p); }
    const Projector& projector() const { return _projector; }

    FontLibrary& fonts() { return _fonts; }
    IconCache& icons() { return _icons; }
    const ThemeRef& default_theme() const { return _theme; }
    void set_default_theme(ThemeRef t) {
        if (t) _theme = std::move(t);
    }
    double time() const { return _time; }

    Control* focus() const { return _focus.get(); }
    void set_focus(Control* c);
    Control* hovered() const { return _hover.get(); }
    glm::vec2 pointer_position() const { return _pointer_pos; }  // the mouse's last, in units
    bool is_shift_down() const { return _shift; }
    bool is_ctrl_down() const { return _ctrl; }
    std::string clipboard;

    // Popups (drop-down lists) sit above every layer; a press outside them closes them.
    UiLayer& popup_layer() { return *_popups; }
    void close_popups();

    // The tooltip shown now ("" for none): the hovered control's (or its nearest ancestor's)
    // `tooltip_text`, after the pointer has rested TOOLTIP_DELAY; a press or a new hover
    // hides it until the pointer rests again.
    const std::string& tooltip() const;
    Control* tooltip_box() const { return _tip_box; }  // its box, drawn above every layer

    std::vector<UiLayer*> layers_in_order();
    Control* control_at(glm::vec2 global);  // topmost that takes the pointer, or null

    // Called by layers.
    void _register(UiLayer* l);
    void _unregister(UiLayer* l);
    void _order_changed() { _order_dirty = true; }

private:
    bool _pointer(const InputEvent& ev, UiEvent ue);
    bool _wheel(UiEvent ue);
    bool _key(const InputEvent& ev, UiEvent ue);
    bool _dispatch_up(Control* from, UiEvent ue, bool stop_counts, Control** handler);
    bool _deliver(Control* c, UiEvent ue);
    void _set_hover(Control* c);
    bool _move_focus(const std::string& dir);
    void _update_scale();
    void _free_closed_popups();
    void _update_tooltip(double dt);
    void _hide_tooltip();
    bool _has_open_popup() const;
    void _draw_control(Control& c, Canvas& cv, const glm::mat3& px, glm::vec4 mod,
                       const glm::ivec4& clip);

    FontLibrary _fonts;
    IconCache _icons;
    ThemeRef _theme;
    std::unique_ptr<UiLayer> _popups;
    bool _popups_closing = false;
    std::unique_ptr<UiLayer> _tips;  // above the popups
    Control* _tip_box = nullptr;     // owned by _tips
    Label* _tip_label = nullptr;
    std::string _tip_text;    // shown now
    double _rest = 0;         // s the pointer has rested on the hovered control
    bool _tip_spent = false;  // pressed since the hover began: no tooltip until it changes
    glm::vec2 _pointer_pos{0};
    std::vector<UiLayer*> _layers;
    std::vector<UiLayer*> _sorted;
    bool _order_dirty = true;
    uint64_t _next_order = 0;
    glm::ivec2 _viewport{1280, 720};
    float _fixed_scale = 0;
    float _scale = 1;
    double _time = 0;
    Projector _projector;

    WeakRef<Control> _focus;
    WeakRef<Control> _hover;
    WeakRef<Control> _mouse_capture;
    int _mouse_buttons = 0;
    std::map<int, WeakRef<Control>> _finger_capture;
    std::map<int, glm::vec2> _finger_start;
    std::map<int, glm::vec2> _finger_last;
    bool _shift = false, _ctrl = false, _alt = false;
};

}  // namespace engine::ui
