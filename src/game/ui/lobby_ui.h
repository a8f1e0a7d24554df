#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/ui/containers.h"

namespace engine::ui {
class Button;
class Label;
class RichText;
class ScrollPane;
class TextField;
class UiLayer;
class VBox;
}  // namespace engine::ui

namespace game {

class Menu;
class MenuNet;

// What the lobby (mode "lobby") or the players panel (mode "players") shows, built from the
// network service alone, so that its choices can be checked without drawing.
struct LobbyModel {
    struct PlayerCard {
        int id = 0;
        std::string nick;  // with " (ты)" for this player; shown literally
        glm::vec4 colour{1};
        bool crown = false;
        std::string ping;  // "%d мс", or "" for none
        glm::vec4 ping_colour{1};
        std::string stamp;  // "ГОТОВ", "ЖДЁМ" or ""
        bool ready = false;
        std::vector<std::string> actions;  // "kick", "ban", "owner"
    };
    struct ColourButton {
        glm::vec4 colour{1};
        bool taken = false;  // by another player: disabled and crossed
        bool mine = false;   // ringed
    };
    struct Stepper {
        std::string key, caption, value;  // the value's caption, "?" when it has none
        bool arrows = false;              // shown: the owner, before the start
    };
    struct Group {
        std::string title;
        std::vector<Stepper> steppers;
    };

    std::string mode = "lobby";
    std::string title, address;  // address: "" when not shown
    std::string count, status;
    std::vector<PlayerCard> cards;
    std::vector<ColourButton> colours;
    bool ready_shown = false;
    std::string ready_caption;
    std::vector<Group> groups;
    bool pass_row = false, pass_state_row = false;
    std::string pass_state;
    bool start_shown = false, start_enabled = false, cancel_shown = false;
    int countdown = -1;  // rounded up; -1 none

    // `tr` turns a text key into its text (a missing one: the key); `addresses` are the
    // machine's IPv4 addresses as `lan_addresses` keeps them.
    static LobbyModel build(const MenuNet& net, const std::string& mode,
                            const std::function<std::string(const std::string&)>& tr,
                            const std::vector<std::string>& addresses);
    engine::json to_json() const;
};

// The room settings the lobby offers: group, key, caption and the captions of the values in
// the room configuration's order.
struct LobbySetting {
    const char* group;
    const char* key;
    const char* caption;
    std::vector<const char*> values;
};
const std::vector<LobbySetting>& lobby_settings();
// The hint a setting's step shows, or null.
const char* lobby_hint(const std::string& key);
// The value after `current` among `values` by `dir` (-1 or +1), wrapping; a value not among
// them counts as the first. Null for no values.
engine::json step_value(const engine::json& values, const engine::json& current, int dir);
// "%d мс" colour: green below 80, amber below 180, red from 180.
glm::vec4 ping_colour(int ms);
// Of the machine's IPv4 addresses, those with exactly three dots, not loopback or link-local.
std::vector<std::string> lan_addresses(const std::vector<std::string>& all);
std::vector<std::string> machine_ipv4();  // from the network interfaces; empty on failure

// The countdown display's step from the number last shown to the new one (-1: none): whether
// anything changes, whether the number is shown, and the sounds to play in order.
struct CountdownCue {
    bool changed = false;
    bool shown = false;
    std::vector<std::string> sounds;  // "horn" (amb1/horn_far on the ui bus) or "stamp"
};
CountdownCue countdown_cue(int last, int number);

// The lobby screen or the in-game players panel, one row of the menu's card. Redraws itself
// from the network service's room state whenever it changes, while on screen; every control
// sends a request to the host and decides nothing itself.
class LobbyUI : public engine::ui::VBox {
public:
    static constexpr float ACTIONS_FAINT = 0.25f;  // the owner's actions away from the pointer

    // `menu` must outlive the component (it holds it); `back` runs on the panel's back button.
    LobbyUI(Menu& menu, std::string mode = "lobby", std::function<void()> back = nullptr);
    ~LobbyUI() override;

    void enter_tree() override;
    void frame_update(double dt) override;

    const std::string& mode() const { return _mode; }
    const LobbyModel& model() const { return _model; }
    // The "ui.lobby" dump: the model, the chat lines shown, the hint line and the countdown.
    engine::json dump() const;

private:
    void _build();
    void _refresh();
    void _show_cd(int number);
    void _add_chat(const std::string& who, const std::string& text, glm::vec4 colour);
    void _send_chat();
    engine::ui::Button* _button(engine::ui::Control& into, const std::string& text,
                                const std::string& icon, std::function<void()> fn,
                                bool primary = false);
    void _click();

    Menu& _menu;
    MenuNet& _net;
    std::string _mode;
    std::function<void()> _back;
    bool _built = false;
    LobbyModel _model;
    std::map<int, bool> _prev_ready;
    int _last_cd = -1;
    double _cd_age = 0.0;
    int _chat_scroll_frames = 0;
    std::vector<std::string> _chat_plain;
    std::vector<std::string> _addresses;  // read once, when built
    std::vector<std::unique_ptr<engine::Node>> _graveyard;
    // Cards with the owner's actions drawn faint away from the pointer: (card, actions).
    std::vector<
        std::pair<engine::WeakRef<engine::ui::Control>, engine::WeakRef<engine::ui::Control>>>
        _faint_actions;

    engine::ui::Label* _title = nullptr;
    engine::ui::Label* _count = nullptr;
    engine::ui::Label* _status = nullptr;
    engine::ui::Label* _hint = nullptr;
    engine::ui::VBox* _cards = nullptr;
    engine::ui::HBox* _colours = nullptr;
    engine::ui::Button* _ready = nullptr;
    engine::ui::VBox* _chat_log = nullptr;
    engine::ui::ScrollPane* _chat_pane = nullptr;
    engine::ui::TextField* _chat_field = nullptr;
    engine::ui::Control* _pass_row = nullptr;
    engine::ui::Control* _pass_state_row = nullptr;
    engine::ui::Label* _pass_state = nullptr;
    engine::ui::Button* _start = nullptr;
    engine::ui::Button* _cancel = nullptr;
    struct StepperView {
        engine::ui::Label* value = nullptr;
        engine::ui::Button* prev = nullptr;
        engine::ui::Button* next = nullptr;
    };
    std::map<std::string, StepperView> _steppers;
    engine::ui::UiLayer* _cd_layer = nullptr;
    engine::ui::Control* _cd_dim = nullptr;
    engine::ui::Label* _cd_number = nullptr;
};

}  // namespace game
