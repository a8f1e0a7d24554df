#include "game/objects/door.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_world.h"
#include "fixture_world.h"

namespace {

using fixtures_test::OnWorld;
using game::Door;

float yaw_of(const glm::quat& q) {
    glm::vec3 x = q * glm::vec3(1, 0, 0);
    return std::atan2(-x.z, x.x);
}

float wrap(float a) {
    return std::remainder(a, 2.0f * float(M_PI));
}

class Doors : public OnWorld {
protected:
    // The bathroom door (plain wood), the kitchen door (glazed), the building's metal door.
    Door* plain() { return w->build<Door>("fx11"); }
    Door* glazed() { return w->build<Door>("fx13"); }
    Door* metal() { return w->build<Door>("fx15"); }
    game::WorldBody* body_of(Door* d) { return w->loader->body(d->body_ref); }
};

TEST_F(Doors, use_swings_the_leaf_and_its_collider_open_and_thuds_only_once_nearly_shut) {
    Door* d = plain();
    ASSERT_TRUE(d && d->pivot);
    const float yaw0 = engine::js::numf(engine::js::obj(w->record("fx11"), "o"), "yaw");
    const float dir = engine::js::numf(engine::js::obj(w->record("fx11"), "o"), "dir");
    EXPECT_EQ(d->get_prompt()[0].t, "prompt.open");
    ASSERT_TRUE(d->interact("use"));
    ASSERT_NE(w->sounds.last("creak"), nullptr);
    EXPECT_DOUBLE_EQ(engine::js::num(w->sounds.last("creak")->opts, "dur"), 0.7);
    EXPECT_EQ(d->get_prompt()[0].t, "prompt.close");
    w->run(2.0);
    EXPECT_NEAR(d->angle, d->max_angle(), 0.01f);
    const float open_yaw = yaw0 + d->angle * dir;
    EXPECT_NEAR(wrap(yaw_of(d->pivot->global_rotation()) - open_yaw), 0.0f, 1e-3f);
    w->tick();  // the body reaches its pose in the physics step
    EXPECT_NEAR(wrap(yaw_of(body_of(d)->pose().rotation) - open_yaw), 0.0f, 1e-3f);

    ASSERT_TRUE(d->interact("use"));
    EXPECT_EQ(w->sounds.count("creak"), 1);  // shutting does not creak
    float angle_at_thud = -1.0f;
    for (int i = 0; i < 180 && angle_at_thud < 0; ++i) {
        w->tick();
        if (w->sounds.count("doorClose") == 1) angle_at_thud = d->angle;
    }
    EXPECT_GE(angle_at_thud, 0.0f);
    EXPECT_LT(angle_at_thud, Door::SHUT_ANGLE);
    w->run(1.0);
    EXPECT_EQ(w->sounds.count("doorClose"), 1);
}

TEST_F(Doors, a_door_that_is_not_breakable_sounds_every_hit_and_keeps_its_health) {
    Door* d = metal();
    ASSERT_FALSE(d->is_breakable());
    const float hp = d->hp;
    for (int i = 0; i < 5; ++i) d->on_hit(50.0, {0, 0, 1}, d->pivot->global_position(), "kick");
    EXPECT_EQ(w->sounds.count("punch"), 5);
    EXPECT_EQ(w->sounds.count("impact"), 5);
    EXPECT_EQ(engine::js::str(w->sounds.last("impact")->opts, "material"), "metal");
    EXPECT_FLOAT_EQ(d->hp, hp);
    EXPECT_FALSE(d->broken);
}

TEST_F(Doors, prop_impacts_count_once_per_three_tenths_of_a_second_and_only_from_2600) {
    Door* d = plain();
    const float hp = d->hp;
    d->on_contact_force(2599.0, nullptr);
    EXPECT_FLOAT_EQ(d->hp, hp);
    d->on_contact_force(5600.0, nullptr);
    EXPECT_FLOAT_EQ(d->hp, hp - 2.0f);
    w->run(0.2);
    d->on_contact_force(5600.0, nullptr);  // within 0.3 s of the last one
    EXPECT_FLOAT_EQ(d->hp, hp - 2.0f);
    w->run(0.15);
    d->on_contact_force(5600.0, nullptr);
    EXPECT_FLOAT_EQ(d->hp, hp - 4.0f);

    // A prop in the hands does not count.
    game::Prop* held = game::Prop::spawn(w->props, "box_hall1", {5, 6.5f, -22});
    ASSERT_NE(held, nullptr);
    held->held = true;
    w->run(0.4);
    d->on_contact_force(9000.0, held);
    EXPECT_FLOAT_EQ(d->hp, hp - 4.0f);
}

TEST_F(Doors, the_leaf_stops_at_a_carried_prop_and_only_nudges_a_loose_one) {
    // The entrance door swings out into the yard; a box waits in its sweep, in the hands.
    Door* d = metal();
    ASSERT_TRUE(d && d->pivot);
    game::Prop* box = game::Prop::spawn(w->props, "box_bath", {0.2f, 1.0f, -17.5f});
    ASSERT_NE(box, nullptr);
    box->set_held(true);
    const glm::vec3 held_at = box->pos();
    ASSERT_TRUE(d->interact("use"));
    w->run(1.5);
    EXPECT_GT(d->angle, 0.1f);
    EXPECT_LT(d->angle, 0.63f);  // the box's own bearing from the hinge
    EXPECT_LT(glm::distance(box->pos(), held_at), 0.05f);

    // Let go, the box lies in the way: the leaf pushes it aside slowly and opens.
    box->set_held(false);
    float fastest = 0.0f;
    for (int i = 0; i < 240; ++i) {
        w->tick();
        glm::vec3 v = w->physics.linear_velocity(box->body());
        fastest = std::max(fastest, glm::length(glm::vec2(v.x, v.z)));
    }
    EXPECT_NEAR(d->angle, d->max_angle(), 0.02f);
    EXPECT_GT(glm::distance(box->pos(), held_at), 0.2f);
    EXPECT_LT(fastest, 2.0f);

    // A box held against the inside of the shut leaf does not hold a door opening away from it.
    ASSERT_TRUE(d->interact("use"));
    w->run(3.0);
    ASSERT_LT(d->angle, 0.01f);
    game::Prop* inside = game::Prop::spawn(w->props, "box_bath", {0.0f, 1.0f, -18.27f});
    ASSERT_NE(inside, nullptr);
    inside->set_held(true);
    ASSERT_TRUE(d->interact("use"));
    w->run(1.5);
    EXPECT_NEAR(d->angle, d->max_angle(), 0.02f);
}

TEST_F(Doors, broken_off_by_blows_the_leaf_becomes_a_dragged_debris_prop) {
    Door* d = plain();
    engine::Node* leaf = d->leaf;
    const glm::vec3 leaf_at = static_cast<engine::Node3D*>(leaf)->global_position();
    int broken_events = 0;
    std::string kind;
    w->game->on(nullptr, "fixture:broken", [&](const game::EventData& e) {
        ++broken_events;
        kind = engine::js::str(e.as_json(), "kind");
    });
    const long long before = w->game->stats.get("broken");
    while (!d->broken) d->on_hit(5.0, {0, 0, 1}, leaf_at, "punch");
    EXPECT_EQ(broken_events, 1);
    EXPECT_EQ(kind, "door");
    EXPECT_EQ(w->game->stats.get("broken"), before + 1);
    EXPECT_EQ(w->sounds.count("woodBreak"), 1);
    EXPECT_EQ(w->sounds.count("glass"), 0);
    EXPECT_TRUE(w->shards.bursts.empty());

    game::Prop* p = d->debris();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->def().id, "door");
    EXPECT_EQ(p->def().kind, "debris");
    EXPECT_TRUE(p->def().is_drag());
    EXPECT_TRUE(p->def().flammable);
    EXPECT_EQ(p->def().name_key.value_or(""), "items.door");
    EXPECT_FLOAT_EQ(p->def().mass, 28.0f);
    EXPECT_EQ(p->group, leaf);  // the leaf itself is the prop's visual
    EXPECT_NEAR(glm::distance(p->pos(), leaf_at), 0.0f, 1e-3f);

    // The hinge's collider and aiming areas are gone; the door answers nothing more.
    game::WorldBody* body = body_of(d);
    EXPECT_EQ(w->physics.layer(body->id()), 0u);
    EXPECT_TRUE(d->get_prompt().empty());
    EXPECT_FALSE(d->interact("use"));
    d->open();
    EXPECT_FLOAT_EQ(d->target, 0.0f);
    d->on_hit(5.0, {0, 0, 1}, leaf_at, "punch");
    EXPECT_EQ(broken_events, 1);

    // Pushed off its hinges along the blow.
    w->run(0.3);
    EXPECT_GT(p->pos().z, leaf_at.z + 0.1f);
    // It still breaks in flames like wood: it is a live prop the hub lists.
    EXPECT_EQ(w->game->props_of("debris").size(), 1u);
}

TEST_F(Doors, a_glazed_door_breaking_under_a_prop_spills_glass_without_a_push) {
    Door* d = glazed();
    const glm::vec3 leaf_at = static_cast<engine::Node3D*>(d->leaf)->global_position();
    for (int i = 0; i < 10 && !d->broken; ++i) {
        d->on_contact_force(2800.0 * 3, nullptr);
        w->run(0.35);
    }
    ASSERT_TRUE(d->broken);
    EXPECT_EQ(w->sounds.count("glass"), 1);
    ASSERT_EQ(w->shards.bursts.size(), 1u);
    EXPECT_EQ(w->shards.bursts[0].n, 8);
    EXPECT_TRUE(w->shards.bursts[0].glass);
    EXPECT_EQ(w->shards.bursts[0].size, glm::vec3(0.5f, 1.0f, 0.1f));
    ASSERT_NE(d->debris(), nullptr);
    EXPECT_FLOAT_EQ(d->debris()->def().mass, 22.0f);
    EXPECT_LT(std::abs(d->debris()->pos().x - leaf_at.x), 0.3f);  // it fell where it hung
}

TEST_F(Doors, the_hooks_of_another_fixture_replace_the_prompt_and_hear_the_opening) {
    Door* d = plain();
    int opened = 0;
    d->custom_prompt = [] { return std::vector<game::PromptEntry>{{"E", "fridge"}}; };
    d->on_open = [&] { ++opened; };
    EXPECT_EQ(d->get_prompt()[0].t, "fridge");
    d->interact("use");
    d->interact("use");
    EXPECT_EQ(opened, 1);
    d->open();  // the client's way in: silent, and no hook
    EXPECT_TRUE(d->is_open());
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(d->interact("alt"));
}

}  // namespace
