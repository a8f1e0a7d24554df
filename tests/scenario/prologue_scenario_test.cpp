// The prologue in the real game: the flight, the loading at the factory, the drive and the
// hand-over to the day, and the full skip from the load phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <glm/glm.hpp>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/core/layout.h"
#include "game/props/yard_truck.h"
#include "support/game_run.h"
#include "support/truck_load.h"

namespace {

namespace js = engine::js;
using engine::json;
using test_support::GameRun;

using test_support::factory_load_script;

json key(double t, const char* code, bool down) {
    return {{"t", t}, {"key", code}, {"down", down}};
}

// Gives a copy of the first prop with this definition, or a null json when there is none, so the
// caller has to check for an object before reading its fields.
json by_def(const json& state, const std::string& def) {
    for (const json& p : js::arr(state, "props"))
        if (js::str(p, "def") == def) return p;
    return json();
}

TEST(PrologueScenario, untouched_the_flight_then_the_load_with_fifteen_cargo_props) {
    GameRun run("prologue_intro");
    // The dumps at 18.7 and 19.3 bracket the end of the untouched flight: the first must still be
    // in the intro and the second already in the load. The other scripts in this file that wait
    // the flight out start their steps after 19 s for this reason.
    json script = {{{"t", 10}, {"cmd", "dump"}, {"file", "intro.json"}},
                   {{"t", 18.7}, {"cmd", "dump"}, {"file", "leaving.json"}},
                   {{"t", 19.3}, {"cmd", "dump"}, {"file", "load.json"}}};
    auto last = run.play_prologue(script, 19.5);
    ASSERT_TRUE(last);
    const json intro = run.at("intro.json"), leaving = run.at("leaving.json"),
               load = run.at("load.json");
    EXPECT_EQ(js::str(intro, "state"), "cutscene");
    EXPECT_EQ(js::str(js::obj(intro, "prologue"), "phase"), "intro");
    EXPECT_EQ(js::str(js::obj(js::obj(intro, "prologue"), "intro"), "caption"),
              "prologue.intro.l2");
    EXPECT_EQ(js::str(js::obj(leaving, "prologue"), "phase"), "intro");
    // The health panel does not show under the flight's letterbox.
    EXPECT_FALSE(js::boolean(js::obj(js::obj(intro, "ui"), "hud"), "bars", true));
    EXPECT_TRUE(js::boolean(js::obj(js::obj(load, "ui"), "hud"), "bars", false));
    EXPECT_EQ(js::str(load, "state"), "playing");
    const json& p = js::obj(load, "prologue");
    EXPECT_EQ(js::str(p, "phase"), "load");
    EXPECT_EQ(js::integer(p, "cargo_n"), 15);
    EXPECT_EQ(js::integer(p, "cargo_live"), 15);
}

TEST(PrologueScenario, loaded_driven_and_handed_over_the_day_begins_with_the_cargo_in_the_bed) {
    GameRun run("prologue_drive");
    json script = json::array();
    // A tap of E lasting 0.1 s. What it does depends on where the player is and what the player
    // holds, so each call below relies on the teleport or look placed before it.
    auto use = [&](double t) {
        script.push_back(key(t, "KeyE", true));
        script.push_back(key(t + 0.1, "KeyE", false));
    };
    // One box by the keys: taken from the ground, carried into the open bed, put down there.
    const glm::vec3 box(527.8f, 0.24f, 1894.1f);  // "box_kitchen1" at the factory
    const auto& D = game::L::FACTORY.truck;
    // The player stands 1.6 m from the box along z and then looks at its middle, so that the use
    // at 19.6 takes this box and no neighbour.
    script.push_back({{"t", 19.2}, {"cmd", "teleport"}, {"pos", {box.x, 0.05, box.z + 1.6}}});
    script.push_back({{"t", 19.3}, {"cmd", "look"}, {"at", {box.x, box.y, box.z}}});
    use(19.6);
    script.push_back({{"t", 20.0}, {"cmd", "dump"}, {"file", "held.json"}});
    // The truck faces -z, so its bed lies towards +z. The player is put 3.5 m behind the truck's
    // origin at bed height and looks at a point 2.5 m nearer the cab, where the box is to be put
    // down.
    script.push_back({{"t", 20.2}, {"cmd", "teleport"}, {"pos", {D.x, 0.95, D.z + 3.5}}});
    script.push_back({{"t", 20.3}, {"cmd", "look"}, {"at", {D.x, 1.0, D.z + 1.0}}});
    use(20.8);
    // The player leaves the bed before the other items are moved into it from 22 s on.
    script.push_back({{"t", 21.6}, {"cmd", "teleport"}, {"pos", {D.x + 4.8, 0.05, D.z - 5.5}}});
    script.push_back({{"t", 21.8}, {"cmd", "dump"}, {"file", "by_keys.json"}});
    // The rest by moves.
    for (json e : factory_load_script(22))
        if (js::str(e, "def") != "box_kitchen1") script.push_back(e);
    // The driver's door: 1.9 m ahead and 1.5 m to the left of the truck (facing -z).
    const json door = {D.x - 1.5, 0.05, D.z - 1.9};
    // Taken after the moves and before the door is used, so it shows the complete load while the
    // phase has not changed yet.
    script.push_back({{"t", 23.5}, {"cmd", "dump"}, {"file", "loaded.json"}});
    script.push_back({{"t", 24}, {"cmd", "teleport"}, {"pos", door}});
    // With all fifteen items in the bed one use is enough to start the drive; the warning about
    // things left outside does not come in between.
    use(24.5);
    script.push_back({{"t", 25.5}, {"cmd", "dump"}, {"file", "drive.json"}});
    // E in the still truck gets out; E at the driver's door gets back in.
    use(26);
    script.push_back({{"t", 26.5}, {"cmd", "dump"}, {"file", "foot.json"}});
    script.push_back({{"t", 26.7}, {"cmd", "teleport"}, {"pos", door}});
    use(27);
    script.push_back({{"t", 27.5}, {"cmd", "dump"}, {"file", "back_in.json"}});
    // The steering command keeps the truck at lat 1.75 while the held W drives it, so no steering
    // keys are needed.
    script.push_back({{"t", 28}, {"cmd", "truck_steer"}, {"lat", 1.75}});
    script.push_back(key(28, "KeyW", true));
    // Brings the client's call forward. It rings in the dump at 30, the use at 31 answers it
    // because the truck is moving by then, and the dump at 34 finds the talk going on.
    script.push_back({{"t", 28}, {"cmd", "prologue_set"}, {"call_at", 1}});
    script.push_back({{"t", 30}, {"cmd", "dump"}, {"file", "ring.json"}});
    use(31);
    script.push_back({{"t", 34}, {"cmd", "dump"}, {"file", "moving.json"}});
    // Jumps over most of the road. The truck keeps a speed of 14 when W is released, and the 15 s
    // before the dump at 50 leave room for the arrival and the hand-over.
    script.push_back({{"t", 35}, {"cmd", "truck_place"}, {"s", 1800}, {"lat", 1.75}, {"v", 14}});
    script.push_back(key(35.2, "KeyW", false));
    script.push_back({{"t", 50}, {"cmd", "dump"}, {"file", "day.json"}});
    // Ending the day is what puts the report into the final state, which is read through `last` at
    // the end of the test.
    script.push_back({{"t", 51}, {"cmd", "end_day"}, {"ending", "good"}});
    auto last = run.play_prologue(script, 53);
    ASSERT_TRUE(last);

    EXPECT_FALSE(js::get(js::obj(run.at("held.json"), "player"), "held").is_null());
    const json by_keys = run.at("by_keys.json");
    EXPECT_TRUE(js::get(js::obj(by_keys, "player"), "held").is_null());
    // Only the box carried by hand may be in the bed at this moment. It is left out of the
    // scripted moves, so the later count of 15 includes it as placed by the keys.
    EXPECT_EQ(js::arr(js::obj(by_keys, "prologue"), "cargo_bed"), json::array({"box_kitchen1"}));
    const json foot = js::obj(js::obj(run.at("foot.json"), "prologue"), "onfoot");
    EXPECT_TRUE(js::boolean(foot, "active"));
    const json back_in = js::obj(run.at("back_in.json"), "prologue");
    EXPECT_FALSE(js::boolean(js::obj(back_in, "onfoot"), "active", true));
    // Getting out and in again must not change the load: nothing is counted as left behind and all
    // fifteen items still ride.
    EXPECT_EQ(js::integer(back_in, "left_behind"), 0);
    EXPECT_EQ(js::arr(back_in, "riding").size(), 15u);

    const json loaded = js::obj(run.at("loaded.json"), "prologue");
    EXPECT_EQ(js::integer(loaded, "loaded_n"), 15);
    // Guards the call of back() on the next line, which is undefined for an empty array.
    ASSERT_FALSE(js::arr(loaded, "events").empty());
    EXPECT_EQ(js::arr(loaded, "events").back(), "prologue.load.readyHint");
    const json drive = js::obj(run.at("drive.json"), "prologue");
    EXPECT_EQ(js::str(drive, "phase"), "drive");
    EXPECT_EQ(js::arr(drive, "riding").size(), 15u);
    EXPECT_EQ(js::integer(drive, "left_behind"), 0);
    EXPECT_EQ(js::str(js::obj(js::obj(run.at("ring.json"), "prologue"), "call"), "state"), "ring");
    const json moving = js::obj(run.at("moving.json"), "prologue");
    EXPECT_EQ(js::str(js::obj(moving, "call"), "state"), "talk");
    EXPECT_GT(js::num(moving, "s_now"), 5.0);
    EXPECT_GT(js::num(moving, "lat_now"), 0.0);
    EXPECT_FALSE(
        js::str(js::obj(js::obj(run.at("moving.json"), "ui"), "hud"), "drive_status").empty());
    // The road has its traffic from the generated vehicle scene, and a spawned vehicle joins it.
    const json& traffic = js::obj(moving, "traffic");
    EXPECT_EQ(js::integer(traffic, "templates"), 8);
    EXPECT_FALSE(js::arr(traffic, "cars").empty());
    // The number of cars varies during the drive, so the test asks for at least one and at most
    // 12.
    EXPECT_LE(js::arr(traffic, "cars").size(), 12u);
    EXPECT_EQ(js::integer(js::obj(moving, "hazards"), "hazards"), 8);

    const json day = run.at("day.json");
    const json& p = js::obj(day, "prologue");
    EXPECT_EQ(js::str(p, "phase"), "done");
    EXPECT_FALSE(js::boolean(p, "active", true));
    const json& result = js::obj(p, "result");
    EXPECT_EQ(js::integer(result, "delivered"), 15);
    EXPECT_EQ(js::integer(result, "total"), 15);
    // The answer given at 31 s has to survive the hand-over, since the report's second line and
    // its gain come from it.
    EXPECT_TRUE(js::boolean(result, "answered"));
    const json& pos = js::get(js::obj(day, "player"), "position");
    ASSERT_TRUE(pos.is_array());
    // Only x and z are compared with the spawn point; the height is left open.
    EXPECT_NEAR(pos[0].get<double>(), game::L::SPAWN.x, 0.3);
    EXPECT_NEAR(pos[2].get<double>(), game::L::SPAWN.z, 0.3);
    // The sofa rode at the far end of the bed: it lies there in the yard truck too.
    const json sofa = by_def(day, "sofa");
    ASSERT_TRUE(sofa.is_object());
    // The position is now in the yard truck's place, not the factory's, so z is near -8.1.
    // Together with the height above the truck's floor it shows that the sofa lies inside the bed.
    EXPECT_NEAR(sofa["pos"][2].get<double>(), -8.1, 0.4);
    EXPECT_GT(sofa["pos"][1].get<double>(), game::L::TRUCK.floor_y);
    EXPECT_FALSE(js::arr(day, "tasks").empty());

    // The day's report carries the prologue's lines: the delivery and the call.
    const json& report = js::obj(*last, "report");
    // Searching the serialized report finds a line wherever it sits in the structure. The JSON
    // library writes Cyrillic as plain UTF-8 by default, so the literals match as they are.
    const std::string text = report.dump();
    EXPECT_NE(text.find("Доставка вещей: 15 из 15"), std::string::npos) << text;
    EXPECT_NE(text.find("Ответили на звонок клиента"), std::string::npos) << text;
    const json& eval = js::arr(js::obj(day, "prologue"), "eval_lines");
    // The size is asserted first because element 1, the line for the call, is read next.
    ASSERT_EQ(eval.size(), 2u);
    EXPECT_EQ(eval[1]["gain"], 300);
}

TEST(PrologueScenario, f9_held_in_the_load_hands_over_no_result_and_the_ten_bed_items_only) {
    GameRun run("prologue_skip");
    // F9 is held for a full second, at a time when the flight is over and the load has begun;
    // nothing has been put into the bed by then.
    json script = {key(20, "F9", true),
                   key(21, "F9", false),
                   {{"t", 23}, {"cmd", "dump"}, {"file", "day.json"}}};
    ASSERT_TRUE(run.play_prologue(script, 23.5));
    const json day = run.at("day.json");
    const json& p = js::obj(day, "prologue");
    EXPECT_EQ(js::str(p, "phase"), "done");
    // A skipped prologue has no result at all, which differs from a delivery of 0, and so it adds
    // no lines to the day's evaluation.
    EXPECT_TRUE(js::get(p, "result").is_null());
    EXPECT_TRUE(js::arr(p, "eval_lines").empty());
    int yard = 0;
    for (const json& prop : js::arr(day, "props")) {
        const std::string def = js::str(prop, "def");
        // Each match adds 1 to the sum, so a lost item would give 9 and a doubled one 11 instead
        // of 10.
        for (const auto& r : game::YardTruck::CARGO) yard += def == r.id;
        // The items that lay on the ground at the factory must not reach the day, not even one of
        // them.
        for (const auto& r : game::YardTruck::GROUND) EXPECT_NE(def, r.id);
    }
    EXPECT_EQ(yard, 10);
}

// The driver's door refuses an empty bed, warns once about what is left outside, then goes;
// the passenger's side points the other way.
TEST(PrologueScenario, the_cab_door_refuses_an_empty_bed_warns_of_two_left_out_then_drives) {
    GameRun run("prologue_use");
    const auto& D = game::L::FACTORY.truck;
    // The truck faces -z, so its left side is towards -x: the driver's door is at D.x - 1.5 and
    // the passenger's side at D.x + 1.5.
    const json door = {D.x - 1.5, 0.05, D.z - 1.9}, other = {D.x + 1.5, 0.05, D.z - 1.9};
    json script = json::array();
    auto use = [&](double t) {
        script.push_back(key(t, "KeyE", true));
        script.push_back(key(t + 0.1, "KeyE", false));
    };
    script.push_back({{"t", 19.2}, {"cmd", "teleport"}, {"pos", door}});
    // The bed is still empty here, so this use must be refused and the phase must stay at the
    // load.
    use(19.5);
    script.push_back({{"t", 20}, {"cmd", "teleport"}, {"pos", other}});
    // The look goes along +x, away from the cab, so the hint has to come from where the player
    // stands and not from what is looked at.
    script.push_back({{"t", 20.1}, {"cmd", "look"}, {"at", {D.x + 30, 1.0, D.z - 1.9}}});
    use(20.4);
    script.push_back({{"t", 20.8}, {"cmd", "dump"}, {"file", "refused.json"}});
    // Leaving out the vase and the flower gives 15 - 2 = 13 loaded items, enough to pass the
    // empty-bed refusal but not the warning.
    for (json e : factory_load_script(21)) {
        const std::string def = js::str(e, "def");
        if (def != "vase" && def != "flower") script.push_back(e);
    }
    script.push_back({{"t", 22.5}, {"cmd", "teleport"}, {"pos", door}});
    // The first use at the door only warns, and the dump at 23.5 catches the load phase still
    // running. The second use at 25 is taken as consent and starts the drive.
    use(23);
    script.push_back({{"t", 23.5}, {"cmd", "dump"}, {"file", "warned.json"}});
    use(25);
    script.push_back({{"t", 26}, {"cmd", "dump"}, {"file", "drive.json"}});
    ASSERT_TRUE(run.play_prologue(script, 26.5));

    const json refused = js::obj(run.at("refused.json"), "prologue");
    EXPECT_EQ(js::str(refused, "phase"), "load");
    const json& ev = js::arr(refused, "events");
    // Both messages are searched for anywhere in the list, since other events may stand between or
    // after them.
    EXPECT_NE(std::find(ev.begin(), ev.end(), "prologue.load.empty"), ev.end()) << ev.dump();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "prologue.load.otherSide"), ev.end()) << ev.dump();
    const json warned = js::obj(run.at("warned.json"), "prologue");
    EXPECT_EQ(js::str(warned, "phase"), "load");
    EXPECT_EQ(js::integer(warned, "loaded_n"), 13);
    EXPECT_EQ(js::arr(warned, "events").back(), "prologue.load.notAll");
    const json drive = js::obj(run.at("drive.json"), "prologue");
    EXPECT_EQ(js::str(drive, "phase"), "drive");
    // The two items left out and the 13 riding add up to the full fifteen, so none is lost or
    // counted twice.
    EXPECT_EQ(js::integer(drive, "left_behind"), 2);
    EXPECT_EQ(js::arr(drive, "riding").size(), 13u);
}

// On foot at a station's counter in the real game: the number keys buy within the money set
// by the script, and walking off closes the shop.
TEST(PrologueScenario, on_foot_the_shop_sells_by_the_number_keys_within_the_money) {
    GameRun run("prologue_shop");
    const auto& D = game::L::FACTORY.truck;
    const json door = {D.x - 1.5, 0.05, D.z - 1.9};
    json script = json::array();
    auto press = [&](double t, const char* code) {
        script.push_back(key(t, code, true));
        script.push_back(key(t + 0.1, code, false));
    };
    // A single box in the bed is enough for the door to warn instead of refusing, which keeps this
    // script short.
    script.push_back({{"t", 19.5},
                      {"cmd", "prop_move"},
                      {"def", "box_hall1"},
                      {"pos", {D.x, 1.2, D.z + 2.0}},
                      {"yaw_deg", 180}});
    script.push_back({{"t", 20}, {"cmd", "teleport"}, {"pos", door}});
    press(20.5, "KeyE");  // not all in: warned
    press(21, "KeyE");    // goes anyway
    press(22.5, "KeyE");  // out of the still truck
    // The sum is chosen between the prices: 199 for the first article is above it and 150 for the
    // third uses it up exactly. A purchase that needed money to remain would fail here.
    script.push_back({{"t", 23}, {"cmd", "prologue_set"}, {"money", 150}});
    // The first station's counter (the generated data's).
    script.push_back({{"t", 23.2}, {"cmd", "teleport"}, {"pos", {528.3, 0.05, 1327.1}}});
    // This use opens the shop, so it has to come before the number keys.
    press(23.5, "KeyE");
    press(24, "Digit1");    // 199: too dear
    press(24.5, "Digit3");  // 150: the last of the money
    script.push_back({{"t", 25}, {"cmd", "dump"}, {"file", "shop.json"}});
    // 536.0 - 528.3 puts the player 7.7 m from the counter, and the shop has to close without any
    // key.
    script.push_back({{"t", 25.2}, {"cmd", "teleport"}, {"pos", {536.0, 0.05, 1327.1}}});
    script.push_back({{"t", 25.6}, {"cmd", "dump"}, {"file", "left.json"}});
    ASSERT_TRUE(run.play_prologue(script, 26));
    const json shop = js::obj(run.at("shop.json"), "prologue");
    const json& foot = js::obj(shop, "onfoot");
    ASSERT_TRUE(js::boolean(foot, "active"));
    // An open shop is given by its index, which may be 0, and a closed one by -1, as the last dump
    // shows.
    EXPECT_GE(js::integer(foot, "shop_open"), 0);
    EXPECT_EQ(js::integer(shop, "money"), 0);
    // Only the 150 is booked; the refused article leaves no trace in the spending.
    EXPECT_EQ(js::integer(shop, "spent"), 150);
    const json& ev = js::arr(shop, "events");
    EXPECT_NE(std::find(ev.begin(), ev.end(), "prologue.money.none"), ev.end()) << ev.dump();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "prologue.shop.noMoney"), ev.end()) << ev.dump();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "prologue.shop.say.cigs"), ev.end()) << ev.dump();
    EXPECT_NE(js::str(foot, "panel").find("🏪"), std::string::npos);
    const json left = js::obj(js::obj(run.at("left.json"), "prologue"), "onfoot");
    EXPECT_EQ(js::integer(left, "shop_open"), -1);
    EXPECT_NE(js::str(left, "panel").find("🚶"), std::string::npos);
}

// Off the bridge into the river: every riding prop is thrown out, one crash, and the truck is
// back on the road at the checkpoint with health 60.
TEST(PrologueScenario, a_fall_into_the_river_loses_the_cargo_and_respawns_once_at_the_checkpoint) {
    GameRun run("prologue_river");
    const auto& D = game::L::FACTORY.truck;
    // The whole load goes in first, so that the fall has fifteen items to lose, and the later
    // steps are appended to the same script.
    json script = factory_load_script(19.5);
    script.push_back({{"t", 22}, {"cmd", "teleport"}, {"pos", {D.x - 1.5, 0.05, D.z - 1.9}}});
    script.push_back(key(22.5, "KeyE", true));
    script.push_back(key(22.6, "KeyE", false));
    // A lat of 22 is far to the side of the lane at 1.75, so the truck has nothing under it and
    // falls. The dump comes 4 s later, after the respawn.
    script.push_back({{"t", 25}, {"cmd", "truck_place"}, {"s", 930}, {"lat", 22}, {"v", 5}});
    script.push_back({{"t", 29}, {"cmd", "dump"}, {"file", "after.json"}});
    ASSERT_TRUE(run.play_prologue(script, 29.5));
    const json p = js::obj(run.at("after.json"), "prologue");
    EXPECT_EQ(js::integer(p, "lost"), 15);
    EXPECT_TRUE(js::arr(p, "riding").empty());
    const json& truck = js::obj(p, "truck");
    // Comparing the whole array rejects a second crash as well as one of another kind.
    EXPECT_EQ(js::arr(truck, "crashes"), json::array({"river"}));
    EXPECT_DOUBLE_EQ(js::num(truck, "hp"), 60.0);
    // The height shows that the truck is out of the river, and the lat below that it is back in
    // its lane.
    EXPECT_GT(js::get(truck, "pos")[1].get<double>(), -1.0);
    EXPECT_NEAR(js::num(p, "lat_now"), 1.75, 0.5);
    EXPECT_EQ(js::str(js::obj(p, "checkpoint"), "name"), "bridge");
    const json& ev = js::arr(p, "events");
    // Counting instead of searching catches a fall that is handled again on a later frame, which
    // would respawn the truck twice.
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "prologue.drive.respawn"), 1);
}

// A game folder without the prologue's world, or with a factory entry of no item: the game
// names the culprit and goes on (without the prologue, or without that entry).
struct BadPrologue {
    // Used in the name of the temporary folder and as the test's suffix, so it has to be unique
    // and made of letters, digits and underscores.
    const char* name;
    // Gets the copied game folder and damages it in place before the game starts.
    std::function<void(const std::filesystem::path&)> spoil;
    // A piece of text that the game's error output has to contain.
    const char* says;
    const char* phase;  // at 3 s
    int cargo;
};

// GoogleTest finds this through the type's namespace and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const BadPrologue& c, std::ostream* os) {
    *os << c.name;
}

class PrologueBadInput : public ::testing::TestWithParam<BadPrologue> {};

TEST_P(PrologueBadInput, names_the_culprit_and_plays_on) {
    namespace fs = std::filesystem;
    const BadPrologue& c = GetParam();
    const fs::path dir = test_support::temp_dir(std::string("prologue_bad_") + c.name);
    const fs::path game = dir / "game";
    // The damage is done to a full copy, so the real game folder stays whole for the other tests
    // and the two cases do not affect each other.
    fs::copy(VALMORA_GAME_DIR, game, fs::copy_options::recursive);
    c.spoil(game);
    const fs::path dump = dir / "last.json", log = dir / "log.txt";
    // The game runs as a separate process and its error output goes to the log, where the message
    // is looked for. Its exit code must be 0, because bad data may cost the prologue or an entry
    // but not the run.
    const std::string cmd =
        std::string(VALMORA_BIN) +
        " --headless --autostart --seed=1 --quit-after=3 --data-dir=" + game.string() +
        " --user-dir=" + (dir / "user").string() + " --dump-state=" + dump.string() + " 2>" +
        log.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << c.name;
    // A log that cannot be read becomes an empty text, so the search below fails with a normal
    // message.
    const std::string text = engine::read_text_file(log).value_or("");
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    auto state = engine::load_json_file(dump);
    ASSERT_TRUE(state);
    const json& p = js::obj(*state, "prologue");
    EXPECT_EQ(js::str(p, "phase"), c.phase);
    EXPECT_EQ(js::integer(p, "cargo_n"), c.cargo);
    // The conversion to std::string compares the characters; two const char pointers would be
    // compared by address.
    if (std::string(c.phase) == "done") {
        EXPECT_TRUE(js::get(p, "result").is_null());
        EXPECT_FALSE(js::arr(*state, "tasks").empty());  // the day began
    }
    // The folder is kept when a check has failed, so its log and dump can be looked at.
    if (!HasFailure()) fs::remove_all(dir);
}

const BadPrologue BAD[] = {
    {"no_world",
     [](const std::filesystem::path& g) {
         // Without this file the prologue cannot start, so the phase is already done at 3 s and no
         // cargo is counted.
         std::filesystem::remove(g / "assets/world/prologue_world.baked.glb");
     },
     "no prologue world", "done", 0},
    {"cargo_of_no_item",
     [](const std::filesystem::path& g) {
         // The bad entry is added after the real ones. It must be dropped alone: the count stays
         // at 15 instead of 16 and the flight goes on as usual.
         const auto file = g / "data/spawned_props.json";
         json list = engine::load_json_file(file).value_or(json::array());
         list.push_back({{"id", "no_such_thing"},
                         {"pos", {{"x", 530.0}, {"y", 0.3}, {"z", 1900.0}}},
                         {"q", {{"x", 0}, {"y", 0}, {"z", 0}, {"w", 1}}}});
         // A failed assertion here leaves only the lambda, and the test body goes on to run the
         // game. This form also requires the lambda to return void.
         ASSERT_TRUE(engine::save_json_file(file, list));
     },
     "Нет предмета no_such_thing", "intro", 15},
};

// The names replace the default numbers in the test list, so a single case can be picked by a
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, PrologueBadInput, ::testing::ValuesIn(BAD),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
