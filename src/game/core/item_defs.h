#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"

namespace engine {
class Files;
}

namespace game {

// One collision shape of an item, in body coordinates (metres, radians).
struct ItemCollider {
    std::string type;              // "ball", "cyl", "capsule"; anything else is a box
    float r = 0.0f;                // radius of a ball, cylinder or capsule
    float hh = 0.0f;               // half height of a cylinder, or of a capsule's straight part
    glm::vec3 h{0.0f};             // half extents of a box
    glm::vec3 o{0.0f};             // offset of the shape's centre
    std::optional<glm::vec3> rot;  // Euler angles applied in X, Y, Z order; none: unrotated

    bool is_ball() const { return type == "ball"; }
    bool is_cylinder() const { return type == "cyl"; }
    bool is_capsule() const { return type == "capsule"; }
    bool is_box() const { return !is_ball() && !is_cylinder() && !is_capsule(); }
    float volume() const;

    // Bad or missing keys keep their defaults; `o` takes any position record form.
    static ItemCollider from_json(const engine::json& j);
    engine::json to_json() const;
};

// What an item in the active pocket does while the left button is down.
enum class ItemTool { none, paint, spray };

// Which colour of the day's order a paint bucket takes when it is made.
enum class BucketColor { none, ordered, wrong };

// Fixed names of an item, by the language of the texts: `ru` for Russian (or no texts at
// all), `en` for any other language.
struct ItemNames {
    std::string ru, en;
};

// The effects of an item breaking, beyond its sound and shards.
struct ItemBreakFx {
    struct Debris {
        int n = 0;
        std::string color;  // hex
    };
    std::vector<Debris> debris;  // bursts of debris, in order
    int sparks = 0;              // sparks, with the sound "spark"; 0: none
    int splash = 0;              // a splash of that many drops; 0: none
    std::string toast;           // text key of a "bad" toast; "": none
};

// One record of the item definitions file. Keys that the file may leave out are optional
// here; the accessors below apply the rules the game's readers share (health, speeds,
// collision detection, break sound). A default-constructed record (empty id) is "none".
struct ItemDef {
    std::string id;
    float mass = 0.0f;  // kg; bodies use at least 0.01
    std::vector<ItemCollider> colliders;
    std::optional<glm::vec3> size;     // outer size; readers pick their own default
    std::string kind;                  // "box", "painting", "debris", or data only
    std::string task;                  // "small", "fragile" or ""
    std::string target;                // room key of a box, or ""
    std::optional<std::string> carry;  // "drag" is dragged; anything else is held
    bool pocket = false;
    std::string icon = "❔";
    std::optional<std::string> name_key;
    std::string sound = "wood";  // impact material
    // Absent: the break rule picks a sound. Present: that sound name, empty for an explicit
    // null (breaks silently).
    std::optional<std::string> break_sound;
    float fragile = 0.0f;
    std::optional<float> hp;
    std::optional<float> safe_speed;
    float dent_speed = 7.0f;
    std::optional<float> break_speed;
    bool keep_broken = false;
    int shards = 10;
    std::string shard_color = "#dddddd";
    bool glass_shards = false;
    bool flammable = false;
    bool slippery = false;
    float lin_damp = 0.05f;
    float ang_damp = 0.2f;
    std::optional<bool> ccd;
    float friction = 0.7f;
    float restitution = 0.05f;
    bool cast_shadow = true;
    engine::json npc_hit;  // hit profile record, or null when absent

    // What the item is beyond its body. Each of these keys is optional; a value of the wrong
    // type warns once, when the file is read, and takes the default.
    std::string behaviour;               // "behaviour": family of its behaviour; "": none
    ItemTool tool = ItemTool::none;      // "tool": "paint" or "spray"
    int sips = 0;                        // "sips": a drink of that many sips; 0: no drink
    float held_size = 0.17f;             // "heldSize": metres of its longest side in the hand
    std::optional<glm::vec3> held_tilt;  // "heldTilt": Euler angles in the hand; none: as made
    bool held_upright = false;           // "heldUpright": stood up by its grip in the hand first
    std::string hint_key;                // "hintKey": its HUD hint in the pocket; "": the rule
    std::string put_key = "prompt.put";  // "putKey": prompt for putting it down
    BucketColor paint_color = BucketColor::none;  // "paintColor": "ordered" or "wrong"
    bool mountable = false;                       // "mountable": the TV mount takes it
    bool books = false;                           // "books": a box of books
    bool fragile_contents = false;   // "fragileContents": its contents break on a hard knock
    double squeak_speed = 0.0;       // "squeakSpeed": m/s; harder impacts squeak
    double squeak_gap = 0.0;         // "squeakGap": seconds between two squeaks
    std::optional<ItemNames> names;  // "names": {"ru", "en"} fixed names
    ItemBreakFx break_fx;  // "breakDebris" [{"n", "color"}], "breakSparks", "breakSplash",
                           // "breakToast"

    bool empty() const { return id.empty(); }
    bool is_fragile() const { return fragile > 0.0f; }
    bool is_drag() const { return carry && *carry == "drag"; }
    bool is_tool() const { return tool != ItemTool::none; }
    bool is_drink() const { return sips > 0; }
    // Only a fragile item or one with an explicit health takes damage.
    bool takes_damage() const { return is_fragile() || hp.has_value(); }
    // `hp`, else the rounded fragility but at least 4 when fragile, else 1.
    float initial_hp() const;
    // Impacts up to this speed change do no damage: `safeSpeed`, else 6 when fragile,
    // else `dentSpeed`.
    float effective_safe_speed() const;
    // Impacts at or above this break at once: `breakSpeed`, else 11 when fragile, else none.
    std::optional<float> effective_break_speed() const;
    // Continuous collision detection: `ccd`, else on for items lighter than 20 kg.
    bool effective_ccd() const { return ccd.value_or(mass < 20.0f); }
    glm::vec3 size_or(const glm::vec3& def) const { return size.value_or(def); }
    // The sound name played when the item breaks and leaves the world: `breakSound` when
    // present (empty: silent), else "glass" for glass shards, "ceramic" for the ceramic
    // impact material, else "woodBreak".
    std::string break_sound_name() const;

    // `id` is the record's key in the file (it wins over an "id" inside the record).
    // Every missing or mistyped key takes its default; nothing throws.
    static ItemDef from_json(const std::string& id, const engine::json& j);
    engine::json to_json() const;
};
using ItemDefRef = std::shared_ptr<const ItemDef>;

// The loaded table of definitions. The App owns one; tests make their own and clear it.
class ItemDefsStore {
public:
    std::map<std::string, ItemDefRef> defs;  // item id to its shared, read-only record
    bool tried = false;                      // a load was attempted (success or not)

    void clear() {
        defs.clear();
        tried = false;
    }
};

// The item definitions of "data/item_defs.json", served from a store the caller owns.
class ItemDefs {
public:
    static constexpr const char* PATH = "data/item_defs.json";

    // Reads the file when the table is still empty; a second call reads nothing. False,
    // with an error line naming the file, when the file is missing, is not JSON or is not
    // an object; the table then stays empty (the main scene treats that as fatal).
    static bool load_defs(ItemDefsStore& store, const engine::Files& files);
    // Fills the table from an already parsed file (the same rules as `load_defs`,
    // including the pocket items' default carry "hold"). False when `root` is no object.
    static bool load_from_json(ItemDefsStore& store, const engine::json& root);
    // The definition of an id, or null when it has none. Loads the file on first use.
    // Quiet: callers that may ask for undefined ids (a door leaf) test the result.
    static ItemDefRef get_def(ItemDefsStore& store, const engine::Files& files,
                              const std::string& id);
    // The definition of an id in the table as it is, or null; never reads the file (for
    // readers that run after the main scene loaded it, such as the player's pockets).
    static ItemDefRef find_def(const ItemDefsStore& store, const std::string& id);
    // As `get_def`, but an undefined id logs the error "Нет предмета " with the id: the
    // path of everything that spawns an item.
    static ItemDefRef require_def(ItemDefsStore& store, const engine::Files& files,
                                  const std::string& id);

    // The record a broken-off door leaf builds for itself (never in the file): size is
    // [width, height, thickness] of the leaf.
    static ItemDef door_def(const glm::vec3& size, bool glazed);
};

}  // namespace game
