// World generation and world load times over the generated game folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_world.h"
#include "game/core/mats.h"
#include "game/world/cabin_model.h"
#include "game/world/physics_space.h"
#include "game/world/truck_model.h"
#include "game/world/truck_store.h"
#include "game/world/world_loader.h"
#include "game/world/yard_fix.h"

namespace {

// The generator is its own program: timed as a run of it into a scratch folder.
void BM_generate_world(benchmark::State& state) {
    // The tool is looked up beside the game folder, in tools/worldgen under the same parent, so it
    // has to be built before this benchmark runs.
    const std::filesystem::path tool =
        std::filesystem::path(VALMORA_GAME_DIR).parent_path() / "tools" / "worldgen";
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / "valmora_bench_world";
    const std::string cmd = tool.string() + " --out=" + out.string() + " > /dev/null 2>&1";
    // Each pass starts a whole process, so start-up and file writing are part of the time. Later
    // passes write into the folder the first one left, which is removed only after the loop.
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("worldgen failed");
    std::filesystem::remove_all(out);
}
BENCHMARK(BM_generate_world)->Unit(benchmark::kMillisecond);

void BM_load_world(benchmark::State& state) {
    engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path());
    for (auto _ : state) {
        // Everything is made anew in each pass, so no load profits from the one before; building
        // and destroying these objects is timed as well. The loader comes last because it refers
        // to the space and the materials, and so it is destroyed first.
        engine::physics::PhysicsWorld physics;
        game::PhysicsSpace space(physics);
        game::MatsStore mats;
        game::WorldLoader loader(space, &mats);
        if (!loader.load_world(files)) {
            state.SkipWithError("no generated world");
            // SkipWithError does not leave the loop by itself; without the break the code below
            // would run on a world that failed to load.
            break;
        }
        game::YardFix::apply(loader, mats);
        benchmark::DoNotOptimize(loader.collider_count());
    }
}
BENCHMARK(BM_load_world)->Unit(benchmark::kMillisecond);

// Counts the model nodes of a subtree by recursion, the given node included: a model node with two
// model children gives 3.
int mesh_nodes(const engine::Node& n) {
    int c = dynamic_cast<const engine::assets::ModelNode*>(&n) ? 1 : 0;
    for (size_t i = 0; i < n.child_count(); ++i) c += mesh_nodes(*n.child(i));
    return c;
}

// One procedural truck, the caches warm after the first build as in the game's second truck.
void BM_truck_build(benchmark::State& state) {
    // The store and the render world outlive the loop, while each truck is freed at the end of its
    // own pass.
    game::TruckStore store;
    engine::render::RenderWorld world;
    int after = 0, away = 0;
    for (auto _ : state) {
        auto root = game::TruckModel::build(store, world, &away);
        after = mesh_nodes(*root);
        benchmark::DoNotOptimize(root.get());
    }
    // The count before is derived, not measured: nodes still in the tree plus those the build
    // reports through `away`. With 40 left and 60 away it shows 100.
    state.counters["mesh_nodes_before"] = after + away;
    state.counters["mesh_nodes_after"] = after;
}
BENCHMARK(BM_truck_build)->Unit(benchmark::kMillisecond);

void BM_cabin_animate(benchmark::State& state) {
    game::TruckStore store;
    engine::render::RenderWorld world;
    auto root = game::TruckModel::build(store, world);
    // Points into the tree that `root` owns, so `root` must stay alive through the loop.
    auto* cab = dynamic_cast<engine::Node3D*>(root->find_child("cabin_interior", false));
    game::CabinState s = game::CabinState::from_json(
        {{"kmh", 60}, {"rpm", 2500}, {"gear", "3"}, {"odo", 287000.5}, {"accel", 1.5}});
    for (auto _ : state) {
        game::CabinModel::animate(cab, s);
        // Makes the steering differ on each pass by switching between two values: from 0 it goes
        // to 0.01, then back to 0, and so on.
        s.steer = -s.steer + 0.01;
    }
}
BENCHMARK(BM_cabin_animate)->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the log level is set before any benchmark runs.
int main(int argc, char** argv) {
    engine::set_log_level(engine::LogLevel::warn);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
