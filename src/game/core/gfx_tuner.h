#pragma once
#include <functional>
#include <string>

#include "engine/io/json.h"
#include "engine/scene/node.h"

namespace engine::ui {
class Label;
class UiLayer;
class UiSystem;
}  // namespace engine::ui

namespace game {

class Game;
class Gfx;
class Settings;
struct GfxTargets;

// The frame-rate tuner, "GfxTuner": measures the frame rate in windows of 4 s of play (after a
// warm-up of 6 s) and lowers the render scale on slow windows, raises it again after three
// fast ones, and lowers the quality level once the scale is at its lowest; re-applies the
// graphics on a change of a graphics setting, and shows the frame-rate label. Keeps running
// while the game is paused; tunes only while it is played. One per main scene.
class GfxTuner : public engine::Node {
public:
    static constexpr int LABEL_LAYER = 50;

    struct Deps {
        Settings& settings;
        Gfx& gfx;
        Game& game;
        engine::ui::UiSystem* ui = nullptr;   // null: no label
        std::function<GfxTargets()> targets;  // what `apply` writes; null: nothing
    };
    explicit GfxTuner(Deps deps);
    ~GfxTuner() override;

    void enter_tree() override;
    void frame_update(double dt) override;

    // Every frame counts as taking `ms` milliseconds (0 or less: the time the App reports).
    void set_frame_time_ms(double ms) { _forced_ms = ms > 0 ? ms : 0; }
    void apply();  // the graphics settings, as they are now

    int bad_count() const { return _bad; }
    int good_count() const { return _good; }
    double warm_up() const { return _warm; }
    int windows() const { return _windows; }  // measuring windows finished
    const std::string& label_text() const { return _label_text; }
    bool is_label_visible() const;
    // The tuner's counts, the device record and every applied value (the "gfx" dump section).
    engine::json to_json() const;

private:
    void _on_changed(const std::string& key);
    void _end_window();
    void _lower_level();
    void _update_label(double dt);

    Settings& _settings;
    Gfx& _gfx;
    Game& _game;
    engine::ui::UiSystem* _ui;
    std::function<GfxTargets()> _targets;
    engine::ui::UiLayer* _layer = nullptr;  // a child of this node
    engine::ui::Label* _label = nullptr;
    std::string _label_text;
    double _forced_ms = 0;
    double _window_time = 0;
    int _window_frames = 0;
    int _bad = 0, _good = 0;
    double _warm = 0;
    double _last_fps = 0;  // of the last finished window
    int _windows = 0;      // finished windows
    int _lowered = 0;      // times the level was lowered
    double _label_time = 0;
    int _label_frames = 0;
    double _shown_fps = 0;
};

}  // namespace game
