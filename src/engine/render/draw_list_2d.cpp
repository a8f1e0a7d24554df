/*
 * Gathers 2D triangles into shared vertex and index arrays, merging neighbours with equal state
 * into one command. The add functions first ask command_for() for a command, then append their
 * data and raise its index_count.
 */
#include "engine/render/draw_list_2d.h"

namespace engine::render {

// Call this before appending indices, since a new command starts at the current end of the array.
// The reference holds only until another command is added.
DrawCmd2D& DrawList2D::command_for(const CpuTextureRef& tex, const glm::ivec4& clip,
                                   const std::string& shader, bool text) {
    if (!commands.empty()) {
        DrawCmd2D& last = commands.back();
        // The last check makes sure the command's range ends where the new indices will begin; a
        // gap would draw the wrong triangles.
        if (last.texture == tex && last.clip == clip && last.shader == shader &&
            last.text == text && last.first_index + last.index_count == indices.size())
            return last;
    }
    DrawCmd2D cmd;
    cmd.texture = tex;
    cmd.clip = clip;
    cmd.shader = shader;
    cmd.text = text;
    cmd.first_index = uint32_t(indices.size());
    commands.push_back(cmd);
    return commands.back();
}

void DrawList2D::add_rect(glm::vec2 p0, glm::vec2 p1, glm::vec4 color, const CpuTextureRef& tex,
                          glm::vec2 uv0, glm::vec2 uv1, const glm::ivec4& clip) {
    add_quad({p0, glm::vec2(p1.x, p0.y), p1, glm::vec2(p0.x, p1.y)},
             {uv0, glm::vec2(uv1.x, uv0.y), uv1, glm::vec2(uv0.x, uv1.y)}, color, tex, clip);
}

void DrawList2D::add_quad(const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& uv,
                          glm::vec4 color, const CpuTextureRef& tex, const glm::ivec4& clip) {
    DrawCmd2D& cmd = command_for(tex, clip);
    uint32_t base = uint32_t(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back({p[i], uv[i], color});
    // With six vertices already stored, the quad's indices are 6, 7, 8, 6, 8, 9.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    cmd.index_count += 6;
}

void DrawList2D::add_triangles(const std::vector<Vertex2D>& verts, const std::vector<uint32_t>& idx,
                               const CpuTextureRef& tex, const glm::ivec4& clip) {
    DrawCmd2D& cmd = command_for(tex, clip);
    uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), verts.begin(), verts.end());
    // The caller's indices count from its own first vertex, so they are shifted by base.
    for (uint32_t i : idx) indices.push_back(base + i);
    cmd.index_count += uint32_t(idx.size());
}

}  // namespace engine::render
