// Cost of one fixed step of the household simulations at full load: the fire grid with every
// node burning (no walls, so every node has its full set of links), the flood with every room
// overflowing, and the paint walls taking one roller stroke per step with the uploads.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/random.h"
#include "engine/render/render_world.h"
#include "engine/scene/scene_tree.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/tex.h"
#include "game/net/net.h"
#include "game/systems/fire_system.h"
#include "game/systems/fx_draw.h"
#include "game/systems/paint_system.h"
#include "game/systems/water_system.h"

namespace {

constexpr double DT = 1.0 / 60.0;

struct Flat {
    std::unique_ptr<engine::SceneTree> tree = std::make_unique<engine::SceneTree>();
    game::Game game{tree.get(), nullptr};
    game::Net net{game};
    engine::Rng rng{3};
    engine::render::RenderWorld render;
    game::TexStore tex;
    std::unique_ptr<game::WaterSystem> water = std::make_unique<game::WaterSystem>(&render);
    game::FireSystem* fire = nullptr;
    game::PaintSystem* paint = nullptr;

    Flat() {
        game::SimEnv env{game, rng};
        env.net = &net;
        env.render = &render;
        env.tex = &tex;
        game.set(game::Slot::water, water.get());
        fire = tree->root()->make_child<game::FireSystem>(env);
        paint = tree->root()->make_child<game::PaintSystem>(env);
        fire->build();
        paint->build_hall();
    }
    ~Flat() { tree.reset(); }

    void light_everything() {
        for (auto& n : fire->nodes()) {
            n->fire = 1.0;
            n->fuel = 1e9;  // never burns out during the run
            n->burnt = false;
        }
    }
};

void BM_FireStepAllBurning(benchmark::State& state) {
    Flat f;
    f.light_everything();
    for (auto _ : state) {
        f.fire->update(DT);
        benchmark::DoNotOptimize(f.fire->total());
    }
    state.counters["nodes"] = double(f.fire->burning_count());
}
BENCHMARK(BM_FireStepAllBurning);

void BM_BuildFireGridAndHallWalls(benchmark::State& state) {
    for (auto _ : state) {
        Flat f;
        benchmark::DoNotOptimize(f.fire->nodes().size());
    }
}
BENCHMARK(BM_BuildFireGridAndHallWalls)->Unit(benchmark::kMillisecond);

void BM_WaterStepAllOverflowing(benchmark::State& state) {
    Flat f;
    for (const char* key : game::WaterSystem::KEYS) f.water->add(key, 1e6);
    for (auto _ : state) {
        for (const char* key : game::WaterSystem::KEYS) f.water->add(key, 10.0);
        f.water->update(DT);
        benchmark::DoNotOptimize(f.water->total_area());
    }
}
BENCHMARK(BM_WaterStepAllOverflowing);

void BM_PaintStrokeAndUpload(benchmark::State& state) {
    Flat f;
    const game::PaintSurface& s = f.paint->surfaces()[1];  // the east wall, no openings
    double u = 0.3;
    for (auto _ : state) {
        glm::vec3 p = s.origin + s.u_dir * float(u) + glm::vec3(0, 1.4f, 0);
        f.paint->stroke(p, s.normal, "mint", 1.0);
        f.paint->update(DT);
        benchmark::DoNotOptimize(f.paint->coverage("mint"));
        u += 0.37;
        if (u > 6.3) u = 0.3;
    }
}
BENCHMARK(BM_PaintStrokeAndUpload);

// Everything in one fixed step, as the main scene runs it under a burning, flooded flat.
void BM_AllSystemsStep(benchmark::State& state) {
    Flat f;
    f.light_everything();
    for (const char* key : game::WaterSystem::KEYS) f.water->add(key, 1e6);
    const game::PaintSurface& s = f.paint->surfaces()[1];
    for (auto _ : state) {
        f.light_everything();  // the wet floors would put it out
        f.fire->update(DT);
        f.water->update(DT);
        f.paint->stroke(s.origin + s.u_dir * 3.0f + glm::vec3(0, 1.4f, 0), s.normal, "pink", 1.0);
        f.paint->update(DT);
        benchmark::DoNotOptimize(f.fire->total());
    }
}
BENCHMARK(BM_AllSystemsStep);

// Putting the effects on screen: both particle pools full, copied into their batches.
void BM_FxDrawFullPools(benchmark::State& state) {
    engine::render::RenderWorld render;
    engine::Rng rng{5};
    game::FX fx(nullptr, rng);
    for (size_t i = 0; i < game::FX::ADDITIVE_CAPACITY; ++i) fx.flame({8, 6, -24});
    for (size_t i = 0; i < game::FX::BLENDED_CAPACITY; ++i) fx.smoke({8, 6.8f, -24});
    fx.update(DT);
    game::FxDraw draw(render, fx);
    for (auto _ : state) {
        draw.sync();
        benchmark::DoNotOptimize(draw.drawn_additive());
    }
    state.counters["particles"] = double(draw.drawn_additive() + draw.drawn_blended());
}
BENCHMARK(BM_FxDrawFullPools)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
