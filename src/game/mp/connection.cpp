// Hosting, joining and leaving; the handshake with its refusals, the welcome, departures with
// their ghosts, the restore of a returning player and the join watchdog.
#include <cstdio>

#include "engine/core/log.h"
#include "game/core/fmt.h"
#include "game/core/game.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"
#include "game/npc/town_sim.h"
#include "game/player/inventory.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;
namespace js = engine::js;

namespace {

// True for exactly 24 lower-case hexadecimal digits. _rpc_hello treats anything else as no token,
// and such a player leaves no ghost behind.
bool is_token(const std::string& t) {
    if (t.size() != 24) return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

constexpr const char* MSG_OTHER_BUILD =
    "Другая версия игры — обновитесь до той же версии, что у хоста";
constexpr const char* MSG_BANNED = "Тебя забанили в этой комнате";
constexpr const char* MSG_LATE = "Игра уже идёт — владелец закрыл вход";
constexpr const char* MSG_BACK = "🔄 Ты вернулся в игру — вещи и счёт на месте";

}  // namespace

void Session::_add_connection_calls() {
    const Mode to_host{Mode::From::any, Mode::Delivery::reliable, Mode::To::host};
    const Mode host_one{Mode::From::host, Mode::Delivery::reliable, Mode::To::one};
    _calls->add("rpc_hello", to_host, [this](int s, const json& a) { return _rpc_hello(s, a); });
    _calls->add("rpc_kick", host_one, [this](int s, const json& a) { return _rpc_kick(s, a); });
    _calls->add("rpc_welcome", host_one,
                [this](int s, const json& a) { return _rpc_welcome(s, a); });
    _calls->add("rpc_restore", host_one,
                [this](int s, const json& a) { return _rpc_restore(s, a); });
}

// Opens the room with this side as peer 1. An out-of-range port falls back to PORT, while 0 passes
// through, so the port is read back from the transport below. On failure last_error holds the text
// and the transport's code is returned; 0 means success.
int Session::host_game(int p, bool as_dedicated) {
    leave(false);
    if (p < 0 || p > 65535) p = PORT;
    // The room's size is the handshake's to tell; the link has room to spare. A player's
    // goodbye is one datagram: lost, the host holds the old link until it times out, and a
    // player straight back would find no free link in a full room. A latecomer to a full room
    // hears that it is full.
    int code = _transport->host(uint16_t(p), 2 * MAX_PLAYERS);
    if (code != 0) {
        last_error = fmt("Не удалось открыть порт %d (код %d)", p, code);
        return code;
    }
    _calls->reset();
    port = _transport->port();
    _active = _is_host = true;
    _dedicated = as_dedicated;
    _my_id = 1;
    _started = false;
    _in_game = false;
    _players.clear();
    _admitted.clear();
    if (!as_dedicated) _players[1] = PlayerEntry{nick, 0, 0, true, 0, 0};
    // Has to come before the host's own entries are filled in: it empties _tokens and _pdata, and
    // entry 1 would be lost.
    _reset_room();
    // Owner 0 means nobody yet: the first player admitted by _rpc_hello takes the room.
    _owner = as_dedicated ? 0 : 1;
    _listen_host = !as_dedicated;
    if (!as_dedicated) {
        _tokens[1] = _token;
        _pdata[1] = json::object();
        _admitted.insert(1);
    }
    save_cfg();
    players_changed.emit();
    return 0;
}

// Forgets what belonged to the room's previous players. _departure runs it too when a dedicated
// server empties, and there the settings start afresh as well; a listening host keeps its own.
void Session::_reset_room() {
    _bans.clear();
    _ghosts.clear();
    _pending_restores.clear();
    _tokens.clear();
    _addresses.clear();
    _pdata.clear();
    _password.clear();
    _countdown = -1.0;
    _join_counter = 0;
    _shared_bag = json::array();
    _bag_history.clear();
    if (_dedicated) {
        _cfg = norm_cfg(json::object());
        _owner = 0;
    }
}

// Only starts the connection, so 0 means that the attempt is under way. It goes on in
// _on_connected, and ends in _rpc_welcome, _rpc_kick, _on_failed or _watchdog. Port 0 is replaced
// here, unlike in host_game.
int Session::join_game(const std::string& ip, int p) {
    leave(false);
    if (p <= 0 || p > 65535) p = PORT;
    int code = _transport->connect(ip, uint16_t(p));
    if (code != 0) {
        last_error = fmt("Не удалось подключиться (код %d)", code);
        return code;
    }
    _calls->reset();
    last_ip = ip;
    port = p;
    _active = true;
    _is_host = false;
    _players.clear();
    kick_code.clear();
    save_cfg();
    // Starts the watchdog's count. leave() above has set it to -1, which is off, so this has to
    // follow it.
    _join_wait = 0.0;
    status_changed.emit(fmt("Подключение к %s:%d…", ip.c_str(), p));
    return 0;
}

// Returns to the offline state; host_game and join_game both begin with it. The scene is rebuilt
// only if a session was open and reload is asked for, and was_open is read first because _active
// is cleared below.
void Session::leave(bool reload) {
    const bool was_open = _active;
    if (!_is_host) {
        // A client's copy of the shared bag and its number belong to the room it leaves: kept,
        // a returning player's first backpack (empty after the reload) read as a change
        // against the old bag, and emptied it for everybody.
        _bag_version = 0;
        _shared_bag = json::array();
    }
    _transport->close();
    _active = _is_host = _dedicated = _in_game = _started = false;
    _my_id = 1;
    _players.clear();
    _admitted.clear();
    _owner = 1;
    _countdown = -1.0;
    _run = json::object();
    _room_locked = false;
    _chat.clear();
    _join_wait = -1.0;
    _timers.clear();
    _free_avatars();
    if (was_open && reload && _scene) _scene->reload();
}

// The order is the one _rpc_hello reads: nick, build, token, password.
void Session::_on_connected(int id) {
    if (_is_host) return;
    _my_id = id;
    _send("rpc_hello", json::array({nick, VERSION, _token, join_pass}));
}

void Session::_on_failed() {
    last_error = "Хост не отвечает";
    leave(false);
    status_changed.emit(last_error);
    if (_scene) _scene->show_mp(last_error);
}

void Session::_on_lost() {
    last_error = "Связь с хостом потеряна";
    const bool playing = mp();
    if (playing && last_session.is_object() && !last_session.empty()) {
        // This flag is what makes can_reconnect true once leave() has closed the session.
        last_session["lost"] = true;
        save_cfg();
        last_error += " — можно вернуться в игру, вещи и счёт сохранятся несколько минут";
    }
    leave(true);
    status_changed.emit(last_error);
}

// Gives up on a join that brings no player list. _join_wait below zero means that no join is
// watched; a filled list, a closed session or hosting ends the watch, and JOIN_WAIT seconds
// without any of them end the attempt.
void Session::_watchdog(double dt) {
    if (_join_wait < 0.0) return;
    if (!_active || _is_host || !_players.empty()) {
        _join_wait = -1.0;
        return;
    }
    _join_wait += dt;
    if (_join_wait < JOIN_WAIT) return;
    // The part of VERSION after its last '-' is shown. Without a '-' rfind gives npos, npos + 1
    // wraps to 0 and the whole string is shown.
    std::string v = VERSION;
    if (_transport->is_connected())
        last_error =
            fmt("Сервер не принял подключение — скорее всего, на нём старая версия игры "
                "(нужна %s)",
                v.substr(v.rfind('-') + 1).c_str());
    else
        last_error =
            fmt("Сервер не отвечает (порт %d закрыт, сервер выключен или блокирует UDP)", port);
    leave(false);
    status_changed.emit(last_error);
}

// Only the two password codes become text here; any other reason is passed through as the finished
// message.
std::string Session::kick_text(const std::string& code) {
    if (code == "need_pass") return "🔒 В комнате пароль — введите его";
    if (code == "bad_pass") return "Неверный пароль";
    return code;
}

// Numbers a nick until nobody but self has it: with Ann and Ann 2 in the room, a third Ann becomes
// Ann 3. A nick that is empty after trimming takes the default name before the test.
std::string Session::_unique_nick(const std::string& wished, int self) const {
    std::string base = mp::cut_chars(mp::trim(wished), NICK_MAX);
    if (base.empty()) base = "Бомж";
    auto taken = [&](const std::string& n) {
        for (auto& [id, p] : _players)
            if (id != self && p.nick == n) return true;
        return false;
    };
    std::string out = base;
    for (int k = 2; taken(out); ++k) out = base + " " + std::to_string(k);
    return out;
}

// Decides on a newcomer in a fixed order: build, ban, older link with the same token, ghost,
// password, free place, late entry. A refusal sends one reason and still returns true, since false
// is kept for malformed arguments. Until all tests are passed the peer has a link but no entry in
// _players.
bool Session::_rpc_hello(int n, const json& a) {
    if (!_is_host) return true;
    mp::ArgCheck c;
    std::string wished = c.text(c.at(a, 0), 256);
    std::string build = c.text(c.at(a, 1), 128);
    std::string token = c.opt_text(c.at(a, 2), 64);
    std::string pass = c.opt_text(c.at(a, 3), 256);
    if (!c.ok) return false;
    if (!is_token(token)) token.clear();  // counts as none
    if (_admitted.count(n)) return true;  // a second hello changes nothing

    if (build != VERSION) return _refuse(n, MSG_OTHER_BUILD), true;
    const std::string addr = _transport->address(n);
    for (auto& [btok, bip] : _bans)
        if ((!token.empty() && btok == token) || (!bip.empty() && bip == addr))
            return _refuse(n, MSG_BANNED), true;
    // A player who returns before the old link has timed out is still in the room. The old entry
    // departs first, which also writes the ghost that the lookup below finds. The ids are
    // collected beforehand because _departure erases from _tokens. Entry 1, the host's own, is
    // never replaced.
    if (!token.empty()) {
        std::vector<int> dups;
        for (auto& [id, t] : _tokens)
            if (id != n && id != 1 && t == token && _admitted.count(id)) dups.push_back(id);
        for (int d : dups) {
            _departure(d);
            _transport->drop(d, true);
        }
    }
    json ghost;
    // A ghost counts only in a started game and for less than GHOST_TTL after the departure. It
    // excuses the player from the password and from closed late entry, but not from a ban or a
    // full room.
    if (_started && !token.empty()) {
        auto it = _ghosts.find(token);
        if (it != _ghosts.end() && _now - js::num(it->second, "t") < GHOST_TTL) ghost = it->second;
    }
    const bool has_ghost = !ghost.is_null();
    if (!_password.empty() && pass != _password && !has_ghost)
        return _refuse(n, pass.empty() ? "need_pass" : "bad_pass"), true;
    if (int(_players.size()) >= max_players())
        return _refuse(n, fmt("Комната заполнена (максимум %d)", max_players())), true;
    if (_started && !js::boolean(_cfg, "late", true) && !has_ghost)
        return _refuse(n, MSG_LATE), true;

    // Takes the lowest free index: with 0, 1 and 3 in use the loop stops at 2. The break skips the
    // ++idx, so idx stays on the free one.
    int idx = 0;
    for (bool taken = true; taken; ++idx) {
        taken = false;
        for (auto& [id, p] : _players) taken = taken || p.idx == idx;
        if (!taken) break;
    }
    PlayerEntry e;
    e.nick = _unique_nick(has_ghost ? js::str(ghost, "nick") : wished, n);
    e.idx = idx;
    e.col = _free_colour(has_ghost ? int(js::integer(ghost, "col", -1)) : -1);
    e.ord = ++_join_counter;
    _players[n] = e;
    _admitted.insert(n);
    _tokens[n] = token;
    _addresses[n] = addr;
    _pdata[n] = json::object();
    if (_owner == 0 || !_players.count(_owner)) {
        _owner = n;
        _players[n].ready = true;
    }
    if (has_ghost) {
        _pending_restores[n] = ghost;
        _ghosts.erase(token);
        // Copied to the live data at once: should the player leave again before the restore,
        // _departure builds the next ghost from here and the belongings are kept.
        _pdata[n] = {{"inv", js::arr(ghost, "inv")}, {"st", js::obj(ghost, "st")}};
    }
    _cancel_countdown(false);
    _players_message();
    system_message(fmt(has_ghost ? "%s вернулся" : "%s зашёл", e.nick.c_str()));
    _send("rpc_welcome", json::array({_started, _game.time, _run}), n);
    return true;
}

// The drop waits 1 s so that the reason has time to arrive before the link closes. By then the
// peer may have left by itself or this side may have stopped hosting, hence the two tests.
void Session::_refuse(int peer, const std::string& reason) {
    _send("rpc_kick", json::array({reason}), peer);
    _after(1.0, [this, peer] {
        if (!_is_host) return;
        auto ps = _transport->peers();
        if (std::find(ps.begin(), ps.end(), peer) != ps.end()) _transport->drop(peer, false);
    });
}

// A wrong or missing password keeps last_session and asks for the password again. Any other reason
// clears it, so that can_reconnect offers no way back.
bool Session::_rpc_kick(int, const json& a) {
    if (_is_host) return true;
    mp::ArgCheck c;
    std::string reason = c.text(c.at(a, 0), 512);
    if (!c.ok) return false;
    kick_code = reason;
    last_error = kick_text(reason);
    const bool pass_code = reason == "need_pass" || reason == "bad_pass";
    if (!pass_code) {
        last_session = json::object();
        save_cfg();
    }
    // Asked before leave() resets the session: a running game is left by rebuilding the scene, a
    // failed join only shows a panel.
    const bool playing = mp();
    leave(playing);
    if (!playing && _scene) {
        if (pass_code)
            _scene->show_password();
        else
            _scene->show_mp(last_error);
    }
    return true;
}

// The host's consent to the join. Records what reconnect() needs and stops the watchdog. In a
// running game play begins at the host's clock and a snapshot is asked for; otherwise the lobby
// opens.
bool Session::_rpc_welcome(int, const json& a) {
    if (_is_host) return true;
    mp::ArgCheck c;
    bool started = c.boolean(c.at(a, 0));
    double clock = c.real(c.at(a, 1), 0.0, 1e9);
    const json& run = c.record(c.at(a, 2), true);
    if (!c.ok) return false;
    status_changed.emit("");
    _run = run;
    last_session = {{"ip", last_ip},
                    {"port", port},
                    {"room", current_room_name},
                    {"pass", join_pass},
                    {"lost", false}};
    save_cfg();
    _join_wait = -1.0;
    if (started) {
        _begin_play(clock);
        _send("rpc_need_snapshot", json::array());
    } else if (_scene) {
        _scene->show_lobby();
    }
    return true;
}

// Puts back what the ghost kept. Statistics, inventory and position are checked separately, so a
// bad part is passed over and the rest is still restored.
bool Session::_rpc_restore(int, const json& a) {
    if (_is_host) return true;
    mp::ArgCheck c;
    const json& g = c.record(c.at(a, 0));
    if (!c.ok) return false;
    for (auto& [k, v] : js::obj(g, "st").items())
        if (k.size() <= 32 && v.is_number() && std::isfinite(v.get<double>()))
            _game.stats.set(k, (long long)std::clamp(v.get<double>(), -1e12, 1e12));
    auto* inv = _game.get<Inventory>(Slot::inventory);
    const json& items = js::get(g, "inv");
    // With the run's bag setting on, the ghost's items are not laid over the slots. Slots past the
    // end of the list, or whose record has no def_id, become empty.
    if (inv && items.is_array() && !js::boolean(_run, "bag", false)) {
        for (size_t i = 0; i < inv->slots.size(); ++i) {
            const json& rec = i < items.size() ? items[i] : json();
            inv->slots[i] = rec.is_object()
                                ? std::make_shared<ItemRecord>(ItemRecord::from_json(rec))
                                : nullptr;
            if (inv->slots[i] && inv->slots[i]->def_id.empty()) inv->slots[i] = nullptr;
        }
        inv->notify_changed();
    }
    // A second checker, so that a missing or bad position only skips the teleport. The exact
    // origin is taken as no position.
    const json& pos = js::get(g, "pos");
    mp::ArgCheck pc;
    glm::vec3 p = pc.vec3(pos, 1e4);
    if (pc.ok && p != glm::vec3(0.0f) && _scene) _scene->teleport_player(p);
    if (last_session.is_object()) last_session["lost"] = false;
    save_cfg();
    if (_scene)
        _scene->toast(MSG_BACK, "good");
    else
        _game.toast(MSG_BACK, "good");
    return true;
}

// Turns an admitted player into a ghost and takes him out of the room's tables. The _admitted test
// makes a second call for the same id do nothing. Peer 1 never departs this way.
void Session::_departure(int n) {
    if (!_is_host || !_admitted.count(n) || n == 1) return;
    auto pit = _players.find(n);
    const std::string who = pit != _players.end() ? pit->second.nick : "?";
    const std::string tok = _tokens.count(n) ? _tokens[n] : "";
    // Written before the erases, since the ghost is built from the entries they remove. In the
    // lobby, or without a token, nothing is kept.
    if (_started && !tok.empty()) {
        const json& pd = _pdata[n];
        _ghosts[tok] = {{"nick", who},
                        {"col", pit != _players.end() ? pit->second.col : 0},
                        {"st", js::obj(pd, "st")},
                        {"inv", js::arr(pd, "inv")},
                        {"pos", _ghost_pos(n)},
                        {"t", _now}};
    }
    _players.erase(n);
    _admitted.erase(n);
    _tokens.erase(n);
    _addresses.erase(n);
    _pdata.erase(n);
    _pending_restores.erase(n);
    _props_departure(n);
    if (auto* town = _game.get<TownSim>(Slot::town)) town->forget_player(n);
    if (_owner == n) _pick_owner();
    _cancel_countdown(false);
    const bool empty_dedicated = _dedicated && _players.empty();
    // With the last player gone from a dedicated server, the bans, the password and even the ghost
    // just written go too, and a running game is ended below.
    if (empty_dedicated) _reset_room();
    _players_message();
    system_message(who + " вышел");
    players_changed.emit();
    if (empty_dedicated && _started) {
        _started = _in_game = false;
        reset_world();
        if (_scene) _scene->reload();
    }
}

bool Session::can_reconnect() const {
    return !_active && js::boolean(last_session, "lost");
}

// The password is set before the join because _on_connected sends join_pass. A missing address or
// port falls back to last_ip and PORT.
void Session::reconnect() {
    if (!last_session.is_object() || last_session.empty()) return;
    current_room_name = js::str(last_session, "room");
    join_pass = js::str(last_session, "pass");
    join_game(js::str(last_session, "ip", last_ip), int(js::integer(last_session, "port", PORT)));
}

}  // namespace game
