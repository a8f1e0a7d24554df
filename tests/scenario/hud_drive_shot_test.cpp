// The top of the screen while the prologue's truck is driven, drawn by the real game: the
// radio's station and broadcast ticker at the top left, the drive's hint banner beside them
// (it used to lie over the station's name). Compared with a golden of that band at half size.
//
// VALMORA_UPDATE_GOLDEN=1 rewrites tests/golden/ui_drive_radio.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/io/json.h"
#include "engine/render/image.h"
#include "game/core/layout.h"
#include "support/game_run.h"
#include "support/image_compare.h"
#include "support/truck_load.h"

namespace {

namespace fs = std::filesystem;
namespace js = engine::js;
using engine::json;
using engine::render::Image;

json key(double t, const char* code, bool down) {
    return {{"t", t}, {"key", code}, {"down", down}};
}

TEST(HudDriveShot, the_hint_stands_beside_the_radio_lines_at_the_top) {
    test_support::GameRun run("hud_drive_shot");
    json script = test_support::factory_load_script(19.3);
    const auto& D = game::L::FACTORY.truck;
    script.push_back({{"t", 21.0}, {"cmd", "teleport"}, {"pos", {D.x - 1.5, 0.05, D.z - 1.9}}});
    script.push_back(key(21.5, "KeyE", true));  // into the cab at the driver's door
    script.push_back(key(21.6, "KeyE", false));
    script.push_back({{"t", 22.0}, {"cmd", "truck_steer"}, {"lat", 1.75}});
    script.push_back(key(22.0, "KeyW", true));
    script.push_back(key(22.5, "KeyT", true));  // the next station, with its advertisements
    script.push_back(key(22.6, "KeyT", false));
    script.push_back({{"t", 26.0}, {"cmd", "screenshot"}, {"file", "drive.png"}});
    script.push_back({{"t", 26.0}, {"cmd", "dump"}, {"file", "drive.json"}});
    auto last = run.play_prologue(script, 26.2, "--offscreen --size=1280x720 --device=8,24");
    ASSERT_TRUE(last.has_value());
    if (!fs::exists(run.file("drive.png"))) GTEST_SKIP() << "no offscreen rendering here";

    auto d = engine::load_json_file(run.file("drive.json"));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(js::str(js::obj(*d, "prologue"), "phase"), "drive");
    const json& hud = js::obj(js::obj(*d, "ui"), "hud");
    EXPECT_FALSE(js::str(hud, "drive_status").empty()) << "not driving";

    auto img = engine::render::load_png(run.file("drive.png"));
    ASSERT_TRUE(img.has_value());
    ASSERT_EQ(img->width, 1280);
    const std::string diff = test_support::check_golden(
        test_support::halve(*img, 160),
        fs::path(VALMORA_SOURCE_DIR) / "tests/golden/ui_drive_radio.png", 1.5, 0.01);
    EXPECT_TRUE(diff.empty()) << diff << " (the frame is " << run.file("drive.png") << ")";
}

}  // namespace
