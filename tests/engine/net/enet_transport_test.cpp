/*
 * Runs two ENet transports against each other on the local machine, within one thread. Both ends
 * have to be polled for a handshake, a message or a disconnect to get through, so the tests wait
 * through pump, which polls host and client in turn until the expected event shows up. A test
 * opens the host first and takes the port from it.
 */
#include "engine/net/enet_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace engine::net;

namespace {

// Polls both until `done` or 5 s pass.
template <class F>
bool pump(EnetTransport& a, EnetTransport& b, std::vector<TransportEvent>& ea,
          std::vector<TransportEvent>& eb, F done) {
    for (int i = 0; i < 500; ++i) {
        a.poll(ea);
        b.poll(eb);
        // Tested after both polls and before the sleep, so a finished exchange returns without
        // waiting.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool has(const std::vector<TransportEvent>& evs, TransportEvent::Kind k) {
    for (auto& e : evs)
        if (e.kind == k) return true;
    return false;
}

}  // namespace

TEST(EnetTransport, a_client_on_a_free_local_port_learns_its_number_and_both_talk) {
    EnetTransport host, client;
    ASSERT_EQ(host.host(0, 3), 0);
    ASSERT_NE(host.port(), 0);
    ASSERT_EQ(client.connect("127.0.0.1", host.port()), 0);
    std::vector<TransportEvent> eh, ec;
    ASSERT_TRUE(
        pump(host, client, eh, ec, [&] { return has(ec, TransportEvent::Kind::connected); }));
    // Read only after the connected event, which is when the client has learned its number.
    EXPECT_EQ(client.my_id(), 2);
    EXPECT_TRUE(client.is_connected());
    EXPECT_EQ(host.address(2), "127.0.0.1");

    const uint8_t msg[] = {1, 2, 3};
    ASSERT_TRUE(client.send(1, msg, true));
    ASSERT_TRUE(pump(host, client, eh, ec, [&] { return has(eh, TransportEvent::Kind::data); }));
    for (auto& e : eh)
        if (e.kind == TransportEvent::Kind::data) {
            EXPECT_EQ(e.peer, 2);
            EXPECT_EQ(e.data, std::vector<uint8_t>(msg, msg + 3));
        }

    host.close();
    // The client finds out about the closed host by polling, and it is no longer open once the
    // loss is reported.
    ASSERT_TRUE(pump(host, client, eh, ec, [&] { return has(ec, TransportEvent::Kind::lost); }));
    EXPECT_FALSE(client.is_open());
}

TEST(EnetTransport, a_second_host_on_a_taken_port_fails_with_a_code) {
    EnetTransport a, b;
    ASSERT_EQ(a.host(0, 1), 0);
    // a still holds the port, so b gets a non-zero code and stays closed.
    EXPECT_NE(b.host(a.port(), 1), 0);
    EXPECT_FALSE(b.is_open());
}
