/*
 * Converts a player's state to and from two forms, a word of stance bits and a JSON record. The
 * stance pair shares its masks and the JSON pair its key names, so a key renamed on one side only
 * would make the reader fall back to that field's default. Reading starts from a default state and
 * overwrites it field by field, so one bad value leaves the others intact.
 */
#include "game/player/player_state.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"

namespace game {

using engine::json;
namespace js = engine::js;

uint32_t PlayerState::flags() const {
    return (crouching ? CROUCHING : 0u) | (running ? RUNNING : 0u) | (grounded ? GROUNDED : 0u) |
           (dead ? DEAD : 0u);
}

// Assigns all four stance fields, so a clear bit also switches its field off: 5 gives crouching
// and grounded, with running and dead false.
void PlayerState::from_flags(uint32_t bits) {
    crouching = (bits & CROUCHING) != 0;
    running = (bits & RUNNING) != 0;
    grounded = (bits & GROUNDED) != 0;
    dead = (bits & DEAD) != 0;
}

json PlayerState::to_json() const {
    return {{"position", {pos.x, pos.y, pos.z}},
            {"yaw", yaw},
            {"pitch", pitch},
            {"hp", hp},
            {"fatigue", fatigue},
            {"drink_t", drink_t},
            {"hurt_t", hurt_t},
            {"dead", dead},
            {"crouching", crouching},
            {"running", running},
            {"grounded", grounded},
            {"hspeed", hspeed},
            {"velocity", {vel.x, vel.y, vel.z}}};
}

PlayerState PlayerState::from_json(const json& j) {
    PlayerState s;
    if (!j.is_object()) {
        log_warn("player", "a player state that is no record; using the defaults");
        return s;
    }
    auto bad = [](const char* key) {
        log_warn("player", "player state: '%s' missing or of the wrong type; using its default",
                 key);
    };
    // Finite and within a float's range (a cast from beyond it is undefined).
    auto finite = [](const json& v) {
        // Both tests are needed: 1e39 is finite as a double but lies beyond the largest float,
        // about 3.4e38.
        if (!v.is_number()) return false;
        const double d = js::as_num(v);
        return std::isfinite(d) && std::abs(d) <= double(std::numeric_limits<float>::max());
    };
    auto number = [&](const char* key, float& out) {
        const json& v = js::get(j, key);
        if (finite(v))
            out = float(js::as_num(v));
        else
            bad(key);
    };
    auto flag = [&](const char* key, bool& out) {
        const json& v = js::get(j, key);
        if (v.is_boolean())
            out = js::as_bool(v);
        else
            bad(key);
    };
    auto vec = [&](const char* key, glm::vec3& out) {
        const json& v = js::get(j, key);
        // The size is checked before the elements are read, and the vector is taken whole or not
        // at all: one bad component keeps the default for all three.
        if (v.is_array() && v.size() == 3 && finite(v[0]) && finite(v[1]) && finite(v[2]))
            out = glm::vec3(float(js::as_num(v[0])), float(js::as_num(v[1])),
                            float(js::as_num(v[2])));
        else
            bad(key);
    };
    vec("position", s.pos);
    number("yaw", s.yaw);
    number("pitch", s.pitch);
    number("hp", s.hp);
    number("fatigue", s.fatigue);
    number("drink_t", s.drink_t);
    number("hurt_t", s.hurt_t);
    flag("dead", s.dead);
    flag("crouching", s.crouching);
    flag("running", s.running);
    flag("grounded", s.grounded);
    number("hspeed", s.hspeed);
    vec("velocity", s.vel);
    return s;
}

}  // namespace game
