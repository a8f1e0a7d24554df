#pragma once
#include <memory>

#include "engine/ui/ui_types.h"

namespace engine::ui {

class Canvas;

// How a box is painted behind a control: nothing, a flat rounded box with borders and a
// soft drop shadow, or a textured nine-patch. Content margins tell containers (and buttons,
// text fields) how far to inset their content; a negative margin falls back to the border.
struct StyleBox {
    enum class Kind { empty, flat, texture };
    Kind kind = Kind::flat;

    glm::vec4 bg_color{0.6f, 0.6f, 0.6f, 1.f};
    bool draw_center = true;
    glm::vec4 border_width{0};  // left, top, right, bottom
    glm::vec4 border_color{0.8f, 0.8f, 0.8f, 1.f};
    glm::vec4 corner_radius{0};  // top-left, top-right, bottom-right, bottom-left
    glm::vec4 shadow_color{0, 0, 0, 0.6f};
    float shadow_size = 0;
    glm::vec2 shadow_offset{0};
    glm::vec4 content_margin{-1, -1, -1, -1};  // left, top, right, bottom
    glm::vec4 expand_margin{0};                // drawn beyond the rect: left, top, right, bottom

    TextureRegion texture;      // nine-patch source
    glm::vec4 patch_margin{0};  // texture pixels kept unstretched: l, t, r, b
    glm::vec4 modulate{1};

    static std::shared_ptr<StyleBox> empty();
    static std::shared_ptr<StyleBox> flat(glm::vec4 color, float radius = 0, float mx = 0,
                                          float my = 0, float border = 0,
                                          glm::vec4 border_color = glm::vec4(0));
    static std::shared_ptr<StyleBox> nine_patch(const TextureRegion& tex, glm::vec4 patch_margin);

    float margin(int side) const;  // 0 left, 1 top, 2 right, 3 bottom
    glm::vec2 minimum_size() const { return {margin(0) + margin(2), margin(1) + margin(3)}; }
    Rect content_rect(const Rect& r) const {
        return r.inset(margin(0), margin(1), margin(2), margin(3));
    }
    void set_content_margins(float l, float t, float r, float b) { content_margin = {l, t, r, b}; }
    void set_border(float w, glm::vec4 c) { border_width = glm::vec4(w), border_color = c; }
    void draw(Canvas& canvas, const Rect& r) const;
};

using StyleBoxRef = std::shared_ptr<StyleBox>;

// A rounded rectangle's outline, clockwise from the top-left corner; radii per corner.
std::vector<glm::vec2> rounded_rect_points(const Rect& r, glm::vec4 radius,
                                           int segments_per_corner);

}  // namespace engine::ui
