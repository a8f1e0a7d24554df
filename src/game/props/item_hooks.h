#pragma once
// Per-item behaviour, switched on the item id in one static class (props are never subclassed
// per item). A prop calls these at fixed points of its life; an item without behaviour gets
// the plain answers. Everything an item attaches to its prop lives in `ext` of the prop under
// the keys named below (EXT_*), so a prop without them simply has no such behaviour.
//
// Item state records (`state` of a prop or a pocket record) come from spawn lists, pockets and
// the network: every reader here takes a missing key, or a key of the wrong type, as its
// initial value; keys it does not know are kept and ignored.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    static constexpr double TEDDY_SQUEAK_DV = 3.0;
    static constexpr double DUCK_SQUEAK_DV = 2.0;
    static constexpr double ROLLER_STROKE_COST = 0.008;  // paint taken by one stroke
    static constexpr int BEER_SIPS = 4;                  // sips in a can
    static constexpr double SPILL_WATER = 30.0;          // water volume a spilt bucket adds
    static constexpr double TV_FRAME = 1.0 / 12.0;       // seconds between two TV pictures
    static constexpr double TV_SMOKE_TIME = 10.0;        // seconds a broken TV smokes
    static constexpr float TV_ENERGY_ON = 1.6f;
    static constexpr float TV_ENERGY_BROKEN = 0.8f;

    // Keys of `ext`.
    static constexpr const char* EXT_BULB = "bulb";                    // ModelNode*
    static constexpr const char* EXT_LAMP = "lamp";                    // LampRef
    static constexpr const char* EXT_SCREEN = "screen";                // shared_ptr<Tex::Screen>
    static constexpr const char* EXT_SCREEN_MAT = "screen_mat";        // MaterialRef
    static constexpr const char* EXT_SCREEN_ENERGY = "screen_energy";  // float
    static constexpr const char* EXT_ACC = "acc";                      // double
    static constexpr const char* EXT_SMOKE = "smokeT";                 // double
    static constexpr const char* EXT_WATER = "water";                  // ModelNode*
    static constexpr const char* EXT_MUSIC = "music";                  // SoundHandleRef

    // The seven labelled boxes: room key and whether it holds books.
    struct BoxRoom {
        std::string_view id, room;
        bool books;
    };
    static constexpr std::array<BoxRoom, 7> BOX_ROOMS = {{
        {"box_kitchen1", "kitchen", false},
        {"box_kitchen2", "kitchen", false},
        {"box_hall1", "hall", false},
        {"box_hall2", "hall", true},
        {"box_bath", "bathroom", false},
        {"box_ward1", "wardrobe", false},
        {"box_ward2", "wardrobe", false},
    }};
    static const BoxRoom* box_room(std::string_view id);  // null: not a labelled box
    static bool is_fragile_box(std::string_view id) {
        return id == "box_kitchen1" || id == "box_bath";
    }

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

private:
    static void _spawn_lamp(Prop& p);
    static void _spawn_tv(Prop& p);
    static void _spawn_bucket(Prop& p);
    static void _update_tv(Prop& p, double step);
    static bool _switch_radio(Prop& p);
    static bool _use_tv(Prop& p, const std::string& kind);
    static bool _dip(Prop& p);
    static void _damage_box(Prop& p);
    static void _tear(Prop& p, int stage, int stuffing);
    static void _break_tv(Prop& p);
    static void _set_screen(Prop& p, float energy);
    static void _draw_screen(Prop& p, double dt, const std::string& mode);
    static void _show_water(Prop& p);
};

}  // namespace game
