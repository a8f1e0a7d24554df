#pragma once
#include "game/player/player_services.h"
#include "game/world/vegetation.h"

namespace engine {
class App;
class Node3D;
}  // namespace engine

namespace game {

struct Services;

// The lawn as the main scene builds it: the world's `Vegetation` reading the hub's player and
// the town's views, playing the player's footstep and following the scene's sun, and answering
// the player's ground query. It adds the "lawn" dump section and the test-only commands
// "lawn_query", "lawn_stamp" and "whirl".
class MainLawn : public Vegetation, public GroundQuery {
public:
    // `sun` may be null (the default sun direction). Both outlive the lawn.
    MainLawn(Services& s, engine::Node3D* sun);

    bool is_mud(double x, double z) const override {
        return surface_at(float(x), float(z)) == "mud";
    }

    // The dump section and the commands; the commands do nothing once the lawn is gone.
    void attach(engine::App& app);

private:
    engine::json _queries = engine::json::array();
};

}  // namespace game
