#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Rng;
}

namespace game {

// A light ragdoll without a physics engine: eleven points of a body integrated by position
// Verlet at 60 steps a second, held by distance constraints with lower and upper bounds, on a
// flat ground at a fixed height. Kicked into a fall ("punch", "death", "slip", "fall"), it
// tells when it has settled and where its pelvis lies. A plain object: randomness (the
// direction of an undirected kick, the twist) comes from the caller's source.
class VerletRagdoll {
public:
    static constexpr int TICK_HZ = 60;
    static constexpr double G_ACC = -9.8;  // m/s²
    enum Point {
        PELVIS,
        CHEST,
        HEAD,
        L_SH,
        R_SH,
        L_HIP,
        R_HIP,
        L_HAND,
        R_HAND,
        L_FOOT,
        R_FOOT,
        COUNT
    };
    struct Constraint {
        int a, b;
        double lo, hi;
    };
    // The options of `kick`; absent values take their defaults.
    struct Kick {
        std::string ty;                          // "": the ragdoll's own type
        std::optional<glm::dvec2> dir;           // planar; shorter than 0.2: random
        double kb = 3.0, up = 0.0, speed = 4.0;  // clamped to [0, 9], [0, 3], [2, 9]
        std::string zone;                        // "head" or anything else
    };

    // Stands at rest at pos, facing (-sin yaw, -cos yaw).
    VerletRagdoll(const glm::dvec3& pos, double yaw, std::string fall_type = "punch");

    void kick(const Kick& k, engine::Rng& rng, bool first = false);
    void step();
    void shift(const glm::dvec3& d);
    bool settled() const { return still > 0.6; }
    // The pelvis's frame: columns side, up, forward; origin at the pelvis.
    glm::dmat4 root() const;

    static const std::vector<Constraint>& constraints();  // 33, built once
    static double radius(int point);

    std::string ty;
    double ground = 0.0;
    std::array<glm::dvec3, COUNT> p{}, q{};
    double still = 0.0, t = 0.0;
};

}  // namespace game
