// The room directory: the list, a new room and joining a listed one; the dedicated server's
// heartbeat to its room manager.
#include <chrono>

#include "engine/core/log.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"

namespace game {

using engine::json;
namespace js = engine::js;

namespace {

// Milliseconds on a clock that never goes back, so only differences mean anything.
double wall_ms() {
    using namespace std::chrono;
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) /
           1000.0;
}

constexpr size_t MAX_ROOMS = 64;

}  // namespace

// The host without its port: game:9000 gives game. A bracketed IPv6 address is taken up to its
// closing bracket, since it has colons of its own.
std::string Session::_public_host() const {
    const std::string& s = _env.public_server;
    if (!s.empty() && s[0] == '[') return s.substr(0, s.find(']') + 1);
    return s.substr(0, s.find(':'));
}

std::string Session::_dir_base() const {
    const std::string& s = _env.public_server;
    const size_t colon = s.rfind(':');
    // The last colon starts a port only if no bracket closes after it; inside brackets it belongs
    // to the address. A server given without a port gets DIR_PORT.
    const bool has_port = colon != std::string::npos && s.find(']', colon) == std::string::npos &&
                          (s[0] != '[' || colon > s.find(']'));
    return "http://" + (has_port ? s : s + ":" + std::to_string(DIR_PORT));
}

// One directory request runs at a time, and a call during it does nothing. _dir_action remembers
// what was asked, since list and create share _directory_answer.
void Session::fetch_rooms() {
    if (_dir_http.busy()) return;
    _dir_action = "list";
    _room_error.clear();
    _dir_start_ms = wall_ms();
    if (!_dir_http.start("GET", _dir_base(), "/rooms")) {
        _dir_action.clear();
        _room_error = "Не удалось запросить список комнат";
        rooms_changed.emit();
    }
}

void Session::create_room(const std::string& title) {
    if (_dir_http.busy()) return;
    const std::string name = mp::cut_chars(mp::trim(title), 24);
    if (name.empty()) {
        _room_error = "Введите название комнаты";
        rooms_changed.emit();
        return;
    }
    _dir_action = "create";
    _room_error.clear();
    if (!_dir_http.start("POST", _dir_base(), "/rooms", engine::dump_json({{"name", name}}),
                         "application/json")) {
        _dir_action.clear();
        _room_error = "Не удалось создать комнату";
        rooms_changed.emit();
    }
}

// Only the port comes from the listing; the host is the public server's own. Missing counts read
// as 0 of 4, so such a room is not taken for full.
void Session::join_room(const json& room) {
    if (js::integer(room, "players", 0) >= js::integer(room, "max_players", 4)) {
        _room_error = "Комната заполнена";
        rooms_changed.emit();
        return;
    }
    current_room_name = js::str(room, "name", "Комната");
    long long p = js::integer(room, "port", PORT);
    join_game(_public_host(), p > 0 && p <= 65535 ? int(p) : PORT);
}

void Session::_directory_answer(const engine::net::HttpResult& r) {
    // Read and cleared in one go, so that an early return below leaves no old action behind.
    const std::string action = std::exchange(_dir_action, std::string());
    if (!r.ok || r.status < 200 || r.status > 299) {
        _room_error = "Сервер комнат недоступен (код " + std::to_string(r.ok ? r.status : 0) + ")";
        rooms_changed.emit();
        return;
    }
    auto body = engine::parse_json(r.body);
    if (!body || !body->is_object()) {
        _room_error = "Некорректный ответ сервера комнат";
        rooms_changed.emit();
        return;
    }
    if (action == "list") {
        // The ping is the whole time from fetch_rooms to this poll, so it includes the wait for
        // the next step.
        dir_ping = int(std::clamp(wall_ms() - _dir_start_ms, 0.0, 1e9));
        _rooms = json::array();
        for (const json& room : js::arr(*body, "rooms"))
            if (room.is_object() && _rooms.size() < MAX_ROOMS) _rooms.push_back(room);
        rooms_changed.emit();
    } else if (action == "create") {
        const json& room = js::obj(*body, "room");
        if (js::has(room, "port")) {
            rooms_changed.emit();
            // The join follows 1 s after the answer. The lambda holds its own copy of room, as
            // body is gone by then.
            _after(1.0, [this, room] { join_room(room); });
        } else {
            const json& err = js::get(*body, "error");
            _room_error = err.is_null()     ? "Комната не создана"
                          : err.is_string() ? err.get<std::string>().substr(0, 200)
                                            : engine::dump_json(err).substr(0, 200);
            rooms_changed.emit();
        }
    }
}

// An ordered object keeps the keys in the order written here. Text that is not valid UTF-8 is
// replaced in the final dump, where the default handler would throw.
std::string Session::heartbeat_text() const {
    nlohmann::ordered_json j;
    j["id"] = room_id;
    j["name"] = room_name;
    j["port"] = _is_host ? int(_transport->port()) : port;
    j["players"] = int(_players.size());
    j["max_players"] = max_players();
    j["started"] = _started;
    j["version"] = VERSION;
    j["locked"] = !_password.empty();
    j["desc"] = cfg_desc(_cfg);
    j["cfg"] = nlohmann::ordered_json::parse(_cfg.dump());
    j["late"] = js::boolean(_cfg, "late", true);
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

void Session::_step_directory(double dt) {
    if (auto r = _dir_http.poll()) _directory_answer(*r);
    (void)_beat_http.poll();  // nothing is done with the answer
    // The polling above runs for everybody; only an active dedicated server goes on to send
    // heartbeats.
    if (!_dedicated || !_active) return;
    _beat_acc += dt;
    if (_beat_acc < 2.0) return;
    // Reset even when the last beat is still under way: the new one is then skipped, not queued.
    _beat_acc = 0.0;
    // A room manager's address we refuse is refused (and logged) once, not every 2 s.
    if (!_beat_http.busy() && !_beat_refused &&
        !_beat_http.start("POST", room_manager, "/heartbeat", heartbeat_text(), "application/json"))
        _beat_refused = true;
}

}  // namespace game
