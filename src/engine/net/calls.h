#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/io/json.h"
#include "engine/net/codec.h"
#include "engine/net/transport.h"

namespace engine::net {

// How a named call travels. `from`: who may send it (a receiver drops one from a client
// when only the host may send it). `delivery`: reliable, or unreliable and ordered (an
// older one than the newest received from that sender under that name is dropped). `to`:
// one peer by number, every other peer, or the host.
struct CallMode {
    enum class From { any, host } from = From::any;
    enum class Delivery { reliable, unreliable } delivery = Delivery::reliable;
    enum class To { one, all, host } to = To::all;
};

// A handler gets the sender (the peer that first sent the message, as the transport saw
// it) and the argument list; it returns false for a message it refuses (a wrong type, a
// value out of range), which is counted as bad and logged once per sender and name.
using CallHandler = std::function<bool(int sender, const json& args)>;

struct CallCounts {
    long sent = 0, sent_bytes = 0;
    long received = 0, received_bytes = 0;
    long bad =
        0;  // refused: unknown, from a client when host-only, out of order, or by its handler
};

// The table of named calls over one transport. A client's message to all goes to the host,
// which runs it and passes it on to every other client with the first sender's number; a
// client's message to one other client goes the same way, without running on the host.
class Calls {
public:
    explicit Calls(Transport& transport, Limits limits = {})
        : _transport(transport), _limits(limits) {}

    void add(const std::string& name, CallMode mode, CallHandler handler);
    bool has(const std::string& name) const { return _table.count(name) > 0; }

    // Sends by the name's mode; `to` is the peer for a call to one. The host may also send a
    // call to all to one client only (a late joiner's catch-up) by naming it in `to`. False
    // when nothing is open, the name is unknown, or the host would send a call for the host.
    bool send(const std::string& name, const json& args, int to = 0);
    // One received message from peer `from` (as the transport saw it).
    void receive(int from, std::span<const uint8_t> data);
    // A new connection: order numbers and the once-per-sender log start over.
    void reset();
    // The host's admission: a peer it has not admitted hears no call to all, and of its
    // calls only the names in `open` run (the handshake); none set: every peer counts.
    void set_admission(std::function<bool(int peer)> admitted, std::set<std::string> open) {
        _admitted = std::move(admitted);
        _open = std::move(open);
    }

    const std::map<std::string, CallCounts>& traffic() const { return _counts; }
    // {"name": {"sent", "sent_bytes", "received", "received_bytes"}} and {"name": bad}.
    json traffic_json() const;
    json bad_json() const;

private:
    struct Entry {
        CallMode mode;
        CallHandler handler;
    };
    bool _send_frame(int peer, const Frame& f, bool reliable);
    void _bad(int sender, const std::string& name, const char* why);

    Transport& _transport;
    Limits _limits;
    std::map<std::string, Entry> _table;
    std::map<std::string, CallCounts> _counts;
    std::map<std::string, uint32_t> _out_seq;
    std::map<std::pair<int, std::string>, uint32_t> _in_seq;
    std::set<std::pair<int, std::string>> _logged;
    std::function<bool(int)> _admitted;
    std::set<std::string> _open;
};

}  // namespace engine::net
