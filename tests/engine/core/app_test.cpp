/*
 * Runs whole App instances from made-up command lines and checks exit codes, step counts, log text
 * and written files. Each test makes a temporary user folder, passes it through args_with(), calls
 * run() and removes the folder at the end. Script times can be checked exactly because the
 * simulation advances in fixed steps, 60 to the second.
 */
#include "engine/core/app.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/window.h"
#include "support/gl_leaks.h"
#include "support/image_compare.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

Args args_with(const fs::path& user, std::vector<std::string> extra) {
    extra.push_back("--user-dir=" + user.string());
    return Args(extra);
}

}  // namespace

TEST(App, headless_quit_after_counts_fixed_steps_in_every_state) {
    auto dir = test_support::temp_dir("app");
    // 60 s at 60 steps per second gives the 3600 steps expected below.
    App app(args_with(dir, {"--headless", "--quit-after=60", "--seed=1"}));
    int steps_seen = 0;
    app.fixed_step_done.connect(nullptr, [&](double) { ++steps_seen; });
    app.tree().set_paused(true);  // the engine clock runs on while the game is paused
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.steps(), 3600u);
    EXPECT_EQ(steps_seen, 3600);
    EXPECT_DOUBLE_EQ(app.sim_time(), 60.0);
    EXPECT_EQ(app.window(), nullptr);
    fs::remove_all(dir);
}

TEST(App, script_commands_run_at_their_time_and_unknown_ones_are_skipped) {
    auto dir = test_support::temp_dir("app_script");
    fs::path script = dir / "s.json";
    fs::path dump = dir / "d.json";
    save_json_file(script, json::array({
                               {{"t", 0.5}, {"cmd", "teleport"}, {"pos", {1, 2, 3}}},
                               {{"t", 0.5}, {"cmd", "fly"}},
                               {{"t", 1.0}, {"cmd", "dump"}, {"file", dump.string()}},
                               {{"t", 1.5}, {"key", "KeyW"}, {"down", true}},
                               {{"t", 2.0}, {"cmd", "quit"}},
                           }));
    // The quit command at 2 s should end the run; --quit-after=10 is a backstop that would show as
    // 600 steps instead of 120.
    App app(args_with(dir, {"--headless", "--input-script=" + script.string(), "--quit-after=10"}));
    std::vector<std::pair<uint64_t, std::string>> seen;
    app.register_command("teleport", [&](const json&) {
        seen.push_back({app.steps(), "teleport"});
        return false;  // nothing to teleport yet: logged and skipped
    });
    app.input_event.connect(nullptr, [&](const InputEvent& e) {
        if (e.code == "KeyW") seen.push_back({app.steps(), "KeyW"});
    });
    LogCapture cap;
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.steps(), 120u);  // quit at 2 s
    ASSERT_EQ(seen.size(), 2u);
    // Script times map to completed steps: 0.5 s * 60 = 30 and 1.5 s * 60 = 90. The dump taken at
    // 1 s holds 60 for the same reason.
    EXPECT_EQ(seen[0], (std::pair<uint64_t, std::string>{30, "teleport"}));
    EXPECT_EQ(seen[1], (std::pair<uint64_t, std::string>{90, "KeyW"}));
    EXPECT_TRUE(cap.contains("cannot run now"));
    // An unregistered command costs only its own entry; the later dump, key and quit still run.
    EXPECT_TRUE(cap.contains("unknown command 'fly'"));
    auto d = load_json_file(dump);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(js::integer(js::obj(*d, "engine"), "steps"), 60);
    fs::remove_all(dir);
}

TEST(App, unreadable_input_script_exits_with_code_2) {
    auto dir = test_support::temp_dir("app_bad");
    LogCapture cap;
    // No quit time is given, so run() has to return on its own when the script cannot be loaded.
    App app(args_with(dir, {"--headless", "--input-script=/nonexistent/x.json"}));
    EXPECT_EQ(app.run(), 2);
    EXPECT_TRUE(cap.contains("/nonexistent/x.json"));
    fs::remove_all(dir);
}

TEST(App, hostile_command_lines_end_with_a_message_and_a_failing_code) {
    auto dir = test_support::temp_dir("app_hostile");
    fs::create_directories(dir / "a_folder");
    struct Case {
        std::string arg;
        int code;
        const char* says;
    } cases[] = {
        // A quit time that cannot be read would run a headless game for ever.
        {"--quit-after=-5", 2, "--quit-after: '-5'"},
        {"--quit-after=nan", 2, "--quit-after: 'nan'"},
        {"--quit-after=5s", 2, "--quit-after: '5s'"},
        {"--quit-after=", 2, "--quit-after: ''"},
        {"--dump-state=" + (dir / "a_folder").string(), 3, "cannot write the state dump"},
        {"--dump-state=" + (dir / "none" / "x.json").string() + "/", 3,
         "cannot write the state dump"},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        std::vector<std::string> args = {"--headless", c.arg};
        // The dump cases need a readable quit time to finish at all; the quit-time cases already
        // carry their own argument.
        if (c.arg.rfind("--quit-after", 0) != 0) args.push_back("--quit-after=0.05");
        App app(args_with(dir, args));
        EXPECT_EQ(app.run(), c.code) << c.arg;
        EXPECT_TRUE(cap.contains(c.says)) << c.arg << "\n" << cap.text();
    }
    fs::remove_all(dir);
}

TEST(App, screenshot_is_refused_when_headless) {
    auto dir = test_support::temp_dir("app_shot");
    LogCapture cap;
    App app(args_with(
        dir, {"--headless", "--quit-after=0.1", "--screenshot=" + (dir / "x.png").string()}));
    // Refusing the screenshot is logged but does not fail the run, so the code stays 0.
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    EXPECT_EQ(cap.count("--screenshot needs"), 1);
    fs::remove_all(dir);
}

TEST(App, offscreen_draw_matches_its_golden_image) {
    // Declared before app and so destroyed after it: the scope still exists while the app's
    // destructor runs.
    test_support::GlLeakScope gl_leaks;
    auto dir = test_support::temp_dir("app_gl");
    fs::path shot = dir / "shot.png";
    App app(args_with(
        dir, {"--offscreen", "--size=320x180", "--quit-after=1", "--screenshot=" + shot.string()}));
    // init() is called ahead of run() so that the window can be looked at first. It may succeed
    // without a GL context, and the null window is then the sign to skip.
    ASSERT_TRUE(app.init());
    if (!app.window()) GTEST_SKIP() << "no GL context here";
    EXPECT_EQ(app.run(), 0);
    auto img = render::load_png(shot);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 320);
    EXPECT_EQ(img->height, 180);
    // An empty string means the images match; otherwise it is the text shown on failure.
    std::string err = test_support::check_golden(
        *img, fs::path(VALMORA_SOURCE_DIR) / "tests/golden/demo_draw.png");
    EXPECT_TRUE(err.empty()) << err;
    fs::remove_all(dir);
}
