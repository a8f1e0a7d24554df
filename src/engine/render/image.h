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
