#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "engine/ui/glyph_atlas.h"

namespace engine::ui {

// SVG icons by name ("<dir>/<name>.svg"), rasterised once per pixel size into the colour
// pages of the atlas. A missing or broken icon gives an empty region (one debug line per
// name) and draws nothing.
class IconCache {
public:
    IconCache(GlyphAtlas& atlas, std::filesystem::path dir) : _atlas(atlas), _dir(std::move(dir)) {}

    void set_dir(std::filesystem::path dir) { _dir = std::move(dir), _cache.clear(); }
    const std::filesystem::path& dir() const { return _dir; }
    // The icon fitted into a size x size square (keeping its aspect, centred).
    TextureRegion get(const std::string& name, int size_px);
    GlyphAtlas::Slot get_slot(const std::string& name, int size_px);  // page -1 when missing
    bool exists(const std::string& name) const;

private:
    GlyphAtlas& _atlas;
    std::filesystem::path _dir;
    std::map<std::pair<std::string, int>, GlyphAtlas::Slot> _cache;
    std::map<std::string, bool> _reported;
};

// Rasterises an SVG file into a straight-alpha RGBA image of w x h; empty on failure.
render::Image rasterize_svg(const std::filesystem::path& path, int w, int h);

}  // namespace engine::ui
