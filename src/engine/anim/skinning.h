#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh_data.h"

namespace engine::anim {

// CPU skinning of one surface: its blend shapes first (weights by morph index, missing
// ones 0), then the bones. `joints` are skinning matrices (Skeleton::compute_joint_matrices)
// indexed by the surface's joint indices; a surface without joints or weights is only
// morphed. Joint indices beyond `joints` and vertices with zero total weight keep their
// unskinned position. Normals are written when `out_normals` is given and the surface has
// them.
void skin_surface(const render::MeshSurface& surface, const std::vector<glm::mat4>& joints,
                  const std::vector<float>& morph_weights, std::vector<glm::vec3>& out_positions,
                  std::vector<glm::vec3>* out_normals = nullptr);

}  // namespace engine::anim
