#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"

namespace engine {
class Files;
}

namespace game {

// A seat of a yard bench: where the sitter's body rests, the point in front of it where
// sitting down starts, and the yaw the sitter takes.
struct BenchSeat {
    glm::dvec2 seat{0.0};
    glm::dvec2 app{0.0};
    double yaw = 0.0;
};

// The navigation map of the yard for its residents and their dog: an occupancy grid of 0.4 m
// cells built once from the yard's obstacle rectangles, and the geometry queries the town's
// walking, falls, flights and benches rest on. Planar points are (x, z); heights are y.
//
// The App keeps one map among the services' caches: `init` builds it from the game's
// obstacle file on first use and does nothing afterwards, so every town of a run shares it.
// Tests build their own from a list. Before any build the grid is empty and nothing is
// walkable. One thread: the search scratch is shared by every `find_path`.
class TownMap {
public:
    static constexpr double X0 = -31.7, X1 = 31.7, Z0 = -17.9, Z1 = 21.8;  // the yard
    static constexpr double CELL = 0.4;                                    // m
    static constexpr int W = 159, H = 100;   // ceil((X1 - X0) / CELL), ceil((Z1 - Z0) / CELL)
    static constexpr double INFLATE = 0.38;  // clearance kept from every obstacle, m
    static constexpr int MAX_POPS = 40000;   // per search
    static constexpr const char* PATH = "data/yard_obstacles.json";

    struct Box {
        double x0, x1, z0, z1, y;
    };
    static constexpr Box BED{-1.08, 1.08, -11.5, -7.4, 0.95};    // the parked truck's bed
    static constexpr Box RAMP{-0.75, 0.75, -13.9, -11.6, 0.95};  // rises from 0 at z0 to y

    // An obstacle: a rectangle of the ground plan and the height of its top.
    struct Rect {
        double x0, z0, x1, z1, top;
    };
    // Extra blockers: discs (centre x, centre z, radius).
    using Discs = std::vector<glm::dvec3>;
    using Path = std::vector<glm::dvec2>;

    // Builds the map from the game's obstacle file, once; false when it was built before.
    // A missing file gives an empty list (only the border ring blocks).
    bool init(const engine::Files& files);
    // Builds (or rebuilds) the map from a parsed obstacle list: an array of
    // [x0, z0, x1, z1, top_y]. Not an array: a warning and no obstacles; an entry that is not
    // five finite numbers with x0 <= x1 and z0 <= z1: skipped with a warning naming its index.
    void build(const engine::json& obstacles);
    bool is_built() const { return !_grid.empty(); }

    bool walkable(double x, double z, const Discs* extra = nullptr) const;
    // The point itself when walkable, else the first walkable point of rings from 0.4 m to
    // 5.8 m around it, else (0, 0).
    glm::dvec2 nearest_free(double x, double z, const Discs* extra = nullptr) const;
    // Every 0.2 m sample of the segment but `a` itself is walkable.
    bool line_free(const glm::dvec2& a, const glm::dvec2& b, const Discs* extra = nullptr) const;
    // A* over the grid with string pulling: the points to walk (without the start), ending
    // exactly at the goal's nearest free point; empty when start and goal share a cell behind
    // a disc; none when no path is found within MAX_POPS pops.
    std::optional<Path> find_path(const glm::dvec2& a, const glm::dvec2& b,
                                  const Discs* extra = nullptr);
    // p moved out of every obstacle it overlaps as a disc of radius r (obstacles whose top is
    // more than 0.05 m below p.y are passed over), then clamped into the yard.
    glm::dvec3 push_out(glm::dvec3 p, double r = 0.3) const;
    // The free fraction (0-1) of the planar move a -> b for a body of radius r at height y.
    double sweep_hit(const glm::dvec2& a, const glm::dvec2& b, double y, double r = 0.25) const;
    // The surface under (x, z) for a body coming from from_y: the bed, the ramp, or 0.
    double ground_at(double x, double z, double from_y = 10.0) const;
    static bool in_bed(double x, double z);
    // Whether a player at p (feet) takes part in the town.
    static bool in_yard(const glm::dvec3& p);
    // Seat `slot` (0 or any other for 1) of bench `bi` (0-5; clamped).
    static BenchSeat bench_seat(int bi, int slot);
    static constexpr int BENCH_COUNT = 6;
    static glm::dvec3 bench(int bi);  // (x, z, yaw)

    const std::vector<Rect>& rects() const { return _rects; }
    bool blocked_cell(int col, int row) const;  // outside the grid counts as blocked

private:
    static bool _cell_of(double x, double z, int& col, int& row);
    static glm::dvec2 _centre(int idx);
    bool _in_discs(double x, double z, const Discs* extra) const;
    void _heap_push(double key, int32_t cell);
    int32_t _heap_pop();

    std::vector<uint8_t> _grid;  // W * H, 1 blocked
    std::vector<Rect> _rects;
    // Search scratch, one entry per cell, stamped by the search number.
    std::vector<float> _g;
    std::vector<int32_t> _came, _stamp, _closed;
    int32_t _search = 1;
    std::vector<double> _heap_key;
    std::vector<int32_t> _heap_cell;
};

}  // namespace game
