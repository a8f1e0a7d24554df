/*
 * Checks the intro flight in two parts: the camera's path as a curve on its own, and the intro
 * that runs on it, with its captions, its skip by holding a key and its single call when finished.
 * The intro is stepped at 60 Hz with game time and real time passed separately.
 */
#include "game/prologue/pro_intro.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/prologue/prologue_data.h"
#include "game/prologue/road.h"

namespace {

using game::IntroPath;
using game::ProIntro;

struct Flight {
    // An empty data set is enough for a road here.
    game::Road road = game::Road::build(game::PrologueData{});
    ProIntro intro;
    int finished = 0;
    Flight() {
        intro.setup(
            road, [this] { ++finished; }, nullptr);
        intro.start();
    }
    // Steps at 60 Hz for `secs`, with real time running as fast as game time.
    void run(double secs, bool space = false) {
        for (int i = 0; i < int(secs * 60 + 0.5); ++i) intro.update(1.0 / 60, 1.0 / 60, space);
    }
};

TEST(IntroPath, has_695_samples_and_is_travelled_at_an_even_speed) {
    IntroPath p({{0, 0, 0},
                 {10, 0, 0},
                 {10, 0, 10},
                 {30, 5, 10},
                 {30, 5, 40},
                 {0, 0, 0},
                 {1, 1, 1},
                 {2, 2, 2},
                 {3, 3, 3},
                 {4, 4, 4},
                 {5, 5, 5},
                 {6, 6, 6}});
    EXPECT_EQ(p.samples(), 695u);
    EXPECT_EQ(p.at(0), glm::vec3(0, 0, 0));
    // Any place past the end gives the last point.
    EXPECT_EQ(p.at(1.5), glm::vec3(6, 6, 6));
    // A tenth of the way is a tenth of the length along the samples.
    const float step = float(p.length() / 10);
    // Only an upper bound: where the path bends, the straight distance is shorter than the length
    // travelled.
    for (int i = 1; i < 10; ++i)
        EXPECT_LT(glm::length(p.at(i / 10.0) - p.at((i - 1) / 10.0)), step * 1.001f);
}

TEST(IntroPath, coincident_points_do_not_break_the_curve) {
    IntroPath p({{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}});
    for (double u = 0; u <= 1.0; u += 0.05) {
        const glm::vec3 v = p.at(u);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << u;
    }
    // Asked for separately, because adding 0.05 repeatedly may step just past 1 and leave the end
    // out.
    EXPECT_NEAR(p.at(1).x, 5.0f, 1e-5f);
}

TEST(ProIntro, untouched_the_captions_come_and_go_on_time_and_it_ends_at_18_s) {
    Flight f;
    struct At {
        double t;
        const char* caption;
    };
    for (const At& a :
         {At{1.1, ""}, At{1.3, "prologue.intro.l1"}, At{5.3, "prologue.intro.l1"}, At{5.5, ""},
          At{5.9, "prologue.intro.l2"}, At{10.5, ""}, At{10.7, "prologue.intro.l3"}, At{14.1, ""},
          At{14.3, "prologue.intro.l4"}, At{17.7, "prologue.intro.l4"}, At{17.9, ""}}) {
        // Runs only the difference, so the times in the table count from the start.
        f.run(a.t - f.intro.t());
        EXPECT_EQ(f.intro.caption(), a.caption) << a.t;
    }
    EXPECT_EQ(f.finished, 0);
    f.run(0.2);
    EXPECT_EQ(f.finished, 1);  // no timers: it finishes at once
    EXPECT_FALSE(f.intro.camera());
    f.run(1.0);
    EXPECT_EQ(f.finished, 1);
}

TEST(ProIntro, a_released_skip_loses_its_hold_at_double_speed) {
    Flight f;
    // The skip needs 2 s of hold: 0.5 left plus 1.4 is 1.9, and 0.2 more passes it.
    f.run(1.5, true);
    f.run(0.5, false);  // 1.5 - 1.0
    EXPECT_NEAR(f.intro.hold(), 0.5, 1e-6);
    f.run(1.4, true);
    EXPECT_EQ(f.finished, 0);
    f.run(0.2, true);
    EXPECT_EQ(f.finished, 1);
}

TEST(ProIntro, one_slow_frame_adds_at_most_a_quarter_second_of_hold) {
    Flight f;
    // The hold grows with real time, 3 s here, capped at 0.25 a frame; one hitch cannot skip the
    // intro.
    f.intro.update(1.0 / 60, 3.0, true);
    EXPECT_DOUBLE_EQ(f.intro.hold(), 0.25);
    f.intro.dispose();
    f.run(30);
    EXPECT_EQ(f.finished, 0);  // disposed: the caller goes on
    EXPECT_TRUE(f.intro.done());
}

}  // namespace
