/*
 * Runs the room list and room creation against real HTTP servers on local ports, and checks the
 * heartbeat text that a dedicated room builds. Requests are answered in the background: a session
 * must keep stepping until rooms_changed fires, which wait_rooms does in real time. Each test
 * therefore connects a counter to that signal before its first request.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "game/mp/mp_fixture.h"

using engine::json;
using game::Session;
using mptest::Room;

namespace {

// A directory on a free local port answering by the test's handlers.
struct Directory {
    httplib::Server srv;
    std::thread th;
    int port = 0;
    // The server thread reads these fields without a lock, so tests change them only between
    // requests. The default list holds one room with 4 of 4 players, which is full.
    std::string list_body =
        R"({"rooms": [{"name": "Один", "port": 1, "players": 4, "max_players": 4}]})";
    int list_status = 200;
    std::string create_body;
    Directory() {
        srv.Get("/rooms", [this](const httplib::Request&, httplib::Response& r) {
            r.status = list_status;
            r.set_content(list_body, "application/json");
        });
        srv.Post("/rooms", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(create_body, "application/json");
        });
        srv.Get("/slow/rooms", [](const httplib::Request&, httplib::Response&) {});
        // Binding comes before the thread starts, so the port is known to address() as soon as the
        // constructor returns.
        port = srv.bind_to_any_port("127.0.0.1");
        th = std::thread([this] { srv.listen_after_bind(); });
        // Waits at most 200 times 5 ms, one second, for the server to accept requests.
        for (int i = 0; i < 200 && !srv.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Directory() {
        // stop() makes the listening call return; without it the join below would wait for ever.
        srv.stop();
        th.join();
    }
    std::string address() const { return std::string("127.0.0.1:").append(std::to_string(port)); }
};

// Steps until the session's directory answer arrives (or 10 s pass).
void wait_rooms(Room& room, size_t i, int& changes) {
    // Compares with the count on entry, so it must be called right after the request. A change
    // that came earlier would go unnoticed and cost the full wait of 1000 times 10 ms.
    const int before = changes;
    for (int k = 0; k < 1000 && changes == before; ++k) {
        room[i].step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

TEST(RoomDirectory, lists_rooms_and_refuses_a_full_one) {
    Directory dir;
    Room room(1, dir.address());
    int changes = 0;
    room[0].rooms_changed.connect(nullptr, [&] { ++changes; });
    room[0].fetch_rooms();
    room[0].fetch_rooms();  // a second press while busy does nothing
    wait_rooms(room, 0, changes);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(room[0].rooms().size(), 1u);
    EXPECT_GE(room[0].dir_ping, 0);
    // The refusal rests on the player counts in the fetched list, so no connection is opened.
    room[0].join_room(room[0].rooms()[0]);
    EXPECT_EQ(room[0].room_error(), "Комната заполнена");
    EXPECT_FALSE(room[0].active());
}

TEST(RoomDirectory, names_each_error_and_keeps_the_last_list) {
    Directory dir;
    Room room(1, dir.address());
    int changes = 0;
    room[0].rooms_changed.connect(nullptr, [&] { ++changes; });
    room[0].fetch_rooms();
    wait_rooms(room, 0, changes);
    dir.list_status = 500;
    room[0].fetch_rooms();
    wait_rooms(room, 0, changes);
    EXPECT_EQ(room[0].room_error(), "Сервер комнат недоступен (код 500)");
    EXPECT_EQ(room[0].rooms().size(), 1u);
    dir.list_status = 200;
    // Valid JSON, but an array where an object with rooms is expected, so it gets another text
    // than a failed request.
    dir.list_body = "[1, 2]";
    room[0].fetch_rooms();
    wait_rooms(room, 0, changes);
    EXPECT_EQ(room[0].room_error(), "Некорректный ответ сервера комнат");
    // A blank name is refused on the spot, so there is no answer to wait for.
    room[0].create_room("   ");
    EXPECT_EQ(room[0].room_error(), "Введите название комнаты");
    // The directory's own error text is shown word for word.
    dir.create_body = R"({"error": "мест нет"})";
    room[0].create_room("Комната");
    wait_rooms(room, 0, changes);
    EXPECT_EQ(room[0].room_error(), "мест нет");
    // The answer has a room, but its name is a number and it lacks a port, so it does not count as
    // created.
    dir.create_body = R"({"room": {"name": 5}})";
    room[0].create_room("Комната");
    wait_rooms(room, 0, changes);
    EXPECT_EQ(room[0].room_error(), "Комната не создана");
}

TEST(RoomDirectory, a_created_room_is_joined_a_second_later_on_its_port) {
    Directory dir;
    Room room(2, dir.address());
    // Dedicated, so the host is no player itself and the single player counted at the end is the
    // one who joined.
    room[0].host_game(0, true);
    dir.create_body =
        R"({"room": {"name": "Наша", "port": )" + std::to_string(room[0].transport().port()) + "}}";
    int changes = 0;
    room[1].rooms_changed.connect(nullptr, [&] { ++changes; });
    room[1].create_room("  Наша комната с очень длинным названием  ");
    wait_rooms(room, 1, changes);
    EXPECT_FALSE(room[1].active());
    // 40 steps are about 0.67 s and the 30 after them bring it to about 1.17 s, so the join must
    // fall between the two checks.
    room.step(40);
    EXPECT_FALSE(room[1].active());
    room.step(30);
    EXPECT_TRUE(room[1].active());
    EXPECT_EQ(room[1].current_room_name, "Наша");
    room.step();
    EXPECT_EQ(room[0].players().size(), 1u);
}

TEST(RoomDirectory, no_answer_within_8_s_is_code_0) {
    // A port nothing listens on answers at once; a silent server at the time-out.
    httplib::Server silent;
    silent.Get("/rooms", [](const httplib::Request&, httplib::Response& r) {
        // Sleeps past the 8 s limit, so the client has to give up before any answer exists.
        std::this_thread::sleep_for(std::chrono::milliseconds(9000));
        r.set_content("{}", "application/json");
    });
    int port = silent.bind_to_any_port("127.0.0.1");
    std::thread th([&] { silent.listen_after_bind(); });
    Room room(1, std::string("127.0.0.1:").append(std::to_string(port)));
    int changes = 0;
    room[0].rooms_changed.connect(nullptr, [&] { ++changes; });
    const auto t0 = std::chrono::steady_clock::now();
    room[0].fetch_rooms();
    wait_rooms(room, 0, changes);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(room[0].room_error(), "Сервер комнат недоступен (код 0)");
    EXPECT_GE(secs, 7.5);
    // The upper bound also lies below the 10 s after which wait_rooms gives up, so a time-out that
    // never came would fail here.
    EXPECT_LT(secs, 9.5);
    silent.stop();
    th.join();
}

TEST(Heartbeat, posts_its_keys_in_order_with_the_rooms_state) {
    Room room(1);
    room[0].start_dedicated(0, "r1", Session::uri_decode("%D0%9D%D0%B0%D1%88%D0%B0"), "");
    EXPECT_EQ(room[0].room_name, "Наша");
    room[0].req("pass", "x");  // no player, so no owner: nothing changes
    const json body = json::parse(room[0].heartbeat_text());
    std::vector<std::string> keys;
    // The order is checked in the raw text, as a parsed object need not keep it.
    const std::string text = room[0].heartbeat_text();
    for (const char* k : {"id", "name", "port", "players", "max_players", "started", "version",
                          "locked", "desc", "cfg", "late"})
        keys.push_back(k);
    size_t last = 0;
    for (auto& k : keys) {
        // Quotes and colon are part of the search, so players is not found inside max_players.
        size_t at = text.find(std::string("\"").append(k) + "\":");
        ASSERT_NE(at, std::string::npos) << k;
        EXPECT_GT(at, last) << k;
        last = at;
    }
    EXPECT_EQ(body["players"], 0);
    EXPECT_EQ(body["started"], false);
    EXPECT_EQ(body["locked"], false);
    EXPECT_EQ(body["port"], room[0].transport().port());
    EXPECT_EQ(body["desc"], "обычная, 20 мин, с прологом");
    // Text that is not wholly a number, or a number above 65535, falls back to the default port,
    // while 0 is accepted as it is.
    EXPECT_EQ(Session::parse_port("24x"), Session::PORT);
    EXPECT_EQ(Session::parse_port("0"), 0);
    EXPECT_EQ(Session::parse_port("70000"), Session::PORT);
}
