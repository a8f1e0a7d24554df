// One frame of the main road drawn by the real game: the kitchen box carried up the west
// flight of the stairwell, compared with a small golden image. It shows the carried box in
// front of the view, the stairs and the camera's height on them.
//
// VALMORA_UPDATE_GOLDEN=1 rewrites tests/golden/player_carry.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/render/image.h"
#include "support/image_compare.h"
#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;
namespace js = engine::js;
using engine::json;

json key(double t, const char* code, bool down) {
    return {{"t", t}, {"key", code}, {"down", down}};
}

TEST(MainRoadShot, the_box_carried_up_the_stairs_looks_as_it_did) {
    fs::path dir = test_support::temp_dir("carry_shot");
    fs::path shot = dir / "carry.png", dump = dir / "carry.json";
    // On the truck's bed before box_kitchen1, taken with E, then brought to the foot of the
    // west flight (a teleport brings the carried box along) and walked up for a second.
    json s = json::array({
        {{"t", 0.3},
         {"cmd", "teleport"},
         {"pos", {0.13, 0.95, -8.87}},
         {"yaw_deg", 146},
         {"pitch_deg", -55}},
        key(0.6, "KeyE", true),
        key(0.7, "KeyE", false),
        {{"t", 0.9},
         {"cmd", "teleport"},
         {"pos", {-1.0, 0.05, -23.6}},
         {"yaw_deg", 0},
         {"pitch_deg", -6}},
        key(1.5, "KeyW", true),
        {{"t", 2.4}, {"cmd", "screenshot"}, {"file", shot.string()}},
        {{"t", 2.4}, {"cmd", "dump"}, {"file", dump.string()}},
    });
    engine::write_text_file_atomic(dir / "script.json", engine::dump_json(s, 1));
    std::string args =
        "--offscreen --autostart --noprologue --size=480x270 --seed=1 --quit-after=2.5"
        " --input-script=" +
        (dir / "script.json").string() + " --user-dir=" + (dir / "user").string();
    ASSERT_EQ(test_support::run_game(args), 0);
    if (!fs::exists(shot)) GTEST_SKIP() << "no offscreen rendering on this machine";

    auto d = engine::load_json_file(dump);
    ASSERT_TRUE(d.has_value());
    const json& player = js::obj(*d, "player");
    ASSERT_FALSE(js::get(player, "held").is_null()) << "the box was not carried";
    const json& at = js::arr(player, "position");
    ASSERT_EQ(at.size(), 3u);
    EXPECT_GT(js::as_num(at[1]), 0.3) << "on the flight, above the ground floor";

    auto img = engine::render::load_png(shot);
    ASSERT_TRUE(img.has_value());
    std::string diff = test_support::check_golden(
        *img, fs::path(VALMORA_SOURCE_DIR) / "tests/golden/player_carry.png", 3.0, 0.03);
    EXPECT_TRUE(diff.empty()) << diff << " (the frame is " << shot << ")";
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
