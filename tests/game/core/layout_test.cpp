/*
 * Checks the geometry queries against sample points: which room holds a point, whether it lies in
 * the apartment, the building or the stairwell, and where fixed places are. Points are x, y, z
 * with y as height. Many of them sit on a border or just to either side of it, so a moved edge or
 * a strict comparison turned inclusive shows up as a failure.
 */
#include "game/core/layout.h"

#include <gtest/gtest.h>

namespace {

using game::L;

// A border row gives a point two rooms could claim, so the expected name records which one wins;
// changing the order of the room tests can change these answers. The height window includes both
// 5.4 and 9.0.
TEST(Layout, room_at_settles_borders_by_test_order) {
    struct Case {
        float x, y, z;
        const char* room;  // null: no room
    } cases[] = {
        {10.0f, 6.0f, -25.0f, "hall"},  // hall / kitchen border
        {7.0f, 6.0f, -27.0f, "wardrobe"},
        {8.7f, 6.0f, -27.0f, "kitchen"},   // kitchen / wardrobe border
        {6.2f, 6.0f, -27.0f, "wardrobe"},  // wardrobe / bathroom border
        {6.2f, 6.0f, -20.0f, "hall"},      // hall / entrance border
        {4.0f, 6.0f, -25.0f, "bathroom"},  // bathroom / entrance border
        {10.0f, 6.0f, -18.0f, "hall"},     // hall / balcony border
        {10.0f, 6.0f, -17.0f, "balcony"},
        {3.0f, 6.0f, -24.0f, "entrance"},  // its extra rectangle
        {3.0f, 6.0f, -22.0f, nullptr},
        {10.0f, 5.3f, -20.0f, nullptr},  // below the height window
        {10.0f, 5.4f, -20.0f, "hall"},
        {10.0f, 9.0f, -20.0f, "hall"},
        {10.0f, 9.1f, -20.0f, nullptr},
        {20.0f, 6.0f, -20.0f, nullptr},
    };
    for (const Case& c : cases) {
        auto r = L::room_at(c.x, c.y, c.z);
        if (c.room) {
            // ASSERT leaves the test when there is no room, so the next line never dereferences an
            // empty result.
            ASSERT_TRUE(r.has_value()) << c.x << "," << c.y << "," << c.z;
            EXPECT_EQ(*r, c.room) << c.x << "," << c.y << "," << c.z;
        } else {
            // The message is built only when the expectation fails, which means r holds a room and
            // *r can be read.
            EXPECT_FALSE(r.has_value()) << c.x << "," << c.y << "," << c.z << " " << *r;
        }
    }
    EXPECT_EQ(L::room_at_v({7.0f, 6.0f, -27.0f}), L::room_at(7.0f, 6.0f, -27.0f));
}

// The two points differ only in z, -17 against -20, so the balcony side alone decides the
// apartment answer.
TEST(Layout, balcony_is_a_room_but_not_the_apartment) {
    EXPECT_TRUE(L::room_at(11.0f, 6.0f, -17.0f).has_value());
    EXPECT_FALSE(L::in_apartment(11.0f, 6.0f, -17.0f));
    EXPECT_TRUE(L::in_apartment(11.0f, 6.0f, -20.0f));
}

// The front edge lies between z -18.02 (outside) and -18.1 (inside). Height is limited only from
// above: y -5 passes and y 27 does not.
TEST(Layout, building_a_has_no_lower_bound_and_a_trimmed_front) {
    EXPECT_TRUE(L::in_building_a(0.0f, -5.0f, -20.0f));
    EXPECT_FALSE(L::in_building_a(0.0f, 1.0f, -18.02f));
    EXPECT_TRUE(L::in_building_a(0.0f, 1.0f, -18.1f));
    EXPECT_FALSE(L::in_building_a(15.0f, 1.0f, -20.0f));  // strict
    EXPECT_FALSE(L::in_building_a(0.0f, 27.0f, -20.0f));
}

// Depth depends on x: at x 3.0 the area ends between z -23.1 and -23.25, while at x 1.9 it still
// holds at z -29.6.
TEST(Layout, stairwell_bounds_are_strict_with_the_lowered_landing) {
    EXPECT_TRUE(L::in_stairwell(0.0f, -23.1f));    // landing lowered by 0.3
    EXPECT_TRUE(L::in_stairwell(3.0f, -23.1f));    // wide landing part
    EXPECT_FALSE(L::in_stairwell(3.0f, -23.25f));  // past it, outside the narrow well
    EXPECT_FALSE(L::in_stairwell(3.4f, -20.0f));
    EXPECT_FALSE(L::in_stairwell(0.0f, -18.3f));
    EXPECT_TRUE(L::in_stairwell(1.9f, -29.6f));
    EXPECT_FALSE(L::in_stairwell(1.95f, -25.0f));
}

// Storeys are 3 high and counted from 1, so floor 3 is at (3 - 1) * 3 = 6, which must equal APT_Y.
TEST(Layout, floors_and_fixed_places) {
    EXPECT_EQ(L::floor_y(1), 0.0f);
    EXPECT_EQ(L::floor_y(3), 6.0f);
    EXPECT_EQ(L::floor_y(9), 24.0f);
    EXPECT_EQ(L::floor_y(3), L::APT_Y);
    EXPECT_FLOAT_EQ(L::CEIL, 2.8f);
    EXPECT_EQ(L::TRUCK.x, 0.0f);
    EXPECT_FLOAT_EQ(L::RESPAWN.y, L::APT_Y);
    EXPECT_EQ(L::ROAD_PTS.front().z, 1862.0f);
    EXPECT_EQ(L::ROAD_PTS.back().x, 196.0f);
    EXPECT_TRUE(L::MARKS.repair < L::MARKS.station && L::MARKS.lights < L::MARKS.city);
}

}  // namespace
