#pragma once
#include <array>

#include <glm/glm.hpp>

namespace engine {
class Node3D;
}

namespace game {

class MatsStore;
class WorldLoader;

// Corrections to the loaded yard: cuts the heap of old yard furniture out of the world scene
// and builds the yard's benches, slide, swing and rocket frame from simple shapes under a new
// group "YardProps" of the loader. Visual only: it touches no collider, fixture or key (the
// world's collider data already holds those pieces' colliders).
class YardFix {
public:
    static constexpr std::array<const char*, 8> PILE_MATS = {
        "wood",    "concreteDark", "playBlue",  "playYellow",
        "playRed", "rail",         "ropeMetal", "woodDark"};
    static constexpr glm::vec3 PILE_MIN{-1.32f, -0.05f, -0.98f};
    static constexpr glm::vec3 PILE_MAX{1.32f, 5.36f, 2.62f};

    // Runs once, right after `load_world`. Pieces take the library's materials by name.
    static void apply(WorldLoader& loader, MatsStore& mats);

    // The cut alone, on any tree: returns the number of mesh nodes changed or hidden.
    static int cut_pile(engine::Node3D& root);
    // Strictly inside the pile box.
    static bool in_pile(const glm::vec3& p);
};

}  // namespace game
