#pragma once
// How props travel: places in whole millimetres, rotations as four 16-bit parts, velocities
// in centimetres per second, all as integers (short varints on the wire). Readers return
// false on anything else; no other folder includes this.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/io/json.h"
#include "engine/physics/physics_types.h"

namespace game::mp {

inline constexpr double MM = 1000.0;
inline constexpr double QUAT = 32767.0;
inline constexpr double CM = 100.0;
inline constexpr double MAX_MM = 1e7;       // 10 km: no place of ours lies beyond
inline constexpr double MAX_CM_S = 1e5;     // 1 km/s
inline constexpr size_t MAX_NID = 64;       // bytes of a network id
inline constexpr size_t MAX_MOTION = 1024;  // entries of one motion list

inline long long q_int(double v, double scale, double max) {
    return (long long)std::llround(std::clamp(v * scale, -max, max));
}

inline engine::json enc_vec(const glm::vec3& v, double scale, double max) {
    return {q_int(v.x, scale, max), q_int(v.y, scale, max), q_int(v.z, scale, max)};
}

inline engine::json enc_pos(const glm::vec3& p) {
    return enc_vec(p, MM, MAX_MM);
}

inline engine::json enc_vel(const glm::vec3& v) {
    return enc_vec(v, CM, MAX_CM_S);
}

// A unit rotation with w >= 0 (q and -q are one rotation), four parts of +-32767.
inline engine::json enc_quat(glm::quat q) {
    float l = glm::length(q);
    q = l > 1e-6f && std::isfinite(l) ? q / l : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (q.w < 0.0f) q = -q;
    return {q_int(q.x, QUAT, QUAT), q_int(q.y, QUAT, QUAT), q_int(q.z, QUAT, QUAT),
            q_int(q.w, QUAT, QUAT)};
}

// [x, y, z (mm), qx, qy, qz, qw (16 bits)].
inline engine::json enc_xf(const engine::physics::Transform& xf) {
    engine::json out = enc_pos(xf.position);
    for (auto& v : enc_quat(xf.rotation)) out.push_back(v);
    return out;
}

inline bool read_int(const engine::json& v, double max, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out) && std::fabs(out) <= max;
}

inline bool read_vec(const engine::json& v, double scale, double max, glm::vec3& out,
                     size_t at = 0) {
    if (!v.is_array() || v.size() < at + 3) return false;
    double c[3];
    for (size_t i = 0; i < 3; ++i)
        if (!read_int(v[at + i], max, c[i])) return false;
    out = glm::vec3(float(c[0] / scale), float(c[1] / scale), float(c[2] / scale));
    return true;
}

inline bool read_pos(const engine::json& v, glm::vec3& out) {
    return v.is_array() && v.size() == 3 && read_vec(v, MM, MAX_MM, out);
}

inline bool read_vel(const engine::json& v, glm::vec3& out) {
    return v.is_array() && v.size() == 3 && read_vec(v, CM, MAX_CM_S, out);
}

inline bool read_quat(const engine::json& v, glm::quat& out, size_t at = 0) {
    if (!v.is_array() || v.size() < at + 4) return false;
    double c[4];
    for (size_t i = 0; i < 4; ++i)
        if (!read_int(v[at + i], QUAT, c[i])) return false;
    const glm::quat q{float(c[3]), float(c[0]), float(c[1]), float(c[2])};
    float l = glm::length(q);
    if (!(l > 0.5f)) return false;  // far from a unit rotation: not one of ours
    out = q / l;
    return true;
}

inline bool read_xf(const engine::json& v, engine::physics::Transform& out) {
    return v.is_array() && v.size() == 7 && read_vec(v, MM, MAX_MM, out.position) &&
           read_quat(v, out.rotation, 3);
}

}  // namespace game::mp
