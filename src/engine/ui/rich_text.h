#pragma once
#include <string>

#include "engine/ui/control.h"
#include "engine/ui/markup.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

// Marked-up text (see parse_markup): colours, bold, italic where the font has an italic
// face, strike-through, sizes, named fonts looked up in the theme ("RichText", name; "mono"
// falls back to the interface's monospace font) and inline icons at the text's height.
// Wraps at word boundaries when `autowrap` (the default) and reveals `visible_characters`.
class RichText : public Control {
public:
    explicit RichText(std::string markup = {}, std::string name = "RichText");

    void set_text(std::string markup);
    const std::string& text() const { return _markup; }
    std::string plain_text() const { return strip_markup(_markup); }

    bool autowrap = true;
    bool fit_content = true;        // the minimum height follows the text
    HAlign h_align = HAlign::left;  // overridden by [center] / [right]
    std::shared_ptr<Font> font;     // null: the theme's
    int font_size = 0;              // 0: the theme's
    std::optional<glm::vec4> default_color;
    size_t visible_characters = SIZE_MAX;
    float outline_size = 0;
    glm::vec4 outline_color{0, 0, 0, 1};

    const TextLayout& text_layout() const;
    size_t character_count() const { return text_layout().char_count; }
    glm::vec2 minimum_size() const override;
    void draw(Canvas& canvas) override;
    void layout_children() override;
    const char* theme_type() const override { return "RichText"; }

private:
    std::string _markup;
    mutable bool _dirty = true;
    mutable float _width = -1, _scale = 0;
    mutable TextLayout _layout;
};

}  // namespace engine::ui
