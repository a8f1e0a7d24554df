/*
 * Turns integer hashes into tileable noise, and finished pictures into normal maps and PNG files.
 * A lattice corner's value depends only on its wrapped cell indices and the seed, so no generator
 * state is kept and pixels may be drawn in any order. fbm layers noise, which blends four corner
 * values from rand01, which scales hash.
 */
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "texgen.h"

namespace texgen {

uint32_t hash(uint32_t a, uint32_t b, uint32_t seed) {
    // Integer mixing only: the same on every compiler and machine.
    uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float rand01(uint32_t a, uint32_t b, uint32_t seed) {
    // Keeps the top 24 bits, which a float holds exactly; converting all 32 could round up and
    // return 1.
    return float(hash(a, b, seed) >> 8) / float(1u << 24);
}

float noise(float u, float v, int period, uint32_t seed) {
    const float x = u * float(period), y = v * float(period);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto cell = [&](int cx, int cy) {
        // C++ % keeps the sign, hence the second step: with period 4, cell -1 becomes 3 and cell 4
        // becomes 0.
        cx = ((cx % period) + period) % period;
        cy = ((cy % period) + period) % period;
        return rand01(uint32_t(cx), uint32_t(cy), seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = cell(x0, y0) + (cell(x0 + 1, y0) - cell(x0, y0)) * sx;
    const float b = cell(x0, y0 + 1) + (cell(x0 + 1, y0 + 1) - cell(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

float fbm(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling a whole period keeps it whole, so each octave still wraps.
        sum += amp * noise(u, v, period << o, seed + uint32_t(o) * 101u);
        norm += amp;
        amp *= 0.5f;
    }
    // Three octaves weigh 0.875 together; at least one is needed, or this divides zero by zero.
    return sum / norm;
}

Color normals_from(const Field& h, float bump) {
    Color n(h.w, h.h, glm::vec3(0.5f, 0.5f, 1.0f));
    for (int y = 0; y < h.h; ++y)
        for (int x = 0; x < h.w; ++x) {
            // Rows run down the picture while the surface's up is the picture's up.
            const float dx = (h.at(x + 1, y) - h.at(x - 1, y)) * 0.5f * bump;
            const float dy = (h.at(x, y + 1) - h.at(x, y - 1)) * 0.5f * bump;
            const glm::vec3 d = glm::normalize(glm::vec3(-dx, dy, 1.0f));
            n.at(x, y) = d * 0.5f + 0.5f;
        }
    return n;
}

bool write_rgb(const std::string& path, const Color& c) {
    std::vector<uint8_t> px(size_t(c.w) * size_t(c.h) * 3);
    for (size_t i = 0; i < c.v.size(); ++i)
        for (int k = 0; k < 3; ++k)
            px[i * 3 + size_t(k)] =
                uint8_t(std::lround(std::clamp(c.v[i][k], 0.0f, 1.0f) * 255.0f));
    return stbi_write_png(path.c_str(), c.w, c.h, 3, px.data(), c.w * 3) != 0;
}

}  // namespace texgen
