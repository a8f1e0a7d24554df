#pragma once
#include <array>
#include <string>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/ui/ui_system.h"
#include "game/ui/modal_layer.h"
#include "game/ui/net_ui.h"

namespace engine::ui {
class Button;
}

namespace game {

// The emote wheel of a network game (layer 6): B opens a ring of the twelve emotes round the
// centre of the screen; a click or the entry's number key plays it on this player here and
// on every peer. Keeps running while paused; one per load of the main scene.
class EmoteWheel : public engine::ui::UiLayer, public ModalLayer {
public:
    static constexpr int LAYER = 6;
    // The keys by physical position, in the emote list's order, and their captions.
    static constexpr std::array<const char*, 12> KEYS = {"Digit1", "Digit2", "Digit3", "Digit4",
                                                         "Digit5", "Digit6", "Digit7", "Digit8",
                                                         "Digit9", "Digit0", "Minus",  "Equal"};
    static constexpr std::array<const char*, 12> CAPTIONS = {"1", "2", "3", "4", "5", "6",
                                                             "7", "8", "9", "0", "-", "="};

    explicit EmoteWheel(const OverlayDeps& deps);

    bool key_hook(const engine::InputEvent& ev) override;

    // Refused unless playing a network game with nobody typing and the inventory closed.
    bool open();
    void close();
    void toggle();
    void choose(const std::string& id);
    bool is_open() const { return _opened; }
    bool holds_screen() const override { return _opened; }
    const std::string& last_chosen() const { return _last; }
    // Entry i's button centre from the centre of the screen, for n entries.
    static glm::vec2 button_offset(size_t i, size_t n);
    // The "ui.emotes" dump: "open", "last".
    engine::json dump() const;

private:
    OverlayDeps _d;
    bool _opened = false;
    std::string _last;
};

}  // namespace game
