/*
 * Checks how actions on doors, railings, props, a hook and a customer travel between the peers of
 * one session. The fixture gives three peers matching objects under the same ids; a test acts on
 * one peer, lets room.step carry the messages, then compares what the recording doubles noted on
 * the others. Indexes start at 0 and peer ids at 1, so room[1] speaks as peer 2. Two tests seat a
 * raw client as peer 3 instead, which can send calls by hand and so reach the host's checks on
 * incoming messages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "game/fakes.h"
#include "game/mp/mp_fixture.h"
#include "game/npc/customer.h"
#include "game/objects/door.h"
#include "game/objects/hook.h"
#include "game/objects/railing.h"

using engine::json;
using game::Session;
using game::Var;
using mptest::RawPeer;
using mptest::Room;

namespace {

// A door whose handle and blows are noted; a kick breaks it off into a leaf prop, spawned
// through the gateway as the real one does.
class TestDoor : public game::Door {
public:
    explicit TestDoor(game::Net& net) : _net(net) {}
    std::vector<std::string> calls;
    // Makes interact answer false while the call is still noted, so a refused press can be told
    // from one that never arrived.
    bool refuse = false;
    // Owns the broken-off props. The gateway hands out their addresses by id, so each sits behind
    // its own pointer and stays put when the vector grows.
    std::vector<std::unique_ptr<fakes::FakeProp>> leaves;
    bool interact(const std::string& kind) override {
        calls.push_back(std::string("interact:").append(kind));
        return !refuse;
    }
    void on_hit(double dmg, const glm::vec3&, const glm::vec3&, const std::string& kind) override {
        calls.push_back(std::string("hit:").append(std::to_string(int(dmg))) +
                        std::string(":").append(kind));
        // A second kick is noted but makes no second leaf. Registration happens inside on_hit so
        // that the leaf takes its id from the action context the blow runs in.
        if (kind == "kick" && !broken) {
            broken = true;
            leaves.push_back(std::make_unique<fakes::FakeProp>("debris"));
            _net.register_prop(*leaves.back());
        }
    }

private:
    game::Net& _net;
};

class Rail : public game::Railing {
public:
    int climbs = 0;
    // Only "climb" reaches the increment, and the raised count is nonzero, so a climb answers true
    // and anything else answers false uncounted.
    bool interact(const std::string& kind) override { return kind == "climb" && ++climbs; }
};

// Three peers in a started game, each with the same door "fx10" and railing "fx11".
class Routing : public ::testing::Test {
protected:
    void SetUp() override {
        room.open();
        for (size_t i = 0; i < 3; ++i) {
            doors.push_back(std::make_unique<TestDoor>(room[i]));
            doors.back()->setup("fx10", json::object());
            room.game(i).add_fixture(*doors.back());
            rails.push_back(std::make_unique<Rail>());
            rails.back()->setup("fx11", json::object());
            room.game(i).add_fixture(*rails.back());
        }
        room.start_play();
        ASSERT_TRUE(room[1].mp());
    }
    // Declared before the doors so that it is destroyed after them: each TestDoor keeps a
    // reference to a session inside it.
    Room room{3};
    std::vector<std::unique_ptr<TestDoor>> doors;
    std::vector<std::unique_ptr<Rail>> rails;
};

}  // namespace

TEST_F(Routing, a_door_press_replays_everywhere_and_a_refused_one_sends_nothing) {
    EXPECT_EQ(room[1].act(doors[1].get(), "interact", {Var("use")}), std::optional<bool>(true));
    room.step();
    // Exactly one call on each peer, the presser's included: the press ran there at once and did
    // not come back to it as a replay.
    for (auto& d : doors) EXPECT_EQ(d->calls, std::vector<std::string>{"interact:use"});
    doors[1]->refuse = true;
    room[1].act(doors[1].get(), "interact", {Var("use")});
    room.step();
    // Only peer 2's door refuses. The other two would have noted a second call had the press been
    // sent, so a size still at 1 shows silence.
    EXPECT_EQ(doors[0]->calls.size(), 1u);
    EXPECT_EQ(doors[2]->calls.size(), 1u);
    // Climbing is local.
    room[1].act(rails[1].get(), "interact", {Var("climb")});
    // Gives a message sent by mistake time to arrive; without it the zero count below would prove
    // nothing.
    room.step();
    EXPECT_EQ(rails[1]->climbs, 1);
    EXPECT_EQ(rails[0]->climbs + rails[2]->climbs, 0);
}

TEST_F(Routing, a_door_kicked_in_peer_2s_fifth_context_gives_the_same_leaf_everywhere) {
    doors[1]->refuse = true;  // a refused press still uses up its context number
    // These presses take contexts 1 to 4 of peer 2, so the kick that follows runs in the fifth,
    // "a2_5", and its first spawn becomes "a2_5.0".
    for (int i = 0; i < 4; ++i) room[1].act(doors[1].get(), "interact", {Var("use")});
    room[1].act(doors[1].get(), "on_hit",
                {Var(50.0), Var(glm::vec3(1, 0, 0)), Var(glm::vec3(0)), Var("kick")});
    room.step();
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(doors[i]->leaves.size(), 1u) << i;
        EXPECT_EQ(doors[i]->leaves[0]->nid, "a2_5.0") << i;
        EXPECT_EQ(doors[i]->leaves[0]->net_owner, 2) << i;
        EXPECT_EQ(doors[i]->net_ctx, "a2_5") << i;
        EXPECT_EQ(room[i].prop_by_id("a2_5.0"), doors[i]->leaves[0].get()) << i;
    }
    // The host answers for a null prop, yet not for its own copy of the leaf, since ownership
    // follows the peer that kicked.
    EXPECT_TRUE(room[0].owns(nullptr));
    EXPECT_FALSE(room[0].owns(doors[0]->leaves[0].get()));
    EXPECT_TRUE(room[1].owns(doors[1]->leaves[0].get()));
}

TEST_F(Routing, a_hit_on_a_prop_owned_elsewhere_lands_only_at_its_owner_and_is_capped) {
    std::vector<std::unique_ptr<fakes::FakeProp>> props;
    for (size_t i = 0; i < 3; ++i) {
        props.push_back(std::make_unique<fakes::FakeProp>());
        // The context must be open while the prop is registered: it gives all three copies the
        // same id and peer 3 as owner.
        game::ActionContext ctx(room[i], "a3_1", 3, false);  // owned by peer 3 everywhere
        room[i].register_prop(*props.back());
    }
    // Peer 2 hits through act and the host pushes through send_owner; both must reach peer 3's
    // copy and leave the senders' copies untouched.
    room[1].act(props[1].get(), "on_hit",
                {Var(900.0), Var(glm::vec3(0, 0, 1)), Var(glm::vec3(0)), Var("kick")});
    room[0].send_owner(props[0].get(), "push", {Var(glm::vec3(5000, 0, 0)), Var(glm::vec3(0))});
    room.step();
    EXPECT_TRUE(props[0]->calls.empty());
    EXPECT_TRUE(props[1]->calls.empty());
    std::sort(props[2]->calls.begin(), props[2]->calls.end());  // two senders: any order
    // The 900 damage arrives as 8 and the 5000 push as 486, so the limits are applied on the way
    // to the owner.
    EXPECT_EQ(props[2]->calls, (std::vector<std::string>{"hit:8:kick", "push:486"}))
        << "a kick's worth and twice the run speed at most";
}

// Peer 3 is a raw client: it sends what an honest game never would.
TEST(RoutingMends, replays_only_the_senders_own_contexts_and_the_replay_methods) {
    Room room(2);
    room.open();
    RawPeer raw(room.hub);
    raw.join(room[0].transport().port());
    room.step();
    TestDoor door(room[0]), door1(room[1]);
    door.setup("fx10", json::object());
    door1.setup("fx10", json::object());
    room.game(0).add_fixture(door);
    room.game(1).add_fixture(door1);
    // No game runs behind the raw peer, so it has to report itself ready before play starts.
    raw.calls.send("rpc_req", json::array({"ready", true}));
    room.start_play();
    ASSERT_TRUE(room[0].mp());
    engine::LogCapture logs;
    const json hit = json::array({1.0, {0, 0, 1}, {0, 0, 0}, "punch"});
    // Each call has one thing wrong. After the two marked ones come a wrong prefix, the climb that
    // stays local, a method that is not replayed, and arguments of the wrong shape.
    for (const json& bad : {json::array({"a2_1", "fx10", "on_hit", hit}),  // another's number
                            json::array({"a3_0", "fx10", "on_hit", hit}),  // n below 1
                            json::array({"b3_1", "fx10", "on_hit", hit}),
                            json::array({"a3_1", "fx10", "interact", json::array({"climb"})}),
                            json::array({"a3_1", "fx10", "ignite", json::array()}),
                            json::array({"a3_1", "fx10", "on_hit", json::array({"x"})})})
        raw.calls.send("rpc_fx", bad);
    // Number 7 is taken although no lower one was accepted before it: a sender's context numbers
    // may skip.
    raw.calls.send("rpc_fx", json::array({"a3_7", "fx10", "on_hit", hit}));
    room.step();
    EXPECT_EQ(door.calls, std::vector<std::string>{"hit:1:punch"});
    EXPECT_EQ(door1.calls, std::vector<std::string>{"hit:1:punch"})
        << "passed on once, the good one";
    // All six drops are counted, but the log names the sender once.
    EXPECT_EQ(room[0].bad_json()["rpc_fx"], 6);
    EXPECT_EQ(logs.count("'rpc_fx' from peer 3"), 1);
}

TEST(RoutingMends, host_only_messages_from_a_client_are_dropped) {
    Room room(2);
    room.open();
    RawPeer raw(room.hub);
    raw.join(room[0].transport().port());
    room.step();
    // A forged players table and system line, sent to all through the host.
    raw.calls.send("rpc_players", json::array({json::object(), json{{"owner", 3}}}));
    raw.calls.send("rpc_sys", json::array({"взлом"}));
    room.step();
    // The forged table named peer 3 as owner. Peer 2 still sees peer 1, and the three players are
    // the two games and the raw client.
    EXPECT_EQ(room[1].owner_id(), 1);
    EXPECT_EQ(room[1].players().size(), 3u);
    for (auto& e : room[1].chat_log()) EXPECT_NE(e["text"], "взлом");
    EXPECT_EQ(room[0].bad_json()["rpc_players"], 1);
}

namespace {

class TestCustomer : public game::Customer {
public:
    using game::Customer::Customer;
    std::vector<std::string> hits;
    void on_hit(double dmg, const glm::vec3&, const glm::vec3&, const std::string& kind) override {
        // to_string writes six decimals, so 8.75 becomes "8.750000" and its first four characters
        // give "8.75".
        hits.push_back(std::to_string(dmg).substr(0, 4) + ":" + kind);
    }
};

class TestHook : public game::Hook {
public:
    bool takes = false;
    bool interact_held(game::PropLike*) override { return takes; }
};

}  // namespace

TEST_F(Routing, a_clients_hit_on_the_customer_lands_on_the_host_capped_at_a_kick) {
    TestCustomer host_cust(room.game(0)), client_cust(room.game(1));
    room.game(0).set(game::Slot::customer, &host_cust);
    room.game(1).set(game::Slot::customer, &client_cust);
    // No kind is passed, and the host's customer hears "punch"; the 40 damage comes through as
    // 8.75.
    room[1].act(&client_cust, "on_hit", {Var(40.0), Var(glm::vec3(0, 0, 1)), Var(glm::vec3(0))});
    room.step();
    EXPECT_TRUE(client_cust.hits.empty());
    EXPECT_EQ(host_cust.hits, std::vector<std::string>{"8.75:punch"});
}

TEST_F(Routing, a_hang_goes_out_only_when_it_took) {
    TestHook hook;
    hook.setup("fx12", json::object());
    fakes::FakeProp painting("painting");
    {
        // Registration has to happen inside this scope for the painting to be networked and so
        // have an id that other peers can be told.
        game::ExplicitSpawn own(room[1]);  // a client's own: networked
        room[1].register_prop(painting);
    }
    room[1].act(&hook, "interact_held", {Var::ref(&painting)});
    room.step();
    // Read with defaults, as the call may have no traffic entry before its first send.
    EXPECT_EQ(room[1].traffic_json().value("rpc_hang", json::object()).value("sent", 0), 0);
    hook.takes = true;
    room[1].act(&hook, "interact_held", {Var::ref(&painting)});
    room.step();
    EXPECT_EQ(room[1].traffic_json()["rpc_hang"]["sent"], 1);
}
