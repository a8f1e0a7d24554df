// Whole days of 1200 s of game time. The fake world's idle day: the cost of the day's rules
// alone (tasks on the card every 0.3 s, the deadline, the client's walk). The real game's idle
// and busy days, headless, seeded, stepped at 1/60 s as `--headless --autostart --noprologue
// --quit-after=1200 --seed=1` steps them: the busy one plays bench/scripts/busy_day.json
// (items carried about the yard and the flat and laid on a pile, two fires put out with
// water, the hall's flood). Wall time per day is the figure to read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../tests/game/game/day_harness.h"
#include "engine/io/json.h"
#include "game/main/game_app.h"

namespace fs = std::filesystem;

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

namespace {

// One real day in this process; false when the game did not start or quit with an error.
bool play_day(const std::string& script) {
    const fs::path user = fs::temp_directory_path() / "valmora_bench_day";
    std::error_code ec;
    fs::remove_all(user, ec);
    std::vector<std::string> args{"--headless",
                                  "--autostart",
                                  "--noprologue",
                                  "--seed=1",
                                  "--quit-after=1200",
                                  "--log-level=error",
                                  std::string("--data-dir=") + VALMORA_GAME_DIR,
                                  "--user-dir=" + user.string()};
    if (!script.empty()) args.push_back("--input-script=" + script);
    game::GameApp app{engine::Args(args)};
    return app.run() == 0;
}

// The busy day's input entries as the game reads them (an array), or "" when the script is
// missing or has none.
std::string busy_script() {
    auto doc = engine::load_json_file(fs::path(VALMORA_SOURCE_DIR) / "bench/scripts/busy_day.json");
    if (!doc || !doc->is_object()) return {};
    const engine::json input = engine::js::arr(*doc, "input");
    if (input.empty()) return {};
    const fs::path out = fs::temp_directory_path() / "valmora_bench_busy_day.json";
    return engine::save_json_file(out, input) ? out.string() : std::string();
}

void BM_RealIdleDay(benchmark::State& state) {
    for (auto _ : state)
        if (!play_day({})) state.SkipWithError("the game failed");
}

void BM_RealBusyDay(benchmark::State& state) {
    const std::string script = busy_script();
    if (script.empty()) {
        state.SkipWithError("no bench/scripts/busy_day.json");
        return;
    }
    for (auto _ : state)
        if (!play_day(script)) state.SkipWithError("the game failed");
}

}  // namespace

// A day takes seconds: one per repetition, the median of three is the figure.
BENCHMARK(BM_RealIdleDay)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RealBusyDay)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
