/*
 * Builds the fire grid over a simulated flat and checks its layout, its links, and how fire
 * starts, spreads, burns out and is put out. The tests share a pattern: place walls, doors or
 * water, call build(), ignite a point, advance the world with w.run(), then read the nodes and the
 * events logged since SetUp. Order matters, since walls have to stand before build() links the
 * nodes. Node pointers are taken after build() and followed through the simulation to see their
 * state change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/core/state_dump.h"
#include "sim_world.h"

namespace {

using game::FireNode;

struct Fire : ::testing::Test {
    sims_test::SimWorld w;
    // Bound to a system inside w, so w has to stay declared above it: members are initialised in
    // declaration order.
    game::FireSystem& fire = *w.fire;
    sims_test::EventLog log;

    void SetUp() override { log.listen(w.game, {"fire:node", "fire:out"}); }

    // The grid point of column i (x = 2.4 + 0.7 i) and row j (z = -29.4 + 0.7 j).
    static glm::vec3 at(int i, int j) { return {2.4f + 0.7f * i, 6.0f, -29.4f + 0.7f * j}; }
    FireNode* node(int i, int j) { return fire.nearest(at(i, j)); }
    // A node keeps its neighbours as indices into nodes(), not as pointers. This looks only from a
    // to b, not back.
    bool linked(FireNode* a, FireNode* b) {
        return std::find(a->n.begin(), a->n.end(), b->index) != a->n.end();
    }
    // Collects rooms from every logged payload that is a FireNode and skips the others, so a room
    // counts even if its fire has since gone out.
    std::set<std::string> rooms_lit() {
        std::set<std::string> out;
        for (auto& d : log.data)
            if (auto* n = d.as<FireNode>()) out.insert(n->room);
        return out;
    }
};

TEST_F(Fire, the_grid_covers_the_rooms_of_the_flat) {
    fire.build();
    ASSERT_EQ(fire.nodes().size(), 276u);
    std::map<std::string, int> per_room;
    size_t most = 0;
    for (auto& n : fire.nodes()) {
        ++per_room[n->room];
        most = std::max(most, n->n.size());
        EXPECT_DOUBLE_EQ(n->fuel, n->room == "kitchen" ? 1.0 : 0.75);
        EXPECT_FLOAT_EQ(n->pos.y, 6.05f);
    }
    // The five counts add up to the whole grid: 108 + 63 + 42 + 42 + 21 = 276.
    EXPECT_EQ(per_room["hall"], 108);
    EXPECT_EQ(per_room["kitchen"], 63);
    EXPECT_EQ(per_room["bathroom"], 42);
    EXPECT_EQ(per_room["entrance"], 42);
    EXPECT_EQ(per_room["wardrobe"], 21);
    EXPECT_EQ(per_room.size(), 5u);
    // No walls in this world: an inner point reaches its eight neighbours.
    EXPECT_EQ(most, 8u);
    EXPECT_EQ(node(10, 10)->n.size(), 8u);
    // Column-then-row order, and nearest() needs the flat's floor.
    EXPECT_FLOAT_EQ(fire.nodes()[0]->x, 2.4f);
    EXPECT_EQ(fire.nearest({10.8f, 9.0f, -22.4f}), nullptr);
    EXPECT_EQ(fire.nearest({30.0f, 6.0f, -22.4f}), nullptr);
    EXPECT_EQ(fire.nearest({NAN, 6.0f, -22.4f}), nullptr);
    // Half a step off in x and z still finds a node: x 11.3 lies 0.2 from column 13 at 11.5, and z
    // -21.9 lies 0.2 from row 11 at -21.7.
    EXPECT_NE(fire.nearest({10.8f + 0.5f, 6.0f, -22.4f + 0.5f}), nullptr);
}

TEST_F(Fire, walls_cut_the_links_except_at_a_doorway) {
    // The wall between the kitchen and the hall at z -25, with a doorway from x 10.5 to 11.5.
    w.wall(8.7f, -25.05f, 10.5f, -24.95f);
    w.wall(11.5f, -25.05f, 15.0f, -24.95f);
    // A closed door in the doorway: a kinematic body on the world layer does not block.
    engine::physics::BodyDesc door;
    door.motion = engine::physics::Motion::kinematic;
    door.transform.position = {11.0f, 7.05f, -25.0f};
    door.shapes.push_back(engine::physics::ShapeDesc::box({0.5f, 1.05f, 0.03f}));
    door.layer = game::Phys::WORLD;
    w.physics.add_body(door);
    fire.build();
    // Column 12 is x 10.8, in the doorway; column 15 is x 12.9, behind the wall.
    EXPECT_TRUE(linked(node(12, 6), node(12, 7)));
    EXPECT_FALSE(linked(node(15, 6), node(15, 7)));
    // Diagonal links are cut as well: from x 12.9 to x 12.2 the line still meets the wall, which
    // runs from 11.5 to 15.
    EXPECT_FALSE(linked(node(15, 6), node(14, 7)));
    EXPECT_TRUE(linked(node(15, 6), node(14, 6)));  // along the wall
    for (auto& n : fire.nodes()) EXPECT_LE(n->n.size(), 8u);
}

TEST_F(Fire, fire_never_crosses_a_wall) {
    // A closed kitchen: walls toward the hall and toward the wardrobe.
    w.wall(8.3f, -25.05f, 15.0f, -24.95f);
    w.wall(8.3f, -30.0f, 8.4f, -24.95f);
    fire.build();
    ASSERT_TRUE(fire.ignite(at(12, 3), 1.0));
    // Long enough for the fire to go well beyond its first node; the counts below prove that it
    // spread, so the single lit room is not just a fire that never moved.
    w.run(150.0);
    EXPECT_EQ(rooms_lit(), std::set<std::string>{"kitchen"});
    EXPECT_GT(log.count("fire:node"), 10);
    EXPECT_GT(fire.burnt_count(), 10);
}

TEST_F(Fire, a_node_burns_out_leaves_soot_and_never_burns_again) {
    fire.build();
    FireNode* n = node(10, 10);
    ASSERT_TRUE(fire.ignite(n->pos, 1.0));
    EXPECT_EQ(log.count("fire:node"), 1);
    EXPECT_TRUE(fire.ignite(n->pos, 0.5));  // already burning: no second event
    EXPECT_EQ(log.count("fire:node"), 1);
    // Soot comes about 6 s after ignition: not yet at 5.9 s, there at 6.1 s.
    w.run(5.9);
    EXPECT_FALSE(n->soot);
    w.run(0.2);
    EXPECT_TRUE(n->soot);
    // The count already includes this node although its burnt flag is still false at 62 s, so
    // burnt_count() follows the soot marks and not that flag.
    EXPECT_GE(fire.burnt_count(), 1);
    // One soot decal shows per mark.
    int decals = -1;
    w.render.for_each_multimesh([&](engine::render::MultiMeshId id, const auto&) {
        decals = w.render.drawn_instance_count(id);
    });
    EXPECT_EQ(decals, fire.burnt_count());
    // Brings the time since ignition to 62.0 s, half a second before the expected burn-out at
    // 62.5; the next second passes it.
    w.run(62.5 - 6.1 - 0.5);
    EXPECT_FALSE(n->burnt);
    w.run(1.0);
    EXPECT_TRUE(n->burnt);
    // The flame outlives the burnt flag and needs these further seconds to sink to zero. After
    // that the node refuses to light again.
    w.run(6.0);
    EXPECT_DOUBLE_EQ(n->fire, 0.0);
    EXPECT_FALSE(fire.ignite(n->pos, 1.0));
    EXPECT_TRUE(n->soot);
}

TEST_F(Fire, ignition_fails_off_the_grid_and_in_wet_rooms) {
    fire.build();
    EXPECT_FALSE(fire.ignite({30, 6, -22}, 1.0));
    EXPECT_FALSE(fire.ignite({10.8f, 8.6f, -22.4f}, 1.0));
    EXPECT_FALSE(fire.ignite({10.8f, 6, -22.4f}, NAN));
    // No strength lights nothing, and announces no node.
    EXPECT_FALSE(fire.ignite(at(12, 10), 0.0));
    EXPECT_FALSE(fire.ignite(at(12, 10), -3.0));
    EXPECT_EQ(log.count("fire:node"), 0);
    w.water->add("kitchen", 50);  // 11 m² of 29.7: wetter than 0.3
    EXPECT_FALSE(fire.ignite(at(12, 3), 1.0));
    w.water->add("hall", 60);  // 13 m² of 59: dry enough
    EXPECT_TRUE(fire.ignite(at(12, 10), 5.0));
    EXPECT_DOUBLE_EQ(node(12, 10)->fire, 1.0);  // strength clamped
    EXPECT_EQ(log.count("fire:node"), 1);
}

TEST_F(Fire, nothing_burning_keeps_the_total_at_zero_and_drains_the_smoke) {
    fire.build();
    fire.set_smoke(0.5);
    w.run(10.0);
    EXPECT_DOUBLE_EQ(fire.total(), 0.0);
    // Smoke drains by 0.004 a second when nothing burns: 0.04 over the 10 s.
    EXPECT_NEAR(fire.smoke(), 0.5 - 0.04, 1e-9);
    fire.set_smoke(9.0);
    EXPECT_DOUBLE_EQ(fire.smoke(), 0.75);
}

TEST_F(Fire, a_fire_lights_the_room_fills_the_ceiling_and_is_dumped) {
    fire.build();
    fire.ignite(at(12, 10), 1.0);
    w.run(3.0);
    EXPECT_GT(fire.total(), 1.0);
    EXPECT_GT(fire.light_energy(), 0.3);
    EXPECT_GT(fire.smoke(), 0.0);
    engine::StateDump dump;
    fire.add_dump_section(dump);
    engine::json j = dump.build()["fire"];
    EXPECT_EQ(j["nodes"], 276);
    EXPECT_EQ(j["burning"].size(), size_t(fire.burning_count()));
    EXPECT_NEAR(j["total"].get<double>(), fire.total(), 1e-12);
}

TEST_F(Fire, the_extinguisher_puts_a_fire_out_in_its_cone) {
    fire.build();
    FireNode* n = node(12, 10);
    fire.ignite(n->pos, 1.0);
    // The nozzle is 2 m away and 1.3 m above the aim point, about 2.4 m in all and within the 4.5
    // m range. Moved back by 5 m it is about 7.4 m away, out of reach.
    glm::vec3 origin(n->x, 7.6f, n->z + 2.0f);
    glm::vec3 dir = glm::normalize(glm::vec3(n->x, 6.3f, n->z) - origin);
    // Pointing away or from too far: nothing.
    EXPECT_EQ(fire.extinguish_cone(origin, -dir, 4.5, std::cos(28.0 * M_PI / 180), 1.6, 1.0 / 60),
              0);
    EXPECT_EQ(fire.extinguish_cone(origin - dir * 5.0f, dir, 4.5, std::cos(28.0 * M_PI / 180), 1.6,
                                   1.0 / 60),
              0);
    EXPECT_EQ(fire.extinguish_cone(origin, glm::vec3(0), 4.5, 0.9, 1.6, 1.0 / 60), 0);
    double sprayed = 0;
    // Spray and simulation advance by the same sixtieth of a second, as in a running game. The 2 s
    // limit ends the loop if the fire never dies; about 40 frames are expected.
    while (n->fire > 0.0 && sprayed < 2.0) {
        fire.extinguish_cone(origin, dir, 4.5, std::cos(28.0 * M_PI / 180), 1.6, 1.0 / 60);
        w.run(1.0 / 60);
        sprayed += 1.0 / 60;
    }
    EXPECT_DOUBLE_EQ(n->fire, 0.0);
    EXPECT_NEAR(sprayed, 0.67, 0.05);
    EXPECT_EQ(log.count("fire:out"), 1);
}

TEST_F(Fire, water_on_the_floor_puts_the_fire_out) {
    fire.build();
    FireNode* n = node(12, 10);
    fire.ignite(n->pos, 1.0);
    w.water->add("hall", 100);  // wetter than 0.35
    // One step passes before the wetness is read, and the fire then has 1.6 s to die.
    w.run(1.0 / 60);
    ASSERT_GT(w.water->room_wet("hall"), 0.35);
    w.run(1.6);
    EXPECT_DOUBLE_EQ(n->fire, 0.0);
    EXPECT_EQ(fire.burning_count(), 0);
    EXPECT_DOUBLE_EQ(fire.total(), 0.0);
}

TEST_F(Fire, burning_nodes_set_props_alight_and_the_spray_puts_them_out) {
    fire.build();
    FireNode* n = node(12, 10);
    game::Prop* books = w.spawn("books", {n->x + 0.3f, 6.15f, n->z});
    game::Prop* far = w.spawn("books", {n->x + 3.0f, 6.15f, n->z});
    game::Prop* beer = w.spawn("beer", {n->x - 0.3f, 6.1f, n->z});
    ASSERT_TRUE(books && far && beer);
    fire.ignite(n->pos, 1.0);
    w.run(6.0);
    EXPECT_GT(books->burning, 0.0);
    EXPECT_DOUBLE_EQ(beer->burning, 0.0);  // not flammable
    glm::vec3 origin(books->pos().x, 7.5f, books->pos().z + 2.0f);
    glm::vec3 dir = glm::normalize(books->pos() - origin);
    // A single short spray is enough for a prop, while a node needs many frames. The return value
    // counts what the spray hit.
    EXPECT_GE(fire.extinguish_cone(origin, dir, 4.5, std::cos(28.0 * M_PI / 180), 1.6, 1.0 / 60),
              1);
    EXPECT_DOUBLE_EQ(books->burning, 0.0);
    // A burning prop warms the floor: heat at a dry, cold node lights it sooner or later.
    FireNode* cold = node(3, 12);
    // Heat is applied up to 600 times, 10 s in total, without running the world, so no spreading
    // fire can light this node instead.
    for (int i = 0; i < 600 && cold->fire <= 0.0; ++i) fire.heat_at(cold->pos, 1.0 / 60);
    EXPECT_GT(cold->fire, 0.0);
}

}  // namespace
