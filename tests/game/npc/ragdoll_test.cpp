/*
 * Tests the ragdoll built over a bone skeleton: its bodies and masses, its answers when bones are
 * absent, and its life from kinematic to falling and back. World supplies the floor and the space
 * in which bodies are registered, and the humanoid helper supplies the skeleton. While the ragdoll
 * is off its bodies have no mass and pushes are ignored; activate makes them dynamic. From then on
 * each frame steps physics, updates the ragdoll and writes the pose back to the skeleton.
 */
#include "game/npc/ragdoll.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/anim/skeleton.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "game/core/interact.h"
#include "game/npc/humanoid.h"
#include "game/world/physics_space.h"

namespace {

namespace ep = engine::physics;

// The physics world comes first because the space refers to it; a ragdoll built after this object
// in a test is destroyed before it. The floor's top is at y = 0.
struct World {
    ep::PhysicsWorld w;
    game::PhysicsSpace space{w};
    engine::Object owner;
    World() {
        ep::BodyDesc floor;
        floor.transform.position = {0.0f, -0.5f, 0.0f};
        floor.shapes.push_back(ep::ShapeDesc::box({20.0f, 0.5f, 20.0f}));
        floor.layer = 1;
        floor.mask = 0xFFFF;
        w.add_body(floor);
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) w.step(ep::PhysicsWorld::FIXED_DT);
    }
};

}  // namespace

TEST(Ragdoll, TwelveBodiesWithTheirMassesAndOwner) {
    // Both spellings of the bone prefix must be recognised, with and without the colon, and
    // reported back exactly.
    for (const char* prefix : {"mixamorig", "mixamorig:"}) {
        World wd;
        auto skel = humanoid(prefix);
        // Masses are shares of the total: 14.08 of 88 kg is 16 % for the hips, 2.64 is 3 % for a
        // forearm.
        game::Ragdoll r(*skel, wd.space, 88.0f, &wd.owner);
        EXPECT_EQ(r.prefix(), prefix);
        EXPECT_EQ(r.body_count(), 12) << prefix;
        EXPECT_NEAR(r.mass_of("Hips"), 14.08f, 1e-4);
        EXPECT_NEAR(r.mass_of("LeftForeArm"), 2.64f, 1e-4);
        // Every body is registered with a node naming the owner.
        const ep::BodyId id = r.physics().body(r.part("Head"));
        const engine::Node* node = wd.space.node_of(id);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->name(), "pb_Head");
        // The pointer form of any_cast gives null when the stored type differs, so a wrong type
        // fails the assertion below and throws nothing.
        const game::ObjRef* owner = std::any_cast<game::ObjRef>(node->meta(game::meta::OWNER_OBJ));
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->get(), &wd.owner);
        EXPECT_EQ(wd.w.mass(id), 0.0f);  // off: kinematic
    }
}

TEST(Ragdoll, MissingBonesAndFallbacks) {
    World wd;
    // Without Hips the spine has no parent to hang on, and neither pelvis nor head gets a body.
    auto skel = humanoid("mixamorig:", {"Hips", "Head", "HeadTop_End"});
    skel->set_position({2, 0, 0});
    game::Ragdoll r(*skel, wd.space, 75.0f, nullptr);
    EXPECT_EQ(r.part("Hips"), -1);
    EXPECT_EQ(r.part("Head"), -1);
    EXPECT_GT(r.body_count(), 5);
    // Both positions fall back to the skeleton's own: the pelvis to its origin, the head to 0.6 m
    // above it.
    EXPECT_EQ(r.pelvis_pos(), glm::vec3(2, 0, 0));
    EXPECT_EQ(r.head_pos(), glm::vec3(2, 0.6f, 0));
    EXPECT_TRUE(r.face_up());
}

TEST(Ragdoll, ActivateIsIdempotentAndPushesNeedIt) {
    World wd;
    auto skel = humanoid("mixamorig");
    game::Ragdoll r(*skel, wd.space, 75.0f, nullptr);
    const ep::BodyId spine2 = r.physics().body(r.part("Spine2"));
    const ep::BodyId head = r.physics().body(r.part("Head"));
    // A push before activation must be a harmless no-op and must not be stored for later.
    r.push({1, 0, 0}, 50.0f, r.head_pos());  // off: nothing
    r.add_spin({0, 5, 0});
    r.activate({0, 0, 1});
    EXPECT_TRUE(r.active());
    EXPECT_NEAR(wd.w.linear_velocity(head).z, 1.0f, 1e-4);
    r.activate({0, 0, 9});  // already active: the velocities stay
    EXPECT_NEAR(wd.w.linear_velocity(head).z, 1.0f, 1e-4);
    // A hit at the head pushes it and Spine2 with 0.4 of the impulse.
    const glm::vec3 h0 = wd.w.linear_velocity(head), s0 = wd.w.linear_velocity(spine2);
    // Velocity change times mass gives back the impulse: 10 on the head and 0.4 * 10 = 4 on
    // Spine2. The world is not stepped in between, so joints cannot mix the two.
    r.push({1, 0, 0}, 10.0f, wd.w.center_of_mass(head));
    EXPECT_NEAR((wd.w.linear_velocity(head) - h0).x * wd.w.mass(head), 10.0f, 1e-3);
    EXPECT_NEAR((wd.w.linear_velocity(spine2) - s0).x * wd.w.mass(spine2), 4.0f, 1e-3);
    // A hit on Spine2 pushes only Spine2.
    const glm::vec3 h1 = wd.w.linear_velocity(head), s1 = wd.w.linear_velocity(spine2);
    r.push({1, 0, 0}, 10.0f, wd.w.center_of_mass(spine2));
    EXPECT_NEAR((wd.w.linear_velocity(spine2) - s1).x * wd.w.mass(spine2), 10.0f, 1e-3);
    // The sharing runs from head to Spine2 and not the other way.
    EXPECT_NEAR(wd.w.linear_velocity(head).x, h1.x, 1e-5);
}

TEST(Ragdoll, FallsAndSettles) {
    World wd;
    auto skel = humanoid("mixamorig");
    game::Ragdoll r(*skel, wd.space, 75.0f, nullptr);
    // The hit names no point of impact, so the ragdoll has to choose where the impulse of 40 goes.
    r.activate({0, 0, 0}, game::Ragdoll::Hit{{0, 0, 1}, 40.0f, std::nullopt});
    for (int i = 0; i < 60 * 6; ++i) {
        // Physics must move first: update judges whether the bodies have come to rest, and
        // pose_skeleton copies where they now lie. 360 rounds make six seconds by update's clock.
        wd.run(1);
        r.update(1.0 / 60.0);
        r.pose_skeleton();
    }
    // The head bone started at 1.6 m, so below 0.6 m he is lying down or nearly so.
    EXPECT_LT(r.head_pos().y, 0.6f);
    EXPECT_GT(r.settled_t(), 0.8);
    r.deactivate();
    EXPECT_FALSE(r.active());
    // A second deactivate must do no harm.
    r.deactivate();
}
