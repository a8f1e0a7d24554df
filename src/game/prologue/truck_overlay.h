#pragma once
// The truck's two lines at the top left of the screen, on the HUD's layer order (5): the
// radio indicator and the broadcast ticker, shown from the engine's start to its stop. Shows
// what `TruckSystems` holds; keeps nothing of its own.
#include "engine/ui/ui_system.h"

namespace engine::ui {
class Label;
}

namespace game {

class TruckSystems;

class TruckOverlay : public engine::ui::UiLayer {
public:
    static constexpr int LAYER = 5;

    TruckOverlay(engine::ui::UiSystem& ui, const TruckSystems& systems);
    void frame_update(double dt) override;

private:
    const TruckSystems& _systems;
    engine::ui::Label* _indicator = nullptr;
    engine::ui::Label* _ticker = nullptr;
};

}  // namespace game
