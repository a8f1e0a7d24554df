#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/image.h"

namespace engine::render {

struct Vertex2D {
    glm::vec2 pos;  // screen pixels, origin top left, y down
    glm::vec2 uv;
    glm::vec4 color;  // multiplies the texture (straight alpha)
};

// One batch of triangles drawn with one texture, clip rectangle and shader.
struct DrawCmd2D {
    CpuTextureRef texture;  // null: plain colour
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    glm::ivec4 clip{0, 0, -1, -1};  // x, y, w, h in pixels; w < 0: no clipping
    std::string shader;             // empty: the default textured shader; else a 2D shader name
    std::array<float, 8> params{};  // the custom shader's uniforms
    bool text = false;              // texture is a single-channel coverage mask in alpha
};

// What the interface toolkit hands the renderer each frame: a list of ordered layers of
// screen-space triangles. The renderer draws them in order over the 3D frame.
struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCmd2D> commands;

    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // Starts a new command when texture, clip or shader change; returns it.
    DrawCmd2D& command_for(const CpuTextureRef& tex, const glm::ivec4& clip,
                           const std::string& shader = {}, bool text = false);
    // An axis-aligned quad (p0 top left, p1 bottom right).
    void add_rect(glm::vec2 p0, glm::vec2 p1, glm::vec4 color, const CpuTextureRef& tex = nullptr,
                  glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1},
                  const glm::ivec4& clip = {0, 0, -1, -1});
    // A quad from four corners (any rotation), clockwise from top left.
    void add_quad(const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& uv,
                  glm::vec4 color, const CpuTextureRef& tex = nullptr,
                  const glm::ivec4& clip = {0, 0, -1, -1});
    // Arbitrary triangles (indices relative to the given vertices).
    void add_triangles(const std::vector<Vertex2D>& verts, const std::vector<uint32_t>& idx,
                       const CpuTextureRef& tex = nullptr, const glm::ivec4& clip = {0, 0, -1, -1});
};

}  // namespace engine::render
