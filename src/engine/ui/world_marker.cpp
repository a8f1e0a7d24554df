/*
 * Places a control over a projected world point at layout time, hiding it whenever no usable
 * screen position comes out.
 */
#include "engine/ui/world_marker.h"

#include <cmath>

#include "engine/ui/ui_system.h"

namespace engine::ui {

void WorldMarker::place_in_parent(glm::vec2 parent_size) {
    Control::place_in_parent(parent_size);  // size from offsets and minimum
    // Cleared first, so each early return below leaves the marker hidden.
    _on_screen = false;
    UiSystem* u = ui();
    if (!u || !u->projector()) return;
    std::optional<glm::vec2> px = u->projector()(point() + world_offset);
    if (!px) return;
    glm::vec2 p = *px / u->content_scale();
    glm::vec2 screen = u->interface_size();
    if (p.x < -margin * screen.x || p.x > (1 + margin) * screen.x || p.y < -margin * screen.y ||
        p.y > (1 + margin) * screen.y)
        return;
    _on_screen = true;
    // The projected point is in whole-interface coordinates, so the parent's origin comes off
    // last.
    glm::vec2 pos = glm::round(p - anchor * size() + screen_offset);
    if (Control* parent = parent_control()) pos -= parent->global_rect().pos;
    _set_rect_internal(pos, size());
}

}  // namespace engine::ui
