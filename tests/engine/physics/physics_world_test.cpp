/*
 * Exercises the physics world through its public calls: falling and resting bodies, ray and shape
 * queries, areas, joints, kinematic motion, sleeping and refused input. A test builds its own
 * world, adds bodies through small helpers and advances it in fixed steps before it reads the
 * state back. Expected values follow from geometry, since add_floor puts the floor's top at y = 0
 * and a resting box then sits at its half height. Areas and contacts are read after each step, as
 * a later step may change them.
 */
#include "engine/physics/physics_world.h"
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"

namespace engine::physics {
namespace {

// The game's collision layers.
constexpr uint32_t WORLD = 1, PLAYER = 2, PROP = 4, HELD = 8, DEBRIS = 16, NPC = 32, RAGDOLL = 64,
                   INTERACT = 512;
// Leaves out INTERACT, so a prop's own mask does not name interaction areas.
constexpr uint32_t PROP_MASK = WORLD | PLAYER | PROP | HELD | DEBRIS | NPC | RAGDOLL;  // 127
// Lacks PLAYER and HELD compared with the prop mask. This is half of what lets a carried prop pass
// through the player; the player's mask must leave out HELD as well.
constexpr uint32_t HELD_MASK = WORLD | PROP | DEBRIS | NPC | RAGDOLL;                  // 117

void run(PhysicsWorld& w, int steps) {
    for (int i = 0; i < steps; ++i) w.step(PhysicsWorld::FIXED_DT);
}

BodyId add_floor(PhysicsWorld& w) {
    BodyDesc d;
    d.transform.position = {0.0f, -0.5f, 0.0f};
    d.shapes.push_back(ShapeDesc::box({20.0f, 0.5f, 20.0f}));
    d.layer = WORLD;
    d.mask = 0xFFFF;
    return w.add_body(d);
}

// half holds half extents, so the default is a cube with 0.5 m edges that rests at y = 0.25.
BodyId add_box(PhysicsWorld& w, glm::vec3 pos, glm::vec3 half = glm::vec3(0.25f),
               float mass = 5.0f) {
    BodyDesc d;
    d.motion = Motion::dynamic;
    d.transform.position = pos;
    d.shapes.push_back(ShapeDesc::box(half));
    d.mass = mass;
    d.layer = PROP;
    d.mask = PROP_MASK;
    d.settings.friction = 0.7f;
    return w.add_body(d);
}

TEST(PhysicsWorld, dropped_box_rests_at_its_half_height_and_rays_respect_masks) {
    PhysicsWorld w;
    BodyId floor = add_floor(w);
    BodyId box = add_box(w, {0.0f, 2.0f, 0.0f}, {0.3f, 0.2f, 0.3f});
    run(w, 180);
    EXPECT_NEAR(w.transform(box).position.y, 0.2f, 0.01f);
    EXPECT_LT(glm::length(w.linear_velocity(box)), 0.05f);

    // The ray starts at y = 5 and meets the box's top at twice its half height, 0.4, hence the
    // distance of 4.6.
    RayQuery q{.from = {0.0f, 5.0f, 0.0f}, .to = {0.0f, -5.0f, 0.0f}, .mask = WORLD | PROP};
    std::optional<RayHit> hit = w.ray_cast(q);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, box);
    EXPECT_EQ(hit->shape, 0);
    EXPECT_NEAR(hit->point.y, 0.4f, 0.01f);
    EXPECT_NEAR(hit->distance, 4.6f, 0.01f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);

    q.mask = WORLD;  // the box is outside the mask: the floor is hit
    hit = w.ray_cast(q);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, floor);

    q.mask = WORLD | PROP;
    q.exclude = {box};
    hit = w.ray_cast(q);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, floor);

    q.exclude.clear();
    // Hits come sorted from the near end of the ray: the box on top, then the floor under it.
    std::vector<RayHit> all = w.ray_cast_all(q);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].body, box);
    EXPECT_EQ(all[1].body, floor);
}

TEST(PhysicsWorld, areas_are_found_by_rays_only_when_asked_and_report_entering_and_leaving) {
    PhysicsWorld w;
    add_floor(w);
    // An interaction area: on its layer with no mask (it watches nothing).
    AreaDesc hit_area{.transform = {{0.0f, 3.0f, 0.0f}},
                      .shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f})},
                      .layer = INTERACT,
                      .mask = 0,
                      .user_id = 71};
    BodyId area = w.add_area(hit_area);
    ASSERT_NE(area, BodyId::none);

    // 549 is 512 + 32 + 4 + 1, that is INTERACT, NPC, PROP and WORLD. The area's layer is
    // therefore on the mask, and only hit_areas decides whether it is found.
    RayQuery q{.from = {0.0f, 6.0f, 0.0f}, .to = {0.0f, -1.0f, 0.0f}, .mask = 549};
    std::optional<RayHit> hit = w.ray_cast(q);
    ASSERT_TRUE(hit);
    EXPECT_FALSE(hit->is_area);
    q.hit_areas = true;
    hit = w.ray_cast(q);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, area);
    EXPECT_TRUE(hit->is_area);
    EXPECT_EQ(hit->user_id, 71u);
    EXPECT_NEAR(hit->point.y, 3.5f, 1e-3f);
    // From inside the area, with nothing else on the mask: no hit.
    EXPECT_FALSE(w.ray_cast(
        {.from = {0.0f, 3.0f, 0.0f}, .to = {0.0f, 3.0f, 5.0f}, .mask = 549, .hit_areas = true}));
    // The area reaches 0.5 m from y = 3, so 3.3 is inside and 3.6 above it.
    EXPECT_TRUE(w.point_in_area(area, {0.2f, 3.3f, -0.4f}));
    EXPECT_FALSE(w.point_in_area(area, {0.0f, 3.6f, 0.0f}));

    // A watching area on the floor sees a falling prop go through it.
    BodyId watch = w.add_area({.transform = {{0.0f, 1.5f, 0.0f}},
                               .shapes = {ShapeDesc::box({1.0f, 0.3f, 1.0f})},
                               .layer = 0,
                               .mask = PROP});
    // Starts above the watching area, which spans y = 1.2 to 1.8, and has to cross all of it on
    // the way to the floor.
    BodyId box = add_box(w, {0.0f, 2.5f, 0.0f});
    bool entered = false, left = false;
    for (int i = 0; i < 120; ++i) {
        w.step(PhysicsWorld::FIXED_DT);
        for (const AreaEvent& e : w.area_events()) {
            // The floor and the other area are in the same world, so events are narrowed to this
            // pair. In the branch below, left takes the value of entered, so a leave counts only
            // after an entry.
            if (e.area != watch || e.body != box) continue;
            if (e.entered)
                entered = true;
            else
                left = entered;
        }
    }
    EXPECT_TRUE(entered);
    EXPECT_TRUE(left);
    EXPECT_TRUE(w.overlapping_bodies(watch).empty());
    // Areas have no collision response: the box fell through to the floor.
    EXPECT_NEAR(w.transform(box).position.y, 0.25f, 0.01f);
}

TEST(PhysicsWorld, pair_rule_lets_either_mask_decide_and_held_props_pass_the_player) {
    PhysicsWorld w;
    add_floor(w);
    // NPC bodies do not name the world in their mask; the world names every layer.
    BodyDesc npc;
    npc.motion = Motion::dynamic;
    npc.transform.position = {0.0f, 1.0f, 0.0f};
    npc.shapes.push_back(ShapeDesc::capsule(0.3f, 0.4f));
    npc.layer = NPC;
    // The floor's mask of 0xFFFF includes NPC, and under the default rule one side is enough. The
    // capsule rests at 0.4 + 0.3 = 0.7.
    npc.mask = PROP | PLAYER | HELD;
    // Zero factors stop it from turning, so the capsule cannot tip over and its resting height
    // stays predictable.
    npc.settings.angular_factor = glm::vec3(0.0f);
    BodyId n = w.add_body(npc);
    // A held prop above a kinematic player capsule falls through it.
    BodyDesc player;
    player.motion = Motion::kinematic;
    player.transform.position = {3.0f, 0.85f, 0.0f};
    player.shapes.push_back(ShapeDesc::capsule(0.3f, 0.55f));
    player.layer = PLAYER;
    player.mask = WORLD | PROP | NPC;
    w.add_body(player);
    BodyId held = add_box(w, {3.0f, 2.5f, 0.0f}, glm::vec3(0.15f));
    // add_box makes an ordinary prop, which the player's mask names. After this change neither
    // mask names the other, so the box falls past the player to rest at 0.15.
    w.set_collision(held, HELD, HELD_MASK);
    run(w, 120);
    EXPECT_NEAR(w.transform(n).position.y, 0.7f, 0.02f);
    EXPECT_NEAR(w.transform(held).position.y, 0.15f, 0.02f);

    // With both masks required, the NPC's missing WORLD bit switches the floor off for it.
    // Standing would leave it at 0.7, so a height below 0.5 shows that it fell through.
    PhysicsWorld strict({.pair_rule = PairRule::both});
    add_floor(strict);
    npc.transform.position.y = 1.0f;
    BodyId n2 = strict.add_body(npc);
    run(strict, 30);
    EXPECT_LT(strict.transform(n2).position.y, 0.5f);
}

TEST(PhysicsWorld, centre_of_mass_follows_offset_shapes_while_the_origin_stays) {
    // Without gravity the only motion is the spin given near the end, and the positions can be
    // compared tightly.
    PhysicsWorld w({.gravity = glm::vec3(0.0f)});
    BodyDesc d;
    d.motion = Motion::dynamic;
    d.transform.position = {1.0f, 2.0f, 3.0f};
    d.shapes.push_back(ShapeDesc::box(glm::vec3(0.2f), {{0.0f, 0.2f, 0.0f}}));
    BodyId up = w.add_body(d);
    // The single shape sits 0.2 above the origin and so does the centre of mass, while transform
    // still reports the origin.
    EXPECT_NEAR(w.center_of_mass(up).y, 2.2f, 1e-5f);
    EXPECT_NEAR(w.transform(up).position.y, 2.0f, 1e-5f);

    // Equal boxes at -0.5 and 0.5 balance, so the centre of mass falls on the origin.
    d.shapes = {ShapeDesc::box(glm::vec3(0.2f), {{-0.5f, 0.0f, 0.0f}}),
                ShapeDesc::box(glm::vec3(0.2f), {{0.5f, 0.0f, 0.0f}})};
    BodyId sym = w.add_body(d);
    EXPECT_NEAR(glm::length(w.center_of_mass(sym) - d.transform.position), 0.0f, 1e-5f);

    // A centre of mass given by the caller moves the centre, never the origin.
    BodyDesc given = d;
    given.transform.position = {5.0f, 2.0f, 3.0f};
    // Relative to the body's origin: 2.0 - 0.3 gives the world height of 1.7.
    given.center_of_mass = glm::vec3(0.0f, -0.3f, 0.0f);
    BodyId low = w.add_body(given);
    EXPECT_NEAR(w.transform(low).position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(w.center_of_mass(low).y, 1.7f, 1e-5f);

    // A ray names the child it hits.
    std::optional<RayHit> hit =
        w.ray_cast({.from = {1.5f, 5.0f, 3.0f}, .to = {1.5f, -5.0f, 3.0f}, .exclude = {up}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, sym);
    // The ray goes down at x = 1.5, which is 0.5 from the body's origin, where the second shape
    // lies. Indices follow the order in shapes.
    EXPECT_EQ(hit->shape, 1);

    // Spun about its centre of mass, the offset body's origin circles it.
    w.set_angular_velocity(up, {0.0f, 0.0f, pi<float>});
    // 60 steps at pi radians per second make half a turn. The origin starts 0.2 below the centre
    // of mass and ends 0.2 above it, at 2.4.
    run(w, 60);
    EXPECT_NEAR(w.center_of_mass(up).y, 2.2f, 1e-3f);
    EXPECT_NEAR(w.transform(up).position.y, 2.4f, 1e-2f);
}

TEST(PhysicsWorld, shape_sweeps_and_overlaps_report_contact_details) {
    PhysicsWorld w;
    BodyId floor = add_floor(w);
    BodyId crate = add_box(w, {3.0f, 0.25f, 0.0f});
    ShapeQuery q{.shape = ShapeDesc::sphere(0.2f),
                 .from = {{0.0f, 0.25f, 0.0f}},
                 .motion = {5.0f, 0.0f, 0.0f},
                 .mask = PROP};
    std::optional<SweepHit> hit = w.cast_shape(q);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, crate);
    // The sphere touches when its centre is 0.2 short of the crate's face at 2.75, so it travels
    // 2.55 of 5 m, a fraction of 0.51. The contact point lies on the face itself.
    EXPECT_NEAR(hit->fraction * 5.0f, 3.0f - 0.25f - 0.2f, 0.01f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 2.75f, 0.01f);
    q.exclude = {crate};
    EXPECT_FALSE(w.cast_shape(q));

    // A box sunk 0.1 m into the floor is pushed out upward by 0.1 m.
    std::vector<OverlapHit> over = w.overlap(
        {.shape = ShapeDesc::box(glm::vec3(0.2f)), .from = {{-3.0f, 0.1f, 0.0f}}, .mask = WORLD});
    ASSERT_FALSE(over.empty());
    // An overlap may be reported as several contacts, so the largest depth is compared. The box's
    // bottom is at 0.1 - 0.2 = -0.1.
    float deepest = 0.0f;
    for (const OverlapHit& o : over) {
        EXPECT_EQ(o.body, floor);
        EXPECT_NEAR(o.normal.y, 1.0f, 1e-3f);
        deepest = std::max(deepest, o.depth);
    }
    EXPECT_NEAR(deepest, 0.1f, 0.01f);
    EXPECT_TRUE(w.overlap({.shape = ShapeDesc::box(glm::vec3(0.2f)),
                           .from = {{-3.0f, 0.1f, 0.0f}},
                           .mask = PROP})
                    .empty());
}

TEST(PhysicsWorld, disabled_shapes_drop_out_of_collisions_and_rays_and_come_back) {
    PhysicsWorld w;
    BodyDesc statics;
    statics.shapes = {ShapeDesc::box({20.0f, 0.5f, 20.0f}, {{0.0f, -0.5f, 0.0f}})};
    BodyId world_static = w.add_body(statics);
    // The new shape's index follows the one the body was made with. That index stays valid while
    // the shape is disabled, which is how it can be enabled again.
    int wall = w.add_shape(world_static, ShapeDesc::box({0.1f, 1.0f, 1.0f}, {{2.0f, 1.0f, 0.0f}}));
    EXPECT_EQ(wall, 1);
    // Runs level at y = 1, above the floor shape, so the wall is the only thing it can meet.
    RayQuery across{.from = {0.0f, 1.0f, 0.0f}, .to = {5.0f, 1.0f, 0.0f}};
    ASSERT_TRUE(w.ray_cast(across));
    EXPECT_EQ(w.ray_cast(across)->shape, wall);
    w.set_shape_enabled(world_static, wall, false);
    EXPECT_FALSE(w.ray_cast(across));
    w.set_shape_enabled(world_static, wall, true);
    EXPECT_TRUE(w.is_shape_enabled(world_static, wall));
    ASSERT_TRUE(w.ray_cast(across));

    BodyId box = add_box(w, {0.0f, 1.0f, 0.0f});
    run(w, 60);
    EXPECT_NEAR(w.transform(box).position.y, 0.25f, 0.01f);
    w.set_shape_enabled(world_static, 0, false);
    // After a second at rest the box may be asleep, and a sleeping body would not start to fall
    // when its support goes.
    w.wake(box);
    run(w, 30);
    EXPECT_LT(w.transform(box).position.y, -0.5f);
}

TEST(PhysicsWorld, frozen_bodies_hold_still_and_fall_again_when_freed) {
    PhysicsWorld w;
    add_floor(w);
    for (Motion frozen : {Motion::fixed, Motion::kinematic}) {
        BodyId box = add_box(w, {0.0f, 3.0f, 0.0f});
        // Freezes the box in mid-fall, so the hold is tested against a body that has speed.
        run(w, 10);
        w.set_motion(box, frozen);
        float y = w.transform(box).position.y;
        run(w, 30);
        EXPECT_FLOAT_EQ(w.transform(box).position.y, y);
        // A frozen body reports no mass, but its own 5 kg is kept and comes back when it is
        // dynamic again.
        EXPECT_EQ(w.mass(box), 0.0f);
        w.set_motion(box, Motion::dynamic);
        EXPECT_FLOAT_EQ(w.mass(box), 5.0f);
        run(w, 120);
        EXPECT_NEAR(w.transform(box).position.y, 0.25f, 0.02f);
        // Clears the spot, so the box of the next turn lands on the floor and not on this one.
        w.remove_body(box);
    }
}

TEST(PhysicsWorld, gravity_scale_damping_and_sleep_settings_apply) {
    PhysicsWorld w;
    BodyId floating = add_box(w, {0.0f, 5.0f, 0.0f});
    BodySettings s = w.settings(floating);
    s.gravity_scale = 0.0f;
    w.set_settings(floating, s);
    BodyId damped = add_box(w, {5.0f, 5.0f, 0.0f});
    s = w.settings(damped);
    s.gravity_scale = 0.0f;
    s.linear_damping = 7.0f;
    w.set_settings(damped, s);
    // Without gravity on this body, damping is the only thing that changes the speed. From 1 m/s
    // about 0.0009 is left after 60 steps.
    w.set_linear_velocity(damped, {1.0f, 0.0f, 0.0f});
    run(w, 60);
    EXPECT_FLOAT_EQ(w.transform(floating).position.y, 5.0f);
    // Damping is an exponential rate: e^-7 of the speed is left after a second.
    EXPECT_NEAR(w.linear_velocity(damped).x, std::exp(-7.0f), 2e-4f);

    // Added only now because the first part needs no floor; the two bodies above stay clear of it
    // at y = 5.
    add_floor(w);
    BodyId sleeper = add_box(w, {-5.0f, 0.3f, 0.0f});
    BodyId insomniac = add_box(w, {-8.0f, 0.3f, 0.0f});
    s = w.settings(insomniac);
    // The two boxes rest in the same way, so this setting is the only reason for one to stay
    // awake.
    s.can_sleep = false;
    w.set_settings(insomniac, s);
    run(w, 300);
    EXPECT_TRUE(w.is_sleeping(sleeper));
    EXPECT_FALSE(w.is_sleeping(insomniac));
    // The impulse wakes the body at once; no step lies between this call and the check.
    w.apply_impulse(sleeper, {0.0f, 10.0f, 0.0f});
    EXPECT_FALSE(w.is_sleeping(sleeper));
}

TEST(PhysicsWorld, a_non_finite_kinematic_target_is_ignored_and_logged_once_per_body) {
    PhysicsWorld w;
    BodyDesc d;
    d.motion = Motion::kinematic;
    d.transform.position = {1.0f, 2.0f, 3.0f};
    d.shapes.push_back(ShapeDesc::box({0.25f, 0.25f, 0.25f}));
    // One body gets a bad position and the other a bad rotation, so both halves of a transform are
    // covered.
    BodyId a = w.add_body(d), b = w.add_body(d);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    for (int i = 0; i < 600; ++i) {  // ten seconds of a caller asking every step
        w.set_kinematic_target(a, {{nan, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0)});
        w.set_kinematic_target(b, {{0.0f, 0.0f, 0.0f}, glm::quat(nan, 0, 0, 0)});
        w.step(PhysicsWorld::FIXED_DT);
    }
    // 600 steps with two bad calls each make 1200 refusals, and just one line per body reaches the
    // log.
    EXPECT_EQ(log.count("set_kinematic_target: bad transform"), 2);
    EXPECT_EQ(w.transform(a).position, glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST(PhysicsWorld, a_kinematic_body_standing_still_lets_the_box_beside_it_sleep) {
    PhysicsWorld w;
    add_floor(w);
    BodyId box = add_box(w, {0.0f, 0.25f, 0.0f});
    BodyDesc pusher;
    pusher.motion = Motion::kinematic;
    pusher.transform.position = {0.5f, 0.5f, 0.0f};  // face to face with the box
    pusher.shapes.push_back(ShapeDesc::box({0.25f, 0.5f, 0.25f}));
    BodyId k = w.add_body(pusher);
    // Targets that move nothing, or by a rounding step, as a character at rest sets them.
    for (int i = 0; i < 300; ++i) {
        // Near 0.5 neighbouring floats are about 6e-8 apart, and adding 3e-8 rounds up to the next
        // one. The target thus flips by the smallest possible step, which must not count as
        // motion.
        float x = 0.5f + (i % 2 ? 3e-8f : 0.0f);
        w.set_kinematic_target(k, {{x, 0.5f, 0.0f}, glm::quat(1, 0, 0, 0)});
        w.step(PhysicsWorld::FIXED_DT);
    }
    EXPECT_TRUE(w.is_sleeping(box));
    EXPECT_EQ(w.linear_velocity(k), glm::vec3(0.0f));
    // Now the pusher moves 0.02 m per step, 0.6 m in all, and ends at x = -0.1. Its leading face
    // is then at -0.35, so the box's centre has to be further on.
    for (int i = 0; i < 30; ++i) {
        w.set_kinematic_target(k,
                               {{0.5f - 0.02f * float(i + 1), 0.5f, 0.0f}, glm::quat(1, 0, 0, 0)});
        w.step(PhysicsWorld::FIXED_DT);
    }
    EXPECT_FALSE(w.is_sleeping(box));
    EXPECT_LT(w.transform(box).position.x, -0.3f);  // woken and pushed along
}

TEST(PhysicsWorld, a_box_rocking_in_place_falls_asleep_and_a_creeping_one_does_not) {
    // Nudges above the sleep threshold every quarter second, as contact jitter gives: the
    // one nudged to and fro stays put and sleeps, the one nudged one way creeps off awake.
    PhysicsWorld w;
    add_floor(w);
    BodyId rocking = add_box(w, {0.0f, 0.25f, 0.0f});
    BodyId creeping = add_box(w, {3.0f, 0.25f, 0.0f});
    // Lets both boxes settle first, so the nudges start from rest.
    run(w, 30);
    bool rocking_slept = false, creeping_slept = false;
    for (int i = 0; i < 600; ++i) {
        if (i % 15 == 0) {
            // i / 15 counts the nudges, and its parity flips the direction: the first goes toward
            // -X, the second toward +X.
            float sign = (i / 15) % 2 ? 1.0f : -1.0f;
            // Setting a velocity could wake the box, so nudging stops once it sleeps. The creeping
            // box is nudged regardless.
            if (!w.is_sleeping(rocking)) w.set_linear_velocity(rocking, {0.2f * sign, 0.0f, 0.0f});
            w.set_linear_velocity(creeping, {0.2f, 0.0f, 0.0f});
        }
        w.step(PhysicsWorld::FIXED_DT);
        // Collected over all steps, so even a short sleep of the creeping box would show.
        rocking_slept |= w.is_sleeping(rocking);
        creeping_slept |= w.is_sleeping(creeping);
    }
    EXPECT_TRUE(rocking_slept);
    EXPECT_TRUE(w.is_sleeping(rocking));
    EXPECT_FALSE(creeping_slept);
}

TEST(PhysicsWorld, kinematic_door_leaf_turned_each_step_pushes_a_box_aside) {
    PhysicsWorld w;
    add_floor(w);
    // A leaf 0.9 m wide hinged at the origin, shut along +X; it swings toward +Z.
    BodyDesc leaf;
    leaf.motion = Motion::kinematic;
    // The shape is shifted by its half width, which puts the hinge line at the body's origin.
    // Turning the body then swings the leaf like a door.
    leaf.shapes.push_back(ShapeDesc::box({0.45f, 1.0f, 0.02f}, {{0.45f, 1.0f, 0.0f}}));
    BodyId door = w.add_body(leaf);
    BodyId box = add_box(w, {0.6f, 0.2f, 0.5f}, glm::vec3(0.2f), 3.0f);
    run(w, 30);
    glm::vec3 before = w.transform(box).position;
    float angle = 0.0f;
    for (int i = 0; i < 90; ++i) {
        // 0.025 radians per step reach the limit of 1.5 after 60 steps; the door then stands still
        // for the last 30 and the box can come to rest.
        angle = std::min(1.5f, angle + 1.5f / 60.0f);
        // A positive turn about Y would take +X toward -Z, so the angle is negated to swing toward
        // the box at z = 0.5.
        w.set_kinematic_target(
            door, {glm::vec3(0.0f), glm::angleAxis(-angle, glm::vec3(0.0f, 1.0f, 0.0f))});
        w.step(PhysicsWorld::FIXED_DT);
        // Read in mid-swing: 0.025 radians per step are 1.5 per second, and after the door stops
        // the speed would be gone.
        if (i == 20) {
            EXPECT_GT(glm::length(w.angular_velocity(door)), 1.0f);  // derived from the move
        }
    }
    glm::vec3 after = w.transform(box).position;
    EXPECT_GT(glm::length(after - before), 0.3f);
    EXPECT_NEAR(after.y, 0.2f, 0.05f);  // pushed along the floor, not through it
    // The box is no longer inside the leaf's swept quarter circle.
    glm::vec2 flat(after.x, after.z);
    // Clear means either beyond the reach of the 0.9 m leaf or at an angle near the end of its 1.5
    // radian swing.
    EXPECT_TRUE(glm::length(flat) > 1.0f || std::atan2(flat.y, flat.x) > 1.45f);
}

TEST(PhysicsWorld, contact_impulse_grows_with_impact_speed) {
    float last = 0.0f;
    for (float height : {0.3f, 1.5f, 5.0f}) {
        PhysicsWorld w;
        add_floor(w);
        // height is the gap under the box, since its half height of 0.25 is added.
        BodyId box = add_box(w, {0.0f, 0.25f + height, 0.0f});
        w.set_contact_reports(box, 4);
        float peak = 0.0f;
        for (int i = 0; i < 120; ++i) {
            w.step(PhysicsWorld::FIXED_DT);
            const auto& c = w.contacts(box);
            EXPECT_LE(c.size(), 4u);
            // The impact is spread over up to four contact points, so their impulses are added up
            // before steps are compared.
            float sum = 0.0f;
            for (const ContactReport& r : c) {
                sum += r.impulse;
                EXPECT_GT(r.normal.y, 0.9f);  // the floor pushes the box up
                EXPECT_NE(r.other, BodyId::none);
            }
            peak = std::max(peak, sum);
        }
        // last starts at 0, so the first drop only has to give some impulse. Impact speed grows
        // with the root of the height: from 0.3 to 1.5 m by a factor of 2.2, from 1.5 to 5 m by
        // 1.8, both well above the 1.3 asked for.
        EXPECT_GT(peak, last * 1.3f) << "drop of " << height << " m";
        last = peak;
    }
}

TEST(PhysicsWorld, identical_runs_give_identical_state_hashes) {
    // Builds and runs a complete world on each call, so nothing carries over between the two runs
    // that are compared.
    auto simulate = [](int seed_offset) {
        PhysicsWorld w;
        add_floor(w);
        // The spinning boxes are closer together sideways than their width of 0.5 m, so they fall
        // onto each other. Many contacts give differences in solving order a chance to show in the
        // hash.
        for (int i = 0; i < 30; ++i) {
            BodyId b =
                add_box(w, {0.3f * (i % 5), 0.5f + 0.6f * i, 0.2f * (i % 3) + seed_offset * 0.0f});
            w.set_angular_velocity(b, {0.1f * i, 0.0f, 0.05f});
        }
        run(w, 240);
        return std::pair(w.state_hash(), w.step_count());
    };
    auto a = simulate(0), b = simulate(0);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, 240u);

    PhysicsWorld w1, w2;
    add_box(w1, {0.0f, 1.0f, 0.0f});
    add_box(w2, {0.0f, 1.0001f, 0.0f});
    // A tenth of a millimetre is enough to change the hash, even before a step. Without this check
    // a constant hash would pass the test above.
    EXPECT_NE(w1.state_hash(), w2.state_hash());
}

TEST(PhysicsWorld, bad_input_is_refused_and_unknown_ids_are_harmless) {
    // Made first so that it catches the refusals logged from here on.
    LogCapture log;
    PhysicsWorld w;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each entry has one fault: a zero or negative size, a value that is not a number, no points,
    // points in one plane, or a triangle index of 5 with only three vertices.
    std::vector<ShapeDesc> bad = {
        ShapeDesc::box({0.0f, 1.0f, 1.0f}),
        ShapeDesc::box({1.0f, -1.0f, 1.0f}),
        ShapeDesc::sphere(nan),
        ShapeDesc::capsule(0.0f, 1.0f),
        ShapeDesc::cylinder(0.5f, 0.0f),
        ShapeDesc::convex_hull({}),
        ShapeDesc::convex_hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}),  // flat
        ShapeDesc::triangle_mesh({}, {}),
        ShapeDesc::triangle_mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 5}),
        ShapeDesc::box(glm::vec3(0.5f), {{nan, 0.0f, 0.0f}}),
    };
    for (const ShapeDesc& s : bad) {
        BodyDesc d;
        // A body with a bad shape is refused as a whole, so body_count stays at 0 after the loop.
        d.shapes = {s};
        EXPECT_EQ(w.add_body(d), BodyId::none);
    }
    EXPECT_GE(log.count("refused"), static_cast<int>(bad.size()));
    EXPECT_EQ(w.body_count(), 0);

    BodyDesc nan_pose;
    nan_pose.transform.position.x = nan;
    nan_pose.shapes = {ShapeDesc::sphere(1.0f)};
    EXPECT_EQ(w.add_body(nan_pose), BodyId::none);

    BodyDesc mesh_body;
    mesh_body.motion = Motion::dynamic;
    mesh_body.shapes = {ShapeDesc::triangle_mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2})};
    EXPECT_EQ(w.add_body(mesh_body), BodyId::none);
    mesh_body.motion = Motion::fixed;
    BodyId mesh = w.add_body(mesh_body);
    ASSERT_NE(mesh, BodyId::none);
    // A triangle mesh is accepted for a fixed body only, and the rule also holds for a later
    // change: the call is ignored and the body stays fixed.
    w.set_motion(mesh, Motion::dynamic);
    EXPECT_EQ(w.motion(mesh), Motion::fixed);

    BodyId box = add_box(w, {0.0f, 1.0f, 0.0f});
    // -1 stands for no shape, since valid indices start at 0.
    EXPECT_EQ(w.add_shape(box, ShapeDesc::box(glm::vec3(-1.0f))), -1);
    w.set_transform(box, {{nan, 0.0f, 0.0f}});
    w.apply_impulse(box, {nan, 0.0f, 0.0f});
    EXPECT_TRUE(std::isfinite(w.transform(box).position.x));
    // Neither a negative nor a NaN duration counts as a step, so the counter stays at 0.
    w.step(-1.0);
    w.step(std::nan(""));
    EXPECT_EQ(w.step_count(), 0u);

    w.remove_body(box);
    // The second removal uses an id that is already gone and must do nothing.
    w.remove_body(box);
    // An id that this world has not handed out. The setters have to ignore it, while the queries
    // give an empty answer.
    const BodyId ghost = static_cast<BodyId>(999);
    w.set_linear_velocity(ghost, {1.0f, 0.0f, 0.0f});
    w.set_shape_enabled(ghost, 0, false);
    w.set_motion(ghost, Motion::dynamic);
    w.set_kinematic_target(ghost, {});
    w.remove_joint(static_cast<JointId>(5));
    EXPECT_FALSE(w.has_body(box));
    EXPECT_TRUE(w.contacts(ghost).empty());
    EXPECT_EQ(w.add_joint({.type = JointType::hinge, .a = ghost}), JointId::none);
    EXPECT_FALSE(w.cast_shape(
        {.shape = ShapeDesc::triangle_mesh({{0, 0, 0}}, {0, 0, 0}), .motion = {1, 0, 0}}));
    // Valid steps after all the refused input show that the world still runs.
    run(w, 5);
}

TEST(PhysicsWorld, teardown_with_live_joints_bodies_and_areas_is_safe) {
    auto w = std::make_unique<PhysicsWorld>();
    add_floor(*w);
    BodyId a = add_box(*w, {0.0f, 2.0f, 0.0f});
    BodyId b = add_box(*w, {0.6f, 2.0f, 0.0f});
    JointId hinge = w->add_joint({.type = JointType::hinge,
                                  .a = a,
                                  .b = b,
                                  .anchor = {0.3f, 2.0f, 0.0f},
                                  .axis = {0.0f, 0.0f, 1.0f},
                                  .lower = -0.5f,
                                  .upper = 0.5f});
    // No second body is named, which ties a to the world itself.
    JointId fixed = w->add_joint({.type = JointType::fixed, .a = a, .anchor = {0.0f, 2.0f, 0.0f}});
    EXPECT_NE(hinge, JointId::none);
    EXPECT_NE(fixed, JointId::none);
    // The sphere surrounds both boxes, so the area is watching bodies when one is removed and when
    // the world goes.
    w->add_area({.shapes = {ShapeDesc::sphere(2.0f)}, .mask = PROP});
    run(*w, 30);
    // Fixed to the world, a does not fall; b hangs from it.
    EXPECT_NEAR(w->transform(a).position.y, 2.0f, 0.01f);
    w->remove_body(b);  // takes the hinge with it
    EXPECT_FALSE(w->has_joint(hinge));
    EXPECT_TRUE(w->has_joint(fixed));
    // Destroys the world while the fixed joint, the area and two bodies are still in it.
    w.reset();
}

TEST(PhysicsWorld, hinge_motor_and_six_dof_spring_drive_their_bodies) {
    // Without gravity, only the motor, the spring and the impulse move the bodies.
    PhysicsWorld w({.gravity = glm::vec3(0.0f)});
    BodyId wheel = add_box(w, {0.0f, 1.0f, 0.0f});
    JointId hinge = w.add_joint({.type = JointType::hinge,
                                 .a = wheel,
                                 .anchor = {0.0f, 1.0f, 0.0f},
                                 .axis = {0.0f, 1.0f, 0.0f}});
    // The motor works toward 2 radians per second about the hinge's axis, Y. The hinge passes
    // through the wheel's centre, so the wheel turns without moving away.
    w.set_hinge_motor(hinge, true, 2.0f, 50.0f);
    run(w, 60);
    EXPECT_NEAR(w.angular_velocity(wheel).y, 2.0f, 0.05f);
    EXPECT_NEAR(glm::length(w.transform(wheel).position - glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f,
                0.01f);

    BodyId bob = add_box(w, {3.0f, 1.0f, 0.0f});
    // Equal lower and upper limits lock an axis: y and z have no play here, while x may travel a
    // metre either way.
    JointDesc spring{.type = JointType::six_dof,
                     .a = bob,
                     .anchor = {3.0f, 1.0f, 0.0f},
                     .axis = {1.0f, 0.0f, 0.0f},
                     .linear_lower = {-1.0f, 0.0f, 0.0f},
                     .linear_upper = {1.0f, 0.0f, 0.0f}};
    spring.linear_stiffness = {200.0f, 0.0f, 0.0f};
    spring.linear_spring_damping = {5.0f, 0.0f, 0.0f};
    ASSERT_NE(w.add_joint(spring), JointId::none);
    // On a 5 kg body this gives 2 m/s along the free axis. The part along y would give 1 m/s, and
    // the locked axis has to take it up.
    w.apply_impulse(bob, {10.0f, 5.0f, 0.0f});
    run(w, 240);
    glm::vec3 p = w.transform(bob).position;
    EXPECT_NEAR(p.x, 3.0f, 0.1f);   // pulled back by the spring
    EXPECT_NEAR(p.y, 1.0f, 0.01f);  // y is locked
}

}  // namespace
}  // namespace engine::physics
