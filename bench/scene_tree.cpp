/*
 * Times the scene tree's stepping over thousands of nodes that do next to no work, so the figures
 * mostly show the tree's own cost. One benchmark runs fixed steps over parents with children, the
 * other runs frames over a flat row of nodes while new timers keep coming. Both build their tree
 * before the timed loop.
 */
#include <benchmark/benchmark.h>

#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace {

class Spinner : public engine::Node3D {
public:
    void fixed_update(double dt) override {
        _angle += float(dt);
        set_position({_angle, 0.0f, 0.0f});
    }
    void frame_update(double) override {}

private:
    float _angle = 0;
};

void BM_fixed_step_10000_nodes(benchmark::State& state) {
    engine::SceneTree tree;
    // A realistic shape: a few hundred parents with children, mixed priorities.
    for (int i = 0; i < 500; ++i) {
        auto* parent = tree.root()->make_child<Spinner>();
        parent->set_process_priority(i % 7);
        // With the parent this makes 20 spinners per round, so 500 rounds give the 10,000 nodes.
        for (int j = 0; j < 19; ++j) parent->make_child<Spinner>();
    }
    // One untimed step keeps any first-step work out of the loop.
    tree.fixed_step(1.0 / 60);
    for (auto _ : state) tree.fixed_step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * int64_t(tree.node_count()));
}
BENCHMARK(BM_fixed_step_10000_nodes)->Unit(benchmark::kMicrosecond);

void BM_frame_with_timers(benchmark::State& state) {
    engine::SceneTree tree;
    for (int i = 0; i < 10000; ++i) tree.root()->make_child<Spinner>();
    for (auto _ : state) {
        // The 0.01 s delay is shorter than the 1/60 s frame that follows.
        for (int i = 0; i < 100; ++i) tree.create_timer(nullptr, 0.01, [] {});
        tree.frame(1.0 / 60);
    }
}
BENCHMARK(BM_frame_with_timers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
