/*
 * Containers that work out their own minimum size from their visible children and then give each
 * child a rectangle through fit_child(). minimum_size() and layout_children() of a class must use
 * the same separations, margins and child order, or children will not fit the room that was asked
 * for. Some layouts change a child's size flags around fit_child() and put them back at once,
 * since those flags are the child's own settings and later passes read them again. The flow layout
 * also depends on its current width, so its minimum height may need a further pass.
 */
#include "engine/ui/containers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

// Hidden children are left out altogether, so they take up neither room nor a separation. The
// order is that of the node's children, which lets the grid match cells between its passes.
std::vector<Control*> visible_children(const Node& n) {
    std::vector<Control*> out;
    for_each_child_control(n, [&](Control& c) {
        if (c.is_visible()) out.push_back(&c);
    });
    return out;
}

}  // namespace

glm::vec2 BoxContainer::minimum_size() const {
    glm::vec2 m(0);
    auto kids = visible_children(*this);
    for (Control* c : kids) {
        glm::vec2 s = c->combined_minimum_size();
        if (_vertical)
            m.y += s.y, m.x = std::max(m.x, s.x);
        else
            m.x += s.x, m.y = std::max(m.y, s.y);
    }
    // Gaps lie only between children: minimums of 20, 30 and 10 with a separation of 4 need 68.
    if (kids.size() > 1) (_vertical ? m.y : m.x) += _sep() * float(kids.size() - 1);
    return m;
}

void BoxContainer::layout_children() {
    auto kids = visible_children(*this);
    if (kids.empty()) return;
    // Index of the box's own direction in a vec2; 1 - ax is the direction across.
    const int ax = _vertical ? 1 : 0;
    const float sep = _sep();
    float total = size()[ax];
    float used = sep * float(kids.size() - 1);
    float ratio_sum = 0;
    for (Control* c : kids) {
        used += c->combined_minimum_size()[ax];
        int flags = _vertical ? c->size_flags_v : c->size_flags_h;
        if (flags & size_flags::EXPAND) ratio_sum += c->stretch_ratio;
    }
    // Never negative: in a box that is too small the children keep their minimum and run past the
    // end.
    float spare = std::max(0.f, total - used);
    // Expanding children share the spare room; one whose share is below its minimum keeps
    // the minimum, and the others split the rest (a simplified fair share).
    float pos = 0;
    // Alignment matters only when no child expands, because expanding children take up the spare
    // room themselves.
    if (ratio_sum <= 0) {
        if (alignment == Alignment::center) pos = std::floor(spare * 0.5f);
        if (alignment == Alignment::end) pos = spare;
    }
    for (Control* c : kids) {
        float len = c->combined_minimum_size()[ax];
        int flags = _vertical ? c->size_flags_v : c->size_flags_h;
        // The share is added on top of the minimum. With 200 units, separation 4 and minimums 30
        // and 50, 116 are spare; ratios 1 and 3 give 29 and 87, so lengths 59 and 137. Rounding
        // down may leave a little room at the end.
        if (ratio_sum > 0 && (flags & size_flags::EXPAND))
            len += std::floor(spare * c->stretch_ratio / ratio_sum);
        Rect cell;
        cell.pos[ax] = pos;
        cell.pos[1 - ax] = 0;
        cell.size[ax] = len;
        cell.size[1 - ax] = size()[1 - ax];
        // Along the box the cell is the child's; across, its size flags decide.
        int along = _vertical ? c->size_flags_v : c->size_flags_h;
        if (_vertical)
            c->size_flags_v = size_flags::FILL;
        else
            c->size_flags_h = size_flags::FILL;
        fit_child(*c, cell);
        // The child's flags must come back, as the next layout looks for EXPAND in them.
        if (_vertical)
            c->size_flags_v = along;
        else
            c->size_flags_h = along;
        pos += len + sep;
    }
}

// Child i sits in column i % nc and row i / nc; each column and row keeps the largest minimum
// found in it. A columns value below 1 counts as 1.
void GridContainer::_measure(std::vector<float>& cols, std::vector<float>& rows) const {
    auto kids = visible_children(*this);
    int nc = std::max(1, columns);
    // With fewer children than columns, only the used columns exist, so empty ones add no
    // separation.
    cols.assign(size_t(std::min<int>(nc, int(kids.size()))), 0.f);
    // Rounds up so a part-filled last row counts: 7 children in 3 columns make 3 rows.
    rows.assign((kids.size() + nc - 1) / nc, 0.f);
    for (size_t i = 0; i < kids.size(); ++i) {
        glm::vec2 s = kids[i]->combined_minimum_size();
        cols[i % nc] = std::max(cols[i % nc], s.x);
        rows[i / nc] = std::max(rows[i / nc], s.y);
    }
}

glm::vec2 GridContainer::minimum_size() const {
    std::vector<float> cols, rows;
    _measure(cols, rows);
    float hs = h_separation ? *h_separation : theme_constant("h_separation", 4);
    float vs = v_separation ? *v_separation : theme_constant("v_separation", 4);
    glm::vec2 m(0);
    for (float c : cols) m.x += c;
    for (float r : rows) m.y += r;
    if (cols.size() > 1) m.x += hs * float(cols.size() - 1);
    if (rows.size() > 1) m.y += vs * float(rows.size() - 1);
    return m;
}

void GridContainer::layout_children() {
    auto kids = visible_children(*this);
    if (kids.empty()) return;
    std::vector<float> cols, rows;
    _measure(cols, rows);
    int nc = std::max(1, columns);
    float hs = h_separation ? *h_separation : theme_constant("h_separation", 4);
    float vs = v_separation ? *v_separation : theme_constant("v_separation", 4);
    std::vector<bool> xcol(cols.size(), false), xrow(rows.size(), false);
    for (size_t i = 0; i < kids.size(); ++i) {
        // One expanding child is enough to make its whole column or row grow.
        if (kids[i]->size_flags_h & size_flags::EXPAND) xcol[i % nc] = true;
        if (kids[i]->size_flags_v & size_flags::EXPAND) xrow[i / nc] = true;
    }
    // Splits the spare room evenly among the marked entries; stretch_ratio plays no part here.
    // Columns of 40 and 60 with a gap of 4 in 204 units leave 100, so both expanding become 90 and
    // 110. With too little room the minimums stand.
    auto share = [](std::vector<float>& v, const std::vector<bool>& x, float total, float sep) {
        float used = sep * float(v.size() > 0 ? v.size() - 1 : 0);
        int n = 0;
        for (size_t i = 0; i < v.size(); ++i) used += v[i], n += x[i] ? 1 : 0;
        float spare = total - used;
        if (spare > 0 && n > 0)
            for (size_t i = 0; i < v.size(); ++i)
                if (x[i]) v[i] += std::floor(spare / float(n));
    };
    share(cols, xcol, size().x, hs);
    share(rows, xrow, size().y, vs);
    std::vector<float> cx(cols.size()), ry(rows.size());
    // Each start is the previous start plus its width and the gap; the first stays 0. Must follow
    // share(), which changes the widths.
    for (size_t i = 1; i < cols.size(); ++i) cx[i] = cx[i - 1] + cols[i - 1] + hs;
    for (size_t i = 1; i < rows.size(); ++i) ry[i] = ry[i - 1] + rows[i - 1] + vs;
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t c = i % nc, r = i / nc;
        fit_child(*kids[i], {{cx[c], ry[r]}, {cols[c], rows[r]}});
    }
}

glm::vec4 MarginContainer::_m() const {
    // Margins set on the control replace all four theme values at once, not side by side.
    if (margins) return *margins;
    return {theme_constant("margin_left"), theme_constant("margin_top"),
            theme_constant("margin_right"), theme_constant("margin_bottom")};
}

glm::vec2 MarginContainer::minimum_size() const {
    glm::vec4 m = _m();
    glm::vec2 s(0);
    // The children share one rectangle and lie over each other, so the largest counts, not the
    // sum.
    for (Control* c : visible_children(*this)) s = glm::max(s, c->combined_minimum_size());
    return s + glm::vec2(m[0] + m[2], m[1] + m[3]);
}

void MarginContainer::layout_children() {
    glm::vec4 m = _m();
    Rect r = local_rect().inset(m[0], m[1], m[2], m[3]);
    for (Control* c : visible_children(*this)) fit_child(*c, r);
}

glm::vec2 CenterContainer::minimum_size() const {
    glm::vec2 s(0);
    for (Control* c : visible_children(*this)) s = glm::max(s, c->combined_minimum_size());
    return s;
}

void CenterContainer::layout_children() {
    for (Control* c : visible_children(*this)) {
        glm::vec2 m = c->combined_minimum_size();
        // A child larger than the container gets a negative position and sticks out on both sides.
        Rect r{glm::floor((size() - m) * 0.5f), m};
        int h = c->size_flags_h, v = c->size_flags_v;
        // The rectangle is already the wanted size, so the child is made to fill it whatever its
        // own flags say.
        c->size_flags_h = c->size_flags_v = size_flags::FILL;
        fit_child(*c, r);
        c->size_flags_h = h, c->size_flags_v = v;
    }
}

// Breaks the children into lines and adds up the line heights; measuring and placing share this
// code so both wrap alike. With width 100 and a gap of 4, children 40, 40 and 30 wide put two on
// the first line (84), as the third would reach 118.
float FlowContainer::_flow(float width, bool place) {
    auto kids = visible_children(*this);
    const float hs = _hsep(), vs = _vsep();
    float y = 0;
    size_t i = 0;
    while (i < kids.size()) {
        // One line: as many children as fit (at least one).
        size_t j = i;
        float w = 0, h = 0;
        while (j < kids.size()) {
            glm::vec2 s = kids[j]->combined_minimum_size();
            float nw = w + (j > i ? hs : 0) + s.x;
            // The first child of a line is accepted however wide it is, otherwise the outer loop
            // would never advance. A width of 0 means no limit, so everything goes on one line.
            if (j > i && width > 0 && nw > width) break;
            w = nw;
            h = std::max(h, s.y);
            ++j;
        }
        if (place) {
            float x = 0;
            if (alignment == HAlign::center) x = std::floor((width - w) * 0.5f);
            if (alignment == HAlign::right) x = width - w;
            for (size_t k = i; k < j; ++k) {
                glm::vec2 s = kids[k]->combined_minimum_size();
                int flags_h = kids[k]->size_flags_h;
                // With no horizontal flags the child is not asked to fill or expand; its vertical
                // flags still apply within the line height.
                kids[k]->size_flags_h = 0;
                fit_child(*kids[k], {{x, y}, {s.x, h}});
                kids[k]->size_flags_h = flags_h;
                x += s.x + hs;
            }
        }
        y += h + (j < kids.size() ? vs : 0);
        i = j;
    }
    return y;
}

glm::vec2 FlowContainer::minimum_size() const {
    float widest = 0;
    for (Control* c : visible_children(*this))
        widest = std::max(widest, c->combined_minimum_size().x);
    // Before the control has a width, the height is that of a single line. Later the widest child
    // sets the lower bound, matching the minimum width returned.
    float w = size().x > 0 ? std::max(size().x, widest) : 0;
    // Records which width this height belongs to, so layout_children() can tell when it is out of
    // date.
    _last_width = size().x;
    // The cast is sound because without place _flow() only measures and changes nothing.
    return {widest, const_cast<FlowContainer*>(this)->_flow(w, false)};
}

void FlowContainer::layout_children() {
    if (_last_width != size().x) request_relayout();  // the height follows the width
    _flow(size().x, true);
}

// Uses the same panel_style() as the layout and drawing, so the margins agree; without a style
// there are none.
glm::vec2 PanelContainer::minimum_size() const {
    StyleBoxRef st = panel_style();
    glm::vec2 s(0);
    for (Control* c : visible_children(*this)) s = glm::max(s, c->combined_minimum_size());
    return s + (st ? st->minimum_size() : glm::vec2(0));
}

void PanelContainer::layout_children() {
    StyleBoxRef st = panel_style();
    Rect r = st ? st->content_rect(local_rect()) : local_rect();
    for (Control* c : visible_children(*this)) fit_child(*c, r);
}

void PanelContainer::draw(Canvas& cv) {
    if (StyleBoxRef st = panel_style()) st->draw(cv, local_rect());
}

// Only paints; unlike PanelContainer it neither measures nor places its children.
void Panel::draw(Canvas& cv) {
    StyleBoxRef st = style ? style : theme_stylebox("panel");
    if (st) st->draw(cv, local_rect());
}

}  // namespace engine::ui
