#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_event.h"
#include "engine/render/image.h"

struct SDL_Window;

namespace engine::render {

struct WindowConfig {
    std::string title = "VALMORA";
    int width = 1280;
    int height = 720;
    bool offscreen = false;  // no visible window: SDL's offscreen driver (EGL)
    bool vsync = true;
};

// A window (or an offscreen surface) with an OpenGL 3.3 core context, and its event pump.
class Window {
public:
    // Null (with one log line) when no window or context can be made.
    static std::unique_ptr<Window> create(const WindowConfig& config);
    ~Window();

    // Polls the window system; appends input events. False once the user asked to close.
    bool poll(std::vector<InputEvent>& out);
    void swap();
    // Waits until everything drawn so far is done (timing: a frame then counts its own work).
    void finish();
    glm::ivec2 size() const;  // drawable size in pixels
    bool is_offscreen() const { return _offscreen; }
    void set_mouse_captured(bool captured);
    bool is_mouse_captured() const { return _captured; }
    void set_title(const std::string& title);
    // The current back buffer (call after drawing, before swap).
    Image read_back_buffer() const;
    std::string renderer_name() const;  // GL_RENDERER
    // Waits for the display's refresh at each swap (no effect offscreen).
    void set_vsync(bool on);
    // The mode of the display the window is on; nullopt offscreen or when it is not known.
    struct DisplayMode {
        int width = 0, height = 0;
        double refresh_hz = 0;  // 0: unknown
    };
    std::optional<DisplayMode> display_mode() const;

private:
    Window() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _offscreen = false;
    bool _captured = false;
};

}  // namespace engine::render
