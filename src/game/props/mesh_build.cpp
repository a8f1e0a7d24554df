/*
 * Turns primitives into vertices and triangles, collected in one surface per material name. Each
 * shape picks its surface, appends placed vertices and then triangles that index them, so several
 * shapes with the same material share one vertex list. Triangles wind counter-clockwise seen from
 * outside, and any new shape must keep to that. The surfaces build up until the finished mesh is
 * taken, which empties the builder for the next one.
 */
#include "game/props/mesh_build.h"

#include <cmath>

#include "engine/core/math.h"

namespace game {

namespace {
constexpr float TAU = 6.28318530717958647692f;
}

// Quaternion products act from the right, so the X turn comes first, about fixed axes. With x = y
// = 90 degrees and z = 0, +y goes to +z and then to +x.
glm::quat MeshBuild::euler(float x, float y, float z) {
    return glm::angleAxis(z, glm::vec3(0, 0, 1)) * glm::angleAxis(y, glm::vec3(0, 1, 0)) *
           glm::angleAxis(x, glm::vec3(1, 0, 0));
}

// The reference holds only until another surface is added, as the vector may then move its
// elements. The shapes therefore ask for it once and finish with it before returning.
engine::render::MeshSurface& MeshBuild::_surface(const std::string& material) {
    for (auto& s : _surfaces)
        if (s.material_name == material) return s;
    _surfaces.emplace_back();
    _surfaces.back().material_name = material;
    return _surfaces.back();
}

// Returns the index within this surface, not within the whole mesh. The normal is only rotated,
// never moved, and is brought back to unit length.
uint32_t MeshBuild::_vert(engine::render::MeshSurface& s, const Place& at, const glm::vec3& p,
                          const glm::vec3& n, const glm::vec2& uv) {
    s.positions.push_back(at.pos + at.rot * p);
    s.normals.push_back(glm::normalize(at.rot * n));
    s.uvs.push_back(uv);
    return uint32_t(s.positions.size() - 1);
}

void MeshBuild::_tri(engine::render::MeshSurface& s, uint32_t a, uint32_t b, uint32_t c) {
    s.indices.insert(s.indices.end(), {a, b, c});
}

void MeshBuild::box(const glm::vec3& size, const Place& at, const std::string& material,
                    const glm::vec2& uv_scale) {
    auto& s = _surface(material);
    glm::vec3 h = size * 0.5f;
    // Each face: normal, and two in-face axes (u, v) with u x v = normal.
    const glm::vec3 N[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const glm::vec3 U[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        // Taking v as n x u makes u x v equal n, which is what turns the winding below outward.
        glm::vec3 n = N[f], u = U[f], v = glm::cross(n, u);
        glm::vec3 c = n * h;
        // The dot product picks the half size along the axis and abs drops its sign, so the
        // direction comes from u or v alone. For size (2, 4, 6) the +x face has its centre at (1,
        // 0, 0), hu = (0, 0, -3) and hv = (0, 2, 0).
        glm::vec3 hu = u * glm::abs(glm::dot(u, h)), hv = v * glm::abs(glm::dot(v, h));
        // Four vertices of its own per face, 24 in all: shared corners could not carry a flat
        // normal for each side.
        uint32_t i0 = _vert(s, at, c - hu - hv, n, glm::vec2(0, 1) * uv_scale);
        uint32_t i1 = _vert(s, at, c + hu - hv, n, glm::vec2(1, 1) * uv_scale);
        uint32_t i2 = _vert(s, at, c + hu + hv, n, glm::vec2(1, 0) * uv_scale);
        uint32_t i3 = _vert(s, at, c - hu + hv, n, glm::vec2(0, 0) * uv_scale);
        _tri(s, i0, i1, i2);
        _tri(s, i0, i2, i3);
    }
}

void MeshBuild::cylinder(float r0, float r1, float height, const Place& at,
                         const std::string& material, int segments, bool caps) {
    auto& s = _surface(material);
    segments = std::max(segments, 3);
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    // Tilts the side normals to suit the taper. A cone with r0 = 1, r1 = 0 and height 1 has slope
    // 1, so its normals point 45 degrees upward; equal radii give level ones.
    float slope = (r0 - r1) / std::max(height, 1e-6f);
    uint32_t base = uint32_t(s.positions.size());
    // One column more than there are segments: the last lies on the first but has u = 1, so the
    // texture closes without running backwards across the seam.
    for (int i = 0; i <= segments; ++i) {
        float a = TAU * float(i) / float(segments);
        glm::vec3 d(std::cos(a), 0.0f, -std::sin(a));
        glm::vec3 n = glm::normalize(d + glm::vec3(0, slope, 0));
        float u = float(i) / float(segments);
        _vert(s, at, d * r0 + glm::vec3(0, y0, 0), n, {u, 1});
        _vert(s, at, d * r1 + glm::vec3(0, y1, 0), n, {u, 0});
    }
    for (int i = 0; i < segments; ++i) {
        // Columns are stored bottom then top, so a + 1 is above a, and b is the next column's
        // bottom vertex.
        uint32_t a = base + 2 * i, b = a + 2;
        _tri(s, a, b, b + 1);
        _tri(s, a, b + 1, a + 1);
    }
    if (!caps) return;
    for (int end = 0; end < 2; ++end) {
        float r = end ? r1 : r0;
        // A pointed end has no disc to close.
        if (r <= 0.0f) continue;
        float y = end ? y1 : y0;
        glm::vec3 n(0, end ? 1.0f : -1.0f, 0);
        // The caps repeat the rim vertices because their normals point along the axis, unlike
        // those of the side.
        uint32_t c = _vert(s, at, {0, y, 0}, n, {0.5f, 0.5f});
        uint32_t first = uint32_t(s.positions.size());
        for (int i = 0; i <= segments; ++i) {
            float a = TAU * float(i) / float(segments);
            glm::vec3 d(std::cos(a), 0.0f, -std::sin(a));
            _vert(s, at, d * r + glm::vec3(0, y, 0), n, {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.z});
        }
        for (int i = 0; i < segments; ++i) {
            // The rim runs counter-clockwise seen from above, so the bottom cap swaps two corners
            // to face down.
            if (end)
                _tri(s, c, first + i, first + i + 1);
            else
                _tri(s, c, first + i + 1, first + i);
        }
    }
}

void MeshBuild::sphere(float radius, const Place& at, const std::string& material, int rings,
                       int segments, const glm::vec3& squash) {
    auto& s = _surface(material);
    rings = std::max(rings, 3);
    segments = std::max(segments, 3);
    uint32_t base = uint32_t(s.positions.size());
    for (int r = 0; r <= rings; ++r) {
        float phi = engine::pi<float> * float(r) / float(rings);
        for (int i = 0; i <= segments; ++i) {
            float a = TAU * float(i) / float(segments);
            glm::vec3 d(std::sin(phi) * std::cos(a), std::cos(phi), -std::sin(phi) * std::sin(a));
            // Dividing by the squash keeps normals square to the flattened surface; no component
            // may be zero. With squash (1, 0.5, 1), a direction halfway between x and y gives
            // about (0.45, 0.89, 0), leaning towards the flattened axis.
            glm::vec3 n = glm::normalize(d / squash);
            _vert(s, at, d * radius * squash, n, {float(i) / segments, float(r) / rings});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int i = 0; i < segments; ++i) {
            // A row holds segments + 1 vertices, 17 by default, so b lies one ring below a. At
            // each pole a whole row falls on one point, and one of the two triangles there has no
            // area.
            uint32_t a = base + r * (segments + 1) + i, b = a + segments + 1;
            _tri(s, a, b, b + 1);
            _tri(s, a, b + 1, a + 1);
        }
}

void MeshBuild::torus(float major, float minor, const Place& at, const std::string& material,
                      int segments, int sides) {
    auto& s = _surface(material);
    uint32_t base = uint32_t(s.positions.size());
    for (int i = 0; i <= segments; ++i) {
        float a = TAU * float(i) / float(segments);
        glm::vec3 d(std::cos(a), 0.0f, -std::sin(a));
        for (int j = 0; j <= sides; ++j) {
            float b = TAU * float(j) / float(sides);
            // d and +y are perpendicular unit vectors, so n is already of unit length. It points
            // from the middle of the tube to the vertex: outward at b = 0, up at a quarter turn.
            glm::vec3 n = d * std::cos(b) + glm::vec3(0, std::sin(b), 0);
            _vert(s, at, d * major + n * minor, n, {float(i) / segments, float(j) / sides});
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            uint32_t a = base + i * (sides + 1) + j, b = a + sides + 1;
            _tri(s, a, b, b + 1);
            _tri(s, a, b + 1, a + 1);
        }
}

void MeshBuild::quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                     const std::string& material) {
    auto& s = _surface(material);
    // One normal, from the corner at a, serves all four vertices, so the corners should lie in one
    // plane and the edges from a must not be parallel.
    glm::vec3 n = glm::normalize(glm::cross(b - a, d - a));
    Place id;
    uint32_t i0 = _vert(s, id, a, n, {0, 1}), i1 = _vert(s, id, b, n, {1, 1});
    uint32_t i2 = _vert(s, id, c, n, {1, 0}), i3 = _vert(s, id, d, n, {0, 0});
    _tri(s, i0, i1, i2);
    _tri(s, i0, i2, i3);
}

engine::render::MeshData MeshBuild::take(const std::string& name) {
    engine::render::MeshData m;
    m.name = name;
    // Moved, not copied. The clear that follows makes the builder surely empty, as a moved-from
    // vector promises no particular content.
    m.surfaces = std::move(_surfaces);
    _surfaces.clear();
    return m;
}

}  // namespace game
