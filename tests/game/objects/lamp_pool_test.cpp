/*
 * Drives a pool that lends a few real lights to the lamps nearest the camera, and checks the
 * outcome both in the pool and in the render world. Each test sets the number of lights, adds
 * lamps and advances time through run or single update calls. It then reads which lamp a light
 * serves, how bright the light is and what the renderer was given. Brightness approaches its goal
 * gradually, so a test must let time pass before it compares levels. The later tests cover the
 * lamp records themselves: bulb materials, exported lists, defaults and clamping.
 */
#include "game/world/lamp_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/render_world.h"
#include "game/core/mats.h"

using namespace game;

namespace {

// The pool is built from the world, the materials and the random source, so it has to be declared
// after them; it is then also destroyed before them. The fixed seed makes the random draws the
// same in each run.
struct Pool {
    engine::render::RenderWorld world;
    MatsStore mats;
    engine::Rng rng{3};
    LampPool pool{world, &mats, &rng};

    LampRef lamp(const glm::vec3& pos, double intensity = 14.0, bool on = true) {
        LampOptions o;
        o.pos = pos;
        o.intensity = intensity;
        o.on = on;
        return pool.add_lamp(o);
    }
    void run(double seconds, const glm::vec3& cam = glm::vec3(0.0f), double dt = 1.0 / 60.0) {
        // The small slack absorbs the rounding error of the summed steps. Without it, one second
        // at 1/60 could come out just under 1.0 after 60 steps and run a 61st.
        for (double t = 0; t < seconds - 1e-9; t += dt) pool.update(dt, cam);
    }
    int lit_lights() const {
        int n = 0;
        world.for_each_light([&](engine::render::LightId, const engine::render::LightDesc& d) {
            // The condition adds 0 or 1. A light that is still visible but has faded to 0.01 or
            // less counts as dark.
            n += d.visible && d.energy > 0.01f;
        });
        return n;
    }
};

}  // namespace

// Seen from the origin the lamps stand at 50, 3, 5, 8 and 1 m. The two lights go to those at 3 and
// 5: the one at 8 loses by number, the one at 1 is nearest but switched off.
TEST(LampPool, only_the_nearest_lit_lamps_within_reach_get_lights_and_reach_their_level) {
    Pool p;
    p.pool.set_pool(2);
    LampRef far = p.lamp({50, 0, 0});  // beyond 45 m: dark although a light is free
    LampRef a = p.lamp({3, 0, 0});
    LampRef b = p.lamp({5, 0, 0});
    LampRef c = p.lamp({8, 0, 0});
    LampRef off = p.lamp({1, 0, 0}, 14.0, false);
    p.run(2.0);
    auto lent = p.pool.lent();
    ASSERT_EQ(lent.size(), 2u);
    EXPECT_EQ(lent[0], a);
    EXPECT_EQ(lent[1], b);
    EXPECT_NEAR(p.pool.light_level(0), 14.0, 0.01);
    const auto* d = p.world.light(p.pool.light_id(0));
    ASSERT_NE(d, nullptr);
    // The level is in the lamp's own intensity units; the renderer gets it scaled by LIGHT_K.
    EXPECT_NEAR(d->energy, 14.0 * LampPool::LIGHT_K, 0.01);  // 4.48
    EXPECT_NEAR(d->range, 9.0f, 1e-5);
    EXPECT_FALSE(d->shadows);
    EXPECT_EQ(glm::vec3(d->transform[3]), a->pos);

    // With one lamp only, beyond reach: nothing is lent.
    Pool q;
    q.pool.set_pool(3);
    q.lamp({46, 0, 0});
    q.run(1.0);
    EXPECT_TRUE(q.pool.lent().empty());
    EXPECT_EQ(q.lit_lights(), 0);
    (void)far, (void)c, (void)off;
}

TEST(LampPool, a_switched_off_lamp_fades_then_frees_its_light_for_the_next_lamp) {
    Pool p;
    p.pool.set_pool(1);
    LampRef near = p.lamp({2, 0, 0});
    LampRef next = p.lamp({6, 0, 0});
    p.run(2.0);
    // Making the pass happen here fixes where the lending period stands, so the 0.05 s step below
    // falls before the next pass.
    p.pool.update(LampPool::LEND_PERIOD, glm::vec3(0));  // a lending pass now
    ASSERT_EQ(p.pool.light_lamp(0), near);
    p.pool.set_lamp(near, false);
    // Until the next pass the light keeps its lamp and fades at the lent rate 9.
    double before = p.pool.light_level(0);
    p.pool.update(0.05, glm::vec3(0));
    EXPECT_EQ(p.pool.light_lamp(0), near);
    // The fade is exponential: after 0.05 s a factor of exp(-0.45), about 0.64, remains, so a
    // level of 14 drops to about 8.9.
    EXPECT_NEAR(p.pool.light_level(0), before * std::exp(-9.0 * 0.05), 1e-6);
    // A bright light is never handed over: the next lamp waits until it is almost dark.
    p.run(0.25);
    // A pass has now taken the light from the dark lamp, yet its level is still above REUSE_LEVEL.
    // In between it belongs to no lamp, which is why null is a normal answer here.
    EXPECT_EQ(p.pool.light_lamp(0), nullptr);
    EXPECT_GT(p.pool.light_level(0), LampPool::REUSE_LEVEL);
    p.run(1.0);
    EXPECT_EQ(p.pool.light_lamp(0), next);
    p.run(2.0);
    EXPECT_NEAR(p.pool.light_level(0), 14.0, 0.05);
}

TEST(LampPool, a_moving_lamp_carries_its_light_every_frame) {
    Pool p;
    p.pool.set_pool(1);
    LampRef cabin = p.lamp({0, 2, 0});
    p.run(0.5);
    // The position is written straight into the shared record, with no call to the pool. A single
    // frame must carry it to the light, without waiting for a lending pass.
    cabin->pos = {0, 8.1f, 0};
    p.pool.update(1.0 / 60.0, glm::vec3(0));
    const auto* d = p.world.light(p.pool.light_id(0));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(glm::vec3(d->transform[3]), cabin->pos);
}

TEST(LampPool, a_flickering_lamp_dips_to_fifteen_percent) {
    Pool p;
    p.pool.set_pool(1);
    LampRef l = p.lamp({1, 0, 0});
    l->flicker = 1.0;
    double lo = 1e9, hi = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        p.pool.update(1.0 / 60.0, glm::vec3(0));
        // The first two seconds are skipped, or the rise from dark would be taken for a dip.
        if (i > 120) {
            lo = std::min(lo, p.pool.light_level(0));
            hi = std::max(hi, p.pool.light_level(0));
        }
    }
    EXPECT_GT(hi, 13.0);
    EXPECT_LT(lo, 8.0);
    // The floor is 14 * 0.15 = 2.1, less a small tolerance. The level trails the flicker, so the
    // test asks only for a dip below 8, not for the floor itself.
    EXPECT_GT(lo, 14.0 * 0.15 - 0.01);
}

TEST(LampPool, out_of_range_indexes_give_empty_records_that_nothing_serves) {
    Pool p;
    p.pool.set_pool(2);
    p.lamp({1, 0, 0});
    // With one lamp only index 0 is valid: these are one below, one just past the end and one far
    // off. The answer is an empty record, not null, so callers can use it without a check.
    for (int i : {-1, 1, 99}) {
        LampRef e = p.pool.get_lamp(i);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->empty());
        p.pool.set_lamp(e, false);
        EXPECT_TRUE(e->on);  // left alone
    }
    EXPECT_FALSE(p.pool.get_lamp(0)->empty());
    EXPECT_EQ(p.pool.lamp_count(), 1u);
}

TEST(LampPool, bulbs_follow_on_and_broken_only_with_both_materials_even_without_lights) {
    Pool p;
    // With no lights at all, the bulb materials must still follow the lamp's state.
    p.pool.set_pool(0);
    auto bulb = std::make_unique<engine::assets::ModelNode>(
        "bulb", engine::render::make_mesh(engine::render::make_box(glm::vec3(0.1f))));
    auto lone = std::make_unique<engine::assets::ModelNode>(
        "lone", engine::render::make_mesh(engine::render::make_box(glm::vec3(0.1f))));
    auto on = Mats::get_mat(p.mats, "bulbOn"), off = Mats::get_mat(p.mats, "bulbOff");
    LampOptions o;
    o.bulbs = {bulb.get()};
    o.on_mat = on;
    o.off_mat = off;
    LampRef l = p.pool.add_lamp(o);
    EXPECT_EQ(bulb->surface_material(0), on);
    l->broken = true;
    // Writing broken directly does not reach the bulbs until refresh is called; set_lamp below
    // brings them up to date by itself.
    p.pool.refresh(l);
    EXPECT_EQ(bulb->surface_material(0), off);
    l->broken = false;
    p.pool.set_lamp(l, false);
    EXPECT_EQ(bulb->surface_material(0), off);
    p.run(1.0);
    EXPECT_EQ(p.lit_lights(), 0);

    LampOptions half;
    half.bulbs = {lone.get()};
    half.on_mat = on;  // no off material: the bulb keeps its own
    // Taken before add_lamp, so the check covers both adding the lamp and switching it off.
    auto before = lone->surface_material(0);
    LampRef h = p.pool.add_lamp(half);
    p.pool.set_lamp(h, false);
    EXPECT_EQ(lone->surface_material(0), before);
}

TEST(LampPool, exported_lamps_keep_their_indexes_and_bad_entries_take_defaults) {
    Pool p;
    auto list = engine::json::parse(R"([
      {"pos": {"v3": [1, 2, 3]}, "color": "#ff0000", "intensity": 10, "range": 6, "on": false,
       "flicker": 0.8, "broken": true, "bulbs": ["nope"], "onMat": {"mat": "bulbOn"}, "offMat": null},
      7,
      {"pos": [0, 1, 0], "color": "not a colour"}
    ])");
    p.pool.load_exported(list, nullptr, &p.rng);
    // The entry 7 is no lamp description but still takes slot 1. Were it skipped, the third lamp
    // would move to index 1 and records that name lamps by index would point at the wrong one.
    ASSERT_EQ(p.pool.lamp_count(), 3u);
    LampRef a = p.pool.get_lamp(0);
    EXPECT_EQ(a->pos, glm::vec3(1, 2, 3));
    EXPECT_FALSE(a->on);
    EXPECT_TRUE(a->broken);
    EXPECT_DOUBLE_EQ(a->flicker, 0.8);
    EXPECT_NE(a->on_mat, nullptr);
    EXPECT_EQ(a->off_mat, nullptr);
    EXPECT_GE(a->phase, 0.0);
    EXPECT_LT(a->phase, 100.0);
    EXPECT_EQ(p.pool.get_lamp(1)->index, 1);
    EXPECT_TRUE(p.pool.get_lamp(2)->on);
    p.pool.load_exported(engine::json::object(), nullptr);  // not a list: nothing
    EXPECT_EQ(p.pool.lamp_count(), 3u);
}

TEST(LampPool, a_lamps_source_size_and_upward_share_reach_its_light_clamped) {
    Pool p;
    p.pool.set_pool(3);
    auto list = engine::json::parse(R"([
      {"pos": [0, 2, 0], "radius": 0.3, "upward": 0.25},
      {"pos": [1, 2, 0], "radius": -4, "upward": 7},
      {"pos": [2, 2, 0], "radius": "big", "upward": null}
    ])");
    p.pool.load_exported(list, nullptr, &p.rng);
    p.run(1.0);
    struct Want {
        float radius, upward;
    };
    const Want want[] = {{0.3f, 0.25f}, {0.0f, 1.0f}, {0.25f, 1.0f}};  // the last: defaults
    for (int i = 0; i < 3; ++i) {
        const auto* d = p.world.light(p.pool.light_id(i));
        ASSERT_NE(d, nullptr);
        // Lights need not be lent in the order the lamps were added, so the expected values are
        // looked up by the index of the lamp each light serves.
        const LampRef lamp = p.pool.light_lamp(i);
        ASSERT_NE(lamp, nullptr);
        EXPECT_NEAR(d->source_radius, want[lamp->index].radius, 1e-6) << "lamp " << lamp->index;
        EXPECT_NEAR(d->upward, want[lamp->index].upward, 1e-6) << "lamp " << lamp->index;
    }
}

TEST(LampPool, values_beyond_any_physical_range_are_clamped_with_one_line_per_lamp) {
    const double inf = std::numeric_limits<double>::infinity();
    // Finite values stop at the nearest limit, such as 1e30 becoming 1000 for intensity and 5000
    // for a coordinate. An infinite range or coordinate becomes 0 instead.
    struct Case {
        glm::vec3 pos;
        double intensity, range, radius;
        glm::vec3 want_pos;
        double want_intensity, want_range, want_radius;
        bool warns;
    } cases[] = {
        {{1, 2, 3}, 14, 9, 0.25, {1, 2, 3}, 14, 9, 0.25, false},
        {{1, 2, 3}, 1e30, inf, 1e9, {1, 2, 3}, 1000, 0, 5, true},
        {{1, 2, 3}, -5, -1, -4, {1, 2, 3}, 0, 0, 0, true},
        {{1e30f, 2, -1e30f}, 14, 9, 0.25, {5000, 2, -5000}, 14, 9, 0.25, true},
        {{std::numeric_limits<float>::infinity(), 0, 0}, 14, 9, 0.25, {0, 0, 0}, 14, 9, 0.25, true},
    };
    Pool p;
    for (const Case& c : cases) {
        LampOptions o;
        o.pos = c.pos;
        o.intensity = c.intensity;
        o.range = c.range;
        o.radius = c.radius;
        // A new capture for each lamp starts the count at zero. The second case has three bad
        // values and must still log one line.
        engine::LogCapture log;
        LampRef lamp = p.pool.add_lamp(o);
        EXPECT_EQ(lamp->pos, c.want_pos) << c.intensity;
        EXPECT_EQ(lamp->intensity, c.want_intensity);
        EXPECT_EQ(lamp->range, c.want_range);
        EXPECT_EQ(lamp->radius, c.want_radius);
        EXPECT_EQ(log.count("out of range, clamped"), c.warns ? 1 : 0) << c.intensity;
    }
}
