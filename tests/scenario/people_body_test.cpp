// The player's body against the real game: each stance shows its clip at its rate, the jump,
// the punch and the death show as one-shots, the pocketed item rides in the backpack, and the
// death pose holds until the respawn.
#include <gtest/gtest.h>

#include "engine/io/json.h"
#include "support/game_run.h"

using engine::json;
namespace js = engine::js;

namespace {

// The result is a copy, so it stays valid after the dump passed in is gone.
json body_of(const json& dump) {
    return js::obj(js::obj(dump, "player"), "body");
}
json layer(const json& body, const char* name) {
    return js::obj(js::obj(body, "clips"), name);
}
// A layer with no one-shot reads as an empty name, and the checks below use that to prove that
// nothing plays over the layer's clip.
std::string one_shot(const json& body, const char* name) {
    const json l = layer(body, name);
    return js::str(js::obj(l, "one_shot"), "name", "");
}

}  // namespace

TEST(PeopleScenario, the_body_shows_the_stances_actions_backpack_and_death) {
    test_support::GameRun run("people_body");
    ASSERT_TRUE(run.play_file("people_body.json"));

    json stand = body_of(run.at("stand.json"));
    // The default given is the opposite of what is expected, here and in the checks for false
    // further down, so a field absent from the dump fails the test instead of passing it.
    EXPECT_TRUE(js::boolean(stand, "visible", false));
    EXPECT_EQ(js::str(stand, "loco", ""), "idle");
    EXPECT_EQ(js::str(layer(stand, "lower"), "clip", ""), "idle");

    json walk = body_of(run.at("walk.json"));
    EXPECT_EQ(js::str(walk, "loco", ""), "walk");
    // The band is wide, 0.54 to 1.46, while the punch below must match its rate of 1.9 to 1e-6.
    EXPECT_NEAR(js::num(walk, "rate", 0), 1.0, 0.46);
    json run_b = body_of(run.at("run.json"));
    EXPECT_EQ(js::str(run_b, "loco", ""), "run");
    EXPECT_EQ(js::str(layer(run_b, "upper"), "clip", ""), "run");
    EXPECT_EQ(js::str(body_of(run.at("crouch.json")), "loco", ""), "crouch");
    json cw = body_of(run.at("crouch_walk.json"));
    EXPECT_EQ(js::str(cw, "loco", ""), "crouchWalk");
    EXPECT_GE(js::num(cw, "rate", 0), 0.6);

    json jump = body_of(run.at("jump.json"));
    EXPECT_EQ(one_shot(jump, "lower"), "jump");
    json punch = body_of(run.at("punch.json"));
    EXPECT_EQ(one_shot(punch, "upper"), "throw");
    EXPECT_NEAR(js::num(layer(punch, "upper"), "rate", 0), 1.9, 1e-6);
    // The punch belongs to the upper layer alone; a one-shot on the lower one would mean that the
    // legs were taken over too.
    EXPECT_EQ(one_shot(punch, "lower"), "");

    json pocket = body_of(run.at("pocket.json"));
    // Stops the test on an empty backpack, because the next line reads element 0.
    ASSERT_FALSE(js::arr(pocket, "backpack").empty());
    EXPECT_EQ(js::as_str(js::arr(pocket, "backpack")[0]), "roller");
    EXPECT_EQ(js::str(pocket, "emote", ""), "wave");

    json dead_dump = run.at("dead.json");
    EXPECT_TRUE(js::boolean(js::obj(dead_dump, "player"), "dead", false));
    json dead = body_of(dead_dump);
    EXPECT_TRUE(js::boolean(dead, "dead_hold", false));
    EXPECT_EQ(one_shot(dead, "lower"), "die");
    const json dead_lower = layer(dead, "lower");
    EXPECT_TRUE(js::boolean(js::obj(dead_lower, "one_shot"), "hold", false));

    json back = body_of(run.at("respawn.json"));
    EXPECT_FALSE(js::boolean(js::obj(run.at("respawn.json"), "player"), "dead", true));
    // After the respawn both the held pose and the one-shot that carried it must be gone,
    // otherwise the living player would still lie dead.
    EXPECT_FALSE(js::boolean(back, "dead_hold", true));
    EXPECT_EQ(one_shot(back, "lower"), "");
}
