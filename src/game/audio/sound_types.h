#pragma once
#include <optional>
#include <string>
#include <vector>
#include "engine/io/json.h"

#include <glm/glm.hpp>

#include "engine/scene/node3d.h"
#include "engine/scene/object.h"

namespace engine {
class Rng;
}

namespace game {

// One sound of the manifest: its variants and how it plays by default.
struct SoundEntry {
    std::vector<std::string> files;  // "assets/audio/ogg/<file>.ogg" each; at least one
    std::vector<std::string>
        user;  // parallel to files: "assets/<user>" + .ogg/.mp3/.wav; "" = none
    bool loop = false;
    std::string cat = "sfx";  // category, hence bus
    double ref = 1.5;         // reference-distance factor of positional playback
    double pitch = 0.0;       // random rate spread
    double vol = 1.0;         // linear gain factor
};

// Options of `sample`, `play` and `loop`. Every field is optional; an unset optional takes
// the manifest entry's value or the documented default. Named sounds read their own keys
// (`surface`, `strength`, ...) and ignore the rest.
struct SoundOptions {
    std::optional<glm::vec3> pos;  // makes the sound positional
    std::optional<double> vol;     // linear level (times the entry's "vol")
    int variant = -1;              // out of range: a random variant
    std::optional<bool> loop;
    std::string bus;   // category; empty: the entry's
    std::string dest;  // bus name overriding the category's bus
    std::optional<engine::WeakRef<engine::Node3D>> follow;  // moves with this node while it lives
    std::optional<double> ref;
    double max = 0.0;  // greatest audible distance; 0: none
    double rate = 1.0;
    std::optional<double> pitch;
    std::optional<double> offset;  // start, seconds
    bool offset_random = false;    // start anywhere in the sound
    double fade_in = 0.0;
    std::optional<double> when;  // audio-clock time to start at
    // The source of the pitch and offset draws; null: the service's. The music and the
    // ambience draw from their own, so that they leave the game's seeded draws alone.
    engine::Rng* rng = nullptr;

    // `play` only: the repeat guard.
    std::string key;
    double gap = 0.03;

    // Keys read by particular named sounds and loops.
    std::string surface;             // "step"
    std::string material;            // "impact"
    std::string kind;                // "siren", "water" loop
    std::string track;               // "radio" loop
    std::optional<double> strength;  // "impact", "crash"
    std::optional<double> mass;      // "grunt"
    std::optional<double> dur;       // "creak"
    std::optional<double> freq;      // "beep", "hum"
    std::optional<double> interval;  // "ticks", milliseconds
    bool heavy = false;              // "grunt"
    bool wall = false;               // "crumble"
    bool slam = false;               // "doorClose"
    bool lighter = false;            // "ignite"
    bool stop = false;               // "elevCreak"
    bool car = false;                // "alarm"

    // From a JSON record with the same key names ("pos" as any position form); unknown keys
    // and wrong types are ignored.
    static SoundOptions from_json(const engine::json& j);
};

// A ducking request: buses of the categories not in `except` drop by `amount` until `until`.
struct DuckEntry {
    double amount = 0.3;
    std::vector<std::string> except;
    double until = 0.0;  // audio-clock time; infinity when held until unduck
};

}  // namespace game
