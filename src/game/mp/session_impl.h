#pragma once
// Helpers shared by the session's files; no other folder includes this.
#include <array>
#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "engine/io/json.h"

namespace game::mp {

inline constexpr std::array<const char*, 8> COLORS = {"#e9c46a", "#7ec8e3", "#f4978e", "#9be38f",
                                                      "#c39bd3", "#ff9f43", "#5ad1c4", "#f2f2f2"};
// The counters of the game's statistics that belong to each player.
inline constexpr std::array<const char*, 8> PERSONAL = {"beers",  "punches", "kicks", "thrown",
                                                        "climbs", "deaths",  "fines", "hooligan"};
inline constexpr glm::vec4 SYSTEM_COLOUR{0.75f, 0.8f, 0.85f, 1.0f};

glm::vec4 hex(const char* text);
double diff_factor(const std::string& level, const std::string& kind);
std::string trim(const std::string& s);
// The first n characters (code points) of UTF-8 text; a broken sequence counts as one each.
std::string cut_chars(const std::string& s, size_t n);
size_t char_count(const std::string& s);

// Checks the values of one message: each getter returns the value, or a default and clears
// `ok` when the value has the wrong type, is not finite or lies outside its range. A null
// (a missing trailing argument) takes the default given where one is allowed.
struct ArgCheck {
    bool ok = true;
    const engine::json& at(const engine::json& list, size_t i) const {
        static const engine::json none;
        return list.is_array() && i < list.size() ? list[i] : none;
    }
    std::string text(const engine::json& v, size_t max_bytes) {
        if (!v.is_string() || v.get_ref<const std::string&>().size() > max_bytes)
            return (ok = false, std::string());
        return v.get<std::string>();
    }
    std::string opt_text(const engine::json& v, size_t max_bytes, const std::string& def = {}) {
        return v.is_null() ? def : text(v, max_bytes);
    }
    long long integer(const engine::json& v, long long lo, long long hi) {
        if (!v.is_number()) return (ok = false, lo);
        double d = v.get<double>();
        if (!std::isfinite(d) || d < double(lo) || d > double(hi)) return (ok = false, lo);
        return (long long)d;
    }
    double real(const engine::json& v, double lo, double hi) {
        if (!v.is_number()) return (ok = false, lo);
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) return (ok = false, lo);
        return d;
    }
    bool boolean(const engine::json& v) {
        if (!v.is_boolean()) return (ok = false, false);
        return v.get<bool>();
    }
    glm::vec3 vec3(const engine::json& v, double max_abs) {
        if (!v.is_array() || v.size() != 3) return (ok = false, glm::vec3(0.0f));
        glm::vec3 out;
        for (int i = 0; i < 3; ++i) out[i] = float(real(v[size_t(i)], -max_abs, max_abs));
        return out;
    }
    const engine::json& record(const engine::json& v, bool allow_null = false) {
        static const engine::json empty = engine::json::object();
        if (v.is_object()) return v;
        if (!(allow_null && v.is_null())) ok = false;
        return empty;
    }
};

}  // namespace game::mp
