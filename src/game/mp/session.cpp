/*
 * Runs the network session's clock and connection and hands each frame's work to its subsystems.
 * The constructor makes the transport, then the call table on top of it, then registers the
 * handlers. From there `step` drives everything: it advances `_now`, delivers network events,
 * fires due timers and only then steps lobby, players, props and town. `_active` gates sending and
 * ownership, so with no session the game acts as sole owner of its world. `reset_world` clears
 * what belongs to one world and leaves the connection and the player list in place.
 */
#include "game/mp/session.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/net/enet_transport.h"
#include "game/core/game.h"
#include "game/mp/session_impl.h"

namespace game {

using engine::json;
namespace js = engine::js;

engine::json PlayerEntry::to_json() const {
    return {{"nick", nick},   {"idx", idx},   {"col", col},
            {"ready", ready}, {"ping", ping}, {"ord", ord}};
}

// Reads back what `to_json` writes. The fields are filled before the check is tested, so after a
// false result `out` may hold values that must not be used.
bool PlayerEntry::from_json(const json& j, PlayerEntry& out) {
    if (!j.is_object()) return false;
    mp::ArgCheck c;
    out.nick = c.text(js::get(j, "nick"), Session::NICK_MAX * 4);
    out.idx = int(c.integer(js::get(j, "idx"), 0, 3));
    out.col = int(c.integer(js::get(j, "col"), 0, 7));
    out.ready = c.boolean(js::get(j, "ready"));
    out.ping = int(c.integer(js::get(j, "ping"), 0, 100000));
    out.ord = int(c.integer(js::get(j, "ord"), 0, 1 << 30));
    return c.ok;
}

// The base takes `env.game` before `env` is moved away, and the members after that read `_env`.
// This relies on `_env` being declared ahead of them in the class, as members are initialised in
// that order.
Session::Session(SessionEnv env)
    : Net(env.game),
      _env(std::move(env)),
      _dir_http(_env.dir_timeout_s),
      _beat_http(_env.heartbeat_timeout_s),
      _rng(_env.seed) {
    _transport = _env.make_transport ? _env.make_transport()
                                     : std::make_unique<engine::net::EnetTransport>();
    // The table works on the transport, so the transport must exist first.
    _calls = std::make_unique<engine::net::Calls>(*_transport);
    // Until the handshake admits a peer it is told nothing and may only say hello.
    _calls->set_admission([this](int peer) { return !_is_host || _admitted.count(peer) > 0; },
                          {"rpc_hello"});
    _cfg = norm_cfg(json::object());
    room_manager = "http://127.0.0.1:" + std::to_string(DIR_PORT);
    last_ip = _public_host();
    _register_calls();
    load_profile();
}

Session::~Session() {
    if (_transport) _transport->close();
}

void Session::_register_calls() {
    _add_router_calls();
    _add_connection_calls();
    _add_lobby_calls();
    _add_chat_calls();
    _add_player_calls();
    _add_household_calls();
    _add_town_calls();
    _add_prologue_calls();
}

// Returns false without sending when no session is active, so callers need not test for one.
bool Session::_send(const std::string& name, const json& args, int to) {
    return _active && _calls->send(name, args, to);
}

// Due times count on `_now`, which moves only in `step`. A delay of 0 asked for by a network
// handler fires in that same step, as timers run after the poll.
void Session::_after(double sec, std::function<void()> fn) {
    _timers.push_back({_now + sec, std::move(fn)});
}

void Session::step(double dt) {
    // Written as a negation so that NaN fails it too. A negative step or one above an hour counts
    // as no time at all.
    if (!(dt >= 0.0) || dt > 3600.0) dt = 0.0;
    _now += dt;
    _poll_transport();
    // Timers due now; one may add more.
    for (size_t i = 0; i < _timers.size();) {
        if (_timers[i].due <= _now) {
            // The function is moved out and its entry erased before the call: it may add timers,
            // and a growing list would move the entry while it runs. `i` stays put, because the
            // next timer has slid into this place.
            auto fn = std::move(_timers[i].fn);
            _timers.erase(_timers.begin() + long(i));
            fn();
        } else {
            ++i;
        }
    }
    _watchdog(dt);
    _step_directory(dt);
    if (_active && _is_host) {
        _step_countdown(dt);
        _step_ping(dt);
    }
    // `mp()` is asked anew for each part, since a network handler or a timer earlier in the step
    // may have ended the game.
    if (mp()) ++_net_steps;
    if (mp()) _step_players(dt);
    if (mp() && !_dedicated) {
        _stats_acc += dt;
        if (_stats_acc >= 3.0) {
            _stats_acc = 0.0;
            push_stats();
        }
    }
    _step_props(dt);
    if (mp()) {
        _step_household(dt);  // the paint batch, the prologue, the clock, fire, elevator
        _step_town(dt);       // the customer, the town's records and its events
    }
}

void Session::_poll_transport() {
    if (!_transport->is_open() && !_active) return;
    // Events are collected in a list of our own, so a handler that closes the transport does not
    // disturb the loop.
    std::vector<engine::net::TransportEvent> evs;
    _transport->poll(evs);
    using K = engine::net::TransportEvent::Kind;
    for (auto& e : evs) {
        switch (e.kind) {
            case K::connected:
                _on_connected(e.peer);
                break;
            case K::failed:
                _on_failed();
                break;
            case K::lost:
                _on_lost();
                break;
            case K::peer_connected:
                break;  // the handshake admits it
            case K::peer_disconnected:
                _departure(e.peer);
                break;
            case K::data:
                _calls->receive(e.peer, e.data);
                break;
        }
        if (!_active) break;  // a handler left: the rest belongs to the old connection
    }
}

// Without a session, or without a prop, the answer is yes, which sends callers down the local
// path.
bool Session::owns(const PropLike* prop) const {
    if (!_active || !prop) return true;
    return prop->net_owner == _my_id;
}

void Session::reset_world() {
    Net::reset_world();
    _in_game = false;
    // Action names start again at 1 in the new world, as the counter is raised before use.
    _action_counter = 0;
    _pending_spawn.reset();
    _prop_queue.clear();
    _puppet_queue.clear();
    _claims.clear();
    _told_gone.clear();
    _spawn_counter = 0;
    _mp_steps = 0;
    _pst_acc = 0.0;
    _paint_log.clear();
    _snap_entries = -1;
    _snap_paint_lists = 0;
    _avatars.clear();  // the scene that held them goes
    _net_steps = 0;
    _paint_queue.clear();
    _paint_acc = _mgr_acc = _fire_acc = _fire_repeat = 0.0;
    _fire_quiet = false;
    _elev_sig.clear();
    _ext_budget.clear();
    _cust_acc = _cust_repeat = _town_acc = _pro_acc = 0.0;
    _cust_hidden_sent = false;
    _pro_last = nullptr;
    _pro_same = 0.0;
    _town_queue.clear();
    _town_sent.clear();
    _town_texts_sent.clear();
    _town_msgs = 0;
}

// The factor is a neutral 1 until a run is set.
double Session::diff_k(const std::string& kind) const {
    if (!_active || !_run.is_object() || _run.empty()) return 1.0;
    return mp::diff_factor(js::str(_run, "diff", "normal"), kind);
}

// A day of 20 minutes is 1200 s, times the "time" factor of the difficulty. A length of zero or
// less gives 1e9 s, some 31 years, so the day in effect never ends.
double Session::day_secs() const {
    if (!_active || !_run.is_object() || _run.empty()) return DAY_SECS;
    const double day = js::num(_run, "day", 20.0);
    if (day <= 0.0) return 1e9;
    return day * 60.0 * diff_k("time");
}

// Hands over the error and empties it in one go, so it is reported once.
std::string Session::take_last_error() {
    return std::exchange(last_error, std::string());
}

std::string Session::last_room_name() const {
    return js::str(last_session, "room");
}

void Session::leave_session() {
    last_session = json::object();
    save_cfg();
    leave(true);
}

void Session::show_mp() {
    if (_scene) _scene->show_mp(last_error);
}

std::vector<glm::vec4> Session::colors() const {
    std::vector<glm::vec4> out;
    for (const char* c : mp::COLORS) out.push_back(mp::hex(c));
    return out;
}

// Joins two reports into one object; on a shared key the players' part wins.
json Session::dump() const {
    json out = _room_dump();
    out.update(_players_dump());
    return out;
}

json Session::_room_dump() const {
    json players = json::object();
    // JSON object keys must be text, hence the conversion of the peer id.
    for (auto& [id, p] : _players) players[std::to_string(id)] = p.to_json();
    json chat = json::array();
    for (auto& e : _chat) chat.push_back(e);
    json ghosts = json::array();
    for (auto& [tok, g] : _ghosts)
        ghosts.push_back({{"nick", js::str(g, "nick")}, {"age", _now - js::num(g, "t")}});
    // The order of the tests matters: a dedicated session reports "dedicated" even if it is also
    // the host. The status works alike: a join under way, with `_join_wait` at 0 or more, is
    // reported ahead of "connected".
    return {{"role", !_active     ? "offline"
                     : _dedicated ? "dedicated"
                     : _is_host   ? "host"
                                  : "client"},
            {"active", _active},
            {"my_id", _my_id},
            {"owner_id", _owner},
            {"in_game", _in_game},
            {"started", _started},
            {"nick", nick},
            {"port", _is_host && _transport->port() ? int(_transport->port()) : port},
            {"status", _join_wait >= 0.0 ? "joining"
                       : _active         ? "connected"
                                         : "offline"},
            {"last_error", last_error},
            {"kick_code", kick_code},
            {"room",
             {{"name", current_room_name},
              {"countdown", _countdown},
              {"locked", _room_locked},
              {"listen", _listen_host}}},
            {"cfg", _cfg},
            {"run", _run},
            {"day_secs", day_secs()},
            {"players", players},
            {"chat", chat},
            {"rooms", _rooms},
            {"room_error", _room_error},
            {"dir_ping", dir_ping},
            {"ghosts", ghosts},
            {"snapshot", snapshot_dump()},
            {"paint_log", _paint_log.size()}};
}

}  // namespace game
