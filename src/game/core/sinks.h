#pragma once
// Narrow interfaces through which the core services reach subsystems that are built on top
// of them (the HUD, the audio service, the world loader, doors). Each is implemented by the
// subsystem that owns the real thing; the core never needs their full classes.
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace engine {
class Node;
}

namespace game {

// The player-facing message panel (the HUD implements it).
class HudSink {
public:
    virtual void say(const std::string& text, const std::string& speaker = {},
                     double dur = 0.0) = 0;
    virtual void toast(const std::string& text, const std::string& kind = {}) = 0;

protected:
    ~HudSink() = default;
};

// Named sounds (the audio service implements it). A name it lacks plays nothing.
class SoundSink {
public:
    virtual void play(const std::string& name,
                      const engine::json& options = engine::json::object()) = 0;

protected:
    ~SoundSink() = default;
};

// The world loader's node lookups by reference ({"node": name} or a bare name).
class NodeLookup {
public:
    virtual engine::Node* node(const engine::json& ref) const = 0;  // null: not found
    virtual std::vector<engine::Node*> node_list(const engine::json& refs) const = 0;

protected:
    ~NodeLookup() = default;
};

// A door that the network gateway can open for the client's visit.
class Openable {
public:
    virtual void open() = 0;

protected:
    ~Openable() = default;
};

}  // namespace game
