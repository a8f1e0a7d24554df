#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/math.h"
#include "engine/io/json.h"

namespace game {

// What another peer sees of a player, and what the state dump shows: where he stands and
// looks, his vitals and his stance. `Player::state` makes one; a remote avatar takes one.
struct PlayerState {
    // The bits of `flags`, as the network carries the stance.
    static constexpr uint32_t CROUCHING = 1, RUNNING = 2, GROUNDED = 4, DEAD = 8;

    glm::vec3 pos{0.0f};            // the feet
    float yaw = engine::pi<float>;  // radians; 0 looks along -z
    float pitch = -0.08f;           // radians, up positive
    // Vitals.
    float hp = 100.0f;
    float fatigue = 0.0f;  // 0..100
    float drink_t = 0.0f;  // seconds left of a sip
    float hurt_t = 0.0f;   // seconds left of the hurt flash
    bool dead = false;
    // Stance.
    bool crouching = false;
    bool running = false;
    bool grounded = false;
    float hspeed = 0.0f;  // horizontal speed, m/s
    glm::vec3 vel{0.0f};  // m/s

    uint32_t flags() const;
    // Takes the four stance bits; other bits are ignored.
    void from_flags(uint32_t bits);

    // {"position", "yaw", "pitch", "hp", "fatigue", "drink_t", "hurt_t", "dead", "crouching",
    // "running", "grounded", "hspeed", "velocity"}; vectors as [x, y, z].
    engine::json to_json() const;
    // Never fails: a missing or wrongly typed key (a number that is not finite, a vector that
    // is not three finite numbers) takes its default with one warning naming the key; input
    // that is no object gives the defaults with one warning.
    static PlayerState from_json(const engine::json& j);

    bool operator==(const PlayerState&) const = default;
};

}  // namespace game
