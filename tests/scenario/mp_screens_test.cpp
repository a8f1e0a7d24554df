// The network screens in the real game on 127.0.0.1: two clients go from the main menu
// through the rooms board into one room of the directory by its buttons alone, chat, get
// ready and start; in play each types a chat line on T and picks an emote on B, seen by the
// other.
// Every program started here is stopped at the end, by its id.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/game_run.h"
#include "support/program.h"

namespace {

using engine::json;
namespace js = engine::js;

using test_support::Program;

json press(double t, const std::string& text) {
    return {{"t", t}, {"cmd", "ui_press"}, {"text", text}, {"n", 0}};
}

void tap(json& script, double t, const std::string& code) {
    script.push_back({{"t", t}, {"key", code}, {"down", true}});
    script.push_back({{"t", t + 0.05}, {"key", code}, {"down", false}});
}

std::vector<std::string> texts(const json& lines, const char* key) {
    std::vector<std::string> out;
    for (const json& l : lines) out.push_back(key ? js::str(l, key) : l.get<std::string>());
    return out;
}

bool has(const std::vector<std::string>& all, const std::string& x) {
    return std::find(all.begin(), all.end(), x) != all.end();
}

}  // namespace

TEST(MpScreens, two_clients_meet_through_the_board_chat_and_emote) {
    test_support::GameRun run("mp_screens");
    const auto bin = std::filesystem::path(VALMORA_BIN).parent_path();
    Program rooms({(bin / "valmora-rooms").string(), "--http-port=0",
                   std::string("--user-dir=").append((run.dir / "rooms").string()),
                   std::string("--game=").append(std::string(VALMORA_BIN))},
                  run.dir / "rooms.out");
    ASSERT_TRUE(rooms.started());
    const int http = rooms.number_after("listening on HTTP ", 10.0);
    ASSERT_GT(http, 0);

    // A makes the room on the board; B finds its notice and enters. A step that finds no
    // button yet (a slow start) is tried again later.
    json a = json::array({{{"t", 0.3}, {"cmd", "net"}, {"nick", "Первый"}},
                          press(1.0, "Мультиплеер (до 4 игроков)"),
                          press(2.0, "Создать комнату"),
                          press(2.5, "Создать и войти")});
    json b = json::array({{{"t", 0.3}, {"cmd", "net"}, {"nick", "Второй"}},
                          press(1.0, "Мультиплеер (до 4 игроков)")});
    for (double t : {6.0, 9.0, 12.0}) {
        b.push_back(press(t, "Обновить"));
        b.push_back(press(t + 1.2, "Войти"));
        b.push_back(press(t + 2.4, "Я готов"));
        a.push_back(press(t + 7.0, "Начать игру"));
    }
    a.push_back({{"t", 10.5}, {"cmd", "net"}, {"chat", "Привет [b]из лобби"}});
    for (json* s : {&a, &b})
        s->push_back({{"t", 15.5},
                      {"cmd", "dump"},
                      {"file", (run.dir / (s == &a ? "a_lobby.json" : "b_lobby.json")).string()}});
    // In play each types a line on T and picks an emote by its number on the wheel (B).
    tap(b, 30.0, "KeyT");
    b.push_back({{"t", 30.3}, {"text", "Привет из игры"}});
    tap(b, 30.6, "Enter");
    tap(a, 30.0, "KeyT");
    a.push_back({{"t", 30.3}, {"text", "И тебе [i]привет"}});
    tap(a, 30.6, "Enter");
    tap(a, 31.0, "KeyB");
    tap(a, 31.4, "Digit1");
    tap(b, 31.0, "KeyB");
    tap(b, 31.4, "Digit3");
    for (json* s : {&a, &b})
        s->push_back({{"t", 32.0},
                      {"cmd", "dump"},
                      {"file", (run.dir / (s == &a ? "a_play.json" : "b_play.json")).string()}});

    auto client = [&](const std::string& name, const json& script) {
        engine::save_json_file(run.dir / (name + ".json"), script);
        return std::make_unique<Program>(
            std::vector<std::string>{
                VALMORA_BIN, "--headless", "--realtime", "--noprologue", "--seed=3",
                "--quit-after=34",
                std::string("--public-server=127.0.0.1:").append(std::to_string(http)),
                std::string("--input-script=").append((run.dir / (name + ".json")).string()),
                std::string("--user-dir=").append((run.dir / name).string())},
            run.dir / (name + ".out"));
    };
    auto pa = client("a", a);
    auto pb = client("b", b);
    EXPECT_EQ(pa->wait(60.0), 0);
    EXPECT_EQ(pb->wait(10.0), 0);
    rooms.stop();

    for (const char* name : {"a_lobby.json", "b_lobby.json"}) {
        json d = run.at(name);
        const json& ui = js::obj(d, "ui");
        EXPECT_EQ(js::obj(ui, "menu").value("screen", ""), "lobby") << name;
        const json& lobby = js::obj(ui, "lobby");
        EXPECT_EQ(js::arr(lobby, "cards").size(), 2u) << name;
        EXPECT_TRUE(has(texts(js::arr(lobby, "chat"), nullptr), "Первый: Привет [b]из лобби"))
            << name;
    }
    json ap = run.at("a_play.json"), bp = run.at("b_play.json");
    for (const json* d : {&ap, &bp}) {
        EXPECT_EQ(js::str(*d, "state"), "playing");
        EXPECT_TRUE(js::boolean(js::obj(*d, "net"), "in_game"));
    }
    // Each line reached the other's chat overlay; each emote played on its player and on
    // that player's avatar in the other's world.
    struct Seen {
        const json *me, *other;
        std::string line, emote;
    };
    for (const Seen& c : {Seen{&ap, &bp, "Второй: Привет из игры", "wave"},
                          Seen{&bp, &ap, "Первый: И тебе [i]привет", "down"}}) {
        const json& ui = js::obj(*c.me, "ui");
        EXPECT_TRUE(has(texts(js::arr(js::obj(ui, "chat"), "lines"), "text"), c.line)) << c.line;
        EXPECT_FALSE(js::boolean(js::obj(ui, "chat"), "open"));
        EXPECT_EQ(js::obj(ui, "emotes").value("last", ""), c.emote);
        EXPECT_EQ(js::obj(js::obj(*c.me, "player"), "body").value("emote", ""), c.emote);
        const json& avatars = js::obj(js::obj(*c.other, "net"), "avatars");
        ASSERT_EQ(avatars.size(), 1u);
        EXPECT_EQ(avatars.begin()->value("emote", ""), c.emote) << avatars.dump();
    }
}
