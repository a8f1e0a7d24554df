#pragma once
#include <deque>
#include <map>
#include <memory>

#include "engine/core/random.h"
#include "engine/net/transport.h"

namespace engine::net {

class LoopbackTransport;

// Two to four (or more) peers in one process, for tests: transports made here host and
// connect by port number on the hub alone, and every message waits in its receiver's queue
// until that receiver polls. The hub must outlive its transports.
//
// The drop hook loses each unreliable message with the set probability, drawn from the
// hub's seeded source; reliable messages always arrive (a real link resends them).
class LoopbackHub {
public:
    explicit LoopbackHub(uint64_t seed = 1) : _rng(seed) {}
    ~LoopbackHub();
    LoopbackHub(const LoopbackHub&) = delete;
    LoopbackHub& operator=(const LoopbackHub&) = delete;

    std::unique_ptr<LoopbackTransport> make_peer();
    void set_drop(double p) { _drop = p; }

private:
    friend class LoopbackTransport;
    bool _draw_drop() { return _drop > 0.0 && _rng.chance(_drop); }

    std::map<uint16_t, LoopbackTransport*> _hosts;
    uint16_t _next_port = 40000;
    double _drop = 0.0;
    Rng _rng;
    std::vector<LoopbackTransport*> _live;
};

class LoopbackTransport : public Transport {
public:
    explicit LoopbackTransport(LoopbackHub& hub) : _hub(&hub) {}
    ~LoopbackTransport() override;

    int host(uint16_t port, int max_clients) override;
    int connect(const std::string& address, uint16_t port) override;
    void close() override;
    bool is_open() const override { return _hosting || _server; }
    bool is_connected() const override { return _server != nullptr && _my_id >= 2; }
    int my_id() const override { return _my_id; }
    uint16_t port() const override { return _hosting ? _port : 0; }
    bool send(int peer, std::span<const uint8_t> data, bool reliable) override;
    void poll(std::vector<TransportEvent>& out) override;
    int ping_ms(int peer) const override { return _clients.count(peer) ? 1 : 0; }
    std::string address(int peer) const override;
    void drop(int peer, bool at_once) override;
    std::vector<int> peers() const override;
    void set_drop(double p, uint64_t /*seed*/) override { _drop = p; }

    // Tests: this client stops answering (its host sees it leave), as a cut cable.
    void vanish();
    // Tests: a host that takes the link but never speaks (no number is given at once).
    bool silent = false;

private:
    friend class LoopbackHub;
    void _push(TransportEvent ev) { _inbox.push_back(std::move(ev)); }
    void _forget_hub() { _hub = nullptr; }

    LoopbackHub* _hub;
    bool _hosting = false;
    uint16_t _port = 0;
    int _max_clients = 0;
    int _next_id = 2;
    int _my_id = 0;
    int _slot = 0;  // client side: our number at the host, told or not
    double _drop = 0.0;
    std::map<int, LoopbackTransport*> _clients;  // host side
    LoopbackTransport* _server = nullptr;        // client side
    std::deque<TransportEvent> _inbox;
};

}  // namespace engine::net
