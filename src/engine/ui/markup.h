#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_types.h"

namespace engine::ui {

// One run of marked-up text with the style in force, or an inline image.
struct MarkupRun {
    std::string text;   // UTF-8
    std::string image;  // [img=name]: the icon's name (text empty)
    bool has_color = false;
    glm::vec4 color{1};
    bool has_bg = false;
    glm::vec4 bg_color{0};
    bool bold = false, italic = false, strike = false, underline = false;
    int font_size = 0;  // 0: the default
    std::string font;   // [font=name]; empty: the default
};

struct Markup {
    std::vector<MarkupRun> runs;
    HAlign align = HAlign::left;  // the last [center] / [right] / [left] seen
};

// Parses the markup subset: [b] [i] [s] [u] [color=#hex] [bgcolor=#hex] [font_size=N]
// [font=name] [img=name] [center] [right] [left], closing tags [/x], and [lb] / [rb] for
// literal brackets. Anything malformed (an unknown tag, a bad value, a missing "]", a closing
// tag that closes nothing) is kept as literal text.
Markup parse_markup(std::string_view text);

// Makes any text show literally inside markup: every "[" becomes "[lb]".
std::string escape_markup(std::string_view text);

// The text without its tags (as the reader sees it; images dropped).
std::string strip_markup(std::string_view text);

}  // namespace engine::ui
