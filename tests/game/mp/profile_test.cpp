/*
 * Checks what a session keeps of its player between runs and what it shows of itself. One test
 * saves a profile and reads it back through a second session, one starts a session on a file full
 * of wrong values, and one searches the dump for secrets. The first two work through mp.json,
 * which a session reads when it is built and writes on save_cfg().
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "game/mp/mp_fixture.h"

using engine::json;
using game::Session;
using mptest::Room;

namespace {

// A file that can't be opened gives an empty string, not an error.
std::string read(const std::filesystem::path& p) {
    std::ifstream f(p);
    return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

TEST(Profile, round_trips_in_its_key_order_and_never_writes_the_password) {
    Room room(1);
    Session& s = room[0];
    EXPECT_EQ(s.token().size(), 24u);
    EXPECT_EQ(s.token().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(s.nick.rfind("Бомж", 0), 0u);
    s.set_nick("  Вася  ");
    s.hide_full = true;
    s.last_session = {
        {"ip", "127.0.0.1"}, {"port", 3000}, {"room", "Р"}, {"pass", "тайна"}, {"lost", true}};
    s.save_cfg();
    const auto path = room.dir.path() / "p0" / "mp.json";
    const std::string text = read(path);
    EXPECT_EQ(text.find("тайна"), std::string::npos);
    std::vector<size_t> at;
    for (const char* k : {"\"nick\"", "\"ip\"", "\"port\"", "\"token\"", "\"cfg\"", "\"session\"",
                          "\"hideFull\"", "\"hideStarted\""})
        at.push_back(text.find(k));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;

    game::Game hub(nullptr, nullptr);
    // Built on the same path, so what it knows of the player comes from the file just written; it
    // stays offline, so it gets no transport factory.
    Session again({hub, path, nullptr});
    EXPECT_EQ(again.nick, "Вася");
    EXPECT_EQ(again.token(), s.token());
    EXPECT_TRUE(again.hide_full);
    EXPECT_EQ(again.last_session["port"], 3000);
    EXPECT_EQ(again.last_session["pass"], "");
    EXPECT_TRUE(again.can_reconnect());
}

TEST(Profile, a_bad_key_takes_its_default_and_a_bad_token_a_new_one) {
    TempDir dir;
    const auto path = dir.path() / "mp.json";
    {
        std::ofstream f(path);
        f << R"({"nick": 5, "port": "x", "token": "ABC", "cfg": {"day": 7, "diff": "hard"},
                 "session": [1], "hideFull": "yes", "password": "p"})";
    }
    // Must exist before the session is built, since the constructor reads the file and logs the
    // complaints.
    engine::LogCapture logs;
    game::Game hub(nullptr, nullptr);
    Session s({hub, path, nullptr});
    EXPECT_EQ(s.nick.rfind("Бомж", 0), 0u);
    EXPECT_EQ(s.port, Session::PORT);
    EXPECT_EQ(s.token().size(), 24u);
    // Values inside cfg are judged one by one: day 7 falls back to 20 while diff keeps the file's
    // value.
    EXPECT_EQ(s.cfg()["day"], 20);
    EXPECT_EQ(s.cfg()["diff"], "hard");
    EXPECT_TRUE(s.last_session.empty());
    EXPECT_FALSE(s.hide_full);
    EXPECT_TRUE(logs.contains("'port' has the wrong type"));
    EXPECT_FALSE(logs.contains("ABC"));
}

TEST(Profile, the_dump_holds_neither_password_nor_token) {
    Room room(2);
    room.open();
    room[0].req("pass", "секретик");
    room[1].join_pass = "секретик";
    room.step();
    for (size_t i = 0; i < 2; ++i) {
        const std::string d = room[i].dump().dump();
        EXPECT_EQ(d.find("секретик"), std::string::npos);
        EXPECT_EQ(d.find(room[i].token()), std::string::npos);
        // For i = 1 this checks that the host's token has not reached the client's dump.
        EXPECT_EQ(d.find(room[0].token()), std::string::npos);
    }
    EXPECT_EQ(room[0].dump()["role"], "host");
    EXPECT_EQ(room[1].dump()["role"], "client");
    EXPECT_EQ(room[1].dump()["my_id"], 2);
}
