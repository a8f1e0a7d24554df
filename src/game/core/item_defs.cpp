/*
 * Converts item definitions between JSON and ItemDef records and keeps the loaded ones in a store.
 * Loading parses the game file, builds a record per entry, clamps its physical values, fills in a
 * default carry mode and stores it as a shared constant. Lookups go by id, and some of them
 * trigger the load on first use. The store's `tried` flag and its map together decide whether a
 * load still happens. Writing leaves out many values that equal their defaults, so the defaults
 * used by the reader and the writer have to agree.
 */
#include "game/core/item_defs.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/io/files.h"
#include "game/core/bounds.h"

namespace game {
namespace js = engine::js;
using engine::json;

namespace {

constexpr const char* TAG = "items";

// The size test runs before the indexing, so a short array is rejected without reading past its
// end.
bool is_vec3_array(const json& v) {
    return v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() &&
           v[2].is_number();
}

// A position record in any of its data forms: [x, y, z], {"x", "y", "z"} or {"v3": [...]}.
std::optional<glm::vec3> read_vec3(const json& v) {
    if (is_vec3_array(v)) return glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    // A valid "v3" wins over "x", "y" and "z". The recursion goes one level at most, since "v3"
    // has already been checked to be an array. One of the three components is enough to accept the
    // record; with none of them the result is empty.
    if (v.is_object()) {
        const json& v3 = js::get(v, "v3");
        if (is_vec3_array(v3)) return read_vec3(v3);
        if (js::has(v, "x") || js::has(v, "y") || js::has(v, "z"))
            return glm::vec3(js::numf(v, "x"), js::numf(v, "y"), js::numf(v, "z"));
    }
    return std::nullopt;
}

json vec3_json(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// Keeps "not given" apart from a given 0, which the hp and speed fallbacks further down depend on.
// A value of another type counts as not given, without a warning.
std::optional<float> opt_num(const json& j, std::string_view key) {
    const json& v = js::get(j, key);
    if (!v.is_number()) return std::nullopt;
    return v.get<float>();
}

std::optional<std::string> opt_str(const json& j, std::string_view key) {
    const json& v = js::get(j, key);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

// Readers of the optional keys that describe what an item is: a present value of the wrong
// type names the item and the key in a warning and gives the default.
void warn_type(const std::string& id, std::string_view key, const char* want) {
    // The key is a string_view, so its length is passed along with the pointer instead of relying
    // on a closing zero.
    log_warn(TAG, "%s: '%s' key '%.*s' is not %s; using its default", ItemDefs::PATH, id.c_str(),
             int(key.size()), key.data(), want);
}

// An absent key gives the default silently; only a key that is present with the wrong type is
// logged.
double fact_num(const json& j, const std::string& id, std::string_view key, double def) {
    if (!js::has(j, key)) return def;
    const json& v = js::get(j, key);
    if (v.is_number()) return v.get<double>();
    warn_type(id, key, "a number");
    return def;
}

int fact_count(const json& j, const std::string& id, std::string_view key) {
    if (!js::has(j, key)) return 0;
    const json& v = js::get(j, key);
    // The number must be stored as an integer: 3 is accepted, while 2.0, -1 and 1001 warn and give
    // 0. The range test also makes the narrowing to int lossless.
    if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 1000)
        return int(v.get<long long>());
    warn_type(id, key, "a whole number from 0 to 1000");
    return 0;
}

bool fact_bool(const json& j, const std::string& id, std::string_view key) {
    if (!js::has(j, key)) return false;
    const json& v = js::get(j, key);
    if (v.is_boolean()) return v.get<bool>();
    warn_type(id, key, "true or false");
    return false;
}

std::string fact_str(const json& j, const std::string& id, std::string_view key,
                     const std::string& def = {}) {
    if (!js::has(j, key)) return def;
    const json& v = js::get(j, key);
    if (v.is_string()) return v.get<std::string>();
    warn_type(id, key, "a text");
    return def;
}

// One of the named choices, as its index in `names`; absent or unknown: 0.
size_t fact_choice(const json& j, const std::string& id, std::string_view key,
                   std::initializer_list<const char*> names) {
    // The first name stands for "no choice" and cannot be selected by text. With {"", "paint",
    // "spray"}, "spray" gives 2, while a present "" warns and gives 0.
    if (!js::has(j, key)) return 0;
    const json& v = js::get(j, key);
    if (v.is_string()) {
        size_t i = 0;
        for (const char* n : names) {
            if (i > 0 && v.get<std::string>() == n) return i;
            ++i;
        }
    }
    // Lists the selectable names for the warning, for example: one of "paint" "spray".
    std::string want = "one of";
    size_t i = 0;
    for (const char* n : names)
        if (i++ > 0) want += std::string(" \"") + n + "\"";
    warn_type(id, key, want.c_str());
    return 0;
}

// Needs `d.id` to be set already, because the warnings name the item by it. Where `d` itself
// supplies the default, as for the held size and the put key, the member's initial value stays
// when the key is absent or wrong.
void read_facts(ItemDef& d, const json& j) {
    const std::string& id = d.id;
    d.behaviour = fact_str(j, id, "behaviour");
    // The index is cast straight to the enum, so the order of the names must match the order of
    // the enumerators. The same holds for the paint colour below.
    d.tool = ItemTool(fact_choice(j, id, "tool", {"", "paint", "spray"}));
    d.sips = fact_count(j, id, "sips");
    d.held_size = float(fact_num(j, id, "heldSize", d.held_size));
    if (js::has(j, "heldTilt")) {
        const json& v = js::get(j, "heldTilt");
        // Only the array form is accepted here, not the object forms that read_vec3 takes.
        if (is_vec3_array(v))
            d.held_tilt = glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        else
            warn_type(id, "heldTilt", "[x, y, z]");
    }
    d.held_upright = fact_bool(j, id, "heldUpright");
    d.hint_key = fact_str(j, id, "hintKey");
    d.put_key = fact_str(j, id, "putKey", d.put_key);
    d.paint_color = BucketColor(fact_choice(j, id, "paintColor", {"", "ordered", "wrong"}));
    d.mountable = fact_bool(j, id, "mountable");
    d.books = fact_bool(j, id, "books");
    d.fragile_contents = fact_bool(j, id, "fragileContents");
    d.squeak_speed = fact_num(j, id, "squeakSpeed", 0.0);
    d.squeak_gap = fact_num(j, id, "squeakGap", 0.0);
    if (js::has(j, "names")) {
        const json& v = js::get(j, "names");
        // Both languages are required together; a record with just one leaves the names unset.
        if (v.is_object() && js::get(v, "ru").is_string() && js::get(v, "en").is_string())
            d.names = ItemNames{js::str(v, "ru"), js::str(v, "en")};
        else
            warn_type(id, "names", "a record of the texts \"ru\" and \"en\"");
    }
    if (js::has(j, "breakDebris")) {
        const json& v = js::get(j, "breakDebris");
        bool ok = v.is_array();
        // For a value that is not an array the loop runs over an empty list, and the warning below
        // reports it.
        for (const json& e : ok ? v : json::array()) {
            const json& n = js::get(e, "n");
            if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 1000 ||
                !js::get(e, "color").is_string()) {
                ok = false;
                break;
            }
            d.break_fx.debris.push_back({int(n.get<long long>()), js::str(e, "color")});
        }
        if (!ok) {
            // The list is taken whole or not at all: if the third entry is bad, the two already
            // added are dropped too.
            d.break_fx.debris.clear();
            warn_type(id, "breakDebris", "a list of {\"n\", \"color\"}");
        }
    }
    d.break_fx.sparks = fact_count(j, id, "breakSparks");
    d.break_fx.splash = fact_count(j, id, "breakSplash");
    d.break_fx.toast = fact_str(j, id, "breakToast");
}

void write_facts(const ItemDef& d, json& j) {
    // A default-constructed definition supplies the values to compare with, so a changed initial
    // value of the held size or put key needs no edit here.
    const ItemDef plain;
    if (!d.behaviour.empty()) j["behaviour"] = d.behaviour;
    if (d.tool != ItemTool::none) j["tool"] = d.tool == ItemTool::paint ? "paint" : "spray";
    if (d.sips) j["sips"] = d.sips;
    if (d.held_size != plain.held_size) j["heldSize"] = d.held_size;
    if (d.held_tilt) j["heldTilt"] = vec3_json(*d.held_tilt);
    if (d.held_upright) j["heldUpright"] = true;
    if (!d.hint_key.empty()) j["hintKey"] = d.hint_key;
    if (d.put_key != plain.put_key) j["putKey"] = d.put_key;
    if (d.paint_color != BucketColor::none)
        j["paintColor"] = d.paint_color == BucketColor::ordered ? "ordered" : "wrong";
    if (d.mountable) j["mountable"] = true;
    if (d.books) j["books"] = true;
    if (d.fragile_contents) j["fragileContents"] = true;
    if (d.squeak_speed != 0.0) j["squeakSpeed"] = d.squeak_speed;
    if (d.squeak_gap != 0.0) j["squeakGap"] = d.squeak_gap;
    if (d.names) j["names"] = {{"ru", d.names->ru}, {"en", d.names->en}};
    if (!d.break_fx.debris.empty()) {
        // Uses the same "n" and "color" keys that read_facts checks, so a written list can be read
        // back.
        json list = json::array();
        for (const auto& e : d.break_fx.debris) list.push_back({{"n", e.n}, {"color", e.color}});
        j["breakDebris"] = list;
    }
    if (d.break_fx.sparks) j["breakSparks"] = d.break_fx.sparks;
    if (d.break_fx.splash) j["breakSplash"] = d.break_fx.splash;
    if (!d.break_fx.toast.empty()) j["breakToast"] = d.break_fx.toast;
}

// Brings mass and extents into what physics can take (a mass of 1e30 sinks every prop it
// touches through the ground); true when anything changed.
bool bound_to_physics(ItemDef& d) {
    using namespace bounds;
    // One flag is handed to every clamp, so the caller learns that something changed but not which
    // value.
    bool changed = false;
    d.mass = clamp_or(d.mass, 0.0f, MAX_ITEM_MASS, 0.0f, changed);
    auto extent = [&](float& v) { v = clamp_or(v, 0.0f, MAX_ITEM_SIZE, 0.0f, changed); };
    // Offsets may point either way from the centre, so their range is symmetric, while extents
    // start at 0.
    auto offset = [&](float& v) { v = clamp_or(v, -MAX_ITEM_SIZE, MAX_ITEM_SIZE, 0.0f, changed); };
    if (d.size) extent(d.size->x), extent(d.size->y), extent(d.size->z);
    // All dimensions are bounded whatever the collider's type, including those its shape does not
    // use.
    for (ItemCollider& c : d.colliders) {
        extent(c.r), extent(c.hh), extent(c.h.x), extent(c.h.y), extent(c.h.z);
        offset(c.o.x), offset(c.o.y), offset(c.o.z);
    }
    return changed;
}

}  // namespace

// `hh` and `h` are half sizes. A box with h = (0.5, 0.5, 0.5) gives 8 * 0.125 = 1. A capsule is a
// cylinder of length 2 * hh plus two end caps that make one full ball, so its total length is 2 *
// hh + 2 * r. Any type that is not a ball, cylinder or capsule is computed as a box.
float ItemCollider::volume() const {
    if (is_ball()) return 4.0f / 3.0f * engine::pi<float> * r * r * r;
    if (is_cylinder()) return engine::pi<float> * r * r * 2.0f * hh;
    if (is_capsule())
        return engine::pi<float> * r * r * 2.0f * hh + 4.0f / 3.0f * engine::pi<float> * r * r * r;
    return 8.0f * h.x * h.y * h.z;
}

// The type is taken as it stands, without a check. An unreadable half size or offset becomes zero,
// while an unreadable rotation stays unset, so to_json can leave it out.
ItemCollider ItemCollider::from_json(const json& j) {
    ItemCollider c;
    c.type = js::str(j, "type");
    c.r = js::numf(j, "r", 0.0f);
    c.hh = js::numf(j, "hh", 0.0f);
    c.h = read_vec3(js::get(j, "h")).value_or(glm::vec3(0.0f));
    c.o = read_vec3(js::get(j, "o")).value_or(glm::vec3(0.0f));
    c.rot = read_vec3(js::get(j, "rot"));
    return c;
}

json ItemCollider::to_json() const {
    json j = json::object();
    if (!type.empty()) j["type"] = type;
    // Only the dimensions the shape uses are written: `h` for a box, `r` for a ball, `r` and `hh`
    // for the rest. Values held in the other fields do not survive a round trip.
    if (is_box()) {
        j["h"] = vec3_json(h);
    } else {
        j["r"] = r;
        if (!is_ball()) j["hh"] = hh;
    }
    if (o != glm::vec3(0.0f)) j["o"] = vec3_json(o);
    if (rot) j["rot"] = vec3_json(*rot);
    return j;
}

// An explicit hp wins, even 0. A fragile item without one gets its rounded fragility but at least
// 4: 2.4 gives 4, and 7.5 gives 8. Everything else gets 1.
float ItemDef::initial_hp() const {
    if (hp) return *hp;
    if (is_fragile()) return std::max(4.0f, std::round(fragile));
    return 1.0f;
}

// Without an explicit value a fragile item uses 6, below its default break speed of 11. Other
// items fall back to their dent speed, which is 7 unless the data sets it.
float ItemDef::effective_safe_speed() const {
    if (safe_speed) return *safe_speed;
    return is_fragile() ? 6.0f : dent_speed;
}

// An empty result means the item has no break speed, so callers must handle that case and not read
// it as 0.
std::optional<float> ItemDef::effective_break_speed() const {
    if (break_speed) return break_speed;
    if (is_fragile()) return 11.0f;
    return std::nullopt;
}

// The first match decides: an item with the "ceramic" sound and glass shards breaks as "glass". An
// explicit empty name is returned as it is and does not fall through to the material.
std::string ItemDef::break_sound_name() const {
    if (break_sound) return *break_sound;
    if (glass_shards) return "glass";
    if (sound == "ceramic") return "ceramic";
    return "woodBreak";
}

// The id comes from the caller; an "id" inside the record is not read. Mass and sizes are not
// clamped here and the carry mode is not filled in: load_from_json does both, so a record parsed
// directly lacks them.
ItemDef ItemDef::from_json(const std::string& id, const json& j) {
    ItemDef d;
    d.id = id;
    d.mass = js::numf(j, "mass", 0.0f);
    for (const json& c : js::arr(j, "colliders"))
        if (c.is_object()) d.colliders.push_back(ItemCollider::from_json(c));
    d.size = read_vec3(js::get(j, "size"));
    d.kind = js::str(j, "kind");
    d.task = js::str(j, "task");
    d.target = js::str(j, "target");
    d.carry = opt_str(j, "carry");
    d.pocket = js::boolean(j, "pocket", false);
    d.icon = js::str(j, "icon", "❔");
    d.name_key = opt_str(j, "name_key");
    d.sound = js::str(j, "sound", "wood");
    // Three cases are kept apart. A missing key leaves the sound unset, so break_sound_name
    // chooses one; null is stored as an empty name; a text is stored as given.
    const json& bs = js::get(j, "breakSound");
    if (js::has(j, "breakSound") && bs.is_null())
        d.break_sound = std::string();
    else if (bs.is_string())
        d.break_sound = bs.get<std::string>();
    d.fragile = js::numf(j, "fragile", 0.0f);
    d.hp = opt_num(j, "hp");
    d.safe_speed = opt_num(j, "safeSpeed");
    // The number here is repeated in to_json as the value to leave out. If only one of the two
    // changed, a written record would read back differently; the same goes for the other literal
    // defaults in this function.
    d.dent_speed = js::numf(j, "dentSpeed", 7.0f);
    d.break_speed = opt_num(j, "breakSpeed");
    d.keep_broken = js::boolean(j, "keepBroken", false);
    // The clamp works on long long before the narrowing to int, so a huge number becomes 1000
    // instead of wrapping. A negative one becomes 0.
    d.shards = static_cast<int>(std::clamp<long long>(js::integer(j, "shards", 10), 0, 1000));
    d.shard_color = js::str(j, "shardColor", "#dddddd");
    d.glass_shards = js::boolean(j, "glassShards", false);
    d.flammable = js::boolean(j, "flammable", false);
    d.slippery = js::boolean(j, "slippery", false);
    d.lin_damp = js::numf(j, "linDamp", 0.05f);
    d.ang_damp = js::numf(j, "angDamp", 0.2f);
    // Stays unset unless the data holds a real boolean, so an explicit false differs from no
    // setting.
    const json& ccd = js::get(j, "ccd");
    if (ccd.is_boolean()) d.ccd = ccd.get<bool>();
    d.friction = js::numf(j, "friction", 0.7f);
    d.restitution = js::numf(j, "restitution", 0.05f);
    d.cast_shadow = js::boolean(j, "castShadow", true);
    // Kept as raw JSON without looking at its contents; anything but an object is ignored.
    const json& hit = js::get(j, "npcHit");
    if (hit.is_object()) d.npc_hit = hit;
    read_facts(d, j);
    return d;
}

// Mass, colliders and kind are written even when empty or zero, so a written record does not set
// off the loader's warnings about missing keys.
json ItemDef::to_json() const {
    json j = json::object();
    j["id"] = id;
    j["mass"] = mass;
    json cols = json::array();
    for (const ItemCollider& c : colliders) cols.push_back(c.to_json());
    j["colliders"] = cols;
    if (size) j["size"] = vec3_json(*size);
    j["kind"] = kind;
    if (!task.empty()) j["task"] = task;
    if (!target.empty()) j["target"] = target;
    if (carry) j["carry"] = *carry;
    if (pocket) j["pocket"] = true;
    j["icon"] = icon;
    if (name_key) j["name_key"] = *name_key;
    j["sound"] = sound;
    // Turns the empty name back into null, the form from_json reads it from. An unset sound writes
    // no key at all.
    if (break_sound) j["breakSound"] = break_sound->empty() ? json(nullptr) : json(*break_sound);
    if (fragile != 0.0f) j["fragile"] = fragile;
    if (hp) j["hp"] = *hp;
    if (safe_speed) j["safeSpeed"] = *safe_speed;
    // Exact comparison of floats works here because an absent key was filled from the same
    // literal.
    if (dent_speed != 7.0f) j["dentSpeed"] = dent_speed;
    if (break_speed) j["breakSpeed"] = *break_speed;
    if (keep_broken) j["keepBroken"] = true;
    if (shards != 10) j["shards"] = shards;
    if (shard_color != "#dddddd") j["shardColor"] = shard_color;
    if (glass_shards) j["glassShards"] = true;
    if (flammable) j["flammable"] = true;
    if (slippery) j["slippery"] = true;
    if (lin_damp != 0.05f) j["linDamp"] = lin_damp;
    if (ang_damp != 0.2f) j["angDamp"] = ang_damp;
    if (ccd) j["ccd"] = *ccd;
    if (friction != 0.7f) j["friction"] = friction;
    if (restitution != 0.05f) j["restitution"] = restitution;
    if (!cast_shadow) j["castShadow"] = false;
    if (npc_hit.is_object()) j["npcHit"] = npc_hit;
    write_facts(*this, j);
    return j;
}

// A filled store is left untouched and reported as success, before the new data is even looked at.
// True does not promise any definitions: an empty object, or one whose entries were all skipped,
// also succeeds.
bool ItemDefs::load_from_json(ItemDefsStore& store, const json& root) {
    store.tried = true;
    if (!store.defs.empty()) return true;
    if (!root.is_object()) {
        log_error(TAG, "%s: not a JSON object", PATH);
        return false;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& id = it.key();
        // A bad entry costs only itself; the loop goes on with the rest.
        if (id.empty() || !it.value().is_object()) {
            log_warn(TAG, "%s: entry '%s' is not a definition, skipped", PATH, id.c_str());
            continue;
        }
        const json& rec = it.value();
        // Missing keys only warn. The definition is still stored, with mass 0, no colliders or an
        // empty kind.
        for (const char* key : {"mass", "colliders", "kind"})
            if (!js::has(rec, key)) log_warn(TAG, "%s: '%s' has no '%s'", PATH, id.c_str(), key);
        ItemDef def = ItemDef::from_json(id, rec);
        // The clamp has to come before the record is stored, because it is constant from then on.
        if (bound_to_physics(def))
            log_warn(TAG, "%s: '%s' has a mass or size out of range, clamped", PATH, id.c_str());
        // The one write after parsing: pocket items without a carry mode are held.
        if (def.pocket && !js::has(rec, "carry")) def.carry = "hold";
        // The shared pointer keeps a definition alive for whoever holds it, even if the store is
        // cleared. `def` is moved from here and must not be used afterwards.
        store.defs.emplace(id, std::make_shared<const ItemDef>(std::move(def)));
    }
    return true;
}

// Looks only at the map, not at `tried`, so calling this directly after a failed load reads the
// file again.
bool ItemDefs::load_defs(ItemDefsStore& store, const engine::Files& files) {
    if (!store.defs.empty()) return true;
    // Set before the file is read, so a missing or malformed file also counts as an attempt and
    // get_def does not repeat it.
    store.tried = true;
    auto text = files.read_game_file(PATH);
    if (!text) {
        log_error(TAG, "required file %s is missing", PATH);
        return false;
    }
    auto root = engine::parse_json(*text);
    if (!root) {
        log_error(TAG, "required file %s is not valid JSON", PATH);
        return false;
    }
    return load_from_json(store, *root);
}

// The first lookup loads the whole file, which is why the store is not const here. An unknown id
// gives null without a log entry.
ItemDefRef ItemDefs::get_def(ItemDefsStore& store, const engine::Files& files,
                             const std::string& id) {
    // A failed load is not retried on every lookup, which would log on every spawn.
    if (store.defs.empty() && !store.tried) load_defs(store, files);
    auto it = store.defs.find(id);
    return it == store.defs.end() ? nullptr : it->second;
}

// Never loads anything, so it works on a const store and gives null for every id until the store
// has been filled.
ItemDefRef ItemDefs::find_def(const ItemDefsStore& store, const std::string& id) {
    auto it = store.defs.find(id);
    return it == store.defs.end() ? nullptr : it->second;
}

// Differs from get_def only in logging a missing id; the result can still be null and has to be
// checked.
ItemDefRef ItemDefs::require_def(ItemDefsStore& store, const engine::Files& files,
                                 const std::string& id) {
    ItemDefRef def = get_def(store, files, id);
    if (!def) log_error(TAG, "Нет предмета %s", id.c_str());
    return def;
}

// Built in code for a door of the given size, so it is neither looked up in the store nor passed
// through the loader's clamping. A glazed door weighs 22 instead of 28.
ItemDef ItemDefs::door_def(const glm::vec3& size, bool glazed) {
    ItemDef d;
    d.id = "door";
    d.kind = "debris";
    d.mass = glazed ? 22.0f : 28.0f;
    d.size = size;
    d.carry = "drag";
    d.sound = "wood";
    d.flammable = true;
    ItemCollider box;
    box.type = "box";
    // Half sizes, with 0.01 added to half the depth, which makes the collider 0.02 thicker than
    // the door. A size of (0.9, 2.0, 0.04) gives h = (0.45, 1.0, 0.03), so 0.06 in depth, while
    // `size` keeps 0.04.
    box.h = glm::vec3(size.x / 2.0f, size.y / 2.0f, size.z / 2.0f + 0.01f);
    d.colliders.push_back(box);
    d.name_key = "items.door";
    return d;
}

}  // namespace game
