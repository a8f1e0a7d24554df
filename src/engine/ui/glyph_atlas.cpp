/*
 * Packs small bitmaps into textures, row by row. add() picks the mask or colour list and asks _fit
 * for room on its last page; on failure _grow doubles one side, and once both sides reach MAX_PAGE
 * a new page is appended. Slots hold pixel places, which region() divides by the page's present
 * size, so a region taken before a growth has outdated coordinates and must be asked for again.
 */
#include "engine/ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace engine::ui {

namespace {
constexpr int PAD = 1;  // a transparent border keeps bilinear sampling off the neighbours
}

GlyphAtlas::Page GlyphAtlas::_new_page(bool color) {
    Page p;
    p.tex = std::make_shared<render::CpuTexture>();
    // Mask pages: white with zero alpha, so sampling near an edge never darkens the text.
    glm::u8vec4 clear = color ? glm::u8vec4(0) : glm::u8vec4(255, 255, 255, 0);
    p.tex->image = render::Image::filled(START_PAGE, START_PAGE, clear);
    p.tex->mipmaps = false;
    p.tex->repeat = false;
    // This flag also tells _grow which clear colour the page needs.
    p.tex->srgb = color;
    return p;
}

bool GlyphAtlas::_fit(Page& p, int w, int h, glm::ivec2& at) {
    const int W = p.tex->image.width, H = p.tex->image.height;
    // With shelf_x 500 on a 512 page, a bitmap 20 wide needs 521, so it goes to the start of the
    // next shelf.
    if (p.shelf_x + w + PAD > W) {  // next shelf
        p.shelf_y += p.shelf_h;
        p.shelf_x = 0;
        p.shelf_h = 0;
    }
    if (w + PAD > W || p.shelf_y + h + PAD > H) return false;
    at = {p.shelf_x + PAD, p.shelf_y + PAD};
    p.shelf_x += w + PAD;
    p.shelf_h = std::max(p.shelf_h, h + PAD);
    return true;
}

void GlyphAtlas::_grow(Page& p) {
    render::Image& old = p.tex->image;
    const bool wider = old.width <= old.height;  // alternate: width first, then height
    render::Image img;
    img.width = wider ? old.width * 2 : old.width;
    img.height = wider ? old.height : old.height * 2;
    glm::u8vec4 clear = p.tex->srgb ? glm::u8vec4(0) : glm::u8vec4(255, 255, 255, 0);
    img = render::Image::filled(img.width, img.height, clear);
    // Rows are copied one at a time because the row length differs once the page is wider.
    for (int y = 0; y < old.height; ++y)
        std::memcpy(&img.rgba[size_t(y) * img.width * 4], &old.rgba[size_t(y) * old.width * 4],
                    size_t(old.width) * 4);
    if (wider) {
        // The old shelf row now continues to the right edge; open a fresh shelf for safety.
        p.shelf_x = old.width;
    }
    p.tex->image = std::move(img);
    p.tex->touch();
}

GlyphAtlas::Slot GlyphAtlas::add(const uint8_t* pixels, int w, int h, int pitch, bool color) {
    Slot slot;
    if (!pixels || w <= 0 || h <= 0) return slot;
    // Larger bitmaps are cut to 2046 pixels a side; otherwise _fit would fail on every new page
    // and the loop below would never end.
    w = std::min(w, MAX_PAGE - 2 * PAD);
    h = std::min(h, MAX_PAGE - 2 * PAD);
    auto& pages = color ? _color : _mask;
    if (pages.empty()) pages.push_back(_new_page(color));
    glm::ivec2 at;
    for (;;) {
        // Taken afresh on each pass, since push_back may move the pages.
        Page& p = pages.back();
        if (_fit(p, w, h, at)) break;
        if (p.tex->image.width < MAX_PAGE || p.tex->image.height < MAX_PAGE) {
            _grow(p);
            continue;
        }
        pages.push_back(_new_page(color));
    }
    Page& p = pages.back();
    render::Image& img = p.tex->image;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels + size_t(y) * pitch;
        uint8_t* dst = &img.rgba[(size_t(at.y + y) * img.width + at.x) * 4];
        for (int x = 0; x < w; ++x) {
            if (color) {
                std::memcpy(dst + x * 4, src + x * 4, 4);
            } else {
                // Only alpha is written; the white RGB comes from the page's fill.
                dst[x * 4 + 3] = src[x];
            }
        }
    }
    p.tex->touch();
    slot.page = int(pages.size() - 1);
    slot.color = color;
    slot.pos = at;
    slot.size = {w, h};
    return slot;
}

TextureRegion GlyphAtlas::region(const Slot& s) const {
    TextureRegion r;
    if (s.page < 0) return r;
    const auto& pages = s.color ? _color : _mask;
    if (size_t(s.page) >= pages.size()) return r;
    const auto& tex = pages[s.page].tex;
    glm::vec2 dim(tex->image.width, tex->image.height);
    r.texture = tex;
    r.uv0 = glm::vec2(s.pos) / dim;
    r.uv1 = glm::vec2(s.pos + s.size) / dim;
    r.size = glm::vec2(s.size);
    return r;
}

}  // namespace engine::ui
