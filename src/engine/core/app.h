#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/args.h"
#include "engine/core/frame_stats.h"
#include "engine/core/random.h"
#include "engine/core/state_dump.h"
#include "engine/input/input_event.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/signal.h"

namespace engine {

namespace render {
class Window;
class DemoDraw;
class Renderer;
class RenderWorld;
struct DrawList2D;
}  // namespace render
namespace audio {
class Mixer;
}  // namespace audio
class InputScript;

struct AppInfo {
    std::string name = "valmora";  // user folder name
    std::string title = "VALMORA";
};

// One instance of the program: its services as members, its scene tree and the main loop.
// Several Apps may live in one process (tests of client and server).
//
// Modes: windowed (a window and GL), --offscreen (GL without a window, frames back to back on
// the simulated clock) and --headless (no window, no GL; frames back to back). Only a window
// plays sound through the device: the other modes mix offline, in step with the simulated
// clock, so a seeded run does not depend on how fast the machine is.
// --dedicated implies --headless. The engine clock counts fixed steps of 1/60 s in every state.
class App {
public:
    static constexpr double FIXED_DT = 1.0 / 60.0;

    App(Args args, AppInfo info = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Reads the common arguments, makes the folders and the window. False on a fatal error
    // (exit_code() tells which); a missing display falls back to offscreen, then headless.
    bool init();
    // Runs frames until quit; returns the exit code. Reports unknown arguments first.
    int run();
    // One frame of the loop (tests may drive the loop themselves). False once quitting.
    bool run_frame();
    void quit(int code = 0);
    bool is_quitting() const { return _quitting; }
    int exit_code() const { return _exit_code; }

    Args& args() { return _args; }
    const Args& args() const { return _args; }
    Files& files() { return _files; }
    Rng& rng() { return _rng; }
    SceneTree& tree() { return *_tree; }
    StateDump& dump() { return _dump; }
    render::Window* window() { return _window.get(); }
    // The sound mixer: plays through the sound device, or renders into nothing when there is
    // none (headless runs never open one). Always present after init().
    audio::Mixer& mixer() { return *_mixer; }
    // What is drawn: the 3D world (kept in every mode; headless runs never draw it) and the
    // 2D layer over it, which the interface refills every frame. The renderer exists only
    // with a window or an offscreen surface.
    render::RenderWorld& render_world() { return *_render_world; }
    render::DrawList2D& ui_draw_list() { return *_ui_list; }
    render::Renderer* renderer() { return _renderer.get(); }
    const AppInfo& info() const { return _info; }

    bool is_headless() const { return _headless; }
    bool is_offscreen() const { return _offscreen; }
    bool is_simulated_clock() const { return _headless || _offscreen; }
    glm::ivec2 screen_size() const { return _size; }

    uint64_t steps() const { return _steps; }
    uint64_t frames() const { return _frames; }
    // Wall time of the frames since the start or the last "frame_stats" command.
    const FrameStats& frame_stats() const { return _frame_stats; }
    double sim_time() const { return double(_steps) * FIXED_DT; }  // the engine clock
    double interpolation_fraction() const { return _alpha; }
    double frame_dt() const { return _frame_dt; }

    // Hooks. input_event: every event, from the window or the script, before the frame.
    // frame_begin: after the frame's input, before its fixed steps (input latching).
    // fixed_step_done: after each fixed step of the tree. render: draw the frame (dt).
    Signal<const InputEvent&> input_event;
    Signal<double> frame_begin;
    Signal<double> fixed_step_done;
    Signal<double> render;

    // Script commands by name ("teleport", ...). "screenshot", "dump" and "quit" are built in;
    // a command nobody registered is logged and skipped. A handler returns false when it
    // cannot run yet (logged and skipped).
    using CommandFn = std::function<bool(const json& record)>;
    void register_command(const std::string& name, CommandFn fn);
    // Captures the final image of the current frame into a PNG. Refused without GL.
    bool request_screenshot(const std::string& path);
    // Frames per second the window loop waits down to (0: no cap; the simulated clock never
    // waits), and vertical sync of the window.
    void set_frame_cap(int fps) { _frame_cap = std::max(0, fps); }
    int frame_cap() const { return _frame_cap; }
    void set_vsync(bool on);
    bool vsync() const { return _vsync; }
    void set_mouse_captured(bool captured);
    bool is_mouse_captured() const;
    // On the simulated clock (headless, offscreen), runs the fixed steps at the wall clock's
    // pace while on: a network peer must not race its partners. Off by default.
    void set_paced(bool on);
    bool is_paced() const { return _paced; }

private:
    void _dispatch_command(const std::string& cmd, const json& record);
    void _render_frame(double dt);
    std::string _last_draw_text() const;  // the renderer's counts of the last frame, for logs
    bool _open_window();

    bool _paced = false;
    std::chrono::steady_clock::time_point _pace_origin;  // the wall time of step 0 when paced

    Args _args;
    AppInfo _info;
    Files _files;
    Rng _rng;
    StateDump _dump;
    std::unique_ptr<audio::Mixer> _mixer;                // before the tree: nodes may hold voices
    std::unique_ptr<render::RenderWorld> _render_world;  // before the tree: nodes register in it
    std::unique_ptr<render::DrawList2D> _ui_list;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<render::Window> _window;
    std::unique_ptr<render::Renderer> _renderer;  // after the window: destroyed first
    std::unique_ptr<render::DemoDraw> _demo;
    std::unique_ptr<InputScript> _script;
    std::map<std::string, CommandFn> _commands;
    std::vector<std::string> _screenshots;  // due at the end of this frame
    std::string _final_screenshot;
    std::string _dump_path;

    bool _headless = false;
    bool _offscreen = false;
    bool _shots_only = false;  // --draw-shots-only: offscreen, draw only screenshotted frames
    bool _initialised = false;
    bool _quitting = false;
    bool _captured = false;
    int _exit_code = 0;
    glm::ivec2 _size{1280, 720};
    uint64_t _quit_after_steps = 0;  // 0: never
    int _frame_cap = 0;
    bool _vsync = true;
    uint64_t _steps = 0;
    uint64_t _frames = 0;
    double _alpha = 0;
    double _frame_dt = FIXED_DT;
    double _accumulator = 0;
    glm::vec2 _pointer{0.0f};  // where scripted pointer events happen
    std::chrono::steady_clock::time_point _last_time;
    FrameStats _frame_stats;
    bool _frame_stats_at_exit = false;  // --frame-stats
    double _draw_ms = 0;                // this frame's drawing
    bool _drew = false;
};

}  // namespace engine
