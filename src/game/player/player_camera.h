#pragma once
#include <glm/glm.hpp>

#include "engine/scene/node3d.h"

namespace game {

// The player's first-person camera: a 3D node, sibling of the player, that the player places
// every frame, with its lens. The renderer's camera node is bound to it by the main scene
// (it copies the global transform and the lens each frame); the hand model is its child.
class PlayerCamera : public engine::Node3D {
public:
    PlayerCamera() : engine::Node3D("PlayerCamera") {}

    // The view direction: the node's -Z axis in world space.
    glm::vec3 forward() const;

    float fov_deg = 75.0f;  // vertical field of view
    float near_m = 0.03f;
    float far_m = 1500.0f;
    uint32_t cull_mask = 0xFFFFFFFFu;  // render layers drawn; the main scene removes layer 2
};

}  // namespace game
