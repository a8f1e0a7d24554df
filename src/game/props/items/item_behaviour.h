#pragma once
// The behaviour of one family of items, and the state a family keeps on a prop.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/core/interact.h"

namespace game {

class Game;
class Prop;
struct ItemDef;
struct ItemView;

// What a family attaches to a prop (`ext` of `Prop`): each family derives its own record.
class ItemBehaviourState {
public:
    virtual ~ItemBehaviourState() = default;
};

// One family of items (the lamp, the TV, the boxes, ...): `ItemHooks` calls it for every prop
// whose definition names it. A family is stateless; everything it keeps per prop lives in
// the prop's `ext`. Each hook's default is the plain item's answer, so a family overrides
// only what its items do.
class ItemBehaviour {
public:
    virtual ~ItemBehaviour() = default;

    // Keys the family adds to the item's initial state.
    virtual void init_state(const ItemDef& /*def*/, engine::json& /*state*/) const {}
    // Keys that start absent but have a type when present: wrong ones are dropped.
    virtual void drop_bad_keys(const ItemDef& /*def*/, engine::json& /*state*/) const {}
    // The family's name for the item; none: the plain naming rule.
    virtual std::optional<std::string> name(const Game& /*game*/, const ItemView& /*item*/) const {
        return std::nullopt;
    }

    virtual void on_spawn(Prop& /*p*/) const {}
    virtual void update(Prop& /*p*/, double /*step*/) const {}
    virtual std::vector<PromptEntry> get_prompt(Prop& /*p*/) const { return {}; }
    virtual bool interact(Prop& /*p*/, const std::string& /*kind*/) const { return false; }
    virtual bool is_owner_action(const Prop& /*p*/, const std::string& /*kind*/) const {
        return false;
    }
    virtual void on_impact(Prop& /*p*/, double /*dv*/) const {}
    virtual std::optional<bool> on_damage(Prop& /*p*/, double /*amount*/,
                                          const std::string& /*kind*/) const {
        return std::nullopt;
    }
    virtual void on_break(Prop& /*p*/) const {}
    virtual void on_remove(Prop& /*p*/) const {}
    virtual bool on_place(Prop& /*p*/) const { return false; }
    virtual void net_refresh(Prop& /*p*/, const engine::json& /*old_state*/) const {}

    // The keys of a definition the family needs that are missing, one line each.
    virtual std::vector<std::string> missing_data(const ItemDef& /*def*/) const { return {}; }
};

// The family of that key ("lamp", "tv", ...), or null when there is none.
const ItemBehaviour* find_behaviour(std::string_view family);

}  // namespace game
