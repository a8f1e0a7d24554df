#pragma once
// On foot's screen layer (order 6, under the intro's and the fade): the status panel at the
// top left (the shop's list while a shop is open) and the siphon game's bar at the bottom.
// It shows what it is given and keeps nothing else.
#include <string>

#include "engine/ui/ui_system.h"

namespace engine::ui {
class Label;
class Panel;
class PanelContainer;
class RichText;
}  // namespace engine::ui

namespace game {

class ProFootLayer : public engine::ui::UiLayer {
public:
    static constexpr int LAYER = 6;
    explicit ProFootLayer(engine::ui::UiSystem& ui);

    void show_status(const std::string& markup);  // "" hides the panel
    // The siphon bar: its title and help lines, the marker `x` and the zone, all 0..1.
    void show_siphon(const std::string& title, const std::string& help, double x, double z0,
                     double w);
    void hide_siphon();
    const std::string& status() const { return _markup; }
    bool siphon_shown() const;

private:
    engine::ui::PanelContainer* _status = nullptr;
    engine::ui::RichText* _status_text = nullptr;
    engine::ui::Panel* _siphon = nullptr;
    engine::ui::Label* _title = nullptr;
    engine::ui::Label* _help = nullptr;
    engine::ui::Panel* _bar = nullptr;
    engine::ui::Panel* _zone = nullptr;
    engine::ui::Panel* _marker = nullptr;
    std::string _markup;
};

}  // namespace game
