/*
 * Paints small textures on the CPU: crack and soot images, and an animated screen. The two still
 * images are built on first request and then handed out from the store's cache, so their users
 * share one texture. A screen owns its texture and repaints it in place on each draw, carrying the
 * moving block's state and its random generator from one call to the next.
 */
#include "game/core/tex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {
using engine::render::CpuTexture;
using engine::render::CpuTextureRef;
using engine::render::Image;

namespace {

uint8_t to_byte(float v) {
    // Clamping comes before the scaling so that the narrowing cast cannot wrap; rounding then
    // makes 0.5 into 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

glm::u8vec4 rgba(float r, float g, float b, float a) {
    return {to_byte(r), to_byte(g), to_byte(b), to_byte(a)};
}

glm::u8vec4 hex_rgb(uint32_t rgb) {
    // Each cast keeps the low eight bits of the shifted value: 0x10141c gives 16, 20, 28.
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
}

CpuTextureRef make_texture(Image img) {
    auto tex = std::make_shared<CpuTexture>();
    tex->image = std::move(img);
    tex->repeat = false;
    return tex;
}

const glm::u8vec4 SCREEN_OFF = hex_rgb(0x0b0d10);
const glm::u8vec4 SCREEN_BROKEN = hex_rgb(0x050505);
const glm::u8vec4 SCREEN_BG = hex_rgb(0x10141c);

}  // namespace

void Tex::draw_line(Image& img, glm::vec2 a, glm::vec2 b, glm::u8vec4 color, int width) {
    // One step more than the longer axis keeps each move under a pixel, so the line has no gaps,
    // and n stays at least 1 when both ends coincide.
    const int n = static_cast<int>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y))) + 1;
    // The width is laid out along x only and covers 2 * half + 1 pixels: 1 for a width of 1, 3 for
    // a width of 2.
    const int half = width / 2;
    for (int i = 0; i <= n; ++i) {
        const glm::vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
        // Floor rather than a plain cast, which would pull -0.5 into column 0.
        const int px = static_cast<int>(std::floor(p.x));
        const int py = static_cast<int>(std::floor(p.y));
        for (int x = px - half; x <= px + half; ++x) img.set_pixel(x, py, color);
    }
}

CpuTextureRef Tex::cracks(TexStore& store) {
    if (auto it = store.cache.find("cracks"); it != store.cache.end()) return it->second;
    constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
    const float size = static_cast<float>(CRACKS_SIZE);
    Image img = Image::filled(CRACKS_SIZE, CRACKS_SIZE, {255, 255, 255, 0});
    // The fixed seed makes the picture the same in each run. The draws share one sequence, so
    // adding or moving a u() call changes everything painted after it.
    engine::Rng rng(CRACKS_SEED);
    auto u = [&rng] { return static_cast<float>(rng.uniform()); };
    const glm::vec2 c(0.45f * size, 0.4f * size);

    const glm::u8vec4 crack = rgba(1, 1, 1, 0.9f);
    // Sixteen rays start 22.5 degrees apart plus a small random turn. The angle carries over
    // between segments, so a ray wanders instead of zigzagging about its first direction.
    for (int k = 0; k < 16; ++k) {
        float angle = static_cast<float>(k) / 16.0f * TAU + 0.3f * u();
        glm::vec2 p = c;
        for (int seg = 0; seg < 10; ++seg) {
            angle += 0.5f * (u() - 0.5f);
            const float len = 10.0f + 14.0f * u();
            const glm::vec2 next = p + len * glm::vec2(std::cos(angle), std::sin(angle));
            draw_line(img, p, next, crack, 2);
            p = next;
        }
    }

    const glm::u8vec4 ring = rgba(1, 1, 1, 0.55f);
    float r = 14.0f;
    // Radii grow by 22 to 42 pixels from 14, which gives three to five rings before 120.
    while (r < 120.0f) {
        glm::vec2 prev{};
        for (int i = 0; i < 16; ++i) {
            const float a = 0.4f * static_cast<float>(i);
            const float d = r + 8.0f * (u() - 0.5f);
            const glm::vec2 p = c + d * glm::vec2(std::cos(a), std::sin(a));
            if (i > 0) draw_line(img, prev, p, ring, 1);  // open between 6.0 rad and 0
            prev = p;
        }
        r += 22.0f + 20.0f * u();
    }

    CpuTextureRef tex = make_texture(std::move(img));
    store.cache["cracks"] = tex;
    return tex;
}

CpuTextureRef Tex::soot(TexStore& store) {
    if (auto it = store.cache.find("soot"); it != store.cache.end()) return it->second;
    Image img = Image::filled(SOOT_SIZE, SOOT_SIZE, {0, 0, 0, 0});
    for (int y = 0; y < SOOT_SIZE; ++y) {
        for (int x = 0; x < SOOT_SIZE; ++x) {
            const float d = std::hypot(static_cast<float>(x - 64), static_cast<float>(y - 64));
            float alpha = 0.0f;
            if (d < 4.0f) {
                alpha = 0.95f;
            } else if (d < 62.0f) {
                const float f = (d - 4.0f) / 58.0f;
                // Two straight slopes that meet at 0.6: opacity falls from 0.95 to 0.6 over the
                // first 60 percent, then to 0 at the rim. At d = 33, f is 0.5 and alpha about
                // 0.66.
                alpha = f < 0.6f ? 0.95f + (0.6f - 0.95f) * (f / 0.6f)
                                 : 0.6f * (1.0f - (f - 0.6f) / 0.4f);
            }
            img.set_pixel(x, y, rgba(0.05f, 0.045f, 0.04f, alpha));
        }
    }
    CpuTextureRef tex = make_texture(std::move(img));
    store.cache["soot"] = tex;
    return tex;
}

glm::u8vec4 Tex::hsv(float hue, float s, float v) {
    // The second fmod handles negative hues, as fmod keeps the sign: -30 becomes 330. The result
    // is a position in 0..6, one unit for each 60 degree sector.
    const float h = std::fmod(std::fmod(hue, 360.0f) + 360.0f, 360.0f) / 60.0f;
    const float c = v * s;
    // The middle channel rises and falls across each pair of sectors. Hue 90 gives h = 1.5 and x =
    // c / 2, so at full saturation and value the colour is 128, 255, 0.
    const float x = c * (1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return rgba(r + m, g + m, b + m, 1.0f);
}

Tex::Screen::Screen(uint64_t seed) : _rng(seed) {
    // The texture has to exist before draw(), which writes straight into its pixels.
    tex = make_texture(Image::filled(W, H, SCREEN_OFF));
    tex->mipmaps = false;
    draw(0.0, "off");
}

void Tex::Screen::_fill(glm::u8vec4 c) {
    _fill_rect(0, 0, W, H, c);
}

void Tex::Screen::_fill_rect(int x0, int y0, int w, int h, glm::u8vec4 c) {
    Image& img = tex->image;
    // Clipping here is what keeps the direct pixel writes inside the W by H image; a three-row bar
    // starting on the last row paints just one. Alpha is written as 255 whatever the colour holds.
    const int x1 = std::min(W, x0 + w), y1 = std::min(H, y0 + h);
    for (int y = std::max(0, y0); y < y1; ++y)
        for (int x = std::max(0, x0); x < x1; ++x) {
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * W + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
}

// Any mode other than "off" and "broken" shows the moving block, and only that branch uses dt.
void Tex::Screen::draw(double dt, const std::string& mode) {
    if (mode == "off") {
        _fill(SCREEN_OFF);
    } else if (mode == "broken") {
        _fill(SCREEN_BROKEN);
        for (int i = 0; i < 12; ++i) {
            // The generator moves on with each call, so the bars jump to new places on every draw.
            const int row = _rng.range_int(0, H - 1);
            const int rows = 1 + static_cast<int>(_rng.next_u64() % 3);
            const float hue = static_cast<float>(_rng.uniform()) * 360.0f;
            const float value = 0.2f + 0.4f * static_cast<float>(_rng.uniform());
            _fill_rect(0, row, W, rows, hsv(hue, 0.8f, value));
        }
    } else {
        _fill(SCREEN_BG);
        constexpr float MAX_X = W - BLOCK_W, MAX_Y = H - BLOCK_H;
        st.x += st.vx * static_cast<float>(dt);
        st.y += st.vy * static_cast<float>(dt);
        if (st.x < 0.0f || st.x > MAX_X) {
            st.vx = -st.vx;
            st.hue = std::fmod(st.hue + 67.0f, 360.0f);
            // Back to the edge, or a short next step could still lie outside and flip the speed
            // again. A corner hit passes both tests and shifts the hue by 134.
            st.x = std::clamp(st.x, 0.0f, MAX_X);
        }
        if (st.y < 0.0f || st.y > MAX_Y) {
            st.vy = -st.vy;
            st.hue = std::fmod(st.hue + 67.0f, 360.0f);
            st.y = std::clamp(st.y, 0.0f, MAX_Y);
        }
        const int bx = static_cast<int>(st.x), by = static_cast<int>(st.y);
        _fill_rect(bx, by, BLOCK_W, BLOCK_H, hsv(st.hue, 0.75f, 0.85f));
        // Painted after the block, in the background colour, so it reads as a slot cut into it.
        _fill_rect(bx + 18, by + 17, 54, 6, SCREEN_BG);
        // Scan lines: every third row a little lighter than its first pixel.
        Image& img = tex->image;
        for (int y = 0; y < H; y += 3) {
            // The colour is worked out in full before the fill overwrites this pixel. Each channel
            // moves a twentieth of the way to white: the background's 16, 20, 28 becomes 28, 32,
            // 39.
            const uint8_t* first = &img.rgba[static_cast<size_t>(y) * W * 4];
            glm::u8vec4 c;
            for (int k = 0; k < 3; ++k)
                c[k] = static_cast<uint8_t>(
                    std::lround(first[k] + (255.0f - static_cast<float>(first[k])) * 0.05f));
            c.a = 255;
            _fill_rect(0, y, W, 1, c);
        }
    }
    // Comes after the last pixel write and is shared by all modes, so no branch may return early.
    tex->touch();
}

}  // namespace game
