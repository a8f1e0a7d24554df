/*
 * Answers "use" on a button by counting the press, clicking, sinking the mesh until a timer
 * restores it, and then running the bound action.
 */
#include "game/objects/fx_button.h"

#include "engine/core/log.h"
#include "engine/scene/node3d.h"
#include "game/core/game.h"
#include "game/core/u.h"

namespace game {

void FxButton::_init_fixture() {
    _mesh = dynamic_cast<engine::Node3D*>(N("mesh"));
    if (!_mesh) log_warn("fixtures", "%s: the button has no mesh; it clicks in place", id.c_str());
}

std::vector<PromptEntry> FxButton::get_prompt() {
    std::string text = prompt ? prompt() : std::string();
    if (text.empty()) return {};
    return {P("E", text)};
}

bool FxButton::interact(const std::string& kind) {
    if (kind != "use") return false;
    ++_presses;
    snd("click", {{"pos", U::to_json(wpos(_mesh))}});
    // A press while the mesh is still in clicks and acts but does not move it again; otherwise the
    // sunken position would be taken for the rest position and the button would creep inward.
    if (_mesh && !_pushed && _env.game) {
        // Pushed in along its own -z (it faces +z) for a moment.
        _pushed = true;
        glm::vec3 rest = _mesh->position();
        glm::vec3 facing = glm::vec3(_mesh->transform()[2]);
        if (glm::length(facing) > 0) facing = glm::normalize(facing);
        _mesh->set_position(rest - facing * PUSH_DEPTH);
        // The mesh may be gone when the timer fires, so the callback holds it weakly.
        engine::WeakRef<engine::Node3D> mesh(_mesh);
        _env.game->after(this, PUSH_TIME, [this, mesh, rest] {
            if (auto* m = mesh.get()) m->set_position(rest);
            _pushed = false;
        });
    }
    if (on_press) on_press();
    return true;
}

}  // namespace game
