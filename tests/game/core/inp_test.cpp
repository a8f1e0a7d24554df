/*
 * Feeds hand-made engine events into the input state and checks what a frame reads after the
 * latch. Events, touch injection and the capture flag are set first, then frame() latches with a
 * step of 1/60 s, and the queries are read. Presses, motion and wheel steps last one frame, while
 * held state lasts until a release or clear(). Mouse motion also depends on the capture callback
 * and on the control mode kept in the settings. The last test replaces the manual latch with an
 * app that latches in run_frame().
 */
#include "game/core/inp.h"

#include "engine/core/app.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/core/settings.h"
#include "game/temp_dir.h"

namespace {

using engine::InputEvent;
using game::Inp;

InputEvent key(const std::string& code, bool down, bool repeat = false) {
    InputEvent e;
    e.type = InputEvent::Type::key;
    e.code = code;
    e.down = down;
    e.repeat = repeat;
    return e;
}

InputEvent button(int b, bool down) {
    InputEvent e;
    e.type = InputEvent::Type::mouse_button;
    e.button = b;
    e.down = down;
    return e;
}

InputEvent motion(float dx, float dy) {
    InputEvent e;
    e.type = InputEvent::Type::mouse_motion;
    e.motion = {dx, dy};
    return e;
}

InputEvent wheel(float y) {
    InputEvent e;
    e.type = InputEvent::Type::wheel;
    e.motion = {0, y};
    return e;
}

class InputState : public ::testing::Test {
protected:
    TempDir dir;
    engine::Files files{dir.path(), dir.path() / "user"};
    game::Settings settings{files, game::DeviceFacts{}};
    Inp inp{settings};
    bool captured = true;

    void SetUp() override {
        // The lambda reads the fixture's flag through this, so a test can flip captured midway
        // without installing a new source.
        inp.set_capture_source([this] { return captured; });
    }
    void frame() { inp.latch(1.0 / 60); }
};

TEST_F(InputState, a_tap_between_frames_is_pressed_for_one_frame_and_never_held) {
    inp.handle_event(key("KeyE", true));
    inp.handle_event(key("KeyE", false));
    // Down and up both arrived before this latch, so the press has to be remembered apart from the
    // held state, or a quick tap would be lost.
    frame();
    EXPECT_TRUE(inp.was_pressed("KeyE"));
    EXPECT_FALSE(inp.is_down("KeyE"));
    frame();
    EXPECT_FALSE(inp.was_pressed("KeyE"));
}

TEST_F(InputState, a_held_key_is_pressed_only_in_its_first_frame) {
    inp.handle_event(key("KeyW", true));
    frame();
    EXPECT_TRUE(inp.was_pressed("KeyW"));
    EXPECT_TRUE(inp.is_down("KeyW"));
    for (int i = 0; i < 3; ++i) {
        inp.handle_event(key("KeyW", true, true));  // auto-repeat
        frame();
        EXPECT_FALSE(inp.was_pressed("KeyW"));
        EXPECT_TRUE(inp.is_down("KeyW"));
    }
    inp.handle_event(key("KeyW", false));
    frame();
    EXPECT_FALSE(inp.is_down("KeyW"));
}

TEST_F(InputState, typing_drops_presses_but_releases_still_clear) {
    inp.handle_event(key("KeyA", true));
    inp.handle_event(button(1, true));
    frame();
    // KeyA and button 1 went down before typing began. Their releases must still get through, or
    // they would stay held after the text entry ends.
    inp.typing = true;
    inp.handle_event(key("KeyB", true));
    inp.handle_event(button(3, true));
    inp.handle_event(key("KeyA", false));
    inp.handle_event(button(1, false));
    frame();
    EXPECT_FALSE(inp.was_pressed("KeyB"));
    EXPECT_FALSE(inp.is_down("KeyB"));
    EXPECT_FALSE(inp.is_down("KeyA"));
    EXPECT_FALSE(inp.mouse_down(0));
    EXPECT_FALSE(inp.mouse_down(2));
    EXPECT_FALSE(inp.mouse_clicked(2));
}

// Event numbers differ from query indexes: event 1 is read as 0, event 3 as 2, and event 2 as the
// middle button.
TEST_F(InputState, mouse_buttons_map_left_right_middle_and_latch) {
    inp.handle_event(button(1, true));
    inp.handle_event(button(3, true));
    inp.handle_event(button(2, true));
    frame();
    EXPECT_TRUE(inp.mouse_clicked(0));
    EXPECT_TRUE(inp.mouse_down(2));
    EXPECT_TRUE(inp.mouse_down(7));  // any other number is the middle button
    inp.handle_event(button(1, false));
    frame();
    EXPECT_FALSE(inp.mouse_clicked(0));
    EXPECT_TRUE(inp.mouse_released(0));
    EXPECT_FALSE(inp.mouse_down(0));
}

TEST_F(InputState, motion_counts_only_while_locked_and_adds_the_touch_look) {
    captured = false;
    inp.handle_event(motion(5, 3));
    frame();
    EXPECT_EQ(inp.mouse.dx, 0);
    EXPECT_EQ(inp.mouse.dy, 0);
    captured = true;
    inp.handle_event(motion(5, 3));
    inp.handle_event(motion(1, -1));
    // The two events sum to (6, 2) and the touch look adds (2, 2), giving (8, 4). The latch then
    // zeroes the look so it is not counted again.
    inp.analog.look = {2, 2};
    frame();
    EXPECT_EQ(inp.mouse.dx, 8);
    EXPECT_EQ(inp.mouse.dy, 4);
    EXPECT_EQ(inp.analog.look, glm::vec2(0));
    frame();
    EXPECT_EQ(inp.mouse.dx, 0);
    captured = false;
    settings.set_value("controlMode", "mobile");
    inp.handle_event(motion(4, 0));
    frame();
    EXPECT_EQ(inp.mouse.dx, 4);  // mobile mode counts without capture
}

// The sign is flipped, so up, up, down gives -1 - 1 + 1 = -1.
TEST_F(InputState, wheel_up_counts_minus_one_per_step) {
    inp.handle_event(wheel(1));
    inp.handle_event(wheel(1));
    inp.handle_event(wheel(-1));
    frame();
    EXPECT_EQ(inp.mouse.wheel, -1);
    frame();
    EXPECT_EQ(inp.mouse.wheel, 0);
}

// Both a single step and the frame's sum stay within 1000 either way. Infinity and NaN add
// nothing, so infinity followed by 2 gives -2.
TEST_F(InputState, wheel_values_beyond_any_device_are_clamped_not_overflowed) {
    struct Case {
        std::vector<float> steps;
        int wheel;
    } cases[] = {
        {{-2147483648.0f}, 1000},
        {{1e30f}, -1000},
        {{-1e30f, -1e30f, -1e30f}, 1000},
        {{std::numeric_limits<float>::infinity(), 2}, -2},
        {{std::numeric_limits<float>::quiet_NaN()}, 0},
    };
    for (const Case& c : cases) {
        for (float y : c.steps) inp.handle_event(wheel(y));
        frame();
        EXPECT_EQ(inp.mouse.wheel, c.wheel) << c.steps[0];
    }
}

TEST_F(InputState, touch_injection_taps_holds_and_clicks) {
    inp.tap("Space");
    frame();
    EXPECT_TRUE(inp.was_pressed("Space"));
    EXPECT_FALSE(inp.is_down("Space"));
    inp.hold("KeyW", true);
    // hold() changes the held state at once, with no latch in between, and clear() below drops it
    // just as directly.
    EXPECT_TRUE(inp.is_down("KeyW"));
    inp.tap_mouse(0, true);
    frame();
    EXPECT_TRUE(inp.mouse_clicked(0));
    EXPECT_TRUE(inp.mouse_down(0));
    inp.tap_mouse(0, false);
    frame();
    EXPECT_FALSE(inp.mouse_clicked(0));
    EXPECT_TRUE(inp.mouse_released(0));
    inp.clear();
    EXPECT_FALSE(inp.is_down("KeyW"));
}

TEST_F(InputState, mouse_velocity_needs_two_frames_of_history) {
    inp.handle_event(motion(10, 0));
    frame();
    EXPECT_EQ(inp.mouse_velocity().speed, 0);
    inp.handle_event(motion(10, 0));
    frame();
    auto v = inp.mouse_velocity();
    // 20 px over a span of 1/60 + 0.016 s.
    EXPECT_NEAR(v.x, 20.0 / (1.0 / 60 + 0.016), 1e-2);
    EXPECT_EQ(v.y, 0);
    // Ten frames without motion cover about 0.167 s, roughly twice the window.
    for (int i = 0; i < 10; ++i) frame();  // old entries leave the 0.08 s window
    EXPECT_EQ(inp.mouse_velocity().speed, 0);
}

TEST_F(InputState, attached_to_an_app_it_latches_at_frame_begin) {
    engine::App app(engine::Args(
        std::vector<std::string>{"--headless", "--user-dir=" + (dir.path() / "app").string()}));
    ASSERT_TRUE(app.init());
    Inp attached(settings);
    attached.attach(app);
    app.input_event.emit(key("KeyQ", true));
    // The signal has already delivered the event, but the press stays invisible until the app's
    // frame latches it.
    EXPECT_FALSE(attached.was_pressed("KeyQ"));
    app.run_frame();
    EXPECT_TRUE(attached.was_pressed("KeyQ"));
}

}  // namespace
