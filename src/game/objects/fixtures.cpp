#include "game/objects/fixtures.h"

#include <array>

#include "engine/scene/node3d.h"
#include "game/core/u.h"
#include "game/game.h"
#include "game/objects/locked_door.h"
#include "game/objects/railing.h"
#include "game/objects/sash_window.h"
#include "game/world/elevator.h"

namespace game {

void FxButton::_init_fixture() { _mesh = dynamic_cast<engine::Node3D*>(N("mesh")); }

std::vector<PromptEntry> FxButton::get_prompt() {
    std::string text = prompt ? prompt() : std::string();
    if (text.empty()) return {};
    return {P("E", text)};
}

bool FxButton::interact(const std::string& kind) {
    if (kind != "use") return false;
    snd("click", {{"pos", U::to_json(wpos(_mesh))}});
    if (_mesh && !_pushed && _env.game) {
        // Pushed in along its facing (its local +z) for a moment.
        _pushed = true;
        glm::vec3 rest = _mesh->position();
        glm::vec3 facing = glm::vec3(_mesh->transform()[2]);
        if (glm::length(facing) > 0) facing = glm::normalize(facing);
        _mesh->set_position(rest - facing * PUSH_DEPTH);
        engine::WeakRef<engine::Node3D> mesh(_mesh);
        _env.game->after(this, PUSH_TIME, [this, mesh, rest] {
            if (auto* m = mesh.get()) m->set_position(rest);
            _pushed = false;
        });
    }
    if (on_press) on_press();
    return true;
}

void Fridge::link(Game& game) {
    std::string ref = engine::js::str(engine::js::obj(d, "door"), "ref");
    door = ref.empty() ? nullptr : game.fixture(ref);
}

namespace {
constexpr std::array<const char*, 19> CLASSES = {
    "WallPanel", "Toaster",  "Fridge",      "Stove",     "SmokeDetector", "Faucet",   "Toilet",
    "Elevator",  "Door",     "LockedDoor",  "SashWindow", "Railing",      "Button",   "CeilingLamp",
    "Mailboxes", "TrashBin", "Mirror",      "Hook",      "TVMount"};
}  // namespace

bool is_fixture_class(const std::string& cls) {
    for (const char* c : CLASSES)
        if (cls == c) return true;
    return false;
}

std::unique_ptr<Fixture> make_fixture(const std::string& cls) {
    if (cls == "Button") return std::make_unique<FxButton>();
    if (cls == "Door") return std::make_unique<Door>();
    if (cls == "LockedDoor") return std::make_unique<LockedDoor>();
    if (cls == "SashWindow") return std::make_unique<SashWindow>();
    if (cls == "Railing") return std::make_unique<Railing>();
    if (cls == "Elevator") return std::make_unique<Elevator>();
    if (cls == "Fridge") return std::make_unique<Fridge>();
    if (is_fixture_class(cls)) return std::make_unique<PlainFixture>(cls);
    return nullptr;
}

}  // namespace game
