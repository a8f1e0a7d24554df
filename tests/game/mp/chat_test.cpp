/*
 * Checks the chat between the sessions of a room: what is trimmed or cut, how much is kept and who
 * may take part. RawPeer sends calls directly, past the tidying that send_chat does, so the
 * receiving side's own limits are tested too. Lines travel when the room steps.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/mp/mp_fixture.h"

using engine::json;
using game::Session;
using mptest::RawPeer;
using mptest::Room;

TEST(Chat, lines_are_trimmed_cut_to_200_and_blank_ones_send_nothing) {
    Room room(3);
    room.open();
    std::string heard_who, heard;
    room[2].chat_msg.connect(nullptr,
                             [&](const std::string& who, const std::string& text, glm::vec4) {
                                 heard_who = who;
                                 heard = text;
                             });
    std::string long_line;
    // The letter takes two bytes in UTF-8, so the line is 500 bytes long and a limit counted in
    // bytes would keep only 100 letters.
    for (int i = 0; i < 250; ++i) long_line += "ж";
    room[1].send_chat(std::string("  ").append(long_line) + "  ");
    room.step();
    EXPECT_EQ(heard_who, room[0].nick_of(2));
    // Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx.
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](char c) { return (c & 0xc0) != 0x80; }),
              200);
    EXPECT_EQ(room[1].chat_log().back()["text"], heard) << "the sender shows its own line";
    heard.clear();
    room[1].send_chat("   ");
    room.step();
    EXPECT_TRUE(heard.empty());
}

TEST(Chat, a_long_line_from_a_crafted_client_is_cut_on_receipt_and_the_log_keeps_40) {
    Room room(2);
    room.open();
    RawPeer raw(room.hub);
    raw.join(room[0].transport().port());
    room.step();
    raw.calls.send("rpc_chat", json::array({std::string(300, 'a')}));
    room.step();
    EXPECT_EQ(room[1].chat_log().back()["text"].get<std::string>().size(), 200u);
    EXPECT_EQ(room[0].chat_log().back()["text"].get<std::string>().size(), 200u);
    for (int i = 0; i < 50; ++i) room[0].send_chat(std::string("line ").append(std::to_string(i)));
    room.step();
    EXPECT_EQ(room[1].chat_log().size(), 40u);
    EXPECT_EQ(room[1].chat_log().back()["text"], "line 49");
}

TEST(Chat, a_peer_the_handshake_has_not_admitted_hears_nothing_and_says_nothing) {
    Room room(2);
    room.open();
    room[0].req("pass", "тайна");
    RawPeer stranger(room.hub);
    int heard = 0;
    stranger.calls.add("rpc_chat", {}, [&](int, const json&) { return ++heard, true; });
    // Connects without a hello, so the link exists but the host has admitted nobody on it.
    stranger.t->connect("", room[0].transport().port());
    room.step();
    stranger.calls.send("rpc_chat", json::array({"спам"}));
    room[1].send_chat("только своим");
    room.step();
    stranger.pump();
    EXPECT_EQ(heard, 0);
    for (auto& e : room[1].chat_log()) EXPECT_NE(e["text"], "спам");
    EXPECT_EQ(room[0].bad_json()["rpc_chat"], 1);
}
