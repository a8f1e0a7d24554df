// The drive's costs: loading the prologue's world with its triangle shapes, one drive step of
// the truck (four ground rays into that world, the obstacle pass over the data file's list),
// one step of the truck systems, projecting a point onto the road with and without a hint, and
// the whole scripted prologue in the real game (bench/scripts/prologue_drive.json: the loading,
// the call answered, the road driven to the yard and the day begun).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/assets/gltf_loader.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/physics/physics_world.h"
#include "game/core/phys.h"
#include "game/main/game_app.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/prologue_data.h"
#include "game/prologue/prologue_world.h"
#include "game/prologue/road.h"
#include "game/prologue/truck_systems.h"

namespace {

namespace phys = engine::physics;
// Times the prologue in pieces and then as a whole game run. World turns the baked model into the
// shapes of one physics body, which the load benchmark times and the drive step casts its ground
// rays into. The drive model reaches that world and the road through two callbacks set before the
// loop. The scripted runs copy the input list out of a JSON script into a temporary file and start
// a headless GameApp on it with an emptied user folder. A benchmark whose generated world or
// script can't be read is skipped with an error.
const std::filesystem::path GAME = VALMORA_GAME_DIR;

struct World {
    phys::PhysicsWorld physics;
    phys::BodyId body = phys::BodyId::none;
    int triangles = 0;
    // Returns false, with no body added, when the baked model can't be loaded. The one physics
    // step at the end belongs to the load, so BM_WorldLoad times it too.
    bool load() {
        auto asset = engine::assets::load_model(GAME / "assets/world/prologue_world.baked.glb");
        if (!asset) return false;
        phys::BodyDesc d;
        d.layer = game::Phys::WORLD;
        d.shapes = game::prologue_world_shapes(*asset, &triangles);
        body = physics.add_body(d);
        physics.step(1.0 / 60.0);
        return true;
    }
};

void BM_WorldLoad(benchmark::State& state) {
    for (auto _ : state) {
        // Made anew in each iteration, so the model is read again every time; destroying the world
        // falls inside the timing as well.
        World w;
        if (!w.load()) {
            state.SkipWithError("no generated prologue world");
            return;
        }
        state.counters["triangles"] = w.triangles;
    }
}
BENCHMARK(BM_WorldLoad)->Unit(benchmark::kMillisecond);

// Drops whatever the truck systems send out, so that BM_SystemsStep times their own work and not a
// receiver's.
struct NullSink : game::TruckSystemsSink {
    void sample(const std::string&, double, bool) override {}
    void loop(const std::string&, double, double, double) override {}
    void say(const std::string&, const std::string&) override {}
    void lamps(const std::map<std::string, float>&) override {}
};

void BM_DriveStep(benchmark::State& state) {
    World w;
    if (!w.load()) {
        state.SkipWithError("no generated prologue world");
        return;
    }
    engine::Files files(GAME, std::filesystem::temp_directory_path());
    const game::PrologueData data = game::read_prologue_data(files);
    const game::Road road = game::Road::build(data);
    game::DriveModel m;
    m.obstacles = data.obstacles;
    // -1 stands for no hint, as in BM_Project. After the first projection the callback keeps the
    // last s here, and since the truck is put back at 600 for each iteration, the hint stays close
    // to the point it is used for.
    float hint = -1;
    m.offroad = [&](float x, float z) {
        auto p = road.project({x, z}, hint);
        hint = p.s;
        return std::abs(p.lat) > 8.6f;
    };
    // Casts straight down over len and gives the height of the hit in world space, not its
    // distance; no hit within len gives nullopt. Both callbacks capture locals by reference, so
    // those must outlive the model's last step.
    m.ground = [&](const glm::vec3& from, float len) -> std::optional<float> {
        phys::RayQuery q;
        q.from = from;
        q.to = from - glm::vec3(0, len, 0);
        auto hit = w.physics.ray_cast(q);
        return hit ? std::optional(hit->point.y) : std::nullopt;
    };
    game::DriveControls in;
    in.throttle = 1;
    for (auto _ : state) {
        // The truck's state is put back outside the timing, so each iteration measures the same
        // step from the same place, speed and gear instead of a truck that drives on down the
        // road.
        state.PauseTiming();
        m.st = {};
        m.st.active = true;
        m.st.pos = road.lane_pos(600, 1.75f);
        m.st.heading = road.yaw_at(600);
        m.st.v = 20;
        m.st.gear = 4;
        state.ResumeTiming();
        m.drive_input(1.0 / 60.0, in);
        benchmark::DoNotOptimize(m.st.pos);
    }
}
BENCHMARK(BM_DriveStep);

void BM_SystemsStep(benchmark::State& state) {
    game::DriveModel m;
    m.st.active = true;
    m.st.v = 15;
    m.st.rpm = 2000;
    NullSink sink;
    engine::Rng rng(1);
    game::TruckSystems sys(m, sink, rng);
    sys.begin();
    sys.set_blinker("hazard");
    game::SystemsInput in;
    in.throttle = true;
    for (auto _ : state) {
        // Set back before every update, so the step starts from the same fuel level however many
        // iterations run.
        sys.fuel = 0.6f;
        sys.update(1.0 / 60.0, in);
        benchmark::DoNotOptimize(sys.load);
    }
}
BENCHMARK(BM_SystemsStep);

void BM_Project(benchmark::State& state) {
    const game::Road road = game::Road::from_layout();
    const bool hinted = state.range(0) != 0;
    float s = 0;
    for (auto _ : state) {
        // Moves along the road by 7.3 an iteration and starts again from 0 once past 1800, so the
        // points are spread over the road. The hinted case passes the exact s of the point, the
        // best hint there can be; lane_pos is timed in both cases.
        s = s > 1800 ? 0 : s + 7.3f;
        const glm::vec2 p = road.lane_pos(s, 3.0f);
        benchmark::DoNotOptimize(road.project(p, hinted ? s : -1.0f));
    }
}
BENCHMARK(BM_Project)->Arg(0)->Arg(1);

}  // namespace

namespace {

void BM_ScriptedPrologue(benchmark::State& state) {
    namespace fs = std::filesystem;
    auto doc =
        engine::load_json_file(fs::path(VALMORA_SOURCE_DIR) / "bench/scripts/prologue_drive.json");
    const fs::path script = fs::temp_directory_path() / "valmora_bench_prologue.json";
    // A failed load stops the test before doc is read. A script that can't be written to the
    // temporary folder ends here too, with the same message.
    if (!doc || !engine::save_json_file(script, engine::js::arr(*doc, "input"))) {
        state.SkipWithError("no bench/scripts/prologue_drive.json");
        return;
    }
    const std::string quit = std::to_string(engine::js::num(*doc, "quit_after", 140.0));
    for (auto _ : state) {
        const fs::path user = fs::temp_directory_path() / "valmora_bench_prologue";
        std::error_code ec;
        // Clears what an earlier run left, so each run starts from an empty user folder. With ec,
        // a failed removal doesn't throw.
        fs::remove_all(user, ec);
        // Built inside the loop, so starting the game and shutting it down are part of the time.
        game::GameApp app{
            engine::Args({"--headless", "--autostart", "--seed=1", "--quit-after=" + quit,
                          "--log-level=error", std::string("--data-dir=") + VALMORA_GAME_DIR,
                          "--user-dir=" + user.string(), "--input-script=" + script.string()})};
        if (app.run() != 0) state.SkipWithError("the game failed");
    }
}

}  // namespace

// Each repetition calls the function again, script copy and all; only the aggregates over the
// three are reported, in wall time.
BENCHMARK(BM_ScriptedPrologue)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

// The scripted prologue with its extras, in the real game (bench/scripts/prologue_extras.json):
// the drive in the rain, a fill-up at the first station, a cigarette, the rest of the road.
namespace {

void BM_ScriptedPrologueExtras(benchmark::State& state) {
    namespace fs = std::filesystem;
    auto doc =
        engine::load_json_file(fs::path(VALMORA_SOURCE_DIR) / "bench/scripts/prologue_extras.json");
    const fs::path script = fs::temp_directory_path() / "valmora_bench_prologue_extras.json";
    if (!doc || !engine::save_json_file(script, engine::js::arr(*doc, "input"))) {
        state.SkipWithError("no bench/scripts/prologue_extras.json");
        return;
    }
    const std::string quit = std::to_string(engine::js::num(*doc, "quit_after", 60.0));
    const fs::path user = fs::temp_directory_path() / "valmora_bench_prologue_extras";
    // Lies inside the user folder, so it is removed with it before the run, and the counters below
    // can't come from an earlier run's dump.
    const fs::path dump = user / "last.json";
    for (auto _ : state) {
        std::error_code ec;
        fs::remove_all(user, ec);
        game::GameApp app{engine::Args(
            {"--headless", "--autostart", "--seed=1", "--quit-after=" + quit, "--log-level=error",
             std::string("--data-dir=") + VALMORA_GAME_DIR, "--user-dir=" + user.string(),
             "--input-script=" + script.string(), "--dump-state=" + dump.string()})};
        if (app.run() != 0) state.SkipWithError("the game failed");
    }
    // What the run bought, so a run that went wrong shows.
    if (auto last = engine::load_json_file(dump)) {
        const auto& p = engine::js::obj(*last, "prologue");
        // Without a dump the counters are left out; with one, a missing value shows as 0.
        state.counters["spent"] = engine::js::num(p, "spent", 0.0);
        state.counters["delivered"] =
            engine::js::num(engine::js::obj(p, "result"), "delivered", 0.0);
    }
}

}  // namespace

BENCHMARK(BM_ScriptedPrologueExtras)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
