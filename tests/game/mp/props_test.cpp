/*
 * Plays out shared props between a host and its clients over the loopback hub and compares the
 * copies on every peer. A peer claims a prop through its session, the host decides, and the
 * owner's copy then drives the puppets elsewhere until the prop goes back to the host. Peer index
 * i has the network id i + 1, so net_owner 1 is the host and 2 is room[1]. Requests need a few
 * room.step() calls to travel before their effect can be checked. The last two tests add a raw
 * client that sends calls by hand, to see which of them the host takes.
 */
#include <gtest/gtest.h>

#include "game/mp/mp_fixture.h"
#include "game/mp/prop_room.h"
#include "game/objects/door.h"

using engine::json;
using game::Prop;
using game::Session;
using mptest::PropRoom;

namespace {

// Counts by call name what peer i has sent since it was built; a call it has not sent is missing
// from the traffic table and reads as 0.
long sent(PropRoom& room, size_t i, const char* name) {
    return room[i].s->traffic_json().value(name, json::object()).value("sent", 0L);
}

// A world of three props built the same way on every peer: s0 heavy, s1 a crate, s2 fragile.
void build_world(mptest::PropPeer& p) {
    // The order of the spawns gives the ids, so a new prop belongs at the end: put first, it would
    // shift s0 to s3 in every test. The fourth, box_hall1, is s3, the one that burns.
    p.spawn("t_heavy", {0, 0.3f, 0});
    p.spawn("t_crate", {2, 0.2f, 0});
    p.spawn("t_frag1", {4, 0.1f, 0});
    p.spawn("box_hall1", {6, 0.3f, 0});
}

// Three peers in play with the world at rest: room[0] hosts, room[1] and room[2] are clients, and
// the props start out owned by the host.
class NetProps : public ::testing::Test {
protected:
    void SetUp() override {
        // The props must stand before the game starts: the copies are matched by id alone, and a
        // client's spawn during play gets no shared id by itself.
        for (auto& p : room.peers) build_world(*p);
        room.start();
        ASSERT_TRUE(room[2].s->mp());
        room.seconds(1.0);  // everything at rest
    }
    Prop* prop(size_t peer, const char* nid) { return room[peer].prop(nid); }
    PropRoom room{3};
};

}  // namespace

TEST_F(NetProps, the_world_has_the_same_ids_everywhere_and_clients_follow_the_host) {
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(prop(i, "s3"), nullptr) << i;
        EXPECT_EQ(prop(i, "s1")->def().id, "t_crate");
        EXPECT_EQ(prop(i, "s1")->net_owner, 1);
        // Only the host simulates at first; a puppet follows the states it is sent.
        EXPECT_EQ(prop(i, "s1")->net_follow().puppet, i != 0) << i;
    }
}

TEST_F(NetProps, two_claims_at_once_the_first_wins_and_the_second_hears_who_holds_it) {
    // Both claims go out before any step, so neither client knows of the other's. Peers are
    // stepped in index order, which puts room[1] first.
    room[1].s->request_claim(prop(1, "s0"), {{"to_hands", true}});
    room[2].s->request_claim(prop(2, "s0"), {{"to_hands", true}});
    room.step(6);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(prop(i, "s0")->net_owner, 2) << i;
    EXPECT_EQ(room[1].player.held_prop(), prop(1, "s0"));
    // On the host the crate's holder is known only through the network, hence the flag in the
    // follow state and not the host's own player.
    EXPECT_TRUE(prop(0, "s0")->net_follow().held_flag);
    EXPECT_EQ(room[2].player.held_prop(), nullptr);
    // Toasts are noted as kind:text, and p1 is the nick of room[1], the winner.
    EXPECT_EQ(room[2].toasts, std::vector<std::string>{"bad:Это держит p1"});
}

TEST_F(NetProps, a_claim_on_what_the_hosts_player_carries_is_refused_with_its_nick) {
    room[0].s->request_claim(prop(0, "s1"), {{"to_hands", true}});
    EXPECT_EQ(room[0].player.held_prop(), prop(0, "s1")) << "the host's own claim, at once";
    room[1].s->request_claim(prop(1, "s1"), {});
    room.step(6);
    EXPECT_EQ(room[1].toasts, std::vector<std::string>{"bad:Это держит p0"});
    EXPECT_EQ(prop(1, "s1")->net_owner, 1);
}

TEST_F(NetProps, a_second_click_within_a_second_sends_nothing_but_a_refusal_frees_the_claim) {
    room[0].s->request_claim(prop(0, "s1"), {{"to_hands", true}});  // the host holds it
    room[1].s->request_claim(prop(1, "s1"), {});
    room[1].s->request_claim(prop(1, "s1"), {});
    // The second request found the first still waiting for its answer and was dropped on the
    // client, before any traffic.
    EXPECT_EQ(sent(room, 1, "rpc_claim"), 1);
    room.step(6);  // refused
    // Six steps are a tenth of a second, so it is the refusal and not the passing of the second
    // that lets this claim out.
    room[1].s->request_claim(prop(1, "s1"), {});
    EXPECT_EQ(sent(room, 1, "rpc_claim"), 2);
}

TEST_F(NetProps, a_claim_by_the_owner_itself_is_granted_without_an_ownership_message) {
    room[1].s->request_claim(prop(1, "s1"), {{"to_hands", true}});
    room.step(6);
    // Taken after the first claim has moved the crate to room[1], so that the change of owner is
    // already in the count.
    const long owners = sent(room, 0, "rpc_owner");
    room[1].player.release_held(false);
    // Long enough for the one-second block on repeated claims to pass, short enough that the crate
    // has not yet gone back to the host.
    room.seconds(1.1);
    room[1].s->request_claim(prop(1, "s1"), {{"to_hands", true}});
    room.step(6);
    EXPECT_EQ(room[1].player.held_prop(), prop(1, "s1"));
    EXPECT_EQ(sent(room, 0, "rpc_owner"), owners);
}

TEST_F(NetProps, a_held_prop_keeps_sending_and_a_dropped_one_rests_then_goes_back_to_the_host) {
    room[1].s->request_claim(prop(1, "s1"), {{"to_hands", true}});
    room.step(6);
    Prop* crate = prop(1, "s1");
    crate->place({2, 1.0f, 0}, glm::quat(1, 0, 0, 0));
    // Counted after the claim has settled, so the difference below holds just the 30 steps: one
    // message every 3 steps makes 10.
    const long before = sent(room, 1, "rpc_ps");
    room.step(30);  // held still: every 3rd step counts as moving
    EXPECT_EQ(sent(room, 1, "rpc_ps") - before, 10);
    room[1].player.release_held(false);
    room.seconds(1.0);  // fallen and at rest
    EXPECT_EQ(sent(room, 1, "rpc_pfix"), 1) << "the resting place goes out once";
    // Coming to rest does not end the ownership at once; the return follows during the next second
    // and a half.
    EXPECT_EQ(crate->net_owner, 2);
    room.seconds(1.5);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(prop(i, "s1")->net_owner, 1) << i;
    EXPECT_TRUE(crate->net_follow().puppet);
    EXPECT_EQ(sent(room, 1, "rpc_return"), 1);
    EXPECT_NEAR(glm::length(prop(0, "s1")->pos() - crate->pos()), 0.0f, 0.01f);
}

TEST_F(NetProps, what_a_leaver_carried_falls_at_the_host_and_shows_unheld_everywhere) {
    room[1].s->request_claim(prop(1, "s1"), {{"to_hands", true}});
    room.step(6);
    prop(1, "s1")->place({2, 0.5f, 0}, glm::quat(1, 0, 0, 0));  // too low to dent it
    room.seconds(0.5);
    for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(prop(i, "s1")->held) << i;
    room[1].s->leave(false);
    room.seconds(1.5);
    // Peer 1 has left, so only the host and the remaining client are compared.
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(prop(i, "s1")->net_owner, 1) << i;
        EXPECT_FALSE(prop(i, "s1")->held) << i;
        EXPECT_LT(prop(i, "s1")->pos().y, 0.3f) << i << ": it fell";
    }
}

TEST_F(NetProps, a_dent_that_changes_no_flag_reaches_every_peer) {
    prop(0, "s0")->damage(0.4, std::nullopt, "punch");  // too little to crack
    ASSERT_FALSE(prop(0, "s0")->cracked);
    room.seconds(0.3);
    // An exact comparison: the hit points must arrive as the host has them, without rounding on
    // the way.
    for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(prop(i, "s0")->hp, 49.6) << i;
}

TEST_F(NetProps, a_puppet_jumps_beyond_three_metres_and_blends_a_small_move) {
    Prop* host = prop(0, "s1");
    Prop* puppet = prop(1, "s1");
    host->set_fixed(true);  // it stays where it is put
    // From z = 0 to z = 5 is a move of 5 m, over the 3 m limit, so the puppet is set there at
    // once.
    host->place({2, 0.2f, 5}, glm::quat(1, 0, 0, 0));
    room.step(4);  // the motion step and one more
    EXPECT_NEAR(glm::length(puppet->pos() - host->pos()), 0.0f, 0.01f) << "a jump";
    // Half a metre is under the limit. Three steps later the puppet must be on its way, more than
    // 0.01 m and less than 0.5 m off, and a second later it must have arrived.
    host->place({2, 0.2f, 5.5f}, glm::quat(1, 0, 0, 0));
    room.step(3);
    const float left = glm::length(puppet->pos() - host->pos());
    EXPECT_GT(left, 0.01f) << "blended, not jumped";
    EXPECT_LT(left, 0.5f);
    room.seconds(1.0);
    EXPECT_NEAR(glm::length(puppet->pos() - host->pos()), 0.0f, 0.01f);
}

TEST_F(NetProps, a_clients_break_counts_once_everywhere_and_nothing_echoes) {
    room[1].s->request_claim(prop(1, "s2"), {{"to_hands", true}});
    room.step(6);
    // Letting go does not change the owner, so the break below is still room[1]'s to announce.
    room[1].player.release_held(false);
    prop(1, "s2")->do_break(glm::vec3(1, 0, 0), "punch");
    room.step(6);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(room[i].game.stats.get("broken"), 1) << i;
        EXPECT_EQ(prop(i, "s2"), nullptr) << i;
        // The break message takes the prop away by itself; a removal on top of it would be a
        // second message for one event.
        EXPECT_EQ(sent(room, i, "rpc_remove"), 0) << i;
    }
    EXPECT_EQ(sent(room, 1, "rpc_pbrk"), 1);
    EXPECT_EQ(sent(room, 0, "rpc_pbrk"), 1) << "passed on to peer 3 alone";
    EXPECT_EQ(sent(room, 2, "rpc_pbrk"), 0);
}

TEST_F(NetProps, a_clients_burning_box_chars_on_every_peer_and_counts_once) {
    room[1].s->request_claim(prop(1, "s3"), {{"to_hands", true}});
    room.step(6);
    room[1].player.release_held(false);
    ASSERT_TRUE(prop(1, "s3")->def().flammable);
    prop(1, "s3")->ignite();
    room.seconds(1.0);
    EXPECT_GT(prop(2, "s3")->burning, 0.0) << "burns on a puppet too";
    // Counted from a second after the ignition, so the fire has burnt out with time left for the
    // result to travel.
    room.seconds(Prop::BURN_TIME + 1.0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(prop(i, "s3")->charred) << i;
        EXPECT_EQ(room[i].game.stats.get("burned"), 1) << i;
    }
}

TEST_F(NetProps, a_pocketed_prop_goes_everywhere_once_and_a_second_removal_is_ignored) {
    room[1].s->request_claim(prop(1, "s2"), {{"to_hands", true}});
    room.step(6);
    prop(1, "s2")->remove();
    room.step(6);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(prop(i, "s2"), nullptr) << i;
    EXPECT_EQ(sent(room, 1, "rpc_remove"), 1);
    // A prop freed with its scene (the program quits) stays with the others.
    room[1].s->request_claim(prop(1, "s1"), {{"to_hands", true}});
    room.step(6);
    // Frees the node without going through remove(), which is what tells the others.
    prop(1, "s1")->queue_free();
    room.step(6);
    EXPECT_EQ(sent(room, 1, "rpc_remove"), 1);
    EXPECT_NE(prop(0, "s1"), nullptr);
}

TEST_F(NetProps, a_clients_own_spawn_shows_up_everywhere_under_its_id_and_owner) {
    Prop* beer = nullptr;
    {
        // While this object lives, spawns of room[2] are shared; the inner block ends it before
        // the stray is spawned.
        game::ExplicitSpawn own(*room[2].s);
        beer = room[2].spawn("beer", {1, 1, 1});
    }
    ASSERT_NE(beer, nullptr);
    // The id is made of the spawner's network id and its own counter from 0, so two clients can't
    // hand out the same one.
    EXPECT_EQ(beer->nid, "3_0");
    // An incidental spawn of a client is its own alone.
    Prop* stray = room[2].spawn("t_crate", {1, 1, 3});
    EXPECT_EQ(stray->nid, "");
    // The stray is freed during the steps, so a plain pointer could not be checked afterwards.
    engine::WeakRef<Prop> gone(stray);
    room.step(6);
    EXPECT_EQ(gone.get(), nullptr);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_NE(prop(i, "3_0"), nullptr) << i;
        EXPECT_EQ(prop(i, "3_0")->net_owner, 3);
        EXPECT_TRUE(prop(i, "3_0")->net_follow().puppet);
    }
    // Four props of the world and the beer make five.
    EXPECT_EQ(room[0].game.live_props().size(), 5u) << "the stray went nowhere";
}

TEST_F(NetProps, the_carpet_laid_by_a_client_replaces_its_prop_everywhere) {
    Prop* carpet = nullptr;
    {
        game::ExplicitSpawn own(*room[1].s);
        carpet = room[1].spawn("carpet", {3, 0.2f, 3});
    }
    room.step(6);
    // Sent while the prop still exists, as it needs the nid; the remove() after it then stays
    // silent.
    room[1].s->bcast_carpet(carpet->nid, {3, 0, 3}, 0.5, false);
    carpet->remove();
    room.step(6);
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(prop(i, "2_0"), nullptr) << i;
        ASSERT_EQ(room[i].carpets.laid.size(), 1u) << i;
        EXPECT_NEAR(room[i].carpets.laid[0].x, 3.0f, 0.001f);
    }
    EXPECT_EQ(sent(room, 1, "rpc_remove"), 0) << "the carpet message removes it";
}

// A raw client sends what an honest game never would.
TEST(NetPropMends, removals_breaks_states_and_spawns_count_only_from_their_owner_or_the_host) {
    PropRoom room(2);
    for (auto& p : room.peers) build_world(*p);
    room.start();
    mptest::RawPeer raw(room.hub);
    // The raw peer takes these calls when they come back to it and does nothing with them.
    for (const char* n : {"rpc_remove", "rpc_pbrk", "rpc_pst", "rpc_spawn", "rpc_carpet_roll"})
        raw.calls.add(n, {}, [](int, const json&) { return true; });
    raw.join(room[0].s->transport().port());
    room.step(6);
    raw.calls.send("rpc_remove", json::array({"s0"}));
    raw.calls.send("rpc_pbrk", json::array({"s2", nullptr, "punch"}));
    raw.calls.send("rpc_pst", json::array({"s1", json::object(), 4 | 8, 0.1}));
    const json xf = json::array({0, 1000, 0, 0, 0, 0, 32767});
    // The raw peer is number 3. This spawn claims id and owner of peer 2 and is turned down; the
    // next one carries the sender's own number in both places and is accepted.
    raw.calls.send("rpc_spawn", json::array({"2_9", "beer", xf, {0, 0, 0}, json::object(), 2}));
    raw.calls.send("rpc_spawn", json::array({"3_0", "beer", xf, {0, 0, 0}, json::object(), 3}));
    raw.calls.send("rpc_carpet_roll", json::array());
    room.step(6);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(room[i].prop("s0"), nullptr) << i;
        EXPECT_NE(room[i].prop("s2"), nullptr) << i;
        EXPECT_FALSE(room[i].prop("s1")->charred) << i;
        EXPECT_FALSE(room[i].prop("s1")->cracked) << i;
        EXPECT_EQ(room[i].prop("2_9"), nullptr) << i;
        ASSERT_NE(room[i].prop("3_0"), nullptr) << i;
        EXPECT_EQ(room[i].prop("3_0")->net_owner, 3);
    }
    // One of the two spawns counts as bad, the one made in peer 2's name.
    EXPECT_EQ(room[0].s->bad_json()["rpc_spawn"], 1);
}

TEST(NetPropMends, a_motion_entry_that_fails_its_reader_is_skipped_alone) {
    PropRoom room(2);
    for (auto& p : room.peers) build_world(*p);
    room.start();
    mptest::RawPeer raw(room.hub);
    raw.calls.add("rpc_ps",
                  {engine::net::CallMode::From::any, engine::net::CallMode::Delivery::unreliable},
                  [](int, const json&) { return true; });
    raw.join(room[0].s->transport().port());
    room.step(6);
    // The raw peer's own prop, spawned by it.
    raw.calls.add("rpc_spawn", {}, [](int, const json&) { return true; });
    const json xf = json::array({0, 1000, 0, 0, 0, 0, 32767});
    raw.calls.send("rpc_spawn", json::array({"3_0", "beer", xf, {0, 0, 0}, json::object(), 3}));
    room.step(6);
    // Positions travel in thousandths of a metre: 5000 here is the 5.0 expected below.
    const json good = json::array({"3_0", {5000, 200, 0}, {0, 0, 0, 32767}, {0, 0, 0}});
    // The broken entry comes first and names the same prop, so the good one counts only if the
    // reader goes on after a failure.
    raw.calls.send("rpc_ps", json::array({json::array({json::array({"3_0", {1e30, 0, 0}}), good,
                                                       json::array({"s0", {0, 0, 0}})})}));
    room.step(2);
    EXPECT_NEAR(room[0].prop("3_0")->net_follow().tgt.position.x, 5.0f, 0.001f);
    EXPECT_NEAR(room[0].prop("s0")->net_follow().tgt.position.x, 0.0f, 0.01f) << "not the sender's";
}
