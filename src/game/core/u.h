#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "engine/io/json.h"

namespace game {

// Small numeric and formatting helpers. Stateless: randomness comes from the caller's Rng.
class U {
public:
    // Moves a toward b by 1 - exp(-lambda * dt): the same approach at any frame rate.
    static double damp(double a, double b, double lambda, double dt);
    static glm::vec3 damp(const glm::vec3& a, const glm::vec3& b, double lambda, double dt);

    // A uniform number in [a, b].
    static double rand(engine::Rng& rng, double a, double b);
    // A uniformly chosen element, or nothing for an empty list.
    template <class T>
    static std::optional<T> pick(engine::Rng& rng, const std::vector<T>& list) {
        if (list.empty()) return std::nullopt;
        return list[size_t(rng.range_int(0, int(list.size()) - 1))];
    }

    // A position record as a 3-vector: {"v3": [x, y, z]}, {"x", "y", "z"} (a missing
    // coordinate is 0) or [x, y, z]. Anything malformed (a short list, a non-number, any
    // other kind of value) gives the zero vector.
    static glm::vec3 v3(const engine::json& value);
    static glm::vec3 v3(const glm::vec3& value) { return value; }
    // A 3-vector as the [x, y, z] array of the data files and the state dump.
    static engine::json to_json(const glm::vec3& v) { return engine::json::array({v.x, v.y, v.z}); }

    // An angle wrapped into (-pi, pi].
    static double wrap_angle(double a);
    // "#rrggbb", "rrggbb", "#rgb" or "#rrggbbaa" as a linear-free 0..1 colour; white when
    // malformed.
    static glm::vec4 color(const std::string& hex);

    // n rounded (halves away from zero), digits grouped by three with U+202F between them,
    // "-" before negatives: 1234567 -> "1 234 567".
    static std::string format_number(double n);
    // The whole seconds (at least 0) as "%d:%02d"; minutes are not wrapped at 60.
    static std::string format_time(double seconds);
};

}  // namespace game
