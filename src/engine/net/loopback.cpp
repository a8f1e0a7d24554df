/*
 * Connects transports inside one process without sockets. A LoopbackHub maps port numbers to
 * hosting transports; a host and its clients then hold raw pointers to each other and put events
 * straight into the other side's queue, which poll empties. Because of those pointers, close and
 * drop must clear both ends together.
 */
#include "engine/net/loopback.h"

#include <algorithm>

namespace engine::net {

LoopbackHub::~LoopbackHub() {
    // Transports may outlive the hub, so those still alive are told to let go of it.
    for (LoopbackTransport* t : _live) t->_forget_hub();
}

std::unique_ptr<LoopbackTransport> LoopbackHub::make_peer() {
    auto t = std::make_unique<LoopbackTransport>(*this);
    // The hub keeps a raw pointer while the caller owns the transport, whose destructor takes it
    // off this list.
    _live.push_back(t.get());
    return t;
}

LoopbackTransport::~LoopbackTransport() {
    close();
    if (_hub) std::erase(_hub->_live, this);
}

int LoopbackTransport::host(uint16_t port, int max_clients) {
    close();
    if (!_hub) return -1;
    if (port == 0) {
        while (_hub->_hosts.count(_hub->_next_port)) ++_hub->_next_port;
        port = _hub->_next_port++;
    }
    if (_hub->_hosts.count(port)) return 98;  // EADDRINUSE
    _hub->_hosts[port] = this;
    _hosting = true;
    _port = port;
    _max_clients = max_clients;
    _next_id = 2;
    _my_id = 1;
    return 0;
}

int LoopbackTransport::connect(const std::string& /*address*/, uint16_t port) {
    close();
    if (!_hub) return -1;
    auto it = _hub->_hosts.find(port);
    if (it == _hub->_hosts.end() || int(it->second->_clients.size()) >= it->second->_max_clients) {
        // A link that was never made: the attempt fails on the next poll. `_server` stays
        // null, but the attempt counts as open until then.
        _push({TransportEvent::Kind::failed, 1, {}});
        return 0;
    }
    LoopbackTransport* h = it->second;
    _server = h;
    int id = h->_next_id++;
    h->_clients[id] = this;
    h->_push({TransportEvent::Kind::peer_connected, id, {}});
    _slot = id;
    // With a silent host the client holds a slot but gets no number and no connected event, and
    // its send returns false.
    if (!h->silent) {
        _my_id = id;
        _push({TransportEvent::Kind::connected, id, {}});
    }
    return 0;
}

void LoopbackTransport::close() {
    if (_hosting) {
        // Clearing each client's _server keeps it from reaching back to this host when it closes
        // later.
        for (auto& [id, c] : _clients) {
            c->_server = nullptr;
            c->_my_id = 0;
            c->_push({TransportEvent::Kind::lost, 1, {}});
        }
        _clients.clear();
        if (_hub) _hub->_hosts.erase(_port);
    } else if (_server) {
        // _slot is used because _my_id is still 0 under a silent host.
        _server->_clients.erase(_slot);
        _server->_push({TransportEvent::Kind::peer_disconnected, _slot, {}});
    }
    _hosting = false;
    _server = nullptr;
    _my_id = 0;
    _port = 0;
    _inbox.clear();
}

void LoopbackTransport::vanish() {
    // The other side is told at once, with no time-out to wait for.
    close();
}

bool LoopbackTransport::send(int peer, std::span<const uint8_t> data, bool reliable) {
    LoopbackTransport* to = nullptr;
    // The number the receiver sees as the sender: 1 for the host, otherwise the client's own.
    int as = 0;
    if (_hosting) {
        auto it = _clients.find(peer);
        if (it != _clients.end()) to = it->second, as = 1;
    } else if (_server && _my_id >= 2 && peer == 1) {
        to = _server, as = _my_id;
    }
    if (!to) return false;
    // Loss comes from the hub's own draw or from the receiver's _drop; reliable messages skip
    // both.
    if (!reliable &&
        ((_hub && _hub->_draw_drop()) || (to->_drop > 0.0 && _hub && _hub->_rng.chance(to->_drop))))
        return true;  // lost on the way, as the sender cannot tell
    to->_push({TransportEvent::Kind::data, as, std::vector<uint8_t>(data.begin(), data.end())});
    return true;
}

void LoopbackTransport::poll(std::vector<TransportEvent>& out) {
    while (!_inbox.empty()) {
        out.push_back(std::move(_inbox.front()));
        _inbox.pop_front();
    }
}

std::string LoopbackTransport::address(int peer) const {
    return _clients.count(peer) ? "127.0.0.1" : "";
}

// Both ends get their event here, whichever way at_once is set, and a number not in _clients is
// ignored.
void LoopbackTransport::drop(int peer, bool /*at_once*/) {
    auto it = _clients.find(peer);
    if (it == _clients.end()) return;
    LoopbackTransport* c = it->second;
    _clients.erase(it);
    c->_server = nullptr;
    c->_my_id = 0;
    c->_push({TransportEvent::Kind::lost, 1, {}});
    _push({TransportEvent::Kind::peer_disconnected, peer, {}});
}

std::vector<int> LoopbackTransport::peers() const {
    std::vector<int> out;
    for (auto& [id, c] : _clients) out.push_back(id);
    return out;
}

}  // namespace engine::net
