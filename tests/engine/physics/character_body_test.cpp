/*
 * Checks a sliding character body against walls, slopes, stairs, platforms and pushable boxes.
 * Walker supplies the game side: it sets a velocity, lets the body slide, optionally tries a step
 * up and then steps the world. Other tests spell out that loop themselves to put a lift or push
 * rule between the slide and the world step. Test positions refer to the character's feet, and the
 * fixture's floor has its top at y = 0.
 */
#include "engine/physics/character_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/physics_world.h"

namespace engine::physics {
namespace {

constexpr uint32_t WORLD = 1, PLAYER = 2, PROP = 4, NPC = 32;
constexpr float H = 1.0f / 60.0f;
// A normal whose y is above this, about 0.643, counts as floor. A 45 degree slope has 0.707 and
// passes; one of 55 degrees has 0.574 and does not.
const float COS_FLOOR = std::cos(glm::radians(50.0f));

// The player's movement rules, as the game writes them on top of the slide motion.
struct Walker {
    CharacterBody& body;
    glm::vec3 vel{0.0f};
    bool autostep = false;

    void step(const glm::vec3& wish, PhysicsWorld& w) {
        vel.x = wish.x;
        vel.z = wish.z;
        // On the floor a steady -1.5 keeps the body pressed down, so it stays in contact. In the
        // air each step adds 18 / 60 = 0.3 m/s of fall, down to -40. The test for vel.y <= 0 lets
        // an upward velocity survive on the floor.
        vel.y = body.is_on_floor() && vel.y <= 0.0f ? -1.5f : std::max(vel.y - 18.0f * H, -40.0f);
        // Taken before the slide, because try_step repeats the move from where this step began.
        glm::vec3 start = body.position();
        body.move_and_slide(vel, H);
        if (autostep) try_step(start);
        w.step(H);
    }

    // A wall is a contact that is neither floor nor ceiling: its normal's y lies between -0.643
    // and 0.643.
    bool touched_wall() const {
        for (const SlideCollision& c : body.slide_collisions())
            if (c.normal.y <= COS_FLOOR && c.normal.y > -COS_FLOOR) return true;
        return false;
    }

    // Retries a blocked move as three probes: up, forward, then down. The body is moved only at
    // the end, so a failed probe leaves it where the slide put it.
    void try_step(const glm::vec3& start) {
        if (!touched_wall()) return;
        glm::vec3 hm(vel.x * H, 0.0f, vel.z * H);
        float len = glm::length(hm);
        // Below half a millimetre there is no useful direction, and this also keeps the division
        // by len away from zero.
        if (len < 0.0005f) return;
        MotionResult up = body.test_move(start, {0.0f, 0.32f, 0.0f});
        // Without the full 0.32 m of headroom the step is given up, not tried at a lower height.
        if (up.collided) return;
        glm::vec3 raised = start + up.travel;
        // Keeps the direction but goes at least 0.09 m. At 3.1 m/s one step covers only 0.052 m,
        // which would barely bring the round bottom over the edge.
        MotionResult fwd = body.test_move(raised, hm / len * std::max(len, 0.09f));
        if (fwd.collided) return;
        glm::vec3 ahead = raised + fwd.travel;
        // Reaches 0.05 m lower than the rise, so ground slightly below the start is still found.
        // Without a walkable hit the step is dropped.
        MotionResult down = body.test_move(ahead, {0.0f, -0.37f, 0.0f});
        if (down.collided && down.collision.normal.y > COS_FLOOR)
            body.set_position(ahead + down.travel);
    }
};

// The capsule is 2 * (0.55 + 0.3) = 1.7 m high; the ceiling test below counts on that.
CharacterDesc player_desc(glm::vec3 feet) {
    CharacterDesc d;
    d.position = feet;
    d.radius = 0.3f;
    d.half_height = 0.55f;
    d.layer = PLAYER;
    d.mask = WORLD | PROP | NPC;
    return d;
}

// The mask takes in the sixteen lowest layers, which include the four used here.
BodyId add_static_box(PhysicsWorld& w, glm::vec3 center, glm::vec3 half,
                      glm::quat rot = glm::quat(1, 0, 0, 0)) {
    BodyDesc d;
    d.transform = {center, rot};
    d.shapes.push_back(ShapeDesc::box(half));
    d.layer = WORLD;
    d.mask = 0xFFFF;
    return w.add_body(d);
}

BodyId add_prop(PhysicsWorld& w, glm::vec3 pos, float half, float mass) {
    BodyDesc d;
    d.motion = Motion::dynamic;
    d.transform.position = pos;
    d.shapes.push_back(ShapeDesc::box(glm::vec3(half)));
    d.mass = mass;
    d.layer = PROP;
    d.mask = 127;
    d.settings.friction = 0.7f;
    return w.add_body(d);
}

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override { floor = add_static_box(w, {0.0f, -0.5f, 0.0f}, {30.0f, 0.5f, 30.0f}); }

    PhysicsWorld w{{.gravity = {0.0f, -9.81f, 0.0f}}};
    BodyId floor = BodyId::none;
};

TEST_F(CharacterTest, stands_on_the_floor_and_slides_along_a_wall) {
    add_static_box(w, {1.2f, 1.5f, 0.0f}, {0.2f, 1.5f, 10.0f});  // wall face at x = 1
    CharacterBody c(w, player_desc({0.0f, 0.5f, 0.0f}));
    Walker walk{c};
    for (int i = 0; i < 60; ++i) walk.step({0.0f, 0.0f, 0.0f}, w);
    EXPECT_TRUE(c.is_on_floor());
    EXPECT_NEAR(c.position().y, 0.0f, 0.03f);
    EXPECT_EQ(c.floor_body(), floor);

    // The wall face is at x = 1 and the radius is 0.3, so x must stop at 0.7. Along z, a second at
    // 3 m/s gives up to 3 m.
    for (int i = 0; i < 60; ++i) walk.step({3.0f, 0.0f, 3.0f}, w);
    glm::vec3 p = c.position();
    EXPECT_LE(p.x, 0.7f + 1e-3f);
    EXPECT_GT(p.x, 0.6f);
    EXPECT_GT(p.z, 2.6f);  // the along-wall part of the motion is kept
    EXPECT_NEAR(p.y, 0.0f, 0.03f);
    EXPECT_TRUE(c.is_on_floor());
    EXPECT_TRUE(c.is_on_wall());
    bool saw_wall = false;
    // The normal points from the wall toward the character, hence x = -1 for a wall on its +X
    // side.
    for (const SlideCollision& s : c.slide_collisions())
        if (std::abs(s.normal.x + 1.0f) < 0.01f) saw_wall = true;
    EXPECT_TRUE(saw_wall);
}

struct SlopeCase {
    float degrees;
    bool climbs;
};

class SlopeTest : public CharacterTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, climbs_floors_and_stops_at_slopes_steeper_than_its_floor_angle) {
    float a = glm::radians(GetParam().degrees);
    // A long ramp rising toward +X from x = 1.
    glm::vec3 half(4.0f, 0.1f, 3.0f);
    glm::quat rot = glm::angleAxis(a, glm::vec3(0.0f, 0.0f, 1.0f));
    // Puts the lower end of the ramp's top surface at (1, 0, 0): the corner (-half.x, half.y)
    // turned by rot cancels the offset added here. The ramp then starts level with the floor, with
    // no lip to catch on.
    glm::vec3 center = glm::vec3(1.0f, 0.0f, 0.0f) + rot * glm::vec3(half.x, -half.y, 0.0f);
    add_static_box(w, center, half, rot);
    CharacterBody c(w, player_desc({-0.5f, 0.0f, 0.0f}));
    Walker walk{c};
    // Two seconds at 3.1 m/s are 6.2 m on the flat, enough to reach the ramp and climb well above
    // 1 m on the walkable ones.
    for (int i = 0; i < 120; ++i) walk.step({3.1f, 0.0f, 0.0f}, w);
    if (GetParam().climbs) {
        EXPECT_GT(c.position().y, 1.0f);
    } else {
        EXPECT_LT(c.position().y, 0.12f);
        EXPECT_LT(c.position().x, 1.0f);
    }
}

// 45 and 55 degrees bracket the floor limit from both sides.
INSTANTIATE_TEST_SUITE_P(Angles, SlopeTest,
                         ::testing::Values(SlopeCase{30.0f, true}, SlopeCase{45.0f, true},
                                           SlopeCase{55.0f, false}, SlopeCase{70.0f, false}));

TEST_F(CharacterTest, stands_still_on_a_walkable_slope) {
    float a = glm::radians(30.0f);
    glm::quat rot = glm::angleAxis(a, glm::vec3(0.0f, 0.0f, 1.0f));
    add_static_box(w, {0.0f, 0.0f, 0.0f}, {4.0f, 0.1f, 3.0f}, rot);
    CharacterBody c(w, player_desc({0.0f, 1.0f, 0.0f}));
    Walker walk{c};
    for (int i = 0; i < 60; ++i) walk.step({0.0f, 0.0f, 0.0f}, w);
    ASSERT_TRUE(c.is_on_floor());
    // Taken after a second of settling. Walker goes on pressing down at 1.5 m/s, and that must not
    // turn into a creep downhill.
    glm::vec3 rest = c.position();
    for (int i = 0; i < 120; ++i) walk.step({0.0f, 0.0f, 0.0f}, w);
    EXPECT_LT(glm::length(c.position() - rest), 0.005f);
}

class StairsTest : public CharacterTest, public ::testing::WithParamInterface<int> {};

TEST_P(StairsTest, climbs_a_flight_of_steps_with_an_auto_step) {
    // Ten steps of 0.17 m with 0.3 m treads from x = 1, and a landing on top.
    for (int i = 0; i < 10; ++i) {
        // Each box runs from its riser to x = 12, so the boxes overlap into solid stairs. The
        // tenth starts at x = 3.7 with its top at 1.7 m, and the rest of it is the landing.
        float top = 0.17f * (i + 1);
        float x0 = 1.0f + 0.3f * i, x1 = 12.0f;
        add_static_box(w, {(x0 + x1) * 0.5f, top * 0.5f, 0.0f},
                       {(x1 - x0) * 0.5f, top * 0.5f, 1.5f});
    }
    int mode = GetParam();  // 0: no auto-step, 1: the game's rule from motion tests, 2: the
                            // built-in option
    CharacterDesc d = player_desc({0.0f, 0.0f, 0.0f});
    if (mode == 2) d.step_height = 0.32f;
    CharacterBody c(w, d);
    Walker walk{c};
    walk.autostep = mode == 1;
    for (int i = 0; i < 180; ++i) walk.step({3.1f, 0.0f, 0.0f}, w);
    // The riser's edge at 0.17 m meets the rounded bottom 0.13 m below the centre of its 0.3 m
    // sphere. The normal's y is then 0.13 / 0.3 = 0.43, which is a wall, so plain sliding stops
    // there.
    if (mode == 0) {
        EXPECT_LT(c.position().y, 0.05f);
        EXPECT_LT(c.position().x, 1.0f);
    } else {
        EXPECT_NEAR(c.position().y, 1.7f, 0.05f);
        EXPECT_GT(c.position().x, 5.0f);
        EXPECT_TRUE(c.is_on_floor());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, StairsTest, ::testing::Values(0, 1, 2));

TEST_F(CharacterTest, rides_a_kinematic_platform_with_a_lift_rule_and_a_box_rides_along) {
    // Removed so that nothing but the platform can carry the character and the box.
    w.remove_body(floor);
    BodyDesc lift;
    lift.motion = Motion::kinematic;
    // The box is shifted down by its half height, so the body's origin lies on its top surface and
    // y is directly the height to stand at.
    lift.shapes.push_back(ShapeDesc::box({1.5f, 0.1f, 1.5f}, {{0.0f, -0.1f, 0.0f}}));
    BodyId platform = w.add_body(lift);
    BodyId box = add_prop(w, {0.9f, 0.2f, 0.9f}, 0.2f, 10.0f);
    CharacterBody c(w, player_desc({0.0f, 0.02f, 0.0f}));
    Walker walk{c};
    for (int i = 0; i < 30; ++i) walk.step({0.0f, 0.0f, 0.0f}, w);
    ASSERT_TRUE(c.is_on_floor());

    float y = 0.0f;
    // Both start beyond the expected gaps, on the wrong side, so that the first gap replaces them.
    float worst_low = 1.0f, worst_high = -1.0f;
    while (y < 3.0f) {
        float prev = y;
        y = std::min(3.0f, y + 1.4f * H);
        // The target is taken up by the world step at the end of the turn. The character's own
        // rise is added by hand in between, so both have moved by y - prev when the gap is
        // measured.
        w.set_kinematic_target(platform, {{0.0f, y, 0.0f}});
        // The player's rule: slide, then add the platform's rise of this step.
        walk.vel.y = c.is_on_floor() ? -1.5f : walk.vel.y - 18.0f * H;
        c.move_and_slide(walk.vel, H);
        c.set_position(c.position() + glm::vec3(0.0f, y - prev, 0.0f));
        w.step(H);
        float gap = c.position().y - y;
        worst_low = std::min(worst_low, gap);
        worst_high = std::max(worst_high, gap);
    }
    EXPECT_GT(worst_low, -0.005f);  // never sinks into the platform
    EXPECT_LT(worst_high, 0.05f);   // never lifted twice
    for (int i = 0; i < 30; ++i) walk.step({0.0f, 0.0f, 0.0f}, w);
    EXPECT_NEAR(c.position().y, 3.0f, 0.03f);
    EXPECT_NEAR(w.transform(box).position.y, 3.2f, 0.03f);
    EXPECT_NEAR(w.transform(box).position.x, 0.9f, 0.05f);
}

TEST_F(CharacterTest, slide_collisions_give_what_a_push_rule_needs) {
    BodyId box = add_prop(w, {1.5f, 0.3f, 0.0f}, 0.3f, 20.0f);
    CharacterBody c(w, player_desc({0.0f, 0.0f, 0.0f}));
    Walker walk{c};
    float start = w.transform(box).position.x;
    bool touched = false;
    for (int i = 0; i < 90; ++i) {
        walk.vel = {3.1f, walk.vel.y, 0.0f};
        walk.vel.y = c.is_on_floor() && walk.vel.y <= 0.0f ? -1.5f : walk.vel.y - 18.0f * H;
        c.move_and_slide(walk.vel, H);
        for (const SlideCollision& s : c.slide_collisions()) {
            // Contacts with the floor are skipped, as an impulse is meant for dynamic bodies
            // alone.
            if (w.motion(s.collider) != Motion::dynamic) continue;
            touched = true;
            EXPECT_EQ(s.collider, box);
            EXPECT_LT(s.normal.x, -0.9f);
            // The speed toward the box: the normal points back at the character, hence the minus.
            // A value of zero or less means moving away, and pushing then would pull the box.
            float into = -glm::dot(walk.vel, s.normal);
            // For the 20 kg box at 3.1 m/s the impulse is 3.1 * 20 * 0.1 = 6.2, which adds about
            // 0.31 m/s per step. The cap of 75 limits the push on heavier bodies. The contact
            // point is passed relative to the centre of mass.
            if (into > 0.0f)
                w.apply_impulse(s.collider,
                                -s.normal * into * std::min(75.0f, w.mass(s.collider)) * 0.1f,
                                s.point - w.center_of_mass(s.collider));
        }
        w.step(H);
    }
    EXPECT_TRUE(touched);
    EXPECT_GT(w.transform(box).position.x - start, 0.5f);
    // In contact the centres are 0.3 + 0.3 = 0.6 m apart, so 0.55 allows 5 cm of overlap.
    EXPECT_GT(w.transform(box).position.x - c.position().x, 0.55f);  // never walked into it
}

TEST_F(CharacterTest, options_ride_platforms_and_push_bodies_for_other_characters) {
    BodyDesc belt;
    belt.motion = Motion::kinematic;
    belt.transform.position = {0.0f, 0.05f, 0.0f};
    belt.shapes.push_back(ShapeDesc::box({3.0f, 0.05f, 1.0f}));
    BodyId conveyor = w.add_body(belt);
    CharacterDesc d = player_desc({0.0f, 0.12f, 0.0f});
    d.ride_platforms = true;
    CharacterBody rider(w, d);
    Walker walk{rider};
    for (int i = 0; i < 10; ++i) walk.step({0.0f, 0.0f, 0.0f}, w);
    float x = 0.0f;
    // The walker asks for no speed at all, so the metre covered in these 60 steps comes from the
    // belt alone.
    for (int i = 0; i < 60; ++i) {
        x += 1.0f * H;
        w.set_kinematic_target(conveyor, {{x, 0.05f, 0.0f}});
        walk.step({0.0f, 0.0f, 0.0f}, w);
    }
    EXPECT_NEAR(rider.position().x, 1.0f, 0.06f);

    // Placed at z = 5, clear of the belt, which reaches only to z = 1.
    CharacterDesc n = player_desc({-3.0f, 0.0f, 5.0f});
    n.push_strength = 0.1f;
    CharacterBody pusher(w, n);
    BodyId box = add_prop(w, {-1.5f, 0.3f, 5.0f}, 0.3f, 20.0f);
    Walker shove{pusher};
    for (int i = 0; i < 90; ++i) shove.step({3.1f, 0.0f, 0.0f}, w);
    EXPECT_GT(w.transform(box).position.x, -1.0f);
}

// A character at rest keeps its last move without sweeping again; whatever changes around it
// (ground taken away, a wall put into it, a body moving in, a teleport) still reaches it.
TEST_F(CharacterTest, a_resting_character_still_meets_what_changes_around_it) {
    // change alters the scene around a character at rest, and met tells from the character alone
    // whether it has noticed.
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, CharacterBody&, BodyId floor)> change;
        std::function<bool(const CharacterBody&)> met;
    };
    const std::vector<Case> cases = {
        {"the floor removed", [](PhysicsWorld& w, CharacterBody&, BodyId f) { w.remove_body(f); },
         [](const CharacterBody& c) { return c.position().y < -0.2f && !c.is_on_floor(); }},
        {"a wall teleported into it",
         [](PhysicsWorld& w, CharacterBody&, BodyId) {
             BodyId wall = add_static_box(w, {5.0f, 1.0f, 0.0f}, {0.2f, 1.0f, 2.0f});
             // The wall is added out of reach and then moved, so what is tested is the change of
             // an existing body. Its near face lands at x = 0.15, inside the 0.3 m radius, so the
             // character has to move to about x = -0.15.
             w.set_transform(wall, {{0.35f, 1.0f, 0.0f}});
         },
         [](const CharacterBody& c) { return c.position().x < -0.1f; }},
        {"a kinematic body moving in",
         [](PhysicsWorld& w, CharacterBody&, BodyId) {
             BodyDesc d;
             d.motion = Motion::kinematic;
             d.transform.position = {2.0f, 1.0f, 0.0f};
             d.shapes.push_back(ShapeDesc::box({0.2f, 1.0f, 2.0f}));
             d.layer = WORLD;
             BodyId pusher = w.add_body(d);
             // The near face ends at x = 0.2, which pushes a character of radius 0.3 back to about
             // -0.1.
             w.set_kinematic_target(pusher, {{0.4f, 1.0f, 0.0f}});
         },
         [](const CharacterBody& c) { return c.position().x < -0.05f; }},
        {"a box dropped beside it and rolling in",
         [](PhysicsWorld& w, CharacterBody&, BodyId) {
             BodyId box = add_prop(w, {0.9f, 0.6f, 0.0f}, 0.25f, 5.0f);
             w.set_linear_velocity(box, {-3.0f, 0.0f, 0.0f});
         },
         [](const CharacterBody& c) {
             // Any sign of contact will do: an overlap, a normal from the box's side, or a shift
             // away from it.
             for (const SlideCollision& s : c.slide_collisions())
                 if (s.depth > 0.0f || s.normal.x < -0.5f) return true;
             return c.position().x < -0.01f;
         }},
        {"a teleport",
         [](PhysicsWorld&, CharacterBody& c, BodyId) {
             c.set_position({3.0f, 2.0f, 0.0f});
         },
         [](const CharacterBody& c) { return c.position().x == 3.0f && c.position().y < 1.9f; }},
    };
    // Each case gets a world of its own, since some of the changes, such as removing the floor,
    // would spoil the next case.
    for (const Case& k : cases) {
        PhysicsWorld world{{.gravity = {0.0f, -9.81f, 0.0f}}};
        BodyId ground = add_static_box(world, {0.0f, -0.5f, 0.0f}, {30.0f, 0.5f, 30.0f});
        CharacterBody c(world, player_desc({0.0f, 0.3f, 0.0f}));
        Walker walk{c};
        // Two seconds are enough to fall the 0.3 m and come to rest, the state from which the
        // change must be noticed.
        for (int i = 0; i < 120; ++i) walk.step({0.0f, 0.0f, 0.0f}, world);
        ASSERT_TRUE(c.is_on_floor()) << k.name;
        EXPECT_NEAR(c.position().y, 0.0f, 0.03f) << k.name;
        k.change(world, c, ground);
        bool met = false;
        // Stops at the first step where the change is noticed, with a second as the limit.
        for (int i = 0; i < 60 && !met; ++i) {
            walk.step({0.0f, 0.0f, 0.0f}, world);
            met = k.met(c);
        }
        EXPECT_TRUE(met) << k.name << ": ended at " << c.position().x << " " << c.position().y;
    }
}

TEST_F(CharacterTest, motion_tests_report_what_blocks_the_way) {
    add_static_box(w, {0.0f, 2.5f, 0.0f}, {1.0f, 0.1f, 1.0f});  // a ceiling 2.4 m up
    CharacterBody c(w, player_desc({0.0f, 0.02f, 0.0f}));
    MotionResult up = c.test_move(c.position(), {0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(up.collided);
    // The ceiling's underside is at 2.4, the capsule is 1.7 high and starts at 0.02. The last 0.02
    // is the gap kept before the obstacle, leaving 0.66 m. The downward test ends with the same
    // gap above the floor.
    EXPECT_NEAR(up.travel.y, 2.4f - 1.7f - 0.02f - 0.02f, 0.01f);
    EXPECT_LT(up.collision.normal.y, -0.99f);
    MotionResult side = c.test_move(c.position(), {0.5f, 0.0f, 0.0f});
    EXPECT_FALSE(side.collided);  // touching the floor does not block a level move
    EXPECT_FLOAT_EQ(side.travel.x, 0.5f);
    MotionResult down = c.test_move({0.0f, 0.5f, 0.0f}, {0.0f, -1.0f, 0.0f});
    EXPECT_TRUE(down.collided);
    EXPECT_EQ(down.collision.collider, floor);
    EXPECT_NEAR(0.5f + down.travel.y, 0.02f, 0.01f);
    // Bad input moves nothing.
    c.move_and_slide({std::nanf(""), 0.0f, 0.0f}, H);
    // A zero time step is refused as the NaN velocity above is. Either call taking effect would
    // show in x.
    c.move_and_slide({1.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_FLOAT_EQ(c.position().x, 0.0f);
}

}  // namespace
}  // namespace engine::physics
