#pragma once
// Helpers shared by the item families, and the families the registry lists.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/core/interact.h"
#include "game/props/items/item_behaviour.h"
#include "game/props/prop.h"

namespace game {

class FX;

namespace items {

engine::json at(const glm::vec3& p);
void sound(const Prop& p, const std::string& name, engine::json opts = engine::json::object());
FX* fx(const Prop& p);  // null: effects are skipped
bool is_on(const Prop& p);
bool is_mounted(const Prop& p);
// "prompt.take: <name> · <mass> ui.kg", with `extra` after the name.
PromptEntry take_prompt(Prop& p, const std::string& extra = {});
// The record in the active pocket when it is a paint tool, else null.
ItemRecord* active_paint_tool(const Prop& p);
// Drops `key` from the state when present and not `ok`, with a warning naming the item.
void drop_unless(const ItemDef& def, engine::json& state, const char* key, bool ok);

const ItemBehaviour& lamp_behaviour();
const ItemBehaviour& radio_behaviour();
const ItemBehaviour& tv_behaviour();
const ItemBehaviour& paint_bucket_behaviour();
const ItemBehaviour& roller_behaviour();
const ItemBehaviour& water_bucket_behaviour();
const ItemBehaviour& beer_behaviour();
const ItemBehaviour& box_behaviour();
const ItemBehaviour& toy_behaviour();
const ItemBehaviour& sofa_behaviour();
const ItemBehaviour& carpet_behaviour();
const ItemBehaviour& fish_behaviour();

// The prop's family state of type S, or null when it has none (or another).
template <class S>
S* state_of(const Prop& p) {
    return dynamic_cast<S*>(p.ext.get());
}

// The prop's family state of type S, made (in place of any other) when it has none.
template <class S>
S& make_state(Prop& p) {
    if (S* s = state_of<S>(p)) return *s;
    auto made = std::make_unique<S>();
    S& ref = *made;
    p.ext = std::move(made);
    return ref;
}

}  // namespace items
}  // namespace game
