#pragma once
#include <cstdint>
#include <map>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "engine/render/image.h"

namespace game {

// The shared generated textures of one game instance, by name ("cracks", "soot").
// The App owns one; tests make their own and clear it.
class TexStore {
public:
    std::map<std::string, engine::render::CpuTextureRef> cache;
    void clear() { cache.clear(); }
};

// Textures drawn in code: the crack overlay of broken glass, the soot stain of a fire,
// and the animated TV picture. The first two are drawn once per store and shared.
class Tex {
public:
    static constexpr int CRACKS_SIZE = 256;
    static constexpr int SOOT_SIZE = 128;
    static constexpr uint64_t CRACKS_SEED = 2201;

    // 256 x 256 RGBA: white cracks on transparent white, the same on every run.
    static engine::render::CpuTextureRef cracks(TexStore& store);
    // 128 x 128 RGBA: a dark round stain, opaque in the middle, clear at the edge.
    static engine::render::CpuTextureRef soot(TexStore& store);

    // A line of `width` pixels across (1 sets one pixel, 2 three) from a to b; pixels
    // outside the image are skipped.
    static void draw_line(engine::render::Image& img, glm::vec2 a, glm::vec2 b, glm::u8vec4 color,
                          int width);

    // The picture of one TV: 256 x 144, opaque. Each TV owns one.
    class Screen {
    public:
        static constexpr int W = 256;
        static constexpr int H = 144;
        static constexpr int BLOCK_W = 90;
        static constexpr int BLOCK_H = 40;

        struct Block {
            float x = 40.0f, y = 30.0f;    // pixels
            float vx = 55.0f, vy = 38.0f;  // pixels per second
            float hue = 0.0f;              // degrees
        };

        // Draws "off" at once. `seed` drives the noise bars of the broken picture.
        explicit Screen(uint64_t seed = 1);

        // Draws the next picture: "off", "broken", or any other text for on, where the
        // block moves by dt seconds. Bumps the texture's version.
        void draw(double dt, const std::string& mode);

        const engine::render::Image& img() const { return tex->image; }
        engine::render::CpuTextureRef tex;
        Block st;

    private:
        void _fill(glm::u8vec4 c);
        void _fill_rect(int x, int y, int w, int h, glm::u8vec4 c);
        engine::Rng _rng;
    };

    // Hue in degrees, saturation and value 0..1, as 8-bit sRGB, opaque.
    static glm::u8vec4 hsv(float hue, float s, float v);
};

}  // namespace game
