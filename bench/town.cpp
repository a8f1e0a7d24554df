// The yard's residents: one 0.05 s step of the town core with every resident walking its
// schedule and the dog at its owner's heel, on the generated yard; one path search across
// the yard, from the truck's ramp around the benches to the far corner; and one fixed step
// of the town node with its views on their models and six ragdolls, seen and headless.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/anim/animation_player.h"
#include "engine/anim/skeleton.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/npc/char_rig.h"
#include "game/npc/ragdoll.h"
#include "game/npc/town_core.h"
#include "game/npc/town_map.h"
#include "game/npc/town_sim.h"
#include "game/npc/town_views.h"
#include "game/world/physics_space.h"

#include "../tests/game/npc/humanoid.h"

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

// One fixed step (1/60 s) of the town node with its nine views on their real models and their
// bodies in a physics space, and six ragdolls lying on the ground beside them, with the
// physics world's step. Argument 1: a camera 10 m off sees every view, which then animates
// every step (as the frame would advance it); 0: nothing is drawn (headless), and the views
// animate four times a second.
static void BM_TownNodeStep(benchmark::State& state) {
    const bool seen = state.range(0) != 0;
    game::TownMap map = yard();
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    engine::physics::PhysicsWorld world;
    engine::physics::BodyDesc floor;
    floor.transform.position = {0.0f, -0.5f, 0.0f};
    floor.shapes.push_back(engine::physics::ShapeDesc::box({60.0f, 0.5f, 60.0f}));
    floor.mask = 0xFFFF;
    world.add_body(floor);
    game::PhysicsSpace space(world);
    game::Game game(nullptr, nullptr);
    game::TownServices svc;
    svc.space = &space;
    game::Game* g = &game;
    svc.rig = [g, &files](engine::Node3D& view, const std::string& model, float scale,
                          const glm::vec3* tint) -> std::unique_ptr<game::NpcRig> {
        const std::string rel = "assets/characters/town_" + model + ".glb";
        return std::make_unique<game::CharRig>(
            view, files, rel, scale, [g] { return g->time; }, tint);
    };
    game::TownSim* town_at = nullptr;
    svc.eye = [&town_at, seen]() -> std::optional<game::TownServices::Eye> {
        const glm::vec3 at = town_at ? town_at->npcs()[0]->position() : glm::vec3(0.0f);
        if (!seen) return game::TownServices::Eye{at + glm::vec3(10, 1.6f, 0), nullptr};
        return game::TownServices::Eye{at + glm::vec3(10, 1.6f, 0),
                                       [](const glm::vec3&) { return true; }};
    };
    svc.shadow_dist = [] { return 80.0; };
    auto town =
        std::make_unique<game::TownSim>(game, map, files, 1, game::TownCore::ItemLookup{}, svc);
    town_at = town.get();
    // What a frame does for the views that animate every frame: advance the tree, pose.
    auto frame = [&town](double dt) {
        for (game::TownNpc* v : town->npcs()) {
            auto* rig = dynamic_cast<game::CharRig*>(&v->rig());
            if (!rig) continue;
            engine::anim::AnimationPlayer* ap = rig->animator().tree();
            if (ap && !ap->is_manual_advance() && ap->is_active()) ap->advance(dt);
            if (engine::anim::Skeleton* sk = rig->skeleton()) sk->update_pose(dt);
        }
    };
    std::vector<std::unique_ptr<engine::anim::Skeleton>> skels;
    std::vector<std::unique_ptr<game::Ragdoll>> rags;
    for (int i = 0; i < 6; ++i) {
        skels.push_back(humanoid("mixamorig"));
        skels.back()->set_position({float(i) * 2.0f - 5.0f, 0.0f, 3.0f});
        skels.back()->update_pose(0.0);
        rags.push_back(std::make_unique<game::Ragdoll>(*skels.back(), space, 75.0f, nullptr));
        rags.back()->activate({0, 0, 0}, game::Ragdoll::Hit{{0, 0, 1}, 40.0f, std::nullopt});
    }
    for (int i = 0; i < 600; ++i) {
        game.time += 1.0 / 60.0;
        world.step(1.0 / 60.0);
        town->update(1.0 / 60.0);
        frame(1.0 / 60.0);
    }
    int reduced = 0;
    for (const game::TownNpc* v : town->npcs()) reduced += v->lod_step > 0.0 ? 1 : 0;
    for (auto _ : state) {
        game.time += 1.0 / 60.0;
        world.step(1.0 / 60.0);
        town->update(1.0 / 60.0);
        frame(1.0 / 60.0);
        for (auto& r : rags) {
            r->update(1.0 / 60.0);
            r->pose_skeleton();
        }
    }
    state.counters["views"] = double(town->views().size());
    state.counters["ragdolls"] = double(rags.size());
    state.counters["reduced_views"] = reduced;
}
BENCHMARK(BM_TownNodeStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
