/*
 * Starts the game headless with different switches and judges each run by its exit code and, in
 * two tests, by the JSON state it dumps on quitting. A test's dumps and user folder lie in its own
 * temporary folder, which is removed on its last line, so a failed ASSERT leaves them behind to
 * look at.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/json.h"
#include "support/image_compare.h"
#include "support/run_game.h"

namespace fs = std::filesystem;

namespace {
using test_support::run_game;
}  // namespace

TEST(HeadlessRun, a_minute_of_engine_time_is_3600_steps) {
    auto dir = test_support::temp_dir("run");
    fs::path dump = dir / "s.json";
    ASSERT_EQ(run_game("--headless --quit-after=60 --dump-state=" + dump.string() +
                       " --user-dir=" + (dir / "user").string()),
              0);
    auto j = engine::load_json_file(dump);
    ASSERT_TRUE(j.has_value());
    // Sixty seconds at 60 steps a second; the match is exact, so one step lost or added fails it.
    EXPECT_EQ(engine::js::integer(engine::js::obj(*j, "engine"), "steps"), 3600);
    fs::remove_all(dir);
}

TEST(HeadlessRun, unreadable_input_script_exits_2_and_bad_values_are_not_fatal) {
    auto dir = test_support::temp_dir("run_bad");
    std::string user = " --user-dir=" + (dir / "user").string();
    EXPECT_EQ(run_game("--headless --input-script=/nonexistent.json" + user), 2);
    // An unparsable seed or size and an unknown switch still end in 0, unlike the script that
    // could not be read.
    EXPECT_EQ(run_game("--headless --quit-after=0.5 --seed=abc --size=huge --bogus" + user), 0);
    fs::remove_all(dir);
}

TEST(HeadlessRun, autostart_plays_the_day_and_without_it_the_menu_waits) {
    auto dir = test_support::temp_dir("run_day");
    std::string user = " --user-dir=" + (dir / "user").string();
    fs::path play = dir / "play.json", menu = dir / "menu.json";
    ASSERT_EQ(run_game("--headless --autostart --noprologue --quit-after=5 --dump-state=" +
                       play.string() + user),
              0);
    ASSERT_EQ(run_game("--headless --quit-after=5 --dump-state=" + menu.string() + user), 0);
    auto p = engine::load_json_file(play), m = engine::load_json_file(menu);
    ASSERT_TRUE(p && m);
    EXPECT_EQ(engine::js::str(*p, "state"), "playing");
    EXPECT_FALSE(engine::js::arr(*p, "tasks").empty());
    EXPECT_GT(engine::js::arr(*p, "props").size(), 10u);  // the yard's props and the cargo
    EXPECT_TRUE(engine::js::obj(*p, "player").contains("position"));
    EXPECT_EQ(engine::js::str(*m, "state"), "menu");
    EXPECT_GT(engine::js::num(*m, "time"), 4.9);  // the world lives behind the menu
    // An exact count, so adding or removing a fixture means changing this number.
    EXPECT_EQ(engine::js::obj(*m, "fixtures").size(), 78u);
    fs::remove_all(dir);
}
