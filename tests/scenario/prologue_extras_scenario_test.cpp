// The drive's extras in the real game: the rain under a station's canopy and on the open
// road, a fill-up at the pump paid from the budget, a cigarette, and the tow of an empty
// truck back to the factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/io/json.h"
#include "game/core/layout.h"
#include "game/props/yard_truck.h"
#include "support/game_run.h"

namespace {

namespace js = engine::js;
using engine::json;
using test_support::GameRun;
constexpr double PI = 3.14159265358979;

// One event is one edge of the key, so a tap takes two calls and the gap between their times is
// how long the key is held.
json key(double t, const char* code, bool down) {
    return {{"t", t}, {"key", code}, {"down", down}};
}

// The yard truck's bed items into the drivable truck's bed, then the driver's door twice:
// the drive begins about three seconds after `t`.
void load_and_drive(json& script, double t) {
    const auto& F = game::L::FACTORY.truck;
    for (const auto& r : game::YardTruck::CARGO) {
        // The item's place is shifted by 7.8 along z and lifted to the bed, and subtracting lx and
        // lz below turns it half a circle to match the drivable truck. An item at r.z = -8.8 gets
        // lz = -1.0 and lands at F.z + 1.0, with its yaw turned by 180 degrees as well.
        const double lx = r.x, ly = 0.95 + r.height + 0.02, lz = r.z + 7.8;
        script.push_back({{"t", t},
                          {"cmd", "prop_move"},
                          {"def", r.id},
                          {"pos", {F.x - lx, ly, F.z - lz}},
                          {"yaw_deg", (r.yaw + PI) * 180 / PI}});
        // The moves are spread out, and the steps after the loop count from the advanced time. Ten
        // items starting at 4.0 leave t at 4.5, so the teleport comes at 5.5 and the second use at
        // 6.7.
        t += 0.05;
    }
    script.push_back({{"t", t + 1.0}, {"cmd", "teleport"}, {"pos", {F.x - 1.5, 0.05, F.z - 1.9}}});
    script.push_back(key(t + 1.4, "KeyE", true));
    script.push_back(key(t + 1.5, "KeyE", false));
    // The ground items stay at the factory: the second use goes all the same.
    script.push_back(key(t + 2.2, "KeyE", true));
    script.push_back(key(t + 2.3, "KeyE", false));
}

json dump(double t, const char* file) {
    return {{"t", t}, {"cmd", "dump"}, {"file", file}};
}

// The reference points into the argument. A caller that passes a temporary has to copy the result
// in the same statement, as the tests below do.
const json& extras(const json& state) {
    return js::obj(js::obj(state, "prologue"), "extras");
}

TEST(PrologueExtrasScenario, rain_stops_under_the_canopy_and_the_pump_sells_litres) {
    GameRun run("prologue_extras_pump");
    json script = {{{"t", 0.1}, {"cmd", "setting"}, {"key", "prologueWeather"}, {"value", "rain"}},
                   key(0.3, "Space", true),
                   key(2.8, "Space", false)};
    load_and_drive(script, 4.0);
    // The first station's first pump: 4 m before the station's mark, its spot at lat 8.
    script.push_back({{"t", 8}, {"cmd", "truck_place"}, {"s", 900}, {"lat", 1.75}, {"v", 0}});
    script.push_back(dump(8.5, "open.json"));
    script.push_back({{"t", 9}, {"cmd", "prologue_set"}, {"fuel", 0.5}, {"cigs", 3}});
    // 0.3 * 1845.3188 - 4 puts the truck at s = 549.6, standing still, which the pump needs here.
    script.push_back(
        {{"t", 9}, {"cmd", "truck_place"}, {"s", 0.3 * 1845.3188 - 4}, {"lat", 8.0}, {"v", 0}});
    script.push_back(dump(9.5, "canopy.json"));
    script.push_back(key(10, "KeyE", true));
    script.push_back(key(10.1, "KeyE", false));
    // Taken just before the second E at 12.1 ends the sale, so the dump still holds the pumping
    // object.
    script.push_back(dump(12.05, "pumping.json"));
    script.push_back(key(12.1, "KeyE", true));
    script.push_back(key(12.2, "KeyE", false));
    script.push_back(key(12.5, "KeyG", true));
    script.push_back(key(12.6, "KeyG", false));
    script.push_back(dump(13, "paid.json"));
    auto last = run.play_prologue(script, 13.2);
    ASSERT_TRUE(last);

    const json open = extras(run.at("open.json"));
    EXPECT_EQ(js::str(open, "weather"), "rain");
    EXPECT_TRUE(js::boolean(open, "rain"));
    EXPECT_TRUE(js::boolean(open, "raining"));
    EXPECT_TRUE(js::boolean(open, "head"));
    EXPECT_NEAR(js::num(open, "grip"), 0.78, 1e-4);
    const json canopy = extras(run.at("canopy.json"));
    EXPECT_FALSE(js::boolean(canopy, "raining", true));
    const json pumping = extras(run.at("pumping.json"));
    ASSERT_TRUE(js::get(pumping, "pumping").is_object());
    EXPECT_EQ(js::integer(js::get(pumping, "pumping"), "pump"), 0);
    const json paid_state = run.at("paid.json");
    const json paid = extras(paid_state);
    EXPECT_TRUE(js::get(paid, "pumping").is_null());
    // Each entry bought stands for one litre. The sale runs for about 2.1 s and its exact end
    // depends on the frame, so 3 or 4 are both accepted and the sums below follow from the count.
    const int litres = int(js::arr(paid, "bought").size());
    EXPECT_GE(litres, 3);
    EXPECT_LE(litres, 4);
    const json& p = js::obj(paid_state, "prologue");
    // With 3 litres the spending is 156, the money left is 1344 and the fuel is 0.5 + 3/40 =
    // 0.575.
    EXPECT_EQ(js::integer(p, "spent"), 52 * litres);
    EXPECT_EQ(js::integer(p, "money"), 1500 - 52 * litres);
    EXPECT_NEAR(js::num(js::obj(p, "truck"), "fuel"), 0.5 + litres / 40.0, 0.01);
    EXPECT_EQ(js::integer(paid, "cigs"), 2);
    const json& ev = js::arr(p, "events");
    EXPECT_NE(std::find(ev.begin(), ev.end(), "prologue.fuel.paid"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "prologue.shop.smoke"), ev.end());
    const json& shown = js::get(paid, "displays");
    ASSERT_TRUE(shown.is_array() && !shown.empty() && shown[0].is_string());
    // Four characters cover one digit and ".00", for example "3.00", which works because the count
    // was held to 3 or 4 above.
    EXPECT_EQ(shown[0].get<std::string>().substr(0, 4), std::to_string(litres) + ".00");
}

TEST(PrologueExtrasScenario, an_empty_tank_held_e_tows_the_truck_to_the_checkpoint) {
    GameRun run("prologue_extras_tow");
    json script = {{{"t", 0.1}, {"cmd", "setting"}, {"key", "prologueWeather"}, {"value", "night"}},
                   key(0.3, "Space", true),
                   key(2.8, "Space", false)};
    load_and_drive(script, 4.0);
    script.push_back({{"t", 8}, {"cmd", "truck_place"}, {"s", 700}, {"lat", 1.75}, {"v", 0}});
    script.push_back({{"t", 8.2}, {"cmd", "prologue_set"}, {"fuel", 0}});
    // E is held for 1.7 s; the tow asks for a hold, unlike the taps used at the doors and the
    // pump.
    script.push_back(key(9, "KeyE", true));
    script.push_back(key(10.7, "KeyE", false));
    script.push_back(dump(12.5, "towed.json"));
    auto last = run.play_prologue(script, 12.7);
    ASSERT_TRUE(last);
    const json towed = run.at("towed.json");
    const json& p = js::obj(towed, "prologue");
    EXPECT_EQ(js::str(js::obj(p, "extras"), "weather"), "night");
    const json& fines = js::arr(p, "fines");
    // Exactly one fine: a hold that called the tow twice would add a second entry here.
    ASSERT_EQ(fines.size(), 1u);
    EXPECT_EQ(js::str(fines[0], "key"), "tow");
    EXPECT_EQ(js::integer(fines[0], "value"), 1000);
    EXPECT_LT(js::num(p, "s_now"), 100.0);  // back at the factory's checkpoint
    const json& truck = js::obj(p, "truck");
    // The tow also leaves some fuel in the tank that the script emptied, so the truck can drive
    // on.
    EXPECT_NEAR(js::num(truck, "fuel"), 0.35, 0.01);
    EXPECT_EQ(js::num(truck, "hp"), 60.0);
}

}  // namespace
