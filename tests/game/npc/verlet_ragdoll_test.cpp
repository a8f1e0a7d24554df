/*
 * Checks the ragdoll's starting pose, its kicks and its fall by reading the point arrays directly.
 * Motion is held as the gap between p and q, so (p - q) * 60 turns one step's movement into speed
 * per second. The tests build a doll, kick it and, in the last one, step it until it settles; the
 * seeded Rng keeps each run repeatable.
 */
#include "game/npc/verlet_ragdoll.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"

using game::VerletRagdoll;

TEST(VerletRagdoll, HasThirtyThreeConstraintsAndFacesAwayFromYaw) {
    EXPECT_EQ(VerletRagdoll::constraints().size(), 33u);
    VerletRagdoll r({1, 2, 3}, 0.0);
    EXPECT_DOUBLE_EQ(r.ground, 2.0);
    // Rest faces +z; turned by pi it faces -z = (-sin 0, -cos 0).
    EXPECT_NEAR(r.p[VerletRagdoll::HEAD].z, 3.0 - 0.01, 1e-9);
    EXPECT_NEAR(r.p[VerletRagdoll::L_SH].x, 1.0 - 0.2, 1e-9);
}

TEST(VerletRagdoll, KickOptionsAreClampedAndFirstKicksReplaceMotion) {
    engine::Rng rng(1);
    VerletRagdoll r({0, 0, 0}, 0.0);
    VerletRagdoll::Kick k;
    k.dir = glm::dvec2(1, 0);
    k.kb = 1.0;  // below the punch's 2.6
    r.kick(k, rng, true);
    const double vx = (r.p[VerletRagdoll::PELVIS].x - r.q[VerletRagdoll::PELVIS].x) * 60.0;
    // The kick of 1.0 is raised to 2.6, and the pelvis takes half: 1.3.
    EXPECT_NEAR(vx, 2.6 * 0.5, 1e-9);
    r.kick(k, rng, true);  // again first: replaces, does not add
    EXPECT_NEAR((r.p[0].x - r.q[0].x) * 60.0, 1.3, 1e-9);
    VerletRagdoll d({0, 0, 0}, 0.0, "death");
    d.kick(k, rng, true);
    EXPECT_NEAR((d.p[0].x - d.q[0].x) * 60.0, 3.2 * 0.5, 1e-9);
    // A later kick adds to the motion.
    const double before = (d.p[VerletRagdoll::CHEST].x - d.q[VerletRagdoll::CHEST].x) * 60.0;
    d.kick(k, rng, false);
    const double after = (d.p[VerletRagdoll::CHEST].x - d.q[VerletRagdoll::CHEST].x) * 60.0;
    // A later kick is not raised to the 3.2 minimum, so the chest gains 0.8 + 0.25 = 1.05.
    EXPECT_NEAR(after - before, 1.0 * 0.8 + 1.0 * 0.25, 1e-9);
}

TEST(VerletRagdoll, AnUndirectedKickFallsSomewhere) {
    engine::Rng rng(5);
    for (double len : {0.0, 0.19}) {
        VerletRagdoll r({0, 0, 0}, 0.3);
        VerletRagdoll::Kick k;
        if (len > 0) k.dir = glm::dvec2(len, 0);
        r.kick(k, rng, true);
        const glm::dvec3 v = r.p[0] - r.q[0];
        EXPECT_GT(glm::length(glm::dvec2(v.x, v.z)) * 60.0, 1.0);
    }
}

TEST(VerletRagdoll, FallsStaysAboveTheGroundAndSettles) {
    for (const char* ty : {"punch", "death", "slip", "fall"}) {
        engine::Rng rng(9);
        VerletRagdoll r({0, 0.5, 0}, 1.0, ty);
        VerletRagdoll::Kick k;
        k.dir = glm::dvec2(0, 1);
        r.kick(k, rng, true);
        // At most 480 steps, eight seconds; running out of them fails the settled check below.
        for (int i = 0; i < 60 * 8 && !r.settled(); ++i) {
            r.step();
            for (int p = 0; p < VerletRagdoll::COUNT; ++p)
                ASSERT_GE(r.p[size_t(p)].y, 0.5 + VerletRagdoll::radius(p) - 1e-9) << ty;
        }
        EXPECT_TRUE(r.settled()) << ty;
        EXPECT_LT(r.p[VerletRagdoll::HEAD].y, 1.0) << ty;  // lying
        const glm::dmat4 m = r.root();
        EXPECT_NEAR(glm::length(glm::dvec3(m[0])), 1.0, 1e-6);
        EXPECT_NEAR(glm::dot(glm::dvec3(m[0]), glm::dvec3(m[1])), 0.0, 1e-6);
    }
    VerletRagdoll r({0, 0, 0}, 0.0);
    r.shift({1, 0, 0});
    EXPECT_NEAR(r.p[0].x, 1.0, 1e-9);
    // Both arrays must move together, since shifting p alone by 1 would read as a speed of 60.
    EXPECT_NEAR(r.q[0].x, 1.0, 1e-9);
}
