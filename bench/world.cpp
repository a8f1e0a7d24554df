// World generation and world load times over the generated game folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "game/core/mats.h"
#include "game/world/physics_space.h"
#include "game/world/world_loader.h"
#include "game/world/yard_fix.h"

namespace {

// The generator is its own program: timed as a run of it into a scratch folder.
void BM_generate_world(benchmark::State& state) {
    const std::filesystem::path tool =
        std::filesystem::path(VALMORA_GAME_DIR).parent_path() / "tools" / "worldgen";
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / "valmora_bench_world";
    const std::string cmd = tool.string() + " --out=" + out.string() + " > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("worldgen failed");
    std::filesystem::remove_all(out);
}
BENCHMARK(BM_generate_world)->Unit(benchmark::kMillisecond);

void BM_load_world(benchmark::State& state) {
    engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path());
    for (auto _ : state) {
        engine::physics::PhysicsWorld physics;
        game::PhysicsSpace space(physics);
        game::MatsStore mats;
        game::WorldLoader loader(space, &mats);
        if (!loader.load_world(files)) {
            state.SkipWithError("no generated world");
            break;
        }
        game::YardFix::apply(loader, mats);
        benchmark::DoNotOptimize(loader.collider_count());
    }
}
BENCHMARK(BM_load_world)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    engine::set_log_level(engine::LogLevel::warn);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
