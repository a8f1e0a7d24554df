#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/draw_list_2d.h"
#include "engine/render/image.h"
#include "engine/render/render_world.h"

namespace engine::render {

class Window;

struct RenderStats {
    int draw_calls = 0;
    int objects_drawn = 0;  // meshes, multimeshes and labels that passed culling
    int objects_culled = 0;
    int shadow_draws = 0;
    int lights_drawn = 0;  // point and spot lights in view
    int instances_drawn = 0;
    int triangles = 0;
    glm::ivec2 render_size{0};  // the 3D frame before upscaling
};

// Draws RenderWorlds with OpenGL 3.3: a forward renderer with cascaded sun shadows, point and
// spot lights, a procedural sky, fog, SSAO, glow, ACES tone mapping, MSAA or FXAA, render
// scale with an edge-adaptive upscale and sharpening, reflection probes and offscreen
// viewports; then the 2D layer. Needs the window's context current for its whole life.
// GPU copies of meshes and textures are made on first use and dropped when their CPU
// side is freed.
class Renderer {
public:
    // Null (one log line) when the context cannot run the renderer's shaders.
    static std::unique_ptr<Renderer> create(Window& window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // One frame into the window's back buffer: the world's viewports, the world from
    // `camera` (invalid: the world's current camera; none: the background only), post
    // effects and upscale, then `ui` on top. Window::read_back_buffer() then reads exactly
    // this picture. Does not swap.
    void render_frame(RenderWorld& world, const DrawList2D* ui = nullptr, CameraId camera = {});
    // Only the 2D layer over a clear colour (menus with no world).
    void render_2d_only(const DrawList2D& ui, const glm::vec4& clear = {0, 0, 0, 1});

    // Draws a camera of `world` into `target` (made `size` big, kept on the GPU and shown
    // wherever `target` is used). With `read_back` the picture is also copied into
    // target->image (top row first, straight alpha). False for an unknown camera.
    bool render_to_texture(RenderWorld& world, CameraId camera, const CpuTextureRef& target,
                           glm::ivec2 size, bool transparent_background = false,
                           bool read_back = false);

    // A 2D shader by name for DrawCmd2D::shader. `body` is GLSL that defines
    // `vec4 shade(vec4 color, vec2 uv)`; it may read u_params[2] (the command's 8 floats),
    // u_time, u_size, v_pos (pixels) and tex_color(uv). False (logged) when it does not
    // compile; commands naming it then draw with the default shader.
    bool register_shader_2d(const std::string& name, const std::string& body);

    void set_time(double seconds);  // drives u_time of 2D shaders and the frame's clock
    const RenderStats& stats() const;
    glm::ivec2 output_size() const;

private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::render
