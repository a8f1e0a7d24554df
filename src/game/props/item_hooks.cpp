#include "game/props/item_hooks.h"

#include "game/core/i18n.h"
#include "game/game.h"
#include "game/prop.h"

namespace game {

engine::json ItemHooks::init_state(const ItemDef& def) {
    using engine::json;
    const std::string& id = def.id;
    if (id == "lamp" || id == "radio") return {{"on", false}};
    if (id == "tv") return {{"on", false}, {"mounted", false}};
    if (id == "roller") return {{"color", nullptr}, {"amount", 0}};
    if (id == "extinguisher") return {{"charge", 1.0}};
    if (id == "beer") return {{"opened", false}, {"sips", 0}};
    if (id == "bucket") return {{"full", true}};
    if (id == "painting_bears" || id == "painting_herring") return {{"hook", -1}};
    if (id.rfind("box_", 0) == 0 && def.kind == "box") return {{"damaged", false}};
    // The paint buckets take their colours from the order at creation.
    return json::object();
}

std::string ItemHooks::item_name(const Prop& p) {
    const ItemDef& d = p.def();
    const std::string key = d.name_key ? *d.name_key : "items." + d.id;
    return p.env().game.t(key);
}

void ItemHooks::on_spawn(Prop&) {}
void ItemHooks::update(Prop&, double) {}
std::vector<PromptEntry> ItemHooks::get_prompt(Prop&) { return {}; }
bool ItemHooks::interact(Prop&, const std::string&) { return false; }
void ItemHooks::on_impact(Prop&, double) {}
std::optional<bool> ItemHooks::on_damage(Prop&, double, std::optional<glm::vec3>, const std::string&) {
    return std::nullopt;
}
void ItemHooks::on_break(Prop&, std::optional<glm::vec3>, const std::string&) {}
void ItemHooks::on_remove(Prop&) {}
bool ItemHooks::on_place(Prop&) { return false; }

}  // namespace game
