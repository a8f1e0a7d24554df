// The lawn against the real game: its grass row and the density settings, a run across the
// west lawn that leaves a trail which clears, the ground queries, falling leaves and a
// whirlwind.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/io/json.h"
#include "support/game_run.h"

namespace {

using engine::json;
namespace js = engine::js;
using test_support::GameRun;

// Runs the real game on timed scripts and compares the "lawn" and "player" parts of its dumps with
// expected values. The helpers build single events, and a dump is read back through run.at under
// the name it was given. One test follows a single run through several moments, so the order of
// its times matters. The other starts a new game for each density value, with the settings file
// written beforehand.
json key(double t, const char* code, bool down) {
    return {{"t", t}, {"key", code}, {"down", down}};
}
json dump(double t, const char* file) {
    return {{"t", t}, {"cmd", "dump"}, {"file", file}};
}

TEST(LawnScenario, a_run_across_the_west_lawn_leaves_a_trail_that_clears_and_leaves_fall) {
    GameRun run("lawn_run");
    // The dump at 3.5 is taken before the teleport at 3.7, so it still shows the player on the
    // west lawn. The last dump comes 9.7 s after the keys are released, which is the time the
    // trail has to clear.
    const json script = json::array({
        {{"t", 0.5}, {"cmd", "lawn_query"}, {"pos", {-20.0, 14.0}}},
        {{"t", 0.5}, {"cmd", "lawn_query"}, {"pos", {-46.0, 0.0}}},
        {{"t", 0.5}, {"cmd", "lawn_query"}, {"pos", {-22.0, 7.0}}},
        {{"t", 1.0},
         {"cmd", "teleport"},
         {"pos", {-28.0, 0.05, 14.0}},
         {"yaw_deg", -90},
         {"pitch_deg", 0}},
        key(1.5, "ShiftLeft", true),
        key(1.5, "KeyW", true),
        key(3.3, "KeyW", false),
        key(3.3, "ShiftLeft", false),
        dump(3.5, "ran.json"),
        {{"t", 3.7},
         {"cmd", "teleport"},
         {"pos", {-22.0, 0.05, 7.0}},
         {"yaw_deg", 0},
         {"pitch_deg", 0}},
        dump(3.9, "mud.json"),
        {{"t", 4.0}, {"cmd", "whirl"}, {"pos", {-24.0, 16.0}}},
        dump(5.0, "whirl.json"),
        dump(13.0, "cleared.json"),
    });
    auto last = run.play(script, 13.5);
    ASSERT_TRUE(last);
    const json lawn = js::obj(*last, "lawn");
    ASSERT_TRUE(js::boolean(lawn, "built"));
    // This test writes no settings, so medium is what the game picks by itself.
    const json cfg = js::obj(lawn, "cfg");
    EXPECT_EQ(js::str(cfg, "name"), "medium");
    EXPECT_EQ(js::integer(cfg, "tufts"), 20000);
    EXPECT_EQ(js::integer(cfg, "cards"), 7000);
    EXPECT_EQ(js::integer(cfg, "fall"), 140);

    const json q = js::arr(lawn, "queries");
    // Results are matched to the three lawn_query events by position, so reordering those events
    // means reordering the checks below. The third point, (-22, 7), is also where the player is
    // put for mud.json.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(js::str(q[0], "surface"), "grass");
    EXPECT_EQ(js::integer(q[0], "kind"), 0);
    EXPECT_EQ(js::integer(q[1], "kind"), 1);  // the border counts as outside
    EXPECT_NEAR(js::num(q[1], "ground_y"), -0.015, 1e-6);
    EXPECT_EQ(js::str(q[2], "surface"), "mud");

    const json ran = run.at("ran.json");
    const json trail = js::obj(js::obj(ran, "lawn"), "trample");
    EXPECT_GT(js::integer(trail, "active"), 40);
    EXPECT_GT(js::num(trail, "largest"), 0.7);
    EXPECT_GT(js::integer(trail, "uploads"), 0);
    const json pushers = js::arr(js::obj(ran, "lawn"), "pushers");
    ASSERT_EQ(pushers.size(), 6u);
    EXPECT_LT(js::as_num(pushers[0][0]), -18.0);  // the player, well along the lawn
    EXPECT_GT(js::as_num(pushers[0][3]), 0.5);
    EXPECT_EQ(js::str(js::obj(ran, "player"), "surface"), "grass");

    // Under the swing the ground is worn to mud, and the player's steps sound of it.
    EXPECT_EQ(js::str(js::obj(run.at("mud.json"), "player"), "surface"), "mud");

    // Taken by value, so the leaves do not depend on how long the document from run.at lives.
    const json leaves = js::obj(js::obj(run.at("whirl.json"), "lawn"), "leaves");
    EXPECT_FALSE(js::get(leaves, "whirlwind").is_null());
    EXPECT_GT(js::integer(leaves, "whirl"), 10);

    const json cleared = js::obj(run.at("cleared.json"), "lawn");
    // Exactly zero is expected, though the player is still in the world, standing at the spot
    // under the swing.
    EXPECT_EQ(js::integer(js::obj(cleared, "trample"), "active"), 0);
    const json fallen = js::obj(cleared, "leaves");
    // Leaves in the air and on the ground are added up, so the check does not hang on how many
    // have landed by 13.0.
    EXPECT_GT(js::integer(fallen, "fall") + js::integer(fallen, "land"), 20);
}

TEST(LawnScenario, the_grass_density_setting_gives_its_counts) {
    const struct {
        const char* value;
        bool visible;
        int tufts, cards;
        double d;
    } cases[] = {{"off", false, 0, 0, 1.0},
                 {"low", true, 10000, 3500, 1.0},
                 {"high", true, 20000, 7000, 1.25}};
    for (auto c : cases) {
        GameRun run(std::string("lawn_density_") + c.value);
        // An ofstream does not create missing folders, so the user folder is made first.
        std::filesystem::create_directories(run.dir / "user");
        // The temporary stream closes at the end of this statement, so the settings are on disk
        // before play starts the game. For the first case the file holds {"grassDensity":"off"}.
        std::ofstream(run.dir / "user" / "settings.json") << json{{"grassDensity", c.value}}.dump();
        auto last = run.play(json::array(), 1.0);
        ASSERT_TRUE(last) << c.value;
        const json lawn = js::obj(*last, "lawn");
        const json layers = js::arr(lawn, "layers");
        // Layer 0 is compared with tufts and layer 1 with cards, so the order of the layers
        // matters here.
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_EQ(js::boolean(layers[0], "visible"), c.visible) << c.value;
        EXPECT_EQ(js::integer(layers[0], "drawn"), c.tufts) << c.value;
        EXPECT_EQ(js::integer(layers[1], "drawn"), c.cards) << c.value;
        EXPECT_DOUBLE_EQ(js::num(lawn, "D"), c.d) << c.value;
    }
}

}  // namespace
