// The network codec's round trip (encode the frame, decode it back) for the two largest
// messages of a game: a paint batch of 1500 strokes and a join snapshot of 300 props.
#include <benchmark/benchmark.h>

#include "engine/core/random.h"
#include "engine/net/codec.h"

namespace {

using engine::json;

json paint_batch() {
    engine::Rng rng(1);
    json strokes = json::array();
    for (int i = 0; i < 1500; ++i)
        strokes.push_back(
            json::array({json::array({rng.range(-5, 5), rng.range(0, 3), rng.range(-5, 5)}),
                         json::array({0.0, 0.0, 1.0}), "mint", rng.range(0, 1)}));
    return json::array({strokes});
}

json snapshot() {
    engine::Rng rng(2);
    json props = json::array();
    for (int i = 0; i < 300; ++i)
        props.push_back({{"nid", std::string("s").append(std::to_string(i))},
                         {"def", "box_hall1"},
                         {"owner", 1},
                         {"xf", json::array({rng.range(-20, 20), rng.range(0, 10),
                                             rng.range(-20, 20), 0.0, 0.0, 0.0, 1.0})},
                         {"hp", rng.range(0, 100)},
                         {"flags", 4},
                         {"st", {{"color", "mint"}, {"amount", 0.5}}}});
    return json::array({json{{"time", 123.5}, {"props", props}}});
}

void round_trip(benchmark::State& state, const json& args) {
    engine::net::Frame f{"rpc_x", 0, 0, 0, args};
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> wire = engine::net::encode_frame(f);
        engine::net::Frame back;
        if (!engine::net::decode_frame(wire, back)) state.SkipWithError("no round trip");
        bytes = wire.size();
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = double(bytes);
}

void BM_PaintBatch1500(benchmark::State& state) {
    static const json args = paint_batch();
    round_trip(state, args);
}
BENCHMARK(BM_PaintBatch1500)->Unit(benchmark::kMicrosecond);

void BM_Snapshot300Props(benchmark::State& state) {
    static const json args = snapshot();
    round_trip(state, args);
}
BENCHMARK(BM_Snapshot300Props)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
