/*
 * Drives sessions through the lobby, from requests and readiness to countdown, start and restart,
 * and reads the results from the player table, settings, chat and scene notes. A request is
 * decided by the host and its outcome sent back, so the tests step the room before they look. Ids
 * run one ahead of the room's indices: room[0] has id 1. The last tests need one session or none,
 * and check how settings are normalised, described and turned into run values.
 */
#include <gtest/gtest.h>

#include "game/mp/mp_fixture.h"

using engine::json;
using game::Session;
using mptest::Room;

namespace {

std::vector<std::string> texts(const game::Session& s) {
    std::vector<std::string> out;
    for (auto& e : s.chat_log()) out.push_back(e["text"]);
    return out;
}

// Matches a whole line anywhere in the log, so it tells that something was said but not when.
bool said(const game::Session& s, const std::string& text) {
    auto t = texts(s);
    return std::find(t.begin(), t.end(), text) != t.end();
}

}  // namespace

TEST(Lobby, the_request_table_follows_the_owner_rules) {
    Room room(3);
    room.open();
    Session& host = room[0];
    Session& c2 = room[1];
    room.step();
    ASSERT_EQ(host.players().size(), 3u);
    EXPECT_EQ(c2.players().size(), 3u) << "the table reached the clients";
    EXPECT_EQ(c2.owner_id(), 1);

    // A colour another player has changes nothing; a free one is taken.
    const int c3_col = host.players().at(3).col;
    c2.req("color", c3_col);
    c2.req("color", 7);
    room.step();
    EXPECT_EQ(host.players().at(2).col, 7);
    c2.req("color", 9);  // outside 0..7
    room.step();
    EXPECT_EQ(host.players().at(2).col, 7);

    // Only the owner changes the settings; "max" 2 with three players becomes 3.
    c2.req("cfg", json{{"day", 40}});
    room.step();
    EXPECT_EQ(host.cfg()["day"], 20);
    // The values of one request are judged separately: the refused "diff" does not stop "day" from
    // being taken, and "max" is raised to the number of players present.
    host.req("cfg", json{{"max", 2}, {"day", 40}, {"diff", "brutal"}});
    room.step();
    EXPECT_EQ(host.cfg()["max"], 3);
    EXPECT_EQ(host.cfg()["day"], 40);
    EXPECT_EQ(host.cfg()["diff"], "normal") << "a value not allowed is not taken";
    EXPECT_EQ(c2.cfg()["day"], 40);

    // Start with a player not ready names them; with all ready the countdown runs.
    c2.req("ready", true);
    room.step();
    host.req("start");
    room.step();
    EXPECT_TRUE(said(host, std::string("Не все готовы: ").append(host.nick_of(3))));
    // A negative countdown means that none is running.
    EXPECT_LT(host.countdown(), 0.0);
    room[2].req("ready", true);
    room.step();
    host.req("start");
    room.step();
    EXPECT_TRUE(said(c2, "Старт через 5…"));
    const double cd = host.countdown();
    host.req("start");  // a second start does nothing
    room.step(1);
    // Had the second start begun the count anew, the value would be back near 5 and above the one
    // read before.
    EXPECT_LT(host.countdown(), cd);
    EXPECT_GT(host.countdown(), 4.0);

    // Stepping the day from 40 to 0: everybody else must be ready again, the countdown stops.
    host.req("cfg", json{{"day", 0}});
    room.step();
    EXPECT_TRUE(said(c2, "Отсчёт отменён"));
    EXPECT_LT(c2.countdown(), 0.0);
    EXPECT_FALSE(host.players().at(2).ready);
    EXPECT_FALSE(host.players().at(3).ready);
    // The owner never sent "ready" in this test; it counts as ready by its role and stays so when
    // the others are cleared.
    EXPECT_TRUE(host.players().at(1).ready);

    // The password marks the room, and a client's "pass" does nothing.
    c2.req("pass", "x");
    room.step();
    EXPECT_FALSE(c2.dump()["room"]["locked"]);
    host.req("pass", " секрет ");
    room.step();
    EXPECT_TRUE(c2.dump()["room"]["locked"]);
    EXPECT_TRUE(said(c2, "🔒 Комната закрыта паролем"));
    host.req("pass", "");
    room.step();
    EXPECT_TRUE(said(c2, "🔓 Пароль снят"));
}

TEST(Lobby, the_countdown_ticks_each_second_then_every_peer_begins_play) {
    Room room(3);
    room.open();
    room[1].req("ready", true);
    room[2].req("ready", true);
    room.step();
    room[0].req("start");
    room.step();
    // 300 steps for the five seconds and ten more for the start to reach the clients.
    room.step(60 * 5 + 10);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(room[i].in_game()) << i;
        EXPECT_TRUE(room[i].mp()) << i;
        EXPECT_EQ(room.scene(i).count("start"), 1) << i;
    }
    EXPECT_TRUE(room[0].started());
    // 5 on the start, then 4, 3, 2 and 1 as they arrive.
    EXPECT_EQ(room.scene(1).count("ui:uiClick"), 5);
    EXPECT_EQ(room[1].run()["color_id"], room.game(0).order.color);
    // The order's colour comes from the run the host drew, so it has to be equal on every hub.
    EXPECT_EQ(room.game(1).order.color, room.game(0).order.color);
}

TEST(Lobby, a_dedicated_rooms_owner_leaving_passes_the_room_to_the_earliest) {
    Room room(4);
    room.open(true);
    // In a dedicated room the server, id 1, is no player, so the first client owns the room.
    EXPECT_EQ(room[0].owner_id(), 2);
    EXPECT_TRUE(room[0].players().at(2).ready);
    room[1].leave(false);
    room.step();
    EXPECT_EQ(room[0].owner_id(), 3);
    EXPECT_TRUE(
        said(room[3], std::string("👑 Теперь владелец комнаты — ").append(room[0].nick_of(3))));
    // room[2] is id 3, the owner since the first one left, and so may hand the room to id 4.
    room[2].req("owner", 4);
    room.step();
    EXPECT_EQ(room[3].owner_id(), 4);
}

TEST(Lobby, the_last_player_leaving_a_started_dedicated_game_resets_the_room) {
    Room room(2);
    room.open(true);
    room[0].req("pass", "x");  // the server's own requests count for no player
    room[1].req("start");
    // The single player is the owner and therefore ready, so the start needs no other request. 400
    // steps are about 6.7 s, longer than the countdown of 5.
    room.step(400);
    ASSERT_TRUE(room[0].in_game());
    room[1].leave(false);
    room.step();
    EXPECT_FALSE(room[0].started());
    EXPECT_FALSE(room[0].in_game());
    EXPECT_TRUE(room[0].dump()["ghosts"].empty());
    EXPECT_TRUE(room.scene(0).has("reload"));
    // No player has id 0: the empty room has no owner.
    EXPECT_EQ(room[0].owner_id(), 0);
}

TEST(Lobby, the_restart_for_everybody_brings_all_back_with_only_the_owner_ready) {
    Room room(2);
    room.open();
    room.start_play();
    room[1].again();  // not the owner: nothing
    room.step();
    // The client's call was ignored, so the game still runs and the host's own call below is what
    // ends it.
    EXPECT_TRUE(room[0].started());
    room[0].again();
    room.step();
    EXPECT_FALSE(room[0].started());
    EXPECT_FALSE(room[1].in_game());
    EXPECT_TRUE(room.scene(1).has("reload"));
    EXPECT_FALSE(room[1].players().at(2).ready);
    EXPECT_TRUE(room[1].players().at(1).ready);
}

TEST(RunFactors, day_length_and_difficulty_follow_the_run) {
    Room room(1);
    EXPECT_EQ(room[0].day_secs(), 1200.0) << "offline";
    EXPECT_EQ(room[0].diff_k("dmg"), 1.0);
    room[0].host_game(0);
    EXPECT_EQ(room[0].day_secs(), 1200.0) << "connected, no run yet";
    struct Case {
        json cfg;
        double secs;
    };
    // 20 minutes are 1200 s, and hard takes 0.8 of that: 960. 15 minutes are 900 s, and easy gives
    // 1.3 times that: 1170. A day of 0 has no limit, expressed as 1e9 seconds.
    const std::vector<Case> cases = {{{{"day", 20}, {"diff", "hard"}}, 960.0},
                                     {{{"day", 15}, {"diff", "easy"}}, 1170.0},
                                     {{{"day", 0}, {"diff", "normal"}}, 1e9}};
    for (const auto& c : cases) {
        // Ends the previous case's run first, so that the new settings and the start meet a room
        // in the lobby.
        room[0].restart_all();
        room[0].req("cfg", c.cfg);
        room[0].req("start");
        room.step(400);
        EXPECT_DOUBLE_EQ(room[0].day_secs(), c.secs) << c.cfg.dump();
    }
    EXPECT_DOUBLE_EQ(room[0].diff_k("fine"), 1.0);
}

TEST(RoomSettings, normalise_describe_and_match_options) {
    json n = Session::norm_cfg({{"day", 30.7}, {"max", "4"}, {"ff", "off"}, {"bag", 1}, {"x", 1}});
    EXPECT_EQ(n["day"], 30) << "a real whose integer part matches";
    EXPECT_EQ(n["max"], 4) << "a text is no number";
    EXPECT_EQ(n["bag"], false) << "a number is no flag";
    EXPECT_FALSE(n.contains("x"));
    EXPECT_EQ(Session::cfg_desc(Session::norm_cfg({})), "обычная, 20 мин, с прологом");
    // Day 30 and the "off" of "ff" were both taken and show in the text. The refused "bag" adds
    // nothing.
    EXPECT_EQ(Session::cfg_desc(n), "обычная, 30 мин, с прологом, без драк");
    // Passed without normalising: an unknown difficulty has an empty name, so the text begins with
    // the comma.
    EXPECT_EQ(Session::cfg_desc({{"diff", "x"}, {"day", 0}, {"prologue", false}, {"bag", true}}),
              ", без лимита, без пролога, общая сумка");
    EXPECT_EQ(Session::opt_index("diff", "hard"), 2);
    // Positions count from 0, and an unknown option gives -1 instead of failing.
    EXPECT_EQ(Session::opt_index("nope", 1), -1);
}

TEST(RoomSettings, random_colours_never_match) {
    Room room(1);
    room[0].host_game(0);
    room[0].req("cfg", json{{"color", "random"}, {"prologue", false}});
    // Two random colours may differ by luck in one run, so the draw is repeated 20 times, each in
    // a fresh run.
    for (int i = 0; i < 20; ++i) {
        room[0].restart_all();
        room[0].req("start");
        room.step(400);
        EXPECT_NE(room[0].run()["color_id"], room[0].run()["wrong_id"]);
    }
}
