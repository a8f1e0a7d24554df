/*
 * Tests the particle pool by itself and then the effects that fill it. PSystem has a fixed
 * capacity; emit() adds a particle, and update() ages and moves the particles and fills a dead
 * one's slot with the last. FX turns effect calls into particles in an additive or a blended pool,
 * with counts that mostly follow a quality factor. Updates take explicit time steps, so expected
 * values can be worked out by hand.
 */
#include "game/core/fx.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"

namespace {

using game::FX;
using game::ParticleSpec;
using game::PSystem;

TEST(PSystem, full_pool_drops_the_new_particle_only) {
    PSystem pool(3);
    for (int i = 0; i < 3; ++i) {
        ParticleSpec s;
        s.pos = {float(i), 0, 0};
        pool.emit(s);
    }
    ParticleSpec extra;
    // A position unlike the others, so that overwriting an old particle would show in the check
    // below.
    extra.pos = {9, 9, 9};
    pool.emit(extra);
    ASSERT_EQ(pool.count(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.positions()[i].x, float(i));
}

TEST(PSystem, dead_particle_is_replaced_by_the_last_and_that_one_advances_too) {
    PSystem pool(4);
    ParticleSpec a;
    a.life = 0.1f;
    pool.emit(a);
    ParticleSpec b;
    b.life = 5.0f;
    b.vel = {1, 0, 0};
    pool.emit(b);
    // The first particle dies and the second moves into slot 0 during the same pass. It must still
    // get its step, x = 1 × 0.2, and not be passed over because its new slot was already visited.
    pool.update(0.2);
    ASSERT_EQ(pool.count(), 1u);
    EXPECT_NEAR(pool.positions()[0].x, 0.2f, 1e-6f);
    EXPECT_NEAR(pool.age(0), 0.2f, 1e-6f);
}

// A particle keeps its own life phase and seed when it moves into a dead one's slot.
TEST(PSystem, phase_and_seed_stay_with_the_particle) {
    PSystem pool(3);
    for (float life : {0.1f, 2.0f, 4.0f}) {
        ParticleSpec s;
        s.life = life;
        pool.emit(s);
    }
    const uint32_t last_seed = pool.seeds()[2];
    EXPECT_NE(pool.seeds()[0], pool.seeds()[1]);
    EXPECT_NE(pool.seeds()[1], last_seed);
    pool.update(1.0);
    ASSERT_EQ(pool.count(), 2u);
    EXPECT_EQ(pool.seeds()[0], last_seed) << "the last moved into the hole";
    // Phase is age over life: 1/4 for the particle moved to slot 0, 1/2 for the one that stayed.
    EXPECT_NEAR(pool.phases()[0], 0.25f, 1e-6f);
    EXPECT_NEAR(pool.phases()[1], 0.5f, 1e-6f);
}

TEST(PSystem, fades_in_over_a_tenth_of_its_life) {
    PSystem pool(1);
    ParticleSpec s;
    s.life = 1.0f;
    s.a0 = 0.8f;
    s.a1 = 0.0f;
    pool.emit(s);
    EXPECT_EQ(pool.colors()[0].a, 0.0f);
    pool.update(0.1);
    // At a tenth of its life the fade-in is complete and the fade from a0 to a1 has run 10 %: 0.8
    // × 0.9 = 0.72. At half its life 0.4 is left.
    EXPECT_NEAR(pool.colors()[0].a, 0.8f * 0.9f, 1e-5f);
    pool.update(0.4);
    EXPECT_NEAR(pool.colors()[0].a, 0.4f, 1e-5f);
}

TEST(PSystem, rests_on_its_floor_with_a_small_bounce) {
    PSystem pool(1);
    ParticleSpec s;
    s.pos = {0, 0.01f, 0};
    s.vel = {2, -3, 0};
    s.life = 5;
    s.floor = 0.0f;
    pool.emit(s);
    // The fall of 0.3 would end below the floor, so y is set to 0. The speed of 3 turns into 0.45
    // upwards (15 %), and the sideways speed halves.
    pool.update(0.1);
    EXPECT_EQ(pool.positions()[0].y, 0.0f);
    EXPECT_NEAR(pool.velocity(0).y, 0.45f, 1e-5f);
    EXPECT_NEAR(pool.velocity(0).x, 1.0f, 1e-5f);
}

TEST(PSystem, drag_of_a_whole_step_stops_the_particle) {
    PSystem pool(1);
    ParticleSpec s;
    s.vel = {5, 5, 5};
    s.drag = 20.0f;
    s.life = 5;
    pool.emit(s);
    // Drag times step is 20 × 0.1 = 2, more than the whole velocity. The remaining share must stop
    // at 0 instead of turning negative, and drag must act before the move, since the position
    // stays at the origin.
    pool.update(0.1);
    EXPECT_EQ(pool.velocity(0), glm::vec3(0.0f));
    EXPECT_EQ(pool.positions()[0], glm::vec3(0.0f));
}

TEST(FX, counts_follow_the_quality_factor) {
    engine::Rng rng(3);
    FX fx(nullptr, rng);
    EXPECT_EQ(fx.k(), 1.0);
    fx.set_k_override(0.5);
    fx.sparks({0, 0, 0}, 1);
    EXPECT_EQ(fx.additive().count(), 1u);  // 0.5 rounds up
    fx.set_k_override(0.3);
    fx.sparks({0, 0, 0}, 1);
    // 0.3 of a spark rounds to none, so the count stays where it was.
    EXPECT_EQ(fx.additive().count(), 1u);
    fx.smoke({0, 0, 0}, 0.0f);
    EXPECT_EQ(fx.blended().count(), 1u);  // always one puff
    fx.set_k_override(0.5);
    fx.dust({0, 0, 0}, 12);
    EXPECT_EQ(fx.blended().count(), 7u);
    fx.flame({0, 0, 0});
    fx.foam({0, 0, 0}, {1, 0, 0}, 5);  // not scaled
    EXPECT_EQ(fx.additive().count(), 2u);
    // Blended holds 1 smoke, 12 × 0.5 = 6 dust and 5 unscaled foam, 12 together; the flame went to
    // the additive pool.
    EXPECT_EQ(fx.blended().count(), 12u);
}

TEST(FX, emitters_fill_their_own_pool) {
    engine::Rng rng(3);
    FX fx(nullptr, rng);
    fx.water({0, 0, 0}, {0, -1, 0});
    fx.splash({0, 0, 0});
    fx.fountain({0, 0, 0});
    fx.stuffing({0, 0, 0});
    fx.debris({0, 0, 0});
    fx.stink({0, 0, 0});
    // The terms stand in the order of the calls above, at the default factor of 1.
    EXPECT_EQ(fx.blended().count(), 2u + 6u + 5u + 10u + 10u + 1u);
    EXPECT_EQ(fx.additive().count(), 0u);
    fx.update(3.0);
    EXPECT_EQ(fx.blended().count(), 0u);
}

TEST(FX, debris_keeps_full_opacity_to_the_end) {
    engine::Rng rng(3);
    FX fx(nullptr, rng);
    fx.debris({0, 0, 0}, 1);
    fx.update(0.55);  // life is at least 0.6
    ASSERT_EQ(fx.blended().count(), 1u);
    EXPECT_FLOAT_EQ(fx.blended().colors()[0].a, 1.0f);
    fx.update(1.0);
    EXPECT_EQ(fx.blended().count(), 0u);
}

TEST(FX, palette_is_linear_light) {
    glm::vec3 w = FX::palette("foam");
    // As a plain fraction f4 is 0.957, which would fail this check; converted to linear light it
    // is about 0.90.
    EXPECT_LT(w.r, 0.95f);  // "#f4f6f8" in linear light
    EXPECT_GT(w.r, 0.85f);
    EXPECT_LT(FX::palette("smoke1").r, 0.03f);
}

}  // namespace
