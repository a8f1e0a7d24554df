// Per-frame cost of the lamp pool (60 lamps, the ultra pool of 15 lights) and of the shard
// system (800 shards, 50 of them simulated) over a floor.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_world.h"
#include "game/core/mats.h"
#include "game/systems/shard_system.h"
#include "game/world/lamp_pool.h"

namespace {

void BM_lamp_pool_frame(benchmark::State& state) {
    engine::render::RenderWorld world;
    game::MatsStore mats;
    engine::Rng rng(5);
    game::LampPool pool(world, &mats, &rng);
    pool.set_pool(15);
    for (int i = 0; i < 60; ++i) {
        game::LampOptions o;
        o.pos = glm::vec3(float(i % 10) * 6.0f - 27.0f, 2.5f + float(i / 10) * 3.0f, -20.0f);
        o.flicker = i % 7 == 0 ? 0.8 : 0.0;
        pool.add_lamp(o);
    }
    double t = 0.0;
    for (auto _ : state) {
        // The camera walks along the row, so lending changes hands.
        glm::vec3 cam(float(std::sin(t * 0.3) * 25.0), 4.0f, -18.0f);
        pool.update(1.0 / 60.0, cam);
        t += 1.0 / 60.0;
    }
    benchmark::DoNotOptimize(pool.light_level(0));
}
BENCHMARK(BM_lamp_pool_frame)->Unit(benchmark::kMicrosecond);

void BM_shards_step(benchmark::State& state) {
    engine::render::RenderWorld world;
    engine::physics::PhysicsWorld physics;
    engine::Rng rng(9);
    engine::physics::BodyDesc floor;
    floor.transform.position = {0, -0.5f, 0};
    floor.shapes.push_back(engine::physics::ShapeDesc::box({30, 0.5f, 30}));
    physics.add_body(floor);
    game::ShardSystem shards(world, &physics, rng);
    int burst = 0;
    auto spawn = [&] {
        game::ShardSpec s;
        s.center = glm::vec3(float(burst % 8) - 4.0f, 1.0f, float(burst / 8 % 8) - 4.0f);
        s.n = 16;
        s.glass = burst % 2 == 1;
        shards.spawn(s);
        ++burst;
    };
    for (int i = 0; i < 50; ++i) spawn();  // 800 shards
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0) spawn();  // a new burst every half second keeps 50 bodies moving
        physics.step(1.0 / 60.0);
        shards.update(1.0 / 60.0);
    }
    state.counters["shards"] = shards.live_count();
    state.counters["bodies"] = shards.dynamic_count();
}
BENCHMARK(BM_shards_step)->Unit(benchmark::kMicrosecond);

void BM_shards_update_only(benchmark::State& state) {
    engine::render::RenderWorld world;
    engine::physics::PhysicsWorld physics;
    engine::Rng rng(9);
    game::ShardSystem shards(world, &physics, rng);
    for (int i = 0; i < 50; ++i) {
        game::ShardSpec s;
        s.center = glm::vec3(0.0f, 100.0f, 0.0f);  // in the air: every body stays awake
        s.n = 16;
        s.glass = i % 2 == 1;
        shards.spawn(s);
    }
    for (auto _ : state) shards.update(0.0);  // placing 50 instances, no ageing
    state.counters["shards"] = shards.live_count();
}
BENCHMARK(BM_shards_update_only)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
