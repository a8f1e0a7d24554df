/*
 * Steps the truck's driving model at a fixed 60 Hz with keys held down and checks speed, gear,
 * damage and pose against worked numbers. Drive wraps one model, collects what its crash and jolt
 * callbacks report and repeats drive_input() for a number of seconds. Tests often write into st
 * directly to start at the moment of interest, then let the steps act on it. Obstacles are plugged
 * in as data; ground, rails and off-road areas as functions.
 */
#include "game/prologue/drive_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using game::DriveControls;
using game::DriveModel;

constexpr double H = 1.0 / 60.0;

// The callbacks capture this, so a Drive must stay where it was made: a copy would report into the
// vectors of the first one.
struct Drive {
    DriveModel m;
    std::vector<std::string> crashes;
    std::vector<float> jolts;
    Drive() {
        m.st.active = true;
        m.on_crash = [this](const std::string& k) { crashes.push_back(k); };
        m.on_jolt = [this](float vv) { jolts.push_back(vv); };
    }
    void run(const DriveControls& in, double secs) {
        // Rounded, not cut off, since secs / H can land just below a whole number. 0.79 s is 47.4
        // steps and runs 47.
        for (int i = 0; i < int(std::lround(secs / H)); ++i) m.drive_input(H, in);
    }
};

// Keys left out are not pressed: keys(0, 1) is the brake alone.
DriveControls keys(float thr, float brk = 0, float steer = 0, bool hb = false) {
    DriveControls c;
    c.throttle = thr, c.brake = brk, c.steer = steer, c.handbrake = hb;
    return c;
}

TEST(DriveModel, does_not_creep_without_keys) {
    Drive d;
    d.m.st.v = 0.14f;
    // A single step must bring such a crawl to exactly zero, not merely nearer to it.
    d.m.drive_input(H, {});
    EXPECT_EQ(d.m.st.v, 0.0f);
    d.m.st.v = 0.9f;
    d.m.st.gear = 1;
    d.m.st.t_pitch = -0.3f;  // uphill: the slope would roll it back through zero
    d.run({}, 1.0);
    EXPECT_EQ(d.m.st.v, 0.0f);
}

TEST(DriveModel, reverses_with_the_brake_then_drives_forward) {
    Drive d;
    d.run(keys(0, 1), 6.0);
    EXPECT_EQ(d.m.gear_name(), "R");
    EXPECT_NEAR(d.m.st.v, -5.0f, 0.1f);  // the reverse drive stops at 5 m/s
    // W: 8 m/s² toward forward while the speed is negative, gear 1 above -0.3 m/s.
    const float v0 = d.m.st.v;
    d.m.drive_input(H, keys(1));
    // 8 m/s² over one step is 0.133 m/s; the factor 0.9 leaves a tenth of slack.
    EXPECT_GT(d.m.st.v - v0, 8.0f * H * 0.9f);
    while (d.m.st.v < -0.3f) d.m.drive_input(H, keys(1));
    // The step that ended the loop began below -0.3, so it takes one more for the gear to follow
    // the speed.
    d.m.drive_input(H, keys(1));
    EXPECT_EQ(d.m.st.gear, 1);
}

TEST(DriveModel, shifts_up_at_93_percent_and_down_when_braking) {
    Drive d;
    std::vector<float> at;
    int gear = 1;
    int nods = 0;
    d.m.on_upshift = [&nods] { ++nods; };
    // At most 3600 steps, a minute of driving, so the loop ends even if fifth gear is not reached.
    for (int i = 0; i < 60 * 60 && gear < 5; ++i) {
        d.m.drive_input(H, keys(1));
        if (d.m.st.gear != gear) {
            at.push_back(d.m.st.v);
            // Read straight after the step that shifted: the shift timer is still full and the
            // drive is cut to 0.15.
            EXPECT_FLOAT_EQ(d.m.st.shift_t, DriveModel::SHIFT_T);
            EXPECT_FLOAT_EQ(d.m.drive_factor(), 0.15f);
            gear = d.m.st.gear;
        }
    }
    ASSERT_EQ(at.size(), 4u);
    // Each is 93 percent of the top speed of the gear being left: for gear 2, 0.93 x 11.4 = 10.6
    // m/s.
    const float want[] = {5.95f, 10.6f, 16.0f, 21.4f};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(at[i], want[i], 0.1f) << "to gear " << i + 2;
    EXPECT_EQ(nods, 4);
    // Braking down from gear 3: it drops to 2 below 0.55 x 11.4 = 6.27 m/s.
    Drive b;
    b.m.st.gear = 3;
    b.m.st.v = 9.0f;
    while (b.m.st.gear == 3) b.m.drive_input(H, keys(0, 1));
    EXPECT_LT(b.m.st.v, 6.27f);
    EXPECT_GT(b.m.st.v, 6.27f - 0.3f);  // the step tests the speed it began with
}

TEST(DriveModel, square_hit_on_a_wall_at_20) {
    Drive d;
    d.m.st.v = 20.0f;
    d.m.st.gear = 4;
    game::ObstacleRecord wall;  // across the truck's path, its front circle just touching
    wall.x0 = -5, wall.x1 = 5, wall.z0 = 2.55f + 1.0f, wall.z1 = 6;
    d.m.obstacles = {wall};
    d.m.drive_input(H, keys(1));
    EXPECT_EQ(d.m.st.v, 0.0f);
    EXPECT_NEAR(d.m.st.hp, 84.4f, 1e-3f);
    ASSERT_EQ(d.crashes, std::vector<std::string>{"heavy"});
    ASSERT_EQ(d.jolts.size(), 1u);  // two circles touched it: one impact
    EXPECT_NEAR(d.jolts[0], 16.0f, 0.3f);
}

TEST(DriveModel, impacts_grade_into_crashes_and_the_cooldown) {
    struct Case {
        float hp, vn, hp_after;
        const char* kind;
    } cases[] = {
        {100, 1.4f, 100, ""},  // a scrape: nothing
        {100, 7, 94, ""},
        {100, 12, 100 - 12.0f * 12 / 14, "light"},
        {10, 14, -2, "critical"},
    };
    // The damage in these cases is 12 x vn / 14: 7 costs 6, 12 costs 10.3 and 14 costs 12.
    // Starting from 10, the last one leaves -2, so hp is not held at zero.
    for (const Case& c : cases) {
        // A new model for each case, as the cooldown of one crash would silence the next.
        Drive d;
        d.m.st.hp = c.hp;
        d.m.impact(c.vn);
        EXPECT_NEAR(d.m.st.hp, c.hp_after, 1e-3f) << c.vn;
        EXPECT_EQ(d.crashes.empty() ? "" : d.crashes[0], std::string(c.kind)) << c.vn;
    }
    Drive d;
    d.m.impact(12);  // light: 2 s of cooldown
    d.m.impact(20);
    EXPECT_EQ(d.crashes.size(), 1u);
    EXPECT_NEAR(d.m.st.hp, 100 - 12.0f * 12 / 14 - 15.6f, 1e-3f);  // the damage still applies
    d.m.st.gear = 1;
    // 123 steps, just past the 2 s. The cooldown runs down inside drive_input(), so calls to
    // impact() alone would not end it.
    d.run({}, 2.05);
    d.m.impact(20);
    EXPECT_EQ(d.crashes.size(), 2u);
}

TEST(DriveModel, rolls_over_above_the_limit_only_fast) {
    struct Case {
        float v;
        const char* kind;
    } cases[] = {{25, "heavy"}, {15, "light"}, {11.5f, ""}};
    for (const Case& c : cases) {
        Drive d;
        d.m.st.v = c.v;
        d.m.st.gear = 5;
        d.m.st.steer = 0.5f;
        d.m.st.steer_noise = 0.5f;  // hold a sharp bend whatever the speed allows
        for (int i = 0; i < 90 && d.crashes.empty(); ++i) {
            // Put back before each step, because the step changes the speed and the kind of crash
            // depends on it.
            d.m.st.v = c.v;
            d.m.drive_input(H, keys(0, 0, 1));
        }
        EXPECT_EQ(d.crashes.empty() ? "" : d.crashes[0], std::string(c.kind)) << c.v;
    }
}

TEST(DriveModel, off_the_road_and_wet_grip) {
    Drive d;
    d.m.offroad = [](float, float) { return true; };
    d.run(keys(1), 40.0);
    EXPECT_LT(d.m.st.v, DriveModel::VMAX_OFFROAD);
    Drive road;
    road.run(keys(1), 40.0);
    EXPECT_GT(road.m.st.v, d.m.st.v + 5.0f);
    Drive w;
    w.m.st.wet_t = 0.8f;
    // 47 steps make 0.783 s, just short of 0.8. The three steps after that pass it, and the timer
    // stops at exactly zero instead of going negative.
    w.run({}, 0.79);
    EXPECT_GT(w.m.st.wet_t, 0.0f);
    w.run({}, 0.05);
    EXPECT_EQ(w.m.st.wet_t, 0.0f);
}

TEST(DriveModel, topple_ignores_keys_and_slows) {
    Drive d;
    d.m.st.v = 20;
    d.m.st.topple = 0.5f;
    const float heading = d.m.st.heading;
    d.run(keys(1, 0, 1), 2.0);
    // 20 x e^-5 is about 0.13 m/s, although the throttle is held for the whole 2 s.
    EXPECT_LT(d.m.st.v, 20 * std::exp(-2.5f * 2.0f) + 0.01f);
    EXPECT_EQ(d.m.st.heading, heading);
    EXPECT_EQ(d.m.st.gear, 1);
}

TEST(DriveModel, follows_the_ground_and_the_rails) {
    Drive d;
    d.m.ground = [](const glm::vec3& from, float) { return std::optional<float>(from.z * 0.1f); };
    d.m.st.gear = 1;
    d.run({}, 2.0);
    // The height is interpolated between two points 3.5 m apart, the rear one at z = -1.15. On
    // this slope the sum comes to zero, the ground height at the truck's origin.
    EXPECT_NEAR(d.m.st.y, 0.0f + 0.1f * (-1.15f + 3.5f * 1.15f / 3.5f), 1e-3f);
    // A rise of 0.35 m over 3.5 m gives about -0.1 rad: nose up is negative.
    EXPECT_NEAR(d.m.st.t_pitch, -std::atan2(0.35f, 3.5f), 1e-3f);
    Drive r;
    r.m.rail = [](float x, float) {
        // Past x = 9.4 the contact holds a direction toward -x and a depth. At 9.9 the depth is
        // 0.5, which puts the truck back on 9.4.
        return x > 9.4f ? std::optional<game::RailContact>({{-1, 0}, x - 9.4f}) : std::nullopt;
    };
    r.m.st.pos = {9.9f, 0};
    r.m.st.v = 20;
    r.m.st.gear = 4;
    r.m.drive_input(H, keys(1));
    EXPECT_NEAR(r.m.st.pos.x, 9.4f, 1e-4f);
    EXPECT_LT(r.m.st.v, 20 * 0.7f + 0.1f);
    EXPECT_LT(r.m.st.hp, 100.0f);  // an impact of half the speed
}

}  // namespace
