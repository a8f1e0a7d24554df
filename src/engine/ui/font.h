#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/glyph_atlas.h"

namespace engine::ui {

class FontLibrary;
struct FontFace;

// One typeface at any pixel size: a primary face followed by the library's fallback chain
// (DejaVu Sans, then colour emoji), so every character finds a glyph or the replacement
// glyph. Glyphs are rendered on first use into the library's atlas. A Font must not outlive
// the FontLibrary that made it.
class Font {
public:
    struct Glyph {
        float advance = 0;        // pixels at the requested size
        glm::vec2 offset{0};      // top-left of the bitmap from the pen on the baseline
        glm::vec2 size{0};        // bitmap size in pixels (colour glyphs: already scaled)
        GlyphAtlas::Slot slot;    // empty for blanks
        uint32_t face_index = 0;  // which face of the chain drew it (0: primary)
        uint32_t glyph_index = 0;
    };

    Font(FontLibrary& lib, FontFace* primary, std::string name);

    const std::string& name() const { return _name; }
    // The glyph of a character at a pixel size; characters no face has give the replacement
    // glyph. `bold` thickens the outline when no bold variant is set.
    const Glyph& glyph(char32_t c, int size, bool bold = false);
    float kerning(const Glyph& left, const Glyph& right, int size);
    float ascent(int size);
    float descent(int size);  // positive, below the baseline
    float line_height(int size);
    float measure(std::u32string_view text, int size);
    bool has_char(char32_t c) const;        // the primary face alone
    bool chain_has_char(char32_t c) const;  // any face of the chain

    // Optional faces the rich text switches to for [b] and [i].
    std::shared_ptr<Font> bold_variant;
    std::shared_ptr<Font> italic_variant;

    FontLibrary& library() { return _lib; }

private:
    FontFace* _face_for(char32_t c, uint32_t& face_index, uint32_t& glyph_index) const;
    FontFace* _metric_face() const;

    FontLibrary& _lib;
    FontFace* _primary;
    std::string _name;
    std::unordered_map<uint64_t, Glyph> _glyphs;
};

struct FontLibraryConfig {
    std::filesystem::path default_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::filesystem::path default_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::filesystem::path mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    std::filesystem::path emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
};

// Owns FreeType, the loaded faces and the glyph atlas. One per interface; not shared
// between threads.
class FontLibrary {
public:
    explicit FontLibrary(FontLibraryConfig config = {});
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // A font from a file, with the variable weight axis set when `weight` > 0 and the face
    // has one. Null when the file is missing or unreadable (logged once per path).
    std::shared_ptr<Font> load(const std::filesystem::path& path, float weight = 0);
    // As load, but a missing file gives the default font (with a warning).
    std::shared_ptr<Font> load_or_default(const std::filesystem::path& path, float weight = 0);
    const std::shared_ptr<Font>& default_font();  // DejaVu Sans (bold variant set)
    const std::shared_ptr<Font>& mono_font();     // DejaVu Sans Mono, else the default

    GlyphAtlas& atlas() { return _atlas; }
    const std::vector<FontFace*>& fallbacks() const { return _fallbacks; }
    void* ft_library() const { return _ft; }

private:
    FontFace* _open(const std::filesystem::path& path, float weight, bool quiet);

    FontLibraryConfig _config;
    void* _ft = nullptr;                                      // FT_Library
    std::map<std::string, std::unique_ptr<FontFace>> _faces;  // by path and weight
    std::map<std::string, bool> _failed;
    std::vector<FontFace*> _fallbacks;
    std::shared_ptr<Font> _default;
    std::shared_ptr<Font> _mono;
    GlyphAtlas _atlas;
};

}  // namespace engine::ui
