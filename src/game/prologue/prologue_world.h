#pragma once
// The prologue's static world as collision: one triangle shape per mesh node of the scene,
// in the scene's frame.
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine::assets {
struct ModelAsset;
}

namespace game {

// The shapes of every mesh node with at least one triangle; `triangles` (optional) counts them.
std::vector<engine::physics::ShapeDesc> prologue_world_shapes(
    const engine::assets::ModelAsset& asset, int* triangles = nullptr);

}  // namespace game
