#pragma once
#include <glm/glm.hpp>

#include "engine/scene/node.h"

namespace game {

// The fire of the flat. For now the grid is not simulated: nothing burns, so the totals stay
// 0 and the queries answer "nothing here". The calls are the ones the rest of the game makes.
class FireSystem : public engine::Node {
public:
    FireSystem() : engine::Node("Fire") { set_fixed_processing(false); }

    void build() { _built = true; }  // after the world's colliders exist
    void update(double /*dt*/) {}
    double total() const { return 0.0; }        // sum of the strength of every burning node
    int burnt_count() const { return 0; }        // nodes that have left soot
    void heat_at(const glm::vec3& /*pos*/, double /*step*/) {}
    // Returns the number of things the spray reached.
    int extinguish_cone(const glm::vec3& /*origin*/, const glm::vec3& /*dir*/, double /*range*/,
                        double /*cos_half*/, double /*power*/, double /*dt*/) {
        return 0;
    }
    bool is_built() const { return _built; }

private:
    bool _built = false;
};

}  // namespace game
