#pragma once
// The yard's drawn ground that the lawn's masks follow: the lawn patches with their curbs and
// the paths laid over them. The yard draws them, the vegetation paints its masks from them.

namespace worldgen::groundplan {

struct Patch {
    float x0, x1, z0, z1;
    bool contains(float x, float z) const { return x > x0 && x < x1 && z > z0 && z < z1; }
};

constexpr Patch LAWNS[] = {
    {-30.5f, -7.0f, -6.0f, 19.5f}, {6.5f, 30.5f, 1.0f, 19.5f}, {-30.5f, -17.0f, -14.5f, -8.0f}};
constexpr float LAWN_TOP = 0.012f;
constexpr float CURB_W = 0.12f, CURB_TOP = 0.1f;
// Paths across the west lawn to the playground and the benches.
constexpr Patch PATHS[] = {{-12.9f, -11.1f, -6.0f, 19.5f}, {-30.5f, -7.0f, 10.4f, 11.8f}};
constexpr float PATH_TOP = 0.016f;
constexpr float SIDEWALK_W = 2.6f, SIDEWALK_TOP = 0.006f;  // along the building's front

// The asphalt slab under the whole yard, and the land round it: an embankment `BANK_W` wide
// down to lawn at `LAND_Y`, low enough to stay under the prologue's road and fields.
constexpr Patch SLAB{-55.0f, 55.0f, -55.0f, 45.0f};
constexpr float BANK_W = 30.0f, LAND_Y = -1.6f;

}  // namespace worldgen::groundplan
