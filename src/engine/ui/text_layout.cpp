/*
 * Turns styled spans into positioned glyphs in three passes: layout_text makes one atom per
 * character or image, splits the atoms into index ranges, one per line, and place_lines aligns the
 * ranges and writes the result. Glyphs are measured in window pixels and divided by the scale, so
 * all later arithmetic is in interface units. Character indices follow the source text throughout,
 * which lets callers map items back to it. CachedText keeps one such result for a single-style
 * string.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font.h"

namespace engine::ui {

namespace {

constexpr char32_t ELLIPSIS = 0x2026;

// An item before line placement: pen_x counts from the start of its line and pos from the pen on
// the baseline. place_lines makes both relative to the whole block.
struct Atom {
    LaidItem item;
    float ascent = 0, descent = 0, gap = 0;
    bool blank = false, newline = false;
};

// Bold is resolved first, and italic is then looked up on the font that resulted, so bold italic
// needs an italic variant on the bold font. synth_bold stays true if an italic variant of a font
// without bold is chosen.
Font* effective_font(const TextStyle& st, bool& synth_bold) {
    Font* f = st.font.get();
    synth_bold = false;
    if (!f) return nullptr;
    if (st.bold) {
        if (f->bold_variant)
            f = f->bold_variant.get();
        else
            synth_bold = true;
    }
    if (st.italic && f->italic_variant) f = f->italic_variant.get();
    return f;
}

Atom make_glyph_atom(Font& font, bool synth_bold, const TextStyle& st, char32_t c, float scale,
                     const Font::Glyph** glyph_out = nullptr) {
    Atom a;
    // The glyph is rendered at its real window size and its metrics scaled back: size 16 at scale
    // 1.5 is 24 px, and an advance of 12 px becomes 8 units. At least 1 px is requested.
    const int px = std::max(1, int(std::lround(st.size * scale)));
    const Font::Glyph& g = font.glyph(c, px, synth_bold);
    if (glyph_out) *glyph_out = &g;
    const float inv = 1.f / scale;
    a.item.advance = g.advance * inv;
    a.item.pos = g.offset * inv;  // relative to pen on baseline for now
    a.item.size = g.size * inv;
    a.item.slot = g.slot;
    a.item.color = st.color;
    a.item.bg_color = st.bg_color;
    a.item.strike = st.strike;
    a.item.underline = st.underline;
    a.ascent = font.ascent(px) * inv;
    a.descent = font.descent(px) * inv;
    a.gap = std::max(0.f, font.line_height(px) * inv - a.ascent - a.descent);
    a.blank = c == ' ' || c == '\t' || c == 0x3000;
    a.newline = c == '\n';
    // A line break has no width or bitmap but keeps its font metrics, so a line holding nothing
    // else still has height.
    if (a.newline) a.item.advance = 0, a.item.slot = {};
    return a;
}

void place_lines(std::vector<Atom>& atoms, std::vector<std::pair<size_t, size_t>>& ranges,
                 const TextLayoutOptions& opt, TextLayout& out, float default_ascent,
                 float default_descent) {
    float y = 0;
    float max_w = 0;
    for (size_t li = 0; li < ranges.size(); ++li) {
        auto [b, e] = ranges[li];
        float asc = 0, desc = 0, gap = 0;
        float width = 0;
        for (size_t i = b; i < e; ++i) {
            asc = std::max(asc, atoms[i].ascent);
            desc = std::max(desc, atoms[i].descent);
            gap = std::max(gap, atoms[i].gap);
        }
        // Only a range without atoms gets here, as for empty text or after a final line break; it
        // takes the metrics of the first usable font.
        if (b == e) asc = default_ascent, desc = default_descent;
        // Width without trailing blanks.
        size_t last = e;
        while (last > b && (atoms[last - 1].blank || atoms[last - 1].newline)) --last;
        // Pens start at 0 on each line, so the end of the last non-blank atom is the width.
        // Trailing blanks are still emitted as items but do not push centred or right-aligned text
        // aside.
        for (size_t i = b; i < last; ++i) width = atoms[i].item.pen_x + atoms[i].item.advance;
        float room =
            opt.wrap_width > 0 ? opt.wrap_width : (opt.clip_width > 0 ? opt.clip_width : 0);
        float x = 0;
        // With room 100 and width 41, centring gives floor(29.5) = 29 and right alignment 59.
        // Without a wrap or clip width there is no room to align in, and x stays 0.
        if (room > 0 && opt.align == HAlign::center) x = std::floor((room - width) * 0.5f);
        if (room > 0 && opt.align == HAlign::right) x = room - width;
        LaidLine line;
        line.top = y;
        line.height = asc + desc + gap;
        // Half of the gap goes above the text: ascent 12, descent 4 and gap 2 give a height of 18
        // and a baseline 13 below the top.
        line.baseline = y + asc + gap * 0.5f;
        line.width = width;
        line.x = x;
        for (size_t i = b; i < e; ++i) {
            LaidItem it = atoms[i].item;
            it.pen_x += x;
            it.pos = glm::vec2(it.pen_x, line.baseline) + it.pos;
            it.baseline = line.baseline;
            it.line_top = line.top;
            it.line_height = line.height;
            it.line = li;
            out.items.push_back(it);
        }
        // An empty line takes the index after the last item: for "ab" and a line break, the second
        // line starts and ends at 3.
        line.first_char = b < atoms.size() && b < e
                              ? atoms[b].item.char_index
                              : (out.items.empty() ? 0 : out.items.back().char_index + 1);
        line.end_char = e > b ? atoms[e - 1].item.char_index + 1 : line.first_char;
        out.lines.push_back(line);
        max_w = std::max(max_w, width);
        y += line.height + (li + 1 < ranges.size() ? opt.line_spacing : 0);
    }
    out.size = {max_w, y};
}

}  // namespace

TextLayout layout_text(const std::vector<TextSpan>& spans, const TextLayoutOptions& opt) {
    TextLayout out;
    const float scale = opt.pixel_scale > 0 ? opt.pixel_scale : 1.f;
    std::vector<Atom> atoms;
    size_t ci = 0;
    float default_ascent = 0, default_descent = 0;
    Font* ell_font = nullptr;
    TextStyle ell_style;
    bool ell_bold = false;
    for (const TextSpan& sp : spans) {
        if (sp.is_image) {
            Atom a;
            a.item.image = sp.image;
            a.item.slot = sp.image_slot;
            a.item.size = sp.image_size;
            a.item.advance = sp.image_size.x;
            // The image hangs upwards from the baseline by its full height, so it adds to the
            // ascent and nothing to the descent.
            a.item.pos = {0, -sp.image_size.y};
            a.item.color = glm::vec4(1, 1, 1, sp.style.color.a);
            a.ascent = sp.image_size.y;
            a.item.char_index = ci++;
            atoms.push_back(a);
            continue;
        }
        bool synth = false;
        Font* f = effective_font(sp.style, synth);
        if (!f) {
            // Skipped characters still use up indices, so those of later spans keep matching the
            // source.
            ci += sp.text.size();
            continue;
        }
        if (!ell_font) {
            ell_font = f, ell_style = sp.style, ell_bold = synth;
            const int px = std::max(1, int(std::lround(sp.style.size * scale)));
            default_ascent = f->ascent(px) / scale;
            default_descent = f->descent(px) / scale;
        }
        const Font::Glyph* prev = nullptr;
        const int px = std::max(1, int(std::lround(sp.style.size * scale)));
        for (char32_t c : sp.text) {
            const Font::Glyph* g = nullptr;
            Atom a = make_glyph_atom(*f, synth, sp.style, c, scale, &g);
            // Kerning is added to the advance of the previous character, so it must be done before
            // pens are computed below. It applies within one span only, as prev starts null for
            // each.
            if (prev && !atoms.empty())
                atoms.back().item.advance += f->kerning(*prev, *g, px) / scale;
            prev = g;
            a.item.char_index = ci++;
            atoms.push_back(a);
        }
    }
    out.char_count = ci;

    // Kerning and pen positions, with line breaking.
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t line_start = 0;
    size_t last_break = SIZE_MAX;  // index after the last blank on this line
    float pen = 0;
    for (size_t i = 0; i < atoms.size(); ++i) {
        Atom& a = atoms[i];
        if (a.newline) {
            a.item.pen_x = pen;
            ranges.push_back({line_start, i + 1});
            line_start = i + 1;
            last_break = SIZE_MAX;
            pen = 0;
            continue;
        }
        // Blanks never cause a break and may hang past the edge. The last test leaves at least one
        // atom on each line, so an atom wider than the wrap width cannot loop or make empty lines.
        if (opt.wrap_width > 0 && !a.blank && pen + a.item.advance > opt.wrap_width &&
            i > line_start) {
            // With characters 10 wide and a wrap width of 50, "abc defg" overflows at "e": the cut
            // falls after the blank, "d" gets pen 0 again and "e" follows at 10. Without a blank
            // the word is cut at the current atom.
            size_t cut = (last_break != SIZE_MAX && last_break > line_start) ? last_break : i;
            ranges.push_back({line_start, cut});
            line_start = cut;
            last_break = SIZE_MAX;
            pen = 0;
            for (size_t k = cut; k < i; ++k) {
                atoms[k].item.pen_x = pen;
                pen += atoms[k].item.advance;
            }
        }
        a.item.pen_x = pen;
        pen += a.item.advance;
        if (a.blank) last_break = i + 1;
    }
    // Always adds a final range, so even empty text yields one line.
    ranges.push_back({line_start, atoms.size()});

    bool cut_lines = opt.max_lines > 0 && int(ranges.size()) > opt.max_lines;
    if (cut_lines) {
        ranges.resize(size_t(opt.max_lines));
        out.truncated = true;
    }
    if (opt.ellipsis && ell_font && !ranges.empty()) {
        // These are references into ranges, so lowering e below really shortens the last line.
        auto& [b, e] = ranges.back();
        float room = opt.wrap_width > 0 ? opt.wrap_width : opt.clip_width;
        float line_w = e > b ? atoms[e - 1].item.pen_x + atoms[e - 1].item.advance : 0;
        if (cut_lines || (room > 0 && line_w > room)) {
            Atom ell = make_glyph_atom(*ell_font, ell_bold, ell_style, ELLIPSIS, scale);
            // Drops atoms until the ellipsis fits, along with blanks before it. With room 60 and
            // all advances 10, "abcdefg" keeps five letters. With no room set, nothing is dropped.
            if (room > 0)
                while (e > b &&
                       (atoms[e - 1].item.pen_x + atoms[e - 1].item.advance + ell.item.advance >
                            room ||
                        atoms[e - 1].blank || atoms[e - 1].newline))
                    --e;
            ell.item.pen_x = e > b ? atoms[e - 1].item.pen_x + atoms[e - 1].item.advance : 0;
            ell.item.char_index = e > b ? atoms[e - 1].item.char_index + 1 : 0;
            // Inserting shifts the atoms behind it, which is harmless only because this is the
            // last range; what follows belongs to no line and is not emitted. char_count still
            // covers the whole source.
            atoms.insert(atoms.begin() + long(e), ell);
            ++e;
            out.truncated = true;
        }
    }
    place_lines(atoms, ranges, opt, out, default_ascent, default_descent);
    return out;
}

TextLayout layout_plain(const std::u32string& text, const TextStyle& style,
                        const TextLayoutOptions& opt) {
    std::vector<TextSpan> spans(1);
    spans[0].style = style;
    spans[0].text = text;
    return layout_text(spans, opt);
}

}  // namespace engine::ui

#include "engine/ui/utf8.h"

namespace engine::ui {

// Returns a reference to the member layout, which is overwritten by the next call that has to lay
// out again. set_text only clears _valid, so several changes between draws cost one layout.
const TextLayout& CachedText::get(const std::shared_ptr<Font>& font, int size, float scale) {
    if (_valid && font.get() == _font && size == _size && scale == _scale) return _layout;
    _valid = true;
    _font = font.get();
    _size = size;
    _scale = scale;
    TextStyle st;
    st.font = font;
    st.size = size;
    TextLayoutOptions opt;
    opt.pixel_scale = scale;
    _layout = layout_plain(utf8_decode(_text), st, opt);
    return _layout;
}

}  // namespace engine::ui
