// The touch controls and the graphics levels against the real game: a phone player walks with
// the stick, turns with a drag and takes a box with the hand button; the tuner and the settings
// command move the "gfx" section; offscreen, the touch layout and the yard at each level.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/io/files.h"
#include "engine/render/image.h"
#include "support/game_run.h"

namespace {

using engine::json;
namespace js = engine::js;

// A run whose settings file asks for the phone's controls.
void write_settings(const test_support::GameRun& run, const json& settings) {
    std::filesystem::create_directories(run.dir / "user");
    ASSERT_TRUE(engine::save_json_file(run.dir / "user" / "settings.json", settings));
}

json touch(double t, int id, double x, double y, const char* phase) {
    return {{"t", t}, {"touch", id}, {"pos", {x, y}}, {"phase", phase}};
}

glm::vec3 position(const json& dump) {
    const json& p = js::arr(js::obj(dump, "player"), "position");
    return p.size() == 3 ? glm::vec3(js::as_num(p[0]), js::as_num(p[1]), js::as_num(p[2]))
                         : glm::vec3(0.0f);
}

TEST(TouchScenario, the_stick_walks_a_drag_turns_and_the_hand_takes_a_box) {
    test_support::GameRun run("touch_walk");
    write_settings(run, {{"controlMode", "mobile"}});
    json s = json::array();
    // The bathroom's box lies under the crosshair from here; the hand button "Рука" takes it.
    s.push_back({{"t", 1.0},
                 {"cmd", "teleport"},
                 {"pos", {1.7, 0.0, -13.6}},
                 {"yaw_deg", 180},
                 {"pitch_deg", -60}});
    s.push_back({{"t", 1.2}, {"cmd", "dump"}, {"file", "start.json"}});
    s.push_back(touch(1.3, 2, 1185, 615, "down"));
    s.push_back({{"t", 1.7}, {"cmd", "dump"}, {"file", "holding.json"}});
    // The stick pulled back past its travel: full speed backwards, into the open yard.
    s.push_back(touch(1.8, 0, 200, 500, "down"));
    s.push_back(touch(1.9, 0, 200, 580, "move"));
    s.push_back({{"t", 2.5}, {"cmd", "dump"}, {"file", "walking.json"}});
    s.push_back(touch(3.3, 0, 200, 580, "up"));
    s.push_back({{"t", 3.5}, {"cmd", "dump"}, {"file", "walked.json"}});
    s.push_back(touch(3.6, 1, 900, 300, "down"));
    for (int i = 1; i <= 10; ++i)  // a slow drag: the box follows the turn
        s.push_back(touch(3.6 + 0.04 * i, 1, 900 + 10 * i, 300, "move"));
    s.push_back(touch(4.1, 1, 1000, 300, "up"));
    s.push_back(touch(4.1, 5, 1000, 300, "move"));  // a finger that is not down
    s.push_back({{"t", 4.4}, {"cmd", "dump"}, {"file", "turned.json"}});
    ASSERT_TRUE(run.play(s, 4.6));
    json start = run.at("start.json"), walking = run.at("walking.json"),
         walked = run.at("walked.json"), turned = run.at("turned.json"),
         holding = run.at("holding.json");

    const json& t = js::obj(start, "touch");
    EXPECT_TRUE(js::boolean(t, "active"));
    EXPECT_DOUBLE_EQ(js::num(t, "R"), 44.0);
    EXPECT_EQ(js::obj(js::obj(walking, "touch"), "stick")["finger"], 0);
    EXPECT_GT(glm::length(position(walked) - position(start)), 2.0f);
    EXPECT_TRUE(js::get(js::obj(walked, "touch"), "stick").is_null());
    const double yaw0 = js::num(js::obj(walked, "player"), "yaw"),
                 yaw1 = js::num(js::obj(turned, "player"), "yaw");
    EXPECT_GT(std::fabs(yaw1 - yaw0), 0.1);  // turned right
    EXPECT_LT(glm::length(position(turned) - position(walked)), 0.3f);
    EXPECT_FALSE(js::get(js::obj(holding, "player"), "held").is_null()) << "no box in hand";
    EXPECT_FALSE(js::get(js::obj(turned, "player"), "held").is_null()) << "the box was lost";
    EXPECT_EQ(js::obj(js::obj(js::obj(turned, "touch"), "buttons"), "lmb")["pressed"], true);
    // The interface is 720 units high in mobile mode.
    EXPECT_EQ(js::arr(js::obj(start, "touch"), "screen"), json({1280.0, 720.0}));
}

TEST(GfxScenario, slow_frames_lower_the_scale_then_the_level_with_a_toast) {
    test_support::GameRun run("gfx_tune");
    json s = json::array();
    s.push_back({{"t", 0.5}, {"cmd", "setting"}, {"key", "quality"}, {"value", "high"}});
    s.push_back({{"t", 0.6}, {"cmd", "setting"}, {"key", "autoScale"}, {"value", 0.6}});
    s.push_back({{"t", 0.6}, {"cmd", "setting"}, {"key", 7}, {"value", 1}});  // skipped
    s.push_back({{"t", 0.7}, {"cmd", "frame_time"}, {"ms", 100}});
    s.push_back({{"t", 0.8}, {"cmd", "dump"}, {"file", "set.json"}});
    // Every frame of the simulated clock counts 100 ms: the 6 s warm-up ends near 1.7 s, a
    // window of 4 s takes 0.67 s; the first takes the scale from 0.6 to 0.5, the third at 0.5
    // (near 3.7 s) lowers the level.
    s.push_back({{"t", 2.5}, {"cmd", "dump"}, {"file", "warm.json"}});
    ASSERT_TRUE(run.play(s, 3.9));
    json set = run.at("set.json"), warm = run.at("warm.json"), last = run.at("last.json");
    EXPECT_EQ(js::str(js::obj(set, "gfx"), "level"), "high");
    EXPECT_EQ(js::obj(js::obj(set, "gfx"), "applied")["msaa"], 1);
    EXPECT_DOUBLE_EQ(js::num(js::obj(set, "gfx"), "renderScale"), 0.6);
    EXPECT_EQ(js::obj(js::obj(set, "gfx"), "tuner")["frameTimeMs"], 100.0);
    EXPECT_GE(js::num(js::obj(js::obj(warm, "gfx"), "tuner"), "windows"), 1);
    EXPECT_DOUBLE_EQ(js::num(js::obj(warm, "gfx"), "renderScale"), 0.5);
    const json& g = js::obj(last, "gfx");
    EXPECT_EQ(js::str(g, "level"), "medium");
    EXPECT_EQ(js::obj(g, "tuner")["lowered"], 1);
    EXPECT_EQ(js::obj(g, "applied")["shadowSplits"], 2);
    const std::string toasts =
        engine::dump_json(js::get(js::obj(js::obj(last, "ui"), "hud"), "toasts"));
    EXPECT_NE(toasts.find("Графика снижена до «Средне» для плавности"), std::string::npos)
        << toasts;
    EXPECT_EQ(js::obj(last, "settings")["quality"], "medium");
}

TEST(GfxScenario, quality_argument_holds_for_the_run_only) {
    test_support::GameRun run("gfx_arg");
    json s = json::array();
    s.push_back({{"t", 0.5}, {"cmd", "frame_time"}, {"ms", 200}});
    ASSERT_TRUE(run.play(s, 3.6, "--headless --quality=ultra"));
    const json last = run.at("last.json");
    const json& g = js::obj(last, "gfx");
    EXPECT_EQ(js::str(g, "level"), "ultra");
    EXPECT_EQ(js::obj(g, "applied")["msaa"], 2);
    EXPECT_EQ(js::obj(g, "tuner")["lowered"], 0);  // the tuner keeps the level
    auto file = engine::load_json_file(run.dir / "user" / "settings.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(js::str(*file, "quality"), "medium");
}

// Offscreen: the touch layout at two sizes and both hands, and the yard at each level.
TEST(TouchLook, the_layout_right_and_left_handed_and_the_yard_at_each_level) {
    for (glm::ivec2 px : {glm::ivec2(1280, 720), glm::ivec2(2400, 1080)}) {
        const std::string size = std::to_string(px.x) + "x" + std::to_string(px.y);
        test_support::GameRun run("touch_look_" + size);
        write_settings(run, {{"controlMode", "mobile"}});
        json s = json::array();
        // The stick held a little up and right, so it shows too.
        s.push_back(touch(1.0, 0, 0.15 * px.x, 0.7 * px.y, "down"));
        s.push_back(touch(1.1, 0, 0.15 * px.x + 30, 0.7 * px.y - 30, "move"));
        s.push_back({{"t", 1.5}, {"cmd", "screenshot"}, {"file", "right.png"}});
        s.push_back(touch(1.6, 0, 0.15 * px.x + 30, 0.7 * px.y - 30, "up"));
        s.push_back({{"t", 1.7}, {"cmd", "setting"}, {"key", "leftHanded"}, {"value", true}});
        s.push_back({{"t", 2.0}, {"cmd", "screenshot"}, {"file", "left.png"}});
        ASSERT_TRUE(run.play(s, 2.2, "--offscreen --size=" + size));
        auto right = engine::render::load_png(run.file("right.png"));
        auto left = engine::render::load_png(run.file("left.png"));
        if (!right || !left) GTEST_SKIP() << "no offscreen rendering here";
        EXPECT_GT(test_support::compare_images(*right, *left).mean_abs, 1.0) << size;
        const json last = run.at("last.json");
        const json& t = js::obj(last, "touch");
        const json& lmb = js::obj(js::obj(t, "buttons"), "lmb");
        EXPECT_LT(js::as_num(js::arr(lmb, "c")[0]), 400.0) << size;  // mirrored to the left
    }

    test_support::GameRun run("gfx_levels");
    json s = json::array();
    const char* levels[] = {"low", "medium", "high", "ultra"};
    double t = 1.0;
    for (const char* level : levels) {
        s.push_back({{"t", t}, {"cmd", "setting"}, {"key", "quality"}, {"value", level}});
        s.push_back({{"t", t + 0.3}, {"cmd", "screenshot"}, {"file", std::string(level) + ".png"}});
        t += 0.5;
    }
    ASSERT_TRUE(run.play(s, t, "--offscreen --size=1280x720 --quality=medium"));
    std::vector<engine::render::Image> shots;
    for (const char* level : levels) {
        auto img = engine::render::load_png(run.file(std::string(level) + ".png"));
        if (!img) GTEST_SKIP() << "no offscreen rendering here";
        shots.push_back(*img);
    }
    // The asphalt and the truck's side between the task card and the subtitles: no interface.
    auto cut = [](const engine::render::Image& img) {
        const int x0 = 300, y0 = 370, w = 700, h = 140;
        engine::render::Image out = engine::render::Image::filled(w, h, {0, 0, 0, 255});
        for (int y = 0; y < h && y0 + y < img.height; ++y)
            for (int x = 0; x < w && x0 + x < img.width; ++x)
                for (int c = 0; c < 4; ++c)
                    out.rgba[(size_t(y) * w + x) * 4 + c] =
                        img.rgba[(size_t(y0 + y) * img.width + x0 + x) * 4 + c];
        return out;
    };
    // Shadows and scale part "low" from "medium", ambient occlusion and multisampling
    // "medium" from "high"; "ultra" only smooths edges and softens shadows: close, not equal.
    const double least[] = {0.05, 0.03, 0.0};
    for (size_t i = 1; i < shots.size(); ++i) {
        const auto d = test_support::compare_images(cut(shots[i - 1]), cut(shots[i]));
        EXPECT_GT(d.differing, least[i - 1]) << levels[i - 1] << " and " << levels[i];
        EXPECT_GT(d.mean_abs, 0.01) << levels[i - 1] << " and " << levels[i] << " look the same";
    }
}

}  // namespace
