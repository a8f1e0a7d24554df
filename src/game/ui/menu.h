#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/io/json.h"
#include "engine/scene/signal.h"
#include "engine/ui/ui_system.h"
#include "game/ui/modal_layer.h"

namespace engine::render {
class RenderWorld;
}
namespace engine::ui {
class Button;
class Label;
class TextField;
class VBox;
class DrawArea;
}  // namespace engine::ui

namespace game {

class Card;
class Game;
class LobbyUI;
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

// One player of the room as the lobby and the overlays read it.
struct LobbyPlayer {
    int id = 0;
    std::string nick;  // shown literally
    int col = 0;       // colour index
    bool ready = false;
    int ping = 0;  // ms; 0 unknown
};

// The session side of the network service as the menu uses it. The defaults are a program
// without a network session.
class MenuNet {
public:
    static constexpr int DEFAULT_PORT = 24565;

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

    // The rooms board and the connection screens. `rooms` is the directory's list as it came
    // (entries that are not records are the reader's to skip).
    virtual const engine::json& rooms() const;
    virtual const std::string& room_error() const;
    virtual int dir_ping_ms() const { return -1; }
    virtual bool hide_filter(bool started) const;  // false: "hide full", true: "hide started"
    virtual void set_hide_filter(bool started, bool on);
    virtual std::string nick_text() const { return {}; }
    virtual std::string last_address() const { return "127.0.0.1"; }
    virtual int last_port() const { return DEFAULT_PORT; }
    virtual void set_join_password(const std::string& /*text*/) {}
    virtual std::string public_server_text() const { return "127.0.0.1"; }
    virtual void set_nick(const std::string& /*text*/) {}
    virtual void fetch_rooms() {}
    virtual void create_room(const std::string& /*title*/) {}
    virtual void join_room(const engine::json& /*room*/) {}
    virtual int join_game(const std::string& /*ip*/, int /*port*/) { return 1; }  // 0: dialling
    virtual int host_game(int /*port*/, bool /*as_dedicated*/) { return 1; }      // 0: hosting
    virtual void save_cfg() const {}

    // The lobby, the players panel and the in-game overlays.
    virtual bool is_host() const { return false; }
    virtual bool dedicated() const { return false; }
    virtual int my_id() const { return 1; }
    virtual int owner_id() const { return 1; }
    virtual bool started() const { return false; }
    virtual bool in_game() const { return false; }
    virtual double countdown() const { return -1.0; }  // seconds; -1 none
    virtual const engine::json& cfg() const;
    // The values a room setting steps through, in order (empty for an unknown key).
    virtual engine::json cfg_values(const std::string& /*key*/) const { return {}; }
    virtual int max_players() const { return 4; }
    virtual bool room_locked() const { return false; }
    virtual bool listen_host() const { return true; }
    virtual int session_port() const { return DEFAULT_PORT; }
    virtual std::string room_title() const { return {}; }                  // "" none
    virtual std::vector<LobbyPlayer> lobby_players() const { return {}; }  // by peer id
    // Chat lines, oldest first: {"who", "text", "c": [r, g, b, a]}; "who" empty: a system line.
    virtual std::vector<engine::json> chat_lines() const { return {}; }
    virtual void req(const std::string& /*action*/, const engine::json& /*arg*/) {}
    virtual void send_chat(const std::string& /*text*/) {}
    virtual void leave(bool /*reload*/) {}
    // Plays an emote on this player here and on every peer (an unknown id, or a dead player:
    // nothing).
    virtual void emote(const std::string& /*id*/) {}

    // Notifications.
    engine::Signal<> players_changed, lobby_changed, rooms_changed;
    engine::Signal<const std::string&> status_changed;
    engine::Signal<const std::string&, const std::string&, glm::vec4> chat_msg;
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

// A room of the directory's list as the rooms board reads it; missing keys take these
// defaults, values of the wrong type too.
struct BoardRoom {
    std::string name = "Комната";
    int port = 0;
    int players = 0;
    int max_players = 4;
    bool started = false;
    bool locked = false;
    std::string desc;
    engine::json record;  // as listed, for joining

    bool full() const { return players >= max_players; }
    // Nothing for an entry that is not a record.
    static std::optional<BoardRoom> read(const engine::json& entry);
};

// Quick play's pick: the first room that is neither locked, full nor started, or none.
std::optional<BoardRoom> quick_play_pick(const engine::json& rooms);
// A port field's value: a whole number from 1 to 65535, else `fallback`.
int port_field(const std::string& text, int fallback);

// The full-screen menu (layer 10): one screen at a time, each built anew from the current
// values by its show operation and thrown away by the next. Keeps running while paused.
class Menu : public engine::ui::UiLayer, public ModalLayer {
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
        // Where the lobby's portraits are drawn (their view hosted by the menu); null: none.
        engine::render::RenderWorld* world = nullptr;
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
    bool holds_screen() const override { return visible; }

    // The multiplayer screens (menu_mp.cpp). `show_password` takes a listed room, or an empty
    // record: the last address and port are dialled again.
    void show_mp();
    void show_password(const engine::json& room);
    void show_lobby();
    void show_players(std::function<void()> back);
    // The show operation of the screen up ("main", "mp", "password", "lobby", ...).
    const std::string& screen() const { return _screen_name; }
    // The "ui.menu" dump's "screen", "status" ({"text", "color"} or null) and "notices".
    engine::json mp_dump() const;
    LobbyUI* lobby() const;  // the lobby or players panel on screen, or null
    UITheme& theme() { return _theme; }
    I18n& i18n() { return _i18n; }
    SoundSink* sound() const { return _sound; }
    engine::render::RenderWorld* render_world() const { return _world; }
    MenuNet& net() { return *_net; }
    bool mobile_mode() const;  // touch controls: no hover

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
    // menu_mp.cpp
    struct NoticeView {
        std::string name, line, button;
        bool enabled = false;
    };
    void _show_create_room();
    void _show_direct_mp();
    void _render_rooms();
    void _notice(engine::ui::Control& into, const BoardRoom& room);
    void _quick_play();
    void _on_net_status(const std::string& text);
    void _set_status(const std::string& text, glm::vec4 colour);
    void _take_nick();
    void _add_lobby(const std::string& mode, std::function<void()> back);
    // A labelled row with a text field (at least 40 high, size 18) taking the spare width.
    engine::ui::TextField* _edit_row(const std::string& label, const std::string& placeholder,
                                     const std::string& text, size_t max_chars);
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
    engine::render::RenderWorld* _world;
    // Room names and notice tilts: its own source from the run's seed, so the menu neither
    // shifts the game's seeded draws nor depends on the frame a directory answer lands in.
    engine::Rng _rng;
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
    std::string _screen_name;
    // The rooms board's rooms box, status line and nick field: kept after the board goes,
    // checked before each use.
    engine::WeakRef<engine::ui::Control> _rooms_box, _status, _nick_field;
    bool _board_followed = false;
    std::vector<NoticeView> _notices;
    engine::WeakRef<engine::ui::Control> _lobby;
};

}  // namespace game
