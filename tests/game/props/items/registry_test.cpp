// The item families and the facts of the game's own items: every held tool and drink, and
// every item with a family, carries the data its behaviour reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/core/item_defs.h"
#include "game/props/item_hooks.h"
#include "game/props/items/item_behaviour.h"

namespace {

using engine::json;
using game::BucketColor;
using game::ItemDef;
using game::ItemHooks;
using game::ItemTool;

// The definitions are loaded once for the whole suite and read through const accessors, since the
// tests here only compare facts and have no need of a fresh table.
class GameItems : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path());
        ASSERT_TRUE(game::ItemDefs::load_defs(_store, files));
    }
    static const game::ItemDefsStore& store() { return _store; }
    // An unknown id gives one static empty definition, so a caller gets a valid reference and
    // failed comparisons instead of a null dereference. Callers that must tell the two apart test
    // empty().
    static const ItemDef& def(const std::string& id) {
        static const ItemDef none;
        auto d = game::ItemDefs::find_def(_store, id);
        return d ? *d : none;
    }

private:
    static inline game::ItemDefsStore _store;
};

TEST_F(GameItems, every_family_exists_and_has_its_data) {
    int with_family = 0;
    for (const auto& [id, d] : store().defs) {
        // check_def returns its faults as text. Comparing with an empty list, rather than testing
        // empty(), makes a failure print the faults themselves.
        EXPECT_EQ(ItemHooks::check_def(*d), std::vector<std::string>{}) << id;
        if (!d->behaviour.empty()) {
            ++with_family;
            EXPECT_NE(game::find_behaviour(d->behaviour), nullptr) << id;
        }
    }
    // A lower bound, so that new items need no change here, while a table that lost its behaviour
    // names cannot pass by skipping the check above.
    EXPECT_GE(with_family, 19);
}

// What the pockets' use reads must be in the item's initial state, and a tool or a drink is
// carried in the pockets.
TEST_F(GameItems, every_tool_and_drink_is_a_pocket_item_with_its_state) {
    int tools = 0, drinks = 0;
    for (const auto& [id, d] : store().defs) {
        if (!d->is_tool() && !d->is_drink()) continue;
        SCOPED_TRACE(id);
        EXPECT_TRUE(d->pocket);
        EXPECT_GT(d->held_size, 0.0f);
        // The state is built from the definition alone, so whatever the use of a tool or a drink
        // reads has to come from here.
        const json st = ItemHooks::init_state(*d);
        if (d->tool == ItemTool::paint) {
            ++tools;
            EXPECT_TRUE(st.contains("color") && st.contains("amount")) << st;
        }
        if (d->tool == ItemTool::spray) {
            ++tools;
            // The default of 0.0 makes a missing charge fail just as a wrong one does.
            EXPECT_EQ(st.value("charge", 0.0), 1.0);
        }
        if (d->is_drink()) {
            ++drinks;
            // The whole object is compared, so an extra key fails as well as a missing one.
            EXPECT_EQ(st, json({{"opened", false}, {"sips", 0}}));
        }
    }
    // Exact counts prove that the branches above really ran. A further paint or spray tool, or
    // another drink, has to be counted here too.
    EXPECT_EQ(tools, 2);
    EXPECT_EQ(drinks, 1);
}

// The facts the game's rules were built on, one row per item.
TEST_F(GameItems, held_items_and_families_say_what_they_are) {
    struct Row {
        const char* id;
        const char* family;
        ItemTool tool;
        int sips;
        float held_size;
    };
    // The two tools are held at 0.3 and the other rows at 0.17, the drink included. An empty
    // family, as for the bulb and the mug, means the item has no behaviour of its own.
    const Row rows[] = {
        {"roller", "roller", ItemTool::paint, 0, 0.3f},
        {"extinguisher", "", ItemTool::spray, 0, 0.3f},
        {"beer", "beer", ItemTool::none, 4, 0.17f},
        {"bulb", "", ItemTool::none, 0, 0.17f},
        {"lamp", "lamp", ItemTool::none, 0, 0.17f},
        {"radio", "radio", ItemTool::none, 0, 0.17f},
        {"tv", "tv", ItemTool::none, 0, 0.17f},
        {"bucket_ok", "paint_bucket", ItemTool::none, 0, 0.17f},
        {"bucket", "bucket", ItemTool::none, 0, 0.17f},
        {"sofa", "sofa", ItemTool::none, 0, 0.17f},
        {"carpet", "carpet", ItemTool::none, 0, 0.17f},
        {"fish", "fish", ItemTool::none, 0, 0.17f},
        {"teddy", "toy", ItemTool::none, 0, 0.17f},
        {"box_ward2", "box", ItemTool::none, 0, 0.17f},
        {"mug", "", ItemTool::none, 0, 0.17f},
    };
    for (const Row& r : rows) {
        const ItemDef& d = def(r.id);
        // Asserted first because a row such as the mug's expects no family, no tool and no sips,
        // which the empty definition of an unknown id could match as well.
        ASSERT_FALSE(d.empty()) << r.id;
        EXPECT_EQ(d.behaviour, r.family) << r.id;
        EXPECT_EQ(d.tool, r.tool) << r.id;
        EXPECT_EQ(d.sips, r.sips) << r.id;
        EXPECT_FLOAT_EQ(d.held_size, r.held_size) << r.id;
    }
    EXPECT_EQ(def("roller").held_tilt, glm::vec3(0.3f, 0.0f, 0.2f));
    EXPECT_TRUE(def("roller").held_upright);
    EXPECT_EQ(def("extinguisher").held_tilt, glm::vec3(0.2f, 0.3f, 0.0f));
    EXPECT_EQ(def("bulb").hint_key, "hud.bulbHint");
    EXPECT_EQ(def("carpet").put_key, "prompt.unroll");
    EXPECT_EQ(def("sofa").put_key, "prompt.put");
    EXPECT_EQ(def("bucket_ok").paint_color, BucketColor::ordered);
    EXPECT_EQ(def("bucket_wrong").paint_color, BucketColor::wrong);
    EXPECT_TRUE(def("tv").mountable);
    EXPECT_FALSE(def("lamp").mountable);
    for (const auto& [id, d] : store().defs) {
        SCOPED_TRACE(id);
        // Comparing the flag with the id test checks both directions: the named boxes have it, and
        // any other item that gained it would fail.
        EXPECT_EQ(d->fragile_contents, id == "box_kitchen1" || id == "box_bath");
        EXPECT_EQ(d->books, id == "box_hall2");
        // Kind and family must agree both ways: a box without the box family fails, and so does
        // another kind that uses it.
        EXPECT_EQ(d->behaviour == "box", d->kind == "box");
    }
    EXPECT_DOUBLE_EQ(def("teddy").squeak_speed, 3.0);
    EXPECT_DOUBLE_EQ(def("duck").squeak_gap, 0.2);
    EXPECT_EQ(def("flower").break_fx.debris.size(), 2u);
    EXPECT_EQ(def("microwave").break_fx.sparks, 20);
    EXPECT_EQ(def("guitar").break_fx.toast, "notify.guitar");
    EXPECT_EQ(def("beer").break_fx.splash, 10);
}

TEST(ItemFamilies, a_missing_family_or_its_missing_data_is_named) {
    // The parse result is dereferenced unchecked, so the text of a case must be valid JSON.
    const auto with = [](const char* text) {
        return ItemDef::from_json("x", *engine::parse_json(text));
    };
    struct Case {
        const char* def;
        const char* fault;  // "": none
    };
    // The box rows show one definition with and without its target. A squeakSpeed of 0 is a fault
    // although the key is there, and the roller has a tool, but of the wrong kind.
    const Case cases[] = {
        {R"({})", ""},
        {R"({"behaviour": "dragon"})", "no behaviour family 'dragon'"},
        {R"({"behaviour": "box"})", "'target'"},
        {R"({"behaviour": "box", "target": "hall"})", ""},
        {R"({"behaviour": "paint_bucket"})", "'paintColor'"},
        {R"({"behaviour": "toy", "squeakSpeed": 0})", "'squeakSpeed'"},
        {R"({"behaviour": "beer"})", "'sips'"},
        {R"({"behaviour": "roller", "tool": "spray"})", "paint tool"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faults = ItemHooks::check_def(with(c.def));
        if (!*c.fault) {
            EXPECT_TRUE(faults.empty()) << c.def;
            continue;
        }
        // Fatal, because faults[0] is read next. Exactly one fault is wanted, so a bad family must
        // not set off further complaints.
        ASSERT_EQ(faults.size(), 1u) << c.def;
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
    // A table with such a definition warns once for it when it is checked.
    game::ItemDefsStore store;
    ASSERT_TRUE(game::ItemDefs::load_from_json(
        store, *engine::parse_json(R"({"a": {"behaviour": "dragon"}, "b": {}})")));
    // The capture starts after the load, so what it counts comes from check_defs.
    engine::LogCapture log;
    ItemHooks::check_defs(store);
    EXPECT_EQ(log.count("dragon"), 1);
    // The plain item must stay unmentioned. The quotes keep a stray letter b in other text from
    // matching.
    EXPECT_FALSE(log.contains("'b'"));
}

// An item whose family does not exist behaves as a plain one.
TEST(ItemFamilies, an_unknown_family_gives_the_plain_answers) {
    ItemDef d = ItemDef::from_json("x", *engine::parse_json(R"({"behaviour": "dragon"})"));
    EXPECT_EQ(ItemHooks::init_state(d), json::object());
    // With no family to clean it, the state comes back as it went in, unknown keys included.
    EXPECT_EQ(ItemHooks::clean_state(d, json{{"a", 1}}), json({{"a", 1}}));
}

}  // namespace
