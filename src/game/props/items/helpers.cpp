/*
 * Gives the item families short ways to reach a prop's environment and to read its state flags.
 * Services that may be absent are checked here, so a family can ask for a sound without testing
 * for a player of sounds first. A flag missing from the state reads as false.
 */
#include <cstdio>

#include "engine/core/log.h"
#include "game/core/game.h"
#include "game/core/item_defs.h"
#include "game/core/sinks.h"
#include "game/player/inventory.h"
#include "game/props/item_hooks.h"
#include "game/props/items/items_impl.h"

namespace game::items {

using engine::json;
namespace js = engine::js;

json at(const glm::vec3& p) {
    return json::array({p.x, p.y, p.z});
}

void sound(const Prop& p, const std::string& name, json opts) {
    if (p.env().sound) p.env().sound->play(name, opts);
}

FX* fx(const Prop& p) {
    return p.env().fx;
}

bool is_on(const Prop& p) {
    return js::boolean(p.state, "on", false);
}

bool is_mounted(const Prop& p) {
    return js::boolean(p.state, "mounted", false);
}

// %g drops trailing zeros: a mass of 12.5 shows as "12.5" and 3.0 as "3".
PromptEntry take_prompt(Prop& p, const std::string& extra) {
    char mass[32];
    std::snprintf(mass, sizeof mass, "%g", double(p.def().mass));
    return ItemHooks::P("E", ItemHooks::t(p, "prompt.take") + ": " + ItemHooks::item_name(p) +
                                 extra + " · " + mass + " " + ItemHooks::t(p, "ui.kg"));
}

// The pointer is borrowed from the inventory's record, so use it at once and don't store it on a
// prop.
ItemRecord* active_paint_tool(const Prop& p) {
    PropEnv& env = p.env();
    auto* inv = env.game.get<Inventory>(Slot::inventory);
    if (!inv) return nullptr;
    ItemRecordRef item = inv->active_item();
    if (!item) return nullptr;
    ItemDefRef def = ItemDefs::get_def(env.defs, env.files, item->def_id);
    return def && def->tool == ItemTool::paint ? item.get() : nullptr;
}

// The caller works out `ok` beforehand; an absent key is left alone without a warning, whatever
// `ok` says.
void drop_unless(const ItemDef& def, json& state, const char* key, bool ok) {
    auto f = state.find(key);
    if (f == state.end() || ok) return;
    log_warn("items", "'%s': state key '%s' of the wrong type; dropped", def.id.c_str(), key);
    state.erase(f);
}

}  // namespace game::items
