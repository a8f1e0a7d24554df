// The yard's residents in the real game: ten minutes headless with the player up in the flat,
// and the player's actions through the script command "town_input".
#include <gtest/gtest.h>

#include "engine/io/json.h"
#include "support/game_run.h"

using engine::json;
namespace js = engine::js;

TEST(TownScenario, ten_minutes_with_the_player_in_the_flat) {
    test_support::GameRun run("town_ten_minutes");
    json script = json::array({{{"t", 1.0}, {"cmd", "teleport"}, {"pos", {10.0, 6.0, -21.0}}}});
    auto last = run.play(script, 600.0);
    ASSERT_TRUE(last);
    const json& town = js::obj(*last, "town");
    EXPECT_GT(js::num(town, "t"), 599.0);
    EXPECT_EQ(js::str(town, "aggro"), "medium");
    EXPECT_TRUE(js::boolean(town, "fines"));
    const json& npcs = js::arr(town, "npcs");
    ASSERT_EQ(npcs.size(), 8u);
    for (const json& r : npcs) {
        SCOPED_TRACE(js::str(r, "type"));
        EXPECT_TRUE(js::boolean(r, "alive"));
        EXPECT_GE(js::integer(r, "rounds"), 2);
        EXPECT_DOUBLE_EQ(js::num(r, "anger", -1.0), 0.0);
    }
    EXPECT_TRUE(js::obj(town, "dog").contains("pos"));
}

TEST(TownScenario, town_input_acts_as_the_player) {
    test_support::GameRun run("town_input");
    json script = json::array({
        {{"t", 2.0}, {"cmd", "town_input"}, {"m", 5}},
        {{"t", 2.0}, {"cmd", "town_input"}, {"m", {{"k", "hit"}, {"n", 99}}}},
        {{"t", 2.0},
         {"cmd", "town_input"},
         {"m", {{"k", "hit"}, {"n", 5}, {"kind", "fist"}, {"dir", {"x", 0}}}}},
        {{"t", 2.1}, {"cmd", "dump"}, {"file", "hit.json"}},
    });
    ASSERT_TRUE(run.play(script, 2.5));
    const json doc = run.at("hit.json");
    const json& town = js::obj(doc, "town");
    bool hit = false;
    for (const json& e : js::arr(town, "events"))
        if (js::str(e, "k") == "hit" && js::integer(e, "n", -1) == 5)
            hit = js::str(e, "by") == "me" && js::str(e, "sev") == "fist";
    EXPECT_TRUE(hit);
    const json& muzhik = js::arr(town, "npcs")[5];
    EXPECT_DOUBLE_EQ(js::num(js::obj(muzhik, "angerBy"), "me"), 17.5);
    EXPECT_DOUBLE_EQ(js::num(muzhik, "hp"), 113.0);
}
