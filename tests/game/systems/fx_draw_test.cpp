#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/render_world.h"
#include "game/core/fx.h"
#include "game/systems/fx_draw.h"

namespace {

TEST(FxDraw, every_live_particle_is_drawn_where_it_is_and_the_dead_ones_are_not) {
    engine::render::RenderWorld rw;
    engine::Rng rng(7);
    game::FX fx(nullptr, rng);
    {
        game::FxDraw draw(rw, fx);
        EXPECT_EQ(rw.multimesh_count(), 2u);
        fx.flame({8, 6, -24});
        fx.smoke({8, 6.8f, -24}, 3.0f);
        fx.update(1.0 / 60);
        draw.sync();
        ASSERT_EQ(draw.drawn_additive(), 1);
        EXPECT_EQ(draw.drawn_blended(), 3);
        // The flame's batch is the first one made.
        bool found = false;
        rw.for_each_multimesh([&](engine::render::MultiMeshId id,
                                  const engine::render::RenderWorld::MultiMeshData& m) {
            const auto& d = m.desc;
            if (d.material->name != "fx_additive") return;
            found = true;
            EXPECT_EQ(rw.drawn_instance_count(id), 1);
            glm::vec3 at(rw.instance_transform(id, 0)[3]);
            EXPECT_NEAR(glm::distance(at, fx.additive().positions()[0]), 0.0f, 1e-5f);
            EXPECT_EQ(d.material->shader, "particles");
        });
        EXPECT_TRUE(found);
        for (int i = 0; i < 300; ++i) fx.update(1.0 / 60);  // everything has died
        draw.sync();
        EXPECT_EQ(draw.drawn_additive(), 0);
        EXPECT_EQ(draw.drawn_blended(), 0);
    }
    EXPECT_EQ(rw.multimesh_count(), 0u);
}

// The drawn colour of instance i of the batch with that material.
struct Batches {
    const engine::render::RenderWorld& rw;
    const engine::render::RenderWorld::MultiMeshData* find(const std::string& mat) const {
        const engine::render::RenderWorld::MultiMeshData* out = nullptr;
        rw.for_each_multimesh(
            [&](engine::render::MultiMeshId, const engine::render::RenderWorld::MultiMeshData& m) {
                if (m.desc.material->name == mat) out = &m;
            });
        return out;
    }
    glm::vec4 color(const std::string& mat, int i) const {
        const auto* m = find(mat);
        const float* f =
            m->instances.data() + size_t(i) * engine::render::RenderWorld::INSTANCE_FLOATS + 12;
        return {f[0], f[1], f[2], f[3]};
    }
};

// The frame's tone curve, ACES at exposure 1: what a drawn channel is seen as.
float tone(float x) {
    return std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f);
}

// Flames glow: seen brighter than their palette colour, in its hue, with its opacity, each
// flickering on its own, and still glowing as they die away; smoke is drawn as it is, under
// the flames.
TEST(FxDraw, flames_glow_and_flicker_over_the_smoke_drawn_as_it_is) {
    engine::render::RenderWorld rw;
    engine::Rng rng(3);
    game::FX fx(nullptr, rng);
    game::FxDraw draw(rw, fx);
    Batches b{rw};
    ASSERT_TRUE(b.find("fx_additive") && b.find("fx_blended"));
    EXPECT_GT(b.find("fx_additive")->desc.material->render_priority,
              b.find("fx_blended")->desc.material->render_priority);
    for (int i = 0; i < 8; ++i) fx.flame({8, 6, -24});
    fx.smoke({8, 6.8f, -24});
    fx.update(0.05);
    draw.sync(0.05);

    const auto& pool = fx.additive();
    ASSERT_EQ(pool.count(), 8u);
    for (int i = 0; i < 8; ++i) {
        glm::vec4 want = pool.colors()[size_t(i)], got = b.color("fx_additive", i);
        EXPECT_FLOAT_EQ(got.a, want.a);
        EXPECT_GT(tone(got.r), tone(want.r)) << "brighter than its colour";
        EXPECT_NEAR(tone(got.g) / tone(got.r), want.g / want.r, 2e-3f) << "seen in its hue";
        EXPECT_NEAR(tone(got.b) / tone(got.r), want.b / want.r, 2e-3f) << "seen in its hue";
    }
    EXPECT_EQ(b.color("fx_blended", 0), fx.blended().colors()[0]);

    // Over a few frames every flame's brightness against its colour changes, and not all
    // of them in step.
    std::vector<float> gain0(8), gain1(8);
    for (int i = 0; i < 8; ++i)
        gain0[size_t(i)] = b.color("fx_additive", i).r / pool.colors()[size_t(i)].r;
    fx.update(0.1);
    draw.sync(0.1);
    for (int i = 0; i < 8; ++i)
        gain1[size_t(i)] = b.color("fx_additive", i).r / pool.colors()[size_t(i)].r;
    int changed = 0;
    std::set<int> steps;
    for (int i = 0; i < 8; ++i) {
        changed += std::abs(gain1[size_t(i)] - gain0[size_t(i)]) > 1e-3f;
        steps.insert(int(std::lround((gain1[size_t(i)] - gain0[size_t(i)]) * 1000.0f)));
    }
    EXPECT_GE(changed, 6);
    EXPECT_GT(steps.size(), 3u) << "the flames flicker apart";

    // Flames are tongues, the smoke round dots.
    EXPECT_EQ(b.find("fx_additive")->desc.material->uniforms.at("tongue").x, 1.0f);
    EXPECT_EQ(b.find("fx_blended")->desc.material->uniforms.at("tongue").x, 0.0f);

    // Near its end a flame's dot is faint but still glows: an ember, seen red. No dot is
    // seen paler than its colour: the tone curve does not turn a yellow cream.
    while (pool.count() > 0 && pool.phases()[0] < 0.85f) fx.update(0.01);
    ASSERT_GT(pool.count(), 0u);
    draw.sync(0.01);
    EXPECT_GT(b.color("fx_additive", 0).r, pool.colors()[0].r * 1.1f);
    for (int i = 0; i < int(pool.count()); ++i) {
        glm::vec4 want = pool.colors()[size_t(i)], got = b.color("fx_additive", i);
        EXPECT_LE(got.r, want.r * 1.61f);
        EXPECT_NEAR(tone(got.g) / tone(got.r), want.g / want.r, 2e-3f);
    }
}

}  // namespace
