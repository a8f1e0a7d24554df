/*
 * Works as a feedback loop, called once per frame: frame times fill a measuring window, the
 * finished window's rate is compared with the target, and the result moves the render scale or, at
 * its bottom, the saved quality level. Scale steps go straight to the graphics object and send no
 * notification, so the streak counts live on. A changed setting, the tuner's own level change
 * included, arrives through the settings' signal, which clears the streaks, restarts the warm-up
 * and applies the graphics again.
 */
#include "game/core/gfx_tuner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "game/core/game.h"
#include "game/core/gfx.h"
#include "game/core/settings.h"
#include "game/core/sinks.h"

namespace game {

using engine::json;

namespace {

// Settings the graphics do not read: a change of one only moves the label.
bool is_non_graphics_key(const std::string& key) {
    // A key that is not in this list counts as a graphics setting, so a new setting restarts the
    // tuner until it is added here.
    for (const char* k : {"master", "music", "sfx", "sensitivity", "fov", "invertY", "headBob",
                          "profanity", "prologue", "showFps"})
        if (key == k) return true;
    return false;
}

}  // namespace

GfxTuner::GfxTuner(Deps d)
    : engine::Node("GfxTuner"),
      _settings(d.settings),
      _gfx(d.gfx),
      _game(d.game),
      _ui(d.ui),
      _targets(std::move(d.targets)) {
    // Paused frames must still arrive here: they keep the label counting and let the tuner drop a
    // window that a pause has cut short.
    set_pause_mode(engine::PauseMode::always);
}

GfxTuner::~GfxTuner() = default;

void GfxTuner::enter_tree() {
    if (_ui && !_layer) {
        _layer = make_child<engine::ui::UiLayer>(*_ui, LABEL_LAYER, "GfxTunerLabel");
        _label = _layer->make_child<engine::ui::Label>("", "FpsLabel");
        _label->set_position({8, 4});
        _label->font_size = 14;
        _label->outline_size = 4;
        _label->outline_color = {0, 0, 0, 1};
        _label->font_color = glm::vec4(1.0f);
        _label->mouse_filter = engine::ui::MouseFilter::ignore;
        _label->set_visible(_settings.flag("showFps", false));
    }
    _settings.changed.connect(this, [this](const std::string& key) { _on_changed(key); });
}

// Without a label the setting alone answers, so the label text is still produced and reported when
// there is no UI.
bool GfxTuner::is_label_visible() const {
    return _label ? _label->is_visible() : _settings.flag("showFps", false);
}

void GfxTuner::apply() {
    // The targets are asked for anew on every call, so no pointer to the world or the sun is kept
    // between calls.
    if (_targets)
        _gfx.apply(_targets());
    else
        _gfx.apply({});
}

void GfxTuner::_on_changed(const std::string& key) {
    if (_label) _label->set_visible(_settings.flag("showFps", false));
    if (key != "*" && is_non_graphics_key(key)) return;
    _bad = _good = 0;
    _warm = 0;
    apply();
}

void GfxTuner::frame_update(double app_dt) {
    // A forced time replaces the real one for both label and tuner: 20 ms makes every frame count
    // as 0.02 s, which measures as 50 FPS.
    const double dt = _forced_ms > 0 ? _forced_ms / 1000.0 : app_dt;
    _update_label(dt);
    // A render scale set in the settings (not null) takes precedence, so the tuner then leaves the
    // scale and the level alone.
    if (!_settings.flag("autoTune", true) || !_settings.g("renderScale").is_null()) return;
    const bool paused = tree() && tree()->is_paused();
    // A partial window is dropped here, since it would mix play with menus; the warm-up already
    // served is kept.
    if (_game.state != GameState::playing || paused) {
        _window_time = 0;
        _window_frames = 0;
        return;
    }
    if (_warm < Gfx::WARM_UP) {
        _warm += dt;
        return;
    }
    _window_time += dt;
    ++_window_frames;
    if (_window_time >= Gfx::TUNE_WINDOW) _end_window();
}

void GfxTuner::_end_window() {
    // The window closes on the first frame at or past 4 s, so the rate divides by the time really
    // gathered, not by 4.
    const double fps = _window_frames / _window_time;
    _window_time = 0;
    _window_frames = 0;
    _last_fps = fps;
    ++_windows;
    const double tgt = _gfx.target_fps();
    const double cur = _gfx.render_scale();
    const double top = _gfx.top_scale();
    // With a target of 60, below 51 is slow, below 36 takes the double step of 0.1, and 58.2 or
    // more is fast. Rates between slow and fast end both streaks, which stops the scale from
    // swinging back and forth.
    if (fps < 0.85 * tgt) {
        _good = 0;
        ++_bad;
        if (cur > 0.51) {
            // The slow count is not reset by a scale step. Steps of 0.1 from 1.0 reach 0.5 after
            // five slow windows, and the sixth may lower the level at once.
            _gfx.set_scale(cur - (fps < 0.6 * tgt ? 0.1 : 0.05),
                           _targets ? _targets().world : nullptr);
        } else if (_bad >= 3 && _settings.flag("qualityAuto", true) && !_settings.has_run_level() &&
                   Gfx::tier_index(_settings.text("quality", "medium")) > 0) {
            _lower_level();
        }
    } else if (fps >= 0.97 * tgt) {
        _bad = 0;
        ++_good;
        // Each step up uses up its three fast windows. The minimum keeps it within the base: 0.97
        // with a top of 1.0 becomes 1.0, not 1.02.
        if (_good >= 3 && cur < top - 0.01) {
            _good = 0;
            double v = std::min(top, cur + 0.05);
            _gfx.set_scale(v, _targets ? _targets().world : nullptr);
        }
    } else {
        _bad = _good = 0;
    }
}

void GfxTuner::_lower_level() {
    _bad = 0;
    // Relies on the caller's check that the index is above 0; "low" (0) or an unknown name (-1)
    // would read before the table.
    const int i = Gfx::tier_index(_settings.text("quality", "medium"));
    const std::string level = Gfx::TIERS[i - 1];
    _settings.s["quality"] = level;
    // The stored scale was found under the old level, so it is cleared along with the level
    // change.
    _settings.s["autoScale"] = nullptr;
    _settings.save();
    ++_lowered;
    if (_game.get<HudSink>(Slot::hud)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "Графика снижена до «%s» для плавности",
                      Gfx::tier_ru(level).c_str());
        _game.toast(buf, "");
    }
    // Resets the counts and the warm-up, and applies the level.
    _settings.changed.emit("quality");
}

void GfxTuner::_update_label(double dt) {
    _label_time += dt;
    ++_label_frames;
    // Averages over at least half a second, so the number stays readable: 30 frames in 0.5 s show
    // as 60. This runs even while the label is hidden.
    if (_label_time >= 0.5) {
        _shown_fps = _label_frames / _label_time;
        _label_time = 0;
        _label_frames = 0;
    }
    if (!is_label_visible()) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d FPS · %d%%", int(std::lround(_shown_fps)),
                  int(std::lround(_gfx.applied().render_scale * 100.0)));
    _label_text = buf;
    if (_label) _label->set_text(_label_text);
}

json GfxTuner::to_json() const {
    json j;
    j["device"] = _gfx.info().to_json();
    j["level"] = _settings.text("quality", "medium");
    j["runLevel"] = _settings.has_run_level();
    j["applied"] = _gfx.applied().to_json();
    j["renderScale"] = _gfx.render_scale();
    j["fpsCap"] = _gfx.fps_cap();
    j["targetFps"] = _gfx.target_fps();
    j["tuner"] = {{"bad", _bad},
                  {"good", _good},
                  {"warmUp", _warm},
                  {"windowTime", _window_time},
                  {"windowFrames", _window_frames},
                  {"windows", _windows},
                  {"lastFps", _last_fps},
                  {"lowered", _lowered},
                  {"frameTimeMs", _forced_ms},
                  {"label", is_label_visible() ? json(_label_text) : json(nullptr)}};
    return j;
}

}  // namespace game
