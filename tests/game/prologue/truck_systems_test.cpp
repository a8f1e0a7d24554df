/*
 * Drives the truck's secondary systems (fuel, indicators, lamps, sounds, ticker) through fixed
 * 1/60 s steps and checks what they put out. A test writes speed and steering straight into the
 * drive state, passes switches in as input, and reads the results from public fields or from a
 * sink that records sounds, spoken keys and lamp levels. Nothing here steps the drive model
 * itself, so a speed set by hand stands in for driving.
 */
#include "game/prologue/truck_systems.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "game/prologue/drive_model.h"

namespace {
using game::SystemsInput;
using game::TruckSystems;

constexpr double H = 1.0 / 60.0;

// Samples and spoken keys pile up in order, while loop values and lamp levels keep just the latest
// report. So count() covers the whole life of a rig, and a lamp check sees the last update.
struct Sink : game::TruckSystemsSink {
    std::vector<std::pair<std::string, double>> samples;
    std::map<std::string, double> vol, rate;
    std::vector<std::string> said;
    std::map<std::string, float> lamp;
    void sample(const std::string& id, double v, bool) override { samples.push_back({id, v}); }
    void loop(const std::string& id, double v, double, double r) override {
        vol[id] = v;
        rate[id] = r;
    }
    void say(const std::string& key, const std::string&) override { said.push_back(key); }
    void lamps(const std::map<std::string, float>& e) override { lamp = e; }
    int count(const std::string& id) const {
        int n = 0;
        for (const auto& s : samples) n += s.first == id;
        return n;
    }
};

// The systems are declared last because they are built from the truck, sink and generator above
// them, and members are initialised in declaration order.
struct Rig {
    game::DriveModel truck;
    Sink sink;
    engine::Rng rng{3};
    TruckSystems sys{truck, sink, rng};
    Rig() {
        truck.st.active = true;
        sys.begin();
    }
    // Rounds to whole steps, so 0.1 s is 6 updates and H itself is exactly one.
    void run(const SystemsInput& in, double secs) {
        for (int i = 0; i < int(std::lround(secs / H)); ++i) sys.update(H, in);
    }
};

SystemsInput held(bool thr, bool brk = false) {
    SystemsInput in;
    in.throttle = thr, in.brake = brk;
    return in;
}

TEST(TruckSystems, tank_lasts_by_how_it_is_driven) {
    struct Case {
        float v;
        bool thr;
        double secs;
    } cases[] = {{10, true, 90}, {10, false, 450}, {0, false, 1500}};
    for (const Case& c : cases) {
        Rig r;
        r.truck.st.v = c.v;
        r.run(held(c.thr), c.secs - 1);
        EXPECT_GT(r.sys.fuel, 0.0f) << c.secs;
        // The two runs bracket the moment the tank empties: for the 90 s case there is still fuel
        // at 89 s and none at 90.1 s.
        r.run(held(c.thr), 1.1);
        EXPECT_EQ(r.sys.fuel, 0.0f) << c.secs;
        EXPECT_EQ(r.truck.st.throttle_mul, 0.0f);
    }
}

TEST(TruckSystems, low_fuel_is_said_once_until_refilled) {
    Rig r;
    r.sys.fuel = 0.181f;
    r.truck.st.v = 10;
    r.run(held(true), 10);
    EXPECT_EQ(r.sink.said, std::vector<std::string>{"prologue.fuel.low"});
    r.sys.fuel = 0.25f;  // a refill re-arms it
    // One step at the raised level lets the systems see the refill before the throttle burns it
    // down to a second warning.
    r.run(held(false), H);
    r.run(held(true), 20);
    EXPECT_EQ(r.sink.said.size(), 2u);
}

TEST(TruckSystems, blinkers_click_cancel_after_a_turn_and_hazard_stays) {
    Rig r;
    SystemsInput z;
    z.blink_left = true;
    r.sys.update(H, z);
    EXPECT_EQ(r.sys.blink, "left");
    EXPECT_TRUE(r.sys.bl_on);  // lights in the first step with its click
    EXPECT_EQ(r.sink.count("truck/blinker_on"), 1);
    EXPECT_FLOAT_EQ(r.sink.lamp["blinkL"], 3.0f);
    EXPECT_FLOAT_EQ(r.sink.lamp["blinkR"], 0.0f);
    // Steering out to 0.13 for six steps and back to 0.02 for one is enough to cancel the left
    // indicator.
    r.truck.st.steer = 0.13f;
    r.run({}, 0.1);
    r.truck.st.steer = 0.02f;
    r.run({}, H);
    EXPECT_EQ(r.sys.blink, "");
    r.sys.update(H, z);
    // An input flag counts as a fresh press in each update it is set, so these two adjacent steps
    // toggle twice.
    r.sys.update(H, z);  // pressed twice: on, then off
    EXPECT_EQ(r.sys.blink, "");
    SystemsInput b;
    b.hazard = true;
    r.sys.update(H, b);
    r.truck.st.steer = 0.3f;
    r.run({}, 1.0);
    r.truck.st.steer = 0;
    r.run({}, 1.0);
    EXPECT_EQ(r.sys.blink, "hazard");
    r.sys.update(H, b);
    EXPECT_EQ(r.sys.blink, "");
}

TEST(TruckSystems, lamps_follow_their_table) {
    Rig r;
    SystemsInput l;
    l.lights = true;
    r.sys.update(H, l);
    EXPECT_FLOAT_EQ(r.sink.lamp["head"], 3.2f);
    EXPECT_FLOAT_EQ(r.sink.lamp["beam"], 2.2f);
    EXPECT_FLOAT_EQ(r.sink.lamp["brake"], 0.8f);
    EXPECT_FLOAT_EQ(r.sink.lamp["tail"], 1.6f);
    r.truck.st.v = 5;
    r.sys.update(H, held(false, true));
    EXPECT_FLOAT_EQ(r.sink.lamp["brake"], 3.5f);
    r.truck.st.v = -1;
    r.sys.update(H, {});
    EXPECT_FLOAT_EQ(r.sink.lamp["rev"], 2.5f);
    r.sys.end();
    for (const auto& [k, e] : r.sink.lamp) EXPECT_EQ(e, 0.0f) << k;
}

TEST(TruckSystems, reversing_beeps_at_once_then_every_0_9_s) {
    Rig r;
    r.truck.st.v = -1;
    r.run({}, 2.0);
    EXPECT_EQ(r.sink.count("elec/beep"), 3);  // at 0, 0.9 and 1.8 s
}

TEST(TruckSystems, engine_loops_crossfade_by_engine_speed) {
    auto at800 = TruckSystems::crossfade(TruckSystems::ENG_ON, 800);
    EXPECT_EQ(at800[0], 1.0f);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(at800[i], 0.0f);
    // Halfway between two loops both weigh sqrt(0.5), about 0.707; their squares add up to 1,
    // which keeps the loudness level.
    auto mid = TruckSystems::crossfade(TruckSystems::ENG_ON, 1150);
    EXPECT_NEAR(mid[0], std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(mid[1], std::sqrt(0.5f), 1e-4f);
    auto top = TruckSystems::crossfade(TruckSystems::ENG_OFF, 4700);
    EXPECT_EQ(top[2], 1.0f);
    // Equal power all the way up.
    for (float r = 600; r < 4800; r += 37) {
        auto w = TruckSystems::crossfade(TruckSystems::ENG_ON, r);
        float p = 0;
        for (float x : w) p += x * x;
        EXPECT_NEAR(p, 1.0f, 1e-4f) << r;
    }
}

TEST(TruckSystems, hard_braking_screeches_and_squeals) {
    int squeals = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Rig r;
        r.rng.reseed(seed);
        r.truck.st.v = 25;
        r.sys.update(H, held(false, true));
        ASSERT_EQ(r.sink.samples.back().first, "truck/tyre_screech");
        EXPECT_NEAR(r.sink.samples.back().second, 1.0, 1e-6);
        for (float v = 25; v > 0; v -= 0.3f) {
            r.truck.st.v = v;
            r.sys.update(H, held(false, true));
        }
        squeals += r.sink.count("truck/brake_squeal");
        EXPECT_LE(r.sink.count("truck/tyre_screech"), 1);
    }
    // Whether the brakes squeal depends on the generator, so the total over 40 seeds is held to a
    // range, 21 to 39. Drawing random numbers in another order can shift it.
    EXPECT_GT(squeals, 20);
    EXPECT_LT(squeals, 40);
}

}  // namespace

namespace {

TEST(TruckSystems, ticker_types_holds_clears_and_calls_back_once) {
    Rig r;
    int done = 0;
    r.sys.air_say("📻", std::string(100, 'a'), [&done] { ++done; });
    r.run({}, 2.0);
    EXPECT_EQ(r.sys.ticker, "📻 " + std::string(50, 'a'));
    // Typing runs at 25 characters a second: 50 after 2 s, all 100 after 4 s. The icon in front is
    // not counted.
    r.run({}, 2.0 + H);  // typed after 4 s
    EXPECT_EQ(r.sys.air->shown, 100u);
    r.run({}, 3.9);
    EXPECT_EQ(done, 0);
    r.run({}, 0.2);  // held 4 s: cleared, then called back
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(r.sys.air);
    EXPECT_FALSE(r.sys.ticker_shown);
    // A new text in between replaces one under way; its callback never comes.
    r.sys.air_say("", "первая", [&done] { done += 10; });
    r.run({}, 0.1);
    r.sys.air_say("", "вторая");
    // Ten seconds cover the six letters and the 4 s hold, so a surviving first callback would have
    // shown up as 11.
    r.run({}, 10.0);
    EXPECT_EQ(done, 1);
    r.sys.radio_indicator("📻", "FM 101.2", false);
    EXPECT_EQ(r.sys.radio_text, "OFF");
    EXPECT_FLOAT_EQ(r.sys.indicator_alpha, 0.45f);
}

}  // namespace
