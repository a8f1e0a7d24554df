#pragma once
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "engine/io/json.h"

namespace rooms {

// The room directory: a list of rooms, each a dedicated game server started here, kept fresh
// by the servers' heartbeats. Thread-safe: the HTTP handlers call it from their threads.
// Servers are started from an argument vector (never through a shell) and stopped when
// silent for SILENT_S, and all of them by `stop_all`.
class RoomDirectory {
public:
    static constexpr size_t MAX_ROOMS = 8;
    static constexpr size_t NAME_CHARS = 24;
    static constexpr double SILENT_S = 10.0;
    static constexpr double START_WAIT_S = 20.0;  // a sanitizer build boots slowly

    struct Config {
        std::filesystem::path game;  // the game program
        std::filesystem::path root;  // one user folder per room below it
        std::string manager;         // our own address, "http://127.0.0.1:<port>"
    };
    explicit RoomDirectory(Config config) : _cfg(std::move(config)) {}
    ~RoomDirectory() { stop_all(); }

    // {"rooms": [...]}: every live room with its heartbeat's fields and its port.
    engine::json list() const;
    // A POST "/rooms" body: {"room": {...}} once its server listens, or {"error": text}.
    engine::json create(const std::string& body);
    // A POST "/heartbeat" body from one of our rooms; others are ignored.
    void heartbeat(const std::string& body);
    // Stops rooms silent too long and forgets those whose server ended.
    void reap();
    void stop_all();
    size_t size() const;

    static std::string percent_encode(const std::string& s);

private:
    struct Room {
        pid_t pid = -1;
        int port = 0;
        engine::json info;  // the last heartbeat's fields
        double seen = 0.0;  // monotonic seconds
    };
    static double _now();
    static void _stop(pid_t pid);

    Config _cfg;
    mutable std::mutex _m;
    std::map<std::string, Room> _rooms;
    int _counter = 0;
};

}  // namespace rooms
