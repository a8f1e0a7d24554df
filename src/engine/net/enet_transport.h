#pragma once
#include <map>
#include <memory>

#include "engine/core/random.h"
#include "engine/net/transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace engine::net {

// The transport over UDP (ENet): channel 0 reliable, channel 1 unreliable. The host tells
// each client its number in a first reliable packet, so a client reports `connected` only
// once it knows who it is.
class EnetTransport : public Transport {
public:
    EnetTransport();
    ~EnetTransport() override;

    int host(uint16_t port, int max_clients) override;
    int connect(const std::string& address, uint16_t port) override;
    void close() override;
    bool is_open() const override { return _host != nullptr; }
    bool is_connected() const override { return _linked; }
    int my_id() const override { return _my_id; }
    uint16_t port() const override { return _port; }
    bool send(int peer, std::span<const uint8_t> data, bool reliable) override;
    void poll(std::vector<TransportEvent>& out) override;
    int ping_ms(int peer) const override;
    std::string address(int peer) const override;
    void drop(int peer, bool at_once) override;
    std::vector<int> peers() const override;
    void set_drop(double p, uint64_t seed) override;

    // Tests: the link goes without a word, as a cut cable; the other side holds it until
    // ENet's timeout gives it up.
    void vanish();

    // Used by the datagram hook only.
    bool drop_draw();

private:
    _ENetPeer* _peer_of(int id) const;

    _ENetHost* _host = nullptr;
    _ENetPeer* _server = nullptr;  // client side: the host
    bool _hosting = false;
    bool _linked = false;
    int _my_id = 0;
    uint16_t _port = 0;
    int _next_id = 2;
    std::map<int, _ENetPeer*> _peers;  // host side
    std::vector<TransportEvent> _pending;
    double _drop = 0.0;
    Rng _drop_rng;
};

}  // namespace engine::net
