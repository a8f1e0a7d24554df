#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/glyph_atlas.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

class Font;

struct TextStyle {
    std::shared_ptr<Font> font;  // null: the span is skipped
    int size = 16;               // interface units
    bool bold = false;           // the font's bold variant, else a thickened outline
    bool italic = false;         // the font's italic variant when it has one
    glm::vec4 color{1};
    glm::vec4 bg_color{0};
    bool strike = false;
    bool underline = false;
};

// A run of text in one style, or an inline image sitting on the baseline.
struct TextSpan {
    TextStyle style;
    std::u32string text;
    TextureRegion image;  // set for an image span (or image_slot, for atlas images)
    GlyphAtlas::Slot image_slot;
    glm::vec2 image_size{0};  // interface units
    bool is_image = false;
};

// One laid-out character (blanks included, so carets and reveals can count them).
struct LaidItem {
    glm::vec2 pos{0};  // bitmap top-left from the layout origin
    glm::vec2 size{0};
    GlyphAtlas::Slot slot;
    TextureRegion image;
    glm::vec4 color{1};
    glm::vec4 bg_color{0};
    bool strike = false, underline = false;
    float pen_x = 0, advance = 0;
    float baseline = 0, line_top = 0, line_height = 0;
    size_t char_index = 0;  // index in the source text (images count as one)
    size_t line = 0;
};

struct LaidLine {
    float top = 0, height = 0, baseline = 0, width = 0, x = 0;
    size_t first_char = 0, end_char = 0;
};

struct TextLayoutOptions {
    float wrap_width = 0;  // <= 0: lines break only at '\n'
    HAlign align = HAlign::left;
    int max_lines = 0;       // 0: all lines
    bool ellipsis = false;   // a cut last line (max_lines, or wider than clip_width) ends in "…"
    float clip_width = 0;    // with ellipsis and no wrapping: the room of one line
    float line_spacing = 0;  // extra units between lines
    float pixel_scale = 1;   // window pixels per unit: glyphs are rendered at size * scale
};

struct TextLayout {
    std::vector<LaidItem> items;
    std::vector<LaidLine> lines;
    glm::vec2 size{0};
    size_t char_count = 0;
    bool truncated = false;
};

// Lays the spans out in lines, breaking after blanks (and inside a word too long for a
// line). Positions are in interface units from the top-left of the text block.
TextLayout layout_text(const std::vector<TextSpan>& spans, const TextLayoutOptions& opt);
TextLayout layout_plain(const std::u32string& text, const TextStyle& style,
                        const TextLayoutOptions& opt);

}  // namespace engine::ui

namespace engine::ui {

// A one-style text laid out again only when its text, font, size or scale change.
class CachedText {
public:
    void set_text(std::string text) {
        if (text != _text) _text = std::move(text), _valid = false;
    }
    const std::string& text() const { return _text; }
    const TextLayout& get(const std::shared_ptr<Font>& font, int size, float pixel_scale);

private:
    std::string _text;
    bool _valid = false;
    const Font* _font = nullptr;
    int _size = 0;
    float _scale = 0;
    TextLayout _layout;
};

}  // namespace engine::ui
