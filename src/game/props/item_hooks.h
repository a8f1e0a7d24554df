#pragma once
// Per-item behaviour, switched on the item id in one static class. A prop calls these at
// fixed points of its life; an item without behaviour gets the plain answers given here.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/core/interact.h"
#include "game/item_defs.h"

namespace game {

class Prop;

class ItemHooks {
public:
    // The initial state of an item.
    static engine::json init_state(const ItemDef& def);
    // The item's name: its "name_key" text, else the text of "items." + id.
    static std::string item_name(const Prop& p);

    static void on_spawn(Prop& p);
    static void update(Prop& p, double step);
    // Empty: the prop's own prompt applies.
    static std::vector<PromptEntry> get_prompt(Prop& p);
    static bool interact(Prop& p, const std::string& kind);
    static void on_impact(Prop& p, double dv);
    // False: the item took the damage over; none: normal damage.
    static std::optional<bool> on_damage(Prop& p, double amount, std::optional<glm::vec3> dir,
                                         const std::string& kind);
    static void on_break(Prop& p, std::optional<glm::vec3> dir, const std::string& kind);
    static void on_remove(Prop& p);
    // True when putting down was taken over.
    static bool on_place(Prop& p);
};

}  // namespace game
