// Cost of one fixed step of the laid carpet: while it settles (204 points, 555 links, four
// relaxation passes and the whole mesh written), and once it rests (only the burning check).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/core/item_defs.h"
#include "game/core/mats.h"
#include "game/core/tex.h"
#include "game/net/net.h"
#include "game/objects/carpet_cloth.h"
#include "game/props/prop.h"

namespace {

constexpr double DT = 1.0 / 60.0;

struct Scene {
    engine::physics::PhysicsWorld physics;
    std::unique_ptr<engine::SceneTree> tree = std::make_unique<engine::SceneTree>();
    game::Game game{tree.get(), nullptr};
    game::Net net{game};
    engine::Files files{VALMORA_GAME_DIR, "/tmp"};
    game::ItemDefsStore defs;
    game::MatsStore mats;
    game::TexStore tex;
    engine::Rng rng{5};
    game::PropEnv env{game, net, physics, files, defs, mats, tex, rng};
    game::CarpetKeeper carpets{env};

    Scene() {
        env.world_root = tree->root()->make_child<engine::Node3D>("World");
        env.carpets = &carpets;
    }
    ~Scene() {
        carpets.update(0.0);
        tree.reset();
    }
};

void BM_CarpetSettlingStep(benchmark::State& state) {
    Scene s;
    game::CarpetCloth* c = s.carpets.lay({10.0f, 6.0f, -21.5f}, 0.3f);
    int steps = 0;
    for (auto _ : state) {
        // Lay a fresh carpet before it comes to rest, so every measured step simulates.
        if (++steps > 200) {
            state.PauseTiming();
            c = s.carpets.lay({10.0f, 6.0f, -21.5f}, 0.3f);
            s.tree->frame(0.0);
            steps = 1;
            state.ResumeTiming();
        }
        c->update(DT);
        benchmark::DoNotOptimize(c->points().data());
    }
}
BENCHMARK(BM_CarpetSettlingStep);

void BM_CarpetRestingStep(benchmark::State& state) {
    Scene s;
    game::CarpetCloth* c = s.carpets.lay({10.0f, 6.0f, -21.5f}, 0.3f);
    for (int i = 0; i < 220; ++i) c->update(DT);
    for (auto _ : state) {
        c->update(DT);
        benchmark::DoNotOptimize(c->is_active());
    }
}
BENCHMARK(BM_CarpetRestingStep);

}  // namespace

BENCHMARK_MAIN();
