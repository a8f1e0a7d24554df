/*
 * Steps the toaster, fridge, stove and smoke detector through simulated time and checks their
 * prompts, events, HUD lines, spawned props and fires. Each test registers named nodes first, then
 * sets up a fixture whose record refers to them, since the lookup resolves names against what is
 * already registered. After that it acts through interact, on_hit or link and lets run advance the
 * fixtures and the simulations together. The HUD and the event log keep what was reported, so
 * order and counts can be checked afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../fakes.h"
#include "../systems/sim_world.h"
#include "engine/scene/node3d.h"
#include "game/objects/electronics.h"

namespace {

using game::Fixture;
using game::PromptEntry;

// Node references of a fixture record resolved by name under the test's world root.
class Lookup : public game::NodeLookup {
public:
    std::map<std::string, engine::Node*> nodes;
    engine::Node* node(const engine::json& ref) const override {
        // A reference may be a bare string or an object with a "node" key; a name that was not
        // registered gives null.
        std::string name = ref.is_string() ? ref.get<std::string>() : engine::js::str(ref, "node");
        auto it = nodes.find(name);
        return it == nodes.end() ? nullptr : it->second;
    }
    // Unresolved references are dropped, so the result can be shorter than the input and its
    // indices need not match the record's.
    std::vector<engine::Node*> node_list(const engine::json& refs) const override {
        std::vector<engine::Node*> out;
        if (refs.is_array())
            for (const engine::json& r : refs)
                if (engine::Node* n = node(r)) out.push_back(n);
        return out;
    }
};

struct Kitchen : ::testing::Test {
    sims_test::SimWorld w;
    Lookup lookup;
    fakes::FakeHud hud;
    sims_test::EventLog log;

    void SetUp() override {
        w.fire->build();
        // The HUD goes into its slot before a fixture exists, so notifications are recorded from
        // the first one on.
        w.game.set(game::Slot::hud, &hud);
        log.listen(w.game, {"toaster:on", "toaster:smoke", "toaster:fire", "toaster:off",
                            "fixture:broken", "fridge:open", "fire:node"});
    }
    engine::Node3D* node(const std::string& name, glm::vec3 pos = glm::vec3(0)) {
        auto* n = w.root->make_child<engine::Node3D>(name);
        n->set_position(pos);
        // Registering a name twice makes later lookups find the newer node.
        lookup.nodes[name] = n;
        return n;
    }
    void setup(game::SimFixture& f, const std::string& id, const engine::json& data) {
        game::FixtureEnv env;
        env.game = &w.game;
        env.loader = &lookup;
        f.setup(id, data, env);
        // The prop environment is attached after setup, and popping toast depends on it, so a
        // fixture can't count on props during setup.
        f.props = &w.env;
        w.game.add_fixture(f);
    }
    // Fixed steps: the fixtures, then the simulations.
    void run(std::vector<Fixture*> fixtures, double seconds) {
        // Adding 0.5 rounds to the nearest step: 0.2 s is 12 steps even if the product falls just
        // under 12, where plain truncation would give 11.
        int n = int(seconds * 60 + 0.5);
        for (int i = 0; i < n; ++i) {
            // Fixtures go first so that the simulations see what they changed within the same
            // step.
            for (Fixture* f : fixtures) f->update(1.0 / 60);
            w.run(1.0 / 60);
        }
    }
    int props_named(const std::string& item) {
        int c = 0;
        // The cast gives null for a live entry of another type, which is skipped; the total covers
        // the whole world, not one fixture's output.
        for (auto& r : w.game.live_props())
            if (auto* p = r.as<game::Prop>(); p && p->def().id == item) ++c;
        return c;
    }
    bool said(const std::string& line) {
        // The whole recorded line must match, prefix included: "toast:bad:" for a warning, "say::"
        // for a spoken joke.
        return std::find(hud.lines.begin(), hud.lines.end(), line) != hud.lines.end();
    }
};

engine::json toaster_data() {
    return {{"pos", {12.0, 6.95, -29.1}},
            {"group", {{"node", "t_group"}}},
            {"lever", {{"node", "t_lever"}}},
            {"led", {{"node", "t_led"}}},
            {"toasts", {{{"node", "t_toast1"}}, {{"node", "t_toast2"}}}}};
}

struct ToasterTest : Kitchen {
    game::Toaster toaster;
    engine::Node3D* lever = nullptr;
    engine::Node3D* toast1 = nullptr;
    void SetUp() override {
        // The base setup must come first: it puts the HUD and the log in place before the toaster
        // joins the hub.
        Kitchen::SetUp();
        node("t_group", {12, 6.83f, -29.1f});
        lever = node("t_lever", {0.16f, 0.16f, 0});
        node("t_led");
        toast1 = node("t_toast1", {0, 0.22f, -0.035f});
        node("t_toast2", {0, 0.22f, 0.035f});
        setup(toaster, "fx60", toaster_data());
    }
};

TEST_F(ToasterTest, left_on_it_smokes_at_30_seconds_and_sets_fire_at_40) {
    EXPECT_EQ(toaster.get_prompt(), (std::vector<PromptEntry>{{"E", "prompt.toasterOn"}}));
    ASSERT_TRUE(toaster.interact("use"));
    EXPECT_EQ(toaster.get_prompt(), (std::vector<PromptEntry>{{"E", "prompt.toasterOff"}}));
    EXPECT_FLOAT_EQ(lever->position().y, 0.16f - 0.09f);
    EXPECT_FLOAT_EQ(toast1->position().y, 0.22f - 0.07f);
    // The runs add up to 29.9, 30.1, 39.8 and 40.2 s, so each threshold is checked just before and
    // just after it, with room for rounding in the summed steps.
    run({&toaster}, 29.9);
    EXPECT_FALSE(toaster.smoking);
    run({&toaster}, 0.2);
    EXPECT_TRUE(toaster.smoking);
    EXPECT_TRUE(said("toast:bad:notify.toasterSmoke"));
    run({&toaster}, 9.7);
    EXPECT_FALSE(toaster.fire_started);
    EXPECT_EQ(w.fire->burning_count(), 0);
    run({&toaster}, 0.4);
    EXPECT_TRUE(toaster.fire_started);
    EXPECT_GT(w.fire->burning_count(), 0);
    EXPECT_TRUE(said("toast:bad:notify.fire"));
    ASSERT_TRUE(toaster.interact("use"));
    // Once it has set fire it pops nothing, not even later.
    EXPECT_EQ(props_named("toast"), 0);
    EXPECT_TRUE(toast1->is_visible());
    EXPECT_FLOAT_EQ(lever->position().y, 0.16f);
    // A full on and off cycle after the fire: fire_started has to outlast it, or this second
    // switch-off would pop toast.
    toaster.interact("use");
    toaster.interact("use");
    EXPECT_EQ(props_named("toast"), 0);
    std::vector<std::string> expect{"toaster:on",  "toaster:smoke", "toaster:fire",
                                    "toaster:off", "toaster:on",    "toaster:off"};
    std::vector<std::string> got;
    // rfind with position 0 tests for a prefix; it leaves out the "fire:node" events that the
    // burning toaster also brings into the log.
    for (auto& n : log.names)
        if (n.rfind("toaster:", 0) == 0) got.push_back(n);
    EXPECT_EQ(got, expect);
}

TEST_F(ToasterTest, switched_off_early_it_pops_toast_and_later_burnt_toast) {
    toaster.interact("use");
    run({&toaster}, 10.0);
    toaster.interact("use");
    // One slice for each of the two toast nodes; the slice in the slot is hidden because a loose
    // prop has taken its place.
    EXPECT_EQ(props_named("toast"), 2);
    EXPECT_FALSE(toast1->is_visible());
    EXPECT_FALSE(said("say::jokes.toastBurnt"));
    // The next time it is left past 30 s: burnt toast and the joke, still no fire.
    toaster.interact("use");
    // 35 s lies between smoke at 30 and fire at 40. The timer must restart at each switch-on:
    // carried over from the first run it would reach 45 s and start a fire.
    run({&toaster}, 35.0);
    toaster.interact("use");
    // The count is cumulative, two from the first pop and two burnt ones, which keep the same item
    // id.
    EXPECT_EQ(props_named("toast"), 4);
    EXPECT_TRUE(said("say::jokes.toastBurnt"));
    EXPECT_FALSE(toaster.smoking);
    EXPECT_EQ(w.fire->burning_count(), 0);
}

TEST_F(ToasterTest, breaking_it_while_on_starts_a_fire_and_pops_nothing) {
    toaster.interact("use");
    toaster.on_hit(4.0, {0, 0, 1}, {12, 7, -29}, "punch");
    EXPECT_FALSE(toaster.broken);
    // NaN must be ignored, because it would turn a running damage sum into NaN for good and make
    // every later threshold comparison false.
    toaster.on_hit(NAN, {0, 0, 1}, {12, 7, -29}, "punch");
    EXPECT_FALSE(toaster.broken);
    toaster.on_hit(2.0, {0, 0, 1}, {12, 7, -29}, "kick");
    EXPECT_TRUE(toaster.broken);
    EXPECT_FALSE(toaster.on);
    EXPECT_TRUE(toaster.fire_started);
    EXPECT_NEAR(w.fire->nearest(toaster.pos)->fire, 0.7, 1e-9);
    EXPECT_EQ(props_named("toast"), 0);
    EXPECT_EQ(w.game.stats.get("broken"), 1);
    ASSERT_EQ(log.count("fixture:broken"), 1);
    // Names and data are parallel lists, so the index of a name also finds its payload.
    for (size_t i = 0; i < log.names.size(); ++i)
        if (log.names[i] == "fixture:broken") {
            EXPECT_EQ(engine::js::str(log.data[i].as_json(), "kind"), "toaster");
            EXPECT_EQ(engine::js::str(log.data[i].as_json(), "obj"), "fx60");
        }
    // The empty key marks a prompt that only informs; interact then refuses as well.
    EXPECT_EQ(toaster.get_prompt(), (std::vector<PromptEntry>{{"", "prompt.toasterBroken"}}));
    EXPECT_FALSE(toaster.interact("use"));
    // A hit on an already broken toaster must not raise the statistic again, however hard it is.
    toaster.on_hit(10.0, {0, 0, 1}, {12, 7, -29}, "punch");
    EXPECT_EQ(w.game.stats.get("broken"), 1);
}

// A door that lends its prompt to the fridge.
class FakeDoor : public Fixture, public game::LendableDoor {
public:
    bool open = false;
    // Both callbacks stay empty until a fridge lends them; the test then calls them in the door's
    // place.
    std::function<std::vector<PromptEntry>()> prompt;
    std::function<void()> on_open;
    bool door_open() const override { return open; }
    void lend(std::function<std::vector<PromptEntry>()> p, std::function<void()> o) override {
        prompt = std::move(p);
        on_open = std::move(o);
    }
};

TEST_F(Kitchen, the_fridge_counts_the_whole_beers_inside_its_box) {
    game::Fridge fridge;
    setup(fridge, "fx63",
          {{"pos", {9.4, 6.9, -29.4}},
           {"box",
            {{"x0", 9.0}, {"x1", 9.6}, {"y0", 6.1}, {"y1", 7.2}, {"z0", -29.7}, {"z1", -29.1}}},
           {"door", {{"ref", "fx64"}}}});
    EXPECT_EQ(fridge.beers_inside(), 0);
    w.spawn("beer", {9.3f, 6.5f, -29.4f});
    w.spawn("beer", {9.3f, 6.9f, -29.4f});
    w.spawn("beer", {9.3f, 6.5f, -29.07f});  // just in front of the box
    w.spawn("beer", {9.3f, 6.5f, -28.9f});   // out on the floor
    w.spawn("books", {9.3f, 6.5f, -29.4f});
    game::Prop* charred = w.spawn("beer", {9.2f, 6.5f, -29.4f});
    game::Prop* broken = w.spawn("beer", {9.4f, 6.5f, -29.4f});
    charred->charred = true;
    broken->do_break();
    // Three of the seven props count: the two whole beers at z -29.4 and the one at -29.07, only
    // 0.03 past the front at -29.1. The beer 0.2 past it, the books, the charred beer and the
    // broken one are left out.
    EXPECT_EQ(fridge.beers_inside(), 3);
    EXPECT_TRUE(fridge.inside({9.3f, 6.5f, -29.06f}));
    EXPECT_FALSE(fridge.inside({9.0f, 6.5f, -29.4f}));  // on a wall: not strictly inside

    // Linked to its door, it answers for it.
    FakeDoor door;
    door.setup("fx64", engine::json::object());
    // The door must be in the hub before link, which finds it by the id in the fridge's record.
    w.game.add_fixture(door);
    fridge.link(w.game);
    EXPECT_EQ(fridge.door, &door);
    ASSERT_TRUE(door.prompt);
    EXPECT_EQ(door.prompt(), (std::vector<PromptEntry>{{"E", "prompt.openFridge"}}));
    // The lent prompt reads the door's state at each call, so the text changes without linking
    // again.
    door.open = true;
    EXPECT_EQ(door.prompt(), (std::vector<PromptEntry>{{"E", "prompt.closeFridge"}}));
    door.on_open();
    EXPECT_EQ(log.count("fridge:open"), 1);

    // No door of that id: nothing linked.
    game::Fridge lone;
    // This record has no box either, so the count is zero although whole beers still lie in the
    // world.
    setup(lone, "fx65", {{"door", {{"ref", "fx99"}}}});
    lone.link(w.game);
    EXPECT_EQ(lone.door, nullptr);
    EXPECT_EQ(lone.beers_inside(), 0);
}

TEST_F(Kitchen, the_stove_lights_a_prop_lying_on_it_but_never_one_held_above_it) {
    game::Stove stove;
    node("b1");
    setup(stove, "fx61", {{"pos", {10.0, 6.9, -29.3}}, {"burners", {{{"node", "b1"}}}}});
    game::Prop* held = w.spawn("books", {10.0f, 7.2f, -29.3f});
    // The held flag alone has to protect the prop, since it hangs just 0.3 above the burner for 20
    // s.
    held->held = true;
    EXPECT_EQ(stove.get_prompt(), (std::vector<PromptEntry>{{"E", "prompt.stoveOn"}}));
    ASSERT_TRUE(stove.interact("use"));
    run({&stove}, 20.0);
    EXPECT_DOUBLE_EQ(held->burning, 0.0);
    EXPECT_EQ(w.fire->burning_count(), 0);

    game::Prop* lying = w.spawn("books", {10.1f, 6.95f, -29.25f});
    double t = 0;
    // The 20 s cap ends the loop if the prop never catches fire; the checks after it then fail
    // instead of the test hanging.
    while (lying->burning <= 0.0 && t < 20.0) {
        run({&stove}, 0.5);
        t += 0.5;
    }
    EXPECT_GT(lying->burning, 0.0);
    EXPECT_LT(t, 10.0);
    EXPECT_GT(w.fire->burning_count(), 0);
    EXPECT_TRUE(said("toast:bad:notify.fire"));
    ASSERT_TRUE(stove.interact("use"));
    EXPECT_EQ(stove.get_prompt(), (std::vector<PromptEntry>{{"E", "prompt.stoveOn"}}));
    EXPECT_FALSE(stove.interact("alt"));
}

TEST_F(ToasterTest, the_smoke_detector_sounds_while_the_toaster_smokes_without_fire) {
    game::SmokeDetector detector;
    setup(detector, "fx62", {{"pos", {11.0, 8.7, -27.5}}});
    w.game.world["toaster"] = game::Var::ref(&toaster);
    w.game.world["smokeDetector"] = game::Var::ref(&detector);
    toaster.interact("use");
    // 20 s is too early for smoke, and 12 more make 32, past the smoke at 30 but short of the fire
    // at 40. The detector isn't passed to run, so its answer has to follow the toaster's state
    // without its own update.
    run({&toaster}, 20.0);
    EXPECT_FALSE(detector.sounding());
    run({&toaster}, 12.0);
    EXPECT_TRUE(detector.sounding());
    EXPECT_EQ(w.fire->burning_count(), 0);
    toaster.interact("use");
    run({&toaster}, 1.0 / 60);
    EXPECT_FALSE(detector.sounding());
    // A fire sounds it too.
    w.fire->ignite({4.5f, 6, -21}, 1.0);
    run({}, 1.0 / 60);
    EXPECT_TRUE(detector.sounding());
}

}  // namespace
