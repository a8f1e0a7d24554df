/*
 * Carries messages over ENet, with one ENetHost per open transport, either hosting or connected to
 * a host. poll services ENet, turns its events into TransportEvents and keeps the table of
 * numbered peers up to date, so the owner has to call it regularly for messages to arrive. The
 * host is number 1 and gives clients numbers from 2 upward; a client ignores what it receives
 * until its number has come. close, vanish and a client's lost link destroy the ENetHost, and with
 * it the peers that the pointers kept here refer to.
 */
#include "engine/net/enet_transport.h"

#include <enet/enet.h>

#include <cstring>
#include <mutex>

#include "engine/core/log.h"

namespace engine::net {

namespace {

constexpr uint8_t ID_PACKET = 0xff;  // first byte of the host's "your number" packet
constexpr size_t CHANNELS = 2;

// ENet's datagram hook gets the host only, and ENet's host has no user field: the transport
// being serviced is noted for the length of its own service call (one thread).
thread_local EnetTransport* servicing = nullptr;

// Returning 1 makes ENet discard the incoming datagram, 0 lets it through. The loss falls below
// ENet's reliability, so reliable messages are sent again and arrive late, while unreliable ones
// are gone.
int ENET_CALLBACK drop_hook(ENetHost* /*host*/, ENetEvent* /*event*/) {
    return servicing && servicing->drop_draw() ? 1 : 0;
}

bool enet_ready() {
    // ENet keeps process-wide state of its own (the platform's sockets); set up once.
    static const bool ok = [] {
        if (enet_initialize() != 0) {
            log_error("net", "ENet could not be initialised");
            return false;
        }
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

// The number is stored in the data pointer itself, not in memory it points to, so there is nothing
// to free.
int id_of(const ENetPeer* p) {
    return int(reinterpret_cast<intptr_t>(p->data));
}

}  // namespace

EnetTransport::EnetTransport() = default;

EnetTransport::~EnetTransport() {
    close();
}

int EnetTransport::host(uint16_t port, int max_clients) {
    close();
    if (!enet_ready()) return -1;
    ENetAddress addr{};
    addr.host = ENET_HOST_ANY;
    addr.port = port;
    _host = enet_host_create(&addr, size_t(std::max(max_clients, 1)), CHANNELS, 0, 0);
    if (!_host) return errno ? errno : -1;
    _host->intercept = drop_hook;
    _port = _host->address.port;
    if (_port == 0) {
        // ENet keeps the asked port; with 0 read back what the socket got.
        ENetAddress bound{};
        if (enet_socket_get_address(_host->socket, &bound) == 0) _port = bound.port;
    }
    _hosting = true;
    _my_id = 1;
    _next_id = 2;
    return 0;
}

// Returns 0 once the attempt has begun; whether it worked comes later from poll, as connected or
// failed. After a negative result nothing is left open.
int EnetTransport::connect(const std::string& address, uint16_t port) {
    close();
    if (!enet_ready()) return -1;
    _host = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
    if (!_host) return -2;
    _host->intercept = drop_hook;
    ENetAddress addr{};
    if (enet_address_set_host_ip(&addr, address.c_str()) != 0 &&
        enet_address_set_host(&addr, address.c_str()) != 0) {
        close();
        return -3;
    }
    addr.port = port;
    _server = enet_host_connect(_host, &addr, CHANNELS, 0);
    if (!_server) {
        close();
        return -4;
    }
    return 0;
}

void EnetTransport::close() {
    if (!_host) return;
    if (_hosting) {
        // This sends one notice without waiting for an answer; if it gets lost, the other side
        // finds out by its time-out.
        for (auto& [id, p] : _peers) enet_peer_disconnect_now(p, 0);
    } else if (_server) {
        enet_peer_disconnect_now(_server, 0);
    }
    enet_host_flush(_host);
    vanish();
}

void EnetTransport::vanish() {
    if (!_host) return;
    // Destroying the host frees its peers too, so _server and _peers must be emptied with it.
    enet_host_destroy(_host);
    _host = nullptr;
    _server = nullptr;
    _peers.clear();
    _pending.clear();
    _hosting = _linked = false;
    _my_id = 0;
    _port = 0;
}

_ENetPeer* EnetTransport::_peer_of(int id) const {
    // A client knows one peer, number 1, and not before its own number has come, so send fails
    // until then.
    if (!_hosting) return id == 1 && _linked ? _server : nullptr;
    auto it = _peers.find(id);
    return it == _peers.end() ? nullptr : it->second;
}

bool EnetTransport::send(int peer, std::span<const uint8_t> data, bool reliable) {
    ENetPeer* p = _host ? _peer_of(peer) : nullptr;
    if (!p) return false;
    ENetPacket* pkt =
        enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!pkt) return false;
    // ENet owns the packet once it is queued; when queuing fails it is still ours to free.
    if (enet_peer_send(p, reliable ? 0 : 1, pkt) != 0) {
        enet_packet_destroy(pkt);
        return false;
    }
    return true;
}

void EnetTransport::poll(std::vector<TransportEvent>& out) {
    for (auto& e : _pending) out.push_back(std::move(e));
    _pending.clear();
    if (!_host) return;
    ENetEvent ev;
    servicing = this;
    while (_host && enet_host_service(_host, &ev, 0) > 0) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (_hosting) {
                    // Numbers count up and are not reused while this host stays open, so an old
                    // number cannot come to mean a newer peer.
                    int id = _next_id++;
                    ev.peer->data = reinterpret_cast<void*>(intptr_t(id));
                    _peers[id] = ev.peer;
                    // The number goes low byte first: 258 is sent as ff 02 01 00 00.
                    uint8_t pkt[5] = {ID_PACKET, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16),
                                      uint8_t(id >> 24)};
                    ENetPacket* p = enet_packet_create(pkt, sizeof pkt, ENET_PACKET_FLAG_RELIABLE);
                    if (p && enet_peer_send(ev.peer, 0, p) != 0) enet_packet_destroy(p);
                    out.push_back({TransportEvent::Kind::peer_connected, id, {}});
                }
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (_hosting) {
                    int id = id_of(ev.peer);
                    if (_peers.erase(id))
                        out.push_back({TransportEvent::Kind::peer_disconnected, id, {}});
                } else {
                    // Before the number has come this means the attempt failed; after it, that a
                    // working link was lost.
                    out.push_back(
                        {_linked ? TransportEvent::Kind::lost : TransportEvent::Kind::failed,
                         1,
                         {}});
                    // This branch returns from inside the loop and so skips the reset below it.
                    servicing = nullptr;
                    enet_host_destroy(_host);
                    _host = nullptr;
                    _server = nullptr;
                    _linked = false;
                    _my_id = 0;
                    return;
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                std::vector<uint8_t> data(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
                if (_hosting) {
                    int id = id_of(ev.peer);
                    if (_peers.count(id))
                        out.push_back({TransportEvent::Kind::data, id, std::move(data)});
                } else if (!_linked) {
                    // Nothing counts before the host has told us our number.
                    if (data.size() == 5 && data[0] == ID_PACKET) {
                        // The top byte is widened to unsigned before its shift by 24, which could
                        // otherwise reach the sign bit of an int. Numbers below 2, the host's own
                        // among them, are refused.
                        int id =
                            int(data[1] | data[2] << 8 | data[3] << 16 | uint32_t(data[4]) << 24);
                        if (id >= 2) {
                            _linked = true;
                            _my_id = id;
                            out.push_back({TransportEvent::Kind::connected, id, {}});
                        }
                    }
                } else {
                    out.push_back({TransportEvent::Kind::data, 1, std::move(data)});
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    servicing = nullptr;
    if (_host) enet_host_flush(_host);
}

int EnetTransport::ping_ms(int peer) const {
    const ENetPeer* p = _peer_of(peer);
    return p ? int(p->roundTripTime) : 0;
}

std::string EnetTransport::address(int peer) const {
    const ENetPeer* p = _peer_of(peer);
    if (!p) return {};
    char buf[64] = {};
    if (enet_address_get_host_ip(&p->address, buf, sizeof buf) != 0) return {};
    return buf;
}

void EnetTransport::drop(int peer, bool at_once) {
    ENetPeer* p = _hosting ? _peer_of(peer) : nullptr;
    if (!p) return;
    if (at_once) {
        // ENet sends no event for a peer dropped at once: the next poll reports it.
        enet_peer_disconnect_now(p, 0);
        _peers.erase(peer);
        _pending.push_back({TransportEvent::Kind::peer_disconnected, peer, {}});
    } else {
        // Waits until what is queued for the peer has been sent. The peer stays in _peers until
        // then, and poll reports it when ENet's disconnect event arrives.
        enet_peer_disconnect_later(p, 0);
    }
}

std::vector<int> EnetTransport::peers() const {
    std::vector<int> out;
    for (auto& [id, p] : _peers) out.push_back(id);
    return out;
}

void EnetTransport::set_drop(double p, uint64_t seed) {
    _drop = std::clamp(p, 0.0, 1.0);
    _drop_rng.reseed(seed);
}

bool EnetTransport::drop_draw() {
    // With no loss set, no random number is drawn.
    return _drop > 0.0 && _drop_rng.chance(_drop);
}

}  // namespace engine::net
