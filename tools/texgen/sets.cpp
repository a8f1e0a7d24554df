// The world's surfaces as factor pictures over their material's colour: 1 keeps the colour,
// lower darkens it (grout, joints, grain, stains). Heights feed the normal maps.
#include <algorithm>
#include <cmath>

#include "texgen.h"

namespace texgen {

namespace {

using glm::vec3;

float clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}

// A grid of n x n tiles with grout `grout` pixels wide; `tone` varies each tile's shade.
void tiles(Drawn& d, int n, int grout, float tone, vec3 grout_col, float tile_rough, uint32_t seed,
           bool checker) {
    // n should divide the picture's side, or a cut tile is left at the right and bottom edges; 128
    // / 4 gives whole 32-pixel tiles.
    const int N = d.albedo.w, cell = N / n;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int tx = x / cell, ty = y / cell, lx = x % cell, ly = y % cell;
            // Distance to the tile's nearest side, 0 on its outermost pixels. Both neighbours give
            // up `grout` pixels, so a value of 1 draws a line two pixels wide, also across the
            // picture's edge.
            const int edge = std::min({lx, ly, cell - 1 - lx, cell - 1 - ly});
            const float u = float(x) / float(N), v = float(y) / float(N);
            if (edge < grout) {
                d.albedo.at(x, y) = grout_col * (0.9f + 0.2f * fbm(u, v, 16, 2, seed + 7));
                d.height.at(x, y) = 0.0f;
                d.rough.at(x, y) = 1.0f;
                continue;
            }
            // Hashed by tile index, so the whole tile shares one shade: a tone of 0.14 gives 0.86
            // to 1.
            float shade = 1.0f - tone * rand01(uint32_t(tx), uint32_t(ty), seed);
            // The check continues across the repeat only when n is even, as with the kitchen's 4.
            if (checker && ((tx + ty) & 1)) shade *= 0.9f;
            // A glaze that is never quite even, and a rounded edge toward the grout.
            shade *= 0.97f + 0.03f * fbm(u, v, 8, 3, seed + 3);
            d.albedo.at(x, y) = vec3(shade);
            // With grout 1 the height climbs 0.4, 0.8, then 1 over the first three pixels, which
            // the normal map shows as a rounded rim.
            d.height.at(x, y) = std::min(1.0f, float(edge - grout + 1) / 2.5f);
            d.rough.at(x, y) = tile_rough * (0.85f + 0.3f * fbm(u, v, 4, 2, seed + 5));
        }
}

void parquet(Drawn& d, uint32_t seed) {
    // Planks an eighth of a metre wide and half a metre long, in staggered rows.
    const int N = d.albedo.w, pw = N / 8, pl = N / 2;
    for (int y = 0; y < N; ++y) {
        const int row = y / pw;
        // Each row slides by 0 to 3 quarter planks: at 256 pixels that is 0, 32, 64 or 96, so the
        // end joints of neighbouring rows seldom line up.
        const int shift = int(rand01(uint32_t(row), 1, seed) * 4.0f) * (pl / 4);
        for (int x = 0; x < N; ++x) {
            const int xs = x + shift, plank = xs / pl, lx = xs % pl, ly = y % pw;
            const float u = float(x) / float(N), v = float(y) / float(N);
            const float r = rand01(uint32_t(plank % 2), uint32_t(row), seed + uint32_t(plank));
            // The sine runs over ly, across the plank, so its lines follow the length; the noise
            // bends them and r shifts the phase from plank to plank.
            const float grain =
                0.5f +
                0.5f * std::sin(float(ly) * 0.9f + 6.0f * fbm(u, v, 4, 3, seed + 11) + r * 20.0f);
            float shade = (0.66f + 0.34f * r) * (0.8f + 0.2f * grain);
            // Only a plank's first row and first column are gap, so a joint shared by two planks
            // is one pixel wide.
            const bool gap = lx == 0 || ly == 0;
            if (gap) shade *= 0.45f;
            // Dark planks lose more green and blue, up to 3% and 6% at r = 0, and so look warmer.
            d.albedo.at(x, y) =
                vec3(shade, shade * (0.97f + 0.03f * r), shade * (0.94f + 0.06f * r));
            d.height.at(x, y) = gap ? 0.0f : 0.6f + 0.1f * grain;
            d.rough.at(x, y) = gap ? 1.0f : 0.45f + 0.2f * fbm(u, v, 8, 2, seed + 13);
        }
    }
}

// Assigns albedo and height instead of multiplying, so it has to run before any stain, joint or
// crack; called later it would wipe them out. Roughness is left alone.
void speckle(Drawn& d, float base_amp, float chip_share, float chip_amp, uint32_t seed,
             int period = 4) {
    const int N = d.albedo.w;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float u = float(x) / float(N), v = float(y) / float(N);
            const float f = fbm(u, v, period, 5, seed);
            float s = 1.0f - base_amp + base_amp * f;
            const float c = rand01(uint32_t(x), uint32_t(y), seed + 1);
            // c / chip_share spreads evenly over 0 to 1, so chips range from barely darker to
            // nearly chip_amp darker. A share of 0 never enters the branch, so nothing is divided
            // by zero.
            if (c < chip_share) s *= 1.0f - chip_amp * (c / chip_share);
            d.albedo.at(x, y) = vec3(s);
            d.height.at(x, y) = f * 0.6f + (c < chip_share ? -0.3f : 0.0f);
        }
}

void stains(Drawn& d, int count, float amp, uint32_t seed) {
    const int N = d.albedo.w;
    for (int k = 0; k < count; ++k) {
        // The constants 2, 3 and 4 give centre and radius separate hashes for the same k. The
        // radius is 5% to 17% of the side.
        const float cx = rand01(uint32_t(k), 2, seed) * float(N),
                    cy = rand01(uint32_t(k), 3, seed) * float(N),
                    r = (0.05f + 0.12f * rand01(uint32_t(k), 4, seed)) * float(N);
        // The box may reach outside the picture; at() wraps it, so a stain cut by one edge
        // continues at the opposite one. It is always narrower than the picture, so no pixel is
        // darkened twice by one stain.
        for (int y = int(cy - r); y <= int(cy + r); ++y)
            for (int x = int(cx - r); x <= int(cx + r); ++x) {
                const float dd = std::hypot(float(x) - cx, float(y) - cy) / r;
                if (dd >= 1.0f) continue;
                // Fades with the square of the distance left to the rim: an amp of 0.12 gives 0.88
                // at the centre, 0.97 halfway out and no step at the edge. Height is not touched,
                // so stains stay flat.
                d.albedo.at(x, y) *= 1.0f - amp * (1.0f - dd) * (1.0f - dd);
            }
    }
}

void panel(Drawn& d, uint32_t seed) {
    speckle(d, 0.18f, 0.05f, 0.25f, seed);
    const int N = d.albedo.w;
    // Rain streaks run down from the joint above, most of them short.
    for (int k = 0; k < 18; ++k) {
        const int x0 = int(rand01(uint32_t(k), 5, seed) * float(N));
        const int wdt = 1 + int(rand01(uint32_t(k), 6, seed) * 4.0f);
        const int len = int((0.2f + 0.7f * rand01(uint32_t(k), 7, seed)) * float(N));
        const float amp = 0.05f + 0.1f * rand01(uint32_t(k), 8, seed);
        // Starts below rows 0 and 1, which belong to the joint, and fades to nothing at `len`, 20%
        // to 90% of the side.
        for (int y = 2; y < len; ++y)
            for (int x = x0; x < x0 + wdt; ++x)
                d.albedo.at(x, y) *= 1.0f - amp * (1.0f - float(y) / float(len));
    }
    stains(d, 8, 0.12f, seed + 9);
    // Sealed joints between the panels, at the picture's edges.
    for (int i = 0; i < N; ++i)
        for (int t = -1; t <= 1; ++t) {
            // t = -1 wraps to the last row or column, so the joint is three pixels wide and
            // centred on the seam between repeats. Where the two joints cross, the factor applies
            // twice, to about 0.30.
            d.albedo.at(i, t) *= 0.55f;
            d.albedo.at(t, i) *= 0.55f;
            // Set, not added: speckle goes no lower than -0.3, so -1 is a groove of even depth
            // whatever lay there.
            d.height.at(i, t) = -1.0f;
            d.height.at(t, i) = -1.0f;
        }
}

// Each crack is a random walk of 20 to 79 one-pixel steps, wrapped by at(), so it can leave one
// edge and come back at the other.
void cracks(Drawn& d, int count, uint32_t seed) {
    const int N = d.albedo.w;
    for (int k = 0; k < count; ++k) {
        float x = rand01(uint32_t(k), 10, seed) * float(N),
              y = rand01(uint32_t(k), 11, seed) * float(N);
        float a = rand01(uint32_t(k), 12, seed) * 6.2832f;
        const int steps = 20 + int(rand01(uint32_t(k), 13, seed) * 60.0f);
        for (int s = 0; s < steps; ++s) {
            // Turns by at most 0.6 radians a step, so the line wanders without doubling back
            // sharply. The offset of 100 keeps these hashes apart from 10 to 13, which set the
            // start, heading and length.
            a += (rand01(uint32_t(k), uint32_t(s) + 100, seed) - 0.5f) * 1.2f;
            x += std::cos(a);
            y += std::sin(a);
            d.albedo.at(int(x), int(y)) *= 0.55f;
            d.height.at(int(x), int(y)) = -1.0f;
        }
    }
}

// The order matters: speckle assigns, patches then add to its height, and cracks come after both
// so that they cut through the patches at full depth.
void asphalt(Drawn& d, uint32_t seed) {
    // Eight metres a repeat (see the table), so the cracks and patches a player sees across
    // the yard do not come back every few steps; the grain keeps its size in centimetres.
    speckle(d, 0.25f, 0.2f, 0.35f, seed, 16);
    const int N = d.albedo.w;
    // Patches of newer, darker tar with a raised rim, half a metre to two metres.
    for (int k = 0; k < 6; ++k) {
        const int x0 = int(rand01(uint32_t(k), 20, seed) * float(N)),
                  y0 = int(rand01(uint32_t(k), 21, seed) * float(N));
        // At 192 pixels for 8 metres, the width is 12 to 43 pixels and the height 12 to 35, about
        // 0.5 to 1.8 and 0.5 to 1.5 metres.
        const int w = N / 16 + int(rand01(uint32_t(k), 22, seed) * float(N / 6)),
                  h = N / 16 + int(rand01(uint32_t(k), 23, seed) * float(N / 8));
        const float tone = 0.76f + 0.1f * rand01(uint32_t(k), 24, seed);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const bool rim = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
                // Factors multiply and heights add up, so where patches overlap the tar is darker
                // and higher.
                d.albedo.at(x, y) *= rim ? 0.7f : tone;
                d.height.at(x, y) += rim ? 0.5f : 0.2f;
            }
    }
    // Wide, faint wear where the surface has greyed: tone that changes over metres.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float u = float(x) / float(N), v = float(y) / float(N);
            // Three cells over 8 metres change the tone about every 2.7 metres. The factor runs
            // from 0.9 to 1.1, and the result is clamped only when it is written.
            d.albedo.at(x, y) *= 0.9f + 0.2f * fbm(u, v, 3, 2, seed + 40);
        }
    cracks(d, 22, seed + 30);
    stains(d, 5, 0.12f, seed + 50);
}

void kerb(Drawn& d, uint32_t seed) {
    speckle(d, 0.15f, 0.08f, 0.3f, seed);
    const int N = d.albedo.w;
    for (int i = 0; i < N; ++i) {
        // One dark column at x = 0 gives one joint per repeat, running up the picture; no joint is
        // drawn the other way.
        d.albedo.at(0, i) *= 0.5f;
        d.height.at(0, i) = -1.0f;
    }
    stains(d, 2, 0.1f, seed + 3);
}

void paving(Drawn& d, uint32_t seed) {
    speckle(d, 0.15f, 0.06f, 0.3f, seed);
    const int N = d.albedo.w, half = N / 2;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int sx = x / half, sy = y / half;
            // Two by two slabs a repeat, each with its own shade between 0.92 and 1.
            d.albedo.at(x, y) *= 0.92f + 0.08f * rand01(uint32_t(sx), uint32_t(sy), seed + 4);
            // Joints lie on the first row and column of each slab, 0 and 32 at 64 pixels, so the
            // one at 0 also closes the repeat.
            if (x % half == 0 || y % half == 0) {
                d.albedo.at(x, y) *= 0.6f;
                d.height.at(x, y) = -1.0f;
            }
        }
}

void leather(Drawn& d, uint32_t seed) {
    // Quilted upholstery: diamonds pulled in at their corners, a crease along each seam.
    const int N = d.albedo.w;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float u = float(x) / float(N), v = float(y) / float(N);
            // Two sets of diagonals cross into diamonds. u and v are scaled by the whole number 2,
            // so the pattern wraps. The + 4 keeps b's argument positive, as fmod keeps the sign: u
            // = 0, v = 0.75 gives 2.5, then 0.5.
            const float a = std::fmod(u * 2.0f + v * 2.0f, 1.0f),
                        b = std::fmod(u * 2.0f - v * 2.0f + 4.0f, 1.0f);
            const float seam = std::min({a, 1.0f - a, b, 1.0f - b});
            // The root rises steeply from the seam and flattens: 0 on it, 0.5 at a distance of
            // 0.0625 and 1 from 0.25 on, which makes a crease beside a full cushion.
            const float puff = std::sqrt(clamp01(seam * 4.0f));
            const float grain = fbm(u, v, 16, 3, seed);
            d.albedo.at(x, y) = vec3((0.7f + 0.3f * puff) * (0.93f + 0.07f * grain));
            d.height.at(x, y) = puff * 2.0f + grain * 0.2f;
        }
}

void wood(Drawn& d, uint32_t seed) {
    const int N = d.albedo.w;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float u = float(x) / float(N), v = float(y) / float(N);
            // Grain runs up the picture: rings across, stretched along.
            const float warp = fbm(u, v * 0.25f, 4, 3, seed) * 5.0f;
            // 24 rings across is a whole number, so the sine meets itself at the left and right
            // edges; the warp pushes rings sideways by up to five ring widths.
            const float ring = 0.5f + 0.5f * std::sin((u * 24.0f + warp) * 6.2832f);
            const float fine = fbm(u, v, 32, 2, seed + 5);
            const float s = (0.78f + 0.17f * ring) * (0.94f + 0.06f * fine);
            d.albedo.at(x, y) = vec3(s, s * 0.98f, s * 0.95f);
            d.height.at(x, y) = ring * 0.3f + fine * 0.1f;
        }
}

}  // namespace

// Sides must divide evenly by the grids drawn on them: parquet by 8, tiles by 2 or 4, the linoleum
// check by 4, paving by 2.
int set_size(const std::string& name) {
    if (name == "parquet") return 256;
    if (name == "kerb" || name == "paving") return 64;
    if (name == "asphalt") return 192;  // 8 m at about the others' 4 cm a pixel
    return 128;
}

Drawn draw_set(const std::string& name, int size) {
    // Starts with albedo 1, height 0 and roughness 1; an unknown name passes every branch and
    // returns just that.
    Drawn d(size);
    // The seed comes from the name's length and first letter, so renaming a set can redraw it.
    // "parquet" and "plaster" share a seed and differ through their drawing code.
    const uint32_t seed = hash(uint32_t(name.size()), uint32_t(name[0]), 9173u);
    if (name == "tiles_bath") {
        // Four tiles over 0.6 metres make 15 cm tiles; the floor's two make 30 cm, and the
        // kitchen's four over 0.4 metres make 10 cm. Changing the table's metres resizes them.
        tiles(d, 4, 1, 0.05f, vec3(0.72f, 0.74f, 0.74f), 0.3f, seed, false);
        d.bump = 3.0f;
    } else if (name == "tiles_floor") {
        tiles(d, 2, 1, 0.14f, vec3(0.5f, 0.47f, 0.44f), 0.55f, seed, false);
        d.bump = 3.0f;
    } else if (name == "tiles_kitchen") {
        tiles(d, 4, 1, 0.04f, vec3(0.7f, 0.68f, 0.64f), 0.35f, seed, true);
        d.bump = 3.0f;
    } else if (name == "parquet") {
        parquet(d, seed);
        d.bump = 2.0f;
    } else if (name == "linoleum") {
        speckle(d, 0.1f, 0.0f, 0.0f, seed, 8);
        // Four squares a side is an even count, so the check carries on across the repeat.
        const int N = d.albedo.w;
        for (int y = 0; y < N; ++y)  // a printed check of a quarter metre, worn
            for (int x = 0; x < N; ++x)
                if (((x / (N / 4)) + (y / (N / 4))) & 1) d.albedo.at(x, y) *= 0.93f;
        stains(d, 4, 0.08f, seed + 2);
        d.bump = 0.4f;
    } else if (name == "plaster") {
        speckle(d, 0.06f, 0.02f, 0.06f, seed, 4);
        d.bump = 0.6f;
    } else if (name == "panel") {
        panel(d, seed);
        d.bump = 1.5f;
    } else if (name == "concrete") {
        speckle(d, 0.14f, 0.05f, 0.25f, seed, 4);
        stains(d, 6, 0.1f, seed + 1);
        d.bump = 1.0f;
    } else if (name == "terrazzo") {
        // Chips cover about 30% of the pixels and darken by up to 45%, so they, more than the soft
        // noise, make the pattern.
        speckle(d, 0.08f, 0.3f, 0.45f, seed, 8);
        d.bump = 0.5f;
    } else if (name == "asphalt") {
        asphalt(d, seed);
        d.bump = 1.5f;
    } else if (name == "kerb") {
        kerb(d, seed);
        d.bump = 1.5f;
    } else if (name == "paving") {
        paving(d, seed);
        d.bump = 1.5f;
    } else if (name == "leather") {
        leather(d, seed);
        d.bump = 1.2f;
    } else if (name == "wood") {
        wood(d, seed);
        d.bump = 1.0f;
    }
    return d;
}

}  // namespace texgen
