// A sash window against the real game: punched until it shatters (cutting the hand), then
// climbed out of with Space.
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

}  // namespace

// Writes a timed input script, runs the game binary on it once, and judges the run from two state
// dumps. The script's own dump catches the window after the punches but before Space; the one
// written at exit shows the result of the climb. The entry times therefore carry the test: each
// check depends on which side of the Space press its dump falls.
TEST(WindowClimb, punched_to_pieces_the_hall_window_lets_the_player_climb_out) {
    auto dir = test_support::temp_dir("window_climb");
    fs::path script = dir / "s.json", out = dir / "end.json", broken = dir / "broken.json";
    json s = json::array();
    // Facing the hall's street window from inside, a metre from the glass.
    s.push_back({{"t", 2.5},
                 {"cmd", "teleport"},
                 {"pos", {7.9, 6.05, -19.1}},
                 {"yaw_deg", 180},
                 {"pitch_deg", -6}});
    for (double t : {3.0, 3.6, 4.3, 4.9}) {  // right-button taps are punches
        s.push_back({{"t", t}, {"button", "right"}, {"down", true}});
        s.push_back({{"t", t + 0.05}, {"button", "right"}, {"down", false}});
    }
    // Taken after the last punch is released at 4.95 and before Space at 5.6, so the climb prompt
    // is still on offer.
    s.push_back({{"t", 5.5}, {"cmd", "dump"}, {"file", broken.string()}});
    s.push_back({{"t", 5.6}, {"key", "Space"}, {"down", true}});
    s.push_back({{"t", 5.65}, {"key", "Space"}, {"down", false}});
    {
        // The inner block closes the stream, so the whole script is on disk before the game
        // process reads it.
        std::ofstream f(script);
        f << s.dump(1);
    }
    ASSERT_EQ(
        run_game("--headless --autostart --noprologue --seed=1 --quit-after=5.8 --input-script=" +
                 script.string() + " --dump-state=" + out.string() +
                 " --user-dir=" + (dir / "user").string()),
        0);
    auto b = engine::load_json_file(broken), e = engine::load_json_file(out);
    // Stops here if either dump failed to load, since both are dereferenced below.
    ASSERT_TRUE(b && e);
    const json& win = js::obj(js::obj(js::obj(*b, "fixtures"), "fx20"), "state");
    EXPECT_TRUE(js::boolean(win, "broken"));
    EXPECT_TRUE(js::boolean(win, "cracked"));
    EXPECT_EQ(js::integer(js::obj(*b, "stats"), "broken"), 1);
    EXPECT_NEAR(js::num(js::obj(*b, "player"), "hp"), 92.0, 1e-6);  // cut by the last blow
    const json& prompts = js::arr(js::obj(*b, "player"), "prompts");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(js::str(prompts[0], "k"), "Space");

    EXPECT_EQ(js::integer(js::obj(*e, "stats"), "climbs"), 1);
    const json& pos = js::arr(js::obj(*e, "player"), "position");
    ASSERT_EQ(pos.size(), 3u);
    // The player started at z = -19.1, so passing -17.65 means at least 1.45 towards +z.
    EXPECT_GT(js::as_num(pos[2]), -18.15 + 0.5);  // outside the wall
    fs::remove_all(dir);
}
