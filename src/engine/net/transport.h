#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::net {

// What a transport reports between polls. Peer numbers: 1 is the host; clients are
// numbered from 2 in the order they connect and a number is never given twice while the
// host runs.
struct TransportEvent {
    enum class Kind {
        connected,          // client: the host took us; `peer` is our own number
        failed,             // client: the attempt failed
        lost,               // client: the host went away
        peer_connected,     // host: `peer` connected
        peer_disconnected,  // host: `peer` left or timed out
        data,               // a message from `peer`
    };
    Kind kind = Kind::data;
    int peer = 0;
    std::vector<uint8_t> data;
};

// A star of peers around one host: the host talks to every client, a client only to the
// host. Two channels: reliable (every message, in order) and unreliable (may be lost).
// One thread: every call, and every event, on the caller's thread.
class Transport {
public:
    virtual ~Transport() = default;

    // Host on `port` (0: any free port; see `port`) for at most `max_clients`. 0 on success,
    // else an error code; an open connection is closed first.
    virtual int host(uint16_t port, int max_clients) = 0;
    // Starts a client connection. 0 when the attempt started, else an error code.
    virtual int connect(const std::string& address, uint16_t port) = 0;
    virtual void close() = 0;

    virtual bool is_open() const = 0;       // hosting or a client connection exists
    virtual bool is_connected() const = 0;  // client: the link to the host is established
    virtual int my_id() const = 0;          // 1 hosting, the host's number for a client, 0 none
    virtual uint16_t port() const = 0;      // the bound port while hosting, else 0

    // False when the peer is unknown or nothing is open. A client sends only to peer 1.
    virtual bool send(int peer, std::span<const uint8_t> data, bool reliable) = 0;
    virtual void poll(std::vector<TransportEvent>& out) = 0;

    virtual int ping_ms(int peer) const = 0;          // 0 when unknown
    virtual std::string address(int peer) const = 0;  // "" when unknown
    virtual void drop(int peer, bool at_once) = 0;    // else after its queued messages
    virtual std::vector<int> peers() const = 0;       // connected peers, host side

    // Drops each incoming datagram with probability p, drawn from a source seeded by `seed`
    // (tests of lossy links). 0 turns it off.
    virtual void set_drop(double p, uint64_t seed) = 0;
};

}  // namespace engine::net
