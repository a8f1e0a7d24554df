/*
 * Steps falling leaves over a flat artificial lawn at 1/60 s and checks the fixed pool of slots
 * through counts, states and positions. The helpers supply the masks, the tree, the camera frame
 * and the clock, while kicked() builds its own scene to count leaves thrown up by a walker. Slots
 * leave IDLE for FALL or WHIRL, come to rest in LAND and can be taken again, so the tests read
 * changes in the counts. Cutscene frames serve where a whirlwind starting by itself would spoil a
 * count, as leaves in the air still land in that state.
 */
#include "game/world/leaf_fall.h"

#include <gtest/gtest.h>

#include "game/world/lawn_masks.h"

namespace {

using engine::render::Image;
using game::GameState;
using game::LeafFall;
using game::LeafFrame;
using game::LeafWalker;
using game::TreeSpot;

// Flat open lawn at height 0 (G = 0.2), no grass, litter everywhere at `litter`.
game::LawnMasks flat_lawn(uint8_t litter = 0) {
    game::LawnMasks m;
    m.lawn = Image::filled(8, 6, {0, 51, 0, 0});
    m.aux = Image::filled(8, 6, {0, 0, 0, litter});
    return m;
}

// The tree stands at the origin, so a leaf's horizontal distance from it is simply the length of
// its (x, z).
const std::vector<TreeSpot> ONE_TREE = {{0.0f, 0.0f, "maple", 3.0f, 10.0f}};

LeafFrame frame(GameState state = GameState::playing, glm::vec3 camera = {0.0f, 1.7f, 5.0f}) {
    LeafFrame f;
    f.camera = camera;
    f.state = state;
    return f;
}

// The cast drops a part step: 0.51 s gives 30.6, so 30 updates. A wait for a timed event needs
// some margin on top.
void run(LeafFall& leaves, double seconds, const LeafFrame& f) {
    for (int i = 0; i < int(seconds * 60.0); ++i) leaves.update(1.0 / 60.0, f);
}

TEST(LeafFall, no_slots_without_a_tree_of_a_species_or_without_a_count) {
    game::LawnMasks m = flat_lawn();
    LeafFall bare(m, {{0.0f, 0.0f, "", 3.0f, 9.0f}}, {}, 140, 1);
    LeafFall none(m, ONE_TREE, {}, 0, 1);
    for (LeafFall* l : {&bare, &none}) {
        EXPECT_EQ(l->slot_count(), 0);
        l->kick(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
        l->start_whirl(0.0f, 0.0f);
        // 40 s outlasts the longest first wait for a whirlwind, 32 s, so the timed start comes due
        // here as well as the direct call.
        run(*l, 40.0, frame());
        EXPECT_FALSE(l->whirl());
        EXPECT_EQ(l->slot_count(), 0);
    }
}

TEST(LeafFall, slots_start_idle_and_appear_one_by_one_then_fall_and_land_near_the_tree) {
    game::LawnMasks m = flat_lawn();
    LeafFall a(m, ONE_TREE, {}, 140, 7), b(m, ONE_TREE, {}, 140, 7);
    EXPECT_EQ(a.count(LeafFall::IDLE), 140);
    EXPECT_GE(a.whirl_t(), 12.0);
    EXPECT_LE(a.whirl_t(), 32.0);
    // A negative time is the wait before a slot's first leaf, spread over 12 s. After 6 s about
    // half of the 140, some 70, should have started, hence the wide bounds of 30 and 110 below.
    for (int i = 0; i < 140; ++i) {
        EXPECT_LE(a.time_in_state(i), 0.0);
        EXPECT_GE(a.time_in_state(i), -12.0);
    }
    run(a, 6.0, frame());
    run(b, 6.0, frame());
    const int falling = a.count(LeafFall::FALL) + a.count(LeafFall::LAND);
    EXPECT_GT(falling, 30);
    EXPECT_LT(falling, 110);
    for (int i = 0; i < 140; ++i) EXPECT_EQ(a.position(i), b.position(i)) << i;  // seeded
    run(a, 10.0, frame());
    int landed = 0;
    for (int i = 0; i < 140; ++i) {
        if (a.state(i) != LeafFall::LAND) continue;
        ++landed;
        EXPECT_NEAR(a.position(i).y, 0.01f, 1e-4);  // on top of the (absent) grass
        EXPECT_LT(glm::length(glm::vec2(a.position(i).x, a.position(i).z)), 25.0f);
    }
    EXPECT_GT(landed, 10);
}

TEST(LeafFall, a_camera_far_from_every_tree_sheds_nothing) {
    game::LawnMasks m = flat_lawn();
    LeafFall l(m, ONE_TREE, {}, 60, 3);
    // 20 s is past the longest start delay of 12 s, so the 39 m to the tree, not a pending delay,
    // is what keeps the slots idle.
    run(l, 20.0, frame(GameState::cutscene, {39.0f, 1.7f, 0.0f}));
    EXPECT_EQ(l.count(LeafFall::IDLE), 60);
}

TEST(LeafFall, whirlwinds_take_a_quarter_of_the_slots_at_most_twenty_two) {
    game::LawnMasks m = flat_lawn();
    // A quarter of 24 is 6 and of 56 is 14; 140 and 220 would give 35 and 55, so the cap of 22
    // applies.
    for (auto [slots, leaves] : {std::pair{24, 6}, {56, 14}, {140, 22}, {220, 22}}) {
        LeafFall l(m, ONE_TREE, {}, slots, 5);
        l.start_whirl(10.0f, 0.0f);
        ASSERT_TRUE(l.whirl());
        EXPECT_EQ(l.count(LeafFall::WHIRL), leaves) << slots;
        // They circle the centre and rise; once it is over they fall and land.
        run(l, 1.0, frame(GameState::cutscene));
        for (int i = 0; i < slots; ++i)
            if (l.state(i) == LeafFall::WHIRL) {
                // Measured from the whirlwind's present centre, read again for each leaf, not from
                // the point where it was started.
                EXPECT_LT(
                    std::hypot(l.position(i).x - l.whirl()->x, l.position(i).z - l.whirl()->z),
                    2.5f);
                EXPECT_GT(l.position(i).y, 0.2f);
            }
        run(l, 10.0, frame(GameState::cutscene));
        EXPECT_EQ(l.count(LeafFall::WHIRL), 0);
        EXPECT_FALSE(l.whirl());
    }
}

TEST(LeafFall, no_whirlwind_starts_paused_in_a_cutscene_or_in_the_first_twelve_seconds) {
    game::LawnMasks m = flat_lawn();
    for (GameState s : {GameState::paused, GameState::cutscene, GameState::ending}) {
        LeafFall l(m, ONE_TREE, {}, 60, 9);
        bool seen = false;
        // 90 s is well beyond the longest first wait of 32 s.
        for (int i = 0; i < 90 * 60; ++i) {
            l.update(1.0 / 60.0, frame(s));
            seen |= l.whirl().has_value();
        }
        EXPECT_FALSE(seen) << int(s);
    }
    LeafFall l(m, ONE_TREE, {}, 60, 9);
    const double first = l.whirl_t();
    bool seen_early = false;
    for (int i = 0; i < 12 * 60; ++i) {
        l.update(1.0 / 60.0, frame(GameState::menu));
        seen_early |= l.whirl().has_value();
    }
    EXPECT_FALSE(seen_early);
    // If the first wait is 20 s, 12 s have passed and this runs 8.5 s more, ending half a second
    // after the start is due.
    run(l, first - 12.0 + 0.5, frame(GameState::menu));
    EXPECT_TRUE(l.whirl());  // the camera stands on open lawn: the first try is accepted
}

TEST(LeafFall, kicks_take_an_idle_slot_then_the_longest_lying_and_never_a_flying_one) {
    game::LawnMasks m = flat_lawn();
    LeafFall l(m, ONE_TREE, {}, 3, 4);
    for (int k = 0; k < 3; ++k) l.kick(float(k), 0.0f, 0.0f, 2.0f, 0.0f);
    EXPECT_EQ(l.count(LeafFall::FALL), 3);
    const glm::vec3 before = l.position(0);
    l.kick(5.0f, 5.0f, 0.0f, 2.0f, 0.0f);  // all three in the air: dropped
    EXPECT_EQ(l.position(0), before);
    run(l, 3.0, frame(GameState::cutscene, {0.0f, 1.7f, 0.0f}));
    ASSERT_EQ(l.count(LeafFall::LAND), 3);
    int oldest = 0;
    // The strict comparison keeps the lowest index on a tie, so the kick must settle ties the same
    // way.
    for (int i = 1; i < 3; ++i)
        if (l.time_in_state(i) > l.time_in_state(oldest)) oldest = i;
    l.kick(7.0f, 7.0f, 0.0f, 2.0f, 0.0f);
    EXPECT_EQ(l.state(oldest), LeafFall::FALL);
    EXPECT_NEAR(l.position(oldest).x, 7.0f, 1e-5);
}

// Counts the kicks over `seconds` of a player moving at `speed` through litter or a pile.
int kicked(uint8_t litter, float speed, bool pile, double seconds = 2.0) {
    game::LawnMasks m = flat_lawn(litter);
    std::vector<game::LeafPile> piles;
    if (pile) piles.push_back({20.0f, 0.0f, 1.0f});
    // The tree is far from the camera, so no leaf falls: every leaf in the air was kicked.
    LeafFall l(m, {{-200.0f, 0.0f, "oak", 3.0f, 10.0f}}, piles, 220, 2);
    LeafFrame f = frame(GameState::playing, {20.0f, 1.7f, 3.0f});
    f.player = LeafWalker{{20.0f, 0.0f, 0.0f}, speed, 0.0f, false, false};
    int n = 0;
    for (int i = 0; i < int(seconds * 60.0); ++i) {
        const int idle = l.count(LeafFall::IDLE);
        l.update(1.0 / 60.0, f);
        // Leaves taken in a step lower the idle count; a rise is ignored. With 220 slots the pool
        // cannot run dry: a pile takes at most about 65 a second, so two seconds stay below it.
        n += std::max(0, idle - l.count(LeafFall::IDLE));
    }
    return n;
}

TEST(LeafFall, kick_cadence_follows_speed_litter_and_piles) {
    EXPECT_EQ(kicked(255, 3.0f, false), 0);  // walking through litter
    EXPECT_EQ(kicked(60, 5.0f, false), 0);   // running over too little of it
    // 2 s at one kick per 0.25 s makes 8, with one either way for where the timer starts.
    const int run_litter = kicked(255, 4.0f, false);
    EXPECT_GE(run_litter, 7);  // one every 0.25 s
    EXPECT_LE(run_litter, 9);
    // 1 s / 0.08 s is 12.5, so 12 or 13 kicks of 3 to 5 leaves: 36 to 65 in all.
    const int pile = kicked(0, 2.2f, true, 1.0);
    EXPECT_GE(pile, 12 * 3);  // 3 to 5 every 0.08 s
    EXPECT_LE(pile, 13 * 5);
    EXPECT_EQ(kicked(0, 2.1f, true), 0);
}

}  // namespace
