/*
 * Checks three small parts of the drive on their own: the box of the truck's bed, rain and wipers
 * on the windscreen, and the mouse look. The last two keep state between steps of 1/60 s, so the
 * loops count seconds in steps.
 */
#include "game/prologue/drive_truck.h"

#include <gtest/gtest.h>

namespace {
using game::DriveTruck;

TEST(DriveTruck, the_bed_box_excludes_its_boundary) {
    EXPECT_TRUE(DriveTruck::in_bed_local({0, 1.5f, -1.0f}));
    // One point for each face, its other two coordinates well inside, so a failure points to a
    // single bound.
    const glm::vec3 on[] = {{1.08f, 1.5f, -1}, {-1.08f, 1.5f, -1}, {0, 0.85f, -1},
                            {0, 3.05f, -1},    {0, 1.5f, -3.85f},  {0, 1.5f, 0.5f}};
    for (const glm::vec3& p : on) EXPECT_FALSE(DriveTruck::in_bed_local(p)) << p.x << p.y << p.z;
    EXPECT_TRUE(DriveTruck::in_bed_local({1.079f, 0.851f, 0.499f}));
}

TEST(Windscreen, fills_in_rain_and_each_sweep_clears_its_middle) {
    constexpr double H = 1.0 / 60.0;
    game::Windscreen w;
    w.raining = true;
    for (int i = 0; i < 60; ++i) w.step(H, 20.0f);
    EXPECT_NEAR(w.rain, 0.13f, 1e-3f);  // 0.05 + 0.004 x 20 a second
    // Ten more seconds at 0.13 would pass 1.4, but the rain stops at 0.85.
    for (int i = 0; i < 60 * 10; ++i) w.step(H, 20.0f);
    EXPECT_FLOAT_EQ(w.rain, 0.85f);
    w.wipers = true;
    for (int i = 0; i < 66; ++i) w.step(H, 20.0f);  // one 1.1 s sweep
    EXPECT_LT(w.rain, 0.85f - 0.5f);
    w.wipers = false;  // the sweep under way finishes, then the blades rest
    w.step(H, 0);
    // A whole sweep is 66 steps, so 70 are enough to finish one and still bound the loop.
    for (int i = 0; i < 70 && w.wipe_ph > 0; ++i) w.step(H, 0);
    EXPECT_EQ(w.wipe_ph, 0.0f);
    EXPECT_EQ(w.blade_angle(), 0.0f);
}

}  // namespace

namespace {

TEST(MouseLook, limits_by_view_and_recentres_only_when_moving) {
    constexpr double H = 1.0 / 60.0;
    game::LookInput turn;
    turn.dx = -5000;  // far to the left
    game::MouseLook cab;
    cab.step(H, turn, true, 0);
    EXPECT_FLOAT_EQ(cab.yaw, 2.2f);
    game::MouseLook chase;
    for (int i = 0; i < 3; ++i) chase.step(H, turn, false, 0);
    EXPECT_LE(std::abs(chase.yaw), 3.1416f);  // wraps round the truck
    // Standing, the view stays for 50 s; moving above 15 km/h it comes back after 1.5 s.
    game::MouseLook stand = cab, drive = cab;
    // Both copies start at the cab's limit of 2.2 and get no mouse movement; they differ in speed
    // alone.
    for (int i = 0; i < 60 * 10; ++i) stand.step(H, {}, true, 0), drive.step(H, {}, true, 20);
    EXPECT_FLOAT_EQ(stand.yaw, 2.2f);
    EXPECT_LT(std::abs(drive.yaw), 0.01f);
    game::LookInput middle;
    middle.middle = true;
    for (int i = 0; i < 60 * 3; ++i) stand.step(H, middle, true, 0);
    EXPECT_LT(std::abs(stand.yaw), 0.01f);
}

}  // namespace
