/*
 * Loads a truck with its fixed tables of cargo and ground items, lets the physics run and checks
 * that the load stays whole and inside the bed. The truck is a node under the world's root, so the
 * props it spawns land in the same live list as all others. Its bed works without doors, and so
 * the loading tests give it none. Prompt, use and hit area do need doors, which are handed over
 * through setup_model and replaced here by a fake.
 */
#include "game/props/yard_truck.h"

#include <gtest/gtest.h>

#include "../props/prop_fixture.h"
#include "engine/core/log.h"
#include "game/core/layout.h"
#include "game/props/prop.h"

namespace {

using game::Prop;
using game::YardTruck;
using props_test::PropWorld;

// Doors without a model or motion: they flip at once when toggled and count how often a gate was
// asked for. They start open, so the first prompt offers to close them.
class FakeDoors : public game::CargoDoors {
public:
    bool open = true;
    int gates = 0;
    bool is_open() const override { return open; }
    void toggle() override { open = !open; }
    void update(double) override {}
    void make_gate(engine::physics::BodyId, const glm::vec3&) override { ++gates; }
};

TEST(YardTruck, cargo_settles_in_a_bed_built_from_the_trucks_colliders) {
    PropWorld w;
    YardTruck* truck = w.root->make_child<YardTruck>(w.env);
    truck->build_stand_in();
    // The bed rows come first and the ground rows after them, and the loops below tell the two
    // apart by index alone.
    auto props = truck->load_cargo();
    ASSERT_EQ(props.size(), YardTruck::CARGO.size() + YardTruck::GROUND.size());
    for (size_t i = 0; i < props.size(); ++i) {
        const auto& row = i < YardTruck::CARGO.size()
                              ? YardTruck::CARGO[i]
                              : YardTruck::GROUND[i - YardTruck::CARGO.size()];
        EXPECT_EQ(props[i]->def().id, row.id);
        // Heights in the bed rows are measured from the truck's floor, those of the ground rows
        // from zero.
        float base = i < YardTruck::CARGO.size() ? game::L::TRUCK.floor_y : 0.0f;
        EXPECT_NEAR(props[i]->pos().y, base + row.height, 1e-4f);
        // Protection from damage for the first 3 seconds, so that settling against each other does
        // not break the load.
        EXPECT_NEAR(props[i]->safe_until, w.game.time + 3.0, 1e-9);
    }
    w.step(300);
    for (size_t i = 0; i < YardTruck::CARGO.size(); ++i) {
        Prop* p = props[i];
        SCOPED_TRACE(p->pid);
        glm::vec3 q = w.physics.center_of_mass(p->body());
        EXPECT_FALSE(p->destroyed());
        EXPECT_GT(q.y, game::L::TRUCK.floor_y);
        // These limits box in the bed: 1.2 m to either side, and 6.6 m forward from the rear edge.
        EXPECT_LT(std::abs(q.x), 1.2f);
        EXPECT_GT(q.z, game::L::TRUCK.rear_z);
        EXPECT_LT(q.z, game::L::TRUCK.rear_z + 6.6f);
        EXPECT_LT(glm::length(p->velocity()), 0.3f);
    }
    for (size_t i = YardTruck::CARGO.size(); i < props.size(); ++i)
        EXPECT_LT(props[i]->pos().y, 1.0f) << props[i]->pid;
    EXPECT_EQ(w.game.stats.get("broken"), 0);
}

TEST(YardTruck, ground_items_stand_clear_of_the_players_spawn) {
    // Each item's footprint (half its larger horizontal size) and the player's body (0.4 m)
    // keep apart, so none is knocked over or seen from inside on the first frame.
    PropWorld w;
    const glm::vec2 spawn(game::L::SPAWN.x, game::L::SPAWN.z);
    for (const auto& row : YardTruck::GROUND) {
        auto it = w.defs.defs.find(row.id);
        ASSERT_NE(it, w.defs.defs.end()) << row.id;
        const glm::vec3 size = it->second->size_or(glm::vec3(0.5f));
        // For an item 0.6 by 0.4 m the reach is 0.3 + 0.4 = 0.7, so with the extra 0.3 below it
        // must stand more than 1 m from the spawn point.
        const float reach = 0.5f * std::max(size.x, size.z) + 0.4f;
        EXPECT_GT(glm::distance(glm::vec2(row.x, row.z), spawn), reach + 0.3f) << row.id;
    }
}

// Loading does not replace what is there: two calls leave twice the rows alive.
TEST(YardTruck, only_cargo_spawns_the_bed_rows_and_a_second_call_a_second_set) {
    PropWorld w;
    YardTruck* truck = w.root->make_child<YardTruck>(w.env);
    EXPECT_EQ(truck->load_cargo(true).size(), YardTruck::CARGO.size());
    EXPECT_EQ(truck->load_cargo(true).size(), YardTruck::CARGO.size());
    EXPECT_EQ(w.game.live_props().size(), 2 * YardTruck::CARGO.size());
}

TEST(YardTruck, undefined_item_is_skipped) {
    PropWorld w;
    // Erased before loading, so its row finds no definition; the other 14 items must still spawn
    // and the gap must be logged.
    w.defs.defs.erase("tv");
    engine::LogCapture cap;
    YardTruck* truck = w.root->make_child<YardTruck>(w.env);
    EXPECT_EQ(truck->load_cargo().size(), 14u);
    EXPECT_TRUE(cap.contains("Нет предмета tv"));
}

TEST(YardTruck, doors_give_the_prompt_and_toggle_on_use_only) {
    PropWorld w;
    YardTruck* truck = w.root->make_child<YardTruck>(w.env);
    EXPECT_TRUE(truck->get_prompt().empty());
    EXPECT_FALSE(truck->interact("use"));
    auto doors = std::make_unique<FakeDoors>();
    // The truck takes ownership in setup_model, so this plain pointer is kept to watch the doors
    // afterwards and is valid as long as the truck keeps them.
    FakeDoors* d = doors.get();
    truck->setup_model(std::move(doors));
    EXPECT_EQ(d->gates, 1);
    ASSERT_EQ(truck->get_prompt().size(), 1u);
    EXPECT_EQ(truck->get_prompt()[0].t, "prologue.foot.closeCargo");
    // A refused action must also leave the doors as they were, which is why their state is checked
    // before the real use.
    EXPECT_FALSE(truck->interact("alt"));
    EXPECT_TRUE(d->open);
    EXPECT_TRUE(truck->interact("use"));
    EXPECT_EQ(truck->get_prompt()[0].t, "prologue.foot.openCargo");
    // The hit area names the truck and is on the interaction layer.
    engine::Node* n = w.bodies.node_of(truck->hit_area());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->get_meta<game::ObjRef>(game::meta::OWNER_OBJ).get(), truck);
    EXPECT_EQ(w.physics.layer(truck->hit_area()), game::Phys::INTERACT);
}

}  // namespace
