// Network play on 127.0.0.1 with the real programs: the room directory starts a room's
// dedicated server for a headless client, a second client with a lossy link finds and joins
// it, and both play. Every program started here is stopped at the end, by its id.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/game_run.h"
#include "support/program.h"

namespace {

using engine::json;
using test_support::Program;

std::filesystem::path bin_dir() {
    return std::filesystem::path(VALMORA_BIN).parent_path();
}

}  // namespace

TEST(Netplay, a_directory_room_is_created_found_joined_and_played_by_two_clients) {
    test_support::GameRun run("netplay");
    Program rooms({(bin_dir() / "valmora-rooms").string(), "--http-port=0",
                   std::string("--user-dir=").append((run.dir / "rooms").string()),
                   std::string("--game=").append(std::string(VALMORA_BIN))},
                  run.dir / "rooms.out");
    ASSERT_TRUE(rooms.started());
    const int http = rooms.number_after("listening on HTTP ", 10.0);
    ASSERT_GT(http, 0);
    const std::string server =
        std::string("--public-server=127.0.0.1:").append(std::to_string(http));

    auto client = [&](const std::string& name, json script, std::vector<std::string> extra) {
        engine::save_json_file(run.dir / (name + ".json"), script);
        std::vector<std::string> argv = {
            VALMORA_BIN,
            "--headless",
            "--realtime",
            "--noprologue",
            "--seed=3",
            "--quit-after=40",
            server,
            std::string("--input-script=").append((run.dir / (name + ".json")).string()),
            std::string("--dump-state=").append((run.dir / (name + "_last.json")).string()),
            std::string("--user-dir=").append((run.dir / name).string())};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return std::make_unique<Program>(argv, run.dir / (name + ".out"));
    };
    // Each step is tried again a few seconds later, so a slow start (a sanitizer build, a busy
    // machine) only delays the play.
    json sa = json::array({{{"t", 0.2}, {"cmd", "net"}, {"nick", "Первый"}},
                           {{"t", 0.5}, {"cmd", "net"}, {"create", "  Общая  "}}});
    json sb = json::array({{{"t", 0.2}, {"cmd", "net"}, {"nick", "Второй"}}});
    for (double t : {5.0, 9.0, 13.0}) {
        sb.push_back({{"t", t}, {"cmd", "net"}, {"rooms", true}});
        sb.push_back({{"t", t + 1.5}, {"cmd", "net"}, {"join_room", "Общая"}});
        sb.push_back({{"t", t + 3.0}, {"cmd", "net"}, {"req", "ready"}, {"arg", true}});
        sa.push_back({{"t", t + 9.0}, {"cmd", "net"}, {"req", "start"}});
    }
    // Both look at the room while both are in it (a client that quits leaves it).
    sa.push_back({{"t", 32}, {"cmd", "dump"}, {"file", (run.dir / "a_mid.json").string()}});
    sb.push_back({{"t", 32}, {"cmd", "dump"}, {"file", (run.dir / "b_mid.json").string()}});
    auto a = client("a", sa, {});
    auto b = client("b", sb, {"--net-drop=0.1"});

    // While both play, the directory lists the room with its two players, started.
    httplib::Client dir("127.0.0.1", http);
    dir.set_read_timeout(2, 0);
    json listed;
    for (int i = 0; i < 200; ++i) {
        if (auto res = dir.Get("/rooms"); res && res->status == 200) {
            auto body = engine::parse_json(res->body);
            const json& list = body ? engine::js::arr(*body, "rooms") : json::array();
            if (list.size() == 1 && engine::js::integer(list[0], "players") == 2 &&
                engine::js::boolean(list[0], "started")) {
                listed = list[0];
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_FALSE(listed.is_null()) << "the room never showed 2 players, started";
    EXPECT_EQ(listed["name"], "Общая");

    EXPECT_EQ(a->wait(45.0), 0);
    EXPECT_EQ(b->wait(10.0), 0);
    for (const char* name : {"a", "b"}) {
        json last = run.at(std::string(name) + "_last.json");
        json mid = run.at(std::string(name) + "_mid.json");
        const json& net = engine::js::obj(mid, "net");
        EXPECT_EQ(last["state"], "playing") << name;
        EXPECT_TRUE(engine::js::boolean(engine::js::obj(last, "net"), "in_game")) << name;
        EXPECT_TRUE(engine::js::boolean(net, "in_game")) << name;
        EXPECT_EQ(engine::js::str(net, "role"), "client") << name;
        EXPECT_EQ(engine::js::obj(net, "players").size(), 2u) << name;
        EXPECT_EQ(engine::js::obj(net, "room").value("name", ""), "Общая") << name;
    }
    rooms.stop();
}
