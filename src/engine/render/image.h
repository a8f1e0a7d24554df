#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine::render {

// An RGBA8 image, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    glm::u8vec4 pixel(int x, int y) const;        // clamped to the edges; zero when empty
    void set_pixel(int x, int y, glm::u8vec4 c);  // outside: ignored
    static Image filled(int w, int h, glm::u8vec4 c);
};

// True when some texel is less than fully opaque.
bool has_clear_texels(const Image& image);

// The whole mip chain of a picture with see-through texels, level 0 first, down to 1x1.
// A level's colour is the alpha-weighted mean of the texels under it, so clear texels (of
// whatever colour they hold, mostly black) never darken a shape's edge in the distance; then
// every wholly clear texel of every level, level 0 included, takes the colour of the coarser
// level above it, so filtering across an edge fades toward the shape's own colour. Alpha is
// the plain mean. An empty or short image gives an empty chain.
std::vector<Image> alpha_weighted_mips(const Image& image);

bool save_png(const std::filesystem::path& path, const Image& image);
std::optional<Image> load_png(const std::filesystem::path& path);
std::optional<Image> decode_png(const uint8_t* data, size_t size);

// A CPU-side texture. Whoever fills it bumps `version`; the renderer uploads it on first
// use and again whenever the version changes, so game code may repaint it at run time.
// Headless runs never upload anything.
struct CpuTexture {
    Image image;
    uint64_t version = 1;
    bool filter_linear = true;
    bool mipmaps = true;
    bool repeat = true;
    bool srgb = true;  // colour data; false for masks, normals and data textures
    // A file beside a model that holds the picture: a model writer refers to it instead of
    // embedding `image` (which may then stay empty); a loader fills `image` from it.
    std::string uri;
    void touch() { ++version; }
};
using CpuTextureRef = std::shared_ptr<CpuTexture>;

}  // namespace engine::render
