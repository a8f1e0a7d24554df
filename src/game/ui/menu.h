#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {
class Button;
class Label;
class VBox;
class DrawArea;
}  // namespace engine::ui

namespace game {

class Card;
class Game;
class Gfx;
class I18n;
class Settings;
class SoundSink;
class UITheme;

// The main scene's operations as the menu calls them.
class MenuHost {
public:
    virtual void start_game(bool net = false) = 0;
    virtual void pause(bool on) = 0;  // false resumes
    virtual void restart() = 0;
    virtual void quit() = 0;
    virtual void show_mouse() {}  // the pointer becomes visible and free

protected:
    ~MenuHost() = default;
};

// The session side of the network service as the menu uses it. The defaults are a program
// without a network session.
class MenuNet {
public:
    virtual ~MenuNet() = default;
    virtual bool active() const { return false; }  // a session is open
    virtual bool mp() const { return false; }      // a network game runs
    virtual bool is_owner() const { return false; }
    virtual std::string take_last_error() { return {}; }  // shown once, then cleared
    virtual bool can_reconnect() const { return false; }
    virtual std::string last_room_name() const { return {}; }
    virtual void reconnect() {}
    virtual void again() {}
    // Empties the last session record, saves the profile and leaves (the scene reloads).
    virtual void leave_session() {}
    virtual void show_mp() {}
    virtual void show_players() {}
    // The players' colours.
    virtual std::vector<glm::vec4> colors() const;
};

// The graphics service as the settings screen uses it: answers from `Gfx` (the program's,
// or one of its own over the settings).
class MenuGfx {
public:
    explicit MenuGfx(Settings& settings);
    MenuGfx(Settings& settings, Gfx& gfx);
    virtual ~MenuGfx();
    virtual std::string device_text() const;
    // Runs the device detection: records the device keys, sets automatic quality; returns the tier.
    virtual std::string auto_pick();
    virtual double render_scale() const;  // in force now, 0.5..1
    virtual int fps_cap() const;          // 0: none
    virtual double refresh_rate() const;
    static std::string tier_ru(const std::string& tier);

protected:
    Settings& _settings;

private:
    std::unique_ptr<Gfx> _own;
    Gfx* _gfx;
};

// The end-of-day report as the receipt reads it; `from_json` takes the report's record
// (missing fields take their fallbacks, wrong types their defaults).
struct ReceiptReport {
    struct Line {
        std::string text;
        long long value = 0;
    };
    struct Player {
        std::string nick;  // shown as plain text, never as markup
        int col = 0;
        std::map<std::string, long long> st;
    };
    std::string ending = "fail";
    std::optional<double> time;
    std::vector<Line> lines;
    long long total = 0;
    long long debt = 0;
    std::optional<std::map<std::string, long long>> stats;
    std::vector<Player> players;

    static ReceiptReport from_json(const engine::json& j);
};

// The full-screen menu (layer 10): one screen at a time, each built anew from the current
// values by its show operation and thrown away by the next. Keeps running while paused.
class Menu : public engine::ui::UiLayer {
public:
    static constexpr int LAYER = 10;

    struct Deps {
        Game& game;
        I18n& i18n;
        Settings& settings;
        SoundSink* sound = nullptr;
        MenuHost* host = nullptr;
        MenuNet* net = nullptr;  // null: offline
        MenuGfx* gfx = nullptr;  // null: the default over the settings
    };
    Menu(engine::ui::UiSystem& ui, UITheme& theme, Deps deps);
    ~Menu() override;

    void show_main();
    void show_pause();
    void show_controls(std::function<void()> back);
    void show_settings(std::function<void()> back);
    void show_ending(const ReceiptReport& report);
    // A network screen until its own exists: the title, the status line and a back button
    // (`back`, or the main screen when none).
    void show_status(const std::string& title, const std::string& status,
                     std::function<void()> back = nullptr);
    void hide_all();
    // `visible` (of the layer): a menu screen is up.

    void frame_update(double dt) override;

    // Screen building, for this menu's screens and the multiplayer screens.
    void _clear();
    engine::ui::Label* _label(const std::string& text, int size, bool centred = true);
    engine::ui::Button* _button(const std::string& text, std::function<void()> action,
                                const std::string& icon = {}, bool primary = false);
    static std::pair<std::string, std::string> _strip_icon(const std::string& text);

    // Read by tests.
    engine::ui::VBox& screen_box() { return *_screen; }
    double vignette_strength() const { return _vignette; }
    int receipt_seq() const { return _rcpt_seq; }
    bool reveal_running() const { return _reveal.has_value(); }
    // The first button whose caption is `text` on the current screen, or null.
    engine::ui::Button* find_button(const std::string& text) const;

private:
    struct Reveal {
        int seq = 0;
        int phase = 0;
        double wait = 0;
        size_t line = 0;
        std::vector<
            std::pair<engine::WeakRef<engine::ui::Control>, engine::WeakRef<engine::ui::Control>>>
            cells;
        engine::WeakRef<engine::ui::Control> total, stamp, hooligan, paper;
    };

    void _slider(const std::string& label, const std::string& key, double lo, double hi,
                 double step, double def);
    void _check(const std::string& label, const std::string& key, bool def);
    void _option(const std::string& label, const std::string& key,
                 const std::vector<std::pair<std::string, engine::json>>& items,
                 const engine::json& def,
                 std::function<void(const engine::json&)> chosen = nullptr);
    void _settings_rows();
    void _choose_quality(const engine::json& value);
    void _device_pick();
    void _build_receipt(const ReceiptReport& r);
    void _team_table(const ReceiptReport& r, std::string& hooligan);
    void _advance_reveal(double dt);
    std::string _t(const std::string& key) const;
    glm::vec2 _screen_size() const;
    void _play(const char* name);
    void _toast(const std::string& text);

    UITheme& _theme;
    Game& _game;
    I18n& _i18n;
    Settings& _settings;
    SoundSink* _sound;
    MenuHost* _host;
    MenuNet* _net;
    MenuGfx* _gfx;
    std::unique_ptr<MenuNet> _offline;
    std::unique_ptr<MenuGfx> _own_gfx;

    engine::ui::Control* _bg = nullptr;
    Card* _card = nullptr;
    engine::ui::VBox* _screen = nullptr;
    engine::ui::VBox* _box = nullptr;  // where the building operations add rows
    std::vector<std::unique_ptr<engine::Node>> _graveyard;
    std::function<void()> _settings_back;
    double _vignette = 0.35;
    int _rcpt_seq = 0;
    std::optional<Reveal> _reveal;
};

}  // namespace game
