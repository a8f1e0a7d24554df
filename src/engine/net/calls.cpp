/*
 * Sends and receives named messages between peers, where id 1 is the host and clients reach each
 * other through it. Each name has a mode that fixes who may send it, who gets it and whether
 * delivery is reliable. An incoming frame is decoded, checked against that mode, then handled,
 * passed on, or both. Per-name counters record traffic and refusals.
 */
#include "engine/net/calls.h"

#include "engine/core/log.h"

namespace engine::net {

void Calls::add(const std::string& name, CallMode mode, CallHandler handler) {
    // Adding a name again replaces its mode and handler.
    _table[name] = {mode, std::move(handler)};
}

// Forgets sequence numbers, so that a peer starting again from 1 is not taken for stale. Handlers
// and counters stay.
void Calls::reset() {
    _out_seq.clear();
    _in_seq.clear();
    _logged.clear();
}

bool Calls::_send_frame(int peer, const Frame& f, bool reliable) {
    std::vector<uint8_t> bytes = encode_frame(f);
    // Only frames the transport accepted are counted as sent.
    if (!_transport.send(peer, bytes, reliable)) return false;
    auto& c = _counts[f.name];
    ++c.sent;
    c.sent_bytes += long(bytes.size());
    return true;
}

bool Calls::send(const std::string& name, const json& args, int to) {
    auto it = _table.find(name);
    if (it == _table.end() || !_transport.is_open()) return false;
    const CallMode& mode = it->second.mode;
    const bool host = _transport.my_id() == 1;
    const bool reliable = mode.delivery == CallMode::Delivery::reliable;
    Frame f;
    f.name = name;
    f.args = args.is_array() ? args : json::array();
    // Numbers start at 1, above the receiver's initial 0. The counter is per name, not per peer,
    // so one peer may see gaps; that is harmless, as only the order matters.
    if (!reliable) f.seq = ++_out_seq[name];
    switch (mode.to) {
        case CallMode::To::host:
            return !host && _send_frame(1, f, reliable);
        case CallMode::To::one:
            if (to == _transport.my_id() || to <= 0) return false;
            if (host || to == 1) return _send_frame(to, f, reliable);
            f.to = to;  // through the host
            return _send_frame(1, f, reliable);
        case CallMode::To::all:
            // A client's `to` is ignored here: the host gets the frame and spreads it in
            // receive().
            if (!host) return _send_frame(1, f, reliable);
            if (to > 1) return _send_frame(to, f, reliable);  // the host's catch-up for one
            bool any = false;
            // The send stands left of ||, so a success with one peer does not skip the rest. The
            // result is true when at least one send worked.
            for (int p : _transport.peers()) any = _send_frame(p, f, reliable) || any;
            return any;
    }
    return false;
}

void Calls::_bad(int sender, const std::string& name, const char* why) {
    ++_counts[name].bad;
    // insert reports whether the pair is new, so a sender and name are logged once until reset(),
    // while each refusal is counted.
    if (_logged.insert({sender, name}).second)
        log_warn("net", "dropped '%.64s' from peer %d: %s (further ones not logged)", name.c_str(),
                 sender, why);
}

void Calls::receive(int from, std::span<const uint8_t> data) {
    Frame f;
    if (!decode_frame(data, f, _limits)) return _bad(from, "?", "malformed");
    const bool host = _transport.my_id() == 1;
    // The host trusts only what it saw; a client hears only the host, which names the first
    // sender of what it passes on.
    const int sender = host ? from : (f.origin >= 1 ? f.origin : from);
    auto it = _table.find(f.name);
    // Counted under "?" so that made-up names from a peer do not add rows to the counters.
    if (it == _table.end()) return _bad(sender, "?", "unknown message");
    const CallMode& mode = it->second.mode;
    auto& c = _counts[f.name];
    // Counted before the checks below, so refused and stale frames are included.
    ++c.received;
    c.received_bytes += long(data.size());
    if (mode.from == CallMode::From::host && sender != 1) return _bad(sender, f.name, "host only");
    // Without an _admitted callback every peer passes; names in _open pass before admission.
    if (host && _admitted && !_admitted(sender) && !_open.count(f.name))
        return _bad(sender, f.name, "not admitted");
    if (mode.to == CallMode::To::host && !host) return _bad(sender, f.name, "for the host");
    if (!host && f.origin >= 1 && from != 1) return _bad(sender, f.name, "relayed by a client");
    const bool reliable = mode.delivery == CallMode::Delivery::reliable;
    if (!reliable) {
        // Kept per first sender and name. After 5, a 3 or a second 5 is dropped and 7 is taken.
        uint32_t& last = _in_seq[{sender, f.name}];
        if (f.seq <= last) return;  // older than the newest: dropped, as the mode says
        last = f.seq;
    }
    if (host && f.to != 0) {
        // A client's call for one other client: pass it on, never run it here.
        if (mode.to != CallMode::To::one || f.to == 1 || f.to == sender)
            return _bad(sender, f.name, "bad addressee");
        if (_admitted && !_admitted(f.to)) return;
        // The copy keeps the sender's sequence number, which the receiver checks against that
        // origin. Clearing `to` marks the frame as arrived.
        Frame out = f;
        out.origin = sender;
        out.to = 0;
        _send_frame(f.to, out, reliable);
        return;
    }
    // Runs before the relay below, so arguments the handler rejects are not spread to other
    // clients.
    if (!it->second.handler(sender, f.args)) return _bad(sender, f.name, "bad arguments");
    if (host && mode.to == CallMode::To::all && sender != 1) {
        Frame out = f;
        out.origin = sender;
        for (int p : _transport.peers())
            if (p != sender && (!_admitted || _admitted(p))) _send_frame(p, out, reliable);
    }
}

json Calls::traffic_json() const {
    json out = json::object();
    for (auto& [name, c] : _counts)
        out[name] = {{"sent", c.sent},
                     {"sent_bytes", c.sent_bytes},
                     {"received", c.received},
                     {"received_bytes", c.received_bytes}};
    return out;
}

// Lists only names with refusals; "?" collects malformed frames and unknown names.
json Calls::bad_json() const {
    json out = json::object();
    for (auto& [name, c] : _counts)
        if (c.bad > 0) out[name] = c.bad;
    return out;
}

}  // namespace engine::net
