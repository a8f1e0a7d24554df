// The music against the real game: "main" plays through the day, the day's ending plays its
// track a little later, and the radio prop takes the place of the main music while it is on.
#include <gtest/gtest.h>

#include "engine/io/json.h"
#include "support/game_run.h"

using engine::json;
namespace js = engine::js;

namespace {

// Drives the game with timed scripts and reads the "music" object from dumps taken just before and
// after each change. From play the tests need just its success, as the checks use the named dumps.
// The fallback given to the boolean reads is the answer that fails the check, so a missing key
// cannot pass for a good state.
json dump(double t, const char* file) {
    return json{{"t", t}, {"cmd", "dump"}, {"file", file}};
}

}  // namespace

TEST(MusicScenario, main_plays_and_the_ending_brings_its_track_later) {
    struct Case {
        const char* ending;
        const char* track;
        double delay;
    };
    // The two dumps bracket the delay. For "perfect" the day ends at 3.5 and the track is due at
    // 6.7, with dumps at 6.2 and 7.3; for "fail" it is due at 6.1, with dumps at 5.6 and 6.7.
    // Changing a delay in the game means changing it here.
    for (const Case& c : {Case{"perfect", "win", 3.2}, Case{"fail", "sad", 2.6}}) {
        SCOPED_TRACE(c.ending);
        test_support::GameRun run(std::string("music_") + c.ending);
        json script = json::array({
            dump(3.0, "day.json"),
            {{"t", 3.5}, {"cmd", "end_day"}, {"ending", c.ending}},
            dump(3.5 + c.delay - 0.5, "sting.json"),
            dump(3.5 + c.delay + 0.6, "after.json"),
        });
        ASSERT_TRUE(run.play(script, 3.5 + c.delay + 1.0));
        json day = js::obj(run.at("day.json"), "music");
        EXPECT_EQ(js::str(day, "track", ""), "main");
        EXPECT_TRUE(js::boolean(day, "playing", false));
        json sting = js::obj(run.at("sting.json"), "music");
        // In the gap the main music has already stopped and the ending's track is still waiting.
        EXPECT_FALSE(js::boolean(sting, "playing", true));
        EXPECT_TRUE(js::boolean(sting, "ending_pending", false));
        json after = js::obj(run.at("after.json"), "music");
        EXPECT_EQ(js::str(after, "track", ""), c.track);
        EXPECT_FALSE(js::boolean(after, "ending_pending", true));
    }
}

TEST(MusicScenario, the_radio_prop_stops_main_and_plays_lofi_until_switched_off) {
    test_support::GameRun run("music_radio");
    auto key = [](double t, bool down) { return json{{"t", t}, {"key", "KeyR"}, {"down", down}}; };
    // The radio is put one metre in front of the player, and the view is turned to it before
    // either press of R. Both later dumps come 0.9 s after the key is released, which leaves the
    // music time to change over.
    json script = json::array({
        {{"t", 1.0},
         {"cmd", "teleport"},
         {"pos", {6.0, 0.05, -8.0}},
         {"yaw_deg", 0},
         {"pitch_deg", 0}},
        {{"t", 1.2}, {"cmd", "prop_move"}, {"def", "radio"}, {"pos", {6.0, 0.2, -9.0}}},
        {{"t", 2.0}, {"cmd", "look"}, {"at", {6.0, 0.1, -9.0}}},
        dump(2.3, "before.json"),
        key(2.5, true),
        key(2.6, false),
        dump(3.5, "on.json"),
        {{"t", 3.6}, {"cmd", "look"}, {"at", {6.0, 0.1, -9.0}}},
        key(3.8, true),
        key(3.9, false),
        dump(4.8, "off.json"),
    });
    ASSERT_TRUE(run.play(script, 5.0));
    json before = js::obj(run.at("before.json"), "music");
    EXPECT_EQ(js::str(before, "track", ""), "main");
    json on = js::obj(run.at("on.json"), "music");
    EXPECT_FALSE(js::boolean(on, "playing", true));
    // The radio's sound is listed under speakers, apart from the main track, and the comparison
    // allows no second entry.
    EXPECT_EQ(js::arr(on, "speakers"), json::array({"lofi"}));
    json off = js::obj(run.at("off.json"), "music");
    // Switching off has to do both things: bring main back and empty the speakers list.
    EXPECT_EQ(js::str(off, "track", ""), "main");
    EXPECT_TRUE(js::boolean(off, "playing", false));
    EXPECT_TRUE(js::arr(off, "speakers").empty());
}
