#pragma once
#include <functional>

#include "engine/ui/control.h"

namespace engine::ui {

// A control that follows a point of the 3D world: each layout its `anchor` point (by
// default the bottom centre) is put `screen_offset` units from where the interface's
// projector puts the world point, on whole units. It hides itself while the point is behind
// the camera, there is no projector, or the point lies farther than `margin` (a fraction of
// the screen) outside the screen; it shows again once the point comes back.
class WorldMarker : public Control {
public:
    explicit WorldMarker(std::string name = "WorldMarker") : Control(std::move(name)) {
        mouse_filter = MouseFilter::ignore;
    }
    void set_point(glm::vec3 p) { _point = p, _point_fn = nullptr; }
    void set_point_fn(std::function<glm::vec3()> fn) { _point_fn = std::move(fn); }
    glm::vec3 point() const { return _point_fn ? _point_fn() : _point; }
    glm::vec3 world_offset{0};
    glm::vec2 anchor{0.5f, 1.f};
    glm::vec2 screen_offset{0, 0};
    float margin = 0.1f;
    bool is_on_screen() const { return _on_screen; }

    void place_in_parent(glm::vec2 parent_size) override;
    bool is_drawn() const override { return _on_screen; }

private:
    glm::vec3 _point{0};
    std::function<glm::vec3()> _point_fn;
    bool _on_screen = false;
};

}  // namespace engine::ui
