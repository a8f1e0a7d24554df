/*
 * Loads font files through FreeType and turns characters into atlas images with metrics.
 * FontLibrary owns the faces and caches them by path and weight; a Font borrows one, plus the
 * library's fallbacks, and rasterizes a glyph on first use. A face carries one current pixel size,
 * shared by the Fonts using it, so set_size() comes before a glyph load or metric read. Fonts keep
 * a reference to their library and raw face pointers, so the library must outlive them.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include "engine/core/log.h"
#include "engine/ui/utf8.h"

namespace engine::ui {

struct FontFace {
    FT_Face face = nullptr;
    bool color_bitmap = false;  // fixed-size colour strikes (emoji): scaled to the text size
    float strike_ppem = 0;
    int current_size = -1;
    std::string path;

    ~FontFace() {
        if (face) FT_Done_Face(face);
    }
    // Sets the pixel size for outline faces; returns the bitmap scale for colour faces.
    float set_size(int size) {
        // Size 20 on an 80 pixel strike gives 0.25.
        if (color_bitmap) return strike_ppem > 0 ? float(size) / strike_ppem : 1.f;
        if (current_size != size) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
            current_size = size;
        }
        return 1.f;
    }
};

namespace {

// Such characters get an empty glyph and count as covered, without asking a face.
bool is_zero_width(char32_t c) {
    return c == 0xFE0F || c == 0xFE0E || c == 0x200D || c == 0x200B || c == 0x00AD || c == 0x2060 ||
           (c >= 0x1F3FB && c <= 0x1F3FF && false);
}

// Box-filters a premultiplied BGRA bitmap down (or up) to w x h straight RGBA.
std::vector<uint8_t> scale_bgra(const FT_Bitmap& bm, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * h * 4, 0);
    const int sw = int(bm.width), sh = int(bm.rows);
    const float fx = float(sw) / w, fy = float(sh) / h;
    for (int y = 0; y < h; ++y) {
        // An output pixel averages the source span it covers, at least one pixel: 4 wide to 2
        // averages columns 0-1 and 2-3, while 2 wide to 4 repeats each column.
        int y0 = int(y * fy), y1 = std::max(y0 + 1, std::min(sh, int(std::ceil((y + 1) * fy))));
        for (int x = 0; x < w; ++x) {
            int x0 = int(x * fx), x1 = std::max(x0 + 1, std::min(sw, int(std::ceil((x + 1) * fx))));
            float acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int sy = y0; sy < y1 && sy < sh; ++sy)
                for (int sx = x0; sx < x1 && sx < sw; ++sx) {
                    const uint8_t* p = bm.buffer + sy * bm.pitch + sx * 4;
                    acc[0] += p[2];  // BGRA -> RGBA
                    acc[1] += p[1];
                    acc[2] += p[0];
                    acc[3] += p[3];
                    ++n;
                }
            if (!n) continue;
            uint8_t* d = &out[(size_t(y) * w + x) * 4];
            float a = acc[3] / n;
            // Divides the alpha back out after averaging: a premultiplied 64 at alpha 128 becomes
            // 127. The clamp catches colour larger than its alpha.
            for (int k = 0; k < 3; ++k)
                d[k] = a > 0 ? uint8_t(std::min(255.f, acc[k] / n * 255.f / a)) : 0;
            d[3] = uint8_t(a + 0.5f);
        }
    }
    return out;
}

}  // namespace

Font::Font(FontLibrary& lib, FontFace* primary, std::string name)
    : _lib(lib), _primary(primary), _name(std::move(name)) {}

// Line metrics come from this one face, so a glyph from a fallback does not change the line
// height.
FontFace* Font::_metric_face() const {
    if (_primary) return _primary;
    return _lib.fallbacks().empty() ? nullptr : _lib.fallbacks()[0];
}

// Glyph index 0 is FreeType's answer for a missing character. face_index is 0 for the primary and
// i + 1 for fallback i, which kerning() undoes; both outputs stay untouched when no face matches.
FontFace* Font::_face_for(char32_t c, uint32_t& face_index, uint32_t& glyph_index) const {
    if (_primary) {
        if (FT_UInt gi = FT_Get_Char_Index(_primary->face, c)) {
            face_index = 0;
            glyph_index = gi;
            return _primary;
        }
    }
    const auto& fb = _lib.fallbacks();
    for (size_t i = 0; i < fb.size(); ++i) {
        if (FT_UInt gi = FT_Get_Char_Index(fb[i]->face, c)) {
            face_index = uint32_t(i + 1);
            glyph_index = gi;
            return fb[i];
        }
    }
    return nullptr;
}

bool Font::has_char(char32_t c) const {
    return _primary && FT_Get_Char_Index(_primary->face, c) != 0;
}

bool Font::chain_has_char(char32_t c) const {
    if (is_zero_width(c) || c == '\n' || c == '\t') return true;
    uint32_t fi, gi;
    return _face_for(c, fi, gi) != nullptr;
}

const Font::Glyph& Font::glyph(char32_t c, int size, bool bold) {
    size = std::clamp(size, 1, 1023);
    // The limit of 1023 keeps size and bold below bit 12, clear of the code point: 'A' at size 16
    // in bold is 65 * 4096 + 32 + 1 = 266273.
    const uint64_t key = (uint64_t(c) << 12) | (uint64_t(size) << 1) | (bold ? 1 : 0);
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return it->second;
    // Stored before anything can fail, so a failed glyph is cached as it stands and not tried
    // again. measure() keeps a pointer to one glyph while fetching the next, so entries must not
    // move when the map grows.
    Glyph& g = _glyphs[key];
    if (is_zero_width(c)) return g;
    if (c == '\t') c = ' ';
    uint32_t fi = 0, gi = 0;
    FontFace* face = _face_for(c, fi, gi);
    if (!face) face = _face_for(REPLACEMENT_CHAR, fi, gi);
    if (!face) face = _metric_face(), fi = 0, gi = 0;  // .notdef of the primary
    if (!face) return g;
    g.face_index = fi;
    g.glyph_index = gi;
    float scale = face->set_size(size);
    FT_Int32 flags = face->color_bitmap ? FT_LOAD_COLOR : (FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(face->face, gi, flags) != 0) return g;
    FT_GlyphSlot slot = face->face->glyph;
    float extra = 0;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Units per em times y_scale is the em in 1/64 pixel; a 24th of it is one pixel at size
        // 24. The advance grows by the same amount to keep letters apart.
        FT_Pos strength =
            FT_MulFix(face->face->units_per_EM, face->face->size->metrics.y_scale) / 24;
        FT_Outline_Embolden(&slot->outline, strength);
        extra = float(strength) / 64.f;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return g;
    const FT_Bitmap& bm = slot->bitmap;
    // Set before the empty check, so a space moves the pen without taking an atlas slot. FreeType
    // counts in 1/64 pixel.
    g.advance = float(slot->advance.x) / 64.f * scale + extra;
    if (bm.width == 0 || bm.rows == 0) return g;
    if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
        int w = std::max(1, int(std::lround(bm.width * scale)));
        int h = std::max(1, int(std::lround(bm.rows * scale)));
        std::vector<uint8_t> px = scale_bgra(bm, w, h);
        g.slot = _lib.atlas().add(px.data(), w, h, w * 4, true);
        g.size = {w, h};
        // bitmap_top counts up from the baseline while y here grows downwards, hence the sign.
        g.offset = {float(slot->bitmap_left) * scale, -float(slot->bitmap_top) * scale};
        if (g.advance <= 0) g.advance = float(w);
        return g;
    }
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        g.slot = _lib.atlas().add(bm.buffer, int(bm.width), int(bm.rows), bm.pitch, false);
    } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Expands one bit per pixel, highest bit first, to one byte: x = 10 is byte 1, mask 0x20.
        std::vector<uint8_t> px(size_t(bm.width) * bm.rows);
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x)
                px[y * bm.width + x] =
                    (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        g.slot = _lib.atlas().add(px.data(), int(bm.width), int(bm.rows), int(bm.width), false);
    } else {
        return g;
    }
    g.size = {float(bm.width), float(bm.rows)};
    g.offset = {float(slot->bitmap_left), -float(slot->bitmap_top)};
    return g;
}

float Font::kerning(const Glyph& a, const Glyph& b, int size) {
    // Glyph indices of different faces cannot be paired, and 0 marks an empty or missing glyph.
    if (a.face_index != b.face_index || a.glyph_index == 0 || b.glyph_index == 0) return 0;
    FontFace* face = a.face_index == 0 ? _primary
                     : a.face_index - 1 < _lib.fallbacks().size()
                         ? _lib.fallbacks()[a.face_index - 1]
                         : nullptr;
    if (!face || face->color_bitmap || !FT_HAS_KERNING(face->face)) return 0;
    face->set_size(std::clamp(size, 1, 1023));
    FT_Vector k{};
    if (FT_Get_Kerning(face->face, a.glyph_index, b.glyph_index, FT_KERNING_DEFAULT, &k) != 0)
        return 0;
    return float(k.x) / 64.f;
}

float Font::ascent(int size) {
    FontFace* f = _metric_face();
    if (!f) return float(size) * 0.8f;
    f->set_size(std::clamp(size, 1, 1023));
    return float(f->face->size->metrics.ascender) / 64.f;
}

float Font::descent(int size) {
    FontFace* f = _metric_face();
    if (!f) return float(size) * 0.2f;
    f->set_size(std::clamp(size, 1, 1023));
    // FreeType's descender is negative below the baseline; callers get a positive distance.
    return -float(f->face->size->metrics.descender) / 64.f;
}

float Font::line_height(int size) {
    FontFace* f = _metric_face();
    if (!f) return float(size) * 1.2f;
    f->set_size(std::clamp(size, 1, 1023));
    // Takes the larger value so that one line's descent does not reach into the next line's
    // ascent.
    return std::max(float(f->face->size->metrics.height) / 64.f, ascent(size) + descent(size));
}

// Measures with the regular glyphs, rasterizing those not cached yet, and adds kerning before
// every glyph but the first.
float Font::measure(std::u32string_view text, int size) {
    float w = 0;
    const Glyph* prev = nullptr;
    for (char32_t c : text) {
        const Glyph& g = glyph(c, size);
        if (prev) w += kerning(*prev, g, size);
        w += g.advance;
        prev = &g;
    }
    return w;
}

FontLibrary::FontLibrary(FontLibraryConfig config) : _config(std::move(config)) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        log_error("ui", "FreeType did not start: no text will show");
        return;
    }
    _ft = lib;
    // Order matters: the first fallback also gives the metrics for a Font without a primary, and
    // emoji are tried last.
    if (FontFace* f = _open(_config.default_font, 0, false)) _fallbacks.push_back(f);
    if (FontFace* f = _open(_config.emoji, 0, false)) _fallbacks.push_back(f);
}

FontLibrary::~FontLibrary() {
    // FT_Done_FreeType() also destroys faces still open, so they must be closed first, or
    // ~FontFace would free them a second time.
    _default.reset();
    _mono.reset();
    _faces.clear();
    if (_ft) FT_Done_FreeType(static_cast<FT_Library>(_ft));
}

FontFace* FontLibrary::_open(const std::filesystem::path& path, float weight, bool quiet) {
    if (!_ft) return nullptr;
    char wbuf[32];
    std::snprintf(wbuf, sizeof wbuf, "@%g", double(weight));
    // The weight is part of the key because it is set on the face itself: 400 and 700 need two
    // faces of one file.
    const std::string key = path.string() + wbuf;
    if (auto it = _faces.find(key); it != _faces.end()) return it->second.get();
    if (_failed.count(key)) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(_ft), path.c_str(), 0, &face) != 0) {
        if (!quiet) log_warn("ui", "font '%s' could not be read", path.c_str());
        // Remembered so that an unreadable file is neither reopened nor logged again.
        _failed[key] = true;
        return nullptr;
    }
    auto ff = std::make_unique<FontFace>();
    ff->face = face;
    ff->path = path.string();
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0) {
        ff->color_bitmap = true;
        FT_Select_Size(face, 0);
        ff->strike_ppem = float(face->available_sizes[0].y_ppem) / 64.f;
        if (ff->strike_ppem <= 0) ff->strike_ppem = float(face->available_sizes[0].height);
    }
    FT_MM_Var* mm = nullptr;
    if (weight > 0 && FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &mm) == 0) {
        std::vector<FT_Fixed> coords(mm->num_axis);
        // FreeType takes the coordinates of all axes together, so those other than weight get
        // their default. Values are 16.16 fixed point, 700 becoming 45875200, and the weight is
        // clamped to the axis range.
        for (FT_UInt i = 0; i < mm->num_axis; ++i) {
            const FT_Var_Axis& ax = mm->axis[i];
            coords[i] = ax.def;
            if (ax.tag == FT_MAKE_TAG('w', 'g', 'h', 't'))
                coords[i] = std::clamp(FT_Fixed(weight * 65536.f), ax.minimum, ax.maximum);
        }
        FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
        FT_Done_MM_Var(static_cast<FT_Library>(_ft), mm);
    }
    // The map owns the face from here on; callers borrow this pointer.
    FontFace* raw = ff.get();
    _faces[key] = std::move(ff);
    return raw;
}

std::shared_ptr<Font> FontLibrary::load(const std::filesystem::path& path, float weight) {
    FontFace* f = _open(path, weight, false);
    if (!f) return nullptr;
    return std::make_shared<Font>(*this, f, path.filename().string());
}

std::shared_ptr<Font> FontLibrary::load_or_default(const std::filesystem::path& path,
                                                   float weight) {
    if (auto f = load(path, weight)) return f;
    return default_font();
}

const std::shared_ptr<Font>& FontLibrary::default_font() {
    if (!_default) {
        // Made even when the file did not open: the primary is then null and the fallbacks serve,
        // so callers still get a Font.
        _default =
            std::make_shared<Font>(*this, _open(_config.default_font, 0, true), "DejaVuSans");
        if (FontFace* b = _open(_config.default_bold, 0, false))
            _default->bold_variant = std::make_shared<Font>(*this, b, "DejaVuSans-Bold");
    }
    return _default;
}

const std::shared_ptr<Font>& FontLibrary::mono_font() {
    if (!_mono) {
        FontFace* f = _open(_config.mono, 0, false);
        // Shares the default Font itself when the mono face does not open.
        _mono = f ? std::make_shared<Font>(*this, f, "DejaVuSansMono") : default_font();
    }
    return _mono;
}

}  // namespace engine::ui
