/*
 * Sends made-up finger events straight to the touch controls and checks the keys, mouse buttons
 * and analog values that come out in the shared input state. The world around the controls is
 * reduced to a few flags, which the controls read through callbacks and which the pause and
 * inventory buttons change in turn. Stick, look and buttons are each bound to a finger id, so a
 * test must lift a finger before using the same id for something new. Some effects show at once,
 * while layout, stick movement and pressed keys are checked after a frame has been run.
 */
#include "game/ui/touch_ui.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/core/settings.h"
#include "game/temp_dir.h"

namespace {

using game::TouchUI;
using Phase = engine::InputEvent::TouchPhase;

// The members are built in the order they are declared, and that order is needed: files takes its
// paths from dir, settings reads files, and inp and touch build on settings.
class Touch : public ::testing::Test {
protected:
    TempDir dir;
    engine::Files files{dir.path() / "game", dir.path() / "user"};
    game::Settings settings{files, game::DeviceFacts{}};
    game::Inp inp{settings};
    engine::SceneTree tree;
    game::Game hub{&tree, nullptr};
    engine::ui::UiSystem ui;
    // The callbacks read these flags at the moment of asking, so setting one changes what the
    // controls see without any further call.
    bool driving = false, menu = false, inventory = false;
    int pauses = 0;
    TouchUI* touch = nullptr;

    void SetUp() override {
        settings.s["controlMode"] = "mobile";
        ui.set_viewport_size({1280, 720});
        TouchUI::Deps d{settings, inp, hub};
        d.has_player = [] { return true; };
        d.is_driving = [this] { return driving; };
        d.menu_visible = [this] { return menu; };
        d.inv_open = [this] { return inventory; };
        // Acts as the real game would: pausing also brings up a menu, which is what makes the
        // controls inactive afterwards.
        d.pause = [this] {
            ++pauses;
            menu = true;
        };
        d.toggle_inventory = [this] { inventory = !inventory; };
        touch = tree.root()->make_child<TouchUI>(ui, d);
        hub.state = game::GameState::playing;
        frame();
    }
    // Returns whether the controls took the touch. A move counts as down, and a release is matched
    // by finger id, which is why many tests lift a finger with an empty position.
    bool finger(int id, glm::vec2 p, Phase phase) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::touch;
        e.finger = id;
        e.position = p;
        e.phase = phase;
        e.down = phase != Phase::up;
        return touch->handle_touch(e);
    }
    // The tree goes first so that what the controls put into inp during the frame is there when
    // latch runs.
    void frame() {
        tree.frame(1.0 / 60.0);
        inp.latch(1.0 / 60.0);
    }
    const game::TouchButton& button(const std::string& id) {
        for (const game::TouchButton& b : touch->buttons())
            if (b.id == id) return b;
        // An unknown id gives an empty button that outlives the call, so the returned reference
        // stays valid.
        static game::TouchButton none;
        return none;
    }
};

TEST_F(Touch, lays_out_by_screen_size_joystick_size_and_hand) {
    EXPECT_FLOAT_EQ(touch->base_radius(), 44.0f);
    // The sizes follow from the base radius of 44: this button has 1.2 × 44 = 52.8 and pause has
    // 0.6 × 44 = 26.4. Its centre is 95 from the right edge, and the left-handed layout mirrors
    // that to x = 95.
    EXPECT_EQ(button("lmb").c, glm::vec2(1185, 615));
    EXPECT_FLOAT_EQ(button("lmb").r, 52.8f);
    EXPECT_EQ(button("pause").c, glm::vec2(1232, 130));
    EXPECT_FLOAT_EQ(button("pause").r, 26.4f);
    EXPECT_EQ(button("run").c, glm::vec2(70, 470));
    EXPECT_EQ(touch->to_json()["buttons"]["lmb"]["caption"], 19);
    EXPECT_EQ(touch->buttons().size(), 15u);

    settings.set_value("leftHanded", true);
    frame();
    EXPECT_EQ(button("lmb").c, glm::vec2(95, 615));
    settings.set_value("leftHanded", false);
    settings.set_value("joySize", "l");
    // A changed setting reaches the layout on the next frame. Size "l" scales both radius and
    // margin by 1.2, so x becomes 1280 - 114 = 1166.
    frame();
    EXPECT_FLOAT_EQ(button("lmb").r, 52.8f * 1.2f);
    EXPECT_NEAR(button("lmb").c.x, 1280 - 95 * 1.2, 1e-3);
    settings.set_value("joySize", "xl");  // any other size counts as "m"
    frame();
    EXPECT_FLOAT_EQ(button("lmb").r, 52.8f);
}

TEST_F(Touch, a_button_takes_touches_within_1_15_of_its_radius_and_only_when_shown) {
    const game::TouchButton& jump = button("jump");
    // At 1.1 radii the touch lands outside the drawn circle but inside the 1.15 allowed; at 1.2 it
    // misses.
    EXPECT_TRUE(finger(0, jump.c + glm::vec2(1.1f * jump.r, 0), Phase::down));
    frame();
    EXPECT_TRUE(inp.was_pressed("Space"));
    finger(0, {}, Phase::up);
    EXPECT_FALSE(finger(1, jump.c + glm::vec2(0, 1.2f * jump.r), Phase::down));

    // Where lmb and brake overlap, the shown one takes it.
    const glm::vec2 a = button("lmb").c;
    EXPECT_TRUE(finger(2, a, Phase::down));
    EXPECT_TRUE(inp.mouse_down(0));
    finger(2, a, Phase::up);
    EXPECT_FALSE(inp.mouse_down(0));
    driving = true;
    EXPECT_TRUE(finger(3, a, Phase::down));
    EXPECT_TRUE(inp.is_down("Space"));
    EXPECT_FALSE(inp.mouse_down(0));
    finger(3, a + glm::vec2(300, 0), Phase::move);  // sliding off keeps it pressed
    EXPECT_TRUE(inp.is_down("Space"));
    finger(3, a, Phase::up);
    EXPECT_FALSE(inp.is_down("Space"));
}

TEST_F(Touch, the_stick_follows_a_finger_past_its_travel_and_drives_the_keys) {
    const float travel = 1.4f * 44.0f;
    finger(0, {200, 400}, Phase::down);
    // The finger goes 3 travels out, 2 beyond the limit. The centre follows by half of that, one
    // travel, and the vector is still cut to length 1.
    finger(0, {200 + 3 * travel, 400}, Phase::move);
    auto stick = touch->to_json()["stick"];
    EXPECT_NEAR(stick["center"][0].get<double>(), 200 + travel, 1e-3);  // half the overshoot
    EXPECT_NEAR(glm::length(touch->stick_vector()), 1.0f, 1e-5);
    finger(0, {}, Phase::up);

    // Puts the stick at exactly v for lengths up to 1, as the centre does not move within the
    // travel. Finger 0 must be up beforehand.
    auto push = [&](glm::vec2 v) {
        finger(0, {200, 400}, Phase::down);
        finger(0, glm::vec2(200, 400) + v * travel, Phase::move);
        frame();
    };
    push({0.0f, -0.1f});
    EXPECT_EQ(inp.analog.move, glm::vec2(0.0f));  // inside the dead zone
    finger(0, {}, Phase::up);
    // Both pushes have length 0.95, so only the forward part differs: 0.6 makes the player run and
    // 0.4 does not. Up on the screen is negative y but comes out as positive forward movement.
    push({std::sqrt(0.95f * 0.95f - 0.36f), -0.6f});
    EXPECT_TRUE(inp.is_down("ShiftLeft"));
    EXPECT_NEAR(inp.analog.move.y, 0.6f, 1e-4);
    finger(0, {}, Phase::up);
    push({std::sqrt(0.95f * 0.95f - 0.16f), -0.4f});
    EXPECT_FALSE(inp.is_down("ShiftLeft"));
    finger(0, {}, Phase::up);
    driving = true;
    // While driving, the stick presses keys instead of giving an analog move. 0.32 sideways is
    // enough for KeyD, and 0.2 forward is too little for KeyW.
    push({0.32f, -0.2f});
    EXPECT_TRUE(inp.is_down("KeyD"));
    EXPECT_FALSE(inp.is_down("KeyW") || inp.is_down("KeyA") || inp.is_down("KeyS"));
    EXPECT_EQ(inp.analog.move, glm::vec2(0.0f));
}

TEST_F(Touch, look_drag_turns_and_a_third_finger_or_a_stray_move_is_ignored) {
    settings.s["touchSens"] = 2.0;
    finger(0, {200, 400}, Phase::down);  // stick
    finger(1, {900, 300}, Phase::down);  // look
    finger(1, {910, 295}, Phase::move);
    // Pixels times sensitivity times 1.6: 10 × 2.0 × 1.6 = 32 across and -5 × 2.0 × 1.6 = -16 up.
    // The same numbers must still stand after the stray fingers.
    EXPECT_NEAR(inp.analog.look.x, 10 * 2.0 * 1.6, 1e-4);
    EXPECT_NEAR(inp.analog.look.y, -5 * 2.0 * 1.6, 1e-4);
    finger(2, {950, 300}, Phase::down);  // both taken
    finger(2, {1000, 300}, Phase::move);
    finger(9, {1000, 300}, Phase::move);  // never went down
    finger(9, {1000, 300}, Phase::up);
    EXPECT_NEAR(inp.analog.look.x, 10 * 2.0 * 1.6, 1e-4);
    EXPECT_EQ(touch->to_json()["look"], 1);
}

TEST_F(Touch, pause_releases_everything_and_running_stays_toggled) {
    // Running is a toggle: it stays on after the finger is lifted, while the kick below lasts only
    // as long as it is held.
    EXPECT_TRUE(finger(5, button("run").c, Phase::down));
    finger(5, {}, Phase::up);
    finger(0, {200, 400}, Phase::down);
    finger(0, {200, 350}, Phase::move);
    EXPECT_TRUE(finger(1, button("kick").c, Phase::down));
    frame();
    EXPECT_TRUE(inp.is_down("ShiftLeft"));
    EXPECT_TRUE(inp.is_down("KeyV"));
    EXPECT_NE(inp.analog.move, glm::vec2(0.0f));

    EXPECT_TRUE(finger(2, button("pause").c, Phase::down));
    EXPECT_EQ(pauses, 1);
    // Fingers 0 and 1 are still on the screen here, so the release has to come from the pause and
    // not from lifting them.
    frame();
    EXPECT_FALSE(inp.is_down("ShiftLeft"));
    EXPECT_FALSE(inp.is_down("KeyV"));
    EXPECT_EQ(inp.analog.move, glm::vec2(0.0f));
    EXPECT_TRUE(touch->to_json()["stick"].is_null());
    EXPECT_FALSE(finger(3, button("jump").c, Phase::down));  // inactive: ignored

    // With the menu gone the toggle holds ShiftLeft again, though no finger has touched the run
    // button since.
    menu = false;
    frame();
    EXPECT_TRUE(inp.is_down("ShiftLeft"));  // the toggle kept its state
    EXPECT_EQ(touch->to_json()["run"], true);
}

TEST_F(Touch, an_open_inventory_hides_the_actions_and_leaves_touches_to_the_panel) {
    EXPECT_TRUE(finger(0, button("inv").c, Phase::down));
    finger(0, {}, Phase::up);
    EXPECT_TRUE(inventory);
    EXPECT_FALSE(touch->is_shown(button("lmb")));
    EXPECT_FALSE(touch->is_shown(button("use")));
    EXPECT_TRUE(touch->is_shown(button("pause")));
    EXPECT_FALSE(finger(1, button("lmb").c, Phase::down));
    // This point normally starts the stick. Turning it down lets the touch reach the inventory
    // panel underneath.
    EXPECT_FALSE(finger(2, {200, 400}, Phase::down));
    EXPECT_TRUE(touch->to_json()["stick"].is_null());  // the panel's, not the stick's
    // The inventory button stays usable while the panel is open; otherwise touch could not close
    // it from here.
    EXPECT_TRUE(finger(3, button("inv").c, Phase::down));
    EXPECT_FALSE(inventory);
}

TEST_F(Touch, only_punch_and_kick_vibrate_and_only_when_allowed) {
    // Five buttons are tapped and two of the taps count. Each finger is lifted before the next
    // press, as all of them use id 0.
    for (const char* id : {"lmb", "jump", "use", "rmb", "kick"}) {
        finger(0, button(id).c, Phase::down);
        finger(0, {}, Phase::up);
    }
    EXPECT_EQ(touch->vibrations(), 2);
    // Turning the setting off takes effect for the very next tap, with no frame in between.
    settings.s["vibration"] = false;
    finger(0, button("rmb").c, Phase::down);
    finger(0, {}, Phase::up);
    EXPECT_EQ(touch->vibrations(), 2);
}

}  // namespace
