/*
 * Nearby boxes are found with short rays, and vertices are darkened where those rays are blocked.
 * Occluders files the boxes of the given meshes in a grid of cells, and bake_ao sends a fixed fan
 * of rays from each distinct vertex and stores the result as a grey colour. A ray looks only into
 * the cell where it starts, which works because a box is filed in the cells within REACH of its
 * bounds. The Occluders must therefore be built after the meshes have their boxes, and rays must
 * be no longer than REACH.
 */
#include "ao_bake.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <glm/gtx/quaternion.hpp>

namespace worldgen {

namespace {

// Used both to grow the boxes in the grid and as the length of the rays; the first must not be
// less than the second.
constexpr float REACH = 0.7f;     // metres a vertex looks for cover
constexpr float STRENGTH = 0.7f;  // a fully closed corner keeps 30 % of its light
constexpr int RAYS = 16;

// Directions over the +z hemisphere, denser toward the pole (cosine weighted), the same on
// every run: a spiral of RAYS points.
std::vector<vec3> hemisphere() {
    std::vector<vec3> d;
    for (int i = 0; i < RAYS; ++i) {
        // Points spread evenly over a disc and lifted onto the hemisphere are cosine weighted, so
        // the rays can count equally later. The first has r = 0.18 and z = 0.98, the last the
        // reverse.
        const float r = std::sqrt((float(i) + 0.5f) / float(RAYS));
        const float a = float(i) * 2.39996323f;  // the golden angle
        d.push_back(vec3(r * std::cos(a), r * std::sin(a), std::sqrt(std::max(0.0f, 1 - r * r))));
    }
    return d;
}

// Only the surface that receives shade is exempt: boxes carry no material, so one made of these
// still shades others.
bool lit_or_clear(const std::string& mat) {
    static const char* const SKIP[] = {"glass",    "glassFrosted", "water",      "bulbOn",
                                       "bulbOff",  "windowLit",    "ledGreen",   "ledRed",
                                       "burnerOn", "signEntrance", "doorNumber", "windowCurtain"};
    return std::find(std::begin(SKIP), std::end(SKIP), mat) != std::end(SKIP);
}

}  // namespace

long Occluders::_key(int x, int y, int z) const {
    // Packs three cell numbers of 13 bits each. Keys are unique while each coordinate lies in
    // -4096 to 4095, and they need 39 bits.
    return (long(x) + 4096) * 8192L * 8192L + (long(y) + 4096) * 8192L + (long(z) + 4096);
}

Occluders::Occluders(const std::vector<const MeshAcc*>& meshes) {
    std::map<long, std::vector<int>> grid;
    for (const MeshAcc* m : meshes)
        for (const MeshAcc::Box& b : m->boxes()) {
            const glm::mat3 r = glm::mat3_cast(b.q);
            const int id = int(_boxes.size());
            // The transpose of a rotation is its inverse, so this matrix takes world directions
            // into the box's own axes.
            _boxes.push_back({b.c, b.half, glm::transpose(r)});
            // The box's world bounds, grown by the reach so a ray's start cell holds it.
            vec3 ext(0.0f);
            // Half the size of the upright box around the turned one: each axis adds its absolute
            // reach. A half size of (1, 0.1, 0.1) turned 45 degrees about y gives 0.78 along x.
            for (int k = 0; k < 3; ++k) ext += glm::abs(r[k]) * b.half[k];
            const vec3 lo = b.c - ext - vec3(REACH), hi = b.c + ext + vec3(REACH);
            const glm::ivec3 a = glm::ivec3(glm::floor(lo / CELL)),
                             z = glm::ivec3(glm::floor(hi / CELL));
            // A box spanning more than 400 cells on an axis is filed in no cell, so no ray ever
            // meets it.
            if (glm::any(glm::greaterThan(z - a, glm::ivec3(400)))) continue;  // the ground
            for (int x = a.x; x <= z.x; ++x)
                for (int y = a.y; y <= z.y; ++y)
                    for (int w = a.z; w <= z.z; ++w) grid[_key(x, y, w)].push_back(id);
        }
    // The map runs in ascending key order, which gives hit the sorted _keys its binary search
    // needs.
    for (auto& [k, v] : grid) {
        _keys.push_back(k);
        _cells.push_back(std::move(v));
    }
}

float Occluders::hit(const vec3& o, const vec3& d, float reach) const {
    const glm::ivec3 c = glm::ivec3(glm::floor(o / CELL));
    const long key = _key(c.x, c.y, c.z);
    auto it = std::lower_bound(_keys.begin(), _keys.end(), key);
    if (it == _keys.end() || *it != key) return reach + 1.0f;
    float best = reach + 1.0f;
    for (int id : _cells[size_t(it - _keys.begin())]) {
        const Local& b = _boxes[size_t(id)];
        // The ray is moved into the box's frame. A rotation keeps lengths, so t still counts
        // metres in the world.
        const vec3 lo = b.to_local * (o - b.c), ld = b.to_local * d;
        // Starting the far end at `best` makes a box behind the nearest hit so far count as a
        // miss.
        float t0 = 0.0f, t1 = best;
        bool miss = false;
        for (int k = 0; k < 3 && !miss; ++k) {
            // Parallel to this pair of faces: dividing would blow up, and the ray can only hit if
            // it already runs between them.
            if (std::abs(ld[k]) < 1e-8f) {
                miss = std::abs(lo[k]) > b.half[k];
                continue;
            }
            float ta = (-b.half[k] - lo[k]) / ld[k], tb = (b.half[k] - lo[k]) / ld[k];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            miss = t0 > t1;
        }
        // A start inside a box (t0 = 0) is the box the surface lies on or in: not cover.
        if (!miss && t0 > 1e-4f) best = std::min(best, t0);
    }
    return best;
}

void bake_ao(MeshAcc& mesh, const Occluders& occ) {
    if (!mesh.is_fine()) return;
    static const std::vector<vec3> dirs = hemisphere();
    for (auto& [mat, s] : mesh.surfaces()) {
        s.colors.assign(s.positions.size(), glm::vec4(1.0f));
        if (lit_or_clear(mat)) continue;
        // Triangles do not share vertices: equal corners look once.
        std::unordered_map<std::string, float> seen;
        for (size_t i = 0; i < s.positions.size(); ++i) {
            const vec3 p = s.positions[i], n = s.normals[i];
            char key[96];
            // The normal is part of the key because the faces meeting at a corner look into
            // different hemispheres. Positions are matched to the millimetre.
            std::snprintf(key, sizeof key, "%.3f %.3f %.3f %.2f %.2f %.2f", p.x, p.y, p.z, n.x, n.y,
                          n.z);
            auto [it, fresh] = seen.try_emplace(key, 1.0f);
            if (fresh) {
                // cross(up, n) shrinks to nothing as n nears the vertical, so floors and ceilings
                // take x as their tangent instead.
                const vec3 t = std::abs(n.y) < 0.9f ? glm::normalize(glm::cross(vec3(0, 1, 0), n))
                                                    : vec3(1, 0, 0);
                const vec3 b = glm::cross(n, t);
                // Starting 1 cm off the surface keeps the rays out of the face they leave.
                const vec3 o = p + n * 0.01f;
                float closed = 0.0f;
                for (const vec3& d : dirs) {
                    const float h = occ.hit(o, t * d.x + b * d.y + n * d.z, REACH);
                    // A near hit closes more than a far one: the weight falls from 1 at the vertex
                    // to 0.5 at full reach. With 8 of 16 rays blocked at 0.35 m, closed is 6 and
                    // the vertex keeps 1 - 0.7 * 6 / 16 = 0.74 of its light.
                    if (h <= REACH) closed += 1.0f - 0.5f * h / REACH;
                }
                it->second = 1.0f - STRENGTH * closed / float(dirs.size());
            }
            s.colors[i] = glm::vec4(glm::vec3(it->second), 1.0f);
        }
    }
}

}  // namespace worldgen
