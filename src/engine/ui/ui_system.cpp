/*
 * Runs one interface from window event to draw list. Layers register themselves and are kept in a
 * lazily sorted order, which layout and drawing walk from the bottom up and hit tests from the top
 * down. handle_input lays out first, offers keys and text to the layer hooks, then routes pointer
 * events by capture or position and key events by focus. Focus, hover and captures are weak
 * references, because handlers may free controls in the middle of an event. Popups are hidden at
 * once but detached only at the next layout.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"

namespace engine::ui {

UiLayer::UiLayer(UiSystem& ui, int index, std::string name)
    : Node(std::move(name)), _ui(&ui), _index(index) {
    ui._register(this);
}

// _ui is null here when the interface was destroyed first and has already cut the layer loose.
UiLayer::~UiLayer() {
    if (_ui) _ui->_unregister(this);
}

void UiLayer::set_index(int index) {
    _index = index;
    if (_ui) _ui->_order_changed();
}

void UiLayer::_layout(glm::vec2 size) {
    _size = size;
    // Placing a control can change what it needs, and a request raised during a pass starts
    // another. The limit of three keeps controls that keep upsetting each other from looping
    // forever; the last pass then stands.
    for (int pass = 0; pass < 3; ++pass) {
        _relayout_requested = false;
        for_each_child_control(*this, [](Control& c) {
            if (c.is_visible()) c._update_minimum();
        });
        // Depth-first: each control places its children, then they place theirs.
        std::vector<Control*> stack;
        for_each_child_control(*this, [&](Control& c) {
            if (c.is_visible()) {
                c.place_in_parent(size);
                stack.push_back(&c);
            }
        });
        // A control is popped and lays out its children before they are pushed, so a parent's size
        // is settled by the time its children divide theirs.
        while (!stack.empty()) {
            Control* c = stack.back();
            stack.pop_back();
            c->layout_children();
            for_each_child_control(*c, [&](Control& k) {
                if (k.is_visible()) stack.push_back(&k);
            });
        }
        if (!_relayout_requested) break;
    }
    // The layer's offset enters only here, as the translation column, so moving a layer shifts its
    // controls without changing their layout. Transforms wait until the last pass has fixed the
    // positions.
    glm::mat3 base(1.f);
    base[2] = glm::vec3(offset, 1);
    for_each_child_control(*this, [&](Control& c) {
        if (c.is_visible()) c._update_transform(base);
    });
}

Projector make_projector(const glm::mat4& view_proj, glm::vec2 viewport) {
    return [view_proj, viewport](glm::vec3 p) -> std::optional<glm::vec2> {
        glm::vec4 clip = view_proj * glm::vec4(p, 1);
        // At or behind the camera plane the division by w would blow up or mirror the point, so
        // there is no result.
        if (clip.w <= 1e-5f) return std::nullopt;
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Clip space has y up and the window y down, hence the minus. With a 1280x720 viewport,
        // ndc (0.5, 0.5) gives x = 0.75 * 1280 = 960 and y = 0.25 * 720 = 180.
        return glm::vec2((ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y);
    };
}

UiSystem::UiSystem(Config config) : _fonts(config.fonts), _icons(_fonts.atlas(), config.icon_dir) {
    _theme = make_default_theme(_fonts.default_font());
    _popups = std::make_unique<UiLayer>(*this, 1 << 30, "Popups");
    _tips = std::make_unique<UiLayer>(*this, (1 << 30) + 1, "Tooltips");
    auto* box = _tips->make_child<PanelContainer>("Tooltip");
    box->theme_type_variation = "Tooltip";
    // The box must not be hit itself, or showing it under the pointer could take the hover from
    // the control it describes.
    box->mouse_filter = MouseFilter::ignore;
    auto* label = box->make_child<Label>("");
    label->theme_type_variation = "Tooltip";
    _tip_box = box;
    _tip_label = label;
    _tips->visible = false;
    _update_scale();
}

UiSystem::~UiSystem() {
    // These two layers call _unregister as they die, which needs _layers. Left to member
    // destruction they would outlive it, since _layers is declared later and so destroyed earlier.
    _tips.reset();
    _popups.reset();
    // The layers left belong to others and may live on; clearing their pointer keeps their
    // destructors from calling back into this object.
    for (UiLayer* l : _layers) l->_detach_ui();
}

void UiSystem::_register(UiLayer* l) {
    l->_order = _next_order++;
    _layers.push_back(l);
    _order_dirty = true;
}

void UiSystem::_unregister(UiLayer* l) {
    std::erase(_layers, l);
    // _sorted still holds the dead pointer until the next sort, so the flag must be set whenever
    // _layers changes.
    _order_dirty = true;
}

// Returns a copy, so a walk is not disturbed when a handler adds or removes layers. The pointers
// do not own: code that calls out during a walk has to check that a layer is still registered, as
// handle_input does.
std::vector<UiLayer*> UiSystem::layers_in_order() {
    if (_order_dirty) {
        _sorted = _layers;
        std::stable_sort(_sorted.begin(), _sorted.end(), [](UiLayer* a, UiLayer* b) {
            return a->index() != b->index() ? a->index() < b->index() : a->_order < b->_order;
        });
        _order_dirty = false;
    }
    return _sorted;
}

void UiSystem::_update_scale() {
    // A fixed scale wins. Otherwise the smaller ratio is taken, so the interface is never smaller
    // than BASE_SIZE on either axis: a 1600x1200 window gives min(1.25, 1.67) = 1.25 and an
    // interface of 1280x960 units.
    if (_fixed_scale > 0)
        _scale = _fixed_scale;
    else if (_viewport.x > 0 && _viewport.y > 0)
        _scale = std::min(float(_viewport.x) / BASE_SIZE.x, float(_viewport.y) / BASE_SIZE.y);
    else
        _scale = 1;
    if (_scale <= 0) _scale = 1;
}

void UiSystem::set_viewport_size(glm::ivec2 px) {
    // A window reported with no area counts as one pixel, which keeps the scale above zero for the
    // divisions by it.
    _viewport = glm::max(px, glm::ivec2(1));
    _update_scale();
}

void UiSystem::update(double dt) {
    _time += dt;
    // Comes before layout so that a tooltip shown or moved now is laid out in the same frame.
    _update_tooltip(dt);
    layout();
}

const std::string& UiSystem::tooltip() const {
    return _tip_text;
}

void UiSystem::_hide_tooltip() {
    _tip_text.clear();
    _tips->visible = false;
}

void UiSystem::_update_tooltip(double dt) {
    const std::string* text = nullptr;
    Control* h = _hover.get();
    // The nearest non-empty text wins, so a child without one shows its parent's.
    if (h && h->is_visible_in_tree())
        for (Control* c = h; c && !text; c = c->parent_control())
            if (!c->tooltip_text.empty()) text = &c->tooltip_text;
    if (!text || _tip_spent) {
        _rest = 0;
        _hide_tooltip();
        return;
    }
    // Time adds up while the same control stays hovered; motion inside it does not start the count
    // again, only _set_hover or a lack of text does.
    _rest += dt;
    if (_rest < TOOLTIP_DELAY) return;
    // Measured and placed only when it appears or its text changes, so the box stays put while the
    // pointer moves within the control.
    if (_tip_text != *text || !_tips->visible) {
        _tip_text = *text;
        _tip_label->set_text(_tip_text);
        // Below and right of the pointer, kept inside the interface.
        _tip_box->_update_minimum();
        const glm::vec2 size = _tip_box->combined_minimum_size();
        const glm::vec2 area = interface_size();
        glm::vec2 at = _pointer_pos + glm::vec2(12, 20);
        // Too far right, the box slides left; too low, it flips above the pointer. In 1280x720
        // with the pointer at (1200, 700), a 150x30 box starts at (1212, 720) and ends at (1130,
        // 666).
        if (at.x + size.x > area.x) at.x = std::max(0.f, area.x - size.x);
        if (at.y + size.y > area.y) at.y = std::max(0.f, _pointer_pos.y - size.y - 4);
        _tip_box->set_position(at);
        _tip_box->set_size(size);
        _tips->visible = true;
    }
}

void UiSystem::layout() {
    _free_closed_popups();
    glm::vec2 size = interface_size();
    for (UiLayer* l : layers_in_order()) l->_layout(size);
}

void UiSystem::set_focus(Control* c) {
    Control* old = _focus.get();
    if (old == c) return;
    // Stored before the callbacks run, so a handler that asks for focus() already sees the new
    // control. Null clears the focus, and setting the same control again emits nothing.
    _focus = WeakRef<Control>(c);
    if (old) {
        old->focus_changed(false);
        old->focus_exited.emit();
    }
    if (c) {
        c->focus_changed(true);
        c->focus_entered.emit();
    }
}

void UiSystem::_set_hover(Control* c) {
    Control* old = _hover.get();
    if (old == c) return;
    _hover = WeakRef<Control>(c);
    // A new hover starts the tooltip wait afresh and lifts the block left by an earlier press.
    _rest = 0;
    _tip_spent = false;
    _hide_tooltip();
    if (old) {
        old->hover_changed(false);
        old->mouse_exited.emit();
    }
    if (c) {
        c->hover_changed(true);
        c->mouse_entered.emit();
    }
}

void UiSystem::close_popups() {
    // Hidden now, freed at the next layout: the popup may be inside its own handler.
    for (auto& c : _popups->children())
        if (auto* ctl = dynamic_cast<Control*>(c.get())) ctl->hide();
    _popups_closing = true;
}

bool UiSystem::_has_open_popup() const {
    for (auto& c : _popups->children())
        if (auto* ctl = dynamic_cast<Control*>(c.get()); ctl && ctl->is_visible()) return true;
    return false;
}

void UiSystem::_free_closed_popups() {
    if (!_popups_closing) return;
    _popups_closing = false;
    // Walks backwards because detaching a child shifts the ones after it.
    for (size_t i = _popups->child_count(); i-- > 0;) {
        auto* c = dynamic_cast<Control*>(_popups->child(i));
        // Visibility decides, so a popup opened between close_popups and this layout stays.
        if (!c || !c->is_visible()) _popups->detach_child(_popups->child(i));
    }
}

namespace {

// Finds the control under p, trying later children before earlier ones and children before their
// parent. A child may be hit outside its parent's box unless the parent clips, and a control that
// ignores the mouse can still have children that are hit.
Control* hit_test(Control& c, glm::vec2 p) {
    if (!c.is_visible() || !c.is_drawn()) return nullptr;
    glm::vec2 local = c.to_local(p);
    if (c.clip_contents && !c.has_point(local)) return nullptr;
    const auto& kids = c.children();
    for (size_t i = kids.size(); i-- > 0;)
        if (auto* k = dynamic_cast<Control*>(kids[i].get()))
            if (Control* h = hit_test(*k, p)) return h;
    if (c.mouse_filter != MouseFilter::ignore && c.has_point(local)) return &c;
    return nullptr;
}

}  // namespace

Control* UiSystem::control_at(glm::vec2 p) {
    auto layers = layers_in_order();  // the popup layer is last: it has the top index
    for (size_t li = layers.size(); li-- > 0;) {
        UiLayer* l = layers[li];
        if (!l->visible) continue;
        const auto& kids = l->children();
        for (size_t i = kids.size(); i-- > 0;)
            if (auto* k = dynamic_cast<Control*>(kids[i].get()))
                if (Control* h = hit_test(*k, p)) return h;
    }
    return nullptr;
}

bool UiSystem::_deliver(Control* c, UiEvent ue) {
    // Worked out anew for each receiver from the global position, as every control has its own
    // frame.
    ue.position = c->to_local(ue.global_position);
    return c->gui_input(ue);
}

// Offers the event to `from` and then its ancestors. Returns true when it was used; a
// control that stops pointer events also ends the walk (and counts as using it when
// `stop_counts`).
bool UiSystem::_dispatch_up(Control* from, UiEvent ue, bool stop_counts, Control** handler) {
    bool stopped = false;
    for (Control* c = from; c; c = c->parent_control()) {
        if (c->mouse_filter == MouseFilter::ignore) continue;
        // The handler may free the control, so c is not touched again until this reference has
        // been checked. A control that used the event and died leaves *handler null.
        WeakRef<Control> alive(c);
        if (_deliver(c, ue)) {
            if (handler) *handler = alive.get();
            return true;
        }
        if (!alive.get()) return true;  // freed by its own handler
        if (c->mouse_filter == MouseFilter::stop) {
            // With stop_counts false the walk goes on past a stopping control, yet the result is
            // true even if no ancestor uses the event, so it does not fall through to the program.
            if (!stop_counts) {
                stopped = true;
                continue;
            }
            if (handler) *handler = c;
            return true;
        }
    }
    return stopped;
}

bool UiSystem::handle_input(const InputEvent& ev) {
    // Hit tests need current rectangles, and controls may have changed since the last frame.
    layout();
    if (ev.type == InputEvent::Type::key || ev.type == InputEvent::Type::text) {
        // A hook may free layers: walk a copy and skip the ones gone meanwhile.
        std::vector<UiLayer*> order = layers_in_order();
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (std::find(_layers.begin(), _layers.end(), *it) != _layers.end() &&
                (*it)->key_hook(ev))
                return true;
    }
    UiEvent ue;
    ue.shift = _shift, ue.ctrl = _ctrl, ue.alt = _alt;
    // Window pixels become interface units: at scale 1.5, pixel (960, 540) is (640, 360). Wheel
    // deltas below are steps and stay unscaled.
    ue.global_position = ev.position / _scale;
    switch (ev.type) {
        case InputEvent::Type::mouse_button:
            ue.type = UiEvent::Type::mouse_button;
            ue.button = ev.button;
            ue.down = ev.down;
            return _pointer(ev, ue);
        case InputEvent::Type::mouse_motion:
            ue.type = UiEvent::Type::mouse_motion;
            ue.delta = ev.motion / _scale;
            return _pointer(ev, ue);
        case InputEvent::Type::touch:
            // A move or an up of a finger that never went down here is dropped, never taken
            // for a new touch.
            if (ev.phase != InputEvent::TouchPhase::down && !_finger_last.count(ev.finger))
                return false;
            ue.finger = ev.finger;
            // A moving finger also counts as down; _pointer tells a press from a drag by the event
            // type.
            ue.down = ev.phase != InputEvent::TouchPhase::up;
            ue.type = ev.phase == InputEvent::TouchPhase::move ? UiEvent::Type::touch_drag
                                                               : UiEvent::Type::touch;
            return _pointer(ev, ue);
        case InputEvent::Type::wheel:
            ue.type = UiEvent::Type::wheel;
            ue.delta = ev.motion;
            return _wheel(ue);
        case InputEvent::Type::key:
            return _key(ev, ue);
        case InputEvent::Type::text: {
            ue.type = UiEvent::Type::text;
            ue.text = ev.text;
            Control* f = _focus.get();
            // Text goes to the focused control alone and does not climb to its ancestors as keys
            // do.
            if (!f || !f->is_visible_in_tree()) return false;
            return f->gui_input(ue);
        }
    }
    return false;
}

// Routes a mouse or touch event. A press goes to the control under the pointer, and whichever
// control uses or stops it holds the capture until release. If the captured control has died, the
// event is treated as uncaptured and goes by position.
bool UiSystem::_pointer(const InputEvent& ev, UiEvent ue) {
    const bool touch = ue.finger >= 0;
    // Drags and releases of a captured pointer go to the control that took the press.
    WeakRef<Control>* cap = nullptr;
    if (touch) {
        auto it = _finger_capture.find(ue.finger);
        if (it != _finger_capture.end()) cap = &it->second;
    } else if (_mouse_buttons != 0 || (ue.type == UiEvent::Type::mouse_button && !ue.down)) {
        cap = &_mouse_capture;
    }
    const bool press = ue.type == UiEvent::Type::touch
                           ? ue.down
                           : (ue.type == UiEvent::Type::mouse_button && ue.down);
    if (!touch) _pointer_pos = ue.global_position;
    if (press) {
        _tip_spent = true;
        _hide_tooltip();
    }
    if (touch && ue.type == UiEvent::Type::touch_drag) {
        // Touch deltas are taken from the finger's last stored point, so it must be read before it
        // is overwritten.
        ue.delta = ue.global_position - _finger_last[ue.finger];
        _finger_last[ue.finger] = ue.global_position;
    }
    if (touch && press) {
        _finger_last[ue.finger] = ue.global_position;
        _finger_start[ue.finger] = ue.global_position;
    }
    if (touch && ue.type == UiEvent::Type::touch && !ue.down) {
        _finger_last.erase(ue.finger);
        _finger_start.erase(ue.finger);
    }

    if (!press && cap && cap->get()) {
        Control* c = cap->get();
        // A scroll pane around the captured control may take over a touch drag.
        if (touch && ue.type == UiEvent::Type::touch_drag && !c->captures_drag()) {
            // The nearest ancestor that wants the drag gets it, judged by the distance between
            // where the finger went down and where it is now.
            for (Control* a = c->parent_control(); a; a = a->parent_control())
                if (a->wants_touch_drag(_finger_start[ue.finger], ue.global_position)) {
                    // The old holder is told with a cancel before the capture moves, because later
                    // drags and the release go to the new one.
                    UiEvent cancel = ue;
                    cancel.type = UiEvent::Type::cancel;
                    _deliver(c, cancel);
                    *cap = WeakRef<Control>(a);
                    c = a;
                    break;
                }
        }
        _deliver(c, ue);
        if (!ue.down &&
            (ue.type == UiEvent::Type::touch || ue.type == UiEvent::Type::mouse_button)) {
            if (touch)
                _finger_capture.erase(ue.finger);
            else {
                // One bit per button, and the capture lasts until the last is up. With left and
                // right held the mask is 2 + 8 = 10; releasing left leaves 8, so the capture
                // stays.
                _mouse_buttons &= ~(1 << ue.button);
                if (_mouse_buttons == 0) _mouse_capture = {};
            }
        }
        if (!touch && ue.type == UiEvent::Type::mouse_motion) {
            Control* h = control_at(ue.global_position);
            // During a capture only the captured control can be hovered, so others do not react
            // while something is dragged across them.
            _set_hover(h == c ? c : nullptr);
        }
        return true;
    }
    // Reached when no live control holds the capture; the bit must still be cleared, or the mouse
    // would seem held forever.
    if (!touch && ue.type == UiEvent::Type::mouse_button && !ue.down) {
        _mouse_buttons &= ~(1 << ue.button);
        if (_mouse_buttons == 0) _mouse_capture = {};
    }

    Control* target = control_at(ue.global_position);
    if (!touch && ue.type == UiEvent::Type::mouse_motion) {
        Control* h = target;
        while (h && h->mouse_filter == MouseFilter::ignore) h = h->parent_control();
        _set_hover(h);
    }
    if (press) {
        // A press outside the open popups closes them and is used up.
        if (_has_open_popup()) {
            Control* t = target;
            bool inside = t && t->layer() == _popups.get();
            if (!inside) {
                // Returning here keeps the press from also working the control beneath or moving
                // the focus.
                close_popups();
                return true;
            }
        }
    }
    if (!target) {
        // A mouse press on empty space drops the focus; a touch there leaves it. Either way the
        // event is left to the program.
        if (press && !touch) set_focus(nullptr);
        return false;
    }
    Control* handler = nullptr;
    bool used = _dispatch_up(target, ue, true, &handler);
    // handler is null when nothing took the press or its taker was freed by it; then neither
    // capture nor focus changes.
    if (press && handler) {
        if (touch)
            _finger_capture[ue.finger] = WeakRef<Control>(handler);
        else {
            // A second button pressed meanwhile moves the capture to the control that took that
            // press.
            _mouse_capture = WeakRef<Control>(handler);
            _mouse_buttons |= 1 << ue.button;
        }
        if (handler->focus_mode != FocusMode::none)
            set_focus(handler);
        else if (Control* f = _focus.get(); f && f != handler)
            set_focus(nullptr);
    }
    (void)ev;
    return used;
}

bool UiSystem::_wheel(UiEvent ue) {
    Control* target = control_at(ue.global_position);
    if (!target) return false;
    // Wheel steps climb past controls that stop clicks, so a list of buttons still scrolls.
    return _dispatch_up(target, ue, false, nullptr);
}

bool UiSystem::_key(const InputEvent& ev, UiEvent ue) {
    const std::string& code = ev.code;
    // Modifiers are updated before the event is filled in, so the press of Shift itself already
    // carries shift = true.
    if (code == "ShiftLeft" || code == "ShiftRight") _shift = ev.down;
    if (code == "ControlLeft" || code == "ControlRight") _ctrl = ev.down;
    if (code == "AltLeft" || code == "AltRight") _alt = ev.down;
    ue.type = UiEvent::Type::key;
    ue.code = code;
    ue.keycode = ev.keycode;
    ue.down = ev.down;
    ue.repeat = ev.repeat;
    ue.shift = _shift, ue.ctrl = _ctrl, ue.alt = _alt;
    // Comes before the focused control, which does not see the Escape that closes a popup.
    if (ev.down && code == "Escape" && _has_open_popup()) {
        close_popups();
        return true;
    }
    Control* f = _focus.get();
    if (f && !f->is_visible_in_tree()) {
        set_focus(nullptr);
        f = nullptr;
    }
    if (f) {
        for (Control* c = f; c; c = c->parent_control()) {
            WeakRef<Control> alive(c);
            // Keys climb from the focused control whatever the mouse filters say. A control freed
            // by its own handler counts as having used the key.
            if (c->gui_input(ue)) return true;
            if (!alive.get()) return true;
        }
    }
    if (!ev.down) return false;
    // Focus moves only on a key press that no control used, so a text field can keep Tab or the
    // arrows for itself.
    if (code == "Tab") return _move_focus(_shift ? "prev" : "next");
    if (f &&
        (code == "ArrowUp" || code == "ArrowDown" || code == "ArrowLeft" || code == "ArrowRight"))
        return _move_focus(code);
    return false;
}

namespace {

bool focusable(const Control& c);

// Lists controls parent first, in child order, which becomes the Tab order. A hidden control cuts
// off its whole subtree, while a disabled one is left out but its children are still searched, as
// are those of plain nodes.
void collect_focusable(Node& n, std::vector<Control*>& out) {
    for (auto& k : n.children()) {
        auto* c = dynamic_cast<Control*>(k.get());
        if (c && !c->is_visible()) continue;
        if (c && focusable(*c)) out.push_back(c);
        collect_focusable(*k, out);
    }
}

}  // namespace

// Defined in base_button.cpp: disabled buttons take no focus.
bool is_control_disabled(const Control& c);

namespace {
bool focusable(const Control& c) {
    // Keyboard moves need FocusMode::all, whereas a press in _pointer focuses anything that is not
    // FocusMode::none.
    return c.focus_mode == FocusMode::all && !is_control_disabled(c);
}
}  // namespace

bool UiSystem::_move_focus(const std::string& dir) {
    Control* f = _focus.get();
    std::vector<Control*> list;
    // Focus stays within the layer that has it. Without one, the highest visible layer with
    // something focusable is used.
    if (f && f->layer()) {
        collect_focusable(*f->layer(), list);
    } else {
        auto layers = layers_in_order();
        for (size_t i = layers.size(); i-- > 0 && list.empty();)
            if (layers[i]->visible) collect_focusable(*layers[i], list);
    }
    if (list.empty()) return false;
    if (dir == "next" || dir == "prev") {
        auto it = std::find(list.begin(), list.end(), f);
        size_t i = 0;
        // With no focus, or a focused control no longer in the list, "next" starts at the first
        // entry and "prev" at the last.
        if (it == list.end())
            i = dir == "next" ? 0 : list.size() - 1;
        else {
            size_t cur = size_t(it - list.begin());
            // Wraps at both ends. Adding the size first keeps the unsigned value from going below
            // zero: with 4 entries, "prev" from 0 gives (0 + 4 - 1) % 4 = 3.
            i = dir == "next" ? (cur + 1) % list.size() : (cur + list.size() - 1) % list.size();
        }
        set_focus(list[i]);
        return true;
    }
    if (!f) return false;
    glm::vec2 d = dir == "ArrowUp"     ? glm::vec2(0, -1)
                  : dir == "ArrowDown" ? glm::vec2(0, 1)
                  : dir == "ArrowLeft" ? glm::vec2(-1, 0)
                                       : glm::vec2(1, 0);
    glm::vec2 from = f->global_rect().center();
    Control* best = nullptr;
    float best_score = 1e30f;
    for (Control* c : list) {
        if (c == f) continue;
        glm::vec2 v = c->global_rect().center() - from;
        float along = glm::dot(v, d);
        // Skips controls that are behind, or level to within one unit.
        if (along <= 1.f) continue;
        float across = std::abs(glm::dot(v, glm::vec2(-d.y, d.x)));
        // Sideways distance costs double, so controls in line are preferred. Going right, one 100
        // ahead and 30 aside scores 160 and beats one 50 ahead and 60 aside at 170. On a tie the
        // earlier in the list stays.
        float score = along + across * 2.f;
        if (score < best_score) best_score = score, best = c;
    }
    // Arrows do not wrap; with nothing ahead the key is reported unused.
    if (!best) return false;
    set_focus(best);
    return true;
}

// Draws a control, its children over it, then its draw_over on top. modulate multiplies down the
// tree, while self_modulate tints this control's own drawing only. An almost transparent control
// drops its whole subtree.
void UiSystem::_draw_control(Control& c, Canvas& cv, const glm::mat3& px, glm::vec4 mod,
                             const glm::ivec4& clip) {
    if (!c.is_visible() || !c.is_drawn()) return;
    mod *= c.modulate;
    if (mod.a <= 0.001f) return;
    cv.transform = px * c.global_transform();
    cv.clip = clip;
    cv.modulate = mod * c.self_modulate;
    c.draw(cv);
    glm::ivec4 child_clip = clip;
    if (c.clip_contents) {
        // The canvas state is set again because draw may have changed it, and clip_for is asked
        // for this control's own rectangle.
        cv.transform = px * c.global_transform();
        child_clip = cv.clip_for(c.local_rect());
        // Nothing of the children could show; draw_over is skipped as well.
        if (child_clip.z == 0 || child_clip.w == 0) return;
    }
    for_each_child_control(c, [&](Control& k) { _draw_control(k, cv, px, mod, child_clip); });
    // The children left their own transform, clip and tint on the shared canvas.
    cv.transform = px * c.global_transform();
    cv.clip = clip;
    cv.modulate = mod * c.self_modulate;
    c.draw_over(cv);
}

void UiSystem::build_draw_list(render::DrawList2D& out) {
    out.clear();
    Canvas cv(out, _fonts.atlas());
    cv.pixel_scale = _scale;
    glm::mat3 px(1.f);
    // Only the first two diagonal entries are scaled, turning units into pixels while the last row
    // stays that of an affine matrix.
    px[0][0] = px[1][1] = _scale;
    for (UiLayer* l : layers_in_order()) {
        if (!l->visible) continue;
        for_each_child_control(*l, [&](Control& c) {
            _draw_control(c, cv, px, glm::vec4(1), {0, 0, -1, -1});
        });
    }
}

}  // namespace engine::ui
