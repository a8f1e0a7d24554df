#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/render/image.h"
#include "engine/render/mesh_data.h"

namespace engine::render {

enum class LabelAlign;

// Decodes UTF-8; invalid bytes become U+FFFD.
std::u32string decode_utf8(std::string_view text);

// Glyphs of one font face rasterised on demand into a CPU texture (no GPU needed): alpha holds
// the glyph's coverage, red the coverage grown by `outline_px` for outlines. The texture's
// version bumps whenever glyphs are added, so the renderer uploads it again.
class FontAtlas {
public:
    static constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Null (one log line) when the file is missing or no font.
    static std::unique_ptr<FontAtlas> load(const std::string& path, int base_px = 48,
                                           int atlas_size = 1024);
    ~FontAtlas();

    struct Glyph {
        glm::vec2 size{0.0f};    // pixels at the base size, padding included
        glm::vec2 offset{0.0f};  // from the pen (baseline) to the top left of the box, y up
        float advance = 0.0f;
        glm::vec2 uv0{0.0f}, uv1{0.0f};
        bool has_bitmap = false;
    };
    // Rasterises on first use. A code point the face lacks gives its missing-glyph box;
    // a full atlas gives null (logged once).
    const Glyph* glyph(char32_t cp);

    int base_px() const { return _base_px; }
    int outline_px() const { return _outline_px; }
    float line_height() const { return _line_height; }
    float ascender() const { return _ascender; }
    const CpuTextureRef& texture() const { return _texture; }

    // Quads of the text on the x-y plane facing +z, centred on the origin; one metre per
    // (base pixel * font_size / base_px * pixel_size). uvs index the atlas.
    MeshSurface build_text(const std::string& utf8, float font_size, float pixel_size,
                           LabelAlign align);

private:
    FontAtlas() = default;
    struct Ft;
    std::unique_ptr<Ft> _ft;
    int _base_px = 48;
    int _outline_px = 4;
    float _line_height = 0.0f;
    float _ascender = 0.0f;
    CpuTextureRef _texture;
    std::unordered_map<char32_t, Glyph> _glyphs;
    int _pen_x = 1, _pen_y = 1, _row_h = 0;
    bool _full_logged = false;
};

}  // namespace engine::render
