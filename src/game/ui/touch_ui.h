#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_event.h"
#include "engine/io/json.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {
class Label;
}

namespace game {

class Game;
class Inp;
class Settings;

// One circular touch button.
struct TouchButton {
    std::string id;
    std::string t;  // caption
    glm::vec2 c{0.0f};
    float r = 0.0f;
    std::string act;  // "tap", "hold", "mouse0", "mouse2", "toggle", "pause", "inv"
    std::string key;  // for "tap", "hold" and "toggle"
    std::string ctx;  // "walk", "drive", "any", "top"
};

// The touch controls (layer 6, "TouchUI"), made after the HUD in mobile mode: a floating stick
// on one side moves the player, a drag on the other turns the view, and fifteen buttons stand
// for keys and mouse buttons. They write only the input state, so nothing downstream knows
// they exist. Active while the game is played with a player and no menu; becoming inactive
// releases every button, the stick and every held key at once (the run and crouch toggles
// stay). Keeps running while paused. Positions are interface units (720 high in mobile mode).
class TouchUI : public engine::ui::UiLayer {
public:
    static constexpr int LAYER = 6;
    static constexpr float DEAD = 0.12f;      // the stick's dead zone, of its travel
    static constexpr float RUN_EDGE = 0.92f;  // stick travel from which a forward push runs
    static constexpr float LOOK_K = 1.6f;     // look-drag gain, times "touchSens"
    static constexpr int VIBRATE_MS = 25;

    // What the controls read and call; an unset function counts as false / does nothing.
    struct Deps {
        Settings& settings;
        Inp& inp;
        Game& game;
        std::function<bool()> has_player;
        std::function<bool()> is_driving;
        std::function<float()> kick_charge;  // below 0: no charge shown
        std::function<bool()> menu_visible;
        std::function<bool()> inv_open;
        std::function<void()> pause;
        std::function<void()> toggle_inventory;
    };
    TouchUI(engine::ui::UiSystem& ui, Deps deps);
    ~TouchUI() override;

    void enter_tree() override;
    void frame_update(double dt) override;

    // A touch event of the window (pixels). True when a button took it; a move or up of a
    // finger that is not down here is ignored.
    bool handle_touch(const engine::InputEvent& ev);

    // "s" 0.85, "m" 1, "l" 1.2; 1 for anything else.
    static float joy_scale(const std::string& size);
    // The fifteen buttons laid out on a screen of `v` units.
    static std::vector<TouchButton> layout_for(glm::vec2 v, float joy_scale, bool left_handed);
    // Whether the first shown button within 1.15 r of `p` exists; its index or -1.
    int button_at(glm::vec2 p) const;

    bool is_active() const;
    bool is_shown(const TouchButton& b) const;
    const std::vector<TouchButton>& buttons() const { return _buttons; }
    float base_radius() const { return _r; }
    glm::vec2 stick_vector() const { return _joy_vec; }
    int vibrations() const { return _vibrations; }  // requests made (no device here)
    engine::json to_json() const;                   // the "touch" dump section

private:
    class Pad;
    void _layout_if_needed();
    void _press(int index);
    void _release(int index);
    void _release_all();
    void _set_held(const std::string& key, bool on);
    glm::vec2 _screen() const;
    void _draw(engine::ui::Canvas& cv);
    void _update_captions();

    Deps _d;
    Pad* _pad = nullptr;
    std::vector<engine::ui::Label*> _captions;
    std::vector<TouchButton> _buttons;
    std::optional<glm::vec2> _v;  // the size of the last layout; unset: lay out again
    float _r = 44.0f;
    bool _left = false;
    std::map<int, int> _bound;  // finger -> button index
    std::optional<int> _joy_finger;
    glm::vec2 _joy_center{0.0f}, _joy_vec{0.0f};
    std::optional<int> _look_finger;
    glm::vec2 _look_last{0.0f};
    bool _run_toggle = false, _crouch_toggle = false;
    std::set<std::string> _held;  // keys the frame step holds
    bool _was_active = false;
    int _vibrations = 0;
};

}  // namespace game
