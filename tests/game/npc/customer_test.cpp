/*
 * Drives one customer through blows, falls, walking and looking, in a real physics world with a
 * logging rig in place of a model. CustomerFixture builds the floor, the skeleton and the
 * customer, and run advances clock, physics and customer together at 60 frames a second. Tests act
 * on the customer directly, let time pass, then read his state name, the last clip the rig was
 * told to play and the game's counters. Timed rules are checked just before and just after their
 * limits.
 */
#include "game/npc/customer.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/npc/humanoid.h"
#include "game/npc/ragdoll.h"
#include "game/player/player_world.h"
#include "game/world/physics_space.h"

namespace {

namespace ep = engine::physics;

// A rig with a skeleton: every clip lasts one second.
class SkeletonRig : public game::ClipLog {
public:
    // The skeleton is borrowed, not owned, so it must outlive the rig. The list names the clips
    // this log knows.
    explicit SkeletonRig(engine::anim::Skeleton* s)
        : game::ClipLog({"idle", "walk", "inspect", "talk", "angry", "flinch", "reactLight",
                         "reactMedium", "getUpBack", "getUpFront", "dustOff"}),
          _s(s) {}
    engine::anim::Skeleton* skeleton() const override { return _s; }
    // Keeps the latest triggered clip, because "react" covers several strengths of blow that
    // differ in the clip alone.
    std::string last_once;
    void trigger(const std::string& clip, bool whole, double speed, bool hold) override {
        last_once = clip;
        ClipLog::trigger(clip, whole, speed, hold);
    }

private:
    engine::anim::Skeleton* _s;
};

// Member order matters: the customer comes last and is destroyed first, while the rig's skeleton,
// the game and the physics world still exist.
struct CustomerFixture {
    ep::PhysicsWorld w;
    game::PhysicsSpace space{w};
    game::Game game{nullptr, nullptr};
    std::unique_ptr<engine::anim::Skeleton> skel = humanoid("mixamorig");
    SkeletonRig* rig = nullptr;
    std::unique_ptr<game::Customer> c;

    CustomerFixture() {
        // The box is centred at y = -0.5 with a half height of 0.5, so its top lies at y = 0,
        // where the customer spawns.
        ep::BodyDesc floor;
        floor.transform.position = {0.0f, -0.5f, 0.0f};
        floor.shapes.push_back(ep::ShapeDesc::box({20.0f, 0.5f, 20.0f}));
        floor.mask = 0xFFFF;
        w.add_body(floor);
        game::CustomerServices s;
        s.space = &space;
        s.rig = [this](engine::Node3D&) {
            auto r = std::make_unique<SkeletonRig>(skel.get());
            // Ownership passes to the caller with the return; the raw pointer kept here lets tests
            // read the rig and is good as long as the rig lives.
            rig = r.get();
            return r;
        };
        c = std::make_unique<game::Customer>(game, s);
        c->enter_tree();
        c->spawn({0, 0, 0}, 0.0);
    }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses
        // none: 1.35 s gives 81.5, cut to 81 frames.
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) {
            game.time += 1.0 / 60.0;
            // Physics steps before the customer updates, so he sees the bodies as they stand in
            // this frame.
            w.step(1.0 / 60.0);
            c->update(1.0 / 60.0);
        }
    }
    void punch() { c->on_hit(10, {0, 0, 1}, {0, 1.4f, 0}, "punch"); }
};

}  // namespace

TEST(Customer, TheThirdQuickPunchKnocksHimDown) {
    CustomerFixture f;
    ASSERT_TRUE(f.c->ragdoll());
    f.punch();
    EXPECT_EQ(f.c->st, "react");
    EXPECT_EQ(f.rig->last_once, "flinch");
    // One second is well inside the five that would restart the count, so the blows add up:
    // flinch, reactMedium, then the fall.
    f.run(1.0);
    f.punch();
    EXPECT_EQ(f.rig->last_once, "reactMedium");
    f.run(1.0);
    f.punch();
    EXPECT_EQ(f.c->st, "fall");
    EXPECT_TRUE(f.c->ragdoll()->active());
    EXPECT_EQ(f.game.stats.get("customerHits"), 3);
    EXPECT_EQ(f.game.stats.get("customerFalls"), 1);
}

TEST(Customer, APauseOfFiveSecondsRestartsTheCountAndAKickCounts) {
    CustomerFixture f;
    f.punch();
    // Just over the five second limit. The next punch is therefore the first of a new count, and
    // two kicks make it three.
    f.run(5.1);
    f.punch();
    f.run(1.0);
    f.c->on_hit(10, {0, 0, 1}, {0, 1.4f, 0}, "kick");
    EXPECT_EQ(f.c->st, "react");  // the second of the new count
    f.run(1.0);
    f.c->on_hit(10, {0, 0, 1}, {0, 1.4f, 0}, "kick");
    EXPECT_EQ(f.c->st, "fall");
}

TEST(Customer, APushFellsHimAndBlowsOnTheGroundOnlyPush) {
    CustomerFixture f;
    f.c->on_hit(0, {1, 0, 0}, {0, 1.2f, 0}, "push");
    ASSERT_EQ(f.c->st, "fall");
    f.punch();
    // Push and punch together leave one hit and one fall on the counters, so a blow to a man on
    // the ground does not add to both.
    EXPECT_EQ(f.game.stats.get("customerHits"), 1);
    EXPECT_EQ(f.game.stats.get("customerFalls"), 1);
}

TEST(Customer, GetsUpBetween1_4And5SecondsAndWalksOn) {
    CustomerFixture f;
    f.c->on_hit(0, {1, 0, 0}, {0, 1.2f, 0}, "push");
    f.run(1.35);
    EXPECT_EQ(f.c->st, "fall");
    double t = 1.35;
    // Advances frame by frame to find the moment he rises. The 6 s cap ends the loop if he stays
    // down, and the upper bound then fails.
    while (f.c->st == "fall" && t < 6.0) {
        f.run(1.0 / 60.0);
        t += 1.0 / 60.0;
    }
    EXPECT_GE(t, 1.4);
    // Two frames of slack (1/30 s), since time moves in whole frames and the loop sees the change
    // after the fact.
    EXPECT_LE(t, 5.0 + 1.0 / 30.0);
    EXPECT_EQ(f.c->st, "getUp");
    EXPECT_FALSE(f.c->ragdoll()->active());
    // Each clip lasts a second in this rig, so one second carries him from getting up to dusting
    // off and another back to inspecting.
    f.run(1.0);
    EXPECT_EQ(f.c->st, "dust");
    f.run(1.0);
    EXPECT_EQ(f.c->st, "inspect");
}

TEST(Customer, PropThresholds) {
    // At 2 kg, 10 m/s (20 kg m/s) gives the light reaction and 15 m/s (30) the medium one; 5 kg at
    // 20 m/s (100) fells him. A throw lowers the bar: 2 kg at 3 m/s counts when thrown and is
    // ignored otherwise, while 1.9 m/s is too slow even then.
    struct Case {
        double mass, speed;
        bool thrown;
        const char* want;  // state after, or the reaction clip
    };
    for (const Case& k :
         {Case{12, 4.1, false, "fall"}, Case{2, 10, false, "reactLight"},
          Case{2, 15, false, "reactMedium"}, Case{5, 20, false, "fall"}, Case{2, 3, false, "none"},
          Case{2, 3, true, "reactLight"}, Case{2, 1.9, true, "none"}}) {
        // A new customer for each row, so blows from earlier rows cannot add up to a knockdown.
        CustomerFixture f;
        f.c->prop_hit(k.mass, {float(k.speed), 0, 0}, {0, 1, 0}, k.thrown);
        const std::string got = f.c->st == "fall"    ? "fall"
                                : f.c->st == "react" ? f.rig->last_once
                                                     : "none";
        EXPECT_EQ(got, k.want) << k.mass << " kg at " << k.speed;
    }
}

TEST(Customer, AWaypointWithoutWaitIsPassedAndALongWaitTalks) {
    CustomerFixture f;
    int arrived = 0;
    std::vector<game::CustomerWaypoint> path(3);
    path[0].x = 0.5f;
    path[0].on_arrive = [&] { ++arrived; };
    path[1].x = 1.0f;
    path[1].on_arrive = [&] { ++arrived; };
    path[2].x = 1.0f;
    path[2].z = 0.5f;
    // Long enough to hold him at the last point for the rest of the run. It has no callback, so
    // arrived ends at 2 while stops counts all three.
    path[2].wait = 999.0;
    f.c->walk(path, 0.0f);
    f.run(3.0);
    EXPECT_EQ(arrived, 2);
    EXPECT_EQ(f.c->stops, 3);
    EXPECT_EQ(f.rig->clip(), "talk");
    // He faces (sin yaw, cos yaw): the last leg ran along +z.
    EXPECT_NEAR(std::cos(f.c->yaw), 1.0, 0.05);
}

TEST(Customer, HisAngerLastsTwelveSecondsAfterTheLastHit) {
    CustomerFixture f;
    f.punch();
    // The samples at 11 s and 14 s lie either side of the limit, with loose bounds that leave room
    // for a fade.
    f.run(11.0);
    EXPECT_GT(f.c->dump()["emo"]["angry"].get<double>(), 0.9);
    f.run(3.0);
    EXPECT_LT(f.c->dump()["emo"]["angry"].get<double>(), 0.1);
}

TEST(Customer, SpeaksFromHisHeadBoneAndLooksAtTheBestProp) {
    // The head bone's height is the sum of the rest offsets from the hips up: 1.0 + 0.1 + 0.12 +
    // 0.14 + 0.16 + 0.08 = 1.6.
    CustomerFixture f;
    // The skeleton's head bone stands 1.6 m up: his bubbles hang 0.25 m above it.
    EXPECT_NEAR(f.c->head_pos().y, 1.85f, 1e-4);
    game::ItemDef d;
    d.id = "box";
    d.mass = 3.0f;
    // Straight ahead at 1.5 m, a broken one ahead and to his left at 2.8 m (its score is
    // doubled and wins), one behind him and one beyond his reach.
    player_test::BoxProp ahead(f.w, f.game, d, {0.0f, 0.2f, 1.5f});
    // His bearing to this one is atan(1.2 / 2.5), about 0.45 rad, which lies inside the 0.3 to 0.9
    // range checked for the head's yaw.
    player_test::BoxProp broken(f.w, f.game, d, {1.2f, 0.2f, 2.5f});
    player_test::BoxProp behind(f.w, f.game, d, {0.0f, 0.2f, -1.0f});
    player_test::BoxProp far(f.w, f.game, d, {0.0f, 0.2f, 6.0f});
    broken.destroyed = true;
    f.run(1.0);
    EXPECT_EQ(f.c->look_target(), &broken);
    EXPECT_GT(f.c->look_yaw, 0.3);  // toward +x, his left as he faces +z
    EXPECT_LT(f.c->look_yaw, 0.9);
    EXPECT_GT(f.c->dump()["emo"]["confused"].get<double>(), 0.5);
    // Without the doubled score the nearer prop straight ahead wins, so the choice has to be made
    // again while he stands there.
    broken.destroyed = false;
    f.run(0.7);
    EXPECT_EQ(f.c->look_target(), &ahead);
    // Out of his inspection (knocked down) the head turns back.
    f.c->knock_down({0, 0, 1});
    // No frame runs after the knock, so the call itself must zero the yaw; an eased return would
    // fail this exact comparison.
    EXPECT_DOUBLE_EQ(f.c->look_yaw, 0.0);
}
