#pragma once
#include <memory>
#include <string>

#include "engine/ui/control.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

// Plain text: alignment, word wrapping, a line limit with an ellipsis, outline and shadow,
// and a character reveal (visible_characters) for typed-out lines. Ignores the mouse by
// default. Colours and font come from the theme ("Label": font_color, font, font_size)
// unless set here.
class Label : public Control {
public:
    explicit Label(std::string text = {}, std::string name = "Label");

    void set_text(std::string text);
    const std::string& text() const { return _text; }
    void set_uppercase(bool on) { _uppercase = on, _dirty = true; }

    HAlign h_align = HAlign::left;
    VAlign v_align = VAlign::top;
    bool autowrap = false;
    int max_lines = 0;           // 0: no limit
    bool ellipsis = false;       // cut text ends in "…" (also a single line wider than the label)
    std::shared_ptr<Font> font;  // null: the theme's
    int font_size = 0;           // 0: the theme's
    std::optional<glm::vec4> font_color;
    float outline_size = 0;
    glm::vec4 outline_color{0, 0, 0, 1};
    glm::vec4 shadow_color{0, 0, 0, 0};
    glm::vec2 shadow_offset{1, 1};
    size_t visible_characters = SIZE_MAX;
    float line_spacing = 0;

    const TextLayout& text_layout() const;
    glm::vec2 minimum_size() const override;
    void draw(Canvas& canvas) override;
    void layout_children() override;
    const char* theme_type() const override { return "Label"; }

private:
    std::string _text;
    bool _uppercase = false;
    mutable bool _dirty = true;
    mutable TextLayout _layout;
    mutable struct Key {
        const void* font = nullptr;
        int size = 0;
        float width = -1, scale = 0;
        bool wrap = false, ell = false;
        int lines = 0;
        HAlign align = HAlign::left;
        float spacing = 0;
        bool operator==(const Key&) const = default;
    } _key;
};

// Draws a laid-out text with an outline and shadow the way labels do.
void draw_text_effects(Canvas& cv, const TextLayout& layout, glm::vec2 origin, glm::vec4 color,
                       float outline_size, glm::vec4 outline_color, glm::vec4 shadow_color,
                       glm::vec2 shadow_offset, size_t max_chars);

}  // namespace engine::ui
