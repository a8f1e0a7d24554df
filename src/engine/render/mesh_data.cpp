/*
 * Folds all surfaces' vertex positions into one box, left empty without any vertices.
 */
#include "engine/render/mesh_data.h"

namespace engine::render {

Aabb MeshData::compute_aabb() const {
    Aabb box;
    for (const MeshSurface& s : surfaces)
        for (const glm::vec3& p : s.positions) box.expand(p);
    return box;
}

}  // namespace engine::render
