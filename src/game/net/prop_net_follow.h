#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"

namespace game {

// How a prop follows, and is reported to, the other peers of a network game. Each prop holds
// one (`Prop::net_follow()`); the network session writes and reads it, the offline game leaves
// it as made. A puppet prop is driven by another peer: it glides towards `tgt`, moved on by
// `vel` for the age of the snapshot, and counts no impacts, burning or hits of its own.
// Times are wall-clock seconds (the prop environment's `wall_now`).
struct PropNetFollow {
    bool puppet = false;              // another peer owns the prop
    engine::physics::Transform tgt;   // the owner's last snapshot
    glm::vec3 vel{0.0f};              // the owner's velocity with that snapshot, m/s
    double t = 0.0;                   // when the snapshot came; 0: none yet
    engine::physics::Transform last;  // owner side: the transform last sent
    double still = 0.0;               // owner side: seconds at rest since the last send
    bool final = false;               // owner side: the resting transform was sent
    uint64_t sig = 0;                 // owner side: hash of the state and flags last sent
    double ret_t = 0.0;               // client side: when the prop was last handed back
    bool held_flag = false;           // host side: its owner holds it, claims are refused
};

}  // namespace game
