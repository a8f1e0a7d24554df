#pragma once
// Where the prologue's things stand along the road, in road coordinates: shared by the
// prologue world's meshes and its data file, so a forecourt's opened rails, its pumps and its
// obstacles agree. Every place is taken from the layout road.
#include <array>
#include <cmath>
#include <vector>

#include "game/core/layout.h"
#include "game/prologue/road.h"

namespace worldgen::pro {

using game::L;

constexpr float KERB = 0.3f;          // kerb width beyond the paved half
constexpr float BRIDGE_HALF = 32.0f;  // the bridge deck's half length along the road
constexpr float RIVER_HALF = 22.0f;   // half width of the water under it
constexpr float RIVER_Y = -6.0f, RIVER_BED = -8.0f;
constexpr float OVERPASS_W = 12.0f;  // its deck's width along the road

// A forecourt or a lay-by: a stretch beyond the rail on one side, where the rail is open.
struct Opening {
    float s0, s1;
    int side;  // +1 right of increasing s, -1 left
};

struct StationPlan {
    float s;
    int side;
    const char* kind;
    const char* brand;
    const char* bg;
    bool dead_pump;  // the second pump does not work
};

// Arc lengths as fractions of the layout road, turned into metres by the road itself.
inline std::array<StationPlan, 3> stations(const game::Road& road) {
    const float st = road.S.at("station");
    return {{{st, 1, "shop", "ЛУКОЙЛ-2", "#c8102e", false},
             {0.48f * road.total, -1, "abandoned", "НЕФТЬ", "#6d6a5e", false},
             {0.8f * road.total, 1, "toilet", "ТАТНЕФ", "#1d6f42", true}}};
}

// Lay-bys where cars are parked.
inline std::array<float, 3> laybys(const game::Road& road) {
    return {0.12f * road.total, 0.4f * road.total, 0.66f * road.total};
}

inline std::vector<Opening> openings(const game::Road& road) {
    std::vector<Opening> out;
    for (const StationPlan& p : stations(road)) out.push_back({p.s - 30.0f, p.s + 30.0f, p.side});
    for (float s : laybys(road)) out.push_back({s - 25.0f, s + 25.0f, 1});
    return out;
}

// A box building standing on the ground, in plan.
struct Block {
    float x0, x1, z0, z1, h;
};

// The factory's halls, inside `L::FACTORY`, leaving the lane from the loading place to the
// gate free.
inline std::array<Block, 4> factory_halls() {
    return {{{482.0f, 506.0f, 1880.0f, 1945.0f, 10.0f},
             {538.0f, 564.0f, 1905.0f, 1946.0f, 12.0f},
             {540.0f, 564.0f, 1858.0f, 1892.0f, 8.0f},
             {508.0f, 534.0f, 1930.0f, 1946.0f, 7.0f}}};
}

// The town's edge: panel blocks beside the last stretch of the road, none on the yard's slab.
inline std::vector<Block> town_blocks(const game::Road& road) {
    std::vector<Block> out;
    const float city = road.S.at("city");
    for (float s = city - 90.0f; s < road.total - 10.0f; s += 26.0f)
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec2 c = road.lane_pos(s, side * 30.0f);
            Block b{c.x - 8.0f, c.x + 8.0f, c.y - 7.0f, c.y + 7.0f,
                    15.0f + std::fmod(s, 3.0f) * 3.0f};
            const bool on_slab = b.x1 > -60.0f && b.x0 < 60.0f && b.z1 > -60.0f && b.z0 < 50.0f;
            if (!on_slab) out.push_back(b);
        }
    return out;
}

inline bool rail_open(const std::vector<Opening>& open, float s, int side) {
    for (const Opening& o : open)
        if (o.side == side && s > o.s0 && s < o.s1) return true;
    return false;
}

}  // namespace worldgen::pro
