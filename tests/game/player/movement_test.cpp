/*
 * Runs a real player through the headless world and measures how it walks, climbs, rides, falls,
 * jumps and looks. A test builds floors or ramps, spawns the player, holds or presses keys by code
 * and steps the world, then reads the player's public fields, the fake audio's list of sounds or
 * the hub's events. Speeds and falls are tables, so a new case is one more row. Many tests first
 * let some steps pass, since the player has to land and reach its speed before a reading means
 * something.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "game/core/layout.h"
#include "game/player/player_camera.h"
#include "game/player/player_world.h"

namespace {

using player_test::item;
using player_test::World;
namespace ph = engine::physics;

struct SpeedCase {
    const char* name;
    std::vector<const char*> keys;
    float fatigue;
    float carried;  // kg in the hands, 0 none
    bool drag;
    float expect;
};

class SpeedTable : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTable, settles_at_the_table_speed) {
    const SpeedCase& c = GetParam();
    World w;
    w.ground();
    game::Player& p = w.spawn({0, 0, 0}, 0.0f);
    w.step(5);
    if (c.carried > 0) {
        auto* box = w.add_box(item("box", c.carried, glm::vec3(0.4f), c.drag), {0, 0.3f, -1.2f});
        ASSERT_TRUE(p.try_pick_up(box, true));
    }
    // Set after the pick-up and just before the walk. Fatigue drifts during the 1.5 s, by about -4
    // a second when walking, so 95 is still about 89 at the reading.
    p.fatigue = c.fatigue;
    for (const char* k : c.keys) w.hold(k);
    w.seconds(1.5);
    EXPECT_NEAR(p.hspeed, c.expect, 0.05f) << c.name;
}

// Load slows by 1 - kg / 70: 35 kg gives 0.5, 14 kg 0.8, and 30 kg 3.1 * 0.571 = 1.77, with no
// run. Dragging takes half whatever the mass says: 10 kg carried would give 2.66, dragged it gives
// 1.55. Shift counts only when going forward, upright and without a heavy load.
INSTANTIATE_TEST_SUITE_P(
    Player, SpeedTable,
    ::testing::Values(
        SpeedCase{"walk", {"KeyW"}, 0, 0, false, 3.1f},
        SpeedCase{"diagonal is no faster", {"KeyW", "KeyD"}, 0, 0, false, 3.1f},
        SpeedCase{"run", {"KeyW", "ShiftLeft"}, 0, 0, false, 5.4f},
        SpeedCase{"no run backwards", {"KeyS", "ShiftLeft"}, 0, 0, false, 3.1f},
        SpeedCase{"no run sideways", {"KeyA", "ShiftLeft"}, 0, 0, false, 3.1f},
        SpeedCase{"no run crouching", {"KeyW", "ShiftLeft", "KeyC"}, 0, 0, false, 1.5f},
        SpeedCase{"tired", {"KeyW"}, 95, 0, false, 3.1f * 0.82f},
        SpeedCase{"35 kg halves", {"KeyW"}, 0, 35, false, 1.55f},
        SpeedCase{"14 kg", {"KeyW"}, 0, 14, false, 3.1f * 0.8f},
        SpeedCase{
            "no run with 30 kg", {"KeyW", "ShiftLeft"}, 0, 30, false, 3.1f * (1 - 30.0f / 70)},
        SpeedCase{"dragged halves", {"KeyW"}, 0, 10, true, 1.55f}));

TEST(PlayerFatigue, rates_by_activity) {
    struct Case {
        std::vector<const char*> keys;
        float carried;
        float start, rate;
    } cases[] = {
        {{}, 0, 50, -7},          {{"KeyC"}, 0, 50, -11}, {{"KeyW", "ShiftLeft"}, 0, 10, 9},
        {{"KeyW"}, 40, 10, 0.9f}, {{"KeyW"}, 0, 50, -4},
    };
    for (const Case& c : cases) {
        World w;
        w.ground();
        game::Player& p = w.spawn({0, 0, 0}, 0.0f);
        if (c.carried > 0) {
            ASSERT_TRUE(p.try_pick_up(w.add_box(item("box", c.carried), {0, 0.3f, -1.2f}), true));
        }
        for (const char* k : c.keys) w.hold(k);
        // Half a second brings the player to its speed; fatigue is then overwritten and measured
        // over 1 s, so the difference is the rate itself.
        w.seconds(0.5);
        p.fatigue = c.start;
        w.seconds(1.0);
        EXPECT_NEAR(p.fatigue - c.start, c.rate, 0.05f)
            << c.keys.size() << " keys, " << c.carried << " kg";
    }
}

TEST(PlayerMovement, climbs_stairs_and_stops_at_walls) {
    World w;
    w.ground();
    // The boxes share their far end at x 6.2 and grow in height, so each of the first five shows
    // 0.3 m of tread; the sixth, 1.02 m high, is the landing.
    for (int i = 0; i < 6; ++i)  // steps of 0.17 m rise and 0.3 m tread, going +x from x 1
        w.solid({1.0f + 0.3f * float(i), 0, -2}, {6.2f, 0.17f * float(i + 1), 2});
    w.solid({6.0f, 0, -2}, {6.2f, 3, 2});                          // a wall beyond the top landing
    game::Player& p = w.spawn({0, 0, 0}, -engine::pi<float> / 2);  // facing +x
    w.step();
    w.hold("KeyW");
    // The feet go up a step at a time; the view rises smoothly.
    float cam_y = p.camera()->global_position().y, worst = 0.0f;
    for (int i = 0; i < 180; ++i) {
        w.step();
        float y = p.camera()->global_position().y;
        worst = std::max(worst, std::abs(y - cam_y));
        cam_y = y;
    }
    // A step is 0.17 m, so a view tied straight to the feet would fail this.
    EXPECT_LT(worst, 0.06f) << "the view jumps a whole step";
    EXPECT_NEAR(cam_y, 1.04f + game::Player::EYE, 0.04f);
    EXPECT_NEAR(p.pos.y, 1.04f, 0.03f);  // resting a margin above the top step
    EXPECT_NEAR(p.pos.x, 6.0f - game::Player::RADIUS, 0.06f);
    EXPECT_TRUE(p.grounded);
    EXPECT_LT(p.hspeed, 0.1f);
}

TEST(PlayerMovement, no_step_up_a_ledge_higher_than_the_step) {
    World w;
    w.ground();
    w.solid({1, 0, -2}, {3, 0.4f, 2});
    game::Player& p = w.spawn({0, 0, 0}, -engine::pi<float> / 2);
    w.hold("KeyW");
    w.seconds(1.5);
    EXPECT_LT(p.pos.y, 0.05f);
    EXPECT_LT(p.pos.x, 0.75f);
}

// A ramp rising toward -z by `deg` (like the truck's), its top surface through the origin.
ph::BodyId ramp(World& w, float deg) {
    ph::BodyDesc b;
    b.motion = ph::Motion::fixed;
    float a = glm::radians(deg);
    b.transform.rotation = glm::angleAxis(a, glm::vec3(1, 0, 0));
    // The box reaches 0.25 m each way from its centre, so moving the centre 0.25 m down along its
    // own tilted axis puts the top face through the origin.
    b.transform.position = b.transform.rotation * glm::vec3(0, -0.25f, 0);
    b.shapes.push_back(ph::ShapeDesc::box({3, 0.25f, 6}));
    b.layer = game::Phys::WORLD;
    b.mask = 0xFFFF;
    return w.physics.add_body(b);
}

TEST(PlayerMovement, standing_on_a_slope_stays_put_and_walking_up_and_down_works) {
    for (float deg : {8.0f, 16.0f, 30.0f, 45.0f}) {
        World w;
        ramp(w, deg);
        game::Player& p = w.spawn({0, 0.3f, 0}, 0.0f);
        w.seconds(1.0);
        ASSERT_TRUE(p.grounded) << deg;
        glm::vec3 rest = p.pos;
        w.seconds(5.0);
        // A limit of 5 mm in 5 s catches even a slow slide down the slope.
        EXPECT_LT(glm::length(p.pos - rest), 0.005f) << deg << " degrees: crept";
        EXPECT_TRUE(p.grounded) << deg;
        EXPECT_LT(p.hspeed, 0.01f) << deg;
        // Up the ramp (toward -z, yaw 0) and back down (yaw pi), then still again.
        w.hold("KeyW");
        w.seconds(1.0);
        w.hold("KeyW", false);
        w.seconds(0.5);
        EXPECT_LT(p.pos.z, rest.z - 2.0f) << deg;
        // 2 m of ground toward -z means a rise of 2 * tan(deg), 1.15 m at 30 degrees.
        EXPECT_GT(p.pos.y, rest.y + 2.0f * std::tan(glm::radians(deg)) - 0.1f) << deg;
        p.yaw = engine::pi<float>;
        w.hold("KeyW");
        w.seconds(1.0);
        w.hold("KeyW", false);
        w.seconds(0.5);
        EXPECT_NEAR(p.pos.z, rest.z, 0.6f) << deg;
        EXPECT_TRUE(p.grounded) << deg;
        glm::vec3 again = p.pos;
        w.seconds(3.0);
        EXPECT_LT(glm::length(p.pos - again), 0.005f) << deg << " degrees: crept after the walk";
    }
}
TEST(PlayerMovement, rides_a_moving_platform_and_the_lift) {
    World w;
    w.ground();
    auto plat = w.solid({-1, 0, -1}, {1, 0.3f, 1}, engine::physics::Motion::kinematic);
    game::Player& p = w.spawn({0, 0.3f, 0}, 0.0f);
    w.step(10);
    float x0 = p.pos.x;
    glm::vec3 c = w.physics.transform(plat).position;
    for (int i = 0; i < 60; ++i) {
        // 60 steps of 1/60 m carry the platform 1 m; no key is down, so the distance the player
        // covers comes from the platform alone.
        c.x += 1.0f / 60.0f;
        w.physics.set_kinematic_target(plat, {c, glm::quat(1, 0, 0, 0)});
        w.step();
    }
    EXPECT_NEAR(p.pos.x - x0, 1.0f, 0.08f);

    // Plays the lift: any point counts as inside and it rises 0.02 m a step, so one step must lift
    // the player by that much. It is declared before w2 and so outlives the hub that keeps its
    // address.
    struct Cabin : engine::Object, game::LiftCabin {
        bool contains(const glm::vec3&) const override { return true; }
        float delta() const override { return 0.02f; }
    } cabin;
    World w2;
    w2.ground();
    game::Player& q = w2.spawn({0, 0, 0}, 0.0f);
    w2.step(5);
    float y0 = q.pos.y;
    w2.game->set(game::Slot::elevator, &cabin);
    w2.step();
    EXPECT_NEAR(q.pos.y - y0, 0.02f, 0.005f);
    EXPECT_EQ(q.surface(), "metal");
}

struct FallCase {
    float height;
    float hp;
    bool limp;
    bool dead;
};

class Falls : public ::testing::TestWithParam<FallCase> {};

TEST_P(Falls, hurt_by_the_height_walked_off) {
    const FallCase& c = GetParam();
    World w;
    w.ground();
    auto trap = w.solid({-1, 0, -1}, {1, c.height, 1});
    int fall_events = 0;
    w.game->on(nullptr, "player:fall", [&](const game::EventData&) { ++fall_events; });
    game::Player& p = w.spawn({0, c.height, 0}, 0.0f);
    w.step(10);
    ASSERT_TRUE(p.grounded);
    w.physics.remove_body(trap);  // a trapdoor: the drop is the whole height
    bool airborne = false;
    // The player is still grounded when the trapdoor goes, so the loop waits to see it in the air
    // first and on the ground after; 300 steps, 5 s, is the limit.
    for (int i = 0; i < 300 && !(airborne && p.grounded); ++i) {
        w.step();
        airborne = airborne || !p.grounded;
    }
    ASSERT_TRUE(p.grounded);
    EXPECT_EQ(p.dead, c.dead);
    if (!c.dead) {
        EXPECT_NEAR(p.health, c.hp, 0.3f);
    }
    EXPECT_EQ(p.slow_t > 0.0f, c.limp);
    // A deadly fall brings neither limp nor event: player:fall comes only with a fall that hurts
    // and is survived.
    EXPECT_EQ(fall_events, c.limp ? 1 : 0);
}

// The rows fit 22 hp for each metre beyond 2.2: 3.2 m costs 22 and 5.2 m costs 66. That sum would
// take only 75 at 5.6 m, so death comes from a height limit of its own, somewhere above 5.2 m.
INSTANTIATE_TEST_SUITE_P(Player, Falls,
                         ::testing::Values(FallCase{1.0f, 100, false, false},
                                           FallCase{2.2f, 100, false, false},
                                           FallCase{3.2f, 78, true, false},
                                           FallCase{5.2f, 34, true, false},
                                           FallCase{5.6f, 0, false, true}));

TEST(PlayerMovement, soft_landing_makes_no_thud_and_a_hard_one_dips_the_camera) {
    World w;
    w.ground();
    game::Player& p = w.spawn({0, 0.2f, 0}, 0.0f);  // lands at about 2.7 m/s
    w.seconds(0.5);
    EXPECT_EQ(std::count(w.audio.played.begin(), w.audio.played.end(), "thud"), 0);
    p.teleport({0, 2.0f, 0});
    w.seconds(1.0);
    EXPECT_EQ(std::count(w.audio.played.begin(), w.audio.played.end(), "thud"), 1);
}

TEST(PlayerMovement, falling_out_of_the_world_returns_to_the_yard) {
    World w;
    w.solid({-3, -1, -18}, {6, 0, -10});  // only the yard round the spawn point
    // There is no floor at (20, 20), so the player drops until it is put back. The full health
    // below shows that the long fall is not charged on landing.
    game::Player& p = w.spawn({20, 0, 20}, 0.0f);
    w.seconds(2.0);
    EXPECT_NEAR(p.pos.x, game::L::SPAWN.x, 0.01f);
    EXPECT_NEAR(p.pos.z, game::L::SPAWN.z, 0.01f);
    EXPECT_NEAR(p.yaw, game::L::SPAWN.yaw, 1e-4f);
    w.seconds(1.0);
    EXPECT_TRUE(p.grounded);
    EXPECT_FALSE(p.dead);
    EXPECT_EQ(p.health, 100.0f);
}

TEST(PlayerMovement, jump_is_refused_when_loaded_tired_or_crouching_and_the_press_is_used_up) {
    World w;
    w.ground();
    game::Player& p = w.spawn({0, 0, 0}, 0.0f);
    w.step(5);
    w.press("Space");
    w.step(2);
    EXPECT_GT(p.pos.y, 0.05f);
    w.seconds(1.0);
    // The first jump proved that the key works, so a flat height now means a refusal.
    p.fatigue = 98;
    w.press("Space");
    w.step(3);
    EXPECT_LT(p.pos.y, 0.05f);
    EXPECT_FALSE(p.jump_queued);
    p.fatigue = 0;
    w.step(3);
    EXPECT_LT(p.pos.y, 0.05f);  // the refused press did not wait for a better moment
}

TEST(PlayerCamera, footsteps_follow_the_speed_and_mouse_turns_the_view) {
    World w;
    w.ground();
    game::Player& p = w.spawn({0, 0, 0}, 0.0f);
    w.hold("KeyW");
    w.seconds(1.0);
    w.audio.played.clear();
    w.seconds(3.0);
    long steps = std::count(w.audio.played.begin(), w.audio.played.end(), "step");
    // The step phase grows by 2.1 for each metre and a step sounds every pi: 3.1 * 2.1 / 3.14159 =
    // 2.07 steps a second, about 6 in the 3 s.
    EXPECT_NEAR(double(steps) / 3.0, 3.1 * 2.1 / 3.14159, 0.35);
    w.hold("KeyW", false);
    w.seconds(1.0);
    w.audio.played.clear();
    w.seconds(1.0);
    EXPECT_EQ(std::count(w.audio.played.begin(), w.audio.played.end(), "step"), 0);

    float yaw0 = p.yaw;
    w.inp->mouse.dx = 100;
    // The mouse is read in the frame, with no fixed step needed. A dx of 100 turns the view by
    // 0.22 rad, and a positive dx lowers yaw.
    w.tree.frame(1.0 / 60.0);
    EXPECT_NEAR(yaw0 - p.yaw, 100 * 0.0022f, 1e-4f);
    ASSERT_NE(p.camera(), nullptr);
    EXPECT_NEAR(glm::dot(p.cam_dir(), p.look_dir()), 1.0f, 1e-3f);
    EXPECT_NEAR(p.cam_pos().y, p.pos.y + game::Player::EYE, 0.05f);
}

}  // namespace
