/*
 * Packs a player's state into a compact little-endian message and reads it back. Floats become
 * scaled integers through q, which Out writes and In reads with a bounds check on each byte. There
 * are no field tags, so pack_player and unpack_player must keep the same order, widths and scales.
 * Comparing two packed states also tells whether a change is visible on the wire at all.
 */
#include "game/mp/player_wire.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace game::mp {

namespace {

// unpack_player refuses any other number, so a changed layout needs a new one.
constexpr uint8_t VERSION = 1;
constexpr double WORLD_MM = 1e7;  // 10 km: no place of ours lies farther out

// Clamps after scaling and before rounding, so the result fits its field. NaN and infinity become
// 0.
int64_t q(double v, double scale, double lim) {
    if (!std::isfinite(v)) return 0;
    return int64_t(std::llround(std::clamp(v * scale, -lim, lim)));
}

class Out {
public:
    void u8(uint32_t v) { b.push_back(uint8_t(v)); }
    void u16(uint32_t v) {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void i16(int64_t v) { u16(uint32_t(uint16_t(int16_t(v)))); }
    // Zigzag puts the sign in the lowest bit, keeping small negatives short: -3 becomes 5, one
    // byte. 1500 becomes 3000, sent as B8 17.
    void varint(int64_t v) {
        uint64_t z = (uint64_t(v) << 1) ^ uint64_t(v >> 63);
        while (z >= 0x80) {
            u8(uint32_t(z & 0x7f) | 0x80);
            z >>= 7;
        }
        u8(uint32_t(z));
    }
    std::vector<uint8_t> b;
};

class In {
public:
    explicit In(std::span<const uint8_t> d) : _d(d) {}
    bool u8(uint32_t& v) {
        if (_p >= _d.size()) return false;
        v = _d[_p++];
        return true;
    }
    bool u16(uint32_t& v) {
        uint32_t lo, hi;
        if (!u8(lo) || !u8(hi)) return false;
        v = lo | (hi << 8);
        return true;
    }
    bool i16(int64_t& v) {
        uint32_t u;
        if (!u16(u)) return false;
        v = int16_t(uint16_t(u));
        return true;
    }
    // Stops after ten bytes at most, so an endless run of continuation bits fails.
    bool varint(int64_t& v) {
        uint64_t z = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint32_t byte;
            if (!u8(byte)) return false;
            z |= uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80)) {
                v = int64_t(z >> 1) ^ -int64_t(z & 1);
                return true;
            }
        }
        return false;
    }
    bool at_end() const { return _p == _d.size(); }

private:
    std::span<const uint8_t> _d;
    size_t _p = 0;
};

// A full turn is 65536 steps, so the 16-bit wrap matches the angle's own: +π is sent as 0x8000 and
// read back as -π.
constexpr double ANGLE = 65536.0 / (2.0 * engine::pi<double>);  // steps a radian
constexpr double PITCH = 32767.0 / 1.6;

}  // namespace

std::vector<uint8_t> pack_player(const PlayerState& s) {
    Out o;
    o.u8(VERSION);
    for (int i = 0; i < 3; ++i) o.varint(q(s.pos[i], 1000.0, WORLD_MM));
    double yaw =
        std::isfinite(s.yaw) ? std::remainder(double(s.yaw), 2.0 * engine::pi<double>) : 0.0;
    o.u16(uint32_t(int64_t(std::llround(yaw * ANGLE)) & 0xffff));
    o.i16(q(s.pitch, PITCH, 32767.0));
    o.u8(s.flags());
    o.u16(uint32_t(q(s.hspeed, 100.0, 65535.0) < 0 ? 0 : q(s.hspeed, 100.0, 65535.0)));
    for (int i = 0; i < 3; ++i) o.i16(q(s.vel[i], 100.0, 32767.0));
    o.u16(uint32_t(std::max<int64_t>(0, q(s.drink_t, 100.0, 65535.0))));
    o.u16(uint32_t(std::max<int64_t>(0, q(s.hurt_t, 100.0, 65535.0))));
    // Scales 0..100 to the whole byte.
    o.u8(uint32_t(std::max<int64_t>(0, q(s.fatigue, 2.55, 255.0))));
    return std::move(o.b);
}

bool unpack_player(std::span<const uint8_t> data, PlayerState& out) {
    In in(data);
    uint32_t version, yaw, flags, hspeed, drink, hurt, fatigue;
    int64_t p[3], pitch, v[3];
    if (!in.u8(version) || version != VERSION) return false;
    for (auto& c : p)
        if (!in.varint(c) || std::abs(double(c)) > WORLD_MM) return false;
    if (!in.u16(yaw) || !in.i16(pitch) || !in.u8(flags) || !in.u16(hspeed)) return false;
    for (auto& c : v)
        if (!in.i16(c)) return false;
    // Leftover bytes are an error too.
    if (!in.u16(drink) || !in.u16(hurt) || !in.u8(fatigue) || !in.at_end()) return false;
    // Starts from the caller's state, so fields not sent keep their values, and `out` is untouched
    // on failure.
    PlayerState s = out;
    s.pos = glm::vec3(float(p[0] / 1000.0), float(p[1] / 1000.0), float(p[2] / 1000.0));
    s.yaw = float(int16_t(uint16_t(yaw)) / ANGLE);
    s.pitch = float(double(pitch) / PITCH);
    s.from_flags(flags);
    s.hspeed = float(hspeed / 100.0);
    s.vel = glm::vec3(float(v[0] / 100.0), float(v[1] / 100.0), float(v[2] / 100.0));
    s.drink_t = float(drink / 100.0);
    s.hurt_t = float(hurt / 100.0);
    s.fatigue = float(fatigue / 2.55);
    out = s;
    return true;
}

// Differences lost in rounding don't count, such as a shift from 1.0001 m to 1.0002 m.
bool player_differs(const PlayerState& a, const PlayerState& b) {
    return pack_player(a) != pack_player(b);
}

}  // namespace game::mp
