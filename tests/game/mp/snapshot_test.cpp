/*
 * Checks what a peer is given when it enters a game already running. PropRoom peers build
 * identical flats, the host changes its own, and a late peer must end up with the host's props,
 * ids, owners, door, hook and shared state. Two tests swap one side for a raw peer: a returning
 * client that notes the order in which calls reach it, and a host that sends a handwritten
 * snapshot with faulty entries. A flat must be built before its peer starts or joins, because the
 * snapshot is matched against what already stands there.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/mp/mp_fixture.h"
#include "game/mp/prop_room.h"
#include "game/objects/door.h"
#include "game/objects/hook.h"

using engine::json;
using game::Prop;
using game::Session;
using game::Var;
using mptest::PropPeer;
using mptest::PropRoom;

namespace {

// Every peer builds the same flat: four props, a door with its leaf and a picture hook.
struct Flat {
    std::unique_ptr<game::Door> door = std::make_unique<game::Door>();
    std::unique_ptr<game::Hook> hook = std::make_unique<game::Hook>();
    // Spawn order fixes the ids: the heavy prop is s0, the crate s1, the box s2 and the painting
    // s3. The tests use these ids, so a new prop belongs after the four.
    explicit Flat(PropPeer& p) {
        p.spawn("t_heavy", {0, 0.3f, 0});
        p.spawn("t_crate", {2, 0.2f, 0});
        p.spawn("box_hall1", {6, 0.3f, 0});
        p.spawn("painting_bears", {8, 0.3f, 0});
        game::FixtureEnv env;
        env.game = &p.game;
        env.props = p.env.get();
        door->setup("fx10", json::object(), env);
        // This door is built without its usual model, so the leaf is made by hand and put at x =
        // 10, where the kick lands.
        door->leaf = p.root->make_child<engine::Node3D>("leaf");
        static_cast<engine::Node3D*>(door->leaf)->set_position({10, 1, 0});
        p.game.add_fixture(*door);
        hook->setup("fx12", {{"o", {{"x", 12}, {"y", 1.6}, {"z", 0}, {"ry", 0}}}, {"index", 1}},
                    env);
        p.game.add_fixture(*hook);
        // The lamps start lit on every peer, so finding them off on a joiner shows that the value
        // came from the host.
        p.game.world["streetLamps"] = Var(json{{"on", true}, {"lamps", json::array()}});
    }
};

std::set<std::string> ids(PropPeer& p) {
    std::set<std::string> out;
    // Empty references and props already marked as removed are passed over, and the set makes two
    // peers comparable whatever order they keep their props in.
    for (const game::PropRef& ref : p.game.live_props())
        if (Prop* q = ref.as<Prop>(); q && !q->removed) out.insert(q->nid);
    return out;
}

}  // namespace

TEST(JoinSnapshot, a_late_joiner_gets_the_hosts_world_after_a_busy_day) {
    PropRoom room(2);
    std::vector<std::unique_ptr<Flat>> flats;
    for (auto& p : room.peers) flats.push_back(std::make_unique<Flat>(*p));
    room.start();
    room.seconds(1.0);
    PropPeer& host = room[0];
    // The kitchen door kicked off its hinges, a crate pocketed, a beer dropped, the painting
    // hung, the street lamps off, a few counters.
    host.s->act(flats[0]->door.get(), "on_hit",
                {Var(50.0), Var(glm::vec3(1, 0, 0)), Var(glm::vec3(10, 1, 0)), Var("kick")});
    // The kick is the host's first action, hence context "a1_1", and the leaf is the first spawn
    // in it.
    ASSERT_NE(host.prop("a1_1.0"), nullptr);
    host.prop("s1")->remove();
    Prop* beer = host.spawn("beer", {1, 0.5f, 1});
    // Spawned outside an action, the beer is numbered from the host's own counter: peer 1, number
    // 0.
    ASSERT_EQ(beer->nid, "1_0");
    flats[0]->hook->hang_now(*host.prop("s3"));
    host.game.world["streetLamps"] = Var(json{{"on", false}, {"lamps", json::array()}});
    host.game.stats.set("punches", 7);
    room.seconds(4.0);  // all at rest
    EXPECT_EQ(room[1].prop("1_0")->net_owner, 1);

    PropPeer& late = room.add();
    // The newcomer starts with an untouched flat, crate on the floor and door whole, so the
    // snapshot has to take away as well as add.
    flats.push_back(std::make_unique<Flat>(late));
    // Differs from the host's 7, so the check at the end can tell whose value was kept.
    late.game.stats.set("punches", 2);
    late.s->join_game("127.0.0.1", host.s->transport().port());
    room.seconds(1.0);
    ASSERT_TRUE(late.s->mp());
    EXPECT_EQ(ids(late), ids(host));
    EXPECT_EQ(late.prop("s1"), nullptr) << "pocketed on the host";
    ASSERT_NE(late.prop("a1_1.0"), nullptr) << "the leaf under the host's id";
    EXPECT_EQ(flats[2]->door->net_ctx, "a1_1");
    for (const std::string& nid : ids(host)) {
        Prop* a = host.prop(nid);
        Prop* b = late.prop(nid);
        ASSERT_NE(b, nullptr) << nid;
        EXPECT_EQ(b->net_owner, a->net_owner) << nid;
        // A prop still rolling is shown where it will be a moment on.
        const float ahead = glm::length(a->velocity()) * 0.2f;
        // The allowance grows with speed: a prop moving at 0.5 may be off by 0.103, one at rest by
        // 0.003.
        EXPECT_LT(glm::length(a->pos() - b->pos()), 0.003f + ahead) << nid;
    }
    EXPECT_EQ(flats[2]->hook->painting(), late.prop("s3"));
    // The default is true, so a missing key fails the check instead of passing for lamps that are
    // off.
    EXPECT_FALSE(engine::js::boolean(late.game.world["streetLamps"].as_json(), "on", true));
    EXPECT_EQ(late.game.stats.get("broken"), 1) << "the host's";
    EXPECT_EQ(late.game.stats.get("punches"), 2) << "a personal counter stays the player's";
    EXPECT_EQ(late.s->snapshot_dump()["entries"], int(ids(host).size()));
    EXPECT_EQ(late.game.stats.get("broken"), host.game.stats.get("broken"));
}

TEST(JoinSnapshot, a_door_broken_outside_any_action_gives_the_joiner_the_same_leaf) {
    PropRoom room(2);
    std::vector<std::unique_ptr<Flat>> flats;
    for (auto& p : room.peers) flats.push_back(std::make_unique<Flat>(*p));
    room.start();
    // With no action context to name the leaf, its id is built from the door's own: "lj_fx10.0".
    // Both sides can derive it without a message.
    flats[0]->door->break_off();  // not through the router
    ASSERT_NE(room[0].prop("lj_fx10.0"), nullptr);
    room.seconds(1.0);
    PropPeer& late = room.add();
    flats.push_back(std::make_unique<Flat>(late));
    late.s->join_game("127.0.0.1", room[0].s->transport().port());
    room.seconds(1.0);
    ASSERT_NE(late.prop("lj_fx10.0"), nullptr);
    EXPECT_TRUE(flats[2]->door->broken);
}

namespace {

// A joiner speaking raw calls that notes what reaches it, in order.
struct NotingJoiner : mptest::RawPeer {
    explicit NotingJoiner(engine::net::LoopbackHub& hub) : RawPeer(hub) {
        using M = engine::net::CallMode;
        const M one{M::From::host, M::Delivery::reliable, M::To::one};
        // Each handler returns true through note, so the call counts as accepted, and seen keeps
        // the order of arrival.
        calls.add("rpc_snapshot", one, [this](int, const json&) { return note("snapshot"); });
        calls.add("rpc_restore", one, [this](int, const json&) { return note("restore"); });
        calls.add("rpc_paint_log", one, [this](int, const json& a) {
            // The first argument is the list of strokes; its length goes into the note, so the
            // test can check how the log was cut up.
            return note("paint:" + std::to_string(a[0].size()));
        });
        calls.add("rpc_bag", {M::From::host}, [this](int, const json&) { return note("bag"); });
        // This call goes from the joiner to the host, so there is nothing to note here.
        calls.add("rpc_need_snapshot", {M::From::any, M::Delivery::reliable, M::To::host},
                  [](int, const json&) { return true; });
    }
    bool note(std::string what) {
        seen.push_back(std::move(what));
        return true;
    }
    std::vector<std::string> seen;
};

}  // namespace

TEST(JoinSnapshot, a_returning_player_gets_the_paint_log_in_lists_before_the_bag_and_restore) {
    mptest::Room room(1);
    room[0].host_game(0);
    room[0].req("cfg", {{"bag", true}});
    // The same token is used for both joins; it is what marks the second connection as the
    // returning player.
    const std::string token = "0123456789abcdef01234567";
    {
        NotingJoiner first(room.hub);
        first.join(room[0].transport().port(), "raw", token);
        room.step();
        first.calls.send("rpc_req", json::array({"ready", true}));
        room.step();
        first.pump();
        room[0].req("start");
        room.step(400);
        ASSERT_TRUE(room[0].mp());
        first.t->vanish();
        room.step();
    }
    // With 1500 strokes to a list, 3200 make two full lists and one of 200.
    for (int i = 0; i < 3200; ++i)
        room[0].paint_log().push_back(json::array({{i * 0.001, 1, 0}, {0, 0, 1}, "mint", 1.0}));
    NotingJoiner back(room.hub);
    back.join(room[0].transport().port(), "raw", token);
    room.step();
    back.pump();
    // A raw peer does not ask for the snapshot by itself, and the lists, bag and restore are
    // expected only after this request.
    back.calls.send("rpc_need_snapshot", json::array());
    room.step();
    back.pump();
    // Order matters here, not just content: the bag and restore must come after the last paint
    // list.
    EXPECT_EQ(back.seen, (std::vector<std::string>{"snapshot", "paint:1500", "paint:1500",
                                                   "paint:200", "bag", "restore"}));
}

// A raw host answers the client's request with a snapshot holding bad and unknown entries.
TEST(JoinSnapshot, an_entry_that_fails_its_reader_or_names_no_item_is_skipped_alone) {
    PropRoom room(1);
    PropPeer& client = room[0];
    client.spawn("t_heavy", {0, 0.3f, 0});
    client.spawn("t_crate", {2, 0.2f, 0});
    client.spawn("t_frag1", {4, 0.1f, 0});
    mptest::RawPeer host(room.hub);
    using M = engine::net::CallMode;
    host.calls.add("rpc_snapshot", {M::From::host, M::Delivery::reliable, M::To::one},
                   [](int, const json&) { return true; });
    int asked = 0;
    host.calls.add("rpc_need_snapshot", {M::From::any, M::Delivery::reliable, M::To::host},
                   [&](int, const json&) { return ++asked, true; });
    // The raw peer hosts under id 1, so the joining client is peer 2, the target of the sends
    // below.
    ASSERT_EQ(host.t->host(0, 3), 0);
    client.s->join_game("127.0.0.1", host.t->port());
    room.step(3);
    host.pump();
    // The welcome is written by hand, and the client must answer it with exactly one snapshot
    // request.
    host.calls.send("rpc_welcome", json::array({true, 5.0, json::object()}), 2);
    room.step(3);
    host.pump();
    ASSERT_EQ(asked, 1);
    // Positions travel as whole thousandths: the 3000 here is checked below as x = 3.0.
    const json at3 = json::array({3000, 300, 0, 0, 0, 0, 32767});
    // The first entry moves an existing prop and the last creates one. Between them, s1 has a
    // number where the item name belongs and zz_9 names an unknown item. s2 is left out on
    // purpose.
    json props = json::array({json::array({"s0", "t_heavy", at3, json::object(), 1, 0, 1.0}),
                              json::array({"s1", 42, at3, json::object(), 1, 0, 1.0}),
                              json::array({"zz_9", "no_such_item", at3, json::object(), 1, 0, 1}),
                              json::array({"1_4", "beer", at3, json::object(), 1, 0, 1.0})});
    host.calls.send("rpc_snapshot",
                    json::array({props, json::object(), json{{"time", 7.0}, {"stats", {}}}}), 2);
    room.step(30);
    EXPECT_NEAR(client.prop("s0")->pos().x, 3.0f, 0.01f);
    // A listed but unreadable prop is treated like an unlisted one, so s1 goes the same way as s2.
    EXPECT_EQ(client.prop("s1"), nullptr) << "its entry was unreadable: not seen";
    EXPECT_EQ(client.prop("s2"), nullptr) << "not listed: gone";
    EXPECT_EQ(client.prop("zz_9"), nullptr);
    ASSERT_NE(client.prop("1_4"), nullptr);
    EXPECT_EQ(client.prop("1_4")->net_owner, 1);
    // Only the entries that were applied count: s0 and 1_4.
    EXPECT_EQ(client.s->snapshot_dump()["entries"], 2);
    // The client drops s1 and s2 as part of taking the snapshot, so it must not announce those
    // removals as its own.
    EXPECT_EQ(client.s->traffic_json().value("rpc_remove", json::object()).value("sent", 0), 0)
        << "nothing sent on";
}
