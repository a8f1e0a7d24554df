/*
 * Throws bursts of shards into a small physics world and checks how the system limits its cost:
 * only the newest shards keep bodies, resting or old ones freeze in place, and full pools recycle
 * their oldest slots. Each shard is an entry in a list ordered from oldest to newest, with a slot
 * in the opaque or the glass multimesh and, while it moves, a body. Tests spawn a burst, step
 * physics and system together, then compare the list, the slots and the bodies.
 */
#include "game/systems/shard_system.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_world.h"
#include "game/core/phys.h"

using namespace game;
namespace phys = engine::physics;

namespace {

struct Shards {
    engine::render::RenderWorld world;
    phys::PhysicsWorld physics;
    engine::Rng rng{11};
    // Takes the three members above it, so it has to be declared after them.
    ShardSystem sys{world, &physics, rng};

    Shards() {
        phys::BodyDesc floor;
        // The box is given by half sizes: centred at -0.5 and 0.5 half high, its top is at y 0. It
        // reaches 20 m to each side.
        floor.transform.position = {0, -0.5f, 0};
        floor.shapes.push_back(phys::ShapeDesc::box({20, 0.5f, 20}));
        physics.add_body(floor);
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            // Physics moves first, so that update() sees the bodies where this step has put them.
            physics.step(1.0 / 60.0);
            sys.update(1.0 / 60.0);
        }
    }
    static ShardSpec burst(int n, bool glass = false, glm::vec3 at = {0, 1, 0}) {
        ShardSpec s;
        s.center = at;
        s.n = n;
        s.glass = glass;
        return s;
    }
};

}  // namespace

TEST(ShardSystem, only_the_newest_fifty_have_bodies_and_the_rest_freeze_where_made) {
    Shards s;
    s.sys.spawn(Shards::burst(60));
    ASSERT_EQ(s.sys.live_count(), 60);
    EXPECT_EQ(s.sys.dynamic_count(), ShardSystem::MAX_DYNAMIC);
    // Oldest first: of 60 shards the first 10 lost their bodies to the limit of 50.
    const auto& list = s.sys.shards();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(list[size_t(i)].body, phys::BodyId::none) << i;
    for (int i = 10; i < 60; ++i) EXPECT_NE(list[size_t(i)].body, phys::BodyId::none) << i;
    glm::mat4 frozen = s.sys.instance_transform(ShardSystem::OPAQUE, list[0].slot);
    glm::mat4 moving = s.sys.instance_transform(ShardSystem::OPAQUE, list[59].slot);
    s.step(20);
    EXPECT_EQ(s.sys.instance_transform(ShardSystem::OPAQUE, list[0].slot), frozen);
    EXPECT_NE(s.sys.instance_transform(ShardSystem::OPAQUE, list[59].slot), moving);
    EXPECT_EQ(s.world.drawn_instance_count(s.sys.multimesh(ShardSystem::OPAQUE)), 60);
    // Every body is debris, and all of them are gone after 7 s at the latest.
    EXPECT_EQ(s.physics.layer(list[59].body), Phys::DEBRIS);
    s.step(60 * 8);
    EXPECT_EQ(s.sys.dynamic_count(), 0);
    EXPECT_EQ(s.physics.body_count(), 1);  // the floor
    EXPECT_EQ(s.sys.live_count(), 60);     // they stay on the floor
}

TEST(ShardSystem, shards_at_rest_freeze_before_their_seven_seconds_and_stay_where_they_landed) {
    Shards s;
    s.sys.spawn(Shards::burst(8, true, {0, 0.5f, 0}));
    s.step(60 * 6);  // under the 7 s a body may live: only sleeping ends them this early
    EXPECT_EQ(s.sys.dynamic_count(), 0);
    EXPECT_EQ(s.physics.body_count(), 1);
    ASSERT_EQ(s.sys.live_count(), 8);
    for (const auto& sh : s.sys.shards()) {
        // The fourth column of the matrix is the shard's position.
        glm::vec3 at(s.sys.instance_transform(ShardSystem::GLASS, sh.slot)[3]);
        EXPECT_GT(at.y, -0.01f);  // on the floor, not in it
        EXPECT_LT(at.y, 0.1f);
    }
}

TEST(ShardSystem, a_full_glass_pool_gives_up_its_oldest_shards_and_leaves_the_opaque_pool_alone) {
    Shards s;
    s.sys.spawn(Shards::burst(5));
    // Bursts of 20 fill the pool exactly only if CAP is a multiple of 20, which the assertion
    // below confirms.
    for (int i = 0; i < ShardSystem::CAP / 20; ++i) s.sys.spawn(Shards::burst(20, true));
    ASSERT_EQ(s.sys.used_slots(ShardSystem::GLASS), ShardSystem::CAP);
    std::vector<int> oldest;
    for (const auto& sh : s.sys.shards())
        if (sh.pool == ShardSystem::GLASS && oldest.size() < 18) oldest.push_back(sh.slot);
    s.sys.spawn(Shards::burst(18, true));
    EXPECT_EQ(s.sys.used_slots(ShardSystem::GLASS), ShardSystem::CAP);
    EXPECT_EQ(s.sys.live_count(), 5 + ShardSystem::CAP);
    std::vector<int> newest;
    for (size_t i = s.sys.shards().size() - 18; i < s.sys.shards().size(); ++i)
        newest.push_back(s.sys.shards()[i].slot);
    std::sort(oldest.begin(), oldest.end());
    std::sort(newest.begin(), newest.end());
    EXPECT_EQ(newest, oldest);
    int opaque = 0;
    for (const auto& sh : s.sys.shards()) opaque += sh.pool == ShardSystem::OPAQUE;
    EXPECT_EQ(opaque, 5);
    // Glass is half transparent.
    EXPECT_FLOAT_EQ(s.sys.shards().back().color.a, 0.5f);
}

TEST(ShardSystem, a_shard_that_falls_out_of_the_world_frees_its_slot) {
    Shards s;
    s.sys.spawn(Shards::burst(3, false, {100, -10, 100}));  // nothing below
    // Three seconds of falling, starting at y -10 and far beyond the edge of the floor.
    s.step(180);
    EXPECT_EQ(s.sys.live_count(), 0);
    EXPECT_EQ(s.sys.free_slots(ShardSystem::OPAQUE), 3);
    glm::mat4 gone = s.sys.instance_transform(ShardSystem::OPAQUE, 0);
    EXPECT_EQ(glm::mat3(gone), glm::mat3(0.0f));  // no size, at the origin
    EXPECT_EQ(glm::vec3(gone[3]), glm::vec3(0.0f));
    s.sys.spawn(Shards::burst(2));
    // Counts slots handed out so far, freed ones included: two new shards use two of the three
    // free slots and the count stays at 3.
    EXPECT_EQ(s.sys.used_slots(ShardSystem::OPAQUE), 3);  // reused, not grown
}

TEST(ShardSystem, bursts_fly_outward_and_take_their_colour_size_and_mass) {
    Shards s;
    ShardSpec spec = Shards::burst(16);
    spec.color = "#dcd6ca";
    spec.size = {1.0f, 2.0f, 0.1f};
    spec.burst = 2.0f;
    // The first extra value scales the size and the second is the density: widths run from 0.04 x
    // 2.2 = 0.088 to 0.12 x 2.2 = 0.264.
    s.sys.spawn(spec, ShardExtra{2.2f, 900.0f});
    // Sixteen shards are under the body limit, so each has a body to ask. No step has run yet, so
    // the velocities are still those of the throw.
    for (const auto& sh : s.sys.shards()) {
        EXPECT_GE(sh.size.x, 0.04f * 2.2f - 1e-5f);
        EXPECT_LE(sh.size.x, 0.12f * 2.2f + 1e-5f);
        EXPECT_GT(s.physics.linear_velocity(sh.body).y, 0.0f);  // always thrown up a little
        // A shard weighs 73 % of a full box of its size, but at least 0.005. With sides 0.1, 0.1
        // and 0.02 that is 900 x 0.0002 x 0.73, about 0.13.
        float expect = std::max(0.005f, 900.0f * sh.size.x * sh.size.y * sh.size.z * 0.73f);
        EXPECT_NEAR(s.physics.mass(sh.body), expect, expect * 1e-3f);
        EXPECT_LE(std::abs(sh.color.r - sh.color.g), 0.1f);  // a grey-beige, value shifted only
    }
    // A burst of nothing, or with no physics world, makes no bodies.
    s.sys.spawn(Shards::burst(0));
    EXPECT_EQ(s.sys.live_count(), 16);
    engine::render::RenderWorld w;
    ShardSystem still(w, nullptr, s.rng);
    still.spawn(Shards::burst(4));
    still.update(1.0);
    EXPECT_EQ(still.live_count(), 4);
    EXPECT_EQ(still.dynamic_count(), 0);
}

TEST(ShardSystem, shift_value_keeps_hue_and_clamps) {
    // The value is the largest channel, and all three are scaled with it: 0.8 becomes 0.9, a
    // factor of 1.125, which gives 0.9, 0.45 and 0.225. Green over red stays 0.5.
    glm::vec3 c = ShardSystem::shift_value({0.8f, 0.4f, 0.2f}, 0.1f);
    EXPECT_NEAR(c.r, 0.9f, 1e-5f);
    EXPECT_NEAR(c.g / c.r, 0.5f, 1e-4f);
    EXPECT_EQ(ShardSystem::shift_value({1, 1, 1}, 0.06f), glm::vec3(1.0f));
    EXPECT_EQ(ShardSystem::shift_value({0.02f, 0.02f, 0.02f}, -0.08f), glm::vec3(0.0f));
}
