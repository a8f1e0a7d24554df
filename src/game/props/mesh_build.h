#pragma once
// Builds simple meshes from primitives (boxes, cylinders, cones, spheres, tori), each placed
// by a transform and given a named material. Used for the stand-in visuals of props and the
// parked truck, and by the prop model generator.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/mesh_data.h"

namespace game {

class MeshBuild {
public:
    // A placement: translation, rotation, then the primitive's own size.
    struct Place {
        glm::vec3 pos{0.0f};
        glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    };

    // Adds to the surface of `material` (made on first use, in order). `mat` may be null:
    // the surface keeps only the material's name.
    void box(const glm::vec3& size, const Place& at, const std::string& material,
             const glm::vec2& uv_scale = glm::vec2(1.0f));
    // Along local +y; `segments` round the axis. r1 is the top radius (a cone when 0).
    void cylinder(float r0, float r1, float height, const Place& at, const std::string& material,
                  int segments = 20, bool caps = true);
    void sphere(float radius, const Place& at, const std::string& material, int rings = 10,
                int segments = 16, const glm::vec3& squash = glm::vec3(1.0f));
    // In the local xz plane, round +y.
    void torus(float major, float minor, const Place& at, const std::string& material,
               int segments = 24, int sides = 10);

    // A quad with the given corners (counter-clockwise seen from the front) and full UVs.
    void quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
              const std::string& material);

    bool empty() const { return _surfaces.empty(); }
    // The mesh so far: one surface per material, in first-use order, with flat normals
    // per face and smooth ones on round shapes.
    engine::render::MeshData take(const std::string& name);

    static glm::quat euler(float x, float y, float z);  // applied X, then Y, then Z

private:
    engine::render::MeshSurface& _surface(const std::string& material);
    void _tri(engine::render::MeshSurface& s, uint32_t a, uint32_t b, uint32_t c);
    uint32_t _vert(engine::render::MeshSurface& s, const Place& at, const glm::vec3& p,
                   const glm::vec3& n, const glm::vec2& uv);

    std::vector<engine::render::MeshSurface> _surfaces;
};

}  // namespace game
