#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/ui_system.h"
#include "game/core/sinks.h"
#include "game/player/player_services.h"
#include "game/ui/hud_source.h"

namespace engine {
class Rng;
namespace ui {
class DrawArea;
class Label;
class ProgressBar;
class RichText;
class VBox;
class HBox;
class Button;
class Font;
class PanelContainer;
}  // namespace ui
}  // namespace engine

namespace game {

class Card;
class Game;
class I18n;
class Settings;
class UITheme;

// One entry of the subtitle queue.
struct SubtitleLine {
    std::string text;
    std::optional<std::string> speaker;
    std::optional<std::string> group;
    double hold = 3.0;
    size_t shown = 0;
    double wait = 0;
};

// The in-game overlay (layer 5): subtitles typed out in a paper note, toasts at the top
// right, the hint banner, bubbles over 3D points, hurt and fire vignettes, and the player's
// own situation (crosshair, prompts, task card, clock, bars, hotbar, inventory, help, death
// screen). Every caller text is shown literally: an opening "[" is escaped before the HUD's
// own markup goes around it. Runs while the game is paused (its timers then stand still,
// except the toasts' fades). Reads the world through a HudSource (may be null: nothing of
// the overlay's per-frame share runs, messages still work).
class HUD : public engine::ui::UiLayer, public HudSink, public PlayerHud {
public:
    static constexpr int LAYER = 5;
    static constexpr double HOLD_MIN = 3.0, HOLD_MAX = 5.0;
    static constexpr size_t QUEUE_MAX = 8;
    static constexpr double CHAR_MS = 38.0;
    static constexpr double TICK_GAP = 0.034;
    static constexpr size_t TOAST_MAX = 5;
    static constexpr double TASK_REFRESH = 0.3;
    static constexpr float HINT_GAP = 16;  // units between the hint banner and lines beside it

    struct Deps {
        Game& game;
        const I18n& i18n;
        SoundSink* sound = nullptr;          // null: silent
        const Settings* settings = nullptr;  // mobile mode; null: desktop
        HudSource* source = nullptr;         // null: no player, no day
    };
    HUD(engine::ui::UiSystem& ui, UITheme& theme, Deps deps);
    ~HUD() override;

    void set_source(HudSource* source) { _src = source; }
    // The frame step, with the frame's real time (the HUD makes it 0 itself while paused).
    void step(double dt);
    void frame_update(double dt) override { step(dt); }

    // Messages. `speaker` empty: no name. `dur` is accepted and ignored: hold times follow
    // the length of the line.
    void say(const std::string& text, const std::string& speaker = {}, double dur = 0.0) override;
    // As say, with a group tag (the phone call uses "call").
    void say_grouped(const std::string& text, const std::string& speaker, const std::string& group);
    bool dialog_active() const { return _current.has_value(); }
    bool busy_with(const std::string& group) const;
    void skip_say();
    void clear_say();
    void toast(const std::string& text, const std::string& kind = {}) override;
    void hint(const std::string& text, double dur = 6.0);
    // A bubble over a fixed point, or over a moving one: the function answers the current
    // point, or nothing once its owner has gone (the bubble is then removed).
    void bubble(const std::string& text, glm::vec3 pos, double dur = 2.6,
                const std::string& key = {});
    void bubble(const std::string& text, std::function<std::optional<glm::vec3>()> pos,
                double dur = 2.6, const std::string& key = {});
    void flash(const std::string& kind, double k = 0.6) override;

    // The overlay.
    void set_charging(bool on) override { _charging = on; }
    void show_death(const std::string& reason = {}) override;
    void hide_death() override;
    void render_inventory() override;
    bool toggle_inventory(std::optional<bool> on = std::nullopt);
    bool inv_open() const { return _inv_open; }
    void toggle_help(std::optional<bool> on = std::nullopt);
    bool help_open() const;
    std::string _item_name(const HudItem& item) const;
    // The player's "G" prompt names the active pocket through this.
    std::string item_name(const ItemRecord& item) const override {
        return _item_name({item.def_id, item.state});
    }
    std::string _controls_text() const;
    // The action hint of the active item ("мятный · 46% · ЛКМ — красить").
    std::string item_action_hint(const HudItem& item) const;

    // Read by tests and the state dump.
    static double hold_for(const std::string& text);
    const std::optional<SubtitleLine>& current_line() const { return _current; }
    const std::deque<SubtitleLine>& waiting() const { return _queue; }
    size_t toast_count() const;
    std::vector<std::string> toast_texts() const;
    size_t bubble_count() const { return _bubbles.size(); }
    // The bubbles on screen as {"key", "text"}, oldest first.
    engine::json bubble_list() const;
    double red_level() const { return _red; }
    double fire_level() const { return _fire; }
    double hint_alpha() const;
    bool task_card_shown() const;
    bool bars_shown() const;  // the health and fatigue panel
    bool death_shown() const;
    bool click_notice_shown() const;
    std::string clock_text() const;
    std::string caption_text() const;
    std::string drive_status_text() const;  // the drive's status line, "" when hidden
    std::vector<std::string> prompt_texts() const;
    // The state dump's "ui.hud": what shows, the messages, the texts.
    engine::json dump() const;
    engine::ui::Control& root() { return *_root; }

private:
    struct Toast {
        engine::WeakRef<engine::ui::Control> node;
        double age = 0, stay = 3.2;
    };
    // The width of the subtitle last measured, and what it was measured for.
    struct SubtitleWidth {
        std::shared_ptr<engine::ui::Font> font;
        int size = 0;
        float scale = 0;
        std::string name, plain;
        float width = 0;
    };
    struct Bubble {
        engine::WeakRef<engine::ui::Control> node;
        std::function<std::optional<glm::vec3>()> pos;
        double dur = 2.6, t = 0, alpha = 0;
        std::string key;
        std::string text;
    };

    // One group per concern, each in a file of its own (hud_<concern>.cpp); the builders run
    // in the widgets' drawing order (see _build).
    void _build();
    void _layout_centred();
    std::string _t(const std::string& key) const;
    std::vector<std::string> _t_list(const std::string& key) const;
    glm::vec2 _screen() const;
    bool _mobile() const;
    // Vignettes.
    void _build_vignettes();
    void _update_vignettes(double dt);
    // Crosshair, prompts and the kick bar.
    void _build_aim();
    void _build_kick_bar();
    void _update_kick_bar();
    void _update_prompts();
    // Task card and clock.
    void _build_task_card();
    void _update_task_card(double dt);
    void _draw_task_card();
    void _draw_clock();
    // Bars.
    void _build_bars();
    void _update_bars();
    // Pockets: held-item label, caption, hotbar, inventory panel.
    void _build_pockets();
    void _update_pockets(double dt);
    void _draw_caption(const std::optional<HudItem>& active);  // set again only on a change
    void _inv_press(int slot);
    void _inv_release(int slot, glm::vec2 global);
    // Toasts.
    void _build_toasts();
    void _update_toasts(double dt);
    // Subtitles.
    void _build_subtitles();
    void _enqueue(SubtitleLine line);
    void _next_line();
    void _draw_subtitle();
    void _update_subtitles(double dt);
    // Hint banner.
    void _build_hint();
    void _update_hint(double dt);
    void _layout_hint();
    // The stretch of the top band from `top` to `bottom` that no line of another layer of the
    // HUD's order covers, as {left, right} in interface units ({0, V.x} when none does).
    std::pair<float, float> _top_band_free(float top, float bottom, glm::vec2 V);
    // Bubbles.
    void _update_bubbles(double dt);
    void _clear_bubbles();
    // Click-to-play notice, drive status, help, death.
    void _build_click_notice();
    void _update_click_notice();
    bool _screen_held();  // a layer that holds the screen is up (ModalLayer)
    void _build_drive_status();
    void _update_drive_status();
    void _build_help();
    void _build_death();

    UITheme& _theme;
    Game& _game;
    const I18n& _i18n;
    SoundSink* _sound;
    const Settings* _settings;
    HudSource* _src;

    engine::ui::Control* _root = nullptr;
    // Messages.
    engine::ui::DrawArea* _red_vig = nullptr;
    engine::ui::DrawArea* _fire_vig = nullptr;
    engine::ui::VBox* _toasts_box = nullptr;
    engine::ui::PanelContainer* _sub_panel = nullptr;
    engine::ui::RichText* _sub_text = nullptr;
    engine::ui::Button* _next_btn = nullptr;
    engine::ui::PanelContainer* _hint_panel = nullptr;
    engine::ui::Label* _hint_label = nullptr;
    // Overlay.
    engine::ui::DrawArea* _crosshair = nullptr;
    engine::ui::VBox* _prompt_list = nullptr;
    Card* _task_card = nullptr;
    engine::ui::VBox* _task_box = nullptr;
    engine::ui::PanelContainer* _clock_panel = nullptr;
    engine::ui::RichText* _clock_text = nullptr;
    engine::ui::PanelContainer* _bars_panel = nullptr;
    engine::ui::ProgressBar* _health_bar = nullptr;
    engine::ui::ProgressBar* _fatigue_bar = nullptr;
    engine::ui::Label* _held_label = nullptr;
    engine::ui::RichText* _caption = nullptr;
    engine::ui::HBox* _hotbar = nullptr;
    engine::ui::PanelContainer* _inv_panel = nullptr;
    engine::ui::HBox* _inv_row = nullptr;
    engine::ui::PanelContainer* _click_notice = nullptr;
    engine::ui::ProgressBar* _kick_bar = nullptr;
    engine::ui::Label* _drive_status = nullptr;
    engine::ui::PanelContainer* _help_panel = nullptr;
    engine::ui::Control* _death = nullptr;
    engine::ui::Label* _death_reason = nullptr;
    engine::ui::Label* _death_joke = nullptr;

    // Subtitle state.
    std::deque<SubtitleLine> _queue;
    std::optional<SubtitleLine> _current;
    std::string _last_drawn;  // the panel keeps the last text while fading out
    double _sub_alpha = 0;
    double _type_acc = 0;
    double _last_tick = -1e9;
    SubtitleWidth _sub_width;
    // Messages.
    std::vector<Toast> _toast_list;
    std::vector<Bubble> _bubbles;
    double _hint_t = 0, _hint_a = 0;
    double _red = 0, _red_hold = 0, _fire = 0;
    // Overlay.
    bool _charging = false;
    bool _inv_open = false;
    int _drag_from = -1;
    double _task_countdown = 0;
    double _caption_countdown = 0;
    std::string _last_rows;
    std::string _caption_drawn;
    std::vector<PromptEntry> _prompts_shown;
    std::vector<std::pair<std::string, std::string>> _controls;
};

}  // namespace game
