// The prop's plain state record: JSON in and out, and taking one silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "game/core/mats.h"
#include "game/props/prop.h"
#include "game/props/prop_state.h"
#include "hooks_fixture.h"

namespace {

using engine::json;
using game::Prop;
using game::PropState;
using props_test::PropWorld;

// One row of the table below. The defaults of the last two fields suit a prop that stays in the
// world, so just the row for a prop that leaves needs to give them.
struct ApplyCase {
    const char* name;
    const char* item;
    const char* record;  // JSON of the record applied to a fresh prop
    const char* back;    // JSON of the record read back; null: the same
    bool removed = false;
    size_t shards = 0;
};

class PropStateApply : public ::testing::TestWithParam<ApplyCase> {};

// Applies one record to a fresh prop, reads it back, then runs one step and one frame to see what
// the record leads to. The read-back record, the black material and the absence of feedback are
// checked before that step, since stepping changes burning.
TEST_P(PropStateApply, a_record_applied_reads_back_with_its_looks_and_no_feedback) {
    const ApplyCase& c = GetParam();
    PropWorld w;
    Prop* p = w.spawn_ready(c.item, {0, 0.3f, 0});
    ASSERT_NE(p, nullptr);
    // A row with removed set loses its prop in w.frame() at the end, so from there on the prop is
    // reached through this reference and not through p.
    engine::WeakRef<Prop> ref(p);
    int events = 0;
    for (const char* name : {"prop:broken", "prop:charred"})
        w.game.on(nullptr, name, [&](const game::EventData&) { ++events; });
    // Both sides of the comparison go through from_json, so a row's JSON is compared as the record
    // it parses to and not as text.
    const PropState in = PropState::from_json(*engine::parse_json(c.record));
    const PropState want = c.back ? PropState::from_json(*engine::parse_json(c.back)) : in;

    // The capture spans apply_state alone, so text printed while the world and the prop were being
    // set up cannot fail the toast check.
    testing::internal::CaptureStdout();
    p->apply_state(in);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(p->state_record().to_json(), want.to_json());
    // The second check sends the record through JSON once more and compares the structs, so a
    // field lost in either direction shows up here.
    EXPECT_EQ(PropState::from_json(p->state_record().to_json()), want);
    // A removed prop is freed at the end of a frame and none has run yet, so p can still be read
    // for the removed row too.
    EXPECT_EQ(p->removed, c.removed);
    EXPECT_EQ(w.shards.spawned.size(), c.shards);
    if (!c.removed) {
        const bool black =
            p->meshes()[0]->surface_material(0) == game::Mats::get_mat(w.mats, "charred");
        // Checked both ways: a charred record must turn the first surface to the charred material,
        // and an uncharred one must leave it alone.
        EXPECT_EQ(black, want.charred);
    }
    // Silent: no sound, toast, event or counter.
    EXPECT_TRUE(w.sound.played.empty());
    EXPECT_EQ(printed.find("[toast]"), std::string::npos) << printed;
    EXPECT_EQ(events, 0);
    EXPECT_EQ(w.game.stats.get("broken"), 0);
    EXPECT_EQ(w.game.stats.get("burned"), 0);
    // A burning record keeps burning on the prop's own steps; a charred one never burns.
    w.step();
    // The frame carries out the pending deletion, which empties ref for the removed row and leaves
    // it set for the others.
    w.frame();
    Prop* q = ref.get();
    ASSERT_EQ(q == nullptr, c.removed);
    // The half_burnt row starts at 7.0, and a single step must already have raised it. The test
    // goes by want and not by in, so the mug, whose 5.0 is dropped to 0, is left out.
    if (q && want.burning > 0.0) {
        EXPECT_GT(q->burning, want.burning);
    }
    if (q && want.charred) {
        EXPECT_EQ(q->burning, 0.0);
    }
}

// Each row's name becomes part of its test's name, so a new row needs a unique one made of
// letters, digits and underscores. Rows with a fourth string are those where the prop corrects the
// record; with nullptr the prop must give back what it was given.
INSTANTIATE_TEST_SUITE_P(
    Prop, PropStateApply,
    ::testing::Values(ApplyCase{"whole", "box_hall1",
                                R"({"hp": 0.5, "cracked": false, "broken": false, "charred": false,
                      "burning": 0, "state": {"damaged": true}})",
                                nullptr},
                      ApplyCase{"cracked", "t_hp",
                                R"({"hp": 40, "cracked": true, "broken": false, "charred": false,
                      "burning": 0, "state": {}})",
                                nullptr},
                      ApplyCase{"half_burnt", "box_hall1",
                                R"({"hp": 1, "cracked": false, "broken": false, "charred": false,
                      "burning": 7.0, "state": {"damaged": true}})",
                                nullptr},
                      ApplyCase{"charred", "box_hall1",
                                R"({"hp": 1, "cracked": true, "broken": false, "charred": true,
                      "burning": 0, "state": {"damaged": false}})",
                                nullptr},
                      // A record cannot be both: the char puts the fire out.
                      ApplyCase{"charred_and_burning_is_charred", "box_hall1",
                                R"({"hp": 1, "cracked": false, "broken": false, "charred": true,
                      "burning": 3.0, "state": {"damaged": false}})",
                                R"({"hp": 1, "cracked": false, "broken": false, "charred": true,
                      "burning": 0, "state": {"damaged": false}})"},
                      ApplyCase{"broken_kept", "t_keep",
                                R"({"hp": -2, "cracked": true, "broken": true, "charred": false,
                      "burning": 0, "state": {}})",
                                nullptr},
                      ApplyCase{"broken_leaves_as_shards", "t_frag1",
                                R"({"hp": -5, "cracked": false, "broken": true, "charred": false,
                      "burning": 0, "state": {}})",
                                nullptr, true, 1},
                      ApplyCase{"not_flammable_does_not_burn", "mug",
                                R"({"hp": 1, "cracked": false, "broken": false, "charred": false,
                      "burning": 5.0, "state": {}})",
                                R"({"hp": 1, "cracked": false, "broken": false, "charred": false,
                      "burning": 0, "state": {}})"},
                      // The item's keys are checked: a wrong type takes the initial value.
                      ApplyCase{"item_state_is_checked", "box_hall1",
                                R"({"hp": 1, "cracked": false, "broken": false, "charred": false,
                      "burning": 0, "state": {"damaged": "yes", "note": 3}})",
                                R"({"hp": 1, "cracked": false, "broken": false, "charred": false,
                      "burning": 0, "state": {"damaged": false, "note": 3}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each key is judged by itself: a bad one falls back to its default and is warned about once,
// while the good keys beside it keep their values.
TEST(PropState, missing_and_wrongly_typed_keys_take_defaults_with_one_warning_each) {
    struct Case {
        const char* json;
        std::vector<const char*> bad;  // keys warned about
    };
    // In the last row charred is a proper false, so it is missing from the list of five keys
    // although its neighbours are all of the wrong type. The number 1 does not pass for a boolean,
    // nor the string "3" for a number.
    const std::vector<Case> cases = {
        {R"({"hp": 3, "cracked": true, "broken": false, "charred": false, "burning": 2,
             "state": {"on": true}})",
         {}},
        {R"({})", {"hp", "cracked", "broken", "charred", "burning", "state"}},
        {R"({"hp": "3", "cracked": 1, "broken": null, "charred": false, "burning": [2],
             "state": []})",
         {"hp", "cracked", "broken", "burning", "state"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Made anew in each pass, so the counts below start from zero for every case.
        engine::LogCapture log;
        const json j = *engine::parse_json(c.json);
        const PropState s = PropState::from_json(j);
        for (const char* key : {"hp", "cracked", "broken", "charred", "burning", "state"}) {
            const bool bad = std::find_if(c.bad.begin(), c.bad.end(), [&](const char* k) {
                                 return std::string(k) == key;
                             }) != c.bad.end();
            // The key is searched for with its quotes, so a message that merely contains the same
            // letters is not counted.
            EXPECT_EQ(log.count(std::string("'") + key + "'"), bad ? 1 : 0) << key;
            json got = s.to_json()[key];
            // A good key must come back as the input gave it, a bad one as a default record writes
            // it. For {"hp": "3"} that means the default hp and not 3.
            EXPECT_EQ(got, bad ? PropState{}.to_json()[key] : engine::js::get(j, key)) << key;
        }
    }
}

TEST(PropState, input_that_is_no_record_or_not_finite_gives_defaults) {
    engine::LogCapture log;
    EXPECT_EQ(PropState::from_json(json::array({1, 2})), PropState{});
    EXPECT_EQ(log.count("no record"), 1);
    // Starts from a full default record, so the two numbers set below are all that could make the
    // result differ. They are set on the value because JSON text has no way to write NaN or
    // infinity.
    json j = PropState{}.to_json();
    j["hp"] = std::nan("");
    j["burning"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(PropState::from_json(j), PropState{});
}

// Applies a marked record and then a default one. The cracks and the char outlast the second
// record, while hp and the item's state go back with it.
TEST(PropState, cracked_broken_and_charred_go_one_way) {
    PropWorld w;
    Prop* p = w.spawn_ready("box_hall1", {0, 0.3f, 0});
    PropState on = p->state_record();
    on.cracked = on.charred = true;
    // Differs from the default of 1, as damaged does from its initial false; otherwise the return
    // to those values after the second record could not be seen.
    on.hp = 3.0;
    on.state["damaged"] = true;
    p->apply_state(on);
    // The default record names no item keys, yet the prop ends with damaged at false: a key the
    // record lacks takes the item's initial value.
    p->apply_state(PropState{});
    EXPECT_TRUE(p->cracked);
    EXPECT_TRUE(p->charred);
    EXPECT_EQ(p->hp, 1.0);  // the plain values do follow
    EXPECT_EQ(p->state, json({{"damaged", false}}));
}

// The counterpart of the silent apply: a break made by the game itself gives one event, one count
// and one shard, so the zeros expected above are not just a world that never reports.
TEST(PropState, the_feedback_stays_with_the_game_s_own_changes) {
    PropWorld w;
    Prop* p = w.spawn_ready("t_frag1", {0, 0.3f, 0});
    int broke = 0;
    w.game.on(nullptr, "prop:broken", [&](const game::EventData&) { ++broke; });
    p->do_break();
    EXPECT_EQ(broke, 1);
    EXPECT_EQ(w.game.stats.get("broken"), 1);
    EXPECT_EQ(w.shards.spawned.size(), 1u);
    // A removed prop takes no record.
    PropState s = p->state_record();
    // A value the broken prop does not have, so taking the record would show. No frame has run
    // since the break, which keeps p readable although the prop is already removed.
    s.hp = 9;
    p->apply_state(s);
    EXPECT_NE(p->hp, 9.0);
}

// Two items whose looks or sound hang on their state: the tv gets cracks over its screen and the
// radio starts its loop, both from a record alone.
TEST(PropState, the_item_s_looks_follow_a_record) {
    props_test::HooksWorld w;
    int* broke = w.count_event("prop:broken");
    Prop* tv = w.spawn("tv", props_test::HooksWorld::HALL + glm::vec3(0, 0.5f, 0));
    Prop* radio = w.spawn("radio", props_test::HooksWorld::HALL + glm::vec3(1, 0.2f, 0));
    ASSERT_TRUE(tv && radio);
    PropState t = tv->state_record();
    t.broken = true;
    // The tv is given as broken and switched on at once; the loop count at the end of the test
    // shows that this started no loop.
    t.state["on"] = true;
    tv->apply_state(t);
    EXPECT_TRUE(tv->broken);
    EXPECT_FALSE(tv->removed);  // kept when broken, with the cracks over its screen
    ASSERT_NE(tv->group, nullptr);
    // Looks through the direct children of the group by name, so the cracks node has to stay at
    // that level and keep that name.
    bool cracks = false;
    for (size_t i = 0; i < tv->group->child_count(); ++i)
        cracks |= tv->group->child(i)->name() == "cracks";
    EXPECT_TRUE(cracks);
    EXPECT_EQ(*broke, 0);
    EXPECT_EQ(w.game.stats.get("broken"), 0);

    PropState r = radio->state_record();
    r.state["on"] = true;
    radio->apply_state(r);
    EXPECT_EQ(radio->state["on"], true);
    // Exactly one loop after both records, and it is the radio's.
    ASSERT_EQ(w.loops.size(), 1u);
    EXPECT_EQ(w.loops[0].name, "radio");
}

}  // namespace
