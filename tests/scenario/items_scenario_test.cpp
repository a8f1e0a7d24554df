// The real game driven by an input script: the carpet from the truck is put down in the hall,
// settles flat on the floor, counts for the carpet task, rolls up into the player's hands and
// is laid again, each step confirmed by the state dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/io/json.h"
#include "support/game_run.h"
#include "support/image_compare.h"

namespace fs = std::filesystem;
namespace js = engine::js;
using engine::json;

namespace {

using test_support::GameRun;

json dump(double t, const std::string& name) {
    return {{"t", t}, {"cmd", "dump"}, {"file", name}};
}

void press_e(json& script, double t) {
    script.push_back({{"t", t}, {"key", "KeyE"}, {"down", true}});
    script.push_back({{"t", t + 0.1}, {"key", "KeyE"}, {"down", false}});
}

int carpet_props(const json& dump) {
    int n = 0;
    for (const json& p : js::arr(dump, "props")) n += js::str(p, "def") == "carpet";
    return n;
}

bool task_done(const json& dump, const std::string& id) {
    for (const json& t : js::arr(dump, "tasks"))
        if (js::str(t, "id") == id) return js::boolean(t, "done");
    return false;
}

}  // namespace

TEST(ItemsScenario, the_carpet_laid_in_the_hall_settles_rolls_up_and_is_laid_again) {
    GameRun run("items_scenario");
    // The player stands in the hall facing +x; the rolled carpet from the truck is brought in
    // front of him and taken in his hands, then put down with E.
    json script = json::array({
        {{"t", 1.0},
         {"cmd", "teleport"},
         {"pos", {10.0, 6.0, -21.5}},
         {"yaw_deg", -90},
         {"pitch_deg", -30}},
        {{"t", 1.2}, {"cmd", "prop_move"}, {"def", "carpet"}, {"pos", {11.0, 6.5, -21.5}}},
        {{"t", 1.4}, {"cmd", "prop_hold"}, {"def", "carpet"}},
        dump(1.9, "held.json"),
    });
    press_e(script, 2.0);
    script.push_back(dump(2.3, "laid.json"));
    script.push_back(dump(6.5, "settled.json"));
    // Looking down at the laid carpet, E rolls it up into the hands; E again lays it anew.
    script.push_back({{"t", 6.6}, {"cmd", "look"}, {"pitch_deg", -50}});
    script.push_back(dump(6.9, "aim.json"));
    press_e(script, 7.0);
    script.push_back(dump(7.5, "rolled.json"));
    press_e(script, 7.8);
    ASSERT_TRUE(run.play(script, 8.4));

    auto held = run.load("held.json"), laid = run.load("laid.json"),
         settled = run.load("settled.json"), aim = run.load("aim.json"),
         rolled = run.load("rolled.json"), last = run.load("last.json");
    ASSERT_TRUE(held && laid && settled && aim && rolled && last);
    ASSERT_FALSE(js::obj(*held, "player")["held"].is_null()) << "the carpet was not taken";
    EXPECT_EQ(js::str(js::arr(js::obj(*held, "player"), "prompts")[0], "t"), "Расстелить ковёр");

    // Laid: the prop is gone and the cloth is the world's carpet, in the hall, still moving.
    EXPECT_EQ(carpet_props(*laid), 0);
    EXPECT_EQ(js::str(js::obj(*laid, "world_keys"), "carpet"), "carpet_cloth");
    const json& c = js::obj(*laid, "carpet");
    EXPECT_EQ(js::str(c, "room"), "hall");
    EXPECT_TRUE(js::boolean(c, "active"));
    EXPECT_NEAR(js::as_num(js::arr(c, "center")[1]), 6.0, 0.01);  // on the hall's floor

    // Settled within its time: still, flat on the floor, and the carpet task is done.
    const json& s = js::obj(*settled, "carpet");
    EXPECT_FALSE(js::boolean(s, "active"));
    EXPECT_GE(js::num(s, "lowest"), js::num(s, "floor") - 1e-4);
    EXPECT_FALSE(js::boolean(s, "charred"));
    EXPECT_TRUE(task_done(*settled, "carpet"));

    EXPECT_EQ(js::str(js::arr(js::obj(*aim, "player"), "prompts")[0], "t"), "Свернуть ковёр");
    EXPECT_TRUE(js::get(*rolled, "carpet").is_null());
    EXPECT_EQ(carpet_props(*rolled), 1);
    EXPECT_FALSE(js::obj(*rolled, "player")["held"].is_null());

    // Laid again: one carpet, the new one.
    EXPECT_EQ(carpet_props(*last), 0);
    EXPECT_EQ(js::str(js::obj(*last, "world_keys"), "carpet"), "carpet_cloth");
    EXPECT_EQ(js::str(js::obj(*last, "carpet"), "room"), "hall");
}
