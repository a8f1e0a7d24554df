// The room: its players table and settings, the lobby requests with the owner's rules, the
// start countdown, the start of play with the run, the restart for everybody and the run's
// factors.
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "game/core/fmt.h"
#include "game/core/game.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"
#include "game/npc/town_sim.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;
namespace js = engine::js;

namespace {

// One room setting. A value from outside only selects an entry of `values`, so what gets stored is
// the table's own copy and never the input itself.
struct Option {
    const char* key;
    json values;  // in stepping order
    json def;
};

// Built on first use and unchanged afterwards, so the pointers that option() hands out stay valid.
// A day of 0 is a real choice, which cfg_desc words as no limit.
const std::vector<Option>& options() {
    static const std::vector<Option> OPTS = {
        {"prologue", {true, false}, true},
        {"day", {15, 20, 30, 40, 0}, 20},
        {"diff", {"easy", "normal", "hard"}, "normal"},
        {"color", {"default", "random", "peach", "mint", "sky", "lemon"}, "default"},
        {"ff", {"off", "push", "full"}, "full"},
        {"town", {"calm", "medium", "aggressive"}, "medium"},
        {"fines", {true, false}, true},
        {"late", {true, false}, true},
        {"max", {2, 3, 4}, 4},
        {"bag", {false, true}, false},
    };
    return OPTS;
}

const Option* option(const std::string& key) {
    for (const Option& o : options())
        if (key == o.key) return &o;
    return nullptr;
}

// Start positions by player idx modulo 4, so the first four players don't stand inside one
// another.
constexpr glm::vec3 OFFSETS[] = {{0, 0, 0}, {0.9f, 0, 0.3f}, {-0.9f, 0, 0.3f}, {1.8f, 0, 0.6f}};
constexpr const char* ORDER_COLOURS[] = {"peach", "mint", "sky", "lemon"};
constexpr const char* DECOY_COLOURS[] = {"pink", "swamp"};

}  // namespace

// Gives the position of `value` in the setting's list, or -1 for an unknown key or a value not in
// it.
int Session::opt_index(const std::string& key, const json& value) {
    const Option* o = option(key);
    if (!o) return -1;
    for (size_t i = 0; i < o->values.size(); ++i) {
        const json& v = o->values[i];
        if (v.is_number_integer()) {
            // A JSON number may arrive as a double, so integers match after truncation: 30.0 and
            // 30.9 both select 30. NaN and infinity match nothing.
            if (value.is_number() && std::isfinite(value.get<double>()) &&
                std::trunc(value.get<double>()) == v.get<double>())
                return int(i);
        } else if (v.type() == value.type() && v == value) {
            // The types have to agree too, so neither 1 nor "true" passes for the boolean true.
            return int(i);
        }
    }
    return -1;
}

// Builds a complete record: each key of the table is present, unknown keys are dropped and bad
// values fall back to the default. {"day": 25, "ff": "off"} gives day 20 and ff "off"; anything
// but an object gives all defaults.
json Session::norm_cfg(const json& record) {
    json out = json::object();
    for (const Option& o : options()) {
        out[o.key] = o.def;
        if (!record.is_object() || !record.contains(o.key)) continue;
        int i = opt_index(o.key, record[o.key]);
        if (i >= 0) out[o.key] = o.values[size_t(i)];
    }
    return out;
}

// The shared bag and the ban on fights are mentioned only when set, so the default settings read
// "обычная, 20 мин, с прологом".
std::string Session::cfg_desc(const json& cfg) {
    const std::string diff = js::str(cfg, "diff", "normal");
    std::vector<std::string> parts;
    parts.push_back(diff == "easy"     ? "лёгкая"
                    : diff == "normal" ? "обычная"
                    : diff == "hard"   ? "сложная"
                                       : "");
    const long long day = js::integer(cfg, "day", 20);
    parts.push_back(day > 0 ? fmt("%lld мин", day) : "без лимита");
    parts.push_back(js::boolean(cfg, "prologue", true) ? "с прологом" : "без пролога");
    if (js::boolean(cfg, "bag", false)) parts.push_back("общая сумка");
    if (js::str(cfg, "ff", "full") == "off") parts.push_back("без драк");
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out;
}

// Handlers return false for malformed arguments only. A well-formed request that the rules refuse
// still returns true and changes nothing.
void Session::_add_lobby_calls() {
    const Mode to_host{Mode::From::any, Mode::Delivery::reliable, Mode::To::host};
    const Mode host_all{Mode::From::host, Mode::Delivery::reliable, Mode::To::all};
    _calls->add("rpc_req", to_host, [this](int s, const json& a) {
        mp::ArgCheck c;
        std::string action = c.text(c.at(a, 0), 32);
        if (!c.ok) return false;
        return _handle_req(s, action, c.at(a, 1));
    });
    _calls->add("rpc_players", host_all,
                [this](int s, const json& a) { return _rpc_players(s, a); });
    _calls->add("rpc_begin", host_all, [this](int, const json& a) {
        // The host has already begun play in _start_all and must not overwrite its own run or
        // clock.
        if (_is_host) return true;
        mp::ArgCheck c;
        double clock = c.real(c.at(a, 0), 0.0, 1e9);
        const json& run = c.record(c.at(a, 1), true);
        if (!c.ok) return false;
        // Set before _begin_play, which reads the order colours from it. The snapshot is requested
        // last, once play has begun here.
        _run = run;
        _begin_play(clock);
        _send("rpc_need_snapshot", json::array());
        return true;
    });
    _calls->add("rpc_restart", host_all, [this](int, const json&) {
        // _begin_play does nothing while _in_game is set, so without this reset the next start
        // would be ignored.
        _in_game = _started = false;
        _free_avatars();
        if (_scene) _scene->reload();
        return true;
    });
}

bool Session::is_owner() const {
    return _active && _owner == _my_id;
}

// Clamped again to 2..4, so the limit holds whatever the record contains.
int Session::max_players() const {
    return int(std::clamp<long long>(js::integer(_cfg, "max", 4), 2, 4));
}

// Uses find, as operator[] would add an empty row to the table for an unknown peer.
std::string Session::nick_of(int peer) const {
    auto it = _players.find(peer);
    return it == _players.end() ? "?" : it->second.nick;
}

// The host passes its own requests through the same _handle_req under its own id, so the owner's
// rules apply to it like to anybody else.
void Session::req(const std::string& action, const json& arg) {
    if (!_active) return;
    if (_is_host)
        _handle_req(_my_id, action, arg);
    else
        _send("rpc_req", json::array({action, arg}));
}

// Sends the personal counters to the host, which keeps them in _pdata under "st". A dedicated
// server has no player and so nothing to report.
void Session::push_stats() {
    if (!mp() || _dedicated) return;
    json st = json::object();
    for (const char* k : mp::PERSONAL) st[k] = _game.stats.get(k);
    req("st", st);
}

// A remote owner's request is checked again by the host, which also requires a started game. On
// the host the restart runs directly, without that condition.
void Session::again() {
    if (!is_owner()) return;
    if (_is_host)
        restart_all();
    else
        req("again");
}

// Broadcasts the whole table with the room's settings, so a change made on the host reaches
// clients only once this runs. The password stays here; clients learn just whether there is one.
void Session::_players_message() {
    if (!_is_host || !_active) return;
    _room_locked = !_password.empty();
    _listen_host = !_dedicated;
    json players = json::object();
    for (auto& [id, p] : _players) players[std::to_string(id)] = p.to_json();
    json meta = {{"owner", _owner},        {"cfg", _cfg},
                 {"cd", _countdown},       {"locked", _room_locked},
                 {"listen", _listen_host}, {"started", _started}};
    _send("rpc_players", json::array({players, meta}));
    _sync_avatars();
    players_changed.emit();
    lobby_changed.emit();
}

// Parses everything into locals and assigns the members only after the last check, so a bad
// message leaves the previous table whole.
bool Session::_rpc_players(int, const json& a) {
    if (_is_host) return true;
    mp::ArgCheck c;
    const json& table = c.record(c.at(a, 0));
    const json& meta = c.record(c.at(a, 1), true);
    if (!c.ok || table.size() > 8) return false;
    std::map<int, PlayerEntry> players;
    for (auto& [k, v] : table.items()) {
        char* end = nullptr;
        long id = std::strtol(k.c_str(), &end, 10);
        PlayerEntry e;
        // The entire key must be a number: "12x" stops at the x and refuses the whole message, not
        // just that row.
        if (k.empty() || *end || id < 1 || id > (1 << 20) || !PlayerEntry::from_json(v, e))
            return false;
        players[int(id)] = e;
    }
    // An empty meta keeps the current values. In a filled one a missing key takes its default
    // instead: owner 1, no countdown, unlocked, listen host.
    int owner = _owner;
    double cd = _countdown;
    json cfg = _cfg;
    bool locked = _room_locked, listen = _listen_host;
    if (!meta.empty()) {
        owner = js::has(meta, "owner") ? int(c.integer(js::get(meta, "owner"), 0, 1 << 20)) : 1;
        cd = js::has(meta, "cd") ? c.real(js::get(meta, "cd"), -1.0, 60.0) : -1.0;
        // Normalised again on this side, so _cfg holds only values from the table here as well.
        if (js::get(meta, "cfg").is_object()) cfg = norm_cfg(meta["cfg"]);
        locked = js::has(meta, "locked") ? c.boolean(js::get(meta, "locked")) : false;
        listen = js::has(meta, "listen") ? c.boolean(js::get(meta, "listen")) : true;
        if (!c.ok) return false;
    }
    const double before = _countdown;
    _players = std::move(players);
    _owner = owner;
    _countdown = cd;
    _cfg = cfg;
    _room_locked = locked;
    _listen_host = listen;
    _join_wait = -1.0;
    // Clicks once per whole second. Going from 3.0 to 2.9 is silent, as both round up to 3; going
    // from 3.0 to 2.0 clicks, and so does the jump from -1 to a new countdown.
    if (cd >= 0.0 && std::ceil(cd) != std::ceil(before) && _scene) _scene->play_ui("uiClick");
    _sync_avatars();
    players_changed.emit();
    lobby_changed.emit();
    return true;
}

// Applies one request on the host. `s` is the sender, and its rights follow from comparing it with
// _owner, never from the arguments. Peers without a row in the table are ignored.
bool Session::_handle_req(int s, const std::string& action, const json& arg) {
    if (!_is_host || !_players.count(s)) return true;
    const bool owner = s == _owner;
    mp::ArgCheck c;
    if (action == "st") {
        json clean;
        if (!_check_stats(arg, clean)) return false;
        _pdata[s]["st"] = clean;
    } else if (action == "ready") {
        bool r = c.boolean(arg);
        if (!c.ok) return false;
        if (_started) return true;
        _players[s].ready = r;
        // Withdrawing readiness stops a running countdown. The false leaves the broadcast to the
        // next line, so the table goes out once.
        if (!r) _cancel_countdown(false);
        _players_message();
    } else if (action == "color") {
        long long col = c.integer(arg, -1000, 1000);
        if (!c.ok) return false;
        if (col < 0 || col > 7) return true;
        // Body colours 0..7 are unique in the room; a taken one is ignored and the sender keeps
        // its own.
        for (auto& [id, p] : _players)
            if (id != s && p.col == col) return true;
        _players[s].col = int(col);
        _players_message();
    } else if (action == "cfg") {
        const json& rec = c.record(arg);
        if (!c.ok) return false;
        if (!owner || _started) return true;
        // Starts from the current settings, unlike norm_cfg, so absent or invalid keys stay as
        // they are. Working on a copy lets an unchanged result end without a broadcast or lost
        // readiness.
        json next = _cfg;
        for (const Option& o : options()) {
            if (!rec.contains(o.key)) continue;
            int i = opt_index(o.key, rec[o.key]);
            if (i >= 0) next[o.key] = o.values[size_t(i)];
        }
        // The limit can't drop below the people present: with 3 players a requested 2 becomes 3.
        // get<int> throws on a missing value, so _cfg must be a full record such as norm_cfg
        // builds.
        if (next["max"].get<int>() < int(_players.size()))
            next["max"] = std::min<int>(int(_players.size()), 4);
        if (next == _cfg) return true;
        _cfg = next;
        // The others agreed to the old settings, so they have to confirm again; the owner's flag
        // is kept.
        for (auto& [id, p] : _players)
            if (id != _owner) p.ready = false;
        _cancel_countdown(false);
        if (!_dedicated) save_cfg();
        _players_message();
    } else if (action == "pass") {
        std::string text = c.text(arg, 256);
        if (!c.ok) return false;
        if (!owner) return true;
        // Trimmed before cutting, so a password of spaces becomes empty and unlocks the room.
        _password = mp::cut_chars(mp::trim(text), NICK_MAX);
        system_message(_password.empty() ? "🔓 Пароль снят" : "🔒 Комната закрыта паролем");
        _players_message();
    } else if (action == "start") {
        // A second start during the countdown is ignored, otherwise it would set the clock back to
        // the full time.
        if (!owner || _started || _countdown >= 0.0) return true;
        std::string names;
        // The owner is exempt, since asking to start counts as being ready.
        for (auto& [id, p] : _players)
            if (id != _owner && !p.ready) names += (names.empty() ? "" : ", ") + p.nick;
        if (!names.empty()) {
            system_message("Не все готовы: " + names);
            return true;
        }
        _countdown = COUNTDOWN;
        system_message(fmt("Старт через %d…", int(COUNTDOWN)));
        _players_message();
    } else if (action == "cancel") {
        if (owner) _cancel_countdown(true);
    } else if (action == "kick" || action == "ban") {
        long long t = c.integer(arg, 0, 1 << 20);
        if (!c.ok) return false;
        // Owners can't remove themselves, and peer 1 is the host's own player unless the server is
        // dedicated.
        if (!owner || t == s || !_players.count(int(t)) || (!_dedicated && t == 1)) return true;
        const std::string who = _players[int(t)].nick;
        if (action == "ban") {
            _bans.push_back({_tokens[int(t)], _addresses[int(t)]});
            system_message(who + " забанен до конца сессии");
            _refuse(int(t), "Тебя забанили в этой комнате");
        } else {
            system_message(who + " выгнан из комнаты");
            _refuse(int(t), "Владелец комнаты тебя выгнал");
        }
    } else if (action == "owner") {
        long long t = c.integer(arg, 0, 1 << 20);
        if (!c.ok) return false;
        // Ownership can be handed over on a dedicated server only; elsewhere the request has no
        // effect.
        if (!owner || !_dedicated || !_players.count(int(t))) return true;
        _owner = int(t);
        _players[_owner].ready = true;
        system_message("👑 Теперь владелец комнаты — " + _players[_owner].nick);
        _players_message();
    } else if (action == "again") {
        if (owner && _started) restart_all();
    }
    return true;
}

// A negative _countdown means none is running. `by_request` also sends the table; the callers that
// pass false send it themselves right after.
void Session::_cancel_countdown(bool by_request) {
    if (_countdown < 0.0) return;
    _countdown = -1.0;
    system_message("Отсчёт отменён");
    if (by_request) _players_message();
}

void Session::_step_countdown(double dt) {
    if (_countdown < 0.0) return;
    const double secs = std::ceil(_countdown);
    _countdown -= dt;
    if (_countdown <= 0.0) {
        _countdown = -1.0;
        _start_all();
    } else if (std::ceil(_countdown) != secs) {
        _players_message();
    }
}

// Refreshes pings about every two seconds and sends the table only if one of them changed. The
// host's own row is skipped, as it has no connection to measure.
void Session::_step_ping(double dt) {
    _ping_acc += dt;
    if (_ping_acc < 2.0) return;
    _ping_acc = 0.0;
    bool changed = false;
    for (auto& [id, p] : _players) {
        if (id == 1 && !_dedicated) continue;
        int ping = _transport->ping_ms(id);
        if (ping != p.ping) p.ping = ping, changed = true;
    }
    if (changed) _players_message();
}

// Turns the settings into the run's concrete factors. A random colour is drawn here, once and on
// the host, and then travels inside the run so that everybody gets the same order.
json Session::_resolve_run() {
    json run = _cfg;
    std::string colour = _game.order.color.empty() ? "sky" : _game.order.color;
    std::string wrong = _game.order.wrong.empty() ? "swamp" : _game.order.wrong;
    const std::string pick = js::str(_cfg, "color", "default");
    if (pick == "random") {
        colour = ORDER_COLOURS[_rng.range_int(0, 3)];
        wrong = DECOY_COLOURS[_rng.range_int(0, 1)];
    } else if (pick != "default") {
        colour = pick;
    }
    // The decoy must differ from the ordered colour, or the two couldn't be told apart.
    if (wrong == colour) wrong = colour == "swamp" ? "pink" : "swamp";
    run["color_id"] = colour;
    run["wrong_id"] = wrong;
    return run;
}

// _started goes first so that the broadcast table already carries it, and _run is resolved before
// _begin_play reads it. Clients follow on rpc_begin with the same clock and run.
void Session::_start_all() {
    if (_started) return;
    _started = true;
    _countdown = -1.0;
    _run = _resolve_run();
    _players_message();
    _begin_play(_game.time);
    _send("rpc_begin", json::array({_game.time, _run}));
}

// Common to host and clients; a repeated call does nothing. _run must be filled beforehand.
void Session::_begin_play(double host_clock) {
    if (_in_game) return;
    if (!_is_host) _game.time = host_clock;
    if (js::has(_run, "color_id")) {
        _game.order.color = js::str(_run, "color_id", _game.order.color);
        _game.order.wrong = js::str(_run, "wrong_id", _game.order.wrong);
    }
    // Town rules are set on the host alone.
    if (_is_host)
        if (auto* town = _game.get<TownSim>(Slot::town))
            town->set_rules(js::str(_run, "town", "medium"), js::boolean(_run, "fines", true));
    if (_scene) _scene->start_net_game();
    _in_game = true;
    _props_begin_play();
    make_overlays();
    auto me = _players.find(_my_id);
    // Without a row of our own the first position is used.
    const int idx = me == _players.end() ? 0 : me->second.idx;
    if (_scene && !_dedicated) _scene->move_player(OFFSETS[size_t(idx) % 4]);
    _players_begun();
}

// Returns everybody to the lobby with the room, its players and settings kept. Inventories, stats,
// the shared bag and pending restores are emptied so nothing carries over into the next run.
void Session::restart_all() {
    if (!_is_host || !_active) return;
    for (auto& [id, p] : _players) p.ready = id == _owner;
    _countdown = -1.0;
    _ghosts.clear();
    _pending_restores.clear();
    for (auto& [id, d] : _pdata) d = {{"inv", json::array()}, {"st", json::object()}};
    _shared_bag = json::array();
    _bag_history.clear();
    // Cleared before the broadcast, so clients receive a table that is open for ready and settings
    // requests again.
    _started = false;
    _players_message();
    _send("rpc_restart", json::array());
    _in_game = false;
    _free_avatars();
    if (_scene) _scene->reload();
}

// Prefers the wished colour, then the lowest free one: with 0 and 3 taken, a wish for 3 gives 1.
// If all eight are taken it returns 0, which is then shared.
int Session::_free_colour(int wished) const {
    auto taken = [&](int c) {
        for (auto& [id, p] : _players)
            if (p.col == c) return true;
        return false;
    };
    if (wished >= 0 && wished <= 7 && !taken(wished)) return wished;
    for (int c = 0; c < 8; ++c)
        if (!taken(c)) return c;
    return 0;
}

// The lowest `ord` wins; an empty table leaves owner 0, which means nobody. The table isn't sent
// from here.
void Session::_pick_owner() {
    int best = 0, ord = 1 << 30;
    for (auto& [id, p] : _players)
        if (p.ord < ord) best = id, ord = p.ord;
    _owner = best;
    if (best) {
        _players[best].ready = true;
        system_message("👑 Теперь владелец комнаты — " + _players[best].nick);
    }
}

json Session::cfg_values(const std::string& key) const {
    const Option* o = option(key);
    return o ? o->values : json::array();
}

}  // namespace game
