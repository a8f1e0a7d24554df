/*
 * Carries the public Renderer calls over to an Impl and fixes the order of work in a frame. A full
 * frame syncs the world first, then draws probes, viewports, the main view and the 2D layer, and
 * collects garbage last. Frame number, clock, statistics and 2D programs all live in the Impl, so
 * the calls share them.
 */
#include "engine/render/renderer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/window.h"

namespace engine::render {

using namespace gpu;

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    // Without a current context (torn down first) the GL objects died with it.
    if (SDL_GL_GetCurrentContext()) _impl->release_all();
}

std::unique_ptr<Renderer> Renderer::create(Window& window) {
    // The constructor is private, which rules out make_unique here. When init() fails, the
    // destructor still runs release_all() on a half-built Impl if a context is current.
    std::unique_ptr<Renderer> r(new Renderer());
    r->_impl->window = &window;
    if (!r->_impl->init()) {
        log_error("render", "the renderer cannot start on this context");
        return nullptr;
    }
    return r;
}

void Renderer::render_frame(RenderWorld& world, const DrawList2D* ui, CameraId camera) {
    Impl& m = *_impl;
    // Instance buffers are stamped with this number when used, so it must advance before anything
    // is drawn.
    ++m.frame;
    m.stats = RenderStats{};
    world.sync();
    glm::ivec2 out = m.window->size();
    m.capture_probes(world);
    // Viewports come before the main view, so a surface there that shows a target gets this
    // frame's picture. Failed draws are not marked as drawn.
    world.for_each_viewport([&](ViewportId id, const ViewportDesc& d) {
        if (!world.viewport_needs_draw(id)) return;
        if (m.render_offscreen(world, d.camera, d.target, d.size, d.transparent_background,
                               d.read_back, d.world))
            world.mark_viewport_drawn(id);
    });
    CameraId cid = camera.valid() ? camera : world.current_camera();
    m.render_world_view(world, world.camera(cid), out);
    if (ui) m.draw_2d(*ui, out);
    m.collect_garbage();
}

void Renderer::render_2d_only(const DrawList2D& ui, const glm::vec4& clear) {
    Impl& m = *_impl;
    ++m.frame;
    m.stats = RenderStats{};
    glm::ivec2 out = m.window->size();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, out.x, out.y);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.draw_2d(ui, out);
    m.collect_garbage();
}

bool Renderer::render_to_texture(RenderWorld& world, CameraId camera, const CpuTextureRef& target,
                                 glm::ivec2 size, bool transparent_background, bool read_back) {
    world.sync();
    return _impl->render_offscreen(world, camera, target, size, transparent_background, read_back,
                                   nullptr);
}

bool Renderer::register_shader_2d(const std::string& name, const std::string& body) {
    Program p;
    // Building into a local keeps an earlier shader of the same name in use when the new body
    // fails to compile.
    if (!_impl->ui_program(p, name, body)) return false;
    auto it = _impl->ui_programs.find(name);
    if (it != _impl->ui_programs.end() && it->second.id) glDeleteProgram(it->second.id);
    _impl->ui_programs[name] = std::move(p);
    return true;
}

void Renderer::set_time(double seconds) {
    _impl->time = seconds;
}
const RenderStats& Renderer::stats() const {
    return _impl->stats;
}
glm::ivec2 Renderer::output_size() const {
    return _impl->window->size();
}

}  // namespace engine::render
