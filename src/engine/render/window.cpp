/*
 * Opens an SDL window with an OpenGL context, turns SDL events into engine input events and copies
 * the drawn frame back as an image. Creation runs in a fixed order: allocator and driver settings,
 * SDL, context attributes, window, context; a failure returns null before a Window object exists.
 * A finished window owns both SDL handles and keeps the leak checker paused until its destructor
 * runs. The GL calls act on whichever context is current, so this window's must be current when
 * its name or pixels are read.
 */
#include "engine/render/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/log.h"
#include "engine/input/keys.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine::render {

namespace {
// The system's GL stack (Mesa and its JIT) keeps allocations past its context's life; in
// sanitizer builds the leak checker looks away while a window or surface exists.
void leak_check_pause(bool pause) {
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer counts these calls per thread, so each pause needs exactly one resume, made on
    // the same thread.
    if (pause)
        __lsan_disable();
    else
        __lsan_enable();
#else
    (void)pause;
#endif
}

// A software GL allocates and frees its binning memory every frame. With the allocator's
// sliding thresholds that memory can go back to the system and fault in again each frame:
// thousands of page faults a frame and half as much frame time again. Freed memory up to a
// bound stays with the process. Setting it again changes nothing.
void keep_freed_memory() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // Setting either threshold by hand also turns off glibc's sliding adjustment. Up to 128 MiB of
    // free memory may stay at the top of the heap, and requests below 8 MiB normally come from the
    // heap instead of a fresh mapping.
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
#endif
}
}  // namespace

std::unique_ptr<Window> Window::create(const WindowConfig& config) {
    leak_check_pause(true);
    struct Resume {
        bool armed = true;
        ~Resume() {
            if (armed) leak_check_pause(false);
        }
    } resume;  // a failed creation resumes the checker; a made window holds it paused
    keep_freed_memory();
    // SDL picks its video driver during initialisation, so the hint has to come before it.
    if (config.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log_warn("window", "no video: %s", SDL_GetError());
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context; setting them later
    // would not change either one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!config.offscreen) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* win = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!win) {
        log_warn("window", "cannot create a window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        // The window already exists here, so it is destroyed before the video subsystem is
        // released.
        log_warn("window", "cannot create an OpenGL 3.3 context: %s", SDL_GetError());
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The swap interval belongs to the current context, and renderer_name() below queries it too,
    // so this call precedes both.
    SDL_GL_MakeCurrent(win, ctx);
    if (!config.offscreen) SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    std::unique_ptr<Window> w(new Window());
    w->_window = win;
    w->_context = ctx;
    w->_offscreen = config.offscreen;
    log_info("window", "%s %dx%d, %s", config.offscreen ? "offscreen" : "window", config.width,
             config.height, w->renderer_name().c_str());
    // From here the destructor of the returned window does the resuming; leaving the guard armed
    // would resume twice.
    resume.armed = false;
    return w;
}

// Teardown runs in reverse order of creation: context, window, then video. The leak checker
// resumes last, so the GL stack's own cleanup still happens while it is paused. After the window
// is destroyed, _window serves only as a flag.
Window::~Window() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (_window) leak_check_pause(false);
}

std::string Window::renderer_name() const {
    const GLubyte* r = glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "unknown";
}

void Window::set_vsync(bool on) {
    if (!_offscreen) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

// A refresh rate that SDL reports as 0 is passed on unchanged, which the caller must read as
// unknown.
std::optional<Window::DisplayMode> Window::display_mode() const {
    if (_offscreen) return std::nullopt;
    int index = SDL_GetWindowDisplayIndex(_window);
    SDL_DisplayMode mode;
    if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0) return std::nullopt;
    return DisplayMode{mode.w, mode.h, double(mode.refresh_rate)};
}

// Drains the whole queue even after a quit request, so input that arrived in the same batch still
// reaches the caller. Events are appended without clearing the list, and kinds not listed here are
// dropped.
bool Window::poll(std::vector<InputEvent>& out) {
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        // A fresh event for each pass keeps fields set by one kind from leaking into the next.
        InputEvent ie;
        switch (ev.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                ie.type = InputEvent::Type::key;
                ie.code = code_from_scancode(ev.key.keysym.scancode);
                ie.keycode = ev.key.keysym.sym;
                ie.down = ev.type == SDL_KEYDOWN;
                ie.repeat = ev.key.repeat != 0;
                out.push_back(ie);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                ie.type = InputEvent::Type::mouse_button;
                ie.button = ev.button.button;
                ie.down = ev.type == SDL_MOUSEBUTTONDOWN;
                ie.position = {float(ev.button.x), float(ev.button.y)};
                out.push_back(ie);
                break;
            case SDL_MOUSEMOTION:
                ie.type = InputEvent::Type::mouse_motion;
                ie.motion = {float(ev.motion.xrel), float(ev.motion.yrel)};
                ie.position = {float(ev.motion.x), float(ev.motion.y)};
                out.push_back(ie);
                break;
            case SDL_MOUSEWHEEL:
                ie.type = InputEvent::Type::wheel;
                ie.motion = {float(ev.wheel.x), float(ev.wheel.y)};
                out.push_back(ie);
                break;
            case SDL_TEXTINPUT:
                ie.type = InputEvent::Type::text;
                ie.text = ev.text.text;
                out.push_back(ie);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                ie.type = InputEvent::Type::touch;
                ie.finger = int(ev.tfinger.fingerId);
                ie.down = ev.type != SDL_FINGERUP;
                ie.phase = ev.type == SDL_FINGERDOWN ? InputEvent::TouchPhase::down
                           : ev.type == SDL_FINGERUP ? InputEvent::TouchPhase::up
                                                     : InputEvent::TouchPhase::move;
                // SDL gives finger positions and deltas as fractions of the window, so they are
                // scaled to drawable pixels: x 0.5 on a 1280 pixel wide surface becomes 640.
                glm::ivec2 s = size();
                ie.position = {ev.tfinger.x * float(s.x), ev.tfinger.y * float(s.y)};
                ie.motion = {ev.tfinger.dx * float(s.x), ev.tfinger.dy * float(s.y)};
                out.push_back(ie);
                break;
            }
            default:
                break;
        }
    }
    return open;
}

void Window::swap() {
    SDL_GL_SwapWindow(_window);
}

void Window::finish() {
    glFinish();
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

// The flag is recorded offscreen as well, so is_mouse_captured() answers the same there although
// SDL is not told.
void Window::set_mouse_captured(bool captured) {
    _captured = captured;
    if (!_offscreen) SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

void Window::set_title(const std::string& title) {
    SDL_SetWindowTitle(_window, title.c_str());
}

// Reads the default framebuffer, whose back buffer is undefined after a swap. The read framebuffer
// binding and the pack alignment stay changed afterwards.
Image Window::read_back_buffer() const {
    Image img;
    glm::ivec2 s = size();
    img.width = s.x;
    img.height = s.y;
    img.rgba.resize(size_t(s.x) * size_t(s.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL rows run bottom to top; PNG rows top to bottom.
    size_t row = size_t(s.x) * 4;
    // Swaps rows from both ends towards the middle through one spare row. With a height of 5, rows
    // 0 and 4 swap, then 1 and 3, and row 2 stays where it is.
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < s.y / 2; ++y) {
        uint8_t* a = img.rgba.data() + size_t(y) * row;
        uint8_t* b = img.rgba.data() + size_t(s.y - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    // Blending can leave any alpha in the back buffer; forcing every fourth byte to 255 makes the
    // image opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace engine::render
