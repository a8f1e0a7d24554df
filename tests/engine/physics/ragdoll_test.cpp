/*
 * Builds a twelve-bone figure, puts it in a physics world with one floor box and checks both
 * states of a ragdoll: kinematic bodies that hold or follow a given pose, and simulated, jointed
 * bodies after activate(). humanoid() supplies the description, while the fixture supplies the
 * floor and the stepping. Each test builds its own Ragdoll on the fixture's world and steps that
 * world by hand, so what it reads back reflects exactly the steps run so far.
 */
#include "engine/physics/ragdoll.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"

namespace engine::physics {
namespace {

// One bit per layer, so masks can be joined with |.
constexpr uint32_t WORLD = 1, PROP = 4, HELD = 8, DEBRIS = 16, RAGDOLL = 64;

RagdollDesc humanoid(float total_mass, glm::vec3 at) {
    struct Row {
        const char* name;
        int parent;
        glm::vec3 head, tail;
        float radius, share;
        bool hinge;
    };
    // A parent is an index into this table and stands before its children. The shares add up to
    // 0.99, so a 75 kg doll really weighs 74.25.
    const Row rows[] = {
        {"Hips", -1, {0, 1.0f, 0}, {0, 1.15f, 0}, 0.13f, 0.16f, true},
        {"Spine1", 0, {0, 1.25f, 0}, {0, 1.37f, 0}, 0.14f, 0.14f, false},
        {"Spine2", 1, {0, 1.37f, 0}, {0, 1.55f, 0}, 0.15f, 0.14f, false},
        {"Head", 2, {0, 1.6f, 0}, {0, 1.82f, 0}, 0.11f, 0.08f, false},
        {"LeftArm", 2, {0.2f, 1.5f, 0}, {0.46f, 1.5f, 0}, 0.055f, 0.035f, false},
        {"RightArm", 2, {-0.2f, 1.5f, 0}, {-0.46f, 1.5f, 0}, 0.055f, 0.035f, false},
        {"LeftForeArm", 4, {0.46f, 1.5f, 0}, {0.7f, 1.5f, 0}, 0.045f, 0.03f, true},
        {"RightForeArm", 5, {-0.46f, 1.5f, 0}, {-0.7f, 1.5f, 0}, 0.045f, 0.03f, true},
        {"LeftUpLeg", 0, {0.1f, 0.95f, 0}, {0.1f, 0.52f, 0}, 0.075f, 0.1f, false},
        {"RightUpLeg", 0, {-0.1f, 0.95f, 0}, {-0.1f, 0.52f, 0}, 0.075f, 0.1f, false},
        {"LeftLeg", 8, {0.1f, 0.52f, 0}, {0.1f, 0.08f, 0}, 0.06f, 0.07f, true},
        {"RightLeg", 9, {-0.1f, 0.52f, 0}, {-0.1f, 0.08f, 0}, 0.06f, 0.07f, true},
    };
    RagdollDesc d;
    d.layer = RAGDOLL;
    d.mask = WORLD | PROP | HELD | DEBRIS;
    for (const Row& r : rows) {
        RagdollBone b;
        b.name = r.name;
        b.parent = r.parent;
        b.head = r.head + at;
        b.tail = r.tail + at;
        b.radius = r.radius;
        // The lower bound matters only for light dolls: a forearm's share of 0.03 falls below 0.5
        // when the total is under about 16.7.
        b.mass = std::max(0.5f, total_mass * r.share);
        b.joint = r.hinge ? JointType::hinge : JointType::cone_twist;
        // The shins hang along y, so an x axis lies across them and bends the knee. The forearms
        // stretch along x, where this axis would only twist them, so they take y instead.
        b.hinge_axis = glm::vec3(1.0f, 0.0f, 0.0f);
        if (std::string(r.name).find("ForeArm") != std::string::npos)
            b.hinge_axis = glm::vec3(0.0f, 1.0f, 0.0f);
        d.bones.push_back(b);
    }
    return d;
}

class RagdollTest : public ::testing::Test {
protected:
    void SetUp() override {
        BodyDesc floor;
        floor.transform.position = {0.0f, -0.5f, 0.0f};
        floor.shapes.push_back(ShapeDesc::box({20.0f, 0.5f, 20.0f}));
        floor.layer = WORLD;
        floor.mask = 0xFFFF;
        w.add_body(floor);
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) w.step(PhysicsWorld::FIXED_DT);
    }
    // Each Ragdoll is a local of a test body, so it is destroyed before this world.
    PhysicsWorld w;
};

TEST_F(RagdollTest, twelve_bones_fall_settle_and_stay_together) {
    Ragdoll doll(w, humanoid(75.0f, glm::vec3(0.0f)));
    ASSERT_EQ(doll.bone_count(), 12);
    for (int i = 0; i < 12; ++i) ASSERT_NE(doll.body(i), BodyId::none);
    int head = doll.find("Head"), spine = doll.find("Spine2");
    EXPECT_NEAR(w.mass(doll.body(head)), 0.0f, 1e-6f);  // inactive: kinematic
    run(30);
    EXPECT_NEAR(doll.bone_transform(head).position.y, 1.6f, 1e-4f);  // holds its pose while off

    doll.activate({0.3f, 0.0f, 0.0f});
    // 75 times the head's share of 0.08.
    EXPECT_NEAR(w.mass(doll.body(head)), 6.0f, 1e-4f);
    w.apply_impulse(doll.body(spine), {0.0f, 0.0f, 40.0f});
    float worst_gap = 0.0f;
    float settled_t = 0.0f;
    for (int i = 0; i < 480; ++i) {
        w.step(PhysicsWorld::FIXED_DT);
        // Kept as the maximum over the whole fall, so a joint that opens and closes again still
        // counts.
        worst_gap = std::max(worst_gap, doll.joint_separation());
        // Any fast step resets the clock, so at the end it holds only the last unbroken calm
        // stretch. More than 1.0 means over 60 of the 480 steps.
        settled_t = doll.max_speed() < 0.35f ? settled_t + 1.0f / 60.0f : 0.0f;
    }
    EXPECT_LT(doll.bone_transform(head).position.y, 0.5f);  // fell down
    EXPECT_GT(doll.bone_transform(head).position.y, 0.0f);  // and not through the floor
    EXPECT_GT(settled_t, 1.0f);
    EXPECT_LT(worst_gap, 0.05f);
    for (int i = 0; i < 12; ++i) EXPECT_GT(w.transform(doll.body(i)).position.y, 0.0f);

    // The skeleton reads each bone from its body; the head bone starts at the neck joint.
    Transform h = doll.bone_transform(head);
    Transform s2 = doll.bone_transform(spine);
    EXPECT_LT(glm::length(h.position - s2.position), 0.3f);
    Transform anim{{0.0f, 1.6f, 0.0f}};
    EXPECT_NEAR(glm::length(doll.blended_bone_transform(head, anim, 1.0f).position - anim.position),
                0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(doll.blended_bone_transform(head, anim, 0.0f).position - h.position),
                0.0f, 1e-5f);

    // No step runs between these calls and the speed check, so a second activate() that took
    // effect would show up as a speed near 5.
    doll.deactivate();
    doll.activate({});
    doll.activate({5.0f, 0.0f, 0.0f});  // already active: no new velocity
    EXPECT_LT(doll.max_speed(), 1.0f);
}

TEST_F(RagdollTest, inactive_bones_follow_the_animation_and_missing_bones_are_skipped) {
    RagdollDesc d = humanoid(88.0f, glm::vec3(2.0f, 0.0f, 0.0f));
    // No row names index 3 as its parent, so dropping the head leaves no other bone without one.
    d.bones[3].tail = d.bones[3].head;  // a head bone without length gets no body
    Ragdoll doll(w, d);
    EXPECT_EQ(doll.body(3), BodyId::none);
    EXPECT_EQ(doll.find("Head"), -1);
    EXPECT_NE(doll.body(2), BodyId::none);

    // One pose per described bone, in the same order, with an entry for the skipped head too.
    std::vector<Transform> poses;
    for (const RagdollBone& b : d.bones)
        poses.push_back({b.head + glm::vec3(0.0f, 0.0f, 1.0f), b.rotation});
    doll.follow(poses);
    run(1);
    EXPECT_NEAR(doll.bone_transform(0).position.z, 1.0f, 1e-4f);
    // The body moved 1 m in one step of 1/60 s, which is 60 m/s: a followed bone carries a real
    // velocity instead of teleporting.
    EXPECT_NEAR(glm::length(w.linear_velocity(doll.body(0)) - glm::vec3(0.0f, 0.0f, 60.0f)), 0.0f,
                0.1f);
}

}  // namespace
}  // namespace engine::physics
