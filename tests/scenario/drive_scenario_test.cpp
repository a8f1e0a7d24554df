// The drive on its bench in the real game (--scene=drivetest): the road and the truck's
// state in the dump, driving over the bridge, the lamps by their keys, a crash into a
// factory hall, and cargo locked into the bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "support/game_run.h"

namespace {
using engine::json;
using test_support::GameRun;
// Arguments passed to each run in this file, so the tests start on the bench scene.
const char* const DRIVE = "--headless --scene=drivetest";

// The "drive" section of a dump the script wrote under that file name; the run must have been
// played first.
json drive_at(const GameRun& run, const char* file) {
    return engine::js::obj(run.at(file), "drive");
}

// KeyW goes down at 0.5 s and is not released, so the truck is still under power at each of the
// three dumps.
TEST(DriveScenario, drives_over_the_bridge_with_the_gears_rising) {
    GameRun run("drive_bridge");
    auto last = run.play(json::parse(R"([
        {"t": 0.3, "cmd": "truck_place", "s": 850, "lat": 1.75, "v": 0},
        {"t": 0.3, "cmd": "truck_steer", "lat": 1.75},
        {"t": 0.5, "key": "KeyW", "down": true},
        {"t": 3.0, "cmd": "dump", "file": "a.json"},
        {"t": 7.0, "cmd": "dump", "file": "b.json"},
        {"t": 15.0, "cmd": "dump", "file": "c.json"}
    ])"),
                         15.5, DRIVE);
    ASSERT_TRUE(last);
    const json road = engine::js::obj(engine::js::obj(*last, "drive"), "road");
    EXPECT_EQ(engine::js::integer(road, "points"), 917);
    EXPECT_NEAR(engine::js::num(road, "total"), 1845.3, 0.05);
    EXPECT_NEAR(engine::js::num(engine::js::obj(road, "S"), "bridge"), 922.7, 0.05);
    // The default is the value that would fail, so a missing key is not mistaken for false. The
    // offroad check below does the same.
    EXPECT_FALSE(engine::js::boolean(road, "exact", true));
    // Each dump needs a higher gear than the one before, and starting from 0 the first must
    // already show at least gear 1.
    int gear = 0;
    for (const char* f : {"a.json", "b.json", "c.json"}) {
        const json t = engine::js::obj(drive_at(run, f), "truck");
        SCOPED_TRACE(f);
        EXPECT_GT(engine::js::integer(t, "gear"), gear);
        gear = int(engine::js::integer(t, "gear"));
        // Within 1 of the steered offset, so lat has to stay between 0.75 and 2.75.
        EXPECT_LT(std::abs(engine::js::num(t, "lat") - 1.75), 1.0);
        EXPECT_EQ(engine::js::num(t, "hp"), 100.0);
        EXPECT_FALSE(engine::js::boolean(t, "offroad", true));
    }
    const json c = engine::js::obj(drive_at(run, "c.json"), "truck");
    // 922.7 + 32 = 954.7, while the truck was placed at 850: it must cover more than 104.7 in the
    // 14.5 s since KeyW went down.
    EXPECT_GT(engine::js::num(c, "s"), 922.7 + 32);  // past the deck's far end
    EXPECT_NEAR(engine::js::get(c, "pos")[1].get<double>(), 0.0,
                0.05);  // the deck is at road height
}

// Each key is let go 0.05 s after it is pressed, and the dumps come later, so the lamps must stay
// on without the key held.
TEST(DriveScenario, keys_light_the_lamps_by_their_table) {
    GameRun run("drive_lamps");
    auto last = run.play(json::parse(R"([
        {"t": 0.5, "key": "KeyL", "down": true}, {"t": 0.55, "key": "KeyL", "down": false},
        {"t": 0.8, "cmd": "dump", "file": "head.json"},
        {"t": 1.0, "key": "KeyZ", "down": true}, {"t": 1.05, "key": "KeyZ", "down": false},
        {"t": 1.2, "cmd": "dump", "file": "left.json"},
        {"t": 1.5, "key": "KeyB", "down": true}, {"t": 1.55, "key": "KeyB", "down": false},
        {"t": 1.7, "cmd": "dump", "file": "hazard.json"}
    ])"),
                         2.0, DRIVE);
    ASSERT_TRUE(last);
    auto lamps = [&](const char* f) {
        return engine::js::obj(engine::js::obj(drive_at(run, f), "systems"), "lamps");
    };
    // Nothing in this script presses a brake key, so the brake value here is the one shown with
    // the headlights on and no braking asked for.
    const json head = lamps("head.json");
    EXPECT_FLOAT_EQ(engine::js::numf(head, "head"), 3.2f);
    EXPECT_FLOAT_EQ(engine::js::numf(head, "brake"), 0.8f);
    EXPECT_FLOAT_EQ(engine::js::numf(head, "tail"), 1.6f);
    EXPECT_FLOAT_EQ(engine::js::numf(head, "marker"), 1.8f);
    EXPECT_FLOAT_EQ(engine::js::numf(head, "fog"), 2.0f);
    EXPECT_FLOAT_EQ(
        engine::js::numf(engine::js::obj(drive_at(run, "head.json"), "systems"), "beam"), 2.2f);
    const json left = lamps("left.json");  // 0.2 s into the cycle: lit
    EXPECT_FLOAT_EQ(engine::js::numf(left, "blinkL"), 3.0f);
    EXPECT_FLOAT_EQ(engine::js::numf(left, "blinkR"), 0.0f);
    const json hz = lamps("hazard.json");
    // The left blinker was started at 1.0 s and not cancelled. Both sides lit and the state
    // "hazard" show that the hazard key took over from it.
    EXPECT_FLOAT_EQ(engine::js::numf(hz, "blinkL"), 3.0f);
    EXPECT_FLOAT_EQ(engine::js::numf(hz, "blinkR"), 3.0f);
    EXPECT_EQ(engine::js::str(engine::js::obj(drive_at(run, "hazard.json"), "systems"), "blink"),
              "hazard");
}

// The truck starts at x = 523 heading for the hall with KeyW held throughout. At a steady 20 m/s
// it would be near x = 567 by the dump at 2.5 s, so the limit of 537 below can hold only if
// something stopped it.
TEST(DriveScenario, twenty_metres_a_second_into_a_factory_hall) {
    GameRun run("drive_hall");
    auto last = run.play(json::parse(R"([
        {"t": 0.3, "cmd": "truck_place", "pos": [523, 0, 1875], "yaw_deg": 90, "v": 20},
        {"t": 0.3, "key": "KeyW", "down": true},
        {"t": 2.5, "cmd": "dump", "file": "hit.json"}
    ])"),
                         3.0, DRIVE);
    ASSERT_TRUE(last);
    const json t = engine::js::obj(drive_at(run, "hit.json"), "truck");
    EXPECT_NEAR(engine::js::num(t, "hp"), 84.4, 1e-3);
    // Compares the whole array: a second crash entry, for instance from bumping the wall again
    // under power, would fail.
    EXPECT_EQ(engine::js::get(t, "crashes"), json::array({"heavy"}));
    EXPECT_LT(engine::js::get(t, "pos")[0].get<double>(), 537.0);  // stopped at the wall
    EXPECT_EQ(engine::js::num(t, "v"), 0.0);
}

// The tank starts at 0.181, just above the 0.18 checked below, so a short drive takes it under.
TEST(DriveScenario, rain_wipers_and_a_low_tank) {
    GameRun run("drive_rain");
    auto last = run.play(json::parse(R"([
        {"t": 0.3, "cmd": "truck_place", "s": 600, "lat": 1.75, "v": 20},
        {"t": 0.3, "cmd": "truck_steer", "lat": 1.75},
        {"t": 0.3, "key": "KeyW", "down": true},
        {"t": 0.3, "cmd": "truck_set", "fuel": 0.181, "raining": true, "hp": -5},
        {"t": 3.3, "cmd": "dump", "file": "wet.json"},
        {"t": 3.4, "key": "KeyV", "down": true}, {"t": 3.45, "key": "KeyV", "down": false},
        {"t": 4.6, "cmd": "dump", "file": "wiped.json"}
    ])"),
                         5.0, DRIVE);
    ASSERT_TRUE(last);
    const json wet = drive_at(run, "wet.json"), wiped = drive_at(run, "wiped.json");
    const double rain = engine::js::num(engine::js::obj(wet, "truck"), "rain");
    // From 0.3 s to 3.3 s is 3 s of rain, which at that rate gives about 0.39, between the two
    // limits.
    EXPECT_GT(rain, 0.3);  // about 0.13 a second at 20 m/s
    EXPECT_LT(rain, 0.45);
    EXPECT_TRUE(engine::js::boolean(engine::js::obj(wiped, "truck"), "wipers", false));
    // The script does not turn the rain off, so the low value has to come from the wipers, 1.2 s
    // after their key went down.
    EXPECT_LT(engine::js::num(engine::js::obj(wiped, "truck"), "rain"), 0.1);
    // The condition stays below 0 until a respawn; the tank's warning beeped once.
    EXPECT_EQ(engine::js::num(engine::js::obj(wet, "truck"), "hp"), -5.0);
    const json shots = engine::js::get(engine::js::obj(wet, "systems"), "shots");
    // Exactly one: a warning repeated while the tank stays low would fail as surely as a missing
    // one.
    EXPECT_EQ(std::count(shots.begin(), shots.end(), json("elec/beep")), 1);
    EXPECT_LT(engine::js::num(engine::js::obj(wet, "systems"), "fuel"), 0.18);
}

// The box's place in the truck's frame (x left, z forward) from a dump.
glm::vec3 in_truck(const json& dump, const std::string& def) {
    // Turns the world offset between box and truck by the heading. At a heading of 90 degrees an
    // offset of (2, 0, 0) gives x = 0 and z = 2, straight ahead. Only the heading is undone, so
    // any pitch or roll of the truck remains in the result. The first prop with the given def is
    // used.
    const json t = engine::js::obj(engine::js::obj(dump, "drive"), "truck");
    const json& tp = engine::js::get(t, "pos");
    const float h = engine::js::numf(t, "heading");
    for (const json& p : engine::js::arr(dump, "props"))
        if (engine::js::str(p, "def") == def) {
            const json& q = engine::js::get(p, "pos");
            const glm::vec3 d(q[0].get<float>() - tp[0].get<float>(),
                              q[1].get<float>() - tp[1].get<float>(),
                              q[2].get<float>() - tp[2].get<float>());
            return {d.x * std::cos(h) - d.z * std::sin(h), d.y,
                    d.x * std::sin(h) + d.z * std::cos(h)};
        }
    // No such prop: the value lies far outside the bed limits checked at the end of the cargo
    // test.
    return glm::vec3(1e9f);
}

// The box gets 1.2 s to come to rest before the lock. The lock dump is listed ahead of truck_place
// at the same time, to record the box where it was locked. KeyS then brakes the truck from 11.6 s
// to 15.0 s, and the unlocking follows half a second later.
TEST(DriveScenario, a_locked_box_rides_in_place_and_lies_loose_when_unlocked) {
    GameRun run("drive_cargo");
    auto last = run.play(json::parse(R"([
        {"t": 0.3, "cmd": "prop_move", "def": "box_hall1", "pos": [522.8, 1.4, 1900.4]},
        {"t": 1.5, "cmd": "truck_lock"},
        {"t": 1.6, "cmd": "dump", "file": "lock.json"},
        {"t": 1.6, "cmd": "truck_place", "s": 300, "lat": 1.75, "v": 10},
        {"t": 1.6, "cmd": "truck_steer", "lat": 1.75},
        {"t": 1.6, "key": "KeyW", "down": true},
        {"t": 11.6, "cmd": "dump", "file": "ride.json"},
        {"t": 11.6, "key": "KeyW", "down": false},
        {"t": 11.6, "key": "KeyS", "down": true},
        {"t": 15.0, "key": "KeyS", "down": false},
        {"t": 15.5, "cmd": "truck_lock", "unlock": true},
        {"t": 18.0, "cmd": "dump", "file": "loose.json"}
    ])"),
                         18.5, DRIVE);
    ASSERT_TRUE(last);
    const json lock = run.at("lock.json"), ride = run.at("ride.json"), loose = run.at("loose.json");
    const json riding =
        engine::js::get(engine::js::obj(engine::js::obj(lock, "drive"), "truck"), "riding");
    // Must hold before riding[0] is read below.
    ASSERT_EQ(riding.size(), 1u);
    EXPECT_EQ(engine::js::str(riding[0], "def"), "box_hall1");
    // The truck has been moved to another stretch of road and driven for 10 s between these dumps,
    // so world positions cannot be compared; places in the truck's frame can.
    const glm::vec3 a = in_truck(lock, "box_hall1"), b = in_truck(ride, "box_hall1");
    EXPECT_LT(glm::length(a - b), 0.05f)
        << a.x << "," << a.y << "," << a.z << " / " << b.x << "," << b.y << "," << b.z;
    // Placed at 10, the truck must have sped up past 15, so the box was held under acceleration
    // and not just at a steady speed.
    EXPECT_GT(engine::js::num(engine::js::obj(engine::js::obj(ride, "drive"), "truck"), "v"), 15.0);
    EXPECT_GT(engine::js::num(engine::js::obj(engine::js::obj(lock, "drive"), "truck"), "payload"),
              0.0);
    // Taken 2.5 s after unlocking, which leaves the box time to settle on the floor.
    const json tl = engine::js::obj(engine::js::obj(loose, "drive"), "truck");
    EXPECT_TRUE(engine::js::get(tl, "riding").empty());
    EXPECT_EQ(engine::js::num(tl, "payload"), 0.0);
    // Loose in the standing truck: resting on its floor, inside the bed.
    const glm::vec3 c = in_truck(loose, "box_hall1");
    // Limits for the box's own position, not its corners: less than 1.08 to either side, from 3.85
    // behind the truck's origin to 0.5 ahead of it. The height check fails a box that fell through
    // the floor or out onto the road.
    EXPECT_LT(std::abs(c.x), 1.08f);
    EXPECT_GT(c.y, 0.9f);
    EXPECT_LT(c.y, 2.0f);
    EXPECT_GT(c.z, -3.85f);
    EXPECT_LT(c.z, 0.5f);
}

}  // namespace
