/*
 * Checks the grid of pressed grass: stamps write an amount and a direction into cells, step() lets
 * them recover and uploads the texture at a limited rate, and choose() picks which pushers get a
 * slot. Cells are 0.25 m wide, and cx() and cz() turn an index into the cell's centre so that a
 * stamp can be aimed at a known cell.
 */
#include "game/world/trample_map.h"

#include <gtest/gtest.h>

namespace {

using game::Pusher;
using game::TrampleMap;

// The world centre of cell (i, j).
float cx(int i) {
    return -46.0f + 0.25f * (float(i) + 0.5f);
}
float cz(int j) {
    return -33.0f + 0.25f * (float(j) + 0.5f);
}

TEST(TrampleMap, a_stamp_past_the_border_presses_only_the_cells_inside) {
    TrampleMap m;
    m.stamp(-46.2f, -10.0f, 0.5f, 1.0f);  // centre 0.2 m outside the west edge
    EXPECT_GT(m.active_count(), 0u);
    // Cell (0, 91) has its centre at (-45.875, -10.125), about 0.35 m from the stamp and so within
    // its 0.5 m radius.
    EXPECT_GT(m.amount(0, 91), 0.0f);
    m.stamp(-47.0f, -10.0f, 0.5f, 1.0f);  // one that reaches no cell
    TrampleMap far;
    far.stamp(-47.0f, -10.0f, 0.5f, 1.0f);
    // 1e9 m is 4e9 cells, more than a 32-bit int holds, so the stamp must be bounded before its
    // position becomes an index.
    far.stamp(1e9f, 1e9f, 0.5f, 1.0f);
    EXPECT_EQ(far.active_count(), 0u);
}

TEST(TrampleMap, a_stamp_only_deepens_and_the_centre_without_motion_has_no_direction) {
    TrampleMap m;
    m.stamp(cx(100), cz(50), 0.6f, 0.8f);
    EXPECT_FLOAT_EQ(m.amount(100, 50), 0.8f);
    EXPECT_EQ(m.dir(100, 50), glm::vec2(0.0f));
    const glm::vec2 side = m.dir(101, 50);
    EXPECT_NEAR(side.x, 1.0f, 1e-4);                          // outward, away from the centre
    m.stamp(cx(100) - 0.1f, cz(50), 0.6f, 0.5f, 0.0f, 1.0f);  // weaker: nothing changes
    EXPECT_FLOAT_EQ(m.amount(100, 50), 0.8f);
    EXPECT_EQ(m.dir(101, 50), side);
    m.stamp(cx(100), cz(50), 0.6f, 1.0f, 0.0f, 1.0f);  // stronger, moving toward +z
    EXPECT_FLOAT_EQ(m.amount(100, 50), 1.0f);
    EXPECT_NEAR(m.dir(100, 50).y, 1.0f, 1e-4);
    // The rim gets 0.4 of the strength.
    TrampleMap rim;
    // Cell 12 lies exactly two cells, 0.5 m, from the centre, so the rim itself counts as inside.
    rim.stamp(cx(10), cz(10), 0.25f * 2.0f, 1.0f);
    EXPECT_NEAR(rim.amount(12, 10), 0.4f, 1e-4);
}

TEST(TrampleMap, a_full_cell_clears_in_eight_seconds_and_uploads_at_most_twelve_a_second) {
    TrampleMap m;
    m.stamp(cx(200), cz(100), 0.3f, 1.0f);
    const size_t cells = m.active_count();
    ASSERT_GT(cells, 0u);
    for (int f = 0; f < 60; ++f) m.step(1.0 / 60.0);  // one second
    EXPECT_NEAR(m.amount(200, 100), 1.0f - 1.0f / 8.0f, 1e-4);
    EXPECT_GE(m.uploads(), 9);
    EXPECT_LE(m.uploads(), 12);
    EXPECT_GT(m.texture()->image.pixel(200, 100).r, 200);
    // Together with the first second this makes 482 steps; 480 are the full 8 s and two absorb
    // rounding.
    for (int f = 0; f < 7 * 60 + 2; ++f) m.step(1.0 / 60.0);
    EXPECT_EQ(m.active_count(), 0u);
    EXPECT_FLOAT_EQ(m.largest(), 0.0f);
    // The last upload writes the cleared cells back to the untouched pixel; then it rests.
    for (int f = 0; f < 10; ++f) m.step(1.0 / 60.0);
    EXPECT_EQ(m.texture()->image.pixel(200, 100), glm::u8vec4(0, 128, 128, 0));
    const int uploads = m.uploads();
    for (int f = 0; f < 60; ++f) m.step(1.0 / 60.0);
    EXPECT_EQ(m.uploads(), uploads);
}

TEST(TrampleMap, the_player_takes_the_first_slot_and_the_nearest_people_the_rest) {
    std::vector<Pusher> c;
    for (int k = 0; k < 7; ++k) c.push_back({float(10 - k), 0.0f, 0.38f, 0.7f, 1});
    c.push_back({30.0f, 0.0f, 0.4f, 0.75f, 0});
    const auto push = TrampleMap::choose(c, {0.0f, 0.0f});
    EXPECT_EQ(push[0].cls, 0);
    EXPECT_FLOAT_EQ(push[0].x, 30.0f);
    // The people stand at x = 4 to 10, listed farthest first; slots 1 to 5 get 4 to 8, and 9 and
    // 10 drop out. The player keeps slot 0 although he is farthest and last in the list.
    for (int k = 1; k < 6; ++k) EXPECT_FLOAT_EQ(push[size_t(k)].x, float(3 + k)) << k;
    const auto empty = TrampleMap::choose({}, {0.0f, 0.0f});
    for (const Pusher& p : empty) {
        EXPECT_FLOAT_EQ(p.strength, 0.0f);
        EXPECT_FLOAT_EQ(p.radius, 0.01f);
    }
}

}  // namespace
