#pragma once
// Per-item behaviour behind one static class (props are never subclassed per item). A prop
// calls these at fixed points of its life; each call goes to the behaviour family its
// definition names ("behaviour": "lamp", see props/items/), and an item without a family gets
// the plain answers. What a family attaches to a prop lives in the prop's `ext`, as that
// family's state (props/items/item_states.h). The facts of an item (a tool, a drink, a box's
// room, a toy's squeak) are keys of its definition, not of this code.
//
// Item state records (`state` of a prop or a pocket record) come from spawn lists, pockets and
// the network: every reader here takes a missing key, or a key of the wrong type, as its
// initial value; keys it does not know are kept and ignored.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/core/interact.h"
#include "game/core/item_defs.h"

namespace game {

class Game;
class Prop;

// An item outside the world (a pocket slot) as the HUD names it.
struct ItemView {
    const ItemDef& def;
    const engine::json& state;
};

class ItemHooks {
public:
    // Impact speed changes (m/s) past which an item reacts.
    static constexpr double BOX_DAMAGE_DV = 8.5;
    static constexpr double BUCKET_SPILL_DV = 6.5;
    static constexpr double ROLLER_STROKE_COST = 0.008;  // paint taken by one stroke
    static constexpr double SPILL_WATER = 30.0;          // water volume a spilt bucket adds
    static constexpr double TV_FRAME = 1.0 / 12.0;       // seconds between two TV pictures
    static constexpr double TV_SMOKE_TIME = 10.0;        // seconds a broken TV smokes
    static constexpr float TV_ENERGY_ON = 1.6f;
    static constexpr float TV_ENERGY_BROKEN = 0.8f;

    // The initial state of an item (the paint buckets take their colours from the order when
    // the prop is made).
    static engine::json init_state(const ItemDef& def);
    // The state with every known key of the item present and of its type: a missing or
    // wrongly typed key takes its initial value. A record that is no object starts over.
    static engine::json clean_state(const ItemDef& def, const engine::json& state);

    // Names.
    static std::string item_name(const Prop& p);
    static std::string item_name(const Game& game, const ItemView& item);

    // The prop's life.
    static void on_spawn(Prop& p);
    static void update(Prop& p, double step);
    // Empty: the prop's own prompt applies.
    static std::vector<PromptEntry> get_prompt(Prop& p);
    static bool interact(Prop& p, const std::string& kind);
    // True when an action of this kind on a prop that another peer owns is the item's own
    // (a switch), so it is sent to the owner instead of being taken here.
    static bool is_owner_action(const Prop& p, const std::string& kind);
    static void on_impact(Prop& p, double dv);
    static void spill(Prop& p);  // empties a bucket of water
    // False: the item took the damage over; none: normal damage.
    static std::optional<bool> on_damage(Prop& p, double amount, std::optional<glm::vec3> dir,
                                         const std::string& kind);
    static void on_break(Prop& p, std::optional<glm::vec3> dir, const std::string& kind);
    static void on_remove(Prop& p);
    // True when putting down was taken over (the carpet is laid as a cloth).
    static bool on_place(Prop& p);

    // The network.
    static void net_refresh(Prop& p, const engine::json& old_state);
    static void recolor_bucket(Prop& p, const std::string& color);

    // Shorthands: a text of the prop's hub, and a prompt entry.
    static std::string t(const Prop& p, const std::string& key, const engine::json& vars = {});
    static PromptEntry P(const std::string& caption, const std::string& text) {
        return {caption, text};
    }

    // Sofa tearing stage for its health: 3 below 4, 2 below 10, 1 below 16, else 0.
    static int tear_stage(double hp);

    // What is wrong with a definition's behaviour data: a family it names that does not
    // exist, or a key its family needs; one line each, empty when all is well.
    static std::vector<std::string> check_def(const ItemDef& def);
    // Warns once per definition of the table with such faults (after loading the file).
    static void check_defs(const ItemDefsStore& store);
};

}  // namespace game
