// Cost of one fixed step with 300 awake props of the game's items falling onto a floor and
// settling: the physics step plus every prop's own step (impact detection, sounds into a
// sink that drops them, contact starts, damage).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/core/item_defs.h"
#include "game/core/mats.h"
#include "game/core/sinks.h"
#include "game/core/tex.h"
#include "game/net/net.h"
#include "game/props/prop.h"

namespace {

constexpr double DT = engine::physics::PhysicsWorld::FIXED_DT;

class CountingSound : public game::SoundSink {
public:
    long played = 0;
    void play(const std::string&, const engine::json&) override { ++played; }
};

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
    CountingSound sound;
    game::MapBodyRegistry bodies;
    game::PropEnv env{game, net, physics, files, defs, mats, tex, rng};

    explicit Scene(int count) {
        game::ItemDefs::load_defs(defs, files);
        auto* root = tree->root()->make_child<engine::Node3D>("World");
        env.world_root = root;
        env.sound = &sound;
        env.bodies = &bodies;
        engine::physics::BodyDesc floor;
        floor.transform.position = {0, -0.5f, 0};
        floor.shapes.push_back(engine::physics::ShapeDesc::box({60, 0.5f, 60}));
        physics.add_body(floor);
        // Small and medium items in a loose grid, three layers high.
        std::vector<std::string> ids;
        for (auto& [id, d] : defs.defs)
            if (d->mass < 20.0f) ids.push_back(id);
        for (int i = 0; i < count; ++i) {
            int layer = i / 100, k = i % 100;
            glm::vec3 pos(float(k % 10) * 1.4f - 7.0f, 0.8f + float(layer) * 1.2f,
                          float(k / 10) * 1.4f - 7.0f);
            game::Prop* p = game::Prop::spawn(env, ids[size_t(i) % ids.size()], pos);
            p->spawn_t = -10.0;  // impacts count from the first contact
        }
    }
    ~Scene() { tree.reset(); }
};

void BM_PropsSettling(benchmark::State& state) {
    const int count = int(state.range(0));
    const int steps = 120;  // two seconds: the fall, the impacts and most of the settling
    double prop_secs = 0.0;
    long sounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(count);
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i) {
            scene->physics.step(DT);
            scene->game.time += DT;
            auto t0 = std::chrono::steady_clock::now();
            scene->tree->fixed_step(DT);
            prop_secs +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        sounds += scene->sound.played;
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    double n = double(state.iterations()) * steps;
    state.SetItemsProcessed(int64_t(n));
    state.counters["props_us_per_step"] = prop_secs / n * 1e6;
    state.counters["impact_sounds_per_run"] = double(sounds) / double(state.iterations());
}
BENCHMARK(BM_PropsSettling)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
