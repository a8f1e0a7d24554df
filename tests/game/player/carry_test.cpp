/*
 * Checks how the player takes, carries, loses, throws and puts down props, using plain boxes whose
 * mass, size and drag are chosen by the test. Input goes in, the world advances, and the result is
 * read from held(), the grip, the box's body and its impact fields. Scene stands the player on the
 * ground facing -z, and box_ahead puts a box in front of him, to be taken before it falls. Some
 * tests skip aim and key and call try_pick_up directly. Hands, grip and lmb_hold have to let go
 * together, which the loss tests check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"
#include "engine/input/input_event.h"
#include "game/player/player_world.h"

namespace {

using player_test::BoxProp;
using player_test::item;
using player_test::World;

struct Scene : World {
    Scene() {
        ground();
        player = &spawn({0, 0, 0}, 0.0f);  // facing -z
        step();
    }
    // The box is fixed for one step, so it is in place when the player first sees it. It is
    // dynamic again on return, so a test that waits before taking it finds it lower.
    BoxProp* box_ahead(game::ItemDef d, float dist = 1.5f, float y = 1.68f) {
        BoxProp* b = add_box(std::move(d), {0, y, -dist});
        physics.set_motion(b->body, engine::physics::Motion::fixed);  // rests until taken
        step();
        physics.set_motion(b->body, engine::physics::Motion::dynamic);
        return b;
    }
};

TEST(PlayerCarry, a_box_taken_with_e_is_carried_lost_behind_a_wall_and_a_new_one_placed) {
    Scene s;
    BoxProp* box = s.box_ahead(item("box", 4));
    int pickups = 0;
    s.game->on(nullptr, "prop:pickup", [&](const game::EventData&) { ++pickups; });
    s.press("KeyE");
    s.step();
    ASSERT_EQ(s.player->held(), box);
    EXPECT_EQ(pickups, 1);
    s.seconds(1.0);
    // The carry point is 0.9 m along the look from the eyes, lowered by mass / 60, which is 0.07 m
    // for 4 kg.
    glm::vec3 carry = s.player->pos + glm::vec3(0, s.player->eye, 0) + s.player->look_dir() * 0.9f;
    carry.y -= 4.0f / 60.0f;
    EXPECT_LT(glm::length(box->position() - carry), 0.1f);

    // A wall drops between the player and the box; the player backs away from it.
    s.solid({-2, 0, -0.75f}, {2, 3, -0.6f});
    s.hold("KeyS");
    double lost_at = -1, far_at = -1;
    for (int i = 0; i < 240 && lost_at < 0; ++i) {
        s.step();
        glm::vec3 c = s.player->pos + glm::vec3(0, s.player->eye, 0) + s.player->look_dir() * 0.9f;
        // Timing starts when the box is first more than 1.8 m away, so the time spent backing off
        // does not count towards the 0.4 s.
        if (far_at < 0 && glm::length(box->position() - c) > 1.8f) far_at = s.game->time;
        if (!s.player->held()) lost_at = s.game->time;
    }
    s.hold("KeyS", false);
    ASSERT_GT(lost_at, 0);
    EXPECT_NEAR(lost_at - far_at, 0.4, 0.05);
    EXPECT_EQ(s.hud.toasts.back(), "bad:notify.slipped");
    // A box that slips away still gets at least half a second of grace.
    EXPECT_GE(box->imp.safe_until, s.game->time + 0.5);

    // Another box put down with E: softly, with the event.
    Scene t;
    BoxProp* b2 = t.box_ahead(item("box", 4));
    t.press("KeyE");
    t.step(30);
    int placed = 0;
    t.game->on(nullptr, "prop:placed", [&](const game::EventData&) { ++placed; });
    t.press("KeyE");
    t.step();
    EXPECT_EQ(t.player->held(), nullptr);
    EXPECT_EQ(b2->soft_releases, 1);
    EXPECT_EQ(placed, 1);
}

struct ThrowCase {
    float mass;
    bool drag;
    float fatigue;
    float speed;
};

class Throws : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(Throws, f_launches_at_the_mass_speed) {
    const ThrowCase& c = GetParam();
    Scene s;
    BoxProp* box = s.box_ahead(item("box", c.mass, glm::vec3(0.4f), c.drag));
    ASSERT_TRUE(s.player->try_pick_up(box, true));
    s.step(20);
    // The throw passes on part of the player's speed, so he is stopped to leave the launch speed
    // alone.
    s.player->vel = glm::vec3(0.0f);
    s.player->fatigue = c.fatigue;
    s.press("KeyF");
    // Runs the frame pass without a physics step, so gravity has not yet changed the speed that is
    // read below.
    s.tree.frame(World::H);
    EXPECT_EQ(s.player->held(), nullptr);
    EXPECT_NEAR(glm::length(box->velocity()), c.speed, 0.02f);
    EXPECT_EQ(s.game->stats.get("thrown"), 1);
    // The throw makes the box count as at least 1.3 s old, although it was added only some twenty
    // steps ago.
    EXPECT_LE(box->imp.spawn_t, s.game->time - 1.3);
}

// Up to 6 kg the speed is 18; above that it falls with the root of 6 / mass, so 24 kg gives 18 *
// 0.5 = 9. Fatigue 90 leaves three quarters, 13.5. Dragged props are shoved at 60 / mass: 50 kg
// gives 1.2, while 20 kg would give 3 and is held at 2.5. The 45 kg box follows the shove rule
// although it is not marked for dragging.
INSTANTIATE_TEST_SUITE_P(Player, Throws,
                         ::testing::Values(ThrowCase{2, false, 0, 18}, ThrowCase{6, false, 0, 18},
                                           ThrowCase{24, false, 0, 9},
                                           ThrowCase{2, false, 90, 13.5f},
                                           ThrowCase{50, true, 0, 1.2f},
                                           ThrowCase{20, true, 0, 2.5f},
                                           ThrowCase{45, false, 0, 60.0f / 45.0f}));

TEST(PlayerCarry, a_shoved_sofa_keeps_part_of_the_players_speed) {
    Scene s;
    BoxProp* sofa = s.box_ahead(item("sofa", 50, {2.0f, 0.8f, 0.9f}, true), 2.0f, 0.4f);
    ASSERT_TRUE(s.player->try_pick_up(sofa, true));
    s.hold("KeyW");
    s.seconds(1.0);
    glm::vec3 pv = s.player->vel;
    s.press("KeyF");
    s.tree.frame(World::H);
    glm::vec3 v = sofa->velocity();
    // The sofa gets 0.6 of the player's horizontal speed plus the 1.2 m/s shove of a 50 kg prop.
    glm::vec3 want = glm::vec3(0.6f * pv.x, 0, 0.6f * pv.z) + s.player->forward() * 1.2f;
    EXPECT_NEAR(v.x, want.x, 0.05f);
    EXPECT_NEAR(v.z, want.z, 0.05f);
}

TEST(PlayerCarry, a_fast_mouse_flick_flings_a_light_prop_no_faster_than_the_cap) {
    Scene s;
    BoxProp* box = s.box_ahead(item("cup", 0.5f));
    auto button = [&](bool down) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::mouse_button;
        // The raw event numbers the left button 1, whereas click() takes 0 for it.
        e.button = 1;
        e.down = down;
        s.inp->handle_event(e);
    };
    // Advances one frame by hand so that mouse motion can be fed in before the input is latched.
    // The order matters: input, game time, fixed step, physics, then the frame pass.
    auto frame = [&](float dx) {
        engine::InputEvent m;
        m.type = engine::InputEvent::Type::mouse_motion;
        m.motion = {dx, -dx};
        s.inp->handle_event(m);
        s.inp->latch(World::H);
        s.game->time += World::H;
        s.tree.fixed_step(World::H);
        s.physics.step(World::H);
        s.tree.frame(World::H);
    };
    button(true);
    frame(0);
    ASSERT_EQ(s.player->held(), box);
    ASSERT_TRUE(s.player->lmb_hold);
    EXPECT_TRUE(s.hud.charging);
    // Eight still frames come first, then up to four with a jump of 90. The button is not released
    // at all, so it is the flick that empties the hands.
    for (int i = 0; i < 12 && s.player->held(); ++i) frame(i < 8 ? 0.0f : 90.0f);
    EXPECT_EQ(s.player->held(), nullptr);
    EXPECT_FALSE(s.hud.charging);
    EXPECT_LE(glm::length(box->velocity()), 5.4f + 0.3f);  // the cap, plus one step of gravity
    // The lower bound tells a fling from a box that was merely let go.
    EXPECT_GT(glm::length(box->velocity()), 3.0f);
}

TEST(PlayerCarry, left_click_holds_and_a_lost_release_still_puts_down) {
    Scene s;
    BoxProp* box = s.box_ahead(item("box", 3));
    s.click(0);
    s.step();
    ASSERT_EQ(s.player->held(), box);
    ASSERT_TRUE(s.player->lmb_hold);
    // Clears the stored button state without an event, so the hold can end only if the player
    // checks the state itself.
    s.inp->mbtn.clear();  // the button went up without a release event
    s.step();
    EXPECT_EQ(s.player->held(), nullptr);
    EXPECT_FALSE(s.player->lmb_hold);
    // The lost release counts as a soft put-down, with its full second of grace.
    EXPECT_GE(box->imp.safe_until, s.game->time + 1.0);
}

TEST(PlayerCarry, pocket_items_go_to_pockets_with_e_and_to_the_hands_with_a_click) {
    Scene s;
    engine::WeakRef<BoxProp> beer(s.box_ahead(item("beer", 0.5f, glm::vec3(0.1f), false, true)));
    s.press("KeyE");
    s.step();
    EXPECT_TRUE(!beer.get() || beer.get()->removed);  // removed, and maybe freed already
    ASSERT_TRUE(s.inv->active_item());
    EXPECT_EQ(s.inv->active_item()->def_id, "beer");

    // With the beer already pocketed, three more items leave no room, so E has to fall back to the
    // hands.
    for (int i = 0; i < 3; ++i) s.inv->add(game::make_item("junk"));
    BoxProp* can = s.box_ahead(item("beer", 0.5f, glm::vec3(0.1f), false, true));
    s.press("KeyE");
    s.step();
    EXPECT_EQ(s.player->held(), can);  // the pockets are full: into the hands
    EXPECT_EQ(s.hud.toasts.back(), ":notify.pocketFull");

    // G drops the active pocket item back into the world.
    s.player->release_held();
    s.step();
    s.press("KeyG");
    s.step();
    s.press("KeyG");
    s.step();
    EXPECT_EQ(s.inv->active_item(), nullptr);
}

TEST(PlayerCarry, pick_up_turns_to_quarter_turns_and_q_r_rotate) {
    Scene s;
    BoxProp* box = s.box_ahead(item("box", 3));
    // Turned to 100 degrees, the box must snap to the nearest quarter turn, 90, when it is taken.
    s.physics.set_transform(
        box->body, {box->position(), glm::angleAxis(glm::radians(100.0f), glm::vec3(0, 1, 0))});
    ASSERT_TRUE(s.player->try_pick_up(box, true));
    EXPECT_NEAR(s.player->held_yaw, engine::pi<float> / 2, 1e-4f);
    s.press("KeyQ");
    s.step();
    // Q adds a quarter turn, 90 to 180 degrees, and R takes it off again.
    EXPECT_NEAR(s.player->held_yaw, engine::pi<float>, 1e-4f);
    s.press("KeyR");
    s.step();
    EXPECT_NEAR(s.player->held_yaw, engine::pi<float> / 2, 1e-4f);
    s.seconds(1.0);
    glm::quat q = s.physics.transform(box->body).rotation;
    glm::vec3 z = q * glm::vec3(0, 0, 1);
    // held_yaw is relative to the player, so the box's heading in the world is his yaw plus the
    // quarter turn.
    EXPECT_NEAR(std::atan2(z.x, z.z), s.player->yaw + engine::pi<float> / 2, 0.05f);

    // Looking straight down, the carry point stays above the feet by half the box and 5 cm.
    s.player->pitch = -1.52f;
    s.seconds(1.0);
    EXPECT_GT(box->position().y, s.player->pos.y + 0.2f);
}

TEST(PlayerCarry, teleport_brings_the_prop_along_without_a_spring_kick) {
    Scene s;
    BoxProp* box = s.box_ahead(item("box", 3));
    ASSERT_TRUE(s.player->try_pick_up(box, true));
    s.seconds(1.0);
    glm::vec3 off = box->position() - s.player->pos;
    s.player->teleport({10, 0, 10});
    // Checked before any step: the teleport itself moves the box, by the same offset as the
    // player.
    EXPECT_LT(glm::length(box->position() - (glm::vec3(10, 0, 10) + off)), 1e-3f);
    s.step();
    // A box left behind would be some 14 m from its carry point and be pulled hard in the next
    // step.
    EXPECT_LT(glm::length(box->velocity()), 1.0f);
}

TEST(PlayerCarry, a_carried_prop_freed_removed_or_too_heavy_never_sticks_to_the_grip) {
    Scene s;
    BoxProp* box = s.box_ahead(item("box", 3));
    ASSERT_TRUE(s.player->try_pick_up(box, true));
    s.click(0);
    s.step();
    // The pointer must not be used once the next step has run.
    box->queue_free();  // gone at the end of the frame, without telling the player
    s.step(2);
    EXPECT_EQ(s.player->held(), nullptr);
    EXPECT_FALSE(s.player->grip.attached());
    EXPECT_FALSE(s.player->lmb_hold);
    for (const char* k : {"KeyE", "KeyF", "KeyG", "KeyQ", "KeyR"}) {
        s.press(k);
        s.step();
    }
    // The release belongs to a hold that ended with the box, so it has to pass without effect.
    s.unclick(0);
    s.step();

    BoxProp* b2 = s.box_ahead(item("box", 3));
    ASSERT_TRUE(s.player->try_pick_up(b2, true));
    // Sets the flag alone, so the player has to notice it in his own update.
    b2->removed = true;  // broken while carried
    s.step();
    EXPECT_EQ(s.player->held(), nullptr);

    BoxProp* fridge = s.box_ahead(item("fridge", 101));
    // The limit is 100 kg inclusive: 101 is refused and exactly 100 is still taken.
    EXPECT_FALSE(s.player->try_pick_up(fridge, true));
    BoxProp* hundred = s.box_ahead(item("crate", 100), 1.0f);
    EXPECT_TRUE(s.player->try_pick_up(hundred, true));
}

}  // namespace
