// The lift against the real game: the player calls it on the ground floor, walks in, presses
// the cabin's button for storey 3, rides up and walks out onto the landing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/json.h"
#include "support/image_compare.h"
#include "support/run_game.h"

namespace fs = std::filesystem;
using engine::json;
namespace js = engine::js;

namespace {

using test_support::run_game;

// Mouse moves turn by 0.0022 rad per count at the default sensitivity.
json ride_script(const fs::path& dir) {
    auto key = [](double t, const char* code, bool down) {
        return json{{"t", t}, {"key", code}, {"down", down}};
    };
    auto dump = [&](double t, const char* name) {
        return json{{"t", t}, {"cmd", "dump"}, {"file", (dir / name).string()}};
    };
    return json::array({
        // In front of the call button of the ground floor, in line with the lift's door.
        {{"t", 1.0},
         {"cmd", "teleport"},
         {"pos", {-2.75, 0.05, -21.8}},
         {"yaw_deg", 27.5},
         {"pitch_deg", 0}},
        {{"t", 1.2}, {"mouse_move", {0, 175}}},
        dump(1.4, "at_call.json"),
        key(1.5, "KeyE", true),
        key(1.6, "KeyE", false),
        // Turn to the shaft and walk into the cabin, up to its back wall.
        {{"t", 2.0}, {"mouse_move", {218, -175}}},
        key(2.2, "KeyW", true),
        key(3.7, "KeyW", false),
        // Aim at the cabin's button for storey 3 on the east wall and press it.
        {{"t", 3.9}, {"mouse_move", {1288, 148}}},
        dump(4.1, "at_button.json"),
        key(4.2, "KeyE", true),
        key(4.3, "KeyE", false),
        dump(6.5, "riding.json"),
        // Arrived (a stop between floors included): face the landing and walk out.
        {{"t", 15.0}, {"mouse_move", {140, -148}}},
        key(15.3, "KeyW", true),
        key(16.8, "KeyW", false),
    });
}

json prompts_of(const json& dump) {
    return js::arr(js::obj(dump, "player"), "prompts");
}

}  // namespace

TEST(LiftRide, called_on_the_ground_floor_it_carries_the_player_to_storey_3) {
    auto dir = test_support::temp_dir("lift_ride");
    fs::path script = dir / "ride.json", out = dir / "end.json";
    {
        std::ofstream f(script);
        f << ride_script(dir).dump(1);
    }
    ASSERT_EQ(
        run_game("--headless --autostart --noprologue --seed=1 --quit-after=18 --input-script=" +
                 script.string() + " --dump-state=" + out.string() +
                 " --user-dir=" + (dir / "user").string()),
        0);
    auto at_call = engine::load_json_file(dir / "at_call.json");
    auto at_button = engine::load_json_file(dir / "at_button.json");
    auto riding = engine::load_json_file(dir / "riding.json");
    auto end = engine::load_json_file(out);
    ASSERT_TRUE(at_call && at_button && riding && end);

    ASSERT_FALSE(prompts_of(*at_call).empty());
    EXPECT_EQ(js::str(prompts_of(*at_call)[0], "t"), "Вызвать лифт");
    ASSERT_FALSE(prompts_of(*at_button).empty());
    EXPECT_EQ(js::str(prompts_of(*at_button)[0], "t"), "Этаж 3");

    // Under way the player rises with the cabin, and the crosshair stays on the button it
    // was put on: the view rides with the cabin's walls and buttons.
    const json& lift_riding = js::obj(js::obj(js::obj(*riding, "fixtures"), "fx1"), "state");
    EXPECT_EQ(js::str(lift_riding, "state"), "moving");
    ASSERT_FALSE(prompts_of(*riding).empty());
    EXPECT_EQ(js::str(prompts_of(*riding)[0], "t"), "Этаж 3");
    EXPECT_EQ(js::integer(lift_riding, "target"), 3);
    const json& ride_pos = js::arr(js::obj(*riding, "player"), "position");
    ASSERT_EQ(ride_pos.size(), 3u);
    EXPECT_NEAR(js::as_num(ride_pos[1]), js::num(lift_riding, "y"), 0.1);
    EXPECT_GT(js::as_num(ride_pos[1]), 0.5);

    const json& lift = js::obj(js::obj(js::obj(*end, "fixtures"), "fx1"), "state");
    EXPECT_EQ(js::integer(lift, "floor"), 3);
    EXPECT_NEAR(js::num(lift, "y"), 6.0, 1e-4);
    EXPECT_TRUE(js::boolean(lift, "doors_open"));
    const json& pos = js::arr(js::obj(*end, "player"), "position");
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_NEAR(js::as_num(pos[1]), 6.0, 0.1);
    EXPECT_GT(js::as_num(pos[2]), -22.9);  // out of the shaft, on the landing of storey 3
    fs::remove_all(dir);
}
