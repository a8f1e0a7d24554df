/*
 * Draws a fixed scene of two coloured boxes, turning slowly under a simple sun and sky light. The
 * constructor compiles the shaders and uploads both boxes as one vertex buffer, and draw() sets
 * the camera and issues a single draw call. If a shader does not compile, _program stays 0, ok()
 * reports false and draw() only clears the screen. Construction, drawing and destruction all need
 * a current OpenGL context.
 */
#include "engine/render/demo_draw.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "engine/core/log.h"

namespace engine::render {
namespace {

// Normals go through the model matrix itself, which is right as long as it only rotates, as in
// draw().
const char* VS = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_color;
uniform mat4 u_mvp;
uniform mat4 u_model;
out vec3 v_normal;
out vec3 v_color;
void main() {
    v_normal = mat3(u_model) * a_normal;
    v_color = a_color;
    gl_Position = u_mvp * vec4(a_pos, 1.0);
})";

// The sky term blends by how far the normal points up: n.y of -1 gives the ground tint, 1 the sky
// tint and 0 an even mix. The last line applies gamma, so the light is added up in linear values.
const char* FS = R"(#version 330 core
in vec3 v_normal;
in vec3 v_color;
out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    vec3 sun = normalize(vec3(0.5, 0.8, 0.3));
    float diff = max(dot(n, sun), 0.0);
    vec3 sky = mix(vec3(0.25, 0.22, 0.2), vec3(0.45, 0.55, 0.7), n.y * 0.5 + 0.5);
    vec3 c = v_color * (diff * vec3(1.0, 0.95, 0.85) + sky * 0.45);
    o_color = vec4(pow(c, vec3(1.0 / 2.2)), 1.0);
})";

// Returns 0 on failure, after logging the compiler's message and deleting the shader object.
unsigned compile(unsigned type, const char* src) {
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log_error("render", "demo shader: %s", buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Appends 36 vertices, six per face, each with nine floats: position, normal, colour. Vertices are
// not shared because every face needs its own normal.
void add_box(std::vector<float>& v, glm::vec3 lo, glm::vec3 hi, glm::vec3 color) {
    const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& nn : n) {
        // The helper axis must not be parallel to the normal, or the cross product below would be
        // zero; so the top and bottom faces use x and the others y.
        glm::vec3 u = glm::abs(nn.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 w = glm::cross(nn, u);
        glm::vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
        // For the top face, corner(-1, -1) is the centre plus h * (-1, 1, 1).
        auto corner = [&](float a, float b) { return c + h * (nn + u * a + w * b); };
        glm::vec3 q[4] = {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        // Keep counter-clockwise winding seen from outside.
        if (glm::dot(glm::cross(q[1] - q[0], q[2] - q[0]), nn) < 0)
            std::swap(idx[1], idx[2]), std::swap(idx[4], idx[5]);
        for (int i : idx) {
            v.insert(v.end(),
                     {q[i].x, q[i].y, q[i].z, nn.x, nn.y, nn.z, color.r, color.g, color.b});
        }
    }
}

}  // namespace

DemoDraw::DemoDraw() {
    unsigned vs = compile(GL_VERTEX_SHADER, VS);
    unsigned fs = compile(GL_FRAGMENT_SHADER, FS);
    if (!vs || !fs) return;
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    // OpenGL keeps attached shaders alive until the program goes, so they can be released here.
    glDeleteShader(vs);
    glDeleteShader(fs);
    std::vector<float> v;
    add_box(v, {-6, -0.1f, -6}, {6, 0, 6}, {0.42f, 0.45f, 0.40f});
    // The box stands exactly on the floor's top at height 0; its underside faces away from the
    // camera and is culled, so the two do not flicker.
    add_box(v, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, {0.72f, 0.52f, 0.32f});
    _vertex_count = int(v.size() / 9);
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    for (int i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(unsigned(i));
        // Attributes 0, 1 and 2 start at bytes 0, 12 and 24 of each 36-byte vertex, matching the
        // layout locations in the vertex shader.
        glVertexAttribPointer(unsigned(i), 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float),
                              reinterpret_cast<void*>(size_t(i) * 3 * sizeof(float)));
    }
    glBindVertexArray(0);
}

DemoDraw::~DemoDraw() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_program) glDeleteProgram(_program);
}

void DemoDraw::draw(glm::ivec2 viewport, double time) {
    glViewport(0, 0, viewport.x, viewport.y);
    glClearColor(0.55f, 0.68f, 0.82f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!_program) return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // A viewport of zero height would otherwise divide by zero.
    float aspect = viewport.y > 0 ? float(viewport.x) / float(viewport.y) : 1.0f;
    glm::mat4 proj = glm::perspective(glm::radians(60.0f), aspect, 0.1f, 100.0f);
    glm::mat4 view = glm::lookAt(glm::vec3(2.6f, 2.0f, 3.2f), glm::vec3(0, 0.4f, 0), {0, 1, 0});
    // Half a radian per unit of time, about 12.6 units for a full turn. The floor turns too, as it
    // shares the buffer.
    glm::mat4 model = glm::rotate(glm::mat4(1), float(time * 0.5), glm::vec3(0, 1, 0));
    glm::mat4 mvp = proj * view * model;
    glUseProgram(_program);
    glUniformMatrix4fv(glGetUniformLocation(_program, "u_mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(glGetUniformLocation(_program, "u_model"), 1, GL_FALSE,
                       glm::value_ptr(model));
    glBindVertexArray(_vao);
    glDrawArrays(GL_TRIANGLES, 0, _vertex_count);
    glBindVertexArray(0);
}

}  // namespace engine::render
