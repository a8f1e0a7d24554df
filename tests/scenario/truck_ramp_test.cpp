// The parked truck in the real game: the loading state at start, the rear doors shut by E
// from the ramp, the cargo gate holding the player off the bed, and the bed open again.
#include <gtest/gtest.h>

#include "engine/io/json.h"
#include "support/game_run.h"

namespace {

using engine::json;
namespace js = engine::js;

const json& truck_of(const json& d) {
    return js::obj(d, "truck");
}
double player_z(const json& d) {
    const json& p = js::arr(js::obj(d, "player"), "position");
    return p.size() == 3 ? js::as_num(p[2]) : 0.0;
}
std::string prompt_of(const json& d) {
    const json& p = js::arr(js::obj(d, "player"), "prompts");
    return p.empty() ? std::string() : js::str(p[0], "t");
}

TEST(TruckRamp, e_on_the_ramp_shuts_the_doors_the_gate_holds_and_e_again_lets_him_on) {
    test_support::GameRun run("truck_ramp");
    auto aim = [](double t) { return json{{"t", t}, {"cmd", "look"}, {"at", {0, 1.5, -11.8}}}; };
    json s = json::array();
    s.push_back({{"t", 2.0}, {"cmd", "teleport"}, {"pos", {0, 0.5, -13.2}}, {"yaw_deg", 180}});
    s.push_back(aim(2.3));
    s.push_back({{"t", 2.5}, {"cmd", "dump"}, {"file", "start.json"}});
    s.push_back({{"t", 2.6}, {"key", "KeyE"}, {"down", true}});
    s.push_back({{"t", 2.65}, {"key", "KeyE"}, {"down", false}});
    s.push_back({{"t", 4.5}, {"cmd", "dump"}, {"file", "shut.json"}});
    s.push_back({{"t", 4.6}, {"key", "KeyW"}, {"down", true}});
    s.push_back({{"t", 6.6}, {"key", "KeyW"}, {"down", false}});
    s.push_back({{"t", 6.7}, {"cmd", "dump"}, {"file", "held.json"}});
    s.push_back(aim(6.8));
    s.push_back({{"t", 7.0}, {"key", "KeyE"}, {"down", true}});
    s.push_back({{"t", 7.05}, {"key", "KeyE"}, {"down", false}});
    s.push_back({{"t", 7.5}, {"key", "KeyW"}, {"down", true}});
    s.push_back({{"t", 9.0}, {"key", "KeyW"}, {"down", false}});
    ASSERT_TRUE(run.play(s, 9.2));
    const json start = run.at("start.json"), shut = run.at("shut.json"), held = run.at("held.json"),
               end = run.at("last.json");

    const json& t0 = truck_of(start);
    EXPECT_TRUE(js::boolean(t0, "model"));
    EXPECT_TRUE(js::boolean(t0, "is_open"));
    EXPECT_TRUE(js::boolean(t0, "ramp"));
    EXPECT_FALSE(js::boolean(t0, "gate", true));
    EXPECT_EQ(prompt_of(start), "Закрыть кузов");

    const json& t1 = truck_of(shut);
    EXPECT_FALSE(js::boolean(t1, "is_open", true));
    EXPECT_FALSE(js::boolean(t1, "ramp", true));
    EXPECT_TRUE(js::boolean(t1, "gate"));
    for (const json& d : js::arr(t1, "rear")) EXPECT_EQ(js::num(d, "angle", -1), 0.0);
    EXPECT_EQ(js::arr(t1, "sounds"), json({"truck/rear_doors", "doorClose"}));
    EXPECT_EQ(prompt_of(shut), "Открыть кузов");

    // Two seconds of walking at the shut doors end before the rear plane.
    EXPECT_LT(player_z(held), -11.62);
    EXPECT_TRUE(js::boolean(truck_of(end), "is_open"));
    EXPECT_GT(player_z(end), -11.0);  // on the bed
}

}  // namespace
