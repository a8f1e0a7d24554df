#pragma once
// Small geometry builders of the world generator: boxes with UVs in metres, cylinders, cones
// and tori, collected per material name into the surfaces of one mesh.
#include <array>
#include <map>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/mesh_data.h"
#include "game/core/mats.h"

namespace worldgen {

using glm::quat;
using glm::vec2;
using glm::vec3;

inline const quat QID{1.0f, 0.0f, 0.0f, 0.0f};
quat yaw_q(float ry);                          // about +y
quat euler_xyz(float rx, float ry, float rz);  // Rx * Ry * Rz

// The materials of the world by name: the library's table rows and specials, plus the names
// only the world supplies (wood, carpet, wallpapers, asphalt...). One MaterialRef per name.
class MaterialLib {
public:
    MaterialLib();
    engine::render::MaterialRef get(const std::string& name);
    bool known(const std::string& name) const;

private:
    game::MatsStore _store;
    std::map<std::string, engine::render::MaterialRef> _own;
};

// Triangles grouped by material, in the frame of the node that will show them.
class MeshAcc {
public:
    // Faces in the order -x, +x, -y, +y, -z, +z of the box's own frame.
    using FaceMats = std::array<std::string, 6>;

    void box(const vec3& c, const vec3& size, const std::string& mat, const quat& q = QID);
    void box6(const vec3& c, const vec3& size, const FaceMats& mats, const quat& q = QID);
    // A rectangle o + a*u + b*v for a, b in [0, 1], seen from the side of cross(u, v).
    void quad(const vec3& o, const vec3& u, const vec3& v, const std::string& mat);
    // Upright frustum standing on `base`: radius r0 at the bottom, r1 at the top.
    void cylinder(const vec3& base, float r0, float r1, float h, int sides, const std::string& mat,
                  const quat& q = QID);
    // Horizontal torus about the vertical through c.
    void torus(const vec3& c, float ring_r, float tube_r, int seg, int tube_seg,
               const std::string& mat);
    // A box spanning two points with a square section (posts, bars, rails).
    void beam(const vec3& a, const vec3& b, float thick, const std::string& mat);

    bool empty() const { return _s.empty(); }
    size_t triangle_count() const;
    // The mesh with one surface per material, in name order, each with its library material.
    engine::render::MeshData build(const std::string& name, MaterialLib& lib) const;

private:
    engine::render::MeshSurface& _surf(const std::string& mat) { return _s[mat]; }
    void _tri(engine::render::MeshSurface& s, const vec3& a, const vec3& b, const vec3& c,
              const vec2& ta, const vec2& tb, const vec2& tc);

    std::map<std::string, engine::render::MeshSurface> _s;
};

}  // namespace worldgen
