#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh_data.h"

namespace engine::render {

// Shape builders. Every shape is one indexed surface with normals and texture coordinates,
// wound counter-clockwise seen from outside (front faces), centred as documented.

// A box of the given extents centred on `center`; each face has its own vertices (flat).
MeshSurface make_box(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
// A cylinder (cone when one radius is 0) along its own y, centred, top radius at +y.
// Closed with caps unless `caps` is false. Segments are clamped to at least 3.
MeshSurface make_cylinder(float top_radius, float bottom_radius, float height, int segments = 16,
                          bool caps = true);
// A horizontal plane in x-z facing +y, centred, `subdivisions` cells per side (at least 1).
MeshSurface make_plane(const glm::vec2& size, int subdivisions = 1);
// A rectangle in its own x-y plane facing +z, centred. u runs 0..1 from -x to +x and v
// runs 0..1 from the top (+y) edge to the bottom edge.
MeshSurface make_quad(const glm::vec2& size);
// A UV sphere: `segments` around (at least 3), `rings` from pole to pole (at least 2).
MeshSurface make_sphere(float radius, int segments = 16, int rings = 8);
// A torus whose ring lies in its own x-z plane around y: ring radius `radius` to the tube's
// centre, tube radius `tube`; `rings` steps around the ring and `segments` around the tube
// (each at least 3). Smooth analytic normals; u runs round the ring, v round the tube.
MeshSurface make_torus(float radius, float tube, int rings = 40, int segments = 10);

// Ear clipping of a simple polygon (either winding). Returns index triples into `polygon`,
// each wound like the polygon. Fewer than 3 points, or a polygon that cannot be clipped
// (self-intersecting), gives what could be clipped, and a log line for the latter.
std::vector<uint32_t> triangulate_polygon(const std::vector<glm::vec2>& polygon);

// A prism: the closed (z, y) profile extruded along x from x0 - half_width to x0 + half_width,
// with caps, walls facing away from the inside and smooth normals.
MeshSurface make_prism(const std::vector<glm::vec2>& profile_zy, float half_width, float x0 = 0.0f);

// Smooth normals: a vertex's normal is the normalised sum of the unit normals of every
// triangle of the surface that has a vertex at exactly that position. Degenerate (zero
// area) triangles add nothing; a vertex touched only by those gets +y.
void compute_smooth_normals(MeshSurface& surface);
// Flat normals: unindexes the surface so each triangle has its own vertices.
void compute_flat_normals(MeshSurface& surface);
// Per-vertex tangents (xyz + handedness) from positions, normals and uvs; needs all three.
bool compute_tangents(MeshSurface& surface);
// Merges vertices whose every attribute is identical into an indexed surface.
void merge_identical_vertices(MeshSurface& surface);
// Appends `src` to `dst`, transformed (normals by the inverse transpose, renormalised).
// Attributes missing on one side are filled with defaults so the arrays stay aligned.
void append_surface(MeshSurface& dst, const MeshSurface& src,
                    const glm::mat4& transform = glm::mat4(1.0f));

// Checks that every optional array is empty or matches the vertex count and that indices are
// in range and come in triples. On failure `why` (when given) says what is wrong.
bool validate_surface(const MeshSurface& surface, std::string* why = nullptr);

// A mesh of one surface with the given material.
MeshRef make_mesh(MeshSurface surface, MaterialRef material = nullptr, std::string name = {});

// Collects triangles, then hands out a surface. Used for shapes built from triangles in code.
class MeshBuilder {
public:
    void add_triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                      const glm::vec2& ua = {0, 0}, const glm::vec2& ub = {0, 0},
                      const glm::vec2& uc = {0, 0});
    // Two triangles a-b-c, a-c-d.
    void add_quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d);
    void add_surface(const MeshSurface& s, const glm::mat4& transform = glm::mat4(1.0f));
    void set_color(const glm::vec4& c) {
        _color = c;
        _has_color = true;
    }
    size_t triangle_count() const { return _surface.triangle_count(); }
    // Merges identical vertices and computes smooth normals when `smooth` (else keeps flat).
    MeshSurface build(bool smooth = true);

private:
    MeshSurface _surface;
    glm::vec4 _color{1.0f};
    bool _has_color = false;
};

}  // namespace engine::render
