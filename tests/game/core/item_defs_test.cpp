/*
 * Checks how item records are read from JSON, given defaults, clamped, stored and written back,
 * and then holds the game's own item table to the rules that depend on it. Single records go
 * through from_json and its derived getters, while whole tables are loaded into a store that the
 * caller owns. get_def() loads the file on first use, and later calls share the stored records
 * until the store is cleared. The last fixture loads the real table once for its suite, so a
 * failure there can come from an edit to the data as well as to the code.
 */
#include "game/core/item_defs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace {
using engine::json;
using game::ItemDef;
using game::ItemDefs;
using game::ItemDefsStore;
namespace fs = std::filesystem;

// The id is fixed to "x", and the parse result is dereferenced unchecked, so the text must be
// valid JSON. Bad values inside valid JSON are fine and are what several tests are about.
ItemDef parse(const char* text) {
    return ItemDef::from_json("x", *engine::parse_json(text));
}

TEST(ItemDef, missing_keys_take_their_defaults) {
    ItemDef d = parse(R"({"mass": 2, "kind": "junk", "colliders": [{"h": [0.1, 0.1, 0.1]}]})");
    EXPECT_EQ(d.id, "x");
    EXPECT_FALSE(d.size);
    // The size stays unset instead of taking a made-up default, so a caller passes its own
    // fallback here.
    EXPECT_EQ(d.size_or({0.4f, 0.4f, 0.4f}), glm::vec3(0.4f));
    EXPECT_EQ(d.task, "");
    EXPECT_FALSE(d.carry);
    EXPECT_FALSE(d.is_drag());
    EXPECT_EQ(d.icon, "❔");
    EXPECT_EQ(d.sound, "wood");
    EXPECT_FALSE(d.takes_damage());
    // An item that takes no damage still reports 1 health point, not 0.
    EXPECT_FLOAT_EQ(d.initial_hp(), 1.0f);
    EXPECT_FLOAT_EQ(d.effective_safe_speed(), 7.0f);
    EXPECT_FALSE(d.effective_break_speed());
    EXPECT_EQ(d.shards, 10);
    EXPECT_EQ(d.shard_color, "#dddddd");
    EXPECT_EQ(d.break_sound_name(), "woodBreak");
    EXPECT_FLOAT_EQ(d.lin_damp, 0.05f);
    EXPECT_FLOAT_EQ(d.ang_damp, 0.2f);
    EXPECT_FLOAT_EQ(d.friction, 0.7f);
    EXPECT_FLOAT_EQ(d.restitution, 0.05f);
    // No "ccd" key is given, so this is derived from the mass: 2 is below the limit of 20.
    EXPECT_TRUE(d.effective_ccd());
    EXPECT_TRUE(d.cast_shadow);
    EXPECT_TRUE(d.npc_hit.is_null());
    ASSERT_EQ(d.colliders.size(), 1u);
    // The collider in the text has no "type", so a box is what an untyped shape becomes.
    EXPECT_TRUE(d.colliders[0].is_box());
    EXPECT_EQ(d.colliders[0].o, glm::vec3(0.0f));
}

// A badly typed value is treated like a missing key and does not reject the record. There is no
// loose conversion either: a 1 is not taken as true, nor "5" as a number.
TEST(ItemDef, wrong_types_take_the_default_of_their_key) {
    ItemDef d = parse(R"({"mass": "heavy", "size": [1, "a", 2], "kind": 3, "carry": 1,
        "pocket": "yes", "icon": [], "sound": null, "fragile": "much", "hp": "5",
        "safeSpeed": {}, "dentSpeed": false, "breakSpeed": "x", "shards": "many",
        "breakSound": 7, "ccd": 1, "friction": "x", "castShadow": 0, "npcHit": [1],
        "colliders": [5, {"type": "ball", "r": "big", "o": "up"}]})");
    EXPECT_FLOAT_EQ(d.mass, 0.0f);
    EXPECT_FALSE(d.size);
    EXPECT_EQ(d.kind, "");
    EXPECT_FALSE(d.carry);
    EXPECT_FALSE(d.pocket);
    EXPECT_EQ(d.icon, "❔");
    EXPECT_EQ(d.sound, "wood");
    EXPECT_FALSE(d.takes_damage());
    EXPECT_FLOAT_EQ(d.effective_safe_speed(), 7.0f);
    EXPECT_EQ(d.shards, 10);
    // A number leaves the break sound unset, so the material decides. That differs from null,
    // which means silence.
    EXPECT_FALSE(d.break_sound);
    // This is the optional field, not the derived answer: left unset, it lets the mass decide.
    EXPECT_FALSE(d.ccd);
    EXPECT_FLOAT_EQ(d.friction, 0.7f);
    EXPECT_TRUE(d.cast_shadow);
    EXPECT_TRUE(d.npc_hit.is_null());
    ASSERT_EQ(d.colliders.size(), 1u);  // the number is no collider
    // A collider object with a bad radius is kept with radius 0, while an entry that is not an
    // object is dropped.
    EXPECT_FLOAT_EQ(d.colliders[0].r, 0.0f);
    EXPECT_EQ(d.colliders[0].o, glm::vec3(0.0f));
}

// A fragile item gets its health from its fragility, with at least 4: 1 gives 4 and 9.6 gives 10.
// An explicit "hp" wins even below that minimum, as the 2 shows. Fragile items default to a safe
// speed of 6 and a break speed of 11; others have 7 and no break speed. A "dentSpeed" of 4 lowers
// the safe speed of a non-fragile item to 4, and a fragility of 0 counts as not fragile.
TEST(ItemDef, health_and_speeds_follow_fragility) {
    struct Case {
        const char* text;
        bool damage;
        float hp, safe;
        float brk;  // 0: no break speed
    };
    const Case cases[] = {
        {R"({"fragile": 1})", true, 4, 6, 11},
        {R"({"fragile": 9.6})", true, 10, 6, 11},
        {R"({"fragile": 4, "hp": 2, "safeSpeed": 3, "breakSpeed": 8})", true, 2, 3, 8},
        {R"({"hp": 5})", true, 5, 7, 0},
        {R"({"hp": 5, "dentSpeed": 4})", true, 5, 4, 0},
        {R"({"fragile": 0})", false, 1, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ItemDef d = parse(c.text);
        EXPECT_EQ(d.takes_damage(), c.damage);
        EXPECT_FLOAT_EQ(d.initial_hp(), c.hp);
        EXPECT_FLOAT_EQ(d.effective_safe_speed(), c.safe);
        // value_or() turns a missing break speed into 0, which lets one float column in the table
        // cover both situations.
        EXPECT_EQ(d.effective_break_speed().value_or(0.0f), c.brk);
    }
}

TEST(ItemDef, break_sound_null_is_silent_and_absent_follows_the_material) {
    EXPECT_EQ(parse(R"({"breakSound": null})").break_sound_name(), "");
    EXPECT_EQ(parse(R"({"breakSound": "tvCrash"})").break_sound_name(), "tvCrash");
    // Glass shards outrank the material: the sound is "ceramic", yet the item breaks with "glass".
    EXPECT_EQ(parse(R"({"glassShards": true, "sound": "ceramic"})").break_sound_name(), "glass");
    EXPECT_EQ(parse(R"({"sound": "ceramic"})").break_sound_name(), "ceramic");
    // Silence is stored as a present but empty string. Writing it out must keep it apart from an
    // absent key, or a silent item would gain its material's sound after one save and load.
    ItemDef silent = parse(R"({"breakSound": null})");
    ItemDef back = ItemDef::from_json("x", silent.to_json());
    EXPECT_TRUE(back.break_sound && back.break_sound->empty());
}

TEST(ItemDef, collider_offsets_read_every_position_form) {
    // An offset may be a plain array, an object with x, y and z, or an array wrapped in "v3". All
    // three must give the same vector.
    for (const char* o : {R"([0.1, 0.2, 0.3])", R"({"x": 0.1, "y": 0.2, "z": 0.3})",
                          R"({"v3": [0.1, 0.2, 0.3]})"}) {
        SCOPED_TRACE(o);
        json c = {
            {"type", "cyl"}, {"r", 0.1}, {"hh", 0.2}, {"o", json::parse(o)}, {"rot", {0, 0, 1.5}}};
        game::ItemCollider col = game::ItemCollider::from_json(c);
        EXPECT_TRUE(col.is_cylinder());
        EXPECT_NEAR(col.o.y, 0.2f, 1e-6f);
        EXPECT_NEAR(col.o.z, 0.3f, 1e-6f);
        ASSERT_TRUE(col.rot);
        EXPECT_FLOAT_EQ(col.rot->z, 1.5f);
    }
}

TEST(ItemDef, continuous_collision_defaults_by_mass) {
    EXPECT_TRUE(parse(R"({"mass": 19.9})").effective_ccd());
    // The limit is exclusive: 19.9 still gets continuous collision and 20 does not. An explicit
    // "ccd" wins over the mass, as the 50 below shows.
    EXPECT_FALSE(parse(R"({"mass": 20})").effective_ccd());
    EXPECT_TRUE(parse(R"({"mass": 50, "ccd": true})").effective_ccd());
}

TEST(ItemDef, survives_a_round_trip_through_json) {
    ItemDef d = parse(R"({"mass": 3, "kind": "box", "target": "hall", "size": [1, 2, 3],
        "carry": "drag", "fragile": 2.5, "keepBroken": true, "npcHit": {"max": 1},
        "colliders": [{"type": "capsule", "r": 0.1, "hh": 0.3, "o": [0, 1, 0]}]})");
    ItemDef back = ItemDef::from_json("x", d.to_json());
    // The records are compared through their JSON. A key that to_json() left out would be missing
    // on both sides and go unnoticed, so the behaviour of some fields is checked directly as well.
    EXPECT_EQ(back.to_json(), d.to_json());
    EXPECT_TRUE(back.is_drag());
    EXPECT_EQ(back.npc_hit, json({{"max", 1}}));

    ItemDef facts = parse(R"({"behaviour": "toy", "tool": "spray", "sips": 3, "heldSize": 0.25,
        "heldTilt": [0.1, 0.2, 0.3], "heldUpright": true, "hintKey": "hud.x", "putKey": "p.y",
        "paintColor": "wrong", "mountable": true, "books": true, "fragileContents": true,
        "squeakSpeed": 2.5, "squeakGap": 0.25, "names": {"ru": "Кот", "en": "Cat"},
        "breakDebris": [{"n": 3, "color": "#123456"}], "breakSparks": 4, "breakSplash": 5,
        "breakToast": "notify.z"})");
    EXPECT_EQ(ItemDef::from_json("x", facts.to_json()).to_json(), facts.to_json());
    // The comparison above cannot see a key dropped by both conversions, so a few keys are also
    // read straight from the output.
    EXPECT_EQ(facts.to_json()["tool"], "spray");
    EXPECT_EQ(facts.to_json()["paintColor"], "wrong");
    EXPECT_EQ(facts.to_json()["breakDebris"][0]["n"], 3);
}

// The keys that say what an item is: each present with a value of the wrong type warns once,
// naming the item and the key, and takes its default.
TEST(ItemDef, a_wrongly_typed_fact_warns_and_takes_its_default) {
    struct Case {
        const char* key;
        const char* value;
    };
    // Some of these have the right JSON type but an unusable value: a tool name that is not known,
    // a fractional or negative sip count, a tilt with two numbers, names without "en", and a
    // splash count of 1e9. They must be refused in the same way as a wrong type.
    const Case cases[] = {
        {"behaviour", "3"},
        {"tool", R"("hammer")"},
        {"tool", "true"},
        {"sips", "2.5"},
        {"sips", "-1"},
        {"heldSize", R"("big")"},
        {"heldTilt", "[1, 2]"},
        {"heldUpright", "1"},
        {"hintKey", "{}"},
        {"putKey", "null"},
        {"paintColor", "1"},
        {"mountable", R"("yes")"},
        {"books", "[]"},
        {"fragileContents", "0"},
        {"squeakSpeed", "true"},
        {"squeakGap", R"("0.2")"},
        {"names", R"({"ru": "Кот"})"},
        {"breakDebris", R"([{"n": "many", "color": "#fff"}])"},
        {"breakSparks", R"("lots")"},
        {"breakSplash", "1e9"},
        {"breakToast", "5"},
    };
    // The record built from an empty object is the reference. Comparing whole records shows that a
    // bad key takes its own default and also leaves every other written field alone.
    const json plain = ItemDef::from_json("cat", json::object()).to_json();
    for (const Case& c : cases) {
        // A new capture for each case keeps the count at 1 per bad value; with a shared one, the
        // two "tool" cases would add up.
        engine::LogCapture log;
        json rec = json::object();
        rec[c.key] = *engine::parse_json(c.value);
        ItemDef d = ItemDef::from_json("cat", rec);
        EXPECT_EQ(log.count("'cat' key '" + std::string(c.key) + "'"), 1)
            << c.key << " " << c.value;
        EXPECT_EQ(d.to_json(), plain) << c.key << " " << c.value;
    }
    // Absent keys are quiet.
    engine::LogCapture log;
    // The same reader must stay silent when a key is simply missing, so ordinary records that
    // leave out most facts do not fill the log.
    ItemDef d = ItemDef::from_json("cat", json::object());
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(d.tool, game::ItemTool::none);
    EXPECT_FALSE(d.is_drink());
    EXPECT_FLOAT_EQ(d.held_size, 0.17f);
    EXPECT_EQ(d.put_key, "prompt.put");
    EXPECT_EQ(d.paint_color, game::BucketColor::none);
}

TEST(ItemDefs, door_leaf_builds_its_own_record) {
    // A door leaf is built from its size and a flag instead of being looked up in the table. At
    // the same size the flag chooses between 22 and 28 kg.
    ItemDef d = ItemDefs::door_def({0.8f, 2.0f, 0.04f}, true);
    EXPECT_EQ(d.kind, "debris");
    EXPECT_FLOAT_EQ(d.mass, 22.0f);
    EXPECT_FLOAT_EQ(ItemDefs::door_def({0.8f, 2.0f, 0.04f}, false).mass, 28.0f);
    EXPECT_TRUE(d.is_drag() && d.flammable);
    ASSERT_EQ(d.colliders.size(), 1u);
    // Half of the 0.04 thickness would be 0.02, but the collider gets 0.03, so the body is thicker
    // than the visible leaf.
    EXPECT_NEAR(d.colliders[0].h.z, 0.03f, 1e-6f);
    EXPECT_EQ(d.name_key.value_or(""), "items.door");
}

// Mass is kept within 0 to 1000, sizes and radii go up to 20, offsets stay within 20 either way,
// and a negative half extent becomes 0. In the anvil, h of (1e30, -2, 0.5) turns into (20, 0,
// 0.5). Values already in range, such as the chair's mass of 6, come through unchanged.
TEST(ItemDefsTable, masses_and_sizes_beyond_physics_are_clamped_with_one_line_per_item) {
    ItemDefsStore store;
    engine::LogCapture log;
    ASSERT_TRUE(ItemDefs::load_from_json(store, *engine::parse_json(R"({
        "anvil": {"mass": 1e30, "kind": "x", "size": [1e30, 1, 1],
                  "colliders": [{"type": "box", "h": [1e30, -2, 0.5], "o": [0, -1e30, 0]}]},
        "ghost": {"mass": -3, "kind": "x", "colliders": [{"type": "ball", "r": 1e9}]},
        "chair": {"mass": 6, "kind": "x", "size": [0.5, 1, 0.5],
                  "colliders": [{"type": "box", "h": [0.25, 0.5, 0.25]}]}
    })")));
    const ItemDef& anvil = *store.defs.at("anvil");
    EXPECT_EQ(anvil.mass, 1000.0f);
    EXPECT_EQ(*anvil.size, glm::vec3(20, 1, 1));
    EXPECT_EQ(anvil.colliders[0].h, glm::vec3(20, 0, 0.5f));
    EXPECT_EQ(anvil.colliders[0].o, glm::vec3(0, -20, 0));
    EXPECT_EQ(store.defs.at("ghost")->mass, 0.0f);
    EXPECT_EQ(store.defs.at("ghost")->colliders[0].r, 20.0f);
    EXPECT_EQ(store.defs.at("chair")->mass, 6.0f);
    // The anvil has several bad values and the ghost two, yet each item logs one line. The chair
    // logs none, so the total is 2.
    EXPECT_EQ(log.count("out of range, clamped"), 2);
    EXPECT_EQ(log.count("'anvil' has a mass or size out of range"), 1);
}

class ItemDefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name make the folder unique, so tests running in parallel do
        // not overwrite each other's table. Removing it first clears anything left by an earlier
        // run that had the same name.
        _dir = fs::temp_directory_path() /
               ("valmora_items_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir / "data");
        // The first root holds the game data and the second the user's files; both lie in the
        // temporary folder, so the real ones are not touched.
        files = engine::Files(_dir, _dir / "user");
    }
    void TearDown() override { fs::remove_all(_dir); }
    void write(const std::string& text) {
        engine::write_text_file_atomic(_dir / "data" / "item_defs.json", text);
    }

    engine::Files files;
    ItemDefsStore store;

private:
    fs::path _dir;
};

TEST_F(ItemDefsFile, missing_or_malformed_file_fails_with_a_clear_line) {
    {
        engine::LogCapture log;
        EXPECT_FALSE(ItemDefs::load_defs(store, files));
        EXPECT_TRUE(log.contains("data/item_defs.json"));
        // A lookup after a failed load gives none, so callers of get_def() have to handle an empty
        // reference.
        EXPECT_FALSE(ItemDefs::get_def(store, files, "sofa"));
    }
    // The first text is cut off and does not parse. The second parses, but its top level is an
    // array where a table of items is needed. Both must fail and leave the store empty.
    for (const char* bad : {"{\"sofa\": ", "[1, 2]"}) {
        SCOPED_TRACE(bad);
        // Each bad text starts with a cleared store, so the result cannot depend on the attempt
        // before it.
        store.clear();
        write(bad);
        engine::LogCapture log;
        EXPECT_FALSE(ItemDefs::load_defs(store, files));
        EXPECT_TRUE(log.contains("data/item_defs.json"));
        EXPECT_TRUE(store.defs.empty());
    }
}

TEST_F(ItemDefsFile, loads_once_and_gives_pocket_items_the_hold_carry) {
    // The can is a pocket item with no "carry" and receives "hold". The sled is one too, but its
    // own "drag" must survive. The entry "bad" is a number, not a record: it is skipped and the
    // rest of the table still loads.
    write(R"({"can": {"id": "can", "mass": 0.5, "kind": "junk", "pocket": true, "colliders": []},
              "sled": {"id": "sled", "mass": 4, "kind": "junk", "pocket": true, "carry": "drag",
                       "colliders": []},
              "bad": 5})");
    auto can = ItemDefs::get_def(store, files, "can");  // loads on first use
    ASSERT_TRUE(can);
    EXPECT_EQ(can->carry.value_or(""), "hold");
    EXPECT_EQ(ItemDefs::get_def(store, files, "sled")->carry.value_or(""), "drag");
    EXPECT_FALSE(ItemDefs::get_def(store, files, "bad"));
    EXPECT_EQ(ItemDefs::get_def(store, files, "can"), can);  // one shared record

    // The file now holds a different table, but the store is already loaded. load_defs() reports
    // success without replacing its contents, so "can" is still found and "other" is not.
    write(R"({"other": {"mass": 1, "kind": "junk", "colliders": []}})");
    EXPECT_TRUE(ItemDefs::load_defs(store, files));
    EXPECT_TRUE(ItemDefs::get_def(store, files, "can"));
    EXPECT_FALSE(ItemDefs::get_def(store, files, "other"));

    // Clearing the store is what makes the next lookup read the file again.
    store.clear();
    EXPECT_TRUE(ItemDefs::get_def(store, files, "other"));
}

TEST_F(ItemDefsFile, undefined_id_gives_none_and_the_spawn_error) {
    write(R"({"can": {"mass": 0.5, "kind": "junk", "colliders": []}})");
    engine::LogCapture log;
    // get_def() is the quiet lookup, for ids that may well be absent. require_def() also returns
    // none, but logs an error that names the id, so a failed spawn can be traced.
    EXPECT_FALSE(ItemDefs::get_def(store, files, "door"));
    EXPECT_FALSE(log.contains("Нет предмета"));
    EXPECT_FALSE(ItemDefs::require_def(store, files, "piano"));
    EXPECT_TRUE(log.contains("Нет предмета piano"));
    EXPECT_TRUE(ItemDefs::require_def(store, files, "can"));
}

// The game's own data file: the rules of the day and of the props depend on these values.
class GameItemDefs : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share one loaded store. They must only read it,
    // since a change made by one would show up in the next.
    static void SetUpTestSuite() {
        // The data root is the source tree, so the real table is read, while the user root points
        // to the temporary folder.
        _files = engine::Files(VALMORA_SOURCE_DIR, fs::temp_directory_path());
        ASSERT_TRUE(ItemDefs::load_defs(_store, _files));
    }
    static const ItemDefsStore& store() { return _store; }
    // Gives none for an unknown id. Most tests below dereference the result at once, so the ids
    // they use have to be in the table.
    static game::ItemDefRef def(const std::string& id) {
        return ItemDefs::get_def(_store, _files, id);
    }

private:
    static inline engine::Files _files;
    static inline ItemDefsStore _store;
};

TEST_F(GameItemDefs, every_item_the_rules_name_is_defined) {
    // Rules look these items up by id, so renaming or removing one in the data has to be matched
    // wherever the id is used.
    for (const char* id : {"sofa",
                           "table",
                           "tv",
                           "carpet",
                           "books",
                           "box_hall1",
                           "box_hall2",
                           "box_kitchen1",
                           "box_kitchen2",
                           "box_ward1",
                           "box_ward2",
                           "box_bath",
                           "vase",
                           "flower",
                           "lamp",
                           "painting_bears",
                           "painting_herring",
                           "radio",
                           "bucket_ok",
                           "bucket_wrong",
                           "bucket",
                           "roller",
                           "extinguisher",
                           "beer",
                           "fish",
                           "teddy",
                           "duck",
                           "microwave",
                           "guitar",
                           "nailbox",
                           "apple",
                           "mug",
                           "toast",
                           "bulb",
                           "boot",
                           "banana",
                           "bottle",
                           "newspaper",
                           "ticket",
                           "bread",
                           "sock"}) {
        SCOPED_TRACE(id);
        auto d = def(id);
        ASSERT_TRUE(d);
        // The id inside the record must equal its key in the table, since code holding only the
        // record relies on it.
        EXPECT_EQ(d->id, id);
    }
    EXPECT_FALSE(def("door"));  // a door leaf builds its own record
}

TEST_F(GameItemDefs, day_tasks_find_their_items) {
    std::set<std::string> small, fragile, boxes;
    for (const auto& [id, d] : store().defs) {
        if (d->task == "small") small.insert(id);
        if (d->task == "fragile") fragile.insert(id);
        if (d->kind == "box") boxes.insert(id);
    }
    // The counts are exact, so adding a "small" item or a box to the data fails here until the
    // number is changed on purpose.
    EXPECT_EQ(small.size(), 8u);
    EXPECT_EQ(fragile, (std::set<std::string>{"vase", "flower"}));
    EXPECT_EQ(boxes.size(), 7u);
    const std::set<std::string> rooms = {"hall",     "kitchen",  "wardrobe",
                                         "bathroom", "entrance", "balcony"};
    // This catches a mistyped room in any box, including one that is not in the list of pairs
    // below.
    for (const std::string& id : boxes) EXPECT_TRUE(rooms.count(def(id)->target)) << id;
    const std::pair<const char*, const char*> targets[] = {
        {"box_hall1", "hall"},       {"box_hall2", "hall"},     {"box_kitchen1", "kitchen"},
        {"box_kitchen2", "kitchen"}, {"box_ward1", "wardrobe"}, {"box_ward2", "wardrobe"},
        {"box_bath", "bathroom"}};
    for (auto [id, room] : targets) EXPECT_EQ(def(id)->target, room) << id;
    EXPECT_EQ(def("painting_bears")->kind, "painting");
    EXPECT_EQ(def("painting_herring")->kind, "painting");
}

TEST_F(GameItemDefs, breakable_things_really_break) {
    for (const auto& [id, d] : store().defs) {
        // Any one of the three facts makes an item count as glassy: the shard flag, a glass sound
        // or a ceramic sound. Without a fragility above 0 such an item would sound like glass but
        // lack the break speed that fragile items get.
        const bool glassy = d->glass_shards || d->sound == "glass" || d->sound == "ceramic";
        if (glassy) {
            EXPECT_GT(d->fragile, 0.0f) << id << " is glass or ceramic";
        }
    }
    EXPECT_TRUE(def("tv")->is_fragile());
    EXPECT_TRUE(def("tv")->keep_broken);  // a broken TV stays, cracked and smoking
    EXPECT_TRUE(def("sofa")->hp.has_value());
    EXPECT_GE(def("sofa")->initial_hp(), 16.0f);  // room for every tear stage
    // takes_damage() is the right check here because health alone is enough for it; these items
    // need not be fragile.
    for (const char* id : {"beer", "microwave", "guitar", "flower"})
        EXPECT_TRUE(def(id)->takes_damage()) << id << " has a break effect";
    EXPECT_FLOAT_EQ(def("tv")->mass, 12.0f);        // the TV's prompt shows 12 kg
    EXPECT_FLOAT_EQ(def("bucket_ok")->mass, 9.0f);  // and the paint buckets' 9 kg
    EXPECT_FLOAT_EQ(def("bucket_wrong")->mass, 9.0f);
}

TEST_F(GameItemDefs, pocket_tools_and_consumables_fit_in_pockets) {
    for (const char* id : {"roller", "extinguisher", "beer", "bulb"}) {
        EXPECT_TRUE(def(id)->pocket) << id;
        // Loading fills in "hold" for a pocket item that has no carry, so for such an item this
        // fails only when the data names a different one.
        EXPECT_EQ(def(id)->carry.value_or(""), "hold") << id;
    }
}

// Every collider is a real shape that lies inside the item's size, and the colliders
// together span most of it, so the plain stand-in box and the body agree.
TEST_F(GameItemDefs, bodies_are_well_formed) {
    // A type outside this set would be treated as a round shape by the branch below, so the name
    // is checked before the extents are worked out.
    const std::set<std::string> types = {"box", "ball", "cyl", "capsule"};
    for (const auto& [id, d] : store().defs) {
        SCOPED_TRACE(id);
        EXPECT_GT(d->mass, 0.0f);
        // This limit for real items is much tighter than the 1000 at which the loader clamps, so a
        // mass with one digit too many is still noticed.
        EXPECT_LE(d->mass, 100.0f);
        // A fatal check, because the size is dereferenced further down.
        ASSERT_TRUE(d->size);
        ASSERT_FALSE(d->colliders.empty());
        // The bounds start inside out, so the first collider sets both ends.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& c : d->colliders) {
            EXPECT_TRUE(types.count(c.type)) << c.type;
            glm::vec3 half;
            if (c.is_box()) {
                EXPECT_GT(glm::min(c.h.x, glm::min(c.h.y, c.h.z)), 0.0f);
                half = c.h;
            } else {
                EXPECT_GT(c.r, 0.0f);
                if (!c.is_ball()) {
                    EXPECT_GT(c.hh, 0.0f);
                }
                // Round shapes stand along Y. A ball reaches r, a cylinder hh, and a capsule hh
                // plus its round cap: r 0.1 with hh 0.3 gives 0.4.
                const float along = c.is_ball() ? c.r : c.hh + (c.is_capsule() ? c.r : 0.0f);
                half = glm::vec3(c.r, along, c.r);
            }
            if (c.rot) {
                // Only quarter turns about one axis are used: swap the extents they swap.
                if (std::abs(std::abs(c.rot->z) - 1.5708f) < 1e-3f) std::swap(half.x, half.y);
                if (std::abs(std::abs(c.rot->x) - 1.5708f) < 1e-3f) std::swap(half.y, half.z);
            }
            lo = glm::min(lo, c.o - half);
            hi = glm::max(hi, c.o + half);
        }
        // Half the size, since the item's box is taken to be centred on its origin and the bounds
        // are compared on both sides.
        const glm::vec3 s = *d->size * 0.5f;
        for (int k = 0; k < 3; ++k) {
            // Colliders may stick out by 0.02 on each side, and together they must span at least
            // 80% of the size. For a size of 1 the bounds must lie within -0.52 and 0.52 and be at
            // least 0.8 apart.
            EXPECT_GE(lo[k], -s[k] - 0.02f) << "axis " << k;
            EXPECT_LE(hi[k], s[k] + 0.02f) << "axis " << k;
            EXPECT_GE(hi[k] - lo[k], 2.0f * s[k] * 0.8f) << "axis " << k;
        }
        EXPECT_GE(d->shards, 0);
        // A closed list of materials, so a misspelt sound name in the data fails here with the
        // name printed.
        EXPECT_TRUE(d->sound == "wood" || d->sound == "metal" || d->sound == "cardboard" ||
                    d->sound == "glass" || d->sound == "ceramic" || d->sound == "fabric" ||
                    d->sound == "plastic" || d->sound == "stone")
            << d->sound;
    }
}

}  // namespace
