#pragma once
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/io/json.h"

namespace game {

// One player action on a resident or the dog: {"k", "n", ...}. Read from a script entry or
// a peer's message through `from_json`: a value of the wrong type or not finite counts as
// absent, so the rules take their defaults and no NaN reaches a record.
struct TownInput {
    std::string k;                  // "hit", "push", "grab", "drop", "throw", "pet"
    int n = -1;                     // index in the core's `all`; -1 when absent
    std::string kind = "fist";      // "hit": "fist", "run", "kick", or a prop's kind
    std::optional<glm::dvec2> dir;  // direction of the blow (x, z)
    double power = 250.0;           // kick power
    std::optional<double> mass;     // prop mass, kg
    double speed = 0.0;             // prop speed, m/s
    double dy = 0.0;                // vertical part of the impact direction
    std::string item;               // prop item id
    std::optional<glm::dvec3> p;    // contact or release point
    glm::dvec3 v{0.0};              // throw velocity

    static TownInput from_json(const engine::json& m);
};

}  // namespace game
