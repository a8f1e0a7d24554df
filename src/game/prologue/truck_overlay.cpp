/*
 * Copies the radio texts, their opacity and their visibility from `TruckSystems` into two labels
 * at each frame update, so a change there needs no call here. The constructor lays out the labels
 * and leaves the layer hidden until the first update.
 */
#include "game/prologue/truck_overlay.h"

#include "engine/ui/label.h"
#include "game/prologue/truck_systems.h"

namespace game {

using engine::ui::Label;

// `systems` is kept by reference and must outlive the overlay.
TruckOverlay::TruckOverlay(engine::ui::UiSystem& ui, const TruckSystems& systems)
    : engine::ui::UiLayer(ui, LAYER, "TruckOverlay"), _systems(systems) {
    set_pause_mode(engine::PauseMode::always);
    _indicator = make_child<Label>("", "RadioIndicator");
    _indicator->set_position({18, 14});
    _indicator->font_size = 18;
    _indicator->font_color = glm::vec4(1.0f, 0.98f, 0.94f, 1.0f);  // light over the road
    _indicator->outline_size = 3;
    _indicator->outline_color = {0, 0, 0, 0.85f};
    _ticker = make_child<Label>("", "RadioTicker");
    _ticker->set_position({18, 42});
    _ticker->set_size({520, 120});
    _ticker->autowrap = true;
    _ticker->font_size = 14;
    _ticker->font_color = glm::vec4(0.92f, 0.92f, 0.9f, 1.0f);
    _ticker->outline_size = 3;
    visible = false;
}

// It sets `visible` itself, so it has to run while the layer is hidden too, or the overlay could
// not come back.
void TruckOverlay::frame_update(double) {
    visible = _systems.overlay_shown;
    _indicator->set_text(_systems.indicator);
    _indicator->modulate.a = _systems.indicator_alpha;
    _ticker->set_text(_systems.ticker);
    _ticker->set_visible(_systems.ticker_shown);
}

}  // namespace game
