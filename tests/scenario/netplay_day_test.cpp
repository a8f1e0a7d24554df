// A day of four real programs on 127.0.0.1: a listen host and three headless clients on a
// lossy link carry a box, break a vase, put out a toaster fire with the extinguisher, paint a
// wall, and one of them leaves and comes back; after the end of the day every peer shows the
// host's report with its players. Every program started here is stopped at the end, by its id.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/game_run.h"
#include "support/program.h"

namespace {

using engine::json;
using test_support::Program;
namespace js = engine::js;

std::vector<std::string> argv_of(const std::string& name, const std::filesystem::path& dir,
                                 double quit, std::vector<std::string> extra) {
    std::vector<std::string> a = {
        VALMORA_BIN,
        "--headless",
        "--noprologue",
        "--seed=5",
        std::string("--quit-after=").append(std::to_string(quit)),
        std::string("--input-script=").append((dir / (name + ".json")).string()),
        std::string("--dump-state=").append((dir / (name + "_last.json")).string()),
        std::string("--user-dir=").append((dir / name).string())};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

json dump_at(const std::filesystem::path& dir, const std::string& name, double t) {
    return {{"t", t}, {"cmd", "dump"}, {"file", (dir / (name + ".json")).string()}};
}

// The dump's file once it can be read whole, within `secs`; null when none came.
json wait_dump(const std::filesystem::path& f, double secs) {
    for (int i = 0; i < int(secs * 10); ++i) {
        if (auto d = engine::load_json_file(f); d && d->is_object()) return *d;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

const json* team_row(const json& dump, const std::string& nick) {
    for (const json& row : js::arr(js::obj(dump, "net"), "team"))
        if (js::str(row, "nick") == nick) return &row;
    return nullptr;
}

}  // namespace

// Every peer's script runs on its own clock, paced by the wall's once connected; the steps
// come with seconds of margin and the joins, readies and starts are tried again, so a slow
// start on a busy machine only delays the play.
TEST(NetplayDay, four_peers_on_a_lossy_link_end_a_busy_day_with_one_report) {
    test_support::GameRun run("netplay_day");
    const std::filesystem::path d = run.dir;

    json hs = json::array({{{"t", 0.1}, {"cmd", "net"}, {"nick", "Хозяин"}},
                           {{"t", 0.2}, {"cmd", "net"}, {"host", 0}},
                           dump_at(d, "h_port", 0.5)});
    for (double t : {8.0, 10.0, 12.0, 14.0, 16.0})
        hs.push_back({{"t", t}, {"cmd", "net"}, {"req", "start"}});
    hs.push_back(dump_at(d, "h_before", 26.0));
    hs.push_back(dump_at(d, "h_mid", 44.0));
    hs.push_back({{"t", 48.0}, {"cmd", "end_day"}});
    engine::save_json_file(d / "host.json", hs);
    Program host(argv_of("host", d, 58.0, {"--net-drop=0.1"}), d / "host.out");
    ASSERT_TRUE(host.started());
    const json hp = wait_dump(d / "h_port.json", 30.0);
    ASSERT_TRUE(hp.is_object()) << "the host never dumped its port";
    const long long port = js::integer(js::obj(hp, "net"), "port");
    ASSERT_GT(port, 0);
    const std::string at = std::string("127.0.0.1:").append(std::to_string(port));

    auto lobby = [&](const std::string& nick) {
        json s = json::array({{{"t", 0.1}, {"cmd", "net"}, {"nick", nick}},
                              {{"t", 0.3}, {"cmd", "net"}, {"join", at}}});
        for (double t : {2.0, 3.5, 5.0, 6.5})
            s.push_back({{"t", t}, {"cmd", "net"}, {"req", "ready"}, {"arg", true}});
        return s;
    };
    // The mover carries the hall's first box to the kitchen door.
    json s1 = lobby("Грузчик");
    s1.push_back({{"t", 22.5}, {"cmd", "teleport"}, {"pos", {-0.8, 0.02, -12.6}}, {"yaw_deg", 0}});
    s1.push_back({{"t", 24.0}, {"cmd", "prop_hold"}, {"def", "box_hall1"}});
    s1.push_back({{"t", 26.0}, {"cmd", "teleport"}, {"pos", {9.0, 6.0, -24.0}}, {"yaw_deg", 0}});
    s1.push_back(dump_at(d, "c1_mid", 40.0));
    // The cook lights the toaster's corner and puts it out with the extinguisher.
    json s2 = lobby("Повар");
    s2.push_back({{"t", 22.0},
                  {"cmd", "teleport"},
                  {"pos", {5.75, 6.0, -23.7}},
                  {"yaw_deg", 0},
                  {"pitch_deg", -65}});
    s2.push_back({{"t", 22.5}, {"key", "KeyE"}, {"down", true}});
    s2.push_back({{"t", 22.6}, {"key", "KeyE"}, {"down", false}});
    s2.push_back(
        {{"t", 23.0}, {"cmd", "fire_ignite"}, {"pos", {14.25, 5.0, -28.6}}, {"strength", 0.8}});
    s2.push_back(dump_at(d, "c2_fire", 25.0));
    // Three metres off, out of the reach of the flames should they spread while a slow
    // machine lets them grow.
    s2.push_back({{"t", 26.0},
                  {"cmd", "teleport"},
                  {"pos", {13.95, 6.0, -25.6}},
                  {"yaw_deg", 0},
                  {"pitch_deg", -30}});
    s2.push_back({{"t", 26.2}, {"button", "left"}, {"down", true}, {"at", {640, 360}}});
    for (double t = 27.0; t < 36.0; t += 3.0) {
        s2.push_back({{"t", t}, {"cmd", "look"}, {"yaw_deg", -10}, {"pitch_deg", -38}});
        s2.push_back({{"t", t + 1.0}, {"cmd", "look"}, {"yaw_deg", 8}, {"pitch_deg", -38}});
        s2.push_back({{"t", t + 2.0}, {"cmd", "look"}, {"yaw_deg", 0}, {"pitch_deg", -24}});
    }
    s2.push_back({{"t", 36.0}, {"button", "left"}, {"down", false}, {"at", {640, 360}}});
    // The painter throws a box, breaks a vase, paints the hall's east wall,
    // leaves and comes back. Its box lies on the ground beside the truck: one taken off the
    // stack in the bed can pull the mover's box out with it.
    json s3 = lobby("Маляр");
    s3.push_back({{"t", 17.0}, {"cmd", "teleport"}, {"pos", {1.7, 0.02, -13.6}}, {"yaw_deg", 0}});
    s3.push_back({{"t", 18.0}, {"cmd", "prop_hold"}, {"def", "box_bath"}});
    s3.push_back({{"t", 19.5}, {"key", "KeyF"}, {"down", true}});
    s3.push_back({{"t", 19.6}, {"key", "KeyF"}, {"down", false}});
    s3.push_back({{"t", 20.0}, {"cmd", "teleport"}, {"pos", {4.0, 6.0, -20.0}}, {"yaw_deg", 90}});
    s3.push_back(
        {{"t", 21.0}, {"cmd", "prop_damage"}, {"def", "vase"}, {"amount", 500}, {"kind", "punch"}});
    s3.push_back({{"t", 22.0},
                  {"cmd", "paint_wall"},
                  {"wall", "east"},
                  {"u", {0, 0.5}},
                  {"v", {0, 1}},
                  {"color", "mint"}});
    s3.push_back(dump_at(d, "c3_before", 27.0));
    // Alone, it walks off; the host puts it back where it left.
    s3.push_back({{"t", 28.0}, {"cmd", "net"}, {"leave", true}});
    s3.push_back({{"t", 29.5}, {"cmd", "teleport"}, {"pos", {1.0, 6.0, -25.0}}, {"yaw_deg", 0}});
    s3.push_back({{"t", 31.0}, {"cmd", "net"}, {"join", at}});
    // Back in the game by the first of these, however long the rejoin took over the loss.
    s3.push_back(dump_at(d, "c3_back", 42.0));
    s3.push_back(dump_at(d, "c3_back_late", 46.0));
    int n = 1;
    std::vector<std::unique_ptr<Program>> clients;
    for (const json* s : {&s1, &s2, &s3}) {
        const std::string name = std::string("c").append(std::to_string(n++));
        engine::save_json_file(d / (name + ".json"), *s);
        clients.push_back(std::make_unique<Program>(argv_of(name, d, 55.0, {"--net-drop=0.1"}),
                                                    d / (name + ".out")));
    }
    for (auto& c : clients) EXPECT_EQ(c->wait(240.0), 0);
    EXPECT_EQ(host.wait(60.0), 0);

    const json h = run.at("host_last.json");
    const json report = js::get(h, "report");
    ASSERT_TRUE(report.is_object()) << "the host ended no day";
    EXPECT_EQ(js::arr(report, "players").size(), 4u) << report.dump();
    for (const char* c : {"c1", "c2", "c3"}) {
        const json last = run.at(std::string(c) + "_last.json");
        EXPECT_EQ(js::get(last, "report"), report) << c;
    }
    // Mid-day the host sees the fire out, the box moved, the vase broken and the paint.
    const json mid = run.at("h_mid.json");
    EXPECT_EQ(js::num(js::obj(mid, "fire"), "total"), 0.0);
    const json c2f = run.at("c2_fire.json");
    EXPECT_GT(js::num(js::obj(c2f, "fire"), "total"), 0.0) << "the toaster's corner never lit";
    EXPECT_GT(js::integer(js::obj(mid, "net"), "paint_log"), 0);
    bool box_carried = false, vase_whole = false;
    for (const json& p : js::arr(mid, "props")) {
        const json& pos = js::arr(p, "pos");
        if (js::str(p, "def") == "box_hall1" && pos.size() == 3)
            box_carried = std::abs(pos[0].get<double>() - 9.0) < 2.0 &&
                          std::abs(pos[2].get<double>() + 24.0) < 2.0;
        if (js::str(p, "def") == "vase") vase_whole = vase_whole || !js::boolean(p, "broken");
    }
    EXPECT_TRUE(box_carried);
    EXPECT_FALSE(vase_whole) << "broken vases go or show broken";
    // The painter comes back with its counters and where it stood.
    const json before = run.at("c3_before.json");
    const json first_back = run.at("c3_back.json");
    const json back = js::boolean(js::obj(first_back, "net"), "in_game")
                          ? first_back
                          : run.at("c3_back_late.json");
    EXPECT_TRUE(js::boolean(js::obj(back, "net"), "in_game"));
    const json h_before = run.at("h_before.json");
    const json* was = team_row(h_before, "Маляр");
    ASSERT_TRUE(was);
    EXPECT_EQ(js::integer(js::obj(*was, "st"), "thrown"), 1);
    for (const json* dump : {&before, &back, &mid}) {
        const json* row = team_row(*dump, "Маляр");
        ASSERT_TRUE(row);
        EXPECT_EQ(js::get(*was, "st"), js::get(*row, "st"));
    }
    const json& p0 = js::arr(js::obj(before, "player"), "position");
    const json& p1 = js::arr(js::obj(back, "player"), "position");
    ASSERT_EQ(p0.size(), 3u);
    ASSERT_EQ(p1.size(), 3u);
    EXPECT_NEAR(p0[0].get<double>(), p1[0].get<double>(), 0.5);
    EXPECT_NEAR(p0[2].get<double>(), p1[2].get<double>(), 0.5);
}
