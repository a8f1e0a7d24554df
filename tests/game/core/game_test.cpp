/*
 * Exercises the hub that game objects share: events, timers, tickers, messages, the object
 * registry, props, raycasts, stats and restart. Much of it turns on lifetime: the hub refers to
 * objects it does not own, so tests free an owner or a registered object and then check that its
 * callbacks stop or that it reads as null. Time advances through the scene tree for timers and
 * through run_tickers() for tickers.
 */
#include "game/core/game.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "game/fakes.h"
#include "game/net/net.h"
#include "game/objects/fixture.h"

namespace {

using game::Game;
using game::Slot;

// GoogleTest builds a new one for each test, so no listener, ticker or prop carries over.
class GameHub : public ::testing::Test {
protected:
    // Must stand before the hub, which is given its address: members are built in this order and
    // destroyed in reverse, so the tree outlives the hub.
    engine::SceneTree tree;
    Game hub{&tree, nullptr};
};

TEST_F(GameHub, listeners_run_in_order_and_stop_with_their_owner) {
    auto a = std::make_unique<engine::Object>();
    auto b = std::make_unique<engine::Object>();
    std::vector<std::string> seen;
    hub.on(a.get(), "prop:broken", [&](const game::EventData& d) {
        seen.push_back(std::string("a").append(d.as_string()));
    });
    hub.on(b.get(), "prop:broken", [&](const game::EventData& d) {
        seen.push_back(std::string("b").append(d.as_string()));
    });
    // A null owner ties the listener to nothing, so it stays while that of the freed owner goes.
    hub.on(nullptr, "prop:broken", [&](const game::EventData&) { seen.push_back("net"); });
    hub.emit_event("prop:broken", std::string("1"));
    a.reset();
    hub.emit_event("prop:broken", std::string("2"));
    hub.emit_event("nobody:listens");
    // Freeing a leaves the order of the others alone, and the event without listeners adds
    // nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "net", "b2", "net"}));
}

TEST_F(GameHub, event_data_carries_refs_numbers_and_records) {
    fakes::FakeProp prop;
    game::EventData got;
    hub.on(nullptr, "x", [&](const game::EventData& d) { got = d; });
    hub.emit_event("x", game::Var::ref(&prop));
    EXPECT_EQ(got.as<fakes::FakeProp>(), &prop);
    hub.emit_event("x", 2.2);
    EXPECT_DOUBLE_EQ(got.as_number(), 2.2);
    hub.emit_event("x", engine::json{{"kind", "window"}});
    EXPECT_EQ(engine::js::str(got.as_json(), "kind"), "window");
    // The last event carried a record, so asking for an object gives null rather than an error.
    EXPECT_EQ(got.as_object(), nullptr);  // wrong kind reads as none
}

TEST_F(GameHub, after_fires_once_on_a_frame_and_not_for_a_freed_owner) {
    auto owner = std::make_unique<engine::Object>();
    int mine = 0, gone = 0;
    hub.after(nullptr, 0.5, [&] { ++mine; });
    hub.after(owner.get(), 0.5, [&] { ++gone; });
    // Freed before the delay is over, so its callback must be dropped, not run against a dead
    // object.
    owner.reset();
    tree.fixed_step(1.0);  // fixed steps do not run timers
    EXPECT_EQ(mine, 0);
    // 40 frames make 0.67 s, past the 0.5 s delay; going on beyond it shows that the timer does
    // not fire again.
    for (int i = 0; i < 40; ++i) tree.frame(1.0 / 60);
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(gone, 0);
}

TEST_F(GameHub, after_is_frozen_while_paused) {
    int fired = 0;
    tree.set_paused(true);
    hub.after(nullptr, 0.1, [&] { ++fired; });
    // 3 s of paused frames must not count towards the delay. After the pause the full 0.1 s is
    // still due: 0.05 is too short, 0.05 + 0.06 fires.
    for (int i = 0; i < 60; ++i) tree.frame(0.05);
    EXPECT_EQ(fired, 0);
    tree.set_paused(false);
    tree.frame(0.05);
    EXPECT_EQ(fired, 0);
    tree.frame(0.06);
    EXPECT_EQ(fired, 1);
}

TEST(GameHubNoTree, after_does_nothing_without_a_tree) {
    Game hub(nullptr, nullptr);
    // Even a delay of 0 must not run the callback, here or later; FAIL would report it.
    hub.after(nullptr, 0.0, [] { FAIL(); });
}

TEST_F(GameHub, tickers_run_newest_first_and_leave_when_they_return_false) {
    std::vector<std::string> calls;
    int a_runs = 0;
    hub.add_ticker(nullptr, [&](double) {
        calls.push_back("a");
        // True on the first run and false on the second, so this ticker takes part in exactly two
        // runs.
        return ++a_runs < 2;
    });
    hub.add_ticker(nullptr, [&](double) {
        calls.push_back("b");
        return false;
    });
    hub.add_ticker(nullptr, [&](double) {
        calls.push_back("c");
        return true;
    });
    hub.run_tickers(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "b", "a"}));
    calls.clear();
    hub.run_tickers(0.1);  // b left; a ends this time
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "a"}));
    calls.clear();
    hub.run_tickers(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
    EXPECT_EQ(hub.ticker_count(), 1u);
}

// The newest ticker runs first and leaves, then the next adds one and leaves too. Neither change
// to the list may make the run pass over "first" or reach the new ticker early.
TEST_F(GameHub, a_ticker_leaving_or_adding_mid_run_makes_no_other_skip) {
    std::vector<std::string> calls;
    hub.add_ticker(nullptr, [&](double) {
        calls.push_back("first");
        return true;
    });
    hub.add_ticker(nullptr, [&](double) {
        calls.push_back("adder");
        hub.add_ticker(nullptr, [&](double) {
            calls.push_back("new");
            return true;
        });
        return false;
    });
    hub.add_ticker(nullptr, [&](double) {
        calls.push_back("last");
        return false;
    });
    hub.run_tickers(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"last", "adder", "first"}));
    calls.clear();
    hub.run_tickers(0.1);
    // The added ticker joins from the next run on and, being the newest, comes first there.
    EXPECT_EQ(calls, (std::vector<std::string>{"new", "first"}));
}

TEST_F(GameHub, a_ticker_of_a_freed_owner_stops) {
    auto owner = std::make_unique<engine::Object>();
    int runs = 0;
    hub.add_ticker(owner.get(), [&](double) {
        ++runs;
        return true;
    });
    hub.run_tickers(0.1);
    owner.reset();
    hub.run_tickers(0.1);
    EXPECT_EQ(runs, 1);
    // The run after the owner's death also removes the entry, so dead tickers do not pile up.
    EXPECT_EQ(hub.ticker_count(), 0u);
}

TEST_F(GameHub, say_and_toast_print_without_a_hud_and_stay_silent_while_replaying) {
    game::Net net(hub);
    testing::internal::CaptureStdout();
    hub.say("Привет");
    hub.toast("Готово", "good");
    // Lasts to the end of the test, so the two lines after it are swallowed. The expected text
    // also shows that the kind "good" is not printed on the console.
    game::ReplayScope replay(net);
    hub.say("тихо");
    hub.toast("тихо");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[say] Привет\n[toast] Готово\n");
}

TEST_F(GameHub, say_and_toast_go_to_the_hud_while_it_lives) {
    game::Net net(hub);
    auto hud = std::make_unique<fakes::FakeHud>();
    hub.set(Slot::hud, hud.get());
    hub.say("a");
    hub.toast("b", "bad");
    {
        // The inner block ends the replay early; "c" is therefore the only message that does not
        // reach the HUD.
        game::ReplayScope replay(net);
        hub.toast("c");
    }
    EXPECT_EQ(hud->lines, (std::vector<std::string>{"say::a", "toast:bad:b"}));
    // The test owns the HUD and the hub merely refers to it, so freeing it is enough; no call has
    // to clear the slot.
    hud.reset();  // the member now reads as none: back to the console
    EXPECT_EQ(hub.ref(Slot::hud), nullptr);
    testing::internal::CaptureStdout();
    hub.say("d");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[say] d\n");
}

TEST_F(GameHub, registry_members_read_as_none_once_their_object_is_gone) {
    auto player = std::make_unique<engine::Node3D>("Player");
    hub.set(Slot::player, player.get());
    EXPECT_EQ(hub.get<engine::Node3D>(Slot::player), player.get());
    // get checks the class of the stored object, so a wrong type gives null instead of a bad cast.
    EXPECT_EQ(hub.get<fakes::FakeHud>(Slot::player), nullptr);  // wrong class reads as none
    player.reset();
    EXPECT_EQ(hub.ref(Slot::player), nullptr);
    EXPECT_EQ(std::string(game::slot_name(Slot::world_root)), "world_root");
}

TEST_F(GameHub, props_of_matches_kind_or_task_among_live_props) {
    auto box = std::make_unique<fakes::FakeProp>("box", "boxes");
    auto painting = std::make_unique<fakes::FakeProp>("painting", "paintings");
    auto vase = std::make_unique<fakes::FakeProp>("vase", "fragile");
    for (auto* p : {box.get(), painting.get(), vase.get()}) hub.add_prop(*p);
    EXPECT_EQ(hub.props_of("boxes").size(), 1u);
    // "painting" matches the first constructor argument, while "boxes" above matched the second:
    // either one selects a prop.
    EXPECT_EQ(hub.props_of("painting").size(), 1u);
    EXPECT_EQ(hub.props_of("painting")[0].as<fakes::FakeProp>(), painting.get());
    // Freed without remove_prop; the hub must leave it out by itself. Once the box is removed as
    // well, the painting alone remains.
    vase.reset();
    EXPECT_TRUE(hub.props_of("fragile").empty());
    hub.remove_prop(*box);
    EXPECT_EQ(hub.live_props().size(), 1u);
}

TEST_F(GameHub, raycast_is_empty_without_a_world_root_or_space) {
    fakes::FakeSpace space;
    engine::Node3D wall("Wall");
    // A body with rid 7 at distance 3, the values the hit must return.
    space.bodies.push_back({7, &wall, 3.0f});
    EXPECT_FALSE(hub.raycast({0, 0, 0}, {0, 0, -1}, 10).has_value());
    // A space alone is not enough: the ray needs a living world root as well.
    hub.set_space(nullptr, &space);
    EXPECT_FALSE(hub.raycast({0, 0, 0}, {0, 0, -1}, 10).has_value());  // no world root yet
    auto root = std::make_unique<engine::Node3D>("Main");
    hub.set(Slot::world_root, root.get());
    auto hit = hub.raycast({0, 0, 0}, {0, 0, -1}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->rid, 7u);
    EXPECT_FLOAT_EQ(hit->distance, 3.0f);
    EXPECT_EQ(hit->point, hit->position);
    // The space object still exists here; losing the root alone makes the hub report none.
    root.reset();
    EXPECT_EQ(hub.space(), nullptr);
}

TEST_F(GameHub, stats_reset_keeps_the_seven_counters_and_drops_the_others) {
    hub.stats.add("broken", 2);
    hub.stats.add("fines", 300);
    // A counter that was never raised reads 0, so callers need not create it first.
    EXPECT_EQ(hub.stats.get("kicks"), 0);
    hub.reset_stats();
    EXPECT_EQ(hub.stats.counters().size(), 7u);
    EXPECT_EQ(hub.stats.get("broken"), 0);
    // get() could not show this, as an absent counter also reads 0; has() tells dropped from
    // zeroed.
    EXPECT_FALSE(hub.stats.has("fines"));
}

TEST_F(GameHub, restart_clears_the_scene_collections_but_keeps_the_state) {
    game::Fixture fx;
    fx.setup("fx71", {{"a", 1}});
    hub.add_fixture(fx);
    fakes::FakeProp prop;
    hub.add_prop(prop);
    hub.world["catFound"] = true;
    hub.add_ticker(nullptr, [](double) { return true; });
    hub.time = 42;
    hub.state = game::GameState::playing;
    hub.stats.add("deaths");
    // Fills each collection first, so that an empty one afterwards proves the clearing. The state
    // is kept: it was set to playing and must still be so.
    hub.clear_for_restart();
    // The fixture itself lives on in this test; it is just no longer found by its id.
    EXPECT_EQ(hub.fixture("fx71"), nullptr);
    EXPECT_TRUE(hub.live_props().empty());
    EXPECT_TRUE(hub.world.empty());
    EXPECT_EQ(hub.ticker_count(), 0u);
    EXPECT_EQ(hub.time, 0.0);
    EXPECT_EQ(hub.stats.get("deaths"), 0);
    EXPECT_EQ(hub.state, game::GameState::playing);
    EXPECT_EQ(hub.order.color, "mint");
    EXPECT_EQ(hub.order.wrong, "pink");
}

TEST(GameStates, read_back_by_their_names_and_an_unknown_one_warns) {
    using game::GameState;
    const GameState all[] = {GameState::boot,   GameState::menu,     GameState::playing,
                             GameState::paused, GameState::cutscene, GameState::ending};
    std::set<std::string> names;
    for (GameState s : all) {
        names.insert(to_string(s));
        EXPECT_EQ(from_string(to_string(s), GameState::menu, "t"), s) << to_string(s);
    }
    // Two states that shared a name would make the set smaller, so this checks the spelling and
    // that the names are distinct.
    EXPECT_EQ(names,
              (std::set<std::string>{"boot", "menu", "playing", "paused", "cutscene", "ending"}));

    // Begins after the round trips above, so the count of two belongs to the two bad names. Names
    // are case-sensitive, and an empty one warns as well. The result is the fallback the caller
    // passed.
    engine::LogCapture log;
    EXPECT_EQ(from_string("Playing", GameState::menu, "script"), GameState::menu);
    EXPECT_EQ(from_string("", GameState::boot, "script"), GameState::boot);
    EXPECT_TRUE(log.contains("script: unknown game state \"Playing\", menu instead")) << log.text();
    EXPECT_EQ(log.count("unknown game state"), 2);
}

TEST_F(GameHub, restart_from_inside_a_ticker_stops_the_run) {
    int later = 0;
    hub.add_ticker(nullptr, [&](double) {
        ++later;
        return true;
    });
    // Added last, so it runs first and empties the list in the middle of the run. The older ticker
    // must then not be called, and returning true must not bring this one back.
    hub.add_ticker(nullptr, [&](double) {
        hub.clear_for_restart();
        return true;
    });
    hub.run_tickers(0.1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(hub.ticker_count(), 0u);
}

}  // namespace
