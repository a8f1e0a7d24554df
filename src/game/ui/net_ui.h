#pragma once
#include <deque>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/ui/ui_system.h"
#include "game/ui/modal_layer.h"

namespace engine::ui {
class RichText;
class TextField;
class VBox;
}  // namespace engine::ui

namespace game {

class Game;
class Inp;
class MenuNet;
class UITheme;

// What the in-game overlays of a network game are given; all of it outlives them.
struct OverlayDeps {
    engine::ui::UiSystem& ui;
    UITheme& theme;
    Game& game;  // the state, the HUD's inventory panel and the menu through its registry
    Inp& inp;    // `typing` and the held keys
    MenuNet& net;
    std::function<void(bool)> capture_mouse;  // may be empty
};

// The chat overlay of a network game (layer 5): the room's chat and system lines at the
// bottom left, fading after a while, a field that T opens, and the room's players at the
// bottom right. Keeps running while paused; one per load of the main scene.
class NetUI : public engine::ui::UiLayer, public ModalLayer {
public:
    static constexpr int LAYER = 5;
    static constexpr size_t KEEP = 9;
    static constexpr double FADE = 14.0;  // seconds: a line's age when it has faded out

    explicit NetUI(const OverlayDeps& deps);

    void frame_update(double dt) override;
    bool key_hook(const engine::InputEvent& ev) override;

    // Refused unless playing a network game with nobody typing and the inventory closed.
    bool open_chat();
    void close_chat();
    bool is_open() const { return _open; }
    // The field is open.
    bool holds_screen() const override { return _open; }
    double line_opacity(size_t i) const;  // of the kept line i, oldest first
    size_t line_count() const { return _lines.size(); }
    // The "ui.chat" dump: "open", "lines" ({"text", "opacity"}), "players" (the list's lines).
    engine::json dump() const;

private:
    struct Line {
        std::string plain;
        engine::ui::RichText* label = nullptr;
        double age = 0.0;
    };
    void _submit();
    void _on_msg(const std::string& who, const std::string& text, glm::vec4 colour);
    void _render_list();

    OverlayDeps _d;
    bool _open = false;
    bool _eat_text = false;  // the T that opened the field is not typed into it
    std::deque<Line> _lines;
    std::vector<std::string> _list_plain;
    engine::ui::VBox* _log = nullptr;
    engine::ui::TextField* _field = nullptr;
    engine::ui::RichText* _list = nullptr;
};

}  // namespace game
