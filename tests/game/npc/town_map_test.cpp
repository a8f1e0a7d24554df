#include "game/npc/town_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/math.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/npc/town_records.h"

using engine::json;
using game::TownMap;

namespace {

// A wall across the yard at x 0 from z -10 to z 10, 2 m high.
TownMap wall_map() {
    TownMap m;
    m.build(json::array({json::array({-0.2, -10.0, 0.2, 10.0, 2.0})}));
    return m;
}

bool path_is_walkable(const TownMap& m, glm::dvec2 from, const TownMap::Path& path) {
    for (const glm::dvec2& p : path) {
        if (!m.line_free(from, p)) return false;
        from = p;
    }
    return true;
}

}  // namespace

TEST(TownMap, GridSizeAndBorder) {
    EXPECT_EQ(TownMap::W, int(std::ceil((TownMap::X1 - TownMap::X0) / TownMap::CELL)));
    EXPECT_EQ(TownMap::H, int(std::ceil((TownMap::Z1 - TownMap::Z0) / TownMap::CELL)));
    EXPECT_EQ(TownMap::W, 159);
    EXPECT_EQ(TownMap::H, 100);
    TownMap m;
    EXPECT_FALSE(m.walkable(0, 0));  // nothing is walkable before a build
    m.build(json::array());
    EXPECT_TRUE(m.walkable(0, 0));
    EXPECT_FALSE(m.walkable(TownMap::X0 + 0.1, 0));   // the border ring
    EXPECT_FALSE(m.walkable(0, TownMap::Z1 + 0.25));  // the last row, past Z1
    EXPECT_FALSE(m.walkable(TownMap::X1 + 1.0, 0));   // outside the grid
    EXPECT_FALSE(m.walkable(std::nan(""), 0));
    EXPECT_TRUE(m.walkable(TownMap::X0 + 0.5, 0));
}

TEST(TownMap, InflatedObstacleHasRoundedCorners) {
    TownMap m;
    m.build(json::array({json::array({0.0, 0.2, 2.0, 2.2, 1.0})}));
    EXPECT_FALSE(m.walkable(1.0, 1.0));
    EXPECT_FALSE(m.walkable(-0.2, 1.0));  // within 0.38 of a side
    EXPECT_TRUE(m.walkable(-0.6, 1.0));
    // The cell centred 0.3 m out along both axes of a corner is 0.42 m from it: free; the
    // one 0.3 m beside the side is blocked.
    EXPECT_TRUE(m.walkable(-0.3, -0.1));
    EXPECT_FALSE(m.walkable(-0.3, 0.3));
}

TEST(TownMap, BadObstacleEntriesAreSkipped) {
    TownMap m;
    m.build(json::parse(R"([[0, 0, 1, 1, 1], [5, 0, 4, 1, 1], [0, 0, 1], "x",
                            [0, 0, 1, 1, null], [0, 0, 1, 1, "1"], [2, 2, 3, 3, 0.5]])"));
    ASSERT_EQ(m.rects().size(), 2u);
    EXPECT_DOUBLE_EQ(m.rects()[1].x0, 2.0);
    m.build(json::object({{"a", 1}}));
    EXPECT_TRUE(m.rects().empty());
    EXPECT_TRUE(m.walkable(0.5, 0.5));
}

TEST(TownMap, NearestFree) {
    TownMap m = wall_map();
    const glm::dvec2 p = m.nearest_free(3.13, 4.77);
    EXPECT_EQ(p, glm::dvec2(3.13, 4.77));  // the point itself, not a cell centre
    const glm::dvec2 q = m.nearest_free(0.0, 0.0);
    EXPECT_TRUE(m.walkable(q.x, q.y));
    EXPECT_NEAR(glm::length(q), 0.6, 1e-9);  // the second ring
    TownMap big;
    big.build(json::array({json::array({-10.0, -10.0, 10.0, 10.0, 1.0})}));
    EXPECT_EQ(big.nearest_free(0.0, 0.0), glm::dvec2(0.0, 0.0));
}

TEST(TownMap, FindPathStraightAndAround) {
    TownMap m = wall_map();
    auto straight = m.find_path({2, 0}, {5, 3});
    ASSERT_TRUE(straight);
    ASSERT_EQ(straight->size(), 1u);
    EXPECT_EQ(straight->front(), glm::dvec2(5, 3));
    auto same = m.find_path({2, 0}, {2, 0});
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, TownMap::Path{glm::dvec2(2, 0)});

    auto around = m.find_path({-3, 0}, {3, 0});
    ASSERT_TRUE(around);
    ASSERT_GE(around->size(), 2u);
    EXPECT_EQ(around->back(), glm::dvec2(3, 0));
    EXPECT_NE(around->front(), glm::dvec2(-3, 0));
    EXPECT_TRUE(path_is_walkable(m, {-3, 0}, *around));

    // Start and goal in one cell with a disc between them: an empty path.
    TownMap::Discs disc{{4.9, 0.0, 0.1}};
    auto empty = m.find_path({4.72, 0.0}, {5.08, 0.0}, &disc);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // Walled in: no path.
    TownMap box;
    box.build(json::array(
        {json::array({-5.0, -5.0, 5.0, -4.8, 2.0}), json::array({-5.0, 4.8, 5.0, 5.0, 2.0}),
         json::array({-5.0, -5.0, -4.8, 5.0, 2.0}), json::array({4.8, -5.0, 5.0, 5.0, 2.0})}));
    EXPECT_FALSE(box.find_path({0, 0}, {10, 0}));
}

TEST(TownMap, PathNeverCutsACorner) {
    // Two blocks touching at a corner only: the gap between them is no way through.
    TownMap m;
    m.build(json::array(
        {json::array({-2.0, -2.0, 0.0, 0.0, 1.0}), json::array({0.0, 0.0, 2.0, 2.0, 1.0})}));
    auto p = m.find_path({-1.0, 1.5}, {1.0, -1.5});
    ASSERT_TRUE(p);
    EXPECT_TRUE(path_is_walkable(m, {-1.0, 1.5}, *p));
}

TEST(TownMap, PushOut) {
    TownMap m;
    m.build(json::array({json::array({0.0, 0.0, 2.0, 1.0, 1.0})}));
    struct Case {
        glm::dvec3 in, out;
    } cases[] = {
        {{-0.1, 0.5, 0.5}, {-0.3, 0.5, 0.5}},  // near the left side: out to r
        {{0.1, 0.5, 0.5}, {-0.3, 0.5, 0.5}},   // inside, nearest the left side
        {{1.9, 0.5, 0.5}, {2.3, 0.5, 0.5}},    // inside, nearest the right side
        {{1.0, 0.5, 0.1}, {1.0, 0.5, -0.3}},   // nearest the near side
        {{1.0, 0.5, 0.5}, {1.0, 0.5, -0.3}},   // left/right 1.0, near/far 0.5: near wins
        {{1.0, 1.2, 0.5}, {1.0, 1.2, 0.5}},    // above the top + 0.05
        {{-40.0, 0.0, 30.0}, {TownMap::X0 + 0.3, 0.0, TownMap::Z1 - 0.3}},  // clamped
    };
    for (const Case& c : cases) {
        glm::dvec3 p = m.push_out(c.in, 0.3);
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.in.x << "," << c.in.z;
        EXPECT_NEAR(p.y, c.out.y, 1e-9);
        EXPECT_NEAR(p.z, c.out.z, 1e-9) << c.in.x << "," << c.in.z;
    }
}

TEST(TownMap, SweepHit) {
    TownMap m;
    m.build(json::array({json::array({1.0, -1.0, 2.0, 1.0, 1.0}),
                         json::array({-1.155, -11.6, 1.155, -4.62, 3.12})}));
    EXPECT_DOUBLE_EQ(m.sweep_hit({-2, 0}, {-1, 0}, 0.5, 0.25), 1.0);
    EXPECT_DOUBLE_EQ(m.sweep_hit({0.8, 0}, {3, 0}, 0.5, 0.25), 0.0);  // first sample hits
    EXPECT_NEAR(m.sweep_hit({0, 0}, {1, 0}, 0.5, 0.25), 0.7, 1e-9);
    EXPECT_DOUBLE_EQ(m.sweep_hit({0, 0}, {3, 0}, 1.5, 0.25), 1.0);  // above the top
    // At bed height a body crosses the truck's own rectangle over the bed.
    EXPECT_DOUBLE_EQ(m.sweep_hit({0, -9}, {0.9, -9}, 1.2, 0.3), 1.0);
    EXPECT_LT(m.sweep_hit({0, -9}, {0.9, -9}, 0.5, 0.3), 1.0);
    EXPECT_LT(m.sweep_hit({31, 0}, {33, 0}, 0.5, 0.25), 1.0);  // leaves the yard
}

TEST(TownMap, GroundAtBedAndRamp) {
    TownMap m;
    m.build(json::array());
    EXPECT_DOUBLE_EQ(m.ground_at(0, -9, 1.0), 0.95);
    EXPECT_DOUBLE_EQ(m.ground_at(0, -9, 0.6), 0.0);  // from below 0.65: the ground under it
    EXPECT_DOUBLE_EQ(m.ground_at(0, -13.9, 10), 0.0);
    EXPECT_NEAR(m.ground_at(0, -12.75, 10), 0.475, 1e-12);
    EXPECT_NEAR(m.ground_at(0, -11.61, 10), 0.95 * 2.29 / 2.3, 1e-12);
    EXPECT_DOUBLE_EQ(m.ground_at(0, -11.55, 10), 0.0);  // the gap between ramp and bed
    EXPECT_DOUBLE_EQ(m.ground_at(0, -12.75, 0.1), 0.0);
    EXPECT_DOUBLE_EQ(m.ground_at(0.8, -12.75, 10), 0.0);  // beside the ramp
}

TEST(TownMap, InYardAndBenches) {
    EXPECT_TRUE(TownMap::in_yard({0, 0, 0}));
    EXPECT_TRUE(TownMap::in_yard({33.6, 3.4, 22.7}));
    EXPECT_FALSE(TownMap::in_yard({0, 3.5, 0}));  // the flats above
    EXPECT_FALSE(TownMap::in_yard({300, 0, 0}));  // the factory
    EXPECT_FALSE(TownMap::in_yard({0, 0, -18.9}));
    game::BenchSeat s = TownMap::bench_seat(0, 0);
    EXPECT_NEAR(s.seat.x, -3.65, 1e-12);
    EXPECT_NEAR(s.seat.y, -16.58, 1e-12);
    EXPECT_NEAR(s.app.y, -15.75, 1e-12);
    game::BenchSeat t = TownMap::bench_seat(5, 1);
    EXPECT_NEAR(t.seat.x, 7.98, 1e-12);
    EXPECT_NEAR(t.seat.y, 6.45, 1e-12);
    EXPECT_NEAR(t.app.x, 7.15, 1e-12);
    EXPECT_DOUBLE_EQ(t.yaw, -engine::pi<double> / 2);
}

TEST(TownMap, GeneratedYardKeepsEveryPlaceWalkable) {
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    TownMap m;
    ASSERT_TRUE(m.init(files));
    EXPECT_FALSE(m.init(files));  // built once
    ASSERT_GT(m.rects().size(), 20u);
    auto check = [&](glm::dvec2 p, const std::string& what) {
        EXPECT_TRUE(m.walkable(p.x, p.y)) << what << " (" << p.x << ", " << p.y << ")";
    };
    for (const game::RosterEntry& e : game::TownTables::roster()) {
        check(e.start, e.type + " start");
        for (const game::ScheduleStep& s : e.sched) {
            for (const glm::dvec2& p : s.pts) check(p, e.type + " " + s.kind);
            if (s.kind == "work") check(s.at, e.type + " work");
        }
    }
    for (int b = 0; b < TownMap::BENCH_COUNT; ++b)
        for (int slot = 0; slot < 2; ++slot)
            check(TownMap::bench_seat(b, slot).app, "bench " + std::to_string(b));
    check({0.0, -14.4}, "the ramp's foot");
    check({0.0, 0.0}, "the origin");
}
