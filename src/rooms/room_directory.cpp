/*
 * Runs game servers as child processes and keeps a table of them by room id. create reserves an
 * entry, spawns the server and polls its output file for the UDP port; after that heartbeat
 * refreshes the entry, list shows it, and reap drops it once the process ends or falls silent. The
 * mutex _m guards the table and the id counter, and is released during the long wait for a start.
 * A port of 0 marks a room that is still starting. Nothing here calls reap by itself, so the owner
 * has to call it regularly.
 */
#include "rooms/room_directory.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/core/log.h"

extern char** environ;

namespace rooms {

using engine::json;
namespace js = engine::js;

namespace {

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    size_t a = s.find_first_not_of(blanks), b = s.find_last_not_of(blanks);
    // Text of blanks alone gives npos, and substr(npos) would throw, so it becomes an empty
    // string. For "  ab " a is 2 and b is 3, which keeps two characters.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The first n code points of UTF-8 text.
std::string cut_chars(const std::string& s, size_t n) {
    size_t i = 0, count = 0;
    while (i < s.size() && count < n) {
        unsigned char c = (unsigned char)s[i];
        // The lead byte tells the length of the sequence: 0xD0 shifted right by 5 is 6, so two
        // bytes. A byte that cannot lead a sequence counts as one character, so the loop moves on
        // regardless.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence broken off at the end of the text must not carry i past the size.
        i += std::min(len, s.size() - i);
        ++count;
    }
    return s.substr(0, i);
}

// The port from the server's line "... listening on UDP <port> ...", 0 while none.
int port_in(const std::filesystem::path& out) {
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) {
        size_t at = line.find("listening on UDP ");
        if (at == std::string::npos) continue;
        // 17 is the length of "listening on UDP ". atoi gives 0 when no digits follow, and the
        // search then goes on to later lines.
        int port = std::atoi(line.c_str() + at + 17);
        if (port > 0 && port <= 65535) return port;
    }
    return 0;
}

}  // namespace

double RoomDirectory::_now() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so silence and start timeouts
    // stay true.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string RoomDirectory::percent_encode(const std::string& s) {
    std::string out;
    char buf[4];
    // Going by unsigned bytes keeps values above 127 positive, as isalnum requires, and makes %02X
    // print exactly two digits. A space becomes %20 and each byte of a UTF-8 letter gets its own
    // escape; buf holds the percent sign, two digits and the final zero.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

json RoomDirectory::list() const {
    std::lock_guard<std::mutex> lock(_m);
    json rooms = json::array();
    // The map sorts ids as text, so "r10" comes before "r2".
    for (auto& [id, r] : _rooms) {
        // A room without a port cannot be joined yet.
        if (r.port == 0) continue;
        json e = r.info;
        e["id"] = id;
        e["port"] = r.port;
        rooms.push_back(e);
    }
    return {{"rooms", rooms}};
}

size_t RoomDirectory::size() const {
    std::lock_guard<std::mutex> lock(_m);
    // Counts rooms that are still starting too, unlike list.
    return _rooms.size();
}

json RoomDirectory::create(const std::string& body) {
    auto req = engine::parse_json(body);
    if (!req || !req->is_object() || !js::get(*req, "name").is_string())
        return {{"error", "Нужно название комнаты"}};
    // Blanks are trimmed before the cut, so leading ones do not use up the 24 characters.
    const std::string name = cut_chars(trim(js::str(*req, "name")), NAME_CHARS);
    if (name.empty()) return {{"error", "Введите название комнаты"}};

    std::string id;
    std::filesystem::path dir;
    {
        std::lock_guard<std::mutex> lock(_m);
        if (_rooms.size() >= MAX_ROOMS)
            return {{"error", "Комнат слишком много — попробуйте позже"}};
        // The counter only grows, so an id is not given out twice by one directory and a late
        // heartbeat cannot refresh a newer room.
        id = std::string("r").append(std::to_string(++_counter));
        dir = _cfg.root / id;
        // The entry counts toward MAX_ROOMS at once, so parallel requests cannot exceed the limit.
        // With port 0 and pid -1, list, heartbeat and reap all pass over it.
        _rooms[id] = Room{};  // holds the place while the server starts
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto out = dir / "server.out";
    const auto err = dir / "server.log";
    std::vector<std::string> argv = {_cfg.game.string(),
                                     "--dedicated",
                                     "--port=0",
                                     std::string("--room-id=").append(id),
                                     std::string("--room-name=").append(percent_encode(name)),
                                     std::string("--room-manager=").append(_cfg.manager),
                                     std::string("--user-dir=").append(dir.string())};
    std::vector<char*> cargv;
    // These pointers lead into the strings of argv, so argv must stay unchanged until the spawn.
    // The null added after them ends the list, as posix_spawn requires.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns the error code itself rather than setting errno.
    int rc = posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        log_warn("rooms", "cannot start the game server '%s' (code %d)", cargv[0], rc);
        std::lock_guard<std::mutex> lock(_m);
        _rooms.erase(id);
        return {{"error", "Не удалось запустить сервер комнаты"}};
    }
    int port = 0;
    // The lock is not held here, so other requests are served during a wait of up to START_WAIT_S.
    for (double t0 = _now(); _now() - t0 < START_WAIT_S && port == 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        port = port_in(out);
        int status;
        if (port == 0 && waitpid(pid, &status, WNOHANG) == pid) {
            // The child has just been collected, so its number may be reused; -1 keeps _stop from
            // signalling a stranger.
            pid = -1;
            break;
        }
    }
    std::lock_guard<std::mutex> lock(_m);
    // Either the time ran out, with the process still to be stopped, or the process ended early
    // and pid is -1.
    if (port == 0) {
        if (pid > 0) _stop(pid);
        _rooms.erase(id);
        log_warn("rooms", "room %s: its server did not start", id.c_str());
        return {{"error", "Сервер комнаты не запустился"}};
    }
    Room& r = _rooms[id];
    r.pid = pid;
    r.port = port;
    // Silence is counted from here, which gives the server SILENT_S to send its first heartbeat.
    r.seen = _now();
    r.info = {{"name", name},    {"players", 0}, {"max_players", 4}, {"started", false},
              {"locked", false}, {"desc", ""},   {"late", true}};
    log_info("rooms", "room %s '%s' on UDP %d (pid %d)", id.c_str(), name.c_str(), port, int(pid));
    json room = r.info;
    room["id"] = id;
    room["port"] = port;
    return {{"room", room}};
}

void RoomDirectory::heartbeat(const std::string& body) {
    auto hb = engine::parse_json(body);
    if (!hb || !hb->is_object()) return;
    std::lock_guard<std::mutex> lock(_m);
    // find, unlike operator[], does not create an entry for an unknown id.
    auto it = _rooms.find(js::str(*hb, "id"));
    if (it == _rooms.end() || it->second.port == 0) return;
    Room& r = it->second;
    // Set before the fields are looked at, so a heartbeat with just an id still keeps the room
    // alive.
    r.seen = _now();
    // The fields a room board reads, each of its own type; the port stays the one we saw.
    if (js::get(*hb, "name").is_string())
        r.info["name"] = cut_chars(js::str(*hb, "name"), NAME_CHARS);
    // Counts are clamped, not refused: 12 is stored as 8 and -1 as 0.
    for (const char* k : {"players", "max_players"})
        if (js::get(*hb, k).is_number_integer())
            r.info[k] = std::clamp<long long>(js::integer(*hb, k), 0, 8);
    for (const char* k : {"started", "locked", "late"})
        if (js::get(*hb, k).is_boolean()) r.info[k] = js::boolean(*hb, k);
    if (js::get(*hb, "desc").is_string()) r.info["desc"] = js::str(*hb, "desc").substr(0, 200);
    if (js::get(*hb, "version").is_string())
        r.info["version"] = js::str(*hb, "version").substr(0, 64);
    if (js::get(*hb, "cfg").is_object() && js::get(*hb, "cfg").size() <= 16)
        r.info["cfg"] = (*hb)["cfg"];
}

// Polls up to 40 times at 50 ms, about two seconds, before SIGKILL. The child is collected on
// either path, so no zombie remains; the caller must not use the pid afterwards.
void RoomDirectory::_stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 40; ++i) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
}

void RoomDirectory::reap() {
    // Silent rooms leave the table under the lock but are stopped after it is released, since each
    // _stop can take about two seconds.
    std::vector<std::pair<std::string, pid_t>> silent;
    {
        std::lock_guard<std::mutex> lock(_m);
        const double now = _now();
        for (auto it = _rooms.begin(); it != _rooms.end();) {
            Room& r = it->second;
            int status;
            // waitpid also collects the ended child, so this room is erased without a call to
            // _stop.
            if (r.pid > 0 && waitpid(r.pid, &status, WNOHANG) == r.pid) {
                log_info("rooms", "room %s: its server ended", it->first.c_str());
                it = _rooms.erase(it);
            } else if (r.port != 0 && now - r.seen > SILENT_S) {
                // The id and pid are copied first because erase destroys the entry.
                silent.push_back({it->first, r.pid});
                it = _rooms.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& [id, pid] : silent) {
        log_info("rooms", "room %s: silent for %.0f s, stopped", id.c_str(), SILENT_S);
        _stop(pid);
    }
}

void RoomDirectory::stop_all() {
    std::map<std::string, Room> all;
    {
        std::lock_guard<std::mutex> lock(_m);
        // Taking the whole table lets the servers be stopped without the lock, and a second call,
        // such as the destructor's, finds nothing left to stop.
        all.swap(_rooms);
    }
    for (auto& [id, r] : all) _stop(r.pid);
}

}  // namespace rooms
