#pragma once
// The paint colours by id ("mint") and their hex, as the walls, the buckets, the roller's
// sleeve and the order card show them.
#include <array>
#include <string>

namespace game {

class PaintColors {
public:
    struct Color {
        const char* id;
        const char* hex;
    };
    static constexpr std::array<Color, 6> ALL{{{"peach", "#f0b28c"},
                                               {"mint", "#a9d8bd"},
                                               {"sky", "#9fc4e6"},
                                               {"lemon", "#efdc84"},
                                               {"pink", "#ff4fa3"},
                                               {"swamp", "#6f7d3c"}}};

    // The hex of a colour id; "#ffffff" for an unknown one.
    static std::string hex(const std::string& id);
    // The index of a colour id in ALL, -1 when unknown.
    static int index(const std::string& id);
};

}  // namespace game
