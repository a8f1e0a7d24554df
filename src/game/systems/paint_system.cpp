#include "game/systems/paint_system.h"

#include <array>
#include <utility>

namespace game {

std::string PaintSystem::color_hex(const std::string& id) {
    static constexpr std::array<std::pair<const char*, const char*>, 6> COLORS{{
        {"peach", "#f0b28c"},
        {"mint", "#a9d8bd"},
        {"sky", "#9fc4e6"},
        {"lemon", "#efdc84"},
        {"pink", "#ff4fa3"},
        {"swamp", "#6f7d3c"},
    }};
    for (auto& [name, hex] : COLORS)
        if (id == name) return hex;
    return "#ffffff";
}

}  // namespace game
