// The props built with the world take the same ids on every peer whatever its mode: a headless
// dedicated server and an offscreen client, real programs on 127.0.0.1, compare them in play
// and again after a restart for everybody. Every program started here is stopped at the end.
#include <gtest/gtest.h>

#include <map>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/game_run.h"
#include "support/program.h"

namespace {

using engine::json;
using test_support::Program;

// The world's props of a dump: "s%d" id to definition.
std::map<std::string, std::string> world_ids(const json& dump) {
    std::map<std::string, std::string> out;
    for (const json& p : engine::js::arr(dump, "props")) {
        const std::string id = engine::js::str(p, "id");
        if (id.rfind("s", 0) == 0) out[id] = engine::js::str(p, "def");
    }
    return out;
}

std::vector<std::string> common(const std::string& name, const std::filesystem::path& dir,
                                double quit) {
    return {VALMORA_BIN,
            "--realtime",
            "--noprologue",
            "--seed=3",
            std::string("--quit-after=").append(std::to_string(quit)),
            std::string("--input-script=").append((dir / (name + ".json")).string()),
            std::string("--user-dir=").append((dir / name).string())};
}

}  // namespace

// The client's script runs on its own clock (an offscreen client under load may run several
// times slower than the server's wall-paced one), so the server dumps every 2 s and every
// dump of it in play must agree with both of the client's.
TEST(NetplayIds, a_dedicated_server_and_an_offscreen_client_number_the_world_alike) {
    test_support::GameRun run("netplay_ids");
    const std::filesystem::path d = run.dir;
    json ss = json::array();
    for (int t = 2; t <= 240; t += 2)
        ss.push_back(
            {{"t", t},
             {"cmd", "dump"},
             {"file", (d / std::string("s").append(std::to_string(t)).append(".json")).string()}});
    engine::save_json_file(d / "server.json", ss);
    auto sargv = common("server", d, 240);
    sargv.insert(sargv.begin() + 1, {"--headless", "--dedicated", "--port=0"});
    Program server(sargv, d / "server.out");
    ASSERT_TRUE(server.started());
    const int port = server.number_after("listening on UDP ", 20.0);
    ASSERT_GT(port, 0);

    const std::string at = std::string("127.0.0.1:").append(std::to_string(port));
    json cs = json::array({{{"t", 0.5}, {"cmd", "net"}, {"join", at}},
                           {{"t", 10.0}, {"cmd", "dump"}, {"file", (d / "c1.json").string()}},
                           {{"t", 11.0}, {"cmd", "net"}, {"req", "again"}},
                           {{"t", 22.0}, {"cmd", "dump"}, {"file", (d / "c2.json").string()}}});
    // A start that comes too early (before the welcome) is asked again.
    for (double t : {1.5, 3.0, 4.5, 12.0, 13.5, 15.0})
        cs.push_back({{"t", t}, {"cmd", "net"}, {"req", "start"}});
    engine::save_json_file(d / "client.json", cs);
    auto cargv = common("client", d, 23);
    cargv.insert(cargv.begin() + 1, {"--offscreen", "--size=160x90"});
    Program client(cargv, d / "client.out");
    EXPECT_EQ(client.wait(180.0), 0);
    server.stop();

    std::vector<std::map<std::string, std::string>> clients;
    for (const char* n : {"c1.json", "c2.json"}) {
        json c = run.at(n);
        EXPECT_TRUE(engine::js::boolean(engine::js::obj(c, "net"), "in_game")) << n;
        clients.push_back(world_ids(c));
        EXPECT_GT(clients.back().size(), 30u) << "the cargo is there: " << n;
    }
    int compared = 0;
    for (int t = 2; t <= 240; t += 2) {
        const std::filesystem::path f =
            d / std::string("s").append(std::to_string(t)).append(".json");
        if (!std::filesystem::exists(f)) break;
        json s = run.at(f.filename().string());
        if (!engine::js::boolean(engine::js::obj(s, "net"), "in_game")) continue;
        ++compared;
        for (auto& c : clients) EXPECT_EQ(c, world_ids(s)) << f.filename();
    }
    EXPECT_GT(compared, 2);
}
