#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/io/json.h"

namespace engine {

// A timed list of input events and commands for tests, read from a JSON array:
//   {"t": 1.5, "key": "KeyW", "down": true}, {"t": 2, "mouse_move": [dx, dy]},
//   {"t": 2, "button": "left", "down": true}, {"t": 2, "wheel": 1}, {"t": 2, "text": "abc"},
//   pointer entries may add "at": [x, y] (window pixels; else the pointer stays where it was),
//   {"t": 2, "touch": 0, "pos": [x, y], "phase": "down"} (a finger in window pixels; "move"
//   and "up" follow it),
//   {"t": 3, "cmd": "teleport", ...} (any command: passed on with its record).
// Times are seconds of the engine clock. Entries keep their file order for equal times.
class InputScript {
public:
    struct Entry {
        double t = 0;
        bool is_command = false;
        InputEvent event;
        bool has_position = false;  // the entry gave "at": [x, y]
        std::string cmd;
        json record;
    };

    // nullopt (with `error` set) when the file cannot be read or is not a JSON array.
    // Malformed entries are logged and skipped.
    static std::optional<InputScript> load(const std::string& path, std::string* error);
    static InputScript from_json(const json& array);

    // Entries due at or before time t that were not yet taken, in order.
    std::vector<Entry> take_due(double t);
    bool done() const { return _next >= _entries.size(); }
    size_t size() const { return _entries.size(); }

private:
    std::vector<Entry> _entries;
    size_t _next = 0;
};

}  // namespace engine
