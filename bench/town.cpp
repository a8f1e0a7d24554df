// The yard's residents: one 0.05 s step of the town core with every resident walking its
// schedule and the dog at its owner's heel, on the generated yard; and one path search
// across the yard, from the truck's ramp around the benches to the far corner.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "game/npc/town_core.h"
#include "game/npc/town_map.h"

namespace {

game::TownMap yard() {
    game::TownMap m;
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    m.init(files);
    return m;
}

}  // namespace

static void BM_TownStep(benchmark::State& state) {
    game::TownMap map = yard();
    game::TownCore core(map, engine::Rng(1));
    // A minute in, everybody is on the move; the player stands by the truck.
    core.set_player("me", {1.8, 0.0, -14.2}, 0.0, true);
    for (int i = 0; i < 1200; ++i) core.step(0.05);
    core.take_events();
    int walking = 0;
    for (auto _ : state) {
        core.step(0.05);
        benchmark::DoNotOptimize(core.take_events());
    }
    for (const game::ResidentRecord& r : core.npcs()) walking += r.speed > 0.1 ? 1 : 0;
    state.counters["walking_at_end"] = walking;
}
BENCHMARK(BM_TownStep)->Unit(benchmark::kMicrosecond);

static void BM_TownFindPath(benchmark::State& state) {
    game::TownMap map = yard();
    size_t points = 0;
    for (auto _ : state) {
        auto path = map.find_path({0.0, -14.4}, {-30.0, 20.8});
        if (!path) state.SkipWithError("no path across the yard");
        points = path ? path->size() : 0;
        benchmark::DoNotOptimize(path);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_TownFindPath)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
