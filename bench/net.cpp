// The network codec's round trip (encode the frame, decode it back) for the two largest
// messages of a game: a paint batch of 1500 strokes and a join snapshot of 300 props.
// Then the traffic of a real room on 127.0.0.1: a listen host and three headless clients,
// each program reading its own calls' counters into its state dump; the bytes a second that
// one client sends and receives, in the lobby and in play (the counters are the calls'
// frames, without the transport's own headers).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/net/codec.h"

extern char** environ;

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

// One program of the room, its output thrown away; stopped by its id when dropped.
class Program {
public:
    explicit Program(std::vector<std::string> argv) {
        std::vector<char*> c;
        for (auto& a : argv) c.push_back(a.data());
        c.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&_pid, c[0], &fa, nullptr, c.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Program() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        int status;
        waitpid(_pid, &status, 0);
    }
    bool wait(double secs) {
        for (int i = 0; _pid > 0 && i < int(secs * 20); ++i) {
            int status;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    pid_t _pid = -1;
};

std::filesystem::path game_bin() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "valmora";
}

// A room's case: what the host does once play has begun, the play window's start and end
// (seconds of the programs' clocks), and whether the prologue plays.
struct RoomCase {
    bool prologue = false;
    json host_play = json::array();
    double from = 24.0, to = 36.0;
};

constexpr double LOBBY_FROM = 6.0, LOBBY_TO = 12.0, START = 12.5;

// Bytes a second that one client sends and receives over [from, to]: the mean of the three.
struct Rates {
    double up = 0.0, down = 0.0;
};

long total(const json& dump, const char* key) {
    long n = 0;
    for (auto& [name, c] : engine::js::obj(dump, "traffic").items())
        n += long(engine::js::integer(c, key, 0));
    return n;
}

std::optional<std::pair<Rates, Rates>> play_room(const RoomCase& c) {
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string("valmora_bench_net_") + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const int port = 30000 + int(getpid() % 20000);
    const std::string at = std::string("127.0.0.1:") + std::to_string(port);
    auto dump_at = [&](json& s, int who, const char* tag, double t) {
        s.push_back({{"t", t},
                     {"cmd", "dump"},
                     {"file", (dir / (std::to_string(who) + tag + ".json")).string()}});
    };
    // Everybody walks about: forward, a turn, back, so the players' states keep changing.
    auto walk = [](json& s, double from, double to, double yaw) {
        for (double t = from; t < to; t += 4.0) {
            s.push_back({{"t", t}, {"cmd", "look"}, {"yaw_deg", yaw + t * 20.0}, {"pitch_deg", 0}});
            s.push_back({{"t", t}, {"key", "KeyW"}, {"down", true}});
            s.push_back({{"t", t + 2.5}, {"key", "KeyW"}, {"down", false}});
        }
    };
    std::vector<std::unique_ptr<Program>> programs;
    const double quit = c.to + 2.0;
    for (int who = 0; who < 4; ++who) {
        json s = json::array();
        s.push_back(
            {{"t", 0.2}, {"cmd", "net"}, {"nick", std::string("Bench") + std::to_string(who)}});
        if (who == 0) {
            s.push_back({{"t", 0.5}, {"cmd", "net"}, {"host", port}});
            s.push_back(
                {{"t", 1.0}, {"cmd", "net"}, {"req", "cfg"}, {"arg", {{"prologue", c.prologue}}}});
            s.push_back({{"t", START}, {"cmd", "net"}, {"req", "start"}});
            for (const json& e : c.host_play) s.push_back(e);
        } else {
            s.push_back({{"t", 2.0 + who * 0.3}, {"cmd", "net"}, {"join", at}});
            s.push_back({{"t", 5.0}, {"cmd", "net"}, {"req", "ready"}, {"arg", true}});
            dump_at(s, who, "_lobby0", LOBBY_FROM);
            dump_at(s, who, "_lobby1", LOBBY_TO);
            dump_at(s, who, "_play0", c.from);
            dump_at(s, who, "_play1", c.to);
        }
        walk(s, START + 6.0, c.to, who * 90.0);
        const auto script = dir / (std::string("script") + std::to_string(who) + ".json");
        engine::save_json_file(script, s);
        std::vector<std::string> argv = {
            game_bin().string(),
            "--headless",
            "--realtime",
            std::string("--seed=") + std::to_string(who + 1),
            std::string("--quit-after=") + std::to_string(quit),
            std::string("--input-script=") + script.string(),
            std::string("--user-dir=") + (dir / std::to_string(who)).string()};
        if (!c.prologue) argv.push_back("--noprologue");
        programs.push_back(std::make_unique<Program>(argv));
    }
    for (auto& p : programs) p->wait(quit + 30.0);
    programs.clear();
    Rates lobby, play;
    for (int who = 1; who < 4; ++who) {
        auto load = [&](const char* tag) {
            return engine::load_json_file(dir / (std::to_string(who) + tag + ".json"));
        };
        auto l0 = load("_lobby0"), l1 = load("_lobby1"), p0 = load("_play0"), p1 = load("_play1");
        if (!l0 || !l1 || !p0 || !p1) return std::nullopt;
        lobby.up += (total(*l1, "sent_bytes") - total(*l0, "sent_bytes")) / (LOBBY_TO - LOBBY_FROM);
        lobby.down +=
            (total(*l1, "received_bytes") - total(*l0, "received_bytes")) / (LOBBY_TO - LOBBY_FROM);
        play.up += (total(*p1, "sent_bytes") - total(*p0, "sent_bytes")) / (c.to - c.from);
        play.down +=
            (total(*p1, "received_bytes") - total(*p0, "received_bytes")) / (c.to - c.from);
    }
    for (Rates* r : {&lobby, &play}) {
        r->up /= 3.0;
        r->down /= 3.0;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return std::make_pair(lobby, play);
}

void room_traffic(benchmark::State& state, const RoomCase& c, bool lobby_too) {
    for (auto _ : state) {
        auto r = play_room(c);
        if (!r) {
            state.SkipWithError("a program of the room left no dump");
            return;
        }
        auto put = [&](const char* what, const Rates& x) {
            state.counters[std::string(what) + "_up_Bps"] = x.up;
            state.counters[std::string(what) + "_down_Bps"] = x.down;
            state.counters[std::string(what) + "_kbit_s"] = (x.up + x.down) * 8.0 / 1000.0;
        };
        if (lobby_too) put("lobby", r->first);
        put("play", r->second);
    }
}

// Four players in the lobby, then a day without fire.
void BM_RoomDay(benchmark::State& state) {
    room_traffic(state, RoomCase{}, true);
}
BENCHMARK(BM_RoomDay)->Iterations(1)->Unit(benchmark::kSecond);

// A kitchen fire lit by the host once the day runs (the fire grid and its smoke travel).
void BM_RoomKitchenFire(benchmark::State& state) {
    RoomCase c;
    c.host_play.push_back(
        {{"t", 20.0}, {"cmd", "fire_ignite"}, {"pos", {7.4, 6.6, -27.8}}, {"strength", 0.8}});
    c.from = 30.0;
    c.to = 42.0;
    room_traffic(state, c, false);
}
BENCHMARK(BM_RoomKitchenFire)->Iterations(1)->Unit(benchmark::kSecond);

// The prologue: the host skips the flight and, at the driver's door, starts the drive.
void BM_RoomPrologueDrive(benchmark::State& state) {
    RoomCase c;
    c.prologue = true;
    c.host_play = json::array({{{"t", 18.0}, {"key", "Space"}, {"down", true}},
                               {{"t", 20.5}, {"key", "Space"}, {"down", false}},
                               {{"t", 22.0}, {"key", "KeyE"}, {"down", true}},
                               {{"t", 22.2}, {"key", "KeyE"}, {"down", false}}});
    c.from = 26.0;
    c.to = 38.0;
    room_traffic(state, c, false);
}
BENCHMARK(BM_RoomPrologueDrive)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
