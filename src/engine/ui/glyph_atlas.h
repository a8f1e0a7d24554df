#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/image.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

// Shelf-packed texture pages for glyphs and icons. Mask pages hold coverage in alpha with
// white RGB (drawn as `text` commands); colour pages hold straight RGBA (emoji, icons).
// A full page grows by doubling up to MAX_PAGE and then a new page starts; slots keep
// their pixel place when a page grows, so regions are computed from the current size.
class GlyphAtlas {
public:
    static constexpr int START_PAGE = 512;
    static constexpr int MAX_PAGE = 2048;

    struct Slot {
        int page = -1;  // -1: nothing stored (an empty glyph)
        bool color = false;
        glm::ivec2 pos{0};
        glm::ivec2 size{0};
    };

    // `pixels`: w*h coverage bytes (mask) or w*h RGBA quads (colour), rows of `pitch` bytes.
    Slot add(const uint8_t* pixels, int w, int h, int pitch, bool color);
    TextureRegion region(const Slot& slot) const;  // empty region for an empty slot
    size_t page_count(bool color) const { return (color ? _color : _mask).size(); }
    const render::CpuTextureRef& page(bool color, size_t i) const {
        return (color ? _color : _mask)[i].tex;
    }

private:
    struct Page {
        render::CpuTextureRef tex;
        int shelf_x = 0, shelf_y = 0, shelf_h = 0;
    };
    bool _fit(Page& page, int w, int h, glm::ivec2& at);
    void _grow(Page& page);
    Page _new_page(bool color);

    std::vector<Page> _mask;
    std::vector<Page> _color;
};

}  // namespace engine::ui
