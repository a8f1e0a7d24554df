#include "game/objects/fixtures.h"

#include <array>

#include "engine/scene/node3d.h"
#include "game/core/u.h"
#include "game/game.h"
#include "game/objects/ceiling_lamp.h"
#include "game/objects/hook.h"
#include "game/objects/mailboxes.h"
#include "game/objects/mirror.h"
#include "game/objects/trash_bin.h"
#include "game/objects/tv_mount.h"
#include "game/objects/wall_panel.h"
#include "game/world/elevator.h"

namespace game {

void Door::_init_fixture() {
    namespace js = engine::js;
    const engine::json& o = js::obj(d, "o");
    _max = js::numf(o, "max", 1.6f);
    _yaw = js::numf(o, "yaw", 0.0f);
    _dir = js::numf(o, "dir", 1.0f) < 0 ? -1.0f : 1.0f;
    angle = js::numf(d, "angle", 0.0f);
    target = js::numf(d, "target", angle);
    hp = js::numf(d, "hp", 1.0f);
    broken = js::boolean(d, "broken", false);
    pivot = dynamic_cast<engine::Node3D*>(N("pivot"));
    leaf = N("leaf");
    body_ref = js::get(d, "body");
    if (pivot) pivot->set_rotation_euler({0.0f, _yaw + angle * _dir, 0.0f});
}

std::vector<PromptEntry> Door::get_prompt() {
    if (broken) return {};
    if (custom_prompt) return custom_prompt();
    return {P("E", t(is_open() ? "prompt.close" : "prompt.open"))};
}

bool Door::interact(const std::string& kind) {
    if (kind != "use" || broken) return false;
    target = is_open() ? 0.0f : _max;
    if (is_open()) {
        snd("creak", {{"pos", U::to_json(wpos(pivot))}, {"dur", 0.7}});
        if (on_open) on_open();
    } else {
        _closing = true;
    }
    return true;
}

void Door::open() {
    if (!broken) target = _max;
}

void Door::update(double dt) {
    if (broken || !pivot) return;
    float before = angle;
    angle = float(U::damp(angle, target, 5.0, dt));
    if (std::abs(angle - before) > 0.00001f) {
        float yaw = _yaw + angle * _dir;
        pivot->set_rotation_euler({0.0f, yaw, 0.0f});
        if (turn_body) turn_body(yaw);
    }
    if (_closing && angle < 0.03f) {
        _closing = false;
        snd("doorClose", {{"pos", U::to_json(wpos(pivot))}});
    }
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
    if (cls == "CeilingLamp") return std::make_unique<CeilingLamp>();
    if (cls == "Mailboxes") return std::make_unique<Mailboxes>();
    if (cls == "TrashBin") return std::make_unique<TrashBin>();
    if (cls == "Mirror") return std::make_unique<Mirror>();
    if (cls == "Hook") return std::make_unique<Hook>();
    if (cls == "TVMount") return std::make_unique<TVMount>();
    if (cls == "WallPanel") return std::make_unique<WallPanel>();
    if (cls == "Door") return std::make_unique<Door>();
    if (cls == "Elevator") return std::make_unique<Elevator>();
    if (cls == "Fridge") return std::make_unique<Fridge>();
    if (is_fixture_class(cls)) return std::make_unique<PlainFixture>(cls);
    return nullptr;
}

}  // namespace game
