/*
 * Does small sums and text conversions for the game code and keeps no state between calls. Input
 * that cannot be used gets a fixed fallback instead of an error: zero for a vector or an angle,
 * white for a colour, 0 for a number to print. A caller that must tell bad input from a real zero
 * or white has to check it beforehand.
 */
#include "game/core/u.h"

#include <cmath>
#include <cstdio>

#include "engine/core/math.h"

namespace game {

namespace {

// True and the coordinates when `a` is an array whose first three elements are numbers.
bool read_triple(const engine::json& a, glm::vec3& out) {
    if (!a.is_array() || a.size() < 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        // On false, out may already hold the leading elements: [1, "a", 3] leaves x at 1. That is
        // why v3 returns a fresh zero vector on failure and not out.
        if (!a[i].is_number()) return false;
        out[int(i)] = a[i].get<float>();
    }
    return true;
}

}  // namespace

double U::damp(double a, double b, double lambda, double dt) {
    return a + (b - a) * (1.0 - std::exp(-lambda * dt));
}

glm::vec3 U::damp(const glm::vec3& a, const glm::vec3& b, double lambda, double dt) {
    return a + (b - a) * float(1.0 - std::exp(-lambda * dt));
}

double U::rand(engine::Rng& rng, double a, double b) {
    if (b < a) std::swap(a, b);
    return a + (b - a) * rng.uniform();
}

glm::vec3 U::v3(const engine::json& value) {
    glm::vec3 out(0.0f);
    if (value.is_array()) return read_triple(value, out) ? out : glm::vec3(0.0f);
    if (!value.is_object()) return glm::vec3(0.0f);
    // A "v3" key wins over x, y and z: if its value is malformed the result is zero even when
    // those are present.
    if (value.contains("v3")) return read_triple(value["v3"], out) ? out : glm::vec3(0.0f);
    static const char* const names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto it = value.find(names[i]);
        if (it == value.end()) continue;
        if (!it->is_number()) return glm::vec3(0.0f);
        out[i] = it->get<float>();
    }
    return out;
}

double U::wrap_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    a = std::fmod(a + engine::pi<double>, 2.0 * engine::pi<double>);
    // fmod keeps the sign of its input, so negative results are lifted by one turn. Lifting 0 too
    // keeps -pi out of the range: -pi gives 0, then 2 pi, then pi.
    if (a <= 0) a += 2.0 * engine::pi<double>;
    return a - engine::pi<double>;
}

glm::vec4 U::color(const std::string& hex) {
    std::string h = (!hex.empty() && hex[0] == '#') ? hex.substr(1) : hex;
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (char c : h)
        if (nib(c) < 0) return glm::vec4(1.0f);
    if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() != 6 && h.size() != 8) return glm::vec4(1.0f);
    // Alpha starts at 1 and six digits leave it so: "#f80" becomes ff8800, that is 1, 0.533, 0, 1.
    glm::vec4 c(1.0f);
    for (size_t i = 0; i < h.size() / 2; ++i)
        c[int(i)] = float(nib(h[2 * i]) * 16 + nib(h[2 * i + 1])) / 255.0f;
    return c;
}

std::string U::format_number(double n) {
    if (!std::isfinite(n)) n = 0;
    double r = std::round(n);  // halves away from zero
    // Tested after rounding, so -0.4 prints as "0" and not "-0".
    bool negative = r < 0;
    char digits[400];  // the largest double has 309 digits
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(r));
    std::string d = digits;
    std::string out = negative ? "-" : "";
    for (size_t i = 0; i < d.size(); ++i) {
        if (i > 0 && (d.size() - i) % 3 == 0) out += "\u202F";
        out += d[i];
    }
    return out;
}

std::string U::format_time(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    long long t = (long long)std::floor(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", t / 60, t % 60);
    return buf;
}

}  // namespace game
