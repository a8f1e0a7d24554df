// The road hazards on a straight test road: what potholes, bumps and puddles do to the
// truck at a speed, their cooldown, and the cones of the road works.
#include "game/prologue/road_hazards.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/random.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/road.h"

namespace {

using game::HazardRecord;
constexpr double H = 1.0 / 60.0;

struct Fixture {
    engine::Rng rng{3};
    game::Road road;
    game::PrologueData data;
    std::unique_ptr<game::RoadHazards> hazards;
    game::DriveModel truck;
    std::vector<float> jolts;
    std::vector<std::string> said, sounds;
    std::vector<int> splashes;
    double splash_vol = 0;

    explicit Fixture(std::vector<HazardRecord> list, bool repair = true) {
        game::RoadData rd;
        rd.px = {0, 0, 0, 0};
        rd.pz = {0, 500, 1000, 1500};
        if (repair) rd.S["repair"] = 800;
        road = game::Road::from_data(rd);
        data.hazards = std::move(list);
        data.cones = {{-1.75f, 0, 800}, {-1.75f, 0, 900}};  // lat 1.75 (the road runs along +z)
        game::HazardHooks h;
        h.say = [this](const std::string& k) { said.push_back(k); };
        h.sound = [this](const std::string& n, const glm::vec3&, double vol) {
            sounds.push_back(n);
            if (n == "splash") splash_vol = vol;
        };
        h.splash = [this](const glm::vec3&, int n) { splashes.push_back(n); };
        hazards = std::make_unique<game::RoadHazards>(rng, std::move(h));
        hazards->setup(road, data);
        truck.on_jolt = [this](float vv) { jolts.push_back(vv); };
    }
    void run(float s, float lat, float v, double now) {
        truck.st.pos = road.lane_pos(s, lat);
        truck.st.v = v;
        hazards->update(H, truck, s, lat, now);
    }
};

TEST(RoadHazards, potholes_and_bumps_kick_by_speed) {
    struct Case {
        const char* kind;
        float v, bounce, shake, jolt, hp;
        bool line;
    };
    const Case cases[] = {
        {"pothole", 3, 0, 0, -1, 100, false},      {"pothole", 14, 1.6f, 0.5f, 7, 100, false},
        {"bump", 20, 4.0f, 1.0f, 18, 93.6f, true}, {"bump", 12, 2.4f, 0.75f, 10.8f, 100, false},
        {"crater", 14, 1.6f, 0.5f, 7, 100, false},  // an unknown kind acts as a pothole
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " at " + std::to_string(k.v));
        Fixture f({{k.kind, 500, 0.86f, 0.5f, 7.2f}});
        f.run(500, 0, k.v, 1.0);
        EXPECT_NEAR(f.truck.st.bounce_v, k.bounce, 1e-4f);
        EXPECT_NEAR(f.truck.st.shake, k.shake, 1e-4f);
        EXPECT_NEAR(f.truck.st.hp, k.hp, 1e-3f);
        if (k.jolt < 0) {
            EXPECT_TRUE(f.jolts.empty());
        } else {
            ASSERT_EQ(f.jolts.size(), 1u);
            EXPECT_NEAR(f.jolts[0], k.jolt, 1e-4f);
        }
        EXPECT_EQ(!f.said.empty(), k.line);
    }
}

TEST(RoadHazards, one_pothole_under_both_wheel_tracks_counts_once_and_waits_its_cooldown) {
    // Centred under the truck: each wheel track (0.86 m either side) touches its 0.9 m radius.
    Fixture f({{"pothole", 500, 0, 0.9f, 7.2f}});
    f.run(500, 0, 14, 1.0);
    EXPECT_EQ(f.jolts.size(), 1u);
    f.run(500.2f, 0, 14, 1.0 + 1.1);  // within 1.2 s
    EXPECT_EQ(f.jolts.size(), 1u);
    f.run(500.2f, 0, 14, 1.0 + 1.25);  // back again after it
    EXPECT_EQ(f.jolts.size(), 2u);
    f.run(500, 3.0f, 14, 5.0);  // past it, beside the road's centre
    EXPECT_EQ(f.jolts.size(), 2u);
}

TEST(RoadHazards, a_puddle_wets_the_tyres_and_splashes_above_six_metres_a_second) {
    Fixture slow({{"puddle", 500, 0.86f, 0.8f, 7.2f}});
    slow.run(500, 0, 5, 1.0);
    EXPECT_FLOAT_EQ(slow.truck.st.wet_t, 0.8f);
    EXPECT_TRUE(slow.splashes.empty());
    Fixture fast({{"puddle", 500, 0.86f, 0.8f, 7.2f}});
    fast.run(500, 0, 25, 1.0);
    ASSERT_EQ(fast.splashes.size(), 1u);
    EXPECT_EQ(fast.splashes[0], 30);
    EXPECT_DOUBLE_EQ(fast.splash_vol, 1.0);
    EXPECT_TRUE(fast.jolts.empty());
}

TEST(RoadHazards, a_cone_hit_even_slowly_flies_and_rests_and_only_near_the_works) {
    Fixture f({});
    ASSERT_EQ(f.hazards->cones.size(), 2u);
    f.run(797, 1.75f, 2, 1.0);  // 3 m short of the first cone
    const game::ConeRecord& c = f.hazards->cones[0];
    ASSERT_TRUE(c.hit);
    EXPECT_NEAR(c.vy, 3.3f - 18.0f * float(H), 1e-4f);  // rose at 3.3, one step of flight
    EXPECT_EQ(f.said, std::vector<std::string>{"prologue.drive.cone"});
    f.truck.st.v = 0;
    for (int i = 0; i < 3 * 60 + 5; ++i) f.hazards->update(H, f.truck, 600, 1.75f, 2.0);
    EXPECT_FALSE(f.hazards->cones_moving);
    EXPECT_NEAR(c.y, c.y0, 0.05f);
    // The second cone stands 100 m from "repair": driven through, it stays.
    f.run(900, 1.75f, 10, 5.0);
    EXPECT_FALSE(f.hazards->cones[1].hit);
    // Without the place "repair" no cone is ever tested.
    Fixture none({}, false);
    none.run(797, 1.75f, 10, 1.0);
    EXPECT_FALSE(none.hazards->cones[0].hit);
}

}  // namespace
