// The laid carpet: the cloth settles flat on the floor, one carpet at a time, burning chars
// it, and it rolls back into a prop in the player's hands.
#include <gtest/gtest.h>

#include <algorithm>

#include "../props/hooks_fixture.h"
#include "engine/assets/model_node.h"
#include "game/objects/carpet_cloth.h"

namespace {

using game::CarpetCloth;
using props_test::HooksWorld;

constexpr double STEP = 1.0 / 60.0;

void run(CarpetCloth& c, double seconds) {
    // Adding 0.5 rounds to the nearest step, so 0.55 s gives 33 updates even if the division lands
    // just under 33.
    for (int i = 0; i < int(seconds / STEP + 0.5); ++i) c.update(STEP);
}

TEST(CarpetCloth, has_its_points_and_links) {
    HooksWorld w;
    CarpetCloth* c = w.carpets.lay(HooksWorld::HALL, 0.0f);
    // 17 points along the length times 12 across make 204, stored row by row; the index count
    // below is two triangles for each of the 16 by 11 cells.
    EXPECT_EQ(c->points().size(), 204u);
    EXPECT_EQ(c->links().size(), 555u);
    ASSERT_EQ(c->mesh()->surfaces.size(), 1u);
    EXPECT_EQ(c->mesh()->surfaces[0].indices.size(), 16u * 11u * 6u);
    EXPECT_GT(c->lowest_point(), HooksWorld::HALL_Y + 0.2f);  // dropped from above
}

TEST(CarpetCloth, settles_flat_above_the_floor_within_its_time_and_then_lies_still) {
    HooksWorld w;
    for (float yaw : {0.0f, 0.7f, 2.0f}) {
        // Each lay replaces the carpet of the previous pass, so c must be fetched again for every
        // yaw.
        CarpetCloth* c = w.carpets.lay(HooksWorld::HALL, yaw);
        run(*c, 3.0);
        EXPECT_TRUE(c->is_active());
        // The cloth is still simulated at 3.0 s and must have stopped by 3.55 s.
        run(*c, 0.55);
        EXPECT_FALSE(c->is_active()) << yaw;
        const float floor = c->floor_height();
        float high = -1e9f;
        for (const glm::vec3& p : c->points()) {
            EXPECT_GE(p.y, floor - 1e-4f);
            high = std::max(high, p.y);
        }
        EXPECT_LT(high - floor, 0.02f) << "flat, yaw " << yaw;
        // Its footprint keeps the carpet's size: the corners stay about 2.0 by 1.4 apart.
        const auto& p = c->points();
        // Rows hold 17 points, so index 16 ends the first row (2.0 away) and 11 * 17 = 187 starts
        // the last one (1.4 away).
        EXPECT_NEAR(glm::length(p[16] - p[0]), 2.0f, 0.08f);
        EXPECT_NEAR(glm::length(p[11 * 17] - p[0]), 1.4f, 0.06f);
        // Normals of the written mesh point up.
        for (const glm::vec3& n : c->mesh()->surfaces[0].normals) EXPECT_GT(n.y, 0.95f);
        // This has to be a copy: a reference would compare the points with themselves. Exact
        // equality holds because a cloth at rest is no longer moved at all.
        const auto before = c->points();
        run(*c, 1.0);
        EXPECT_EQ(c->points(), before);
    }
}

TEST(CarpetCloth, a_second_carpet_replaces_the_first) {
    HooksWorld w;
    CarpetCloth* first = w.carpets.lay(HooksWorld::HALL, 0.0f);
    CarpetCloth* second = w.carpets.lay(HooksWorld::HALL + glm::vec3(1, 0, 0), 1.0f);
    // The replaced cloth is disposed but its object still exists here; the keeper frees it in a
    // later update, so first must not be used after that.
    EXPECT_TRUE(first->is_disposed());
    EXPECT_EQ(w.game.fixture("carpet_cloth"), second);
    EXPECT_EQ(w.game.world.at("carpet").as_object(), second);
    EXPECT_EQ(w.carpets.current(), second);
    w.carpets.update(STEP);
    w.frame();
    int drawn = 0;
    for (size_t i = 0; i < w.root->child_count(); ++i)
        drawn += w.root->child(i)->name() == "CarpetCloth";
    EXPECT_EQ(drawn, 1);
    // A carpet made by the network beside the keeper replaces it all the same.
    CarpetCloth direct(w.env, HooksWorld::HALL, 0.0f);
    EXPECT_TRUE(second->is_disposed());
    EXPECT_EQ(w.game.fixture("carpet_cloth"), &direct);
    // The keeper does not own the direct cloth, so once its own carpet is disposed it has no
    // current one.
    EXPECT_EQ(w.carpets.current(), nullptr);
}

TEST(CarpetCloth, chars_after_twelve_seconds_of_burning_once) {
    HooksWorld w;
    CarpetCloth* c = w.carpets.lay(HooksWorld::HALL, 0.0f);
    c->ignite();
    run(*c, 11.0);
    EXPECT_TRUE(c->is_burning());
    c->extinguish();
    EXPECT_FALSE(c->is_burning());
    // 11 s alight plus 2 s out make 13 s, more than the burn time, yet time spent extinguished
    // must not char it.
    run(*c, 2.0);
    EXPECT_FALSE(c->charred);
    c->ignite();  // can burn again
    // Burning starts again from zero. Had the earlier 11 s been kept, the carpet would char about
    // a second into this run.
    run(*c, CarpetCloth::BURN_TIME - 0.05);
    EXPECT_TRUE(c->is_burning());
    EXPECT_FALSE(c->charred);
    run(*c, 0.1);
    EXPECT_TRUE(c->charred);
    EXPECT_FALSE(c->is_burning());
    EXPECT_EQ(w.game.stats.get("burned"), 1);
    EXPECT_EQ(c->mesh()->surfaces[0].material_name, "charred");
    c->ignite();
    EXPECT_FALSE(c->is_burning());  // never burns again
    // Long enough for a whole second burn, which would raise the count to 2 if the refused ignite
    // had any effect.
    run(*c, 13.0);
    EXPECT_EQ(w.game.stats.get("burned"), 1);

    // The third argument lays a carpet that is charred from the start, and it refuses fire in the
    // same way.
    CarpetCloth* laid_charred = w.carpets.lay(HooksWorld::HALL, 0.0f, true);
    laid_charred->ignite();
    EXPECT_FALSE(laid_charred->is_burning());
}

TEST(CarpetCloth, rolls_up_into_a_prop_in_the_players_hands) {
    HooksWorld w;
    for (bool charred : {false, true}) {
        CarpetCloth* c = w.carpets.lay(HooksWorld::HALL, 0.5f, charred);
        EXPECT_EQ(c->get_prompt()[0], (game::PromptEntry{"E", "prompt.rollCarpet"}));
        EXPECT_FALSE(c->interact("alt"));
        game::Prop* mug = w.spawn("mug", HooksWorld::HALL + glm::vec3(2, 0.3f, 0));
        // With a mug in hand the roll-up is refused and the cloth stays laid; the hands are
        // emptied before the next try.
        w.player.try_pick_up(mug, true);
        EXPECT_FALSE(c->interact("use"));  // full hands
        EXPECT_FALSE(c->is_disposed());
        w.player.release_held(false);

        EXPECT_TRUE(c->interact("use"));
        EXPECT_TRUE(c->is_disposed());
        game::Prop* rolled = w.player.held_prop();
        ASSERT_NE(rolled, nullptr);
        EXPECT_EQ(rolled->def().id, "carpet");
        // The burnt state has to survive the change from cloth to prop, hence the pass for each
        // value.
        EXPECT_EQ(rolled->charred, charred);
        EXPECT_NEAR(rolled->pos().y, HooksWorld::HALL_Y + 0.3f, 0.05f);
        EXPECT_EQ(w.game.fixture("carpet_cloth"), nullptr);
        EXPECT_EQ(w.game.world.count("carpet"), 0u);
        EXPECT_EQ(w.carpets.current(), nullptr);
        // The hands and the world are cleared so that the second pass starts without a held or
        // leftover prop.
        w.player.release_held(false);
        rolled->remove();
        w.carpets.update(STEP);  // frees the rolled-up cloth
    }
}

TEST(CarpetCloth, lies_in_the_room_under_its_centre) {
    HooksWorld w;
    EXPECT_EQ(w.carpets.lay(HooksWorld::HALL, 0.0f)->room(), "hall");
    EXPECT_EQ(w.carpets.lay({11.0f, HooksWorld::HALL_Y, -17.2f}, 0.0f)->room(), "balcony");
    // A centre outside the rooms gives no value rather than an empty name.
    EXPECT_EQ(w.carpets.lay({0.0f, 0.0f, 0.0f}, 0.0f)->room(), std::nullopt);
}

}  // namespace
