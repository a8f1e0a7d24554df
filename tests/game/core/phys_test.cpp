/*
 * Checks the collision groups, the query masks and the ray helper. A group gives a body a layer,
 * which is one bit, and a mask, which is the sum of the layer bits it reacts to. Queries use masks
 * built from the same bits, and the ray tests run against a fake space whose bodies sit at given
 * distances.
 */
#include "game/core/phys.h"

#include <gtest/gtest.h>

#include "game/fakes.h"

namespace {

using game::Phys;

// Has just the two setters that apply needs, so groups can be checked without a physics engine.
struct Body {
    uint32_t layer = 0, mask = 0;
    void set_collision_layer(uint32_t l) { layer = l; }
    void set_collision_mask(uint32_t m) { mask = m; }
};

// Masks add up layer bits: player 37 is 32 + 4 + 1, so npc, prop and world. Q_HIT 101 is 64 + 32 +
// 4 + 1, which adds ragdoll.
TEST(CollisionGroups, layers_and_masks_are_the_fixed_table) {
    struct Row {
        const char* name;
        uint32_t layer, mask;
    } rows[] = {{"world", 1, 65535}, {"player", 2, 37}, {"prop", 4, 127},   {"held", 8, 117},
                {"debris", 16, 93},  {"npc", 32, 14},   {"ragdoll", 64, 29}};
    for (const Row& r : rows) {
        Body b;
        ASSERT_TRUE(Phys::apply(b, r.name)) << r.name;
        EXPECT_EQ(b.layer, r.layer) << r.name;
        EXPECT_EQ(b.mask, r.mask) << r.name;
    }
    EXPECT_EQ(Phys::INTERACT, 512u);
    EXPECT_EQ(Phys::Q_WORLD, 1u);
    EXPECT_EQ(Phys::Q_WORLD_PROP, 5u);
    EXPECT_EQ(Phys::Q_HIT, 101u);
}

// Both directions are checked, as either mask could bring the pair together. Held 117 is 127
// without player (2) and held (8).
TEST(CollisionGroups, held_prop_leaves_the_player_but_keeps_everything_else) {
    Body held;
    Phys::apply(held, "held");
    auto player = *Phys::group("player");
    EXPECT_EQ(held.mask & Phys::PLAYER, 0u);
    EXPECT_EQ(player.mask & Phys::HELD, 0u);
    for (uint32_t l : {Phys::WORLD, Phys::PROP, Phys::DEBRIS, Phys::NPC, Phys::RAGDOLL})
        EXPECT_NE(held.mask & l, 0u) << l;
}

// INTERACT exists as a layer but "interact" is not a group. Starting from 3 and 3 shows that a
// failed apply writes neither value.
TEST(CollisionGroups, an_unknown_group_leaves_the_body_alone) {
    Body b{3, 3};
    EXPECT_FALSE(Phys::apply(b, "interact"));
    EXPECT_EQ(b.layer, 3u);
    EXPECT_EQ(b.mask, 3u);
}

TEST(Raycast, skips_areas_honours_mask_and_exclusions) {
    fakes::FakeSpace space;
    engine::Node3D area("Area"), prop("Prop"), wall("Wall");
    space.bodies = {{1, &area, 0.5f, Phys::INTERACT, true},
                    {2, &prop, 1.0f, Phys::PROP},
                    {3, &wall, 2.0f, Phys::WORLD}};
    // The world mask lets the ray pass the prop at 1.0 and reach the wall at 2.0. Adding the prop
    // bit makes the prop the nearest hit, and excluding its rid gives the wall again. A length of
    // 1.5 stops short of the wall.
    auto hit = Phys::raycast(&space, {0, 0, 0}, {1, 0, 0}, 10, Phys::Q_WORLD);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), &wall);
    hit = Phys::raycast(&space, {0, 0, 0}, {1, 0, 0}, 10, Phys::Q_WORLD_PROP);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rid, 2u);
    uint64_t skip[] = {2};
    hit = Phys::raycast(&space, {0, 0, 0}, {1, 0, 0}, 10, Phys::Q_WORLD_PROP, skip);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rid, 3u);
    EXPECT_FALSE(Phys::raycast(&space, {0, 0, 0}, {1, 0, 0}, 1.5f, Phys::Q_WORLD));
    EXPECT_FALSE(Phys::raycast(nullptr, {0, 0, 0}, {1, 0, 0}, 10));
}

// The mask matches both of the area's layer bits, so only its being an area can cause the miss.
TEST(Raycast, a_ray_starting_inside_an_area_with_nothing_else_misses) {
    fakes::FakeSpace space;
    engine::Node3D area("Area");
    space.bodies = {{1, &area, 0.0f, Phys::INTERACT | Phys::WORLD, true}};
    EXPECT_FALSE(Phys::raycast(&space, {0, 0, 0}, {0, 0, -1}, 5, Phys::Q_HIT | Phys::INTERACT));
}

TEST(Raycast, damp_matches_the_utility) {
    EXPECT_DOUBLE_EQ(Phys::damp(2, 10, 5, 0), 2);
    EXPECT_NEAR(Phys::damp(2, 10, 1e6, 1), 10, 1e-9);
}

}  // namespace
