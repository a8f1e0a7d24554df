#pragma once
// The physical ranges values from data files, scripts and peers must lie in. Readers clamp
// or refuse what lies outside and log once per record, never per step.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace game::bounds {

// Every place of the game lies well within this many metres of the origin (the prologue's
// factory sits a few hundred metres out); beyond it physics loses its precision.
constexpr float WORLD_EXTENT = 5000.0f;
constexpr float MAX_ITEM_MASS = 1000.0f;  // kg; the heaviest item we ship is 60
constexpr float MAX_ITEM_SIZE = 20.0f;    // m, any extent; the largest is 2
constexpr double MAX_LAMP_INTENSITY = 1000.0;
constexpr double MAX_LAMP_RANGE = 200.0;  // m
constexpr double MAX_LAMP_RADIUS = 5.0;   // m

inline bool is_finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool is_inside_world(const glm::vec3& p) {
    return is_finite(p) && std::abs(p.x) <= WORLD_EXTENT && std::abs(p.y) <= WORLD_EXTENT &&
           std::abs(p.z) <= WORLD_EXTENT;
}

// `v` clamped into [lo, hi], `bad` for a value that is not finite; `changed` is set when the
// value was not already inside.
template <class T>
T clamp_or(T v, T lo, T hi, T bad, bool& changed) {
    T out = std::isfinite(v) ? std::clamp(v, lo, hi) : bad;
    if (!(out == v)) changed = true;
    return out;
}

}  // namespace game::bounds
