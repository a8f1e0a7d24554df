/*
 * Checks the water system through its public calls, with no game or scene tree around it. Each
 * test pours units of water into rooms with `add`, steps time with `update`, then reads volumes,
 * wet areas and floor wetness. The numbers hang together: one unit wets 0.22 of floor area,
 * evaporation takes 0.01 units a second, and a room wet over 85 % passes 0.6 units a second to
 * each neighbour. The last two tests attach a render world to see the puddle meshes, reflection
 * probes and texture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/state_dump.h"
#include "engine/render/render_world.h"
#include "game/systems/water_system.h"

namespace {

using game::WaterSystem;

TEST(WaterSystem, rooms_have_the_flood_rectangles_and_areas) {
    WaterSystem w;
    struct Row {
        const char* key;
        float x0, x1, z0, z1;
        double area;
    };
    // Area is width times depth rounded to two decimals, hence the 0.01 tolerance below: the hall
    // is 8.64 x 6.84 = 59.0976, listed as 59.10. The row order must match that of `rooms()`, since
    // both are indexed together.
    const Row rows[] = {{"bathroom", 2.13f, 6.12f, -29.92f, -25.08f, 19.31},
                        {"entrance", 2.2f, 6.12f, -24.92f, -18.23f, 26.22},
                        {"hall", 6.28f, 14.92f, -24.92f, -18.08f, 59.10},
                        {"kitchen", 8.78f, 14.92f, -29.92f, -25.08f, 29.72},
                        {"wardrobe", 6.28f, 8.62f, -29.92f, -25.08f, 11.33}};
    // Stops the test on a wrong count, before the loop indexes five rooms.
    ASSERT_EQ(w.rooms().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const Row& r = rows[i];
        const game::FloodRoom& f = w.rooms()[i];
        EXPECT_EQ(f.key, r.key);
        EXPECT_NEAR(f.rect.x0, r.x0, 1e-4) << r.key;
        EXPECT_NEAR(f.rect.x1, r.x1, 1e-4) << r.key;
        EXPECT_NEAR(f.rect.z0, r.z0, 1e-4) << r.key;
        EXPECT_NEAR(f.rect.z1, r.z1, 1e-4) << r.key;
        EXPECT_NEAR(f.area, r.area, 0.01) << r.key;
    }
}

TEST(WaterSystem, water_for_unknown_rooms_or_bad_amounts_is_dropped) {
    WaterSystem w;
    w.add("balcony", 30, glm::vec3(10, 6, -17));
    w.add("", 30);
    w.add("attic", 30);
    w.add("hall", NAN);
    w.add("hall", INFINITY);
    w.add("hall", -5);
    EXPECT_DOUBLE_EQ(w.total_area(), 0.0);
    EXPECT_DOUBLE_EQ(w.room_wet("balcony"), 0.0);
    EXPECT_DOUBLE_EQ(w.room_wet("attic"), 0.0);
    w.add("hall", 1e12);  // capped
    EXPECT_DOUBLE_EQ(w.room("hall")->vol, WaterSystem::MAX_ADD);
}

TEST(WaterSystem, wet_area_is_capped_and_the_floor_gets_slippery_inside_the_puddle) {
    WaterSystem w;
    w.add("kitchen", 10, glm::vec3(12, 6, -27));
    // 10 units at 0.22 each.
    EXPECT_NEAR(w.total_area(), 2.2, 1e-9);
    EXPECT_DOUBLE_EQ(w.wet_at(12, -27), 0.0);  // no radius until the first step
    w.update(1.0 / 60);
    // The circle of area 2.2 has radius 0.837; the factor 1.15 widens it to about 0.962, so the
    // point 2.5 away, checked below, stays dry.
    EXPECT_NEAR(w.room("kitchen")->radius, std::sqrt(2.2 / M_PI) * 1.15, 1e-9);
    EXPECT_NEAR(w.wet_at(12, -27), 0.5, 1e-3);
    EXPECT_DOUBLE_EQ(w.wet_at(12, -29.5), 0.0);  // outside the puddle
    EXPECT_DOUBLE_EQ(w.wet_at(12, -22), 0.0);    // the hall

    w.add("kitchen", 2.0, glm::vec3(9, 6, -26));  // already 0.5 units: the puddle stays
    // A second spill adds volume but leaves the source where the first one put it.
    EXPECT_FLOAT_EQ(w.room("kitchen")->src.x, 12.0f);
    w.add("kitchen", 1000);
    w.update(1.0 / 60);
    // About 1012 units would cover the kitchen more than seven times over; the ratio stops at 1.1,
    // while `wet_at` stops at 1.
    EXPECT_NEAR(w.room_wet("kitchen"), 1.1, 1e-9);
    EXPECT_DOUBLE_EQ(w.wet_at(12, -27), 1.0);

    // A puddle of a small spill still makes the floor at least 20 % wet.
    WaterSystem s;
    s.add("hall", 1.0, glm::vec3(10, 6, -21));
    s.update(1.0 / 60);
    EXPECT_DOUBLE_EQ(s.wet_at(10, -21), 0.2);
    // A source off the room is pulled inside it.
    WaterSystem o;
    o.add("wardrobe", 3.0, glm::vec3(40, 6, -100));
    EXPECT_FLOAT_EQ(o.room("wardrobe")->src.x, 8.62f);
}

TEST(WaterSystem, a_flooded_room_overflows_into_its_neighbours_and_water_evaporates) {
    WaterSystem w;
    w.add("hall", 1.0);
    w.update(10.0);
    // Evaporation is a fixed amount per second, not a share of the volume: 1.0 - 10 x 0.01.
    EXPECT_NEAR(w.room("hall")->vol, 0.9, 1e-9);

    WaterSystem f;
    // Just under the overflow of the bathroom: 74.6 units wet 85 % of it.
    f.add("bathroom", 74.0);
    // One second of small steps leaves 73.99 units, still under the 74.6 limit (0.85 x 19.31 /
    // 0.22). The 2 units added next bring it to 75.99, which stays over the limit for the whole
    // following second.
    for (int i = 0; i < 60; ++i) f.update(1.0 / 60);
    EXPECT_DOUBLE_EQ(f.room("entrance")->vol, 0.0);
    f.add("bathroom", 2.0);
    for (int i = 0; i < 60; ++i) f.update(1.0 / 60);
    EXPECT_NEAR(f.room("entrance")->vol, 0.6 - 0.01 * 59.0 / 60.0, 0.02);
    // The water comes in between the two rooms' centres.
    glm::vec2 mid = (f.room("bathroom")->center() + f.room("entrance")->center()) * 0.5f;
    // Sources and centres are points on the floor plane, so their `y` holds the world z.
    EXPECT_NEAR(f.room("entrance")->src.x, mid.x, 1e-4);
    EXPECT_NEAR(f.room("entrance")->src.y, mid.y, 1e-4);
    // The hall overflows into all three of its neighbours.
    WaterSystem h;
    h.add("hall", 300);
    h.update(1.0);
    // The hall's limit is about 228 units, so 300 overflows. In this single one-second step the
    // entrance, stepped before the hall, was still dry when its turn to evaporate came and keeps
    // the full 0.6.
    EXPECT_NEAR(h.room("entrance")->vol, 0.6, 1e-9);
    // Rooms stepped after the hall lose their first evaporation at once.
    EXPECT_NEAR(h.room("kitchen")->vol, 0.59, 1e-9);
    EXPECT_NEAR(h.room("wardrobe")->vol, 0.59, 1e-9);
    EXPECT_NEAR(h.room("hall")->vol, 300 - 1.8 - 0.01, 1e-9);
    // Overflow goes one door at a time: the bathroom borders the entrance, not the hall.
    EXPECT_DOUBLE_EQ(h.room("bathroom")->vol, 0.0);
}

TEST(WaterSystem, a_fountain_keeps_the_bathroom_rising_while_it_feeds_the_entrance) {
    WaterSystem w;
    double last = 0;
    for (int s = 0; s < 120; ++s) {
        for (int i = 0; i < 60; ++i) {
            // 2.2 units a second come in, while overflow and evaporation take at most 0.61, so the
            // volume must grow from one second to the next.
            w.add("bathroom", 2.2 / 60, glm::vec3(3, 6.35f, -28));
            w.update(1.0 / 60);
        }
        EXPECT_GT(w.room("bathroom")->vol, last);
        last = w.room("bathroom")->vol;
    }
    EXPECT_GT(w.room("entrance")->vol, 0.0);
    // More than the bathroom's whole 19.31 of floor.
    EXPECT_GT(w.total_area(), 21.0);
}

TEST(WaterSystem, puddles_are_drawn_clipped_to_their_rooms) {
    engine::render::RenderWorld rw;
    {
        // The inner scope destroys the water system while the render world still lives, so the
        // last check can see that its meshes were removed.
        WaterSystem w(&rw);
        ASSERT_EQ(rw.mesh_count(), 5u);
        const auto* m = rw.mesh(w.room("hall")->mesh);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->visible);
        EXPECT_EQ(m->material->shader, "puddle");
        EXPECT_FLOAT_EQ(m->material->uniforms.at("rect").x, 6.28f);
        EXPECT_FALSE(m->material->depth_write);
        // The room's reflection waits for the first puddle there.
        EXPECT_FALSE(rw.probe(w.room("hall")->probe)->visible);
        w.add("hall", 20, glm::vec3(10, 6, -21));
        w.update(1.0 / 60);
        m = rw.mesh(w.room("hall")->mesh);
        EXPECT_TRUE(m->visible);
        const auto* probe = rw.probe(w.room("hall")->probe);
        EXPECT_TRUE(probe->visible);
        EXPECT_TRUE(probe->interior);
        EXPECT_FALSE(rw.probe(w.room("kitchen")->probe)->visible);
        EXPECT_NEAR(m->transform[3].x, 10.0f, 1e-5);
        // The mesh is scaled by the radius, so the drawn puddle has the size the simulation uses.
        EXPECT_NEAR(m->transform[0].x, float(w.room("hall")->radius), 1e-5);
        EXPECT_NEAR(m->transform[3].y, 6.006f + 0.008f, 1e-5);

        engine::StateDump dump;
        w.add_dump_section(dump);
        engine::json j = dump.build()["water"];
        // One step has already evaporated 0.01 / 60 units, which the tolerance absorbs.
        EXPECT_NEAR(j["rooms"]["hall"]["vol"].get<double>(), 20.0, 1e-3);
        EXPECT_NEAR(j["total_area"].get<double>(), w.total_area(), 1e-12);
    }
    EXPECT_EQ(rw.mesh_count(), 0u);
}

TEST(WaterSystem, the_puddle_thins_out_toward_its_rim) {
    engine::render::RenderWorld rw;
    WaterSystem w(&rw);
    const auto& tex = rw.mesh(w.room("hall")->mesh)->material->albedo_texture;
    ASSERT_TRUE(tex);
    const auto& img = tex->image;
    auto alpha = [&](double lx, double lz) {
        // Maps puddle coordinates from -1..1 to pixels. They must stay below 1, because exactly 1
        // would give an index one past the last pixel.
        return img.pixel(int((lx + 1) / 2 * img.width), int((lz + 1) / 2 * img.height)).a;
    };
    EXPECT_GT(alpha(0, 0), 190);
    EXPECT_EQ(alpha(0.99, 0), 0);
    // The distance from the centre is about 1.06, past the rim at 1.
    EXPECT_EQ(alpha(0.75, 0.75), 0);  // outside the disc
    EXPECT_LT(alpha(0.93, 0), alpha(0.5, 0));
}

}  // namespace
