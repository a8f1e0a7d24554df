#pragma once
// Small geometry builders of the world generator: boxes with UVs in metres, cylinders, cones
// and tori, collected per material name into the surfaces of one mesh.
#include <array>
#include <map>
#include <string>
#include <vector>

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
// Materials with a generated texture set name its files (beside the world, drawn by the
// texture generator) and keep their colour, which is what shows when a file is missing.
class MaterialLib {
public:
    MaterialLib();
    engine::render::MaterialRef get(const std::string& name);
    bool known(const std::string& name) const;
    // UVs in metres times this give the texture's coordinates; 1 for untextured materials,
    // 0 for plates, whose quads carry their own 0..1 coordinates.
    float uv_scale(const std::string& name) const;

private:
    void _texture(engine::render::MaterialDesc& m, const std::string& set);
    engine::render::CpuTextureRef _file(const std::string& file, bool srgb);

    game::MatsStore _store;
    std::map<std::string, engine::render::MaterialRef> _own;
    std::map<std::string, float> _scale;
    std::map<std::string, engine::render::CpuTextureRef> _files;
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
    // An upright w x h rectangle centred on c, seen from the horizontal side `out` (a window
    // pane on a wall that is never entered).
    void pane(const vec3& c, const vec3& out, float w, float h, const std::string& mat);
    // A four-cornered patch a-b-c-d (in order round it, not necessarily flat or a rectangle),
    // as two triangles seen from above, with texture coordinates in metres of x and z.
    void patch(const vec3& a, const vec3& b, const vec3& c, const vec3& d, const std::string& mat);
    // The same rectangle with texture coordinates 0..1 across it (signs and plates).
    void plate(const vec3& o, const vec3& u, const vec3& v, const std::string& mat);
    // Upright frustum standing on `base`: radius r0 at the bottom, r1 at the top.
    void cylinder(const vec3& base, float r0, float r1, float h, int sides, const std::string& mat,
                  const quat& q = QID);
    // Upright surface of revolution standing on `base` through `profile`'s (radius, height)
    // points, bottom to top: closed underneath when the first radius is above 0, open on top
    // unless the last radius is 0, where it ends in a point.
    void lathe(const vec3& base, const std::vector<vec2>& profile, int sides,
               const std::string& mat, const quat& q = QID);
    // Horizontal torus about the vertical through c.
    void torus(const vec3& c, float ring_r, float tube_r, int seg, int tube_seg,
               const std::string& mat);
    // A box spanning two points with a square section (posts, bars, rails).
    void beam(const vec3& a, const vec3& b, float thick, const std::string& mat);

    // A fine mesh splits its large rectangles into cells and remembers its boxes, so that
    // light baked into its corners has vertices to live on and shapes to come from.
    void set_fine(bool fine) { _fine = fine; }
    bool is_fine() const { return _fine; }
    struct Box {
        vec3 c, half;
        quat q;
    };
    const std::vector<Box>& boxes() const { return _boxes; }
    std::map<std::string, engine::render::MeshSurface>& surfaces() { return _s; }

    bool empty() const { return _s.empty(); }
    size_t triangle_count() const;
    // The mesh with one surface per material, in name order, each with its library material.
    engine::render::MeshData build(const std::string& name, MaterialLib& lib) const;

private:
    engine::render::MeshSurface& _surf(const std::string& mat) { return _s[mat]; }
    void _tri(engine::render::MeshSurface& s, const vec3& a, const vec3& b, const vec3& c,
              const vec2& ta, const vec2& tb, const vec2& tc);

    std::map<std::string, engine::render::MeshSurface> _s;
    std::vector<Box> _boxes;
    bool _fine = false;
};

}  // namespace worldgen
