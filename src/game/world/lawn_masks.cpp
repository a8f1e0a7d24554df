/*
 * Answers ground queries from two images: height, grass density, kind of ground, leaf litter and
 * surface name. A query first checks the rectangle and the masks, then either blends four pixels
 * or, for the kind, reads a single one. Masks must be loaded before the answers differ from the
 * outside defaults.
 */
#include "game/world/lawn_masks.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace render = engine::render;

bool LawnMasks::valid() const {
    return !lawn.empty() && lawn.width == aux.width && lawn.height == aux.height;
}

bool LawnMasks::inside(float x, float z) {
    return x > X0 && x < X0 + W && z > Z0 && z < Z0 + H;
}

float LawnMasks::bilinear(const render::Image& img, int c, float x, float z) const {
    if (img.empty()) return 0.0f;
    const float cs = cell();
    // The half pixel shift puts whole numbers on pixel centres: with 0.1 m pixels, x = -45.95
    // gives 0. Clamping the weights below makes the outer half pixel repeat the edge value.
    const float fx = (x - X0) / cs - 0.5f, fz = (z - Z0) / cs - 0.5f;
    const int i = std::clamp(int(std::floor(fx)), 0, std::max(img.width - 2, 0));
    const int j = std::clamp(int(std::floor(fz)), 0, std::max(img.height - 2, 0));
    const float u = std::clamp(fx - float(i), 0.0f, 1.0f),
                v = std::clamp(fz - float(j), 0.0f, 1.0f);
    // Straight into the pixels (a lookup per falling leaf and walker each frame); the corners
    // are in range but for a mask one texel wide or high.
    const int i1 = std::min(i + 1, img.width - 1), j1 = std::min(j + 1, img.height - 1);
    const uint8_t* px = img.rgba.data();
    auto at = [&](int a, int b) {
        return float(px[(size_t(b) * size_t(img.width) + size_t(a)) * 4 + size_t(c)]) / 255.0f;
    };
    return at(i, j) * (1 - u) * (1 - v) + at(i1, j) * u * (1 - v) + at(i, j1) * (1 - u) * v +
           at(i1, j1) * u * v;
}

float LawnMasks::ground_y(float x, float z) const {
    if (!inside(x, z) || !valid()) return OUTSIDE_Y;
    // Green 0 gives -0.03 m and 255 gives 0.12 m.
    return 0.15f * bilinear(lawn, 1, x, z) - 0.03f;
}

float LawnMasks::density(float x, float z) const {
    return inside(x, z) && valid() ? bilinear(lawn, 0, x, z) : 0.0f;
}

int LawnMasks::kind_at(float x, float z) const {
    if (!inside(x, z) || !valid()) return 1;
    const float cs = cell();
    // The minimum guards against rounding up to one past the last column just inside the far
    // border.
    const int i = std::min(int((x - X0) / cs), aux.width - 1);
    const int j = std::min(int((z - Z0) / cs), aux.height - 1);
    // Kinds are read unblended, since a mix of 0 and 200 would pass for kind 1.
    return int(
        std::lround(float(aux.rgba[(size_t(j) * size_t(aux.width) + size_t(i)) * 4]) / 100.0f));
}

float LawnMasks::litter_at(float x, float z) const {
    return inside(x, z) && valid() ? bilinear(aux, 3, x, z) : 0.0f;
}

std::string LawnMasks::surface_at(float x, float z) const {
    // Missing masks also end here, because kind_at then returns 1. Mud is tested before dirt and
    // wins where both are strong.
    if (!inside(x, z) || kind_at(x, z) != 0) return "";
    if (bilinear(aux, 2, x, z) > 0.5f) return "mud";
    if (bilinear(aux, 1, x, z) > 0.6f) return "dirt";
    return "grass";
}

bool LawnMasks::load(const std::string& lawn_path, const std::string& aux_path,
                     std::string& error) {
    auto l = render::load_png(lawn_path);
    if (!l || l->empty()) {
        error = "no lawn mask " + lawn_path;
        return false;
    }
    auto a = render::load_png(aux_path);
    if (!a || a->width != l->width || a->height != l->height) {
        error = a ? "the aux mask's size differs from the lawn mask's" : "no aux mask " + aux_path;
        return false;
    }
    // The members are replaced after both images have passed, so a failed load keeps the earlier
    // masks.
    lawn = std::move(*l);
    aux = std::move(*a);
    return true;
}

}  // namespace game
