/*
 * Runs the main loop. init() turns the options into settings and opens the window; each
 * run_frame() then emits input, advances the scene tree by fixed steps, gives it one frame call
 * and draws if there is a window. The number of steps comes from a simulated clock, exactly one a
 * frame, or from the wall clock through an accumulator. quit() only sets a flag, so a frame that
 * is under way still finishes, and the final screenshot relies on that.
 */
#include "engine/core/app.h"

#include <thread>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/render/demo_draw.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace engine {

App::App(Args args, AppInfo info)
    : _args(std::move(args)),
      _info(std::move(info)),
      _mixer(std::make_unique<audio::Mixer>()),
      _render_world(std::make_unique<render::RenderWorld>()),
      _ui_list(std::make_unique<render::DrawList2D>()),
      _tree(std::make_unique<SceneTree>()) {
    for (const char* name : {"headless", "offscreen", "dedicated", "quit-after", "screenshot",
                             "input-script", "dump-state", "user-dir", "data-dir", "seed", "size",
                             "log-level", "draw-shots-only", "frame-stats"})
        _args.register_name(name);
}

App::~App() {
    // Nodes may still hold GL objects: free the tree while the context exists.
    _tree.reset();
    _demo.reset();
    _renderer.reset();
    // The window goes last, since the objects freed above may need its context.
    _window.reset();
}

bool App::init() {
    if (_initialised) return true;
    _initialised = true;

    if (auto lvl = _args.value("log-level")) {
        if (*lvl == "debug")
            set_log_level(LogLevel::debug);
        else if (*lvl == "warn")
            set_log_level(LogLevel::warn);
        else if (*lvl == "error")
            set_log_level(LogLevel::error);
        else if (*lvl != "info")
            log_warn("args", "bad value for --log-level: '%s'", lvl->c_str());
    }

    // Set before "headless" is read, so a dedicated run takes every headless path. Headless wins
    // over offscreen, and drawing only the shots works in offscreen runs alone.
    if (_args.has("dedicated")) _args.set("headless");
    _headless = _args.has("headless");
    _offscreen = !_headless && _args.has("offscreen");
    _shots_only = _offscreen && _args.has("draw-shots-only");
    _frame_stats_at_exit = _args.has("frame-stats");

    if (auto s = _args.value("size")) {
        int w = 0, h = 0;
        char tail = 0;
        // The extra %c catches trailing text: "800x600" converts two values and passes,
        // "800x600px" converts three and is refused.
        if (std::sscanf(s->c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w >= 64 && h >= 64 &&
            w <= 8192 && h <= 8192) {
            _size = {w, h};
        } else {
            log_warn("args", "bad value for --size: '%s', using 1280x720", s->c_str());
        }
    }

    uint64_t seed = 0;
    if (_args.value("seed")) {
        seed = uint64_t(_args.integer("seed", 0, 0, INT64_MAX));
    } else {
        seed = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        // The mask keeps a clock seed positive and within the range --seed accepts, so the logged
        // number can be passed back to repeat the run.
        seed &= 0x7fffffffffffull;
    }
    _rng.reseed(seed);
    log_info("app", "seed %llu (repeat with --seed=%llu)", (unsigned long long)seed,
             (unsigned long long)seed);

    std::filesystem::path user_dir = default_user_dir(_info.name);
    if (auto u = _args.value("user-dir")) {
        if (u->empty())
            log_warn("args", "empty --user-dir, using %s", user_dir.c_str());
        else
            user_dir = *u;
    }
    std::error_code ec;
    std::filesystem::create_directories(user_dir, ec);
    if (ec)
        log_warn("app", "cannot make the user folder '%s': %s", user_dir.c_str(),
                 ec.message().c_str());
    std::filesystem::path game_dir = executable_dir() / "game";
    if (auto d = _args.value("data-dir")) game_dir = *d;
    _files = Files(game_dir, user_dir);

    // A headless run told to quit must quit: a value that cannot be read stops the run
    // rather than running it for ever.
    bool bad_quit = false;
    double qa = _args.strict_number("quit-after", 0, 1e7, &bad_quit).value_or(0.0);
    if (bad_quit) {
        log_error("args", "bad value for --quit-after: '%s' (seconds, 0 to 1e7)",
                  _args.value("quit-after")->c_str());
        _exit_code = 2;
        return false;
    }
    // Zero steps means no limit, so a tiny positive time must not round down to it. With a step of
    // 1/60 s, 2 seconds give 120 steps, while 0.001 rounds to 0 and is raised to 1.
    _quit_after_steps = qa > 0 ? uint64_t(std::llround(qa / FIXED_DT)) : 0;
    if (qa > 0 && _quit_after_steps == 0) _quit_after_steps = 1;

    if (auto path = _args.value("input-script")) {
        std::string why;
        auto script = InputScript::load(*path, &why);
        if (!script) {
            log_error("app", "cannot read the input script '%s': %s", path->c_str(), why.c_str());
            _exit_code = 2;
            return false;
        }
        _script = std::make_unique<InputScript>(std::move(*script));
    }
    if (auto d = _args.value("dump-state")) _dump_path = *d;

    if (auto shot = _args.value("screenshot")) {
        if (_headless)
            log_warn("app", "--screenshot needs --offscreen or a window; ignored");
        else
            _final_screenshot = *shot;
    }

    // A missing window is not fatal: the run goes on headless, and the final screenshot is dropped
    // because nothing will be drawn.
    if (!_headless && !_open_window()) {
        log_warn("app", "no display or GL: running headless");
        _headless = true;
        _offscreen = false;
        _final_screenshot.clear();
    }

    // A device pulls sound at the wall clock's pace; what the game does when a voice ends
    // would then depend on the machine's speed. Offscreen, as headless, it is mixed offline.
    if (_window && !_offscreen && !_mixer->open_device())
        log_info("app", "no sound device: sound off");

    _dump.add_section("engine", [this] {
        return json{{"steps", _steps}, {"frames", _frames}, {"sim_time", sim_time()}};
    });
    // Taken at the end, so the time init() spends is not counted in the first frame's length.
    _last_time = std::chrono::steady_clock::now();
    return true;
}

bool App::_open_window() {
    render::WindowConfig cfg;
    cfg.title = _info.title;
    cfg.width = _size.x;
    cfg.height = _size.y;
    cfg.offscreen = _offscreen;
    if (!_offscreen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        log_warn("app", "no display: rendering offscreen");
        // _offscreen changes along with cfg because init() reads it afterwards to decide whether
        // to open a sound device.
        cfg.offscreen = _offscreen = true;
    }
    _window = render::Window::create(cfg);
    if (!_window && !cfg.offscreen) {
        log_warn("app", "no window: trying offscreen");
        cfg.offscreen = _offscreen = true;
        _window = render::Window::create(cfg);
    }
    if (_window) {
        _renderer = render::Renderer::create(*_window);
        if (!_renderer) log_warn("app", "no renderer: only a plain picture is drawn");
    }
    // Only the window decides success. With a window but no renderer, _render_frame() falls back
    // to the demo picture.
    return _window != nullptr;
}

void App::register_command(const std::string& name, CommandFn fn) {
    // Registering a name again replaces its handler. The built-in names are compared first in
    // _dispatch_command(), so a handler under "quit", "screenshot", "frame_stats" or "dump" is not
    // reached.
    _commands[name] = std::move(fn);
}

// True means queued, not written: the file is saved by the next _render_frame() that draws, and a
// failed save is only logged.
bool App::request_screenshot(const std::string& path) {
    if (!_window) {
        log_warn("app", "screenshot '%s' refused: nothing is rendered", path.c_str());
        return false;
    }
    _screenshots.push_back(path);
    return true;
}

void App::set_mouse_captured(bool captured) {
    _captured = captured;
    if (_window) _window->set_mouse_captured(captured);
}

bool App::is_mouse_captured() const {
    return _captured;
}

void App::quit(int code) {
    // The first caller's code stands: after quit(3), the quit(0) of a step limit or a closing
    // window leaves it at 3.
    if (!_quitting) _exit_code = code;
    _quitting = true;
}

void App::_dispatch_command(const std::string& cmd, const json& record) {
    if (cmd == "quit") {
        quit(0);
    } else if (cmd == "screenshot") {
        std::string file = js::str(record, "file");
        if (file.empty())
            log_warn("script", "screenshot without a file, skipped");
        else
            request_screenshot(file);
    } else if (cmd == "frame_stats") {
        std::string label = js::str(record, "label");
        log_info("frames", "frame stats%s%s%s: %s%s", label.empty() ? "" : " [", label.c_str(),
                 label.empty() ? "" : "]", FrameStats::describe(_frame_stats.summary()).c_str(),
                 _last_draw_text().c_str());
        // Starting afresh here makes each report cover just the frames since the one before.
        _frame_stats.reset();
    } else if (cmd == "dump") {
        std::string file = js::str(record, "file");
        if (file.empty())
            log_warn("script", "dump without a file, skipped");
        else
            _dump.write(file);
    } else if (auto it = _commands.find(cmd); it != _commands.end()) {
        // A handler that returns false has its command dropped with a warning; it is not tried
        // again later.
        if (!it->second(record))
            log_warn("script", "command '%s' cannot run now, skipped", cmd.c_str());
    } else {
        log_warn("script", "unknown command '%s', skipped", cmd.c_str());
    }
}

bool App::run_frame() {
    if (!_initialised && !init()) return false;
    if (_quitting) return false;
    const auto frame_start = std::chrono::steady_clock::now();
    _drew = false;
    _draw_ms = 0;

    // Frame length: simulated (one fixed step a frame) or real time.
    double dt = FIXED_DT;
    int max_steps = 1;
    if (!is_simulated_clock()) {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - _last_time).count();
        _last_time = now;
        // A long stall counts as a quarter of a second at most, so the game slows down instead of
        // trying to catch up on all of it.
        dt = std::clamp(dt, 0.0, 0.25);
        max_steps = 8;
    }
    _frame_dt = dt;

    std::vector<InputEvent> events;
    // A false poll ends the run, but the events already gathered are still emitted and the frame
    // goes on to its draw.
    if (_window && !_window->poll(events)) quit(0);
    for (const InputEvent& ev : events) input_event.emit(ev);
    if (_script) {
        // Entries fall due by simulated time, which follows the steps and not the machine's speed.
        // Commands and events run in the order the script hands them over.
        for (auto& e : _script->take_due(sim_time())) {
            if (e.is_command) {
                _dispatch_command(e.cmd, e.record);
                continue;
            }
            // A scripted pointer keeps its place between entries, like a real one; a finger
            // has a place of its own.
            if (e.event.type != InputEvent::Type::touch) {
                // After a move to (100, 50), a click without a position lands at (100, 50) too.
                if (e.has_position)
                    _pointer = e.event.position;
                else
                    e.event.position = _pointer;
            }
            input_event.emit(e.event);
        }
    }
    frame_begin.emit(dt);

    if (is_simulated_clock()) {
        // Assigned, not added: each simulated frame has exactly one step to run and carries
        // nothing over.
        _accumulator = FIXED_DT;
        if (_paced) {
            // Wait for this step's wall time; a run that fell behind by more than a second
            // starts its count again rather than rushing.
            auto due =
                _pace_origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(double(_steps) * FIXED_DT));
            auto now = std::chrono::steady_clock::now();
            // Moving the origin by the lag makes the current step due right now, and later steps
            // keep the normal spacing.
            if (now - due > std::chrono::seconds(1))
                _pace_origin += now - due;
            else
                std::this_thread::sleep_until(due);
        }
    } else {
        _accumulator += dt;
    }
    int done = 0;
    if (_quitting) _accumulator = 0;  // a quit from this frame's input runs no more steps
    // The small margin lets a step run when repeated subtraction has left the accumulator a
    // rounding error short of it.
    while (_accumulator + 1e-12 >= FIXED_DT && done < max_steps) {
        _tree->fixed_step(FIXED_DT);
        ++_steps;
        ++done;
        _accumulator -= FIXED_DT;
        fixed_step_done.emit(FIXED_DT);
        if (_quit_after_steps && _steps >= _quit_after_steps) quit(0);
    }
    // With steps of 1/60 s, a 0.25 s frame owes 15: 8 run, and the 7 left over shrink to half a
    // step.
    if (done == max_steps && _accumulator > FIXED_DT) _accumulator = FIXED_DT * 0.5;  // drop lag
    // The share of a step left in the accumulator, from 0 to 1. A simulated clock ends each frame
    // on a step, hence 0.
    _alpha = std::clamp(_accumulator / FIXED_DT, 0.0, 1.0);
    if (is_simulated_clock()) _alpha = 0.0;

    _tree->frame(dt);
    ++_frames;
    if (_window) _render_frame(dt);
    // Recorded before the frame cap's sleep, so that wait is left out of the frame time; the sleep
    // of a paced run, further up, is included.
    _frame_stats.record(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frame_start)
            .count(),
        _draw_ms, _drew);
    if (_frame_cap > 0 && !is_simulated_clock()) {
        // The cap counts from this frame's start, so the frame's own work is inside it.
        auto due = _last_time + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(1.0 / _frame_cap));
        if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
    }
    return !_quitting;
}

void App::set_vsync(bool on) {
    _vsync = on;
    if (_window) _window->set_vsync(on);
}

void App::_render_frame(double dt) {
    render.emit(dt);
    // Look tests need only the pictures they take: the frames between are left undrawn, the
    // scene and the interface still built each frame as when drawn.
    if (_shots_only && _screenshots.empty() && !(_quitting && !_final_screenshot.empty())) return;
    const auto draw_start = std::chrono::steady_clock::now();
    bool has_scene = _render_world->mesh_count() > 0 || _render_world->multimesh_count() > 0 ||
                     !_ui_list->commands.empty();
    if (_renderer && has_scene) {
        _renderer->set_time(sim_time());
        _renderer->render_frame(*_render_world, _ui_list.get());
    } else {
        // Nothing to show yet: a plain lit picture proves the context and the read-back.
        if (!_demo) _demo = std::make_unique<render::DemoDraw>();
        _demo->draw(_window->size(), sim_time());
    }
    // The final picture joins the queue only in the frame that is quitting, and clearing the path
    // keeps it from being taken twice.
    if (_quitting && !_final_screenshot.empty()) {
        _screenshots.push_back(_final_screenshot);
        _final_screenshot.clear();
    }
    if (!_screenshots.empty()) {
        // Has to come before swap(), after which the back buffer's contents are undefined. One
        // read serves every queued path.
        render::Image img = _window->read_back_buffer();
        for (const std::string& path : _screenshots) {
            if (render::save_png(path, img))
                log_info("app", "screenshot written: %s", path.c_str());
            else
                log_error("app", "cannot write the screenshot '%s'", path.c_str());
        }
        _screenshots.clear();
    }
    _window->swap();
    // Done before the draw timer is read, so its wait counts as drawing time; runs without the
    // exit report skip that cost.
    if (_frame_stats_at_exit) _window->finish();
    _drew = true;
    _draw_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - draw_start)
            .count();
}

std::string App::_last_draw_text() const {
    if (!_renderer) return "";
    const render::RenderStats& st = _renderer->stats();
    char buf[160];
    std::snprintf(buf, sizeof buf, "; the last frame %d draws, %d triangles, %d lights, %dx%d",
                  st.draw_calls, st.triangles, st.lights_drawn, st.render_size.x, st.render_size.y);
    return buf;
}

void App::set_paced(bool on) {
    if (on == _paced) return;
    _paced = on;
    // Sets the origin back so that the current step is due now. At 600 steps of 1/60 s it lies 10
    // seconds in the past, and pacing begins with neither a rush nor a long wait.
    _pace_origin = std::chrono::steady_clock::now() -
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(double(_steps) * FIXED_DT));
}

int App::run() {
    if (!init()) return _exit_code;
    _args.report_unknown();
    // The body is empty because run_frame() does all the work and returns false once quitting.
    while (run_frame()) {
    }
    if (_frame_stats_at_exit)
        log_info("frames", "frame stats: %s%s",
                 FrameStats::describe(_frame_stats.summary()).c_str(), _last_draw_text().c_str());
    // A dump asked for and not written is a failed run, whatever the game said.
    if (!_dump_path.empty() && !_dump.write(_dump_path) && _exit_code == 0) _exit_code = 3;
    return _exit_code;
}

}  // namespace engine
