/*
 * Turns bracket-tagged text into runs that each carry their complete style. parse_markup() reads
 * from left to right with a current run and a stack of styles to go back to, and emits the current
 * run when a style tag opens or closes or an image comes. Tags close in reverse order of opening,
 * and one left open lasts to the end of the text. strip_markup() uses the same parser, so both
 * agree on what counts as a tag.
 */
#include "engine/ui/markup.h"

#include <charconv>

namespace engine::ui {

// Reads the range from b up to but not including e; the "#" is optional. On failure out keeps its
// old value, and an empty range fails because its length is 0.
bool parse_hex_color(const char* b, const char* e, glm::vec4& out) {
    if (b < e && *b == '#') ++b;
    size_t n = size_t(e - b);
    if (n != 3 && n != 6 && n != 8) return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int v[8];
    for (size_t i = 0; i < n; ++i)
        if ((v[i] = hex(b[i])) < 0) return false;
    if (n == 3) {
        // One digit over 15 equals the doubled digit over 255: 8 / 15 is the same as 0x88 / 255.
        out = {v[0] / 15.f, v[1] / 15.f, v[2] / 15.f, 1.f};
    } else {
        out = {(v[0] * 16 + v[1]) / 255.f, (v[2] * 16 + v[3]) / 255.f, (v[4] * 16 + v[5]) / 255.f,
               1.f};
        if (n == 8) out.a = (v[6] * 16 + v[7]) / 255.f;
    }
    return true;
}

// Needs a zero-terminated string; a malformed one gives magenta.
glm::vec4 hex_color(const char* hex) {
    glm::vec4 c;
    const char* e = hex;
    while (*e) ++e;
    return parse_hex_color(hex, e, c) ? c : glm::vec4(1, 0, 1, 1);
}

namespace {

enum class Tag { b, i, s, u, color, bgcolor, font_size, font };

// An open tag with the style that was in force before it, restored when the tag closes.
struct Open {
    Tag tag;
    MarkupRun saved;
};

bool tag_from_name(std::string_view n, Tag& t) {
    if (n == "b")
        t = Tag::b;
    else if (n == "i")
        t = Tag::i;
    else if (n == "s")
        t = Tag::s;
    else if (n == "u")
        t = Tag::u;
    else if (n == "color")
        t = Tag::color;
    else if (n == "bgcolor")
        t = Tag::bgcolor;
    else if (n == "font_size")
        t = Tag::font_size;
    else if (n == "font")
        t = Tag::font;
    else
        return false;
    return true;
}

}  // namespace

Markup parse_markup(std::string_view text) {
    Markup out;
    MarkupRun cur;
    std::vector<Open> stack;
    auto flush = [&] {
        // Empty runs are dropped, so "[b][/b]" leaves nothing behind. The style in cur is kept
        // after a flush.
        if (!cur.text.empty()) {
            out.runs.push_back(cur);
            cur.text.clear();
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch != '[') {
            cur.text.push_back(ch);
            ++i;
            continue;
        }
        size_t close = text.find(']', i + 1);
        // In "[a [b]x" the first bracket is literal because another "[" comes before the "]",
        // while "[b]" is still read as a tag.
        size_t next_open = text.find('[', i + 1);
        if (close == std::string_view::npos ||
            (next_open != std::string_view::npos && next_open < close)) {
            cur.text.push_back('[');  // no tag here: a literal bracket
            ++i;
            continue;
        }
        std::string_view body = text.substr(i + 1, close - i - 1);
        bool ok = true;
        if (body == "lb") {
            cur.text.push_back('[');
        } else if (body == "rb") {
            cur.text.push_back(']');
        } else if (body == "center" || body == "right" || body == "left") {
            // Alignment belongs to the whole text, so it needs no flush and no stack entry, and a
            // later tag overrides an earlier one.
            out.align = body == "center"  ? HAlign::center
                        : body == "right" ? HAlign::right
                                          : HAlign::left;
        } else if (body == "/center" || body == "/right" || body == "/left") {
        } else if (!body.empty() && body[0] == '/') {
            Tag t;
            // Only the innermost open tag can close: in "[b][i]x[/b]" the "[/b]" stays as text.
            if (tag_from_name(body.substr(1), t) && !stack.empty() && stack.back().tag == t) {
                // The text so far belongs to the closing tag's style, so it must go out before the
                // old style returns.
                flush();
                cur = stack.back().saved;
                cur.text.clear();
                stack.pop_back();
            } else {
                ok = false;
            }
        } else {
            size_t eq = body.find('=');
            // Without "=", eq is npos and substr takes the whole body as the name.
            std::string_view name = body.substr(0, eq);
            std::string_view value =
                eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1);
            Tag t;
            if (name == "img") {
                if (value.empty() || value.find_first_of(" \t\"'/\\") != std::string_view::npos)
                    ok = false;
                else {
                    flush();
                    // The image run takes the style in force, and cur carries on unchanged after
                    // it since images have no closing tag.
                    MarkupRun img = cur;
                    img.text.clear();
                    img.image = std::string(value);
                    out.runs.push_back(img);
                }
            } else if (!tag_from_name(name, t)) {
                ok = false;
            } else {
                // Changes go into a copy, so a bad value leaves the current style untouched even
                // though the cases below set fields before ok is tested.
                MarkupRun next = cur;
                next.text.clear();
                switch (t) {
                    case Tag::b:
                        ok = value.empty(), next.bold = true;
                        break;
                    case Tag::i:
                        ok = value.empty(), next.italic = true;
                        break;
                    case Tag::s:
                        ok = value.empty(), next.strike = true;
                        break;
                    case Tag::u:
                        ok = value.empty(), next.underline = true;
                        break;
                    case Tag::color:
                        ok = parse_hex_color(value.data(), value.data() + value.size(), next.color);
                        next.has_color = true;
                        break;
                    case Tag::bgcolor:
                        ok = parse_hex_color(value.data(), value.data() + value.size(),
                                             next.bg_color);
                        next.has_bg = true;
                        break;
                    case Tag::font_size: {
                        int v = 0;
                        auto r = std::from_chars(value.data(), value.data() + value.size(), v);
                        // The number must fill the whole value and lie in 1 to 512, so "12px", "0"
                        // and "600" are all refused.
                        ok = r.ec == std::errc() && r.ptr == value.data() + value.size() && v > 0 &&
                             v <= 512;
                        next.font_size = v;
                        break;
                    }
                    case Tag::font:
                        ok = !value.empty();
                        next.font = std::string(value);
                        break;
                }
                if (ok) {
                    // Flushing comes before cur is replaced, so that earlier text keeps its own
                    // style.
                    flush();
                    MarkupRun saved = cur;
                    saved.text.clear();
                    stack.push_back({t, saved});
                    cur = next;
                }
            }
        }
        if (ok) {
            i = close + 1;
        } else {
            // Only the bracket is consumed; the rest of the tag is then read as ordinary text, so
            // "[foo]" comes out whole.
            cur.text.push_back('[');  // a malformed tag shows as it was written
            ++i;
        }
    }
    flush();
    return out;
}

std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    // A "]" needs no escape, since outside a tag the parser copies it: "a[b]" becomes "a[lb]b]".
    for (char c : text) {
        if (c == '[')
            out += "[lb]";
        else
            out.push_back(c);
    }
    return out;
}

std::string strip_markup(std::string_view text) {
    std::string out;
    // Image runs have empty text and so add nothing, while "[lb]" and "[rb]" come back as plain
    // brackets.
    for (const MarkupRun& r : parse_markup(text).runs) out += r.text;
    return out;
}

}  // namespace engine::ui
