// The fixtures' compact states for a late joiner: a fixture changed on the host and its fresh
// copy on the joiner report the same state once the joiner took the host's.
#include <gtest/gtest.h>

#include <functional>

#include "fixture_world.h"
#include "game/objects/ceiling_lamp.h"
#include "game/objects/door.h"
#include "game/objects/electronics.h"
#include "game/objects/mirror.h"
#include "game/objects/sash_window.h"
#include "game/objects/trash_bin.h"
#include "game/objects/wall_panel.h"
#include "game/objects/water_objs.h"

using namespace game;
using fixtures_test::FixtureWorld;

namespace {

// One change made on the host. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct Case {
    const char* name;
    const char* id;
    std::function<void(Fixture&)> change;
};

const Case CASES[] = {
    {"door_opened", "fx10", [](Fixture& f) { dynamic_cast<Door&>(f).target = 1.2f; }},
    {"door_broken", "fx10",
     [](Fixture& f) {
         auto& d = dynamic_cast<Door&>(f);
         d.net_ctx = "a2_5";
         d.break_off();
     }},
    {"window_opened", "fx20", [](Fixture& f) { f.interact("use"); }},
    {"window_broken", "fx20", [](Fixture& f) { dynamic_cast<SashWindow&>(f).do_break(); }},
    {"bulb_out", "fx30", [](Fixture& f) { dynamic_cast<CeilingLamp&>(f).apply_state(false); }},
    {"bin_rummaged", "fx4", [](Fixture& f) { dynamic_cast<TrashBin&>(f).apply_state(1); }},
    {"mirror_broken", "fx55", [](Fixture& f) { dynamic_cast<Mirror&>(f).do_break(); }},
    {"toaster_on", "fx60",
     [](Fixture& f) {
         auto& t = dynamic_cast<Toaster&>(f);
         t.turn_on();
         // A time well into the run, so the comparison also covers a running timer and not just
         // the switch.
         t.timer = 12.5;
     }},
    {"toaster_broken", "fx60", [](Fixture& f) { dynamic_cast<Toaster&>(f).broken = true; }},
    {"stove_on", "fx61", [](Fixture& f) { f.interact("use"); }},
    {"faucet_running", "fx50",
     [](Fixture& f) {
         f.interact("use");
         // A partly filled level makes the state carry a number besides the running tap.
         dynamic_cast<Faucet&>(f).level = 0.4;
     }},
    {"toilet_broken", "fx53", [](Fixture& f) { dynamic_cast<Toilet&>(f).do_break(); }},
    {"panel_hit", "fx65", [](Fixture& f) { dynamic_cast<WallPanel&>(f).apply_state(2.5, false); }},
    {"panel_broken", "fx65", [](Fixture& f) { dynamic_cast<WallPanel&>(f).do_break(); }},
};

class FixtureNetState : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(FixtureNetState, the_joiners_copy_takes_the_hosts_state) {
    const Case& c = GetParam();
    // Two separate worlds, so the joiner's copy can learn of the change only through the state
    // handed to it.
    FixtureWorld host, joiner;
    ASSERT_TRUE(host.loaded && joiner.loaded);
    Fixture* a = host.build<Fixture>(c.id);
    Fixture* b = joiner.build<Fixture>(c.id);
    ASSERT_TRUE(a && b);
    const engine::json before = b->net_state();
    c.change(*a);
    const engine::json sent = a->net_state();
    // If the change didn't show in the state, the comparison below would hold even for a joiner
    // that ignored everything.
    ASSERT_NE(sent, before) << "the change shows in the state";
    {
        // The first state is applied inside a replay scope, which ends with this block; the repeat
        // below runs outside it and must still leave the state equal.
        ReplayScope replay(*joiner.net);
        b->apply_net_state(sent, *joiner.net);
    }
    EXPECT_EQ(b->net_state(), sent);
    // Taking the same state again changes nothing.
    b->apply_net_state(sent, *joiner.net);
    EXPECT_EQ(b->net_state(), sent);
}

// The generator uses the case names in place of running numbers, so a failure names the fixture
// and its change.
INSTANTIATE_TEST_SUITE_P(Kinds, FixtureNetState, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Both fixtures get each bad record in turn: an empty one, one with text where other types belong
// and a huge time, and one with negative numbers and a number under "b". The states are compared
// once at the end, so a single accepted value is enough to fail.
TEST(FixtureNetStateInput, keys_missing_or_of_the_wrong_type_leave_the_fixture_as_it_is) {
    FixtureWorld w;
    ASSERT_TRUE(w.loaded);
    auto* faucet = w.build<Faucet>("fx50");
    auto* door = w.build<Door>("fx10");
    const engine::json fs = faucet->net_state(), ds = door->net_state();
    for (const engine::json& bad :
         {engine::json::object(), engine::json{{"on", "yes"}, {"lv", "x"}, {"t", 1e300}},
          engine::json{{"lv", -5.0}, {"t", -1.0}, {"b", 1}}}) {
        faucet->apply_net_state(bad, *w.net);
        door->apply_net_state(bad, *w.net);
    }
    EXPECT_EQ(faucet->net_state(), fs);
    EXPECT_EQ(door->net_state(), ds);
}
