// Hits of props on people of the yard: contact starts and the throw sweep.
#include <gtest/gtest.h>

#include "game/props/prop.h"
#include "prop_fixture.h"

namespace {

using game::Prop;
using props_test::FakePerson;
using props_test::PropWorld;
namespace phys = engine::physics;

// A person standing at x with a thin body; its node names its owner.
struct Person {
    // Held by value while the node's metadata refers to its address, so a Person must not be moved
    // once it is placed.
    FakePerson owner;
    engine::Node* node = nullptr;
    phys::BodyId body{};
};

void place_person(PropWorld& w, Person& p, float x, uint32_t layer = game::Phys::NPC,
                  float half_x = 0.05f) {
    p.node = w.root->make_child<engine::Node>("person");
    // The body is registered with the node, and the node names the owner. A hit is traced back to
    // the person along this chain.
    p.node->set_meta(game::meta::OWNER_OBJ, game::ObjRef(&p.owner));
    // The box reaches from the floor to a height of 2, and its near face is at x - half_x.
    p.body = w.add_static_box({x, 1.0f, 0}, {half_x, 1.0f, 0.4f}, layer);
    w.bodies.add_body(p.body, *p.node);
}

// A crate sliding in zero gravity at `speed` toward +x from x = 0.
Prop* launch(PropWorld& w, float speed, bool thrown) {
    Prop* p = w.spawn_ready("t_crate", {0, 1.0f, 0});
    p->set_velocity({speed, 0, 0});
    // One second ago, recent enough for the prop to count as thrown.
    if (thrown) p->set_meta("thrown_t", w.game.time - 1.0);
    return p;
}

TEST(PropHits, contact_reports_a_thrown_prop_above_two_metres_a_second) {
    struct Case {
        bool thrown;
        double since_throw;
        float speed;
        size_t reports;
    };
    // A recent throw is reported at 2.5 m/s. After 3.5 s the throw no longer counts, and the prop
    // is treated like one that was never thrown, which 2.5 m/s is too slow for and 3.5 m/s is not.
    for (Case c : {Case{true, 1.0, 2.5f, 1}, Case{true, 3.5, 2.5f, 0}, Case{false, 0, 2.5f, 0},
                   Case{false, 0, 3.5f, 1}}) {
        PropWorld w;
        w.physics.set_gravity({0, 0, 0});
        Person person;
        place_person(w, person, 1.0f);
        Prop* p = launch(w, c.speed, false);
        if (c.thrown) p->set_meta("thrown_t", w.game.time - c.since_throw);
        // The gap is 0.95 - 0.2 = 0.75 m, which takes 18 steps at 2.5 m/s, so 40 are enough.
        w.step(40);
        ASSERT_EQ(person.owner.hits.size(), c.reports) << c.thrown << " " << c.since_throw;
        if (c.reports) {
            auto& h = person.owner.hits[0];
            EXPECT_EQ(h.item, "t_crate");
            EXPECT_DOUBLE_EQ(h.mass, 10.0);
            EXPECT_NEAR(h.speed, c.speed, 0.05);
            EXPECT_NEAR(h.dir.x, 1.0f, 1e-3f);
            EXPECT_FALSE(h.bone);
        }
    }
}

TEST(PropHits, one_prop_reports_one_person_at_most_twice_a_second) {
    PropWorld w;
    w.physics.set_gravity({0, 0, 0});
    Person a, b;
    place_person(w, a, 1.0f);
    Prop* p = launch(w, 4.0f, true);
    // The contact comes after about 12 steps, and the remaining ones leave the prop within the
    // cooldown of half a second.
    w.step(30);
    ASSERT_EQ(a.owner.hits.size(), 1u);
    // Pushed back into the same person within the cooldown: no second report.
    p->place({0.5f, 1.0f, 0}, glm::quat(1, 0, 0, 0));
    p->set_velocity({4, 0, 0});
    // The gap of 0.25 m closes in about 4 steps, so the second contact falls inside the cooldown.
    w.step(10);
    EXPECT_EQ(a.owner.hits.size(), 1u);
    // A second person is reported on its own.
    place_person(w, b, -1.0f);
    p->place({-0.5f, 1.0f, 0}, glm::quat(1, 0, 0, 0));
    p->set_velocity({-4, 0, 0});
    w.step(20);
    // The cooldown belongs to the pair of prop and person, so the first person's report does not
    // silence this one.
    EXPECT_EQ(b.owner.hits.size(), 1u);
}

TEST(PropHits, sweep_catches_a_prop_crossing_a_person_in_one_step) {
    PropWorld w;
    w.physics.set_gravity({0, 0, 0});
    Person person;
    place_person(w, person, 2.0f, game::Phys::RAGDOLL);
    Prop* p = w.spawn_ready("t_crate", {0, 1.0f, 0});
    p->set_meta("thrown_t", w.game.time);
    // The sweep starts from here, x = 0. The placement that follows leaves that start behind, so
    // the next sweep covers the way through the person.
    p->start_throw_ccd();
    p->place({4, 1.0f, 0}, glm::quat(1, 0, 0, 0));  // already beyond, as after a fast step
    p->set_velocity({20, 0, 0});
    w.step();
    ASSERT_EQ(person.owner.hits.size(), 1u);
    // The body lies on the ragdoll layer, which marks the hit as one on a bone.
    EXPECT_TRUE(person.owner.hits[0].bone);
    EXPECT_NEAR(person.owner.hits[0].speed, 20.0, 0.05);  // less a step of damping
    // The prop is put back 0.12 in front of the near face at 1.95, which is x = 1.83.
    EXPECT_NEAR(p->pos().x, 2.0f - 0.05f - 0.12f, 1e-3f);
    // It rebounds with a fifth of its speed, 20 × -0.2 = -4, and gets a small lift.
    EXPECT_NEAR(p->velocity().x, -4.0f, 0.01f);
    EXPECT_NEAR(p->velocity().y, 0.6f, 1e-3f);
    w.step(5);
    EXPECT_EQ(person.owner.hits.size(), 1u);
}

TEST(PropHits, sweep_ends_on_pick_up_or_after_its_time_and_ccd_returns) {
    PropWorld w;
    w.physics.set_gravity({0, 0, 0});
    Prop* heavy = w.spawn_ready("sofa", {0, 3, 0});  // 50 kg: no continuous collision of its own
    heavy->start_throw_ccd();
    EXPECT_TRUE(w.physics.settings(heavy->body()).ccd);
    // Two steps more than the sweep lasts, so rounding cannot leave it running.
    w.step(int(Prop::THROW_CCD_TIME * 60) + 2);
    // Zero means that no sweep is active.
    EXPECT_EQ(heavy->ccd_until(), 0.0);
    EXPECT_FALSE(w.physics.settings(heavy->body()).ccd);
    Prop* mug = w.spawn_ready("mug", {3, 3, 0});
    mug->start_throw_ccd();
    mug->interact("use");
    w.step();
    EXPECT_EQ(mug->ccd_until(), 0.0);
    EXPECT_TRUE(w.physics.settings(mug->body()).ccd);  // light: its own setting
}

TEST(PropHits, held_props_and_puppets_never_report) {
    for (int mode = 0; mode < 2; ++mode) {
        PropWorld w;
        w.physics.set_gravity({0, 0, 0});
        Person person;
        place_person(w, person, 1.0f);
        // At 5 m/s and recently thrown, this prop would be reported if it were neither held nor a
        // puppet.
        Prop* p = launch(w, 5.0f, true);
        if (mode == 0) {
            p->held = true;
        } else {
            p->set_puppet(true);
            // The target lies beyond the person, so the puppet is led through the body.
            p->net_follow().tgt.position = {3, 1, 0};
            // Stamped with the current wall time, so the target counts as fresh.
            p->net_follow().t = w.wall;
        }
        w.step(30);
        EXPECT_TRUE(person.owner.hits.empty()) << mode;
    }
}

}  // namespace
