/*
 * Turns class names from the fixtures data into fixture objects. make_fixture compares the name
 * with one literal after another and returns a new object owned by the caller, while
 * is_fixture_class answers from the CLASSES list alone. The two are kept in step by hand: a new
 * kind needs both a list entry and a branch, or the functions disagree about it or it is built as
 * a PlainFixture.
 */
#include "game/objects/fixtures.h"

#include <array>

#include "engine/scene/node3d.h"
#include "game/core/game.h"
#include "game/core/u.h"
#include "game/objects/ceiling_lamp.h"
#include "game/objects/elevator.h"
#include "game/objects/hook.h"
#include "game/objects/locked_door.h"
#include "game/objects/mailboxes.h"
#include "game/objects/mirror.h"
#include "game/objects/railing.h"
#include "game/objects/sash_window.h"
#include "game/objects/trash_bin.h"
#include "game/objects/tv_mount.h"
#include "game/objects/wall_panel.h"

namespace game {

namespace {
// The size is written by hand and must match the names. With fewer names the remaining entries
// would be null, and comparing a std::string with a null pointer is undefined.
constexpr std::array<const char*, 19> CLASSES = {
    "WallPanel", "Toaster",  "Fridge",     "Stove",      "SmokeDetector", "Faucet", "Toilet",
    "Elevator",  "Door",     "LockedDoor", "SashWindow", "Railing",       "Button", "CeilingLamp",
    "Mailboxes", "TrashBin", "Mirror",     "Hook",       "TVMount"};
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
    if (cls == "LockedDoor") return std::make_unique<LockedDoor>();
    if (cls == "SashWindow") return std::make_unique<SashWindow>();
    if (cls == "Railing") return std::make_unique<Railing>();
    if (cls == "Elevator") return std::make_unique<Elevator>();
    if (cls == "Fridge") return std::make_unique<Fridge>();
    if (cls == "Toaster") return std::make_unique<Toaster>();
    if (cls == "Stove") return std::make_unique<Stove>();
    if (cls == "SmokeDetector") return std::make_unique<SmokeDetector>();
    if (cls == "Faucet") return std::make_unique<Faucet>();
    if (cls == "Toilet") return std::make_unique<Toilet>();
    // Only a listed name with no branch above gets here, and it becomes a PlainFixture that
    // carries the name. Matching is exact, so "toaster" is unknown and falls through to null.
    if (is_fixture_class(cls)) return std::make_unique<PlainFixture>(cls);
    return nullptr;
}

}  // namespace game
