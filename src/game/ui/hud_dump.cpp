// The HUD's part of the state dump ("ui.hud").
#include "game/ui/hud.h"

namespace game {

// Collects the HUD's present state into one JSON object through its own query methods, which read
// the built widgets, so the HUD must be built first; without a current subtitle that field is an
// empty string.
engine::json HUD::dump() const {
    return {{"death", death_shown()},
            {"task_card", task_card_shown()},
            {"bars", bars_shown()},
            {"inventory_open", inv_open()},
            {"help_open", help_open()},
            {"toasts", toast_texts()},
            {"subtitle", _current ? _current->text : std::string()},
            {"clock", clock_text()},
            {"caption", caption_text()},
            {"prompts", prompt_texts()},
            {"bubbles", bubble_list()},
            {"drive_status", drive_status_text()},
            {"click_notice", click_notice_shown()}};
}

}  // namespace game
