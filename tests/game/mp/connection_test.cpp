/*
 * Follows a player through a room's door: admission, refusal with its text, loss of the link,
 * return and restore. Room supplies real sessions with the host at index 0, while RawPeer is a
 * hand-driven other end that plays a client, an outdated host or a host sending a restore.
 * Messages move when the sessions step, and a RawPeer handles what it received when pumped.
 * Room::step counts steps of 1/60 s, whereas Session::step takes seconds, so step(60 * 30) on a
 * room and step(30.0) on a session cover the same time.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/mp/mp_fixture.h"
#include "game/player/inventory.h"

using engine::json;
using game::Session;
using mptest::RawPeer;
using mptest::Room;

namespace {

// Two different well-formed tokens of 24 lowercase hex digits. A string of another form counts as
// no token, so the ban and replacement tests would not work with it.
const std::string TOKEN_A = "0123456789abcdef01234567";
const std::string TOKEN_B = "fedcba9876543210fedcba98";

// One row of the refusal table: setup prepares the host, a joiner then says hello with build,
// token and pass, and expect is the exact text it must be sent.
struct Refusal {
    const char* what;
    // The second argument holds raw peers that must stay connected after setup returns.
    std::function<void(Room&, std::vector<std::unique_ptr<RawPeer>>&)> setup;  // on the host
    std::string build, token, pass;
    std::string expect;
};

}  // namespace

// Each refusal in the handshake's order: an earlier rule answers first.
TEST(Handshake, refuses_in_order_with_its_text) {
    using Keep = std::vector<std::unique_ptr<RawPeer>>;
    // The victim is peer 2, the first to join. It is gone when this lambda ends, and the joiner
    // comes later on a new link under another name, so only the shared token can make the ban
    // match.
    auto ban_b = [](Room& r, Keep&) {
        RawPeer victim(r.hub);
        victim.join(r[0].transport().port(), "x", TOKEN_B);
        r.step();
        r[0].req("ban", 2);
        r.step();
    };
    auto locked = [](Room& r, Keep&) { r[0].req("pass", " тайна "); };
    // With a maximum of 2 the host and this peer fill the room. The peer goes into keep because a
    // local one would be destroyed here and give up its place.
    auto full = [](Room& r, Keep& keep) {
        r[0].req("cfg", json{{"max", 2}});
        keep.push_back(std::make_unique<RawPeer>(r.hub));
        keep.back()->join(r[0].transport().port(), "y");
        r.step();
    };
    auto started_closed = [](Room& r, Keep&) {
        r[0].req("cfg", json{{"late", false}});
        // The 400 steps after the start are about 6.7 s, so the joiner meets a game already under
        // way.
        r[0].req("start");
        r.step(400);
    };
    // The first two rows break two rules at once, which is what proves the order: the joiner with
    // another build is also banned, and the banned one also lacks the password. In the second row
    // the ban runs before the lock, as its victim joins without a password.
    const std::vector<Refusal> cases = {
        {"other build, even when banned", ban_b, "valmora-other", TOKEN_B, "",
         "Другая версия игры — обновитесь до той же версии, что у хоста"},
        {"banned token before the password", [&](Room& r, Keep& k) { ban_b(r, k), locked(r, k); },
         Session::VERSION, TOKEN_B, "", "Тебя забанили в этой комнате"},
        {"password missing", locked, Session::VERSION, TOKEN_A, "", "need_pass"},
        {"password wrong", locked, Session::VERSION, TOKEN_A, "тайн", "bad_pass"},
        {"full", full, Session::VERSION, TOKEN_A, "", "Комната заполнена (максимум 2)"},
        {"playing, late join off", started_closed, Session::VERSION, TOKEN_A, "",
         "Игра уже идёт — владелец закрыл вход"},
    };
    for (const auto& c : cases) {
        // A fresh room for each case, so that no ban, password or limit carries over to the next.
        Room room(1);
        room[0].host_game(0);
        Keep keep;
        c.setup(room, keep);
        RawPeer joiner(room.hub);
        joiner.t->connect("", room[0].transport().port());
        // Connects and says hello by hand, since the case chooses its own build and password.
        joiner.hello("z", c.build, c.token, c.pass);
        room.step();
        joiner.pump();
        // Exactly one message: the first broken rule answers and the later ones stay silent.
        ASSERT_EQ(joiner.kicks.size(), 1u) << c.what;
        EXPECT_EQ(joiner.kicks[0], c.expect) << c.what;
        EXPECT_EQ(joiner.welcomed, 0) << c.what;
        // 70 steps are about 1.17 s, just past the delay.
        room.step(70);  // the refused peer is dropped a second later
        EXPECT_FALSE(joiner.t->is_open()) << c.what;
    }
}

TEST(Handshake, a_password_refusal_opens_the_password_screen_and_keeps_the_last_game) {
    Room room(2);
    room[0].host_game(0);
    room[0].req("pass", "тайна");
    // Stands for an earlier game that was lost. A refused attempt elsewhere must not wipe it, or
    // the player could no longer return there.
    room[1].last_session = {
        {"ip", "127.0.0.1"}, {"port", 1}, {"room", "R"}, {"pass", ""}, {"lost", true}};
    room[1].join_game("127.0.0.1", room[0].transport().port());
    room.step();
    EXPECT_EQ(room[1].last_error, "🔒 В комнате пароль — введите его");
    EXPECT_TRUE(room.scene(1).has("password"));
    EXPECT_FALSE(room[1].last_session.empty());
    // A wrong password gets another text than a missing one, and the session can try again at once
    // without leaving first.
    room[1].join_pass = "не та";
    room[1].join_game("127.0.0.1", room[0].transport().port());
    room.step();
    EXPECT_EQ(room[1].last_error, "Неверный пароль");
    room[1].join_pass = "тайна";
    room[1].join_game("127.0.0.1", room[0].transport().port());
    room.step();
    EXPECT_TRUE(room[1].active());
    EXPECT_EQ(room[0].players().size(), 2u);
    EXPECT_TRUE(room.scene(1).has("lobby"));
}

TEST(Handshake, makes_nicks_unique_cut_and_never_blank) {
    Room room(1);
    room[0].set_nick("Бомж");
    room[0].host_game(0);
    std::vector<std::unique_ptr<RawPeer>> raws;
    // The host already has this nick, so the first peer gets a number; the second is trimmed
    // before it is compared and so collides as well.
    for (const char* nick : {"Бомж", "  Бомж  ", "   "}) {
        raws.push_back(std::make_unique<RawPeer>(room.hub));
        raws.back()->join(room[0].transport().port(), nick);
        room.step();
    }
    EXPECT_EQ(room[0].nick_of(2), "Бомж 2");
    EXPECT_EQ(room[0].nick_of(3), "Бомж 3");
    EXPECT_EQ(room[0].players().size(), 4u);
    // A blank nick becomes Бомж and then, as taken, Бомж 4; a long one is cut to 16.
    EXPECT_EQ(room[0].nick_of(4), "Бомж 4");
    // The blanks go before the cut: 8 letters, a space and 7 letters make 16. Cutting first would
    // spend two of the 16 on the leading blanks.
    room[0].set_nick("  Двадцать символов ровно ");
    EXPECT_EQ(room[0].nick, "Двадцать символо");
}

TEST(Handshake, a_listen_host_counts_itself_and_a_dedicated_server_admits_four) {
    for (bool dedicated : {false, true}) {
        Room room(1);
        room[0].host_game(0, dedicated);
        std::vector<std::unique_ptr<RawPeer>> raws;
        // Five peers try in both modes. A listen host fills one of the four places and admits
        // three of them; a dedicated server is no player and admits four, the first of which, peer
        // 2, owns the room.
        for (int i = 0; i < 5; ++i) {
            raws.push_back(std::make_unique<RawPeer>(room.hub));
            raws.back()->join(room[0].transport().port(), "p");
            room.step();
        }
        EXPECT_EQ(room[0].players().size(), 4u) << dedicated;
        EXPECT_EQ(room[0].owner_id(), dedicated ? 2 : 1);
    }
}

TEST(Reconnection, a_player_back_within_600_s_takes_its_ghost_and_after_it_is_new) {
    Room room(2);
    room.open();
    room.start_play();
    ASSERT_TRUE(room[1].in_game());
    room.game(1).stats.set("beers", 3);
    // The counters must reach the host before the link is cut, because the ghost is made from what
    // the host knows.
    room[1].push_stats();
    room.step();
    const std::string nick = room[0].nick_of(2);

    // The client's cable is cut: the host keeps a ghost under its token.
    static_cast<engine::net::LoopbackTransport&>(room[1].transport()).vanish();
    room.step();
    EXPECT_EQ(room[0].dump()["ghosts"].size(), 1u);
    EXPECT_EQ(room[0].players().size(), 1u);

    room[0].req("pass", "тайна");  // no password asked of a returning player
    // With the password set and late joining closed a newcomer would be refused, so getting in
    // shows that the token was recognised.
    room[0].req("cfg", json{{"late", false}});
    room.step(60 * 30);  // half a minute
    room[1].join_game("127.0.0.1", room[0].transport().port());
    room.step(20);
    EXPECT_EQ(room[0].nick_of(3), nick) << "the old nick, under its new number";
    EXPECT_TRUE(room.scene(1).has("toast:good:🔄 Ты вернулся в игру — вещи и счёт на месте"));
    EXPECT_EQ(room.game(1).stats.get("beers"), 3);
    EXPECT_TRUE(room[0].dump()["ghosts"].empty());

    // Gone again, and back after 600 s: a newcomer, asked for the password.
    static_cast<engine::net::LoopbackTransport&>(room[1].transport()).vanish();
    room.step();
    // One step of 601 s on the host alone carries it just past the 600 s for which a ghost is
    // kept.
    room[0].step(601.0);
    room[1].join_game("127.0.0.1", room[0].transport().port());
    room.step();
    EXPECT_EQ(room[1].last_error, "🔒 В комнате пароль — введите его");
}

TEST(Reconnection, a_second_connection_of_one_token_replaces_the_first) {
    Room room(1);
    room[0].host_game(0);
    room[0].req("cfg", json{{"late", true}});
    RawPeer first(room.hub), second(room.hub);
    first.join(room[0].transport().port(), "Вася", TOKEN_A);
    room.step();
    // The old link is removed before the nick is chosen. In the other order the name would still
    // be taken and the player would come back with a number.
    second.join(room[0].transport().port(), "Вася", TOKEN_A);
    room.step();
    EXPECT_FALSE(first.t->is_open());
    EXPECT_EQ(room[0].players().size(), 2u);
    EXPECT_EQ(room[0].nick_of(3), "Вася") << "no 'Вася 2': the old one is gone";
}

TEST(JoinWatchdog, names_a_silent_port_and_an_old_host_after_10_s) {
    Room room(1);
    // A host that takes the link and never answers the hello: an old build.
    RawPeer old(room.hub);
    old.t->host(0, 3);
    room[0].join_game("127.0.0.1", old.t->port());
    // 9.9 s and then 0.2 s bracket the 10 s limit: still waiting at the first check, given up at
    // the second.
    room[0].step(9.9);
    EXPECT_TRUE(room[0].active());
    room[0].step(0.2);
    EXPECT_FALSE(room[0].active());
    EXPECT_EQ(room[0].last_error,
              "Сервер не принял подключение — скорее всего, на нём старая версия игры (нужна 3.9)");

    // A link that never forms.
    RawPeer mute(room.hub);
    // Set before joining, so no link forms and the watchdog blames the port. Above, the link
    // formed but the hello went unanswered, and it blamed the version.
    mute.t->silent = true;
    mute.t->host(0, 3);
    room[0].join_game("127.0.0.1", mute.t->port());
    room[0].step(10.1);
    EXPECT_EQ(room[0].last_error, "Сервер не отвечает (порт " + std::to_string(mute.t->port()) +
                                      " закрыт, сервер выключен или блокирует UDP)");
}

TEST(Connection, a_lost_host_in_a_game_offers_the_way_back_and_a_kick_does_not) {
    Room room(2);
    room.open();
    room.start_play();
    ASSERT_TRUE(room[1].mp());
    room[0].leave(false);
    room.step();
    EXPECT_EQ(room[1].last_error,
              "Связь с хостом потеряна — можно вернуться в игру, вещи и счёт "
              "сохранятся несколько минут");
    EXPECT_TRUE(room[1].can_reconnect());
    EXPECT_TRUE(room.scene(1).has("reload"));

    Room other(3);
    other.open();
    other[0].req("kick", 2);
    // Long enough for the delayed drop, which is when the chat line about the departure is
    // written.
    other.step(70);
    EXPECT_EQ(other[1].last_error, "Владелец комнаты тебя выгнал");
    EXPECT_FALSE(other[1].can_reconnect());
    EXPECT_TRUE(other[1].last_session.empty());
    EXPECT_EQ(other[0].players().size(), 2u);
    EXPECT_EQ(other[0].chat_log().back()["text"], other[1].nick + " вышел")
        << "the departure follows when the connection drops";
}

TEST(Connection, a_hostile_hello_is_dropped_and_logged_once) {
    Room room(1);
    room[0].host_game(0);
    RawPeer bad(room.hub);
    bad.t->connect("", room[0].transport().port());
    engine::LogCapture logs;
    // Three rounds of two bad hellos, one with a number for a nick and one with a nick of 300
    // letters: all six are counted, but the log gets a single line.
    for (int i = 0; i < 3; ++i) {
        bad.calls.send("rpc_hello", json::array({42, Session::VERSION}));
        bad.calls.send("rpc_hello", json::array({std::string(300, 'x'), Session::VERSION}));
    }
    room.step();
    EXPECT_EQ(room[0].players().size(), 1u);
    EXPECT_EQ(logs.count("'rpc_hello' from peer 2"), 1);
    EXPECT_EQ(room[0].bad_json()["rpc_hello"], 6);
    // A token of the wrong form counts as none; a ban on nothing never matches.
    bad.hello("ok", Session::VERSION, "NOT-A-TOKEN");
    room.step();
    // The same connection is admitted now, so the bad hellos were dropped without closing the link
    // or barring it.
    EXPECT_EQ(room[0].players().size(), 2u);
    EXPECT_EQ(logs.text().find("NOT-A-TOKEN"), std::string::npos);
}

TEST(Reconnection, the_restore_gives_back_counters_pockets_and_place) {
    Room room(1);
    game::Inventory inv;
    // Gives the restored pockets an inventory to land in.
    room.game(0).set(game::Slot::inventory, &inv);
    RawPeer host(room.hub);
    host.t->host(0, 3);
    host.calls.add("rpc_restore",
                   {engine::net::CallMode::From::host, engine::net::CallMode::Delivery::reliable,
                    engine::net::CallMode::To::one},
                   [](int, const json&) { return true; });
    room[0].join_game("127.0.0.1", host.t->port());
    room.step();
    host.pump();
    // The welcome goes first, so the restore reaches a session that has already been admitted.
    host.calls.send("rpc_welcome", json::array({false, 0.0, json::object()}), 2);
    // Mixes good and malformed values, as one bad field must not spoil the rest. The position in
    // inv is the slot: beer goes to slot 0, while the number, the null and the empty defId leave
    // slots 1 to 3 empty.
    const json ghost = {{"nick", "x"},
                        {"st", {{"beers", 2}, {"fines", "many"}}},
                        {"inv", json::array({{{"defId", "beer"}, {"state", json::object()}},
                                             5,
                                             nullptr,
                                             {{"defId", ""}},
                                             {{"defId", "boot"}}})},
                        {"pos", {1.0, 0.0, 2.0}}};
    host.calls.send("rpc_restore", json::array({ghost}), 2);
    room.step();
    EXPECT_EQ(room.game(0).stats.get("beers"), 2);
    EXPECT_EQ(room.game(0).stats.get("fines"), 0) << "a counter that is no number is skipped";
    ASSERT_TRUE(inv.slots[0]);
    EXPECT_EQ(inv.slots[0]->def_id, "beer");
    EXPECT_FALSE(inv.slots[1] || inv.slots[2] || inv.slots[3])
        << "not records: empty; a fifth ignored";
    EXPECT_TRUE(room.scene(0).has("teleport"));
    EXPECT_TRUE(room.scene(0).has("toast:good:🔄 Ты вернулся в игру — вещи и счёт на месте"));
}
