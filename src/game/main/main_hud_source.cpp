/*
 * Answers the HUD's questions by looking up the player, inventory, day rules or prologue in the
 * hub's registry on each call, so no pointer is kept between calls. When a lookup yields null, a
 * getter returns a neutral value and a setter does nothing, so the HUD can ask before those
 * objects exist. Item questions go to the definition table instead, and pointer and key state to
 * the app and input services.
 */
#include "game/main/main_hud_source.h"

#include "engine/core/app.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/inp.h"
#include "game/core/item_defs.h"
#include "game/core/paint_colors.h"
#include "game/core/services.h"
#include "game/game/game_manager.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/prologue/prologue.h"

namespace game {

namespace {
Player* player_of(const Services& s) {
    return s.game.get<Player>(Slot::player);
}
Inventory* inventory_of(const Services& s) {
    return s.game.get<Inventory>(Slot::inventory);
}
GameManager* rules_of(const Services& s) {
    return s.game.get<GameManager>(Slot::game);
}
}  // namespace

bool MainHudSource::has_player() const {
    return player_of(_s) != nullptr;
}

std::vector<PromptEntry> MainHudSource::prompts() const {
    Player* p = player_of(_s);
    return p ? p->prompts() : std::vector<PromptEntry>{};
}

// With no player this reads 100 while fatigue() reads 0, so nobody appears hurt or tired.
double MainHudSource::health() const {
    Player* p = player_of(_s);
    return p ? p->health : 100.0;
}

double MainHudSource::fatigue() const {
    Player* p = player_of(_s);
    return p ? p->fatigue : 0.0;
}

// Without a player the answer is -1, which stays distinct from a charge of 0.
double MainHudSource::kick_charge() const {
    Player* p = player_of(_s);
    return p ? p->kick_charge() : -1.0;
}

bool MainHudSource::has_target() const {
    Player* p = player_of(_s);
    return p && p->target.has_value();
}

bool MainHudSource::is_dead() const {
    Player* p = player_of(_s);
    return p && p->dead;
}

// No player or empty hands give nullopt, whereas a carried prop without an item definition still
// gives its name, with a mass of 0.
std::optional<std::pair<std::string, double>> MainHudSource::held() const {
    Player* p = player_of(_s);
    CarryProp* c = p ? p->held() : nullptr;
    if (!c) return std::nullopt;
    const ItemDef* def = c->carry_def();
    return std::make_pair(c->display_name(), def ? double(def->mass) : 0.0);
}

bool MainHudSource::day_started() const {
    GameManager* m = rules_of(_s);
    return m && m->started();
}

double MainHudSource::deadline() const {
    GameManager* m = rules_of(_s);
    return m ? m->deadline() : 0.0;
}

std::vector<HudTaskRow> MainHudSource::task_view() {
    GameManager* m = rules_of(_s);
    if (!m) return {};
    std::vector<HudTaskRow> rows;
    // The braces fill HudTaskRow by position, so a change in the order of its fields needs the
    // same change here.
    for (const TaskRow& r : m->task_view())
        rows.push_back({r.id, r.icon, r.text, r.prog, r.done, r.bad});
    return rows;
}

long long MainHudSource::estimate() const {
    GameManager* m = rules_of(_s);
    return m ? m->estimate() : 0;
}

std::string MainHudSource::color_hex(const std::string& color_id) const {
    return PaintColors::hex(color_id);
}

bool MainHudSource::has_inventory() const {
    return inventory_of(_s) != nullptr;
}

// Keeps positions: an empty slot becomes nullopt instead of being dropped, so an index here fits
// select_slot() and swap_slots(). Without an inventory the list itself is empty, which differs
// from a list of empty slots.
std::vector<std::optional<HudItem>> MainHudSource::slots() const {
    std::vector<std::optional<HudItem>> out;
    Inventory* inv = inventory_of(_s);
    if (!inv) return out;
    for (const ItemRecordRef& r : inv->slot_list()) {
        if (r)
            out.push_back(HudItem{r->def_id, r->state});
        else
            out.push_back(std::nullopt);
    }
    return out;
}

// Slot 0 is also the answer without an inventory; has_inventory() tells the two cases apart.
int MainHudSource::active_slot() const {
    Inventory* inv = inventory_of(_s);
    return inv ? inv->active : 0;
}

void MainHudSource::select_slot(int i) {
    if (Inventory* inv = inventory_of(_s)) inv->select(i);
}

void MainHudSource::swap_slots(int a, int b) {
    if (Inventory* inv = inventory_of(_s)) inv->swap(a, b);
}

std::string MainHudSource::item_icon(const HudItem& item) const {
    ItemDefRef def = ItemDefs::get_def(_s.defs, _s.app.files(), item.def_id);
    return def ? def->icon : "❔";
}

// An unknown id is shown as it is. For a known one the definition's own name_key wins, else the
// key is built from the id: "hammer" without a name_key looks up "items.hammer".
std::string MainHudSource::item_name(const HudItem& item) const {
    ItemDefRef def = ItemDefs::get_def(_s.defs, _s.app.files(), item.def_id);
    if (!def) return item.def_id;
    return _s.i18n.ts(def->name_key.value_or("items." + item.def_id));
}

bool MainHudSource::has_item_def(const HudItem& item) const {
    return ItemDefs::get_def(_s.defs, _s.app.files(), item.def_id) != nullptr;
}

std::shared_ptr<const ItemDef> MainHudSource::item_def(const HudItem& item) const {
    return ItemDefs::get_def(_s.defs, _s.app.files(), item.def_id);
}

bool MainHudSource::mouse_captured() const {
    return _s.app.is_mouse_captured();
}

void MainHudSource::set_mouse_captured(bool on) {
    _s.app.set_mouse_captured(on);
}

void MainHudSource::clear_input() {
    _s.inp.clear();
}

bool MainHudSource::space_pressed() const {
    return _s.inp.was_pressed("Space");
}

bool MainHudSource::is_driving() const {
    const Player* p = _s.game.get<Player>(Slot::player);
    return p && p->driving;
}

bool MainHudSource::prologue_active() const {
    const Prologue* p = _s.game.get<Prologue>(Slot::prologue);
    return p && p->active;
}

// Asks the prologue for its text whether or not it is active; prologue_active() is the separate
// test for that.
std::string MainHudSource::prologue_hud_text() const {
    const Prologue* p = _s.game.get<Prologue>(Slot::prologue);
    return p ? p->hud_text() : std::string();
}

}  // namespace game
