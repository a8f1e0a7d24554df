/*
 * Answers the day rules' questions by looking things up afresh on each call, through three routes:
 * named entries in the game's world map, typed services held in slots, and the Main object.
 * Nothing found is cached here, so an answer reflects the moment of the call. Queries turn a
 * missing source into an empty optional, null, false or an empty list, while customer commands
 * without a customer do nothing. Speech and hints fall back to the game's own message calls when
 * no HUD is found.
 */
#include "game/main/main_day_world.h"

#include "engine/scene/node3d.h"
#include "game/core/game.h"
#include "game/core/services.h"
#include "game/core/settings.h"
#include "game/core/sinks.h"
#include "game/game/report.h"
#include "game/main/main_scene.h"
#include "game/npc/customer.h"
#include "game/objects/fixtures.h"
#include "game/objects/hook.h"
#include "game/objects/tv_mount.h"
#include "game/prologue/prologue.h"
#include "game/props/prop.h"
#include "game/systems/fire_system.h"
#include "game/systems/paint_system.h"
#include "game/systems/water_system.h"
#include "game/ui/hud.h"

namespace game {

namespace {
// Uses find because the game is const here and a query must not add keys to the map. An absent key
// yields a default Var, which callers then put through the same typed conversion as a stored one.
Var world_key(const Game& g, const std::string& key) {
    auto it = g.world.find(key);
    return it == g.world.end() ? Var() : it->second;
}
}  // namespace

std::vector<PropView> MainDayWorld::props() const {
    std::vector<PropView> out;
    for (const PropRef& ref : _s.game.live_props()) {
        Prop* p = ref.as<Prop>();
        // Removed props can still turn up in the live list, so the flag is tested as well as the
        // pointer.
        if (!p || p->removed) continue;
        PropView v;
        v.object = ObjRef(p);
        v.id = p->def().id;
        v.kind = p->def().kind;
        v.task = p->def().task;
        v.target = p->def().target;
        v.pos = p->pos();
        v.broken = p->broken;
        v.charred = p->charred;
        // The prop's own up axis against the world's: 1 standing, 0 on its side.
        v.upright = glm::normalize(glm::vec3(p->global_transform()[1])).y;
        // Props whose state has no "tear" entry count as 0.
        v.tear = int(engine::js::integer(p->state, "tear", 0));
        out.push_back(std::move(v));
    }
    return out;
}

// Keeps one entry per object in "hooks", in the same order, so an index here matches the index
// there. An object that is not a Hook gets a null reference instead of being skipped, which would
// shift later entries.
std::vector<ObjRef> MainDayWorld::hook_paintings() const {
    std::vector<ObjRef> out;
    for (engine::Object* obj : world_key(_s.game, "hooks").as_objects()) {
        auto* hook = dynamic_cast<Hook*>(obj);
        out.emplace_back(hook ? hook->painting() : nullptr);
    }
    return out;
}

// An empty optional means there is no mount. A filled one only proves the mount exists, since the
// reference from tv() is passed on without a check.
std::optional<ObjRef> MainDayWorld::tv_mount() const {
    auto* mount = world_key(_s.game, "tvMount").as<TVMount>();
    if (!mount) return std::nullopt;
    return ObjRef(mount->tv());
}

std::optional<CarpetView> MainDayWorld::carpet() const {
    auto* carpet = world_key(_s.game, "carpet").as<FloorBurnable>();
    if (!carpet) return std::nullopt;
    return CarpetView{carpet->center(), carpet->is_charred()};
}

std::optional<int> MainDayWorld::fridge_beers() const {
    auto* fridge = world_key(_s.game, "fridge").as<Fridge>();
    if (!fridge) return std::nullopt;
    return fridge->beers_inside();
}

// An empty optional means no paint system is present, which callers can tell apart from a real
// coverage of 0.
std::optional<double> MainDayWorld::paint_coverage(const std::string& color) const {
    auto* paint = _s.game.get<PaintSystem>(Slot::paint);
    if (!paint) return std::nullopt;
    return paint->coverage(color);
}

std::optional<double> MainDayWorld::wrong_coverage(const std::string& color) const {
    auto* paint = _s.game.get<PaintSystem>(Slot::paint);
    if (!paint) return std::nullopt;
    return paint->wrong_coverage(color);
}

std::optional<FireView> MainDayWorld::fire() const {
    auto* fire = _s.game.get<FireSystem>(Slot::fire);
    if (!fire) return std::nullopt;
    return FireView{fire->total(), fire->burnt_count()};
}

// Water comes from Main, not from a service slot as paint and fire do.
std::optional<double> MainDayWorld::water_area() const {
    if (WaterSystem* water = _main.water()) return water->total_area();
    return std::nullopt;
}

engine::Object* MainDayWorld::apt_door() const {
    return world_key(_s.game, "aptDoor").as_object();
}

// A missing door also gives false, so apt_door() is needed to tell an intact door from none.
bool MainDayWorld::apt_door_broken() const {
    auto* door = world_key(_s.game, "aptDoor").as<Door>();
    return door && door->broken;
}

std::vector<DoorView> MainDayWorld::doors() const {
    std::vector<DoorView> out;
    for (engine::Object* obj : world_key(_s.game, "doors").as_objects()) {
        DoorView v;
        v.door = obj;
        // Objects that are not a Door, or have no pivot node, still get an entry; their pivot
        // keeps DoorView's initial value.
        if (auto* door = dynamic_cast<Door*>(obj); door && door->pivot)
            v.pivot = door->pivot->global_position();
        out.push_back(v);
    }
    return out;
}

void MainDayWorld::customer_spawn(const glm::vec3& pos, double yaw) {
    if (auto* c = _s.game.get<Customer>(Slot::customer)) c->spawn(pos, yaw);
}

void MainDayWorld::customer_walk(std::vector<CustomerWaypoint> stops, double height) {
    if (auto* c = _s.game.get<Customer>(Slot::customer)) c->walk(std::move(stops), float(height));
}

void MainDayWorld::customer_set_mood(const std::string& mood) {
    if (auto* c = _s.game.get<Customer>(Slot::customer)) c->set_mood(mood);
}

void MainDayWorld::customer_face(const glm::vec2& point) {
    if (auto* c = _s.game.get<Customer>(Slot::customer)) c->face = point;
}

bool MainDayWorld::has_hud() const {
    return _s.game.get<HudSink>(Slot::hud) != nullptr;
}

// Without a HUD the speaker is folded into the text: speaker "Ann" and text "Hi" become "Ann: Hi",
// and an empty speaker leaves just "Hi". The duration is dropped on that path.
void MainDayWorld::hud_say(const std::string& text, const std::string& speaker, double dur) {
    if (auto* hud = _s.game.get<HudSink>(Slot::hud))
        hud->say(text, speaker, dur);
    else
        _s.game.say(speaker.empty() ? text : speaker + ": " + text);
}

void MainDayWorld::hud_toast(const std::string& text, const std::string& kind) {
    _s.game.toast(text, kind);
}

void MainDayWorld::hud_hint(const std::string& text, double dur) {
    // Hints go through the concrete HUD type, whereas speech needs only the HudSink interface from
    // the same slot.
    if (auto* hud = _s.game.get<HUD>(Slot::hud))
        hud->hint(text, dur);
    else
        _s.game.toast(text, "info");
}

bool MainDayWorld::mobile() const {
    return _s.settings.is_mobile_mode();
}

void MainDayWorld::end_day(const RoundReport& report) {
    _main.end(report);
}

bool MainDayWorld::prologue_exists() const {
    return _s.game.get<Prologue>(Slot::prologue) != nullptr;
}

bool MainDayWorld::prologue_active() const {
    const Prologue* p = _s.game.get<Prologue>(Slot::prologue);
    return p && p->active;
}

engine::json MainDayWorld::prologue_result() const {
    const Prologue* p = _s.game.get<Prologue>(Slot::prologue);
    // The fallback is a default json value here, but an empty array in prologue_eval_lines, so
    // that callers expecting a list of lines can still loop over it.
    return p ? p->result_json() : engine::json();
}

engine::json MainDayWorld::prologue_eval_lines() const {
    const Prologue* p = _s.game.get<Prologue>(Slot::prologue);
    return p ? p->eval_lines() : engine::json::array();
}

}  // namespace game
