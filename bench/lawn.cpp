// The lawn's CPU work: its frame step with 1000 pressed cells of the trample map, and the
// falling leaves' step over 220 slots.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/io/files.h"
#include "game/core/game.h"
#include "game/core/settings.h"
#include "game/world/lawn_masks.h"
#include "game/world/leaf_fall.h"
#include "game/world/vegetation.h"

namespace {

namespace fs = std::filesystem;

// Members are initialised in the order they are declared, and the order matters: files needs user,
// settings needs files, and lawn needs hub, settings, files and world. ok comes last because it
// runs the build on the finished lawn, and the benchmarks check it before they use anything else.
struct LawnFixture {
    fs::path user = fs::temp_directory_path() / "valmora_bench_lawn";
    engine::Files files{VALMORA_GAME_DIR, user};
    game::Settings settings{files, game::DeviceFacts{}};
    game::Game hub{nullptr, nullptr};
    engine::render::RenderWorld world;
    game::Vegetation lawn{game::VegetationEnv{hub, settings, files, &world}};
    bool ok = lawn.build();
    ~LawnFixture() {
        std::error_code ec;
        fs::remove_all(user, ec);
    }
};

// 1000 cells: a 40 x 25 block of the west lawn, pressed in full.
void press_thousand(game::Vegetation& lawn) {
    // The extra 0.125 puts each stamp in the middle of its 0.25 step: x runs from -27.875 to
    // -18.125 and z from 5.125 to 11.125.
    for (int j = 0; j < 25; ++j)
        for (int i = 0; i < 40; ++i)
            lawn.stamp(-28.0f + 0.25f * float(i) + 0.125f, 5.0f + 0.25f * float(j) + 0.125f, 0.05f,
                       1.0f);
}

void BM_lawn_step_1000_cells(benchmark::State& state) {
    LawnFixture f;
    if (!f.ok) {
        state.SkipWithError("no generated lawn in the game folder");
        return;
    }
    f.hub.state = game::GameState::playing;
    press_thousand(f.lawn);
    int frames = 0;
    for (auto _ : state) {
        // The viewpoint, x -20 and z 8, lies within the pressed block.
        f.lawn.step(1.0 / 60.0, glm::vec3(-20.0f, 1.7f, 8.0f), glm::vec3(0, 0, -1));
        if (++frames == 240) {  // every 4 s, before any cell clears
            state.PauseTiming();
            press_thousand(f.lawn);
            frames = 0;
            state.ResumeTiming();
        }
    }
    // This is read once after the loop, so it shows the count after the last step, not an average.
    state.counters["active"] = double(f.lawn.trample().active_count());
}
BENCHMARK(BM_lawn_step_1000_cells)->Unit(benchmark::kMicrosecond);

void BM_leaf_fall_220(benchmark::State& state) {
    LawnFixture f;
    if (!f.ok) {
        state.SkipWithError("no generated lawn in the game folder");
        return;
    }
    // leaves is built from the fixture's masks, spots and world, and being declared after f it is
    // destroyed before them.
    game::LeafFall leaves(f.lawn.masks(), f.lawn.spots(), {}, 220, 1, &f.world,
                          f.lawn.make_material({{"map", "leaf_atlas"}}, {"atlas"}));
    game::LeafFrame frame;
    frame.camera = {-20.0f, 1.7f, 8.0f};
    frame.state = game::GameState::playing;
    // These 1200 steps, 20 s of falling, run before the timed loop and stay out of the figure.
    for (int i = 0; i < 20 * 60; ++i) leaves.update(1.0 / 60.0, frame);  // every slot in use
    for (auto _ : state) leaves.update(1.0 / 60.0, frame);
    // Only slots in these two states are added up, so the counter can be below 220.
    state.counters["flying"] =
        leaves.count(game::LeafFall::FALL) + leaves.count(game::LeafFall::WHIRL);
}
BENCHMARK(BM_leaf_fall_220)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
