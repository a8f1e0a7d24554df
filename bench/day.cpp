// A whole day with nothing done, stepped at 1/60 s on the fake world until its ending: the
// cost of the day's rules (tasks on the card every 0.3 s, the deadline, the client's walk).
#include <benchmark/benchmark.h>

#include "../tests/game/game/day_harness.h"

static void BM_WholeIdleDay(benchmark::State& state) {
    long long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();  // the text tables are read once per run, not per day
        fakes::DayHarness day(VALMORA_GAME_DIR);
        for (int i = 0; i < 7; ++i)
            day.world.add("box_" + std::to_string(i), "box", "box", "hall", {0.0f, 0.5f, -10.0f});
        day.world.water = 0.0;
        day.world.fire_sim = game::FireView{};
        day.world.cov = day.world.wrong = 0.0;
        state.ResumeTiming();
        day.mgr->begin();
        while (day.world.ends.empty() && day.game.time < 2000.0) {
            day.step();
            ++steps;
        }
        if (day.world.ends.empty()) state.SkipWithError("the day did not end");
        benchmark::DoNotOptimize(day.world.ends);
    }
    state.counters["steps_per_day"] = double(steps) / double(state.iterations());
}
BENCHMARK(BM_WholeIdleDay)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
