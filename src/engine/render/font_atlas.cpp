/*
 * Renders glyphs from a font file into one texture as they are first needed and lays out text as
 * quads that sample it. load() opens the font and creates an empty atlas, glyph() adds a padded
 * cell holding the glyph and a grown copy for outlines, and build_text() asks for each character's
 * glyph while measuring and again while placing. Metrics stay in pixels at the base size until
 * build_text() scales them.
 */
#include "engine/render/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/render_world.h"

namespace engine::render {

struct FontAtlas::Ft {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The face belongs to the library, so it must be closed first. Either may be null when load()
    // stops early.
    ~Ft() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

// Turns bytes into code points, putting U+FFFD where a sequence is broken. The bytes E2 82 AC give
// 2, then 0x82, then 0x20AC.
std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0   ? c
                      : extra == 1 ? (c & 0x1F)
                      : extra == 2 ? (c & 0x0F)
                                   : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= s.size()) {
                ok = false;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips just one byte, so a valid character right after a broken start is still read.
            // A text ending in E2 82 gives two replacement characters.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

std::unique_ptr<FontAtlas> FontAtlas::load(const std::string& path, int base_px, int atlas_size) {
    std::unique_ptr<FontAtlas> a(new FontAtlas());
    a->_ft = std::make_unique<Ft>();
    if (FT_Init_FreeType(&a->_ft->lib) != 0) {
        log_warn("font", "cannot start FreeType");
        return nullptr;
    }
    if (FT_New_Face(a->_ft->lib, path.c_str(), 0, &a->_ft->face) != 0) {
        log_warn("font", "no font '%s'", path.c_str());
        return nullptr;
    }
    a->_base_px = std::clamp(base_px, 8, 256);
    // A base size of 48 gives an outline of 4 pixels; small sizes keep at least 2.
    a->_outline_px = std::max(2, a->_base_px / 12);
    FT_Set_Pixel_Sizes(a->_ft->face, 0, FT_UInt(a->_base_px));
    // FreeType gives these metrics in 1/64 pixel.
    a->_line_height = float(a->_ft->face->size->metrics.height) / 64.0f;
    a->_ascender = float(a->_ft->face->size->metrics.ascender) / 64.0f;
    a->_texture = std::make_shared<CpuTexture>();
    a->_texture->image = Image::filled(std::clamp(atlas_size, 64, 4096),
                                       std::clamp(atlas_size, 64, 4096), {0, 0, 0, 0});
    // The channels hold coverage, not colour, so they must not go through sRGB conversion.
    a->_texture->srgb = false;
    a->_texture->repeat = false;
    a->_texture->mipmaps = true;
    return a;
}

FontAtlas::~FontAtlas() = default;

// Returns the cached glyph or renders and packs it now. Gives null when neither the glyph nor the
// font's fallback loads, or when the atlas has no room. A glyph without pixels, such as a space,
// is still cached for its advance.
const FontAtlas::Glyph* FontAtlas::glyph(char32_t cp) {
    auto it = _glyphs.find(cp);
    if (it != _glyphs.end()) return &it->second;
    FT_Face face = _ft->face;
    // A character the font lacks gives index 0, the font's missing-glyph shape.
    FT_UInt gi = FT_Get_Char_Index(face, FT_ULong(cp));
    if (FT_Load_Glyph(face, gi, FT_LOAD_RENDER) != 0) {
        if (FT_Load_Glyph(face, 0, FT_LOAD_RENDER) != 0) return nullptr;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    Glyph g;
    g.advance = float(face->glyph->advance.x) / 64.0f;
    // The outline fades out before r + 1 pixels, so this padding leaves an empty ring around each
    // cell.
    int pad = _outline_px + 1;
    int w = int(bm.width), h = int(bm.rows);
    Image& img = _texture->image;
    if (w > 0 && h > 0) {
        int bw = w + 2 * pad, bh = h + 2 * pad;
        // Cells fill rows from left to right; when one does not fit, the next row starts below the
        // tallest cell of the current one.
        if (_pen_x + bw + 1 > img.width) {
            _pen_x = 1;
            _pen_y += _row_h + 1;
            _row_h = 0;
        }
        if (_pen_y + bh + 1 > img.height || bw + 2 > img.width) {
            if (!_full_logged)
                log_warn("font", "glyph atlas full; U+%04X and later glyphs are missing",
                         unsigned(cp));
            _full_logged = true;
            return nullptr;
        }
        // Coverage into alpha, then the coverage grown by a disc of outline_px into red.
        std::vector<uint8_t> cov(size_t(bw) * size_t(bh), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                cov[size_t(y + pad) * size_t(bw) + size_t(x + pad)] = bm.buffer[y * bm.pitch + x];
        int r = _outline_px;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                int best = 0;
                for (int dy = -r; dy <= r && best < 255; ++dy) {
                    int yy = y + dy;
                    if (yy < 0 || yy >= bh) continue;
                    for (int dx = -r; dx <= r; ++dx) {
                        int xx = x + dx;
                        if (xx < 0 || xx >= bw) continue;
                        float d = std::sqrt(float(dx * dx + dy * dy));
                        if (d > float(r) + 0.5f) continue;
                        // Softens the disc's edge. With r = 4, full coverage of 255 stays 255 up
                        // to distance 3.5, falls to 127 at distance 4 and ends at 4.5.
                        float fade = std::clamp(float(r) + 0.5f - d, 0.0f, 1.0f);
                        best = std::max(
                            best, int(float(cov[size_t(yy) * size_t(bw) + size_t(xx)]) * fade));
                    }
                }
                uint8_t a = cov[size_t(y) * size_t(bw) + size_t(x)];
                img.set_pixel(_pen_x + x, _pen_y + y, {uint8_t(best), 0, 0, a});
            }
        g.size = {float(bw), float(bh)};
        // Offset from the pen on the baseline to the cell's top left corner, with y up; the
        // padding moves it left and up.
        g.offset = {float(face->glyph->bitmap_left - pad), float(face->glyph->bitmap_top + pad)};
        g.uv0 = {float(_pen_x) / float(img.width), float(_pen_y) / float(img.height)};
        g.uv1 = {float(_pen_x + bw) / float(img.width), float(_pen_y + bh) / float(img.height)};
        g.has_bitmap = true;
        _pen_x += bw + 1;
        _row_h = std::max(_row_h, bh);
        _texture->touch();
    }
    return &(_glyphs[cp] = g);
}

MeshSurface FontAtlas::build_text(const std::string& utf8, float font_size, float pixel_size,
                                  LabelAlign align) {
    MeshSurface s;
    std::u32string text = decode_utf8(utf8);
    // Converts atlas pixels to mesh units: font_size 32 with a base of 64 and pixel_size 0.01
    // gives 0.005.
    float k = font_size / float(_base_px) * pixel_size;
    std::vector<std::u32string> lines(1);
    for (char32_t c : text) {
        if (c == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    float lh = _line_height;
    float total_h = lh * float(lines.size());
    // Baseline of the first line so the block is centred on the origin (cap height centred).
    float y = total_h * 0.5f - _ascender + (lh - _ascender) * 0.35f;
    for (const std::u32string& line : lines) {
        float width = 0.0f;
        // Characters without a glyph are left out here and in the placing loop alike, so alignment
        // matches what is drawn.
        for (char32_t c : line)
            if (const Glyph* g = glyph(c)) width += g->advance;
        float x = align == LabelAlign::left    ? 0.0f
                  : align == LabelAlign::right ? -width
                                               : -width * 0.5f;
        for (char32_t c : line) {
            const Glyph* g = glyph(c);
            if (!g) continue;
            if (g->has_bitmap) {
                float x0 = (x + g->offset.x) * k, y0 = (y + g->offset.y) * k;
                float x1 = x0 + g->size.x * k, y1 = y0 - g->size.y * k;
                uint32_t base = uint32_t(s.positions.size());
                // Corners run counter-clockwise from the bottom left, facing +z. Mesh y points up
                // while v grows downward in the atlas, so the lower edge y1 takes uv1.y.
                s.positions.insert(s.positions.end(),
                                   {{x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}});
                s.uvs.insert(s.uvs.end(), {{g->uv0.x, g->uv1.y},
                                           {g->uv1.x, g->uv1.y},
                                           {g->uv1.x, g->uv0.y},
                                           {g->uv0.x, g->uv0.y}});
                for (int i = 0; i < 4; ++i) s.normals.push_back({0, 0, 1});
                for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) s.indices.push_back(base + i);
            }
            x += g->advance;
        }
        y -= lh;
    }
    return s;
}

}  // namespace engine::render
