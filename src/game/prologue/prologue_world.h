#pragma once
// The prologue's static world as collision: one triangle shape per mesh node of the scene,
// in the scene's frame.
#include <optional>
#include <vector>

#include "engine/io/json.h"
#include "engine/physics/physics_types.h"
#include "game/prologue/drive_truck.h"

namespace engine {
class Files;
}
namespace engine::assets {
struct ModelAsset;
}

namespace game {

// The shapes of every mesh node with at least one triangle; `triangles` (optional) counts them.
std::vector<engine::physics::ShapeDesc> prologue_world_shapes(
    const engine::assets::ModelAsset& asset, int* triangles = nullptr);

// The yard truck's box colliders by handle, from "data/colliders.json" (none when missing).
DriveTruck::ColliderFn truck_collider_table(const engine::Files& files);

// An [x, y, z] array of finite numbers as a vector; nothing for anything else.
std::optional<glm::vec3> finite_vec3(const engine::json& v);

}  // namespace game
