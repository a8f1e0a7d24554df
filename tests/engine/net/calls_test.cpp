/*
 * Runs three call tables against each other through an in-memory hub and checks who runs a call,
 * who has it passed on and what is dropped. SetUp registers the same five names on each peer,
 * opens peers[0] as the host and connects the other two. A handler adds one line to its own peer's
 * log, so a test sends, calls pump and then compares logs. Received frames reach the handlers only
 * through pump, and the literal peer numbers in the tests rest on the connection order in SetUp.
 */
#include "engine/net/calls.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/net/loopback.h"

using engine::json;
using namespace engine::net;

namespace {

using Mode = CallMode;

// A host and two clients on one hub, each with a call table whose handlers note what ran.
struct Peer {
    // Declared before calls, which is built on *t, so that calls is destroyed while the transport
    // still exists.
    std::unique_ptr<LoopbackTransport> t;
    std::unique_ptr<Calls> calls;
    std::vector<std::string> log;  // "name<-sender:args"
    int id() const { return t->my_id(); }
};

class LoopCalls : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& p : peers) {
            p.t = hub.make_peer();
            p.calls = std::make_unique<Calls>(*p.t);
            // The inner lambda outlives this turn of the loop. It may keep p because that names an
            // element of the peers array, and name because string literals are passed in.
            auto note = [&p](const char* name) {
                return [&p, name](int from, const json& a) {
                    // Returning false refuses the arguments. The test comes before the push, so a
                    // refused call leaves no log line, and the empty check keeps a[0] off an empty
                    // array.
                    if (!a.empty() && a[0] == "bad") return false;
                    p.log.push_back(std::string(name) + "<-" + std::to_string(from) + ":" +
                                    a.dump());
                    return true;
                };
            };
            p.calls->add("all", {}, note("all"));
            p.calls->add("host_only", {Mode::From::host, Mode::Delivery::reliable, Mode::To::all},
                         note("host_only"));
            p.calls->add("to_host", {Mode::From::any, Mode::Delivery::reliable, Mode::To::host},
                         note("to_host"));
            p.calls->add("one", {Mode::From::any, Mode::Delivery::reliable, Mode::To::one},
                         note("one"));
            p.calls->add("state", {Mode::From::any, Mode::Delivery::unreliable, Mode::To::all},
                         note("state"));
        }
        // The host has to be open before the loop below, which connects to the port it reports.
        ASSERT_EQ(peers[0].t->host(0, 3), 0);
        // Connecting in index order gives peers[1] number 2 and peers[2] number 3.
        for (int i = 1; i < 3; ++i)
            ASSERT_EQ(peers[i].t->connect("127.0.0.1", peers[0].t->port()), 0);
        pump();
    }
    void pump() {
        // Peers are polled in index order, so a frame for a later peer can arrive within the
        // round, while one for an earlier peer waits for the next. Four rounds leave room for a
        // client to host to client path.
        for (int round = 0; round < 4; ++round)
            for (auto& p : peers) {
                std::vector<TransportEvent> evs;
                p.t->poll(evs);
                for (auto& e : evs)
                    if (e.kind == TransportEvent::Kind::data) p.calls->receive(e.peer, e.data);
            }
    }
    // Declared before peers, so the hub outlives the transports it made.
    LoopbackHub hub{7};
    Peer peers[3];
};

}  // namespace

TEST_F(LoopCalls, clients_are_numbered_from_two_and_never_again) {
    EXPECT_EQ(peers[0].id(), 1);
    EXPECT_EQ(peers[1].id(), 2);
    EXPECT_EQ(peers[2].id(), 3);
    peers[2].t->close();
    // Number 3 became free when the peer closed, yet the same peer comes back as 4.
    ASSERT_EQ(peers[2].t->connect("127.0.0.1", peers[0].t->port()), 0);
    EXPECT_EQ(peers[2].id(), 4);
}

TEST_F(LoopCalls, a_clients_call_to_all_runs_on_the_host_and_reaches_the_others_with_its_sender) {
    ASSERT_TRUE(peers[1].calls->send("all", json::array({5})));
    pump();
    EXPECT_EQ(peers[0].log, std::vector<std::string>{"all<-2:[5]"});
    EXPECT_EQ(peers[2].log, std::vector<std::string>{"all<-2:[5]"});
    EXPECT_TRUE(peers[1].log.empty()) << "never on its own sender";
}

TEST_F(LoopCalls, a_call_to_one_client_goes_through_the_host_without_running_there) {
    // The last argument is a peer number, not an index: 3 is peers[2], and 2 in the next line is
    // peers[1].
    ASSERT_TRUE(peers[1].calls->send("one", json::array({"x"}), 3));
    ASSERT_TRUE(peers[0].calls->send("one", json::array({"y"}), 2));
    pump();
    EXPECT_TRUE(peers[0].log.empty());
    EXPECT_EQ(peers[2].log, std::vector<std::string>{"one<-2:[\"x\"]"});
    EXPECT_EQ(peers[1].log, std::vector<std::string>{"one<-1:[\"y\"]"});
}

TEST_F(LoopCalls, host_only_calls_from_clients_and_bad_arguments_are_dropped_and_logged_once) {
    engine::LogCapture logs;
    for (int i = 0; i < 3; ++i) {
        // A client forging a host-only call: its sender is its own number, whatever it claims.
        Frame f{"host_only", 1, 0, 0, json::array({1})};
        // The frame goes straight to the transport, past Calls::send, so the refusal tested here
        // is the one made on the host's receiving side.
        auto bytes = encode_frame(f);
        peers[1].t->send(1, bytes, true);
        peers[1].calls->send("all", json::array({"bad"}));
    }
    pump();
    EXPECT_TRUE(peers[0].log.empty());
    EXPECT_TRUE(peers[2].log.empty()) << "a refused call is not passed on";
    // The counters rise with each refusal, to 3 here, while the log gets a single line per name
    // and sender.
    EXPECT_EQ(peers[0].calls->traffic().at("host_only").bad, 3);
    EXPECT_EQ(peers[0].calls->bad_json()["all"], 3);
    EXPECT_EQ(logs.count("'host_only' from peer 2"), 1);
    EXPECT_EQ(logs.count("'all' from peer 2"), 1);
    ASSERT_TRUE(peers[0].calls->send("host_only", json::array({2})));
    pump();
    EXPECT_EQ(peers[1].log, std::vector<std::string>{"host_only<-1:[2]"});
}

TEST_F(LoopCalls, unreliable_calls_keep_the_newest_per_sender_and_name) {
    // Two in flight: a late older one (as a reordered datagram) is dropped.
    Frame newer{"state", 0, 0, 5, json::array({"new"})};
    Frame older{"state", 0, 0, 4, json::array({"old"})};
    // Sent through the transport because the sequence numbers, 5 and then 4, are set by hand.
    peers[1].t->send(1, encode_frame(newer), false);
    peers[1].t->send(1, encode_frame(older), false);
    // Sequence 1 is lower than the 5 that peers[1] has sent itself, and it is still accepted
    // there.
    Frame other{"state", 0, 0, 1, json::array({"host"})};
    peers[0].t->send(2, encode_frame(other), false);
    pump();
    EXPECT_EQ(peers[0].log, std::vector<std::string>{"state<-2:[\"new\"]"});
    EXPECT_EQ(peers[2].log, std::vector<std::string>{"state<-2:[\"new\"]"});
    EXPECT_EQ(peers[1].log, std::vector<std::string>{"state<-1:[\"host\"]"})
        << "senders count apart";
}

TEST_F(LoopCalls, the_drop_hook_loses_unreliable_calls_by_its_seed_but_never_reliable_ones) {
    hub.set_drop(0.5);
    for (int i = 0; i < 200; ++i) {
        peers[1].calls->send("state", json::array({i}));
        peers[1].calls->send("to_host", json::array({i}));
    }
    pump();
    long got = 0, rel = 0;
    // rfind with position 0 is a prefix test; what isn't "state" is a to_host call. Half of 200
    // gives about 100 expected with a spread near 7, so the bounds 50 and 150 leave wide room.
    for (auto& l : peers[0].log) (l.rfind("state", 0) == 0 ? got : rel)++;
    EXPECT_EQ(rel, 200);
    EXPECT_GT(got, 50);
    EXPECT_LT(got, 150);
}
