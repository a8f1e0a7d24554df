#include "game/prologue/road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/core/layout.h"
#include "game/prologue/prologue_data.h"

namespace {
using game::Road;
using game::RoadData;

// An L-shaped data road: 100 m north, then 50 m east, with a doubled corner point.
Road l_road() {
    RoadData d;
    d.px = {0, 0, 0, 0, 50};
    d.pz = {0, 50, 100, 100, 100};
    d.py = {0, 2, 4};
    d.length = 75.0f;  // S is given in half-length units
    d.S = {{"bridge", 30.0f}};
    return Road::from_data(d);
}

TEST(Road, layout_road_has_its_points_length_and_marks) {
    Road r = Road::from_layout();
    EXPECT_EQ(r.pts.size(), 917u);
    EXPECT_NEAR(r.total, 1845.3f, 0.05f);
    EXPECT_NEAR(r.S.at("bridge"), 922.7f, 0.05f);
    EXPECT_NEAR(r.S.at("lights"), 0.905f * r.total, 1e-3f);
    EXPECT_FALSE(r.exact);
    for (float y : r.ys) ASSERT_EQ(y, 0.0f);
    EXPECT_EQ(r.pts.front(), glm::vec2(520, 1862));
    EXPECT_EQ(r.pts.back(), glm::vec2(196, 126));
}

TEST(Road, short_layout_span_still_gives_two_samples) {
    // The last layout span (226,146)-(196,126) is 36 m = 18 steps; every span gets at least 2,
    // so each layout point appears among the samples.
    Road r = Road::from_layout();
    for (const auto& p : game::L::ROAD_PTS) {
        bool found = false;
        for (const auto& q : r.pts) found = found || glm::distance(q, glm::vec2(p.x, p.z)) < 1e-3f;
        EXPECT_TRUE(found) << p.x << "," << p.z;
    }
}

TEST(Road, data_road_scales_marks_and_follows_heights) {
    Road r = l_road();
    EXPECT_TRUE(r.exact);
    EXPECT_FLOAT_EQ(r.total, 150.0f);
    EXPECT_FLOAT_EQ(r.S.at("bridge"), 60.0f);
    EXPECT_FLOAT_EQ(r.height(25.0f), 1.0f);
    EXPECT_FLOAT_EQ(r.height(75.0f), 3.0f);
    EXPECT_FLOAT_EQ(r.height(120.0f), 0.0f);  // points past "py" stand at 0
}

TEST(Road, at_clamps_to_the_ends_and_skips_a_doubled_point) {
    Road r = l_road();
    EXPECT_EQ(r.at(-5.0f).pos, glm::vec2(0, 0));
    game::RoadSample end = r.at(1000.0f);
    EXPECT_NEAR(end.pos.x, 49.99f, 1e-3f);
    EXPECT_EQ(end.dir, glm::vec2(1, 0));
    EXPECT_EQ(end.right, glm::vec2(0, 1));   // (-dz, dx) of east is south-plus-z
    game::RoadSample corner = r.at(100.0f);  // exactly at the doubled point
    EXPECT_EQ(corner.dir, glm::vec2(1, 0));
    EXPECT_EQ(r.at(50.0f).right, glm::vec2(-1, 0));
    EXPECT_NEAR(r.yaw_at(50.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(std::abs(r.yaw_at(50.0f, false)), std::numbers::pi_v<float>, 1e-6f);
}

TEST(Road, projection_of_points_on_and_beyond_the_ends) {
    Road r = l_road();
    struct Case {
        glm::vec2 p;
        float s, lat, d;
    } cases[] = {
        {{-3, 40}, 40, 3, 3},  // left of the northward leg: x = -3 is its right
        {{2, 40}, 40, -2, 2},
        {{4, -3}, 0, -4, 5},  // before the start: s 0, lat along the end normal only
        {{60, 104}, 150, 4, std::hypot(10.0f, 4.0f)},
        {{25, 98}, 125, -2, 2},
    };
    for (const Case& c : cases) {
        game::RoadProjection p = r.project(c.p);
        EXPECT_NEAR(p.s, c.s, 1e-3f) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(p.lat, c.lat, 1e-3f) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(p.d, c.d, 1e-3f) << c.p.x << "," << c.p.y;
    }
}

TEST(Road, hint_limits_the_search_to_its_window) {
    // A hairpin: out 200 m north and back 200 m south, 10 m apart.
    RoadData d;
    d.px = {0, 0, 10, 10};
    d.pz = {0, 200, 200, 0};
    Road r = Road::from_data(d);
    glm::vec2 p{1, 10};  // nearest the outward leg at s 10
    EXPECT_NEAR(r.project(p).s, 10.0f, 1e-3f);
    game::RoadProjection far = r.project(p, 400.0f);  // the window holds only the return leg
    EXPECT_NEAR(far.s, 400.0f, 1e-3f);
    EXPECT_NEAR(far.d, 9.0f, 1e-3f);
}

TEST(Road, degenerate_input_gives_the_layout_road_or_nothing) {
    RoadData two;
    two.px = {0, 1};
    two.pz = {0, 1};
    EXPECT_FALSE(Road::from_data(two).exact);
    RoadData uneven;
    uneven.px = {0, 1, 2, 3};
    uneven.pz = {0, 1, 2};
    EXPECT_FALSE(Road::from_data(uneven).exact);
    game::PrologueData empty;
    EXPECT_EQ(Road::build(empty).pts.size(), 917u);
    Road none;
    game::RoadProjection p = none.project({0, 0});
    EXPECT_EQ(p.s, 0.0f);
    EXPECT_EQ(p.d, 1e9f);
    EXPECT_EQ(p.lat, 1e9f);
}

}  // namespace
