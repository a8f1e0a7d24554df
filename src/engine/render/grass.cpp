/*
 * Builds two small meshes in the encoding the grass vertex stage reads, so positions are not real
 * shapes: x only names a side and y is a height fraction. The facing angle and a random value
 * travel in uvs2, equal on all vertices of one blade or quad. Both functions fill a single surface
 * and wrap it in a named MeshData.
 */
#include "engine/render/grass.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace engine::render {

MeshRef make_grass_tuft_mesh(int segments, uint64_t seed) {
    Rng rng(seed);
    int s = std::max(segments, 1);
    MeshSurface m;
    for (int blade = 0; blade < 3; ++blade) {
        // The draws from rng run in a fixed order, so reordering them or adding one changes the
        // tuft a given seed yields.
        float a = float(rng.uniform() * 2.0 * pi<double>);
        float dist = 0.012f + 0.05f * float(rng.uniform());
        float facing = float(rng.uniform() * pi<double>);
        float br = float(rng.uniform());
        glm::vec2 base(std::cos(a) * dist, std::sin(a) * dist);
        uint32_t first = uint32_t(m.positions.size());
        for (int i = 0; i < s; ++i) {
            float t = float(i) / float(s);
            m.positions.push_back({-1.0f, t, 0.0f});
            m.positions.push_back({1.0f, t, 0.0f});
        }
        m.positions.push_back({0.0f, 1.0f, 0.0f});
        // One entry per vertex, s pairs plus the tip: s = 3 gives 7 vertices and 5 triangles per
        // blade.
        for (int i = 0; i < 2 * s + 1; ++i) {
            m.normals.push_back({0, 1, 0});
            m.uvs.push_back(base);
            m.uvs2.push_back({facing, br});
        }
        for (int i = 0; i < s - 1; ++i) {
            uint32_t k = first + uint32_t(2 * i);
            m.indices.insert(m.indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
        }
        uint32_t k = first + uint32_t(2 * (s - 1));
        m.indices.insert(m.indices.end(), {k, k + 1, k + 2});
    }
    auto mesh = std::make_shared<MeshData>();
    mesh->name = "grass_tuft";
    mesh->surfaces.push_back(std::move(m));
    return mesh;
}

MeshRef make_grass_card_mesh() {
    MeshSurface m;
    for (int q = 0; q < 2; ++q) {
        uint32_t b = uint32_t(m.positions.size());
        m.positions.insert(m.positions.end(), {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}});
        m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        for (int i = 0; i < 4; ++i) {
            m.normals.push_back({0, 1, 0});
            // Both quads hold the same positions; only these facings, a quarter turn apart, make
            // them cross.
            m.uvs2.push_back({float(q) * 1.5707963f + 0.3f, float(q) * 0.5f + 0.25f});
        }
        m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    auto mesh = std::make_shared<MeshData>();
    mesh->name = "grass_cards";
    mesh->surfaces.push_back(std::move(m));
    return mesh;
}

}  // namespace engine::render
