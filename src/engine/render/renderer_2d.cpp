/*
 * Draws the 2D layer straight into the window's framebuffer. The whole list is uploaded once as
 * one vertex and one index buffer, then each command draws its own index range in list order, so
 * later commands cover earlier ones.
 */
#include "engine/render/renderer_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"

namespace engine::render {

using namespace gpu;

void Renderer::Impl::draw_2d(const DrawList2D& ui, glm::ivec2 out) {
    if (ui.commands.empty() || ui.vertices.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, out.x, out.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, not 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(ui_vao);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui.vertices.size() * sizeof(Vertex2D)),
                 ui.vertices.data(), GL_STREAM_DRAW);
    // The index buffer binding is stored in the vertex array, so ui_vao must already be bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ui.indices.size() * 4), ui.indices.data(),
                 GL_STREAM_DRAW);
    Program* cur = nullptr;
    for (const DrawCmd2D& cmd : ui.commands) {
        // With 100 indices, a command at 90 with a count of 12 is skipped.
        if (cmd.index_count == 0 || size_t(cmd.first_index) + cmd.index_count > ui.indices.size())
            continue;
        Program* p = &ui_default;
        if (!cmd.shader.empty()) {
            auto it = ui_programs.find(cmd.shader);
            if (it != ui_programs.end() && it->second.id)
                p = &it->second;
            else
                log_once("2d:" + cmd.shader,
                         "unknown 2D shader '" + cmd.shader + "': drawn with the default one");
        }
        // Uniform values stay with their program, so size and time are set again only on a switch;
        // text and params differ per command.
        if (p != cur) {
            cur = p;
            glUseProgram(p->id);
            glUniform2f(p->loc("u_size"), float(out.x), float(out.y));
            glUniform1f(p->loc("u_time"), float(time));
        }
        glUniform1i(p->loc("u_text"), cmd.text ? 1 : 0);
        glUniform4fv(p->loc("u_params"), 2, cmd.params.data());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, cmd.texture ? texture(cmd.texture, tex_missing) : tex_white);
        if (cmd.clip.z >= 0 && cmd.clip.w >= 0) {
            glEnable(GL_SCISSOR_TEST);
            // GL counts scissor rows from the bottom: in a 720 high window, a clip at y 20 with
            // height 100 starts at 720 - 20 - 100 = 600.
            glScissor(cmd.clip.x, out.y - cmd.clip.y - cmd.clip.w, cmd.clip.z, cmd.clip.w);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawElements(GL_TRIANGLES, GLsizei(cmd.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(cmd.first_index) * 4));
        ++stats.draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace engine::render
