/*
 * Generates basic shapes as MeshSurface vertex lists, and holds the passes that work on any
 * surface: normals, tangents, vertex merging, appending and validation. Front faces wind
 * counter-clockwise, and the normal passes take their direction from that winding. A surface may
 * be indexed or a plain list of triangle corners; an empty index array means the latter. Optional
 * vertex arrays count as present only when they are as long as the positions. MeshBuilder collects
 * loose triangles without indices, and its build() runs the normal and merge passes over them in
 * an order that depends on the shading wanted.
 */
#include "engine/render/mesh_builder.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine::render {
namespace {

// Adds a rectangle centred on c, where u and v are half edges. The cross product of u and v must
// point along n, or the winding will face away from the normal. The v edge points to the top of
// the picture, so the corners at c + v get texture v = 0.
void add_face(MeshSurface& s, const glm::vec3& c, const glm::vec3& n, const glm::vec3& u,
              const glm::vec3& v) {
    uint32_t base = uint32_t(s.positions.size());
    const glm::vec3 p[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
    const glm::vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        s.positions.push_back(p[i]);
        s.normals.push_back(n);
        s.uvs.push_back(uv[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) s.indices.push_back(base + i);
}

// A position compared by its bits, so two vertices match only when their coordinates are exactly
// equal; there is no tolerance.
struct PosKey {
    uint32_t x, y, z;
    bool operator==(const PosKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PosKeyHash {
    size_t operator()(const PosKey& k) const {
        return (size_t(k.x) * 73856093u) ^ (size_t(k.y) * 19349663u) ^ (size_t(k.z) * 83492791u);
    }
};
PosKey pos_key(const glm::vec3& p) {
    // -0 and +0 are the same position.
    glm::vec3 q = p + glm::vec3(0.0f);
    PosKey k{};
    std::memcpy(&k.x, &q.x, 4);
    std::memcpy(&k.y, &q.y, 4);
    std::memcpy(&k.z, &q.z, 4);
    return k;
}

// Reads a triangle corner from either kind of surface: without indices, corner 1 of triangle 2 is
// vertex 7. The result is not checked against the positions, so callers test it before use.
uint32_t tri_index(const MeshSurface& s, size_t t, int corner) {
    return s.indices.empty() ? uint32_t(t * 3 + size_t(corner)) : s.indices[t * 3 + size_t(corner)];
}

// Positive when b points to the left of a, negative to the right, zero when the two are parallel.
float cross2(const glm::vec2& a, const glm::vec2& b) {
    return a.x * b.y - a.y * b.x;
}

// Expects a, b, c counter-clockwise; with clockwise corners the inside would fail the test. Points
// on an edge or corner count as inside.
bool point_in_triangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b,
                       const glm::vec2& c) {
    float d1 = cross2(b - a, p - a), d2 = cross2(c - b, p - b), d3 = cross2(a - c, p - c);
    return d1 >= 0.0f && d2 >= 0.0f && d3 >= 0.0f;
}

}  // namespace

// Each face has its own four corners, 24 in all, so normals stay flat and every side shows the
// full picture. In each call u cross v gives the face normal.
MeshSurface make_box(const glm::vec3& size, const glm::vec3& center) {
    MeshSurface s;
    glm::vec3 h = size * 0.5f;
    add_face(s, center + glm::vec3(h.x, 0, 0), {1, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});
    add_face(s, center - glm::vec3(h.x, 0, 0), {-1, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
    add_face(s, center + glm::vec3(0, h.y, 0), {0, 1, 0}, {h.x, 0, 0}, {0, 0, -h.z});
    add_face(s, center - glm::vec3(0, h.y, 0), {0, -1, 0}, {h.x, 0, 0}, {0, 0, h.z});
    add_face(s, center + glm::vec3(0, 0, h.z), {0, 0, 1}, {h.x, 0, 0}, {0, h.y, 0});
    add_face(s, center - glm::vec3(0, 0, h.z), {0, 0, -1}, {-h.x, 0, 0}, {0, h.y, 0});
    return s;
}

// The side runs over segments + 1 columns: the last repeats the first position with u = 1 instead
// of 0, so the texture does not run backwards across the seam.
MeshSurface make_cylinder(float top_radius, float bottom_radius, float height, int segments,
                          bool caps) {
    MeshSurface s;
    segments = std::max(segments, 3);
    float hy = height * 0.5f;
    // Angle grows counter-clockwise seen from +y: x = cos a, z = -sin a.
    for (int j = 0; j <= segments; ++j) {
        float a = 2.0f * pi<float> * float(j) / float(segments);
        float c = std::cos(a), sn = -std::sin(a);
        // The y part tilts the normal by the slope of the side. A cone with bottom radius 1, top
        // radius 0 and height 1 gets (cos a, 1, -sin a) before scaling, which is 45 degrees
        // upward.
        glm::vec3 n =
            glm::normalize(glm::vec3(c * height, bottom_radius - top_radius, sn * height));
        s.positions.push_back({bottom_radius * c, -hy, bottom_radius * sn});
        s.positions.push_back({top_radius * c, hy, top_radius * sn});
        s.normals.push_back(n);
        s.normals.push_back(n);
        float u = float(j) / float(segments);
        s.uvs.push_back({u, 1.0f});
        s.uvs.push_back({u, 0.0f});
    }
    for (int j = 0; j < segments; ++j) {
        uint32_t b0 = uint32_t(j * 2), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        // At a radius of zero both corners on that end coincide, so the triangle with an edge
        // there would have no area and is left out.
        if (bottom_radius > 0.0f) s.indices.insert(s.indices.end(), {b0, b1, t1});
        if (top_radius > 0.0f) s.indices.insert(s.indices.end(), {b0, t1, t0});
    }
    if (caps) {
        for (int side = 0; side < 2; ++side) {
            float r = side == 0 ? top_radius : bottom_radius;
            if (r <= 0.0f) continue;
            float y = side == 0 ? hy : -hy;
            glm::vec3 n(0, side == 0 ? 1.0f : -1.0f, 0);
            // Caps get their own vertices, since the side's vertices at the same places carry
            // sloping normals and other uvs.
            uint32_t centre = uint32_t(s.positions.size());
            s.positions.push_back({0, y, 0});
            s.normals.push_back(n);
            s.uvs.push_back({0.5f, 0.5f});
            for (int j = 0; j <= segments; ++j) {
                float a = 2.0f * pi<float> * float(j) / float(segments);
                s.positions.push_back({r * std::cos(a), y, -r * std::sin(a)});
                s.normals.push_back(n);
                s.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
            }
            for (int j = 0; j < segments; ++j) {
                uint32_t p0 = centre + 1 + uint32_t(j), p1 = p0 + 1;
                // The ring grows counter-clockwise seen from above, so the bottom cap swaps two
                // corners to face down.
                if (side == 0)
                    s.indices.insert(s.indices.end(), {centre, p0, p1});
                else
                    s.indices.insert(s.indices.end(), {centre, p1, p0});
            }
        }
    }
    return s;
}

// A grid of n by n cells facing +y: n = 2 gives 9 vertices and 8 triangles. Anything below 1
// counts as a single cell.
MeshSurface make_plane(const glm::vec2& size, int subdivisions) {
    MeshSurface s;
    int n = std::max(subdivisions, 1);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float u = float(i) / float(n), v = float(j) / float(n);
            s.positions.push_back({(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y});
            s.normals.push_back({0, 1, 0});
            s.uvs.push_back({u, v});
        }
    // Vertices were pushed row by row with n + 1 per row, which this index depends on.
    auto at = [n](int i, int j) { return uint32_t(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            s.indices.insert(s.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j),
                                               at(i + 1, j + 1), at(i + 1, j)});
    return s;
}

MeshSurface make_quad(const glm::vec2& size) {
    MeshSurface s;
    glm::vec2 h = size * 0.5f;
    s.positions = {{-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}, {-h.x, -h.y, 0}};
    s.normals.assign(4, {0, 0, 1});
    s.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s.indices = {3, 2, 1, 3, 1, 0};
    return s;
}

// Rows run from the north pole to the south pole. A pole row still has segments + 1 vertices, each
// with its own u, and the last column repeats the first for the texture seam.
MeshSurface make_sphere(float radius, int segments, int rings) {
    MeshSurface s;
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    for (int r = 0; r <= rings; ++r) {
        float th = pi<float> * float(r) / float(rings);
        for (int j = 0; j <= segments; ++j) {
            float ph = 2.0f * pi<float> * float(j) / float(segments);
            glm::vec3 n(std::sin(th) * std::cos(ph), std::cos(th), -std::sin(th) * std::sin(ph));
            s.positions.push_back(n * radius);
            s.normals.push_back(n);
            s.uvs.push_back({float(j) / float(segments), float(r) / float(rings)});
        }
    }
    auto at = [segments](int r, int j) { return uint32_t(r * (segments + 1) + j); };
    for (int r = 0; r < rings; ++r)
        for (int j = 0; j < segments; ++j) {
            uint32_t t0 = at(r, j), t1 = at(r, j + 1), b0 = at(r + 1, j), b1 = at(r + 1, j + 1);
            // In the last row b0 and b1 both sit at the south pole, and in the first row t0 and t1
            // at the north pole, so each of these rows keeps one triangle per cell. 4 segments and
            // 2 rings give 8 triangles.
            if (r + 1 < rings) s.indices.insert(s.indices.end(), {b0, b1, t1});
            if (r > 0) s.indices.insert(s.indices.end(), {b0, t1, t0});
        }
    return s;
}

// Here rings counts the steps around the main circle and segments those around the tube. Both
// directions repeat their first vertices at the end, so u and v reach 1 without wrapping.
MeshSurface make_torus(float radius, float tube, int rings, int segments) {
    MeshSurface s;
    rings = std::max(rings, 3);
    segments = std::max(segments, 3);
    for (int r = 0; r <= rings; ++r) {
        float u = 2.0f * pi<float> * float(r) / float(rings);
        glm::vec3 out(std::cos(u), 0.0f, -std::sin(u));
        for (int j = 0; j <= segments; ++j) {
            float v = 2.0f * pi<float> * float(j) / float(segments);
            glm::vec3 n = out * std::cos(v) + glm::vec3(0, std::sin(v), 0);
            s.positions.push_back(out * radius + n * tube);
            s.normals.push_back(n);
            s.uvs.push_back({float(r) / float(rings), float(j) / float(segments)});
        }
    }
    auto at = [segments](int r, int j) { return uint32_t(r * (segments + 1) + j); };
    for (int r = 0; r < rings; ++r)
        for (int j = 0; j < segments; ++j) {
            uint32_t a = at(r, j), b = at(r + 1, j), c = at(r + 1, j + 1), d = at(r, j + 1);
            // Wound so the face looks along its outward normal.
            glm::vec3 f =
                glm::cross(s.positions[b] - s.positions[a], s.positions[c] - s.positions[a]);
            // The normals of two opposite corners stand in for the direction of the whole cell.
            // When the tube is wider than the radius, the inner part passes beyond the axis and
            // the corner order turns round there, so the order is tested per cell.
            if (glm::dot(f, s.normals[a] + s.normals[c]) >= 0.0f)
                s.indices.insert(s.indices.end(), {a, b, c, a, c, d});
            else
                s.indices.insert(s.indices.end(), {a, c, b, a, d, c});
        }
    return s;
}

// Cuts off ears: a convex corner whose triangle holds no other outline point becomes a triangle
// and leaves the list. The returned indices refer to poly, three per triangle. For the square
// (0,0), (1,0), (1,1), (0,1) corner 0 goes first, giving 3, 0, 1, and the rest is 1, 2, 3. Fewer
// than three points give an empty list.
std::vector<uint32_t> triangulate_polygon(const std::vector<glm::vec2>& poly) {
    std::vector<uint32_t> out;
    size_t n = poly.size();
    if (n < 3) return out;
    double area = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2& a = poly[i];
        const glm::vec2& b = poly[(i + 1) % n];
        // Sums to twice the signed area, of which only the sign is used: positive means
        // counter-clockwise.
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    bool ccw = area >= 0.0;
    std::vector<uint32_t> idx(n);
    // A clockwise outline is walked backwards, so the tests below can assume counter-clockwise
    // order; the stored values remain indices into poly.
    for (size_t i = 0; i < n; ++i) idx[i] = uint32_t(ccw ? i : n - 1 - i);
    size_t guard = 0;
    // Every pass removes one corner or returns, so at most n - 3 passes run, which is below the
    // guard.
    while (idx.size() > 3 && guard < n * n + 8) {
        ++guard;
        bool clipped = false;
        size_t m = idx.size();
        for (size_t i = 0; i < m; ++i) {
            uint32_t ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
            const glm::vec2 &a = poly[ia], &b = poly[ib], &c = poly[ic];
            float cr = cross2(b - a, c - b);
            if (cr <= 0.0f) continue;  // reflex or degenerate corner
            bool inside = false;
            for (size_t k = 0; k < m && !inside; ++k) {
                uint32_t ik = idx[k];
                if (ik == ia || ik == ib || ik == ic) continue;
                // An outline may visit the same place twice. Such a copy lies on a corner of the
                // ear, which point_in_triangle counts as inside, and it would block the ear
                // without this test.
                if (poly[ik] == a || poly[ik] == b || poly[ik] == c) continue;
                inside = point_in_triangle(poly[ik], a, b, c);
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            // The erase makes m and the neighbour positions stale, so the search has to start
            // again from a new pass.
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Only collinear corners left, or a self-intersecting outline: drop a collinear
            // corner when there is one, else give up on the rest.
            bool dropped = false;
            for (size_t i = 0; i < m; ++i) {
                const glm::vec2 &a = poly[idx[(i + m - 1) % m]], &b = poly[idx[i]],
                                &c = poly[idx[(i + 1) % m]];
                if (std::fabs(cross2(b - a, c - b)) <= 1e-12f) {
                    // A collinear corner spans no area, so it leaves without a triangle, and the
                    // next pass may then find an ear.
                    idx.erase(idx.begin() + long(i));
                    dropped = true;
                    break;
                }
            }
            if (!dropped) {
                log_warn("mesh", "polygon of %zu points cannot be triangulated fully", n);
                return out;
            }
        }
    }
    // Three corners remain here; they are added only if they still span an area.
    if (idx.size() == 3 && cross2(poly[idx[1]] - poly[idx[0]], poly[idx[2]] - poly[idx[1]]) > 0.0f)
        out.insert(out.end(), {idx[0], idx[1], idx[2]});
    // Swapping two corners turns these triangles from the counter-clockwise working order to the
    // clockwise order of the input.
    if (!ccw)
        for (size_t t = 0; t + 2 < out.size(); t += 3) std::swap(out[t + 1], out[t + 2]);
    return out;
}

// Extrudes a profile along x, from x0 - half_width to x0 + half_width. A profile point holds z in
// its x member and y in its y member. Corners are first written out per triangle and then merged.
MeshSurface make_prism(const std::vector<glm::vec2>& profile, float half_width, float x0) {
    MeshSurface s;
    size_t n = profile.size();
    if (n < 3) return s;
    std::vector<uint32_t> tris = triangulate_polygon(profile);
    // Triangulation keeps the polygon's winding; make it counter-clockwise for the cap rules.
    double area = 0.0;
    // The orientation is worked out again because triangulate_polygon returns only indices. The
    // products are taken in double.
    for (size_t i = 0; i < n; ++i)
        area += double(profile[i].x) * profile[(i + 1) % n].y -
                double(profile[(i + 1) % n].x) * profile[i].y;
    bool ccw = area >= 0.0;
    auto p3 = [&](const glm::vec2& zy, float x) { return glm::vec3(x, zy.y, zy.x); };
    float xl = x0 - half_width, xr = x0 + half_width;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
        if (!ccw) std::swap(b, c);
        // Counter-clockwise in (z right, y up) faces -x.
        s.positions.insert(s.positions.end(),
                           {p3(profile[a], xl), p3(profile[b], xl), p3(profile[c], xl)});
        // The far cap uses the same triangle with b and c exchanged, so that it faces +x.
        s.positions.insert(s.positions.end(),
                           {p3(profile[a], xr), p3(profile[c], xr), p3(profile[b], xr)});
    }
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 p = profile[ccw ? i : n - 1 - i];
        // Walks the outline counter-clockwise in both cases. For a clockwise profile of 4 points,
        // i = 0 pairs point 3 with point 2, and i = 3 pairs point 0 with point (8 - 2 - 3) % 4 =
        // 3.
        glm::vec2 q = profile[ccw ? (i + 1) % n : (2 * n - 2 - i) % n];
        glm::vec3 A = p3(p, xl), B = p3(q, xl), C = p3(q, xr), D = p3(p, xr);
        // With p to q running counter-clockwise, this order of corners makes the wall face out of
        // the profile.
        s.positions.insert(s.positions.end(), {A, C, B, A, D, C});
    }
    s.uvs.resize(s.positions.size());
    for (size_t i = 0; i < s.positions.size(); ++i)
        s.uvs[i] = {s.positions[i].z, -s.positions[i].y};
    // There are no normals yet and the uv follows from the position, so caps and walls share their
    // corners: a square profile shrinks from 36 corners to 8 vertices. The normals computed next
    // are therefore smoothed over the edges.
    merge_identical_vertices(s);
    compute_smooth_normals(s);
    return s;
}

// Sums the unit normal of each triangle at its three positions, then normalises. The sums are kept
// by position, not by vertex, so vertices split only by their uvs still get one normal and show no
// shading seam.
void compute_smooth_normals(MeshSurface& s) {
    std::unordered_map<PosKey, glm::vec3, PosKeyHash> sums;
    sums.reserve(s.positions.size());
    size_t tris = s.triangle_count();
    for (size_t t = 0; t < tris; ++t) {
        uint32_t i0 = tri_index(s, t, 0), i1 = tri_index(s, t, 1), i2 = tri_index(s, t, 2);
        if (i0 >= s.positions.size() || i1 >= s.positions.size() || i2 >= s.positions.size())
            continue;
        glm::vec3 c =
            glm::cross(s.positions[i1] - s.positions[i0], s.positions[i2] - s.positions[i0]);
        float len = glm::length(c);
        if (!(len > 1e-12f)) continue;  // degenerate: no direction to give
        // Unit length gives each triangle the same weight whatever its size. A box corner touched
        // by one, two and one triangles of its three faces sums to (1, 2, 1) and leans toward the
        // second face.
        glm::vec3 n = c / len;
        for (uint32_t i : {i0, i1, i2}) sums[pos_key(s.positions[i])] += n;
    }
    // Replaces earlier normals. Up is what remains for vertices in no usable triangle and for
    // those whose normals cancel out.
    s.normals.assign(s.positions.size(), glm::vec3(0, 1, 0));
    for (size_t i = 0; i < s.positions.size(); ++i) {
        auto it = sums.find(pos_key(s.positions[i]));
        if (it == sums.end()) continue;
        float len = glm::length(it->second);
        if (len > 1e-12f) s.normals[i] = it->second / len;
    }
}

// Writes each triangle out with three vertices of its own, so no normal is shared, and the result
// has no indices. Only uvs, colours and the material are carried along; a triangle with an index
// out of range is left out.
void compute_flat_normals(MeshSurface& s) {
    MeshSurface flat;
    size_t tris = s.triangle_count();
    bool has_uv = s.uvs.size() == s.positions.size();
    bool has_col = s.colors.size() == s.positions.size();
    for (size_t t = 0; t < tris; ++t) {
        uint32_t id[3] = {tri_index(s, t, 0), tri_index(s, t, 1), tri_index(s, t, 2)};
        if (id[0] >= s.positions.size() || id[1] >= s.positions.size() ||
            id[2] >= s.positions.size())
            continue;
        glm::vec3 c = glm::cross(s.positions[id[1]] - s.positions[id[0]],
                                 s.positions[id[2]] - s.positions[id[0]]);
        float len = glm::length(c);
        // A triangle without area is kept with an upward normal, unlike in compute_smooth_normals,
        // which gives it no say.
        glm::vec3 n = len > 1e-12f ? c / len : glm::vec3(0, 1, 0);
        for (uint32_t i : id) {
            flat.positions.push_back(s.positions[i]);
            flat.normals.push_back(n);
            if (has_uv) flat.uvs.push_back(s.uvs[i]);
            if (has_col) flat.colors.push_back(s.colors[i]);
        }
    }
    flat.material = s.material;
    flat.material_name = s.material_name;
    s = std::move(flat);
}

// Needs normals and uvs for every vertex; otherwise it returns false and leaves the surface as it
// was. Gathers the directions in which u and v grow over each triangle, then makes one unit
// tangent per vertex with the handedness in w.
bool compute_tangents(MeshSurface& s) {
    size_t n = s.positions.size();
    if (n == 0 || s.normals.size() != n || s.uvs.size() != n) return false;
    std::vector<glm::vec3> tan(n, glm::vec3(0)), bit(n, glm::vec3(0));
    for (size_t t = 0; t < s.triangle_count(); ++t) {
        uint32_t i0 = tri_index(s, t, 0), i1 = tri_index(s, t, 1), i2 = tri_index(s, t, 2);
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        glm::vec3 e1 = s.positions[i1] - s.positions[i0], e2 = s.positions[i2] - s.positions[i0];
        glm::vec2 d1 = s.uvs[i1] - s.uvs[i0], d2 = s.uvs[i2] - s.uvs[i0];
        float det = d1.x * d2.y - d2.x * d1.y;
        // The uv corners lie on a line or a point, so the texture has no direction here and the
        // division below would blow up.
        if (std::fabs(det) < 1e-12f) continue;
        float r = 1.0f / det;
        // Solves e1 = d1.x * T + d1.y * B and the same for e2. Edges +x and +y with uv steps (1,
        // 0) and (0, -1) have det = -1 and give T = +x and B = -y.
        glm::vec3 tt = (e1 * d2.y - e2 * d1.y) * r, bb = (e2 * d1.x - e1 * d2.x) * r;
        for (uint32_t i : {i0, i1, i2}) {
            tan[i] += tt;
            bit[i] += bb;
        }
    }
    s.tangents.resize(n);
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 nn = s.normals[i];
        // Removes the part along the normal, so that the tangent lies in the surface.
        glm::vec3 t = tan[i] - nn * glm::dot(nn, tan[i]);
        float len = glm::length(t);
        // No usable direction was gathered, so any vector across the normal will do. The axis is
        // switched when the normal is close to x, where the cross product would nearly vanish.
        if (len < 1e-8f) {
            t = std::fabs(nn.x) < 0.9f ? glm::cross(nn, glm::vec3(1, 0, 0))
                                       : glm::cross(nn, glm::vec3(0, 1, 0));
            len = glm::length(t);
        }
        t /= len;
        // The sign tells whether cross(normal, tangent) points along growing v. With normal +z, T
        // = +x and B = -y, the cross product is +y, so w is -1.
        float w = glm::dot(glm::cross(nn, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
        s.tangents[i] = glm::vec4(t, w);
    }
    return true;
}

// Joins vertices whose present attributes are equal byte for byte, keeping the first of each group
// and the order of first use. The result is always indexed.
void merge_identical_vertices(MeshSurface& s) {
    size_t n = s.positions.size();
    // Morph targets hold one entry per vertex, which renumbering would break, so surfaces with
    // morphs stay untouched.
    if (n == 0 || !s.morphs.empty()) return;
    auto same = [n](size_t sz) { return sz == n; };
    bool hn = same(s.normals.size()), hu = same(s.uvs.size()), hu2 = same(s.uvs2.size()),
         hc = same(s.colors.size()), ht = same(s.tangents.size()), hj = same(s.joints.size()),
         hw = same(s.weights.size());
    std::unordered_map<std::string, uint32_t> seen;
    seen.reserve(n);
    MeshSurface out;
    std::vector<uint32_t> remap(n);
    std::string key;
    for (size_t i = 0; i < n; ++i) {
        // The raw bytes of all present attributes form the key, so a vertex split by a normal or
        // uv stays split, and -0 differs from +0 here.
        key.assign(reinterpret_cast<const char*>(&s.positions[i]), sizeof(glm::vec3));
        if (hn) key.append(reinterpret_cast<const char*>(&s.normals[i]), sizeof(glm::vec3));
        if (hu) key.append(reinterpret_cast<const char*>(&s.uvs[i]), sizeof(glm::vec2));
        if (hu2) key.append(reinterpret_cast<const char*>(&s.uvs2[i]), sizeof(glm::vec2));
        if (hc) key.append(reinterpret_cast<const char*>(&s.colors[i]), sizeof(glm::vec4));
        if (ht) key.append(reinterpret_cast<const char*>(&s.tangents[i]), sizeof(glm::vec4));
        if (hj) key.append(reinterpret_cast<const char*>(&s.joints[i]), sizeof(glm::u16vec4));
        if (hw) key.append(reinterpret_cast<const char*>(&s.weights[i]), sizeof(glm::vec4));
        auto [it, fresh] = seen.emplace(key, uint32_t(out.positions.size()));
        if (fresh) {
            out.positions.push_back(s.positions[i]);
            if (hn) out.normals.push_back(s.normals[i]);
            if (hu) out.uvs.push_back(s.uvs[i]);
            if (hu2) out.uvs2.push_back(s.uvs2[i]);
            if (hc) out.colors.push_back(s.colors[i]);
            if (ht) out.tangents.push_back(s.tangents[i]);
            if (hj) out.joints.push_back(s.joints[i]);
            if (hw) out.weights.push_back(s.weights[i]);
        }
        remap[i] = it->second;
    }
    if (s.indices.empty()) {
        // Without indices, corner i was vertex i, so the remap table already is the index list. A
        // quad given as a, b, c, a, c, d becomes 0, 1, 2, 0, 2, 3.
        out.indices = remap;
    } else {
        out.indices.reserve(s.indices.size());
        // An index out of range is pointed at vertex 0, which keeps the count of indices and thus
        // the grouping in threes.
        for (uint32_t i : s.indices) out.indices.push_back(i < n ? remap[i] : 0);
    }
    out.material = s.material;
    out.material_name = s.material_name;
    s = std::move(out);
}

// Adds src, moved by xf, behind the vertices of dst. Skin arrays, morphs and the material of src
// are not carried over, and an empty src changes nothing.
void append_surface(MeshSurface& dst, const MeshSurface& src, const glm::mat4& xf) {
    size_t d0 = dst.positions.size(), sn = src.positions.size();
    if (sn == 0) return;
    bool first = d0 == 0;
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling:
    // with x doubled, (1, 1, 0) becomes (0.5, 1, 0), which still fits the slope (2, -1, 0).
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
    // An attribute is kept when either side has it in full, and the other side is padded with a
    // default. For an empty dst all lengths are 0 and would match d0, so only src decides then.
    auto want = [&](size_t dsz, size_t ssz) { return (first ? false : dsz == d0) || ssz == sn; };
    bool hn = want(dst.normals.size(), src.normals.size());
    bool hu = want(dst.uvs.size(), src.uvs.size());
    bool hu2 = want(dst.uvs2.size(), src.uvs2.size());
    bool hc = want(dst.colors.size(), src.colors.size());
    bool ht = want(dst.tangents.size(), src.tangents.size());
    // The padding has to happen before the loop, so that entry d0 + i belongs to vertex i of src.
    if (hn) dst.normals.resize(d0, glm::vec3(0, 1, 0));
    if (hu) dst.uvs.resize(d0, glm::vec2(0));
    if (hu2) dst.uvs2.resize(d0, glm::vec2(0));
    if (hc) dst.colors.resize(d0, glm::vec4(1));
    if (ht) dst.tangents.resize(d0, glm::vec4(1, 0, 0, 1));
    for (size_t i = 0; i < sn; ++i) {
        dst.positions.push_back(glm::vec3(xf * glm::vec4(src.positions[i], 1.0f)));
        if (hn) {
            glm::vec3 n = src.normals.size() == sn ? nm * src.normals[i] : glm::vec3(0, 1, 0);
            float len = glm::length(n);
            dst.normals.push_back(len > 1e-12f ? n / len : glm::vec3(0, 1, 0));
        }
        if (hu) dst.uvs.push_back(src.uvs.size() == sn ? src.uvs[i] : glm::vec2(0));
        if (hu2) dst.uvs2.push_back(src.uvs2.size() == sn ? src.uvs2[i] : glm::vec2(0));
        if (hc) dst.colors.push_back(src.colors.size() == sn ? src.colors[i] : glm::vec4(1));
        if (ht) {
            glm::vec4 t = src.tangents.size() == sn ? src.tangents[i] : glm::vec4(1, 0, 0, 1);
            // A tangent lies along the surface and so moves with the plain matrix, not with the
            // normal matrix.
            glm::vec3 tt = glm::mat3(xf) * glm::vec3(t);
            float len = glm::length(tt);
            dst.tangents.push_back(glm::vec4(len > 1e-12f ? tt / len : glm::vec3(1, 0, 0), t.w));
        }
    }
    // Both sides become indexed so the result stays one triangle list.
    if (!first && dst.indices.empty())
        for (uint32_t i = 0; i < d0; ++i) dst.indices.push_back(i);
    // The indices of src are shifted by the old vertex count d0. The list for dst has to be
    // complete before this point, since afterwards its index array is no longer empty.
    if (src.indices.empty()) {
        for (uint32_t i = 0; i < sn; ++i) dst.indices.push_back(uint32_t(d0) + i);
    } else {
        // An index out of range falls back to the first vertex of src.
        for (uint32_t i : src.indices) dst.indices.push_back(uint32_t(d0) + (i < sn ? i : 0));
    }
}

// Reports the first mismatch found and writes to why only on failure; why may be null. A surface
// with no vertices and no indices passes.
bool validate_surface(const MeshSurface& s, std::string* why) {
    size_t n = s.positions.size();
    auto fail = [&](const char* what) {
        if (why) *why = what;
        return false;
    };
    // An optional array may be absent, but if present it needs one entry per vertex.
    auto ok = [n](size_t sz) { return sz == 0 || sz == n; };
    if (!ok(s.normals.size())) return fail("normals do not match the positions");
    if (!ok(s.uvs.size())) return fail("uvs do not match the positions");
    if (!ok(s.uvs2.size())) return fail("uvs2 do not match the positions");
    if (!ok(s.colors.size())) return fail("colors do not match the positions");
    if (!ok(s.tangents.size())) return fail("tangents do not match the positions");
    if (!ok(s.joints.size()) || !ok(s.weights.size()))
        return fail("skin arrays do not match the positions");
    if (s.indices.empty()) {
        if (n % 3 != 0) return fail("vertex count is not a multiple of three");
    } else {
        if (s.indices.size() % 3 != 0) return fail("index count is not a multiple of three");
        for (uint32_t i : s.indices)
            if (i >= n) return fail("index out of range");
    }
    // A morph target must hold a position for every vertex, while its normals may be absent.
    for (const MorphTarget& m : s.morphs)
        if (m.positions.size() != n || !ok(m.normals.size()))
            return fail("morph target does not match");
    return true;
}

MeshRef make_mesh(MeshSurface surface, MaterialRef material, std::string name) {
    auto m = std::make_shared<MeshData>();
    m->name = std::move(name);
    // A null material leaves the one already on the surface in place.
    if (material) surface.material = std::move(material);
    m->surfaces.push_back(std::move(surface));
    return m;
}

// Stores three new vertices without indices or normals; build() adds both. Colours are recorded
// only while _has_color is set, and the passes in build() keep them only when there is one per
// vertex.
void MeshBuilder::add_triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                               const glm::vec2& ua, const glm::vec2& ub, const glm::vec2& uc) {
    _surface.positions.insert(_surface.positions.end(), {a, b, c});
    _surface.uvs.insert(_surface.uvs.end(), {ua, ub, uc});
    if (_has_color) _surface.colors.insert(_surface.colors.end(), {_color, _color, _color});
}

// Takes the corners counter-clockwise from the lower left as seen from the front. The split runs
// from a to c, so a quad that is not flat folds along that line.
void MeshBuilder::add_quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                           const glm::vec3& d) {
    add_triangle(a, b, c, {0, 1}, {1, 1}, {1, 0});
    add_triangle(a, c, d, {0, 1}, {1, 0}, {0, 0});
}

// Unrolls the indices and feeds the triangles through add_triangle. Only positions and uvs are
// taken over: the colour comes from the builder and the normals from build(). Missing uvs become
// zero.
void MeshBuilder::add_surface(const MeshSurface& s, const glm::mat4& transform) {
    MeshSurface copy = s;
    if (!copy.indices.empty()) {
        MeshSurface flat;
        for (uint32_t i : copy.indices) {
            if (i >= copy.positions.size()) continue;
            flat.positions.push_back(copy.positions[i]);
            flat.uvs.push_back(i < copy.uvs.size() ? copy.uvs[i] : glm::vec2(0));
        }
        copy = std::move(flat);
    }
    // The bound skips one or two vertices left over at the end.
    for (size_t i = 0; i + 2 < copy.positions.size(); i += 3) {
        auto P = [&](size_t k) {
            return glm::vec3(transform * glm::vec4(copy.positions[k], 1.0f));
        };
        auto U = [&](size_t k) { return k < copy.uvs.size() ? copy.uvs[k] : glm::vec2(0); };
        add_triangle(P(i), P(i + 1), P(i + 2), U(i), U(i + 1), U(i + 2));
    }
}

// Hands out the collected triangles as an indexed surface with normals.
MeshSurface MeshBuilder::build(bool smooth) {
    MeshSurface s = std::move(_surface);
    // Puts the moved-from surface into a known empty state, so the builder can start on another
    // one; the current colour stays set.
    _surface = {};
    if (smooth) {
        // Merged before there are normals, so corners are compared without them. Vertices kept
        // apart by uv or colour still get equal normals, since those are summed by position.
        merge_identical_vertices(s);
        compute_smooth_normals(s);
    } else {
        // The normals must come first here: they are then part of the merge key, and only corners
        // of faces with the same direction join. A box made of six quads ends with 24 vertices.
        // Merging first would be undone, as this pass unrolls the triangles again.
        compute_flat_normals(s);
        merge_identical_vertices(s);
    }
    return s;
}

}  // namespace engine::render
