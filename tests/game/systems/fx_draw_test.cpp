#include <gtest/gtest.h>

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
        rw.for_each_multimesh([&](engine::render::MultiMeshId id, const engine::render::RenderWorld::MultiMeshData& m) {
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

}  // namespace
