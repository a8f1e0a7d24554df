#include "game/props/item_hooks.h"

#include "engine/core/log.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/props/items/items_impl.h"
#include "game/props/prop.h"

namespace game {

using engine::json;
namespace js = engine::js;

namespace {

// What an item without a family does: nothing of its own (a constant, like the families).
const ItemBehaviour& plain() {
    static const ItemBehaviour behaviour;
    return behaviour;
}

// The family of a definition; the plain behaviour without one, or for a family that does
// not exist (`check_defs` names those when the file is read).
const ItemBehaviour& family(const ItemDef& def) {
    if (def.behaviour.empty()) return plain();
    const ItemBehaviour* b = find_behaviour(def.behaviour);
    return b ? *b : plain();
}

// A key of the state with the type of its initial value (numbers of any kind count as
// numbers; a null initial value also takes a text, as the roller's colour).
bool same_type(const json& have, const json& initial) {
    if (initial.is_null()) return have.is_null() || have.is_string();
    if (initial.is_number()) return have.is_number();
    return have.type() == initial.type();
}

}  // namespace

// The keys follow what the item is: its tool, its drink, a painting's hook; the family adds
// its own.
json ItemHooks::init_state(const ItemDef& def) {
    json state = json::object();
    if (def.tool == ItemTool::paint) state = {{"color", nullptr}, {"amount", 0}};
    if (def.tool == ItemTool::spray) state = {{"charge", 1.0}};
    if (def.is_drink()) state = {{"opened", false}, {"sips", 0}};
    if (def.kind == "painting") state = {{"hook", -1}};
    family(def).init_state(def, state);
    return state;
}

json ItemHooks::clean_state(const ItemDef& def, const json& state) {
    json out = state.is_object() ? state : json::object();
    if (!state.is_object() && !state.is_null())
        log_warn("items", "'%s': a state that is no record; starting over", def.id.c_str());
    const json initial = init_state(def);
    for (auto it = initial.begin(); it != initial.end(); ++it) {
        auto have = out.find(it.key());
        if (have == out.end()) {
            out[it.key()] = it.value();
        } else if (!same_type(*have, it.value())) {
            log_warn("items", "'%s': state key '%s' of the wrong type; using its initial value",
                     def.id.c_str(), it.key().c_str());
            *have = it.value();
        }
    }
    family(def).drop_bad_keys(def, out);
    return out;
}

std::string ItemHooks::t(const Prop& p, const std::string& key, const json& vars) {
    return p.env().game.t(key, vars);
}

std::string ItemHooks::item_name(const Prop& p) {
    return item_name(p.env().game, ItemView{p.def(), p.state});
}

std::string ItemHooks::item_name(const Game& game, const ItemView& item) {
    const ItemDef& d = item.def;
    if (d.name_key) return game.t(*d.name_key);
    if (auto name = family(d).name(game, item)) return *name;
    if (d.names) {
        const bool ru = !game.i18n() || game.i18n()->lang() == "ru";
        return ru ? d.names->ru : d.names->en;
    }
    return game.t("items." + d.id);
}

void ItemHooks::on_spawn(Prop& p) {
    family(p.def()).on_spawn(p);
}

void ItemHooks::update(Prop& p, double step) {
    family(p.def()).update(p, step);
}

std::vector<PromptEntry> ItemHooks::get_prompt(Prop& p) {
    return family(p.def()).get_prompt(p);
}

bool ItemHooks::interact(Prop& p, const std::string& kind) {
    return family(p.def()).interact(p, kind);
}

bool ItemHooks::is_owner_action(const Prop& p, const std::string& kind) {
    return family(p.def()).is_owner_action(p, kind);
}

void ItemHooks::on_impact(Prop& p, double dv) {
    family(p.def()).on_impact(p, dv);
}

std::optional<bool> ItemHooks::on_damage(Prop& p, double amount, std::optional<glm::vec3>,
                                         const std::string& kind) {
    return family(p.def()).on_damage(p, amount, kind);
}

// The effects the definition lists, then the family's own.
void ItemHooks::on_break(Prop& p, std::optional<glm::vec3>, const std::string&) {
    const ItemBreakFx& fx = p.def().break_fx;
    const glm::vec3 pos = p.pos();
    FX* effects = items::fx(p);
    if (effects)
        for (const ItemBreakFx::Debris& d : fx.debris) effects->debris(pos, d.n, d.color);
    if (fx.sparks > 0) {
        if (effects) effects->sparks(pos, fx.sparks);
        items::sound(p, "spark", {{"pos", items::at(pos)}});
    }
    if (fx.splash > 0 && effects) effects->splash(pos, fx.splash);
    if (!fx.toast.empty()) p.env().game.toast(t(p, fx.toast), "bad");
    family(p.def()).on_break(p);
}

void ItemHooks::on_remove(Prop& p) {
    family(p.def()).on_remove(p);
}

bool ItemHooks::on_place(Prop& p) {
    return family(p.def()).on_place(p);
}

void ItemHooks::net_refresh(Prop& p, const json& old) {
    family(p.def()).net_refresh(p, old);
}

std::vector<std::string> ItemHooks::check_def(const ItemDef& def) {
    if (def.behaviour.empty()) return {};
    const ItemBehaviour* b = find_behaviour(def.behaviour);
    if (!b) return {"no behaviour family '" + def.behaviour + "'"};
    return b->missing_data(def);
}

void ItemHooks::check_defs(const ItemDefsStore& store) {
    for (const auto& [id, def] : store.defs) {
        if (!def) continue;
        for (const std::string& fault : check_def(*def))
            log_warn("items", "%s: '%s': %s", ItemDefs::PATH, id.c_str(), fault.c_str());
    }
}

}  // namespace game
