/*
 * Turns anchors and offsets into rectangles and transforms, and resolves focus, hover and theme
 * values by walking up the node tree. Layout has three steps that build on each other:
 * _update_minimum() fills _min_cache from the leaves up, place_in_parent() or fit_child() sets
 * _pos and _size no smaller than that, and _update_transform() derives _xform from the result.
 * Focus and hover live in the UiSystem, reached through the enclosing UiLayer, so outside a layer
 * those calls do nothing or return false.
 */
#include "engine/ui/control.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

Control::Control(std::string name) : Node(std::move(name)) {}

Control::~Control() = default;

void Control::set_anchors(float l, float t, float r, float b) {
    _anchors = {l, t, r, b};
}
void Control::set_offsets(float l, float t, float r, float b) {
    _offsets = {l, t, r, b};
}

// Zero without a control or layer as direct parent: anchors then count for nothing and offsets act
// as plain coordinates.
glm::vec2 Control::parent_size() const {
    if (Control* p = parent_control()) return p->size();
    if (UiLayer* l = dynamic_cast<UiLayer*>(parent())) return l->size();
    return glm::vec2(0);
}

void Control::set_anchor_preset(LayoutPreset p, float m) {
    glm::vec2 sz = glm::max(_size, _custom_min);
    float l = 0, t = 0, r = 0, b = 0;
    using P = LayoutPreset;
    switch (p) {
        case P::top_left:
            break;
        case P::top_right:
            l = r = 1;
            break;
        case P::bottom_left:
            t = b = 1;
            break;
        case P::bottom_right:
            l = r = t = b = 1;
            break;
        case P::center_left:
            t = b = 0.5f;
            break;
        case P::center_top:
            l = r = 0.5f;
            break;
        case P::center_right:
            l = r = 1, t = b = 0.5f;
            break;
        case P::center_bottom:
            l = r = 0.5f, t = b = 1;
            break;
        case P::center:
            l = r = t = b = 0.5f;
            break;
        case P::left_wide:
            b = 1;
            break;
        case P::top_wide:
            r = 1;
            break;
        case P::right_wide:
            l = r = 1, b = 1;
            break;
        case P::bottom_wide:
            t = b = 1, r = 1;
            break;
        case P::vcenter_wide:
            l = r = 0.5f, b = 1;
            break;
        case P::hcenter_wide:
            t = b = 0.5f, r = 1;
            break;
        case P::full_rect:
            r = b = 1;
            break;
    }
    _anchors = {l, t, r, b};
    // With bottom_right, margin 10 and size 100 x 40, the offsets become -110, -50, -10, -10: the
    // margin pushes inwards from the anchored edge. Centred axes ignore the margin.
    auto axis = [&](float a0, float a1, float size, float& o0, float& o1) {
        if (a0 != a1) {  // stretched: margins inside
            o0 = m, o1 = -m;
        } else if (a0 == 0) {
            o0 = m, o1 = m + size;
        } else if (a0 == 1) {
            o0 = -m - size, o1 = -m;
        } else {
            o0 = -size * 0.5f, o1 = size * 0.5f;
        }
    };
    axis(l, r, sz.x, _offsets[0], _offsets[2]);
    axis(t, b, sz.y, _offsets[1], _offsets[3]);
    // A minimum larger than the kept size has to grow away from the anchored edge, or the rect
    // would run past it; centred axes grow both ways.
    if (l == r && l == 0.5f) grow_h = Grow::both;
    if (t == b && t == 0.5f) grow_v = Grow::both;
    if (l == r && l == 1) grow_h = Grow::begin;
    if (t == b && t == 1) grow_v = Grow::begin;
}

void Control::set_position(glm::vec2 p) {
    glm::vec2 ps = parent_size();
    // The extent comes from the offsets and not from _size, so growth forced by the minimum is not
    // baked in. With parent width 200, anchors 0 and 1 and offsets 10 and -10, the width is 180;
    // moving to x = 30 gives offsets 30 and 10.
    float w = _offsets[2] + _anchors[2] * ps.x - (_offsets[0] + _anchors[0] * ps.x);
    float h = _offsets[3] + _anchors[3] * ps.y - (_offsets[1] + _anchors[1] * ps.y);
    _offsets[0] = p.x - _anchors[0] * ps.x;
    _offsets[1] = p.y - _anchors[1] * ps.y;
    _offsets[2] = p.x + w - _anchors[2] * ps.x;
    _offsets[3] = p.y + h - _anchors[3] * ps.y;
    _pos = p;
}

void Control::set_size(glm::vec2 s) {
    glm::vec2 ps = parent_size();
    float left = _offsets[0] + _anchors[0] * ps.x;
    float top = _offsets[1] + _anchors[1] * ps.y;
    // Only the right and bottom offsets change. They store the size as asked, while the rect
    // applied now is held to the cached minimum.
    _offsets[2] = left + s.x - _anchors[2] * ps.x;
    _offsets[3] = top + s.y - _anchors[3] * ps.y;
    _set_rect_internal(_pos, glm::max(s, _min_cache));
}

// Takes all four corners because rotation can put any of them at an extreme. Reads _xform, so the
// result is as old as the last transform update.
Rect Control::global_rect() const {
    glm::vec2 p[4] = {to_global({0, 0}), to_global({_size.x, 0}), to_global(_size),
                      to_global({0, _size.y})};
    glm::vec2 lo = p[0], hi = p[0];
    for (auto& q : p) lo = glm::min(lo, q), hi = glm::max(hi, q);
    return {lo, hi - lo};
}

// Nodes that are neither control nor layer are passed over, and the nearest layer ends the walk.
// Without a layer the controls alone decide.
bool Control::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent()) {
        if (auto* c = dynamic_cast<const Control*>(n)) {
            if (!c->_visible) return false;
        } else if (auto* l = dynamic_cast<const UiLayer*>(n)) {
            return l->visible;
        }
    }
    return true;
}

void Control::grab_focus() {
    if (UiSystem* u = ui()) u->set_focus(this);
}

// The check keeps a control without focus from clearing another's.
void Control::release_focus() {
    if (UiSystem* u = ui(); u && u->focus() == this) u->set_focus(nullptr);
}

bool Control::has_focus() const {
    UiSystem* u = ui();
    return u && u->focus() == this;
}

bool Control::is_hovered() const {
    UiSystem* u = ui();
    return u && u->hovered() == this;
}

std::shared_ptr<Theme> Control::overrides() {
    if (!_overrides) _overrides = std::make_shared<Theme>();
    return _overrides;
}

// Returns the first hit, as a pointer handed out by the theme that answered; callers copy the
// value at once.
template <class T, class F>
const T* Control::_lookup(const std::string& name, F get) const {
    // The type asked stays that of the starting control all the way up, so an ancestor's theme is
    // searched for this control's entries.
    const std::string type =
        theme_type_variation.empty() ? std::string(theme_type()) : theme_type_variation;
    if (_overrides)
        if (const T* v = get(*_overrides, type, name)) return v;
    for (const Node* n = this; n; n = n->parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (!c) {
            if (dynamic_cast<const UiLayer*>(n)) break;
            continue;
        }
        if (c->theme)
            if (const T* v = get(*c->theme, type, name)) return v;
    }
    if (UiSystem* u = ui())
        if (const T* v = get(*u->default_theme(), type, name)) return v;
    return nullptr;
}

glm::vec4 Control::theme_color(const std::string& name, glm::vec4 def) const {
    const glm::vec4* v = _lookup<glm::vec4>(
        name,
        [](const Theme& t, const std::string& ty, const std::string& n) { return t.color(ty, n); });
    return v ? *v : def;
}

float Control::theme_constant(const std::string& name, float def) const {
    const float* v = _lookup<float>(name, [](const Theme& t, const std::string& ty,
                                             const std::string& n) { return t.constant(ty, n); });
    return v ? *v : def;
}

std::shared_ptr<Font> Control::theme_font(const std::string& name) const {
    const auto* v = _lookup<std::shared_ptr<Font>>(
        name,
        [](const Theme& t, const std::string& ty, const std::string& n) { return t.font(ty, n); });
    // An entry can exist and hold a null font; the search then goes on with the nearest
    // default_font above.
    if (v && *v) return *v;
    for (const Node* n = this; n; n = n->parent())
        if (auto* c = dynamic_cast<const Control*>(n); c && c->theme && c->theme->default_font)
            return c->theme->default_font;
    if (UiSystem* u = ui())
        return u->default_theme()->default_font ? u->default_theme()->default_font
                                                : u->fonts().default_font();
    return nullptr;
}

std::shared_ptr<Font> Control::find_theme_font(const std::string& name) const {
    const auto* v = _lookup<std::shared_ptr<Font>>(
        name,
        [](const Theme& t, const std::string& ty, const std::string& n) { return t.font(ty, n); });
    return v ? *v : nullptr;
}

int Control::theme_font_size(const std::string& name) const {
    const int* v = _lookup<int>(name, [](const Theme& t, const std::string& ty,
                                         const std::string& n) { return t.font_size(ty, n); });
    if (v) return *v;
    for (const Node* n = this; n; n = n->parent())
        if (auto* c = dynamic_cast<const Control*>(n); c && c->theme)
            return c->theme->default_font_size;
    if (UiSystem* u = ui()) return u->default_theme()->default_font_size;
    return 16;
}

StyleBoxRef Control::theme_stylebox(const std::string& name) const {
    const auto* v =
        _lookup<StyleBoxRef>(name, [](const Theme& t, const std::string& ty, const std::string& n) {
            return t.stylebox(ty, n);
        });
    return v ? *v : nullptr;
}

UiLayer* Control::layer() const {
    for (Node* n = parent(); n; n = n->parent())
        if (auto* l = dynamic_cast<UiLayer*>(n)) return l;
    return nullptr;
}

UiSystem* Control::ui() const {
    UiLayer* l = layer();
    return l ? l->ui_system() : nullptr;
}

// Needs an invertible _xform: a zero scale on this control or an ancestor has no inverse.
glm::vec2 Control::to_local(glm::vec2 global) const {
    return glm::vec2(glm::inverse(_xform) * glm::vec3(global, 1));
}

// The product applies right to left: pivot to the origin, scale, rotate, then out to _pos plus
// pivot, so the pivot stays fixed. With _pos (100, 50), pivot (10, 10) and scale 2, the local
// corner (0, 0) lands on (90, 40) and the pivot on (110, 60).
glm::mat3 Control::local_transform() const {
    glm::mat3 m(1.f);
    m[2] = glm::vec3(_pos + pivot, 1);
    if (rotation != 0) {
        float c = std::cos(rotation), s = std::sin(rotation);
        m = m * glm::mat3(glm::vec3(c, s, 0), glm::vec3(-s, c, 0), glm::vec3(0, 0, 1));
    }
    if (scale != glm::vec2(1))
        m = m * glm::mat3(glm::vec3(scale.x, 0, 0), glm::vec3(0, scale.y, 0), glm::vec3(0, 0, 1));
    glm::mat3 back(1.f);
    back[2] = glm::vec3(-pivot, 1);
    return m * back;
}

// Runs after placement and from the parent down, since a child multiplies onto the finished
// _xform. Hidden children are skipped and keep their last transform.
void Control::_update_transform(const glm::mat3& parent) {
    _xform = parent * local_transform();
    for_each_child_control(*this, [&](Control& c) {
        if (c._visible) c._update_transform(_xform);
    });
}

// Children go first because a minimum_size() override may build on their cached minimums.
void Control::_update_minimum() {
    for_each_child_control(*this, [](Control& c) {
        if (c._visible) c._update_minimum();
    });
    _min_cache = glm::max(_custom_min, minimum_size());
}

void Control::_set_rect_internal(glm::vec2 pos, glm::vec2 size) {
    _pos = pos;
    // A pure move emits nothing. Size and pivot are stored before the signal, so handlers see the
    // new values.
    if (size != _size) {
        _size = size;
        if (pivot_follows_center) pivot = size * 0.5f;
        resized.emit();
    }
}

void Control::place_in_parent(glm::vec2 ps) {
    float l = _anchors[0] * ps.x + _offsets[0], r = _anchors[2] * ps.x + _offsets[2];
    float t = _anchors[1] * ps.y + _offsets[1], b = _anchors[3] * ps.y + _offsets[3];
    // With edges 90 and 110 and a minimum of 50, end gives 90 to 140, begin 60 to 110 and both 75
    // to 125. The offsets are left alone, so the smaller rect returns once the minimum drops.
    auto grow = [](float& a, float& z, float min, Grow g) {
        if (z - a >= min) return;
        if (g == Grow::end)
            z = a + min;
        else if (g == Grow::begin)
            a = z - min;
        else {
            float c = (a + z) * 0.5f;
            a = c - min * 0.5f, z = c + min * 0.5f;
        }
    };
    grow(l, r, _min_cache.x, grow_h);
    grow(t, b, _min_cache.y, grow_v);
    _set_rect_internal({l, t}, {r - l, b - t});
}

// Children are placed against _size, so this control's own rect must be set before.
void Control::layout_children() {
    for_each_child_control(*this, [&](Control& c) {
        if (c._visible) c.place_in_parent(_size);
    });
}

void Control::fit_child(Control& child, const Rect& cell) {
    glm::vec2 min = child._min_cache;
    glm::vec2 pos = cell.pos, sz = cell.size;
    auto axis = [](int flags, float cell_pos, float cell_size, float min, float& p, float& s) {
        // FILL wins when shrink flags are set too. For a cell at 10 of width 100 and a minimum of
        // 30, centre gives 45, end 80 and no flag 10; a minimum above the cell size overflows the
        // cell.
        if (flags & size_flags::FILL) {
            p = cell_pos, s = std::max(cell_size, min);
        } else if (flags & size_flags::SHRINK_CENTER) {
            s = min, p = cell_pos + std::floor((cell_size - min) * 0.5f);
        } else if (flags & size_flags::SHRINK_END) {
            s = min, p = cell_pos + cell_size - min;
        } else {
            s = min, p = cell_pos;
        }
    };
    axis(child.size_flags_h, cell.pos.x, cell.size.x, min.x, pos.x, sz.x);
    axis(child.size_flags_v, cell.pos.y, cell.size.y, min.y, pos.y, sz.y);
    // Zero anchors with the rect as offsets let place_in_parent() reproduce this cell whatever the
    // parent's size.
    child._anchors = glm::vec4(0);
    child._offsets = {pos.x, pos.y, pos.x + sz.x, pos.y + sz.y};
    child._set_rect_internal(pos, sz);
}

void Control::request_relayout() {
    if (UiLayer* l = layer()) l->_relayout_requested = true;
}

}  // namespace engine::ui
