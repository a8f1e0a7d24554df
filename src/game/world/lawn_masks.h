#pragma once
#include <string>

#include "engine/render/image.h"

namespace game {

// The lawn rectangle and its two masks (Vegetation's "lawn_mask.png" and "lawn_aux.png"),
// with the lookups of the ground queries. The rectangle spans x -46..46 and z -33..36; its
// border counts as outside, and outside nothing is read from the masks. Column i runs along +x
// from X0, row j along +z from Z0; one pixel is W / width metres square on both axes.
struct LawnMasks {
    static constexpr float X0 = -46.0f, Z0 = -33.0f, W = 92.0f, H = 69.0f;
    static constexpr float OUTSIDE_Y = -0.015f;  // ground height outside the rectangle

    engine::render::Image lawn;  // R density, G height, B dryness, A tallness
    engine::render::Image aux;   // R kind (0, 100, 200), G dirt, B mud, A leaf litter

    // Both masks present and of one size.
    bool valid() const;
    float cell() const { return lawn.width > 0 ? W / float(lawn.width) : 1.0f; }

    static bool inside(float x, float z);
    float ground_y(float x, float z) const;   // 0.15 G - 0.03 inside
    float density(float x, float z) const;    // R inside, 0 outside
    int kind_at(float x, float z) const;      // 1 outside; the pixel's R as 0, 1 or 2
    float litter_at(float x, float z) const;  // aux A inside, 0 outside
    // "mud", "dirt" or "grass" on open lawn ground (kind 0), "" elsewhere.
    std::string surface_at(float x, float z) const;

    // Channel c (0..3) of an image at a world point, blended between pixel centres.
    float bilinear(const engine::render::Image& img, int c, float x, float z) const;

    // Loads both PNGs; false (with the culprit in `error`) when either is missing or broken,
    // or when the aux mask's size differs from the lawn mask's.
    bool load(const std::string& lawn_path, const std::string& aux_path, std::string& error);
};

}  // namespace game
