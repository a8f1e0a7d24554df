/*
 * Checks how the player loses health, dies, respawns and heals. The tests call hurt or die
 * directly, or let a fall do the damage, then step the world through the respawn delay, the
 * invulnerability and the healing delay. Results are read from the player's fields and from what
 * the HUD, audio and stats recorded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/layout.h"
#include "game/player/player_world.h"

namespace {

using player_test::item;
using player_test::World;

TEST(PlayerHealth, death_drops_the_prop_and_respawns_in_the_entrance_with_70) {
    World w;
    w.ground();
    game::Player& p = w.spawn({0, 0, 0}, 0.0f);
    auto* box = w.add_box(item("box", 3), {0, 0.3f, -1.2f});
    ASSERT_TRUE(p.try_pick_up(box, true));
    std::string died_reason;
    w.game->on(nullptr, "player:died",
               [&](const game::EventData& d) { died_reason = d.as_string(); });
    // 150 exceeds the full 100, so death happens inside this call: the prop is dropped and the
    // event has already fired when it returns.
    p.hurt(150, "notify.fall");
    EXPECT_TRUE(p.dead);
    EXPECT_EQ(p.held(), nullptr);
    EXPECT_EQ(w.game->stats.get("deaths"), 1);
    EXPECT_EQ(died_reason, "notify.fall");
    EXPECT_EQ(w.hud.deaths_shown, 1);
    p.hurt(10);  // nothing while dead
    // 4.1 s and 4.3 s bracket the respawn delay, which runs from the death.
    w.seconds(4.1);
    EXPECT_TRUE(p.dead);
    w.seconds(0.2);
    EXPECT_FALSE(p.dead);
    EXPECT_EQ(p.health, 70.0f);
    EXPECT_NEAR(p.fatigue, 30.0f, 1.5f);  // resting since
    EXPECT_NEAR(p.pos.x, game::L::RESPAWN.x, 1e-4f);
    EXPECT_NEAR(p.pos.z, game::L::RESPAWN.z, 1e-4f);
    EXPECT_NEAR(p.yaw, game::L::RESPAWN.yaw, 1e-4f);
    EXPECT_EQ(p.pitch, 0.0f);
    EXPECT_EQ(w.hud.deaths_hidden, 1);
    EXPECT_EQ(w.game->stats.get("deaths"), 1);
}

TEST(PlayerHealth, a_fall_landing_during_the_invulnerability_does_not_kill) {
    // Respawning over a floor 6 m below: the landing comes within the 2 s and is dropped.
    World w;
    w.ground();
    game::Player& p = w.spawn({0, 0, 0}, 0.0f);
    p.die();
    w.seconds(4.3);
    ASSERT_FALSE(p.dead);
    w.seconds(1.5);
    EXPECT_TRUE(p.grounded);
    EXPECT_FALSE(p.dead);
    // At least 70, not exactly, because healing may already have begun.
    EXPECT_GE(p.health, 70.0f);

    // The same fall outside the invulnerability always kills.
    p.god_t = 0.0f;
    // Back at the respawn height for the same drop, now without protection.
    p.teleport({game::L::RESPAWN.x, game::L::RESPAWN.y + 0.05f, game::L::RESPAWN.z});
    w.seconds(1.5);
    EXPECT_TRUE(p.dead);
}

TEST(PlayerHealth, regenerates_five_seconds_after_the_last_hurt) {
    World w;
    w.ground();
    game::Player& p = w.spawn({0, 0, 0}, 0.0f);
    p.hurt(120);
    w.seconds(4.3);  // respawned with 70, 4.3 s after the fatal hurt
    EXPECT_EQ(p.health, 70.0f);
    // 4.9 s after the fatal hurt there is still no healing, at 5.9 s there is: the delay counts
    // from the hurt, not from the respawn.
    w.seconds(0.6);
    EXPECT_EQ(p.health, 70.0f);
    w.seconds(1.0);
    EXPECT_GT(p.health, 70.0f);
    w.seconds(20.0);
    EXPECT_EQ(p.health, 100.0f);
}

TEST(PlayerHealth, reasons_toast_once_in_a_while_and_every_hurt_flashes) {
    World w;
    w.ground();
    game::Player& p = w.spawn({0, 0, 0}, 0.0f);
    for (int i = 0; i < 3; ++i) {
        p.hurt(5, "notify.slip");
        w.seconds(0.6);
    }
    EXPECT_EQ(std::count(w.hud.toasts.begin(), w.hud.toasts.end(), "bad:notify.slip"), 1);
    ASSERT_EQ(w.hud.flashes.size(), 3u);
    // The strength fits damage / 20 capped at 1: 5 gives 0.25, and 25 gives 1 instead of 1.25.
    EXPECT_EQ(w.hud.flashes[0], "hurt:0.250000");
    p.hurt(25, "", true);
    EXPECT_EQ(w.hud.flashes.back(), "fire:1.000000");
    // 100 - 3 * 5 - 25 = 60; less than five seconds have passed, so nothing has healed.
    EXPECT_NEAR(p.health, 60.0f, 0.01f);

    w.audio.played.clear();
    p.hurt(2.1f);
    EXPECT_EQ(std::count(w.audio.played.begin(), w.audio.played.end(), "hurt"), 1);

    // Damage counts only while playing, so the 57.9 left after the 2.1 stays.
    w.game->state = game::GameState::ending;
    p.hurt(50);
    EXPECT_NEAR(p.health, 57.9f, 0.01f);
    w.game->state = game::GameState::playing;
    // The state is playing again, so only the replay scope, open until the test ends, can be what
    // blocks this hurt.
    game::ReplayScope replay(*w.net);
    p.hurt(50);
    EXPECT_NEAR(p.health, 57.9f, 0.01f);
}

}  // namespace
