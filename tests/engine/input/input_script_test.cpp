/*
 * Feeds small JSON scripts to InputScript and checks which entries survive, and in what order and
 * form they come out. from_json() drops a bad entry with a log line and keeps the rest; take_due()
 * then hands over the entries whose time has come, and they do not come again. Each LogCapture is
 * made before the parsing it watches, so that the skip messages land in it.
 */
#include "engine/input/input_script.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/log.h"

using namespace engine;

TEST(InputScript, parses_events_in_time_order_and_skips_bad_entries) {
    LogCapture cap;
    json j = parse_json(R"([
        {"t": 2.0, "cmd": "teleport", "pos": [1, 2, 3]},
        {"t": 1.5, "key": "KeyW", "down": true},
        {"t": 1.5, "mouse_move": [10, -4]},
        {"t": 1.0, "button": "left", "down": true},
        {"t": 1.0, "wheel": -1},
        {"t": 0.5, "key": "NoSuchKey"},
        {"key": "KeyA"},
        {"t": 3, "button": "sideways"}
    ])")
                 .value();
    InputScript s = InputScript::from_json(j);
    // Eight entries, three of them bad: an unknown key, a missing time and an unknown button.
    EXPECT_EQ(s.size(), 5u);
    EXPECT_EQ(cap.count("skipped"), 3);

    EXPECT_TRUE(s.take_due(0.99).empty());
    auto at1 = s.take_due(1.0);
    // The time is inclusive, and entries with equal times keep their order in the file: button
    // first, then wheel.
    ASSERT_EQ(at1.size(), 2u);
    EXPECT_EQ(at1[0].event.type, InputEvent::Type::mouse_button);
    EXPECT_EQ(at1[0].event.button, 1);
    EXPECT_EQ(at1[1].event.motion.y, -1.0f);
    auto at15 = s.take_due(1.5);
    ASSERT_EQ(at15.size(), 2u);
    EXPECT_EQ(at15[0].event.code, "KeyW");
    EXPECT_EQ(at15[0].event.keycode, SDLK_w);  // logical code as well as the physical one
    EXPECT_EQ(at15[1].event.motion, glm::vec2(10, -4));
    // A time far past the last entry still returns it, so a late caller loses nothing.
    auto at2 = s.take_due(10);
    ASSERT_EQ(at2.size(), 1u);
    EXPECT_TRUE(at2[0].is_command);
    EXPECT_EQ(at2[0].cmd, "teleport");
    EXPECT_TRUE(s.done());
}

TEST(InputScript, unreadable_file_is_an_error) {
    std::string why;
    EXPECT_FALSE(InputScript::load("/nonexistent/script.json", &why).has_value());
    EXPECT_FALSE(why.empty());
}

TEST(InputScript, pointer_and_wheel_values_beyond_any_device_are_skipped) {
    struct Case {
        const char* entry;
        bool kept;
    } cases[] = {
        {R"({"t": 1, "wheel": -2147483648})", false},
        {R"({"t": 1, "wheel": 1e30})", false},
        {R"({"t": 1, "wheel": -3})", true},
        {R"({"t": 1, "mouse_move": [1e39, 0]})", false},  // inf once a float
        {R"({"t": 1, "mouse_move": [0, -1e300]})", false},
        {R"({"t": 1, "mouse_move": [-250, 40]})", true},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        // One entry per script, with a fresh capture, ties the count to that row.
        InputScript s = InputScript::from_json(json::array({parse_json(c.entry).value()}));
        EXPECT_EQ(s.size(), c.kept ? 1u : 0u) << c.entry;
        EXPECT_EQ(cap.count("out of range"), c.kept ? 0 : 1) << c.entry;
    }
    // A place off any screen is dropped but the click stays.
    LogCapture cap;
    // 1e300 is a valid double but beyond the range of a float.
    InputScript s = InputScript::from_json(
        parse_json(R"([{"t": 1, "button": "left", "at": [1e300, 5]}])").value());
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FALSE(s.take_due(1)[0].has_position);
    EXPECT_EQ(cap.count("\"at\" out of range"), 1);
}

TEST(InputScript, touch_entries_carry_their_phase_and_bad_ones_are_skipped) {
    LogCapture cap;
    InputScript s = InputScript::from_json(parse_json(R"([
        {"t": 1, "touch": 2, "pos": [100, 200], "phase": "down"},
        {"t": 1, "touch": 2, "pos": [110, 190], "phase": "move"},
        {"t": 1, "touch": 2, "pos": [110, 190], "phase": "up"},
        {"t": 1, "touch": "2", "pos": [1, 1], "phase": "down"},
        {"t": 1, "touch": 2, "pos": [1], "phase": "down"},
        {"t": 1, "touch": 2, "pos": ["a", 1], "phase": "down"},
        {"t": 1, "touch": -1, "pos": [1, 1], "phase": "down"},
        {"t": 1, "touch": 2, "pos": [1e300, 1], "phase": "down"},
        {"t": 1, "touch": 2, "pos": [1, 1], "phase": "tap"},
        {"t": 1, "touch": 2, "pos": [1, 1]}
    ])")
                                               .value());
    ASSERT_EQ(s.size(), 3u);
    // Five fail on id or position: a string id, a single coordinate, a string coordinate, a
    // negative id and a coordinate too large. Two fail on phase: "tap" and none at all.
    EXPECT_EQ(cap.count("numeric id and position"), 5);
    EXPECT_EQ(cap.count("not down, move or up"), 2);
    auto due = s.take_due(1);
    using Phase = InputEvent::TouchPhase;
    EXPECT_EQ(due[0].event.type, InputEvent::Type::touch);
    EXPECT_EQ(due[0].event.finger, 2);
    EXPECT_EQ(due[0].event.position, glm::vec2(100, 200));
    EXPECT_EQ(due[0].event.phase, Phase::down);
    EXPECT_EQ(due[1].event.phase, Phase::move);
    // A moving finger still counts as down; the up phase clears it.
    EXPECT_TRUE(due[1].event.down);
    EXPECT_EQ(due[2].event.phase, Phase::up);
    EXPECT_FALSE(due[2].event.down);
    EXPECT_TRUE(due[2].has_position);
}
