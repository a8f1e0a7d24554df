/*
 * Runs the taps, bath and toilet of a bathroom against the room's water in a small simulated world
 * stepped at 60 frames a second. Each test sets a fixture up from JSON, works it through interact,
 * hits or knocks, and then reads its level, prompts, logged events and the room's volume. run() is
 * where fixture and water meet: what spills over turns up as volume in the room named by the data.
 * The expected volumes follow from the seconds given to run() before and after each use.
 */
#include <gtest/gtest.h>

#include "../systems/sim_world.h"
#include "game/objects/water_objs.h"

namespace {

using game::PromptEntry;

struct Bathroom : ::testing::Test {
    sims_test::SimWorld w;
    sims_test::EventLog log;
    void SetUp() override { log.listen(w.game, {"water:on", "toilet:flush", "fixture:broken"}); }
    void setup(game::SimFixture& f, const std::string& id, const engine::json& data) {
        game::FixtureEnv env;
        env.game = &w.game;
        f.setup(id, data, env);
        f.props = &w.env;
    }
    void run(game::Fixture& f, double seconds) {
        // Rounds to whole frames: 7.9 s becomes 474 frames, and 1.0 / 60 becomes int(1.5), a
        // single frame.
        int n = int(seconds * 60 + 0.5);
        for (int i = 0; i < n; ++i) {
            // The fixture goes first, so what it spills in this frame is there before the water is
            // updated.
            f.update(1.0 / 60);
            w.water->update(1.0 / 60);
        }
    }
    double vol(const std::string& room) { return w.water->room(room)->vol; }
};

// The basin is a box in world coordinates whose water rises from y0 to y1 in fillTime seconds; tip
// is where the stream begins.
engine::json faucet_data(const std::string& kind, double fill, const std::string& room) {
    return {{"o",
             {{"kind", kind},
              {"basin",
               {{"x0", 3.0}, {"x1", 3.5}, {"y0", 6.7}, {"y1", 6.85}, {"z0", -29.8}, {"z1", -29.4}}},
              {"fillTime", fill},
              {"room", room}}},
            {"tip", {3.25, 7.0, -29.6}}};
}

TEST_F(Bathroom, a_running_tap_fills_its_basin_then_floods_its_room) {
    game::Faucet tap;
    setup(tap, "fx50", faucet_data("sink", 8.0, "bathroom"));
    EXPECT_EQ(tap.get_prompt(), (std::vector<PromptEntry>{{"E", "prompt.tapOn"}}));
    ASSERT_TRUE(tap.interact("use"));
    EXPECT_EQ(tap.get_prompt(), (std::vector<PromptEntry>{{"E", "prompt.tapOff"}}));
    EXPECT_EQ(log.count("water:on"), 1);
    run(tap, 7.9);
    EXPECT_LT(tap.level, 1.0);
    EXPECT_DOUBLE_EQ(vol("bathroom"), 0.0);
    // The two runs make 18 s: 8 s fill the basin and the other 10 s spill into the room.
    run(tap, 10.1);
    EXPECT_DOUBLE_EQ(tap.level, 1.0);
    EXPECT_NEAR(vol("bathroom"), 10.0, 0.2);  // 1 unit a second
    // The puddle starts in front of the basin.
    EXPECT_NEAR(w.water->room("bathroom")->src.y, -29.2f, 1e-4);
    ASSERT_TRUE(tap.interact("use"));
    double flooded = vol("bathroom");
    // A closed sink drains a sixth of its depth a second, so 3 s leave half and 6.1 s leave
    // nothing.
    run(tap, 3.0);
    EXPECT_NEAR(tap.level, 0.5, 1e-6);
    run(tap, 3.1);
    EXPECT_DOUBLE_EQ(tap.level, 0.0);
    EXPECT_LT(vol("bathroom"), flooded);
    EXPECT_FALSE(tap.interact("alt"));
}

TEST_F(Bathroom, the_bath_overflows_faster_and_keeps_its_water) {
    game::Faucet tub;
    setup(tub, "fx51", faucet_data("tub", 4.0, "bathroom"));
    EXPECT_EQ(tub.get_prompt(), (std::vector<PromptEntry>{{"E", "prompt.tubOn"}}));
    tub.interact("use");
    // After 4 s of filling, 10 s of overflow at 1.6 units a second give 16.
    run(tub, 14.0);
    EXPECT_NEAR(vol("bathroom"), 16.0, 0.2);
    tub.interact("use");
    run(tub, 30.0);
    EXPECT_DOUBLE_EQ(tub.level, 1.0);
}

TEST_F(Bathroom, the_tap_makes_its_stream_and_water_surface) {
    game::Faucet tap;
    size_t before = w.root->child_count();
    setup(tap, "fx50", faucet_data("sink", 2.0, "bathroom"));
    run(tap, 1.0 / 60);
    // Setup adds two nodes, the stream first and then the surface; the lookups below depend on
    // that order.
    ASSERT_EQ(w.root->child_count(), before + 2);
    auto* stream = dynamic_cast<engine::Node3D*>(w.root->child(before));
    auto* surface = dynamic_cast<engine::Node3D*>(w.root->child(before + 1));
    ASSERT_TRUE(stream && surface);
    EXPECT_FALSE(stream->is_visible());
    EXPECT_FALSE(surface->is_visible());
    tap.interact("use");
    run(tap, 1.0);
    EXPECT_TRUE(stream->is_visible());
    EXPECT_TRUE(surface->is_visible());
    // One second of a two-second fill is level 0.5, so the surface stands at 6.7 + 0.5 * 0.15 =
    // 6.775.
    EXPECT_NEAR(surface->position().y, 6.775f, 1e-3);
    // The stream is stretched from the tip at 7.0 down to the surface, so it shortens as the basin
    // fills.
    EXPECT_NEAR(stream->scale().y, 7.0f - 6.775f, 1e-3);
    tap.interact("use");
    run(tap, 1.0 / 60);
    EXPECT_FALSE(stream->is_visible());
}

engine::json toilet_data() {
    return {{"pos", {3.0, 6.35, -28.0}}, {"col", {{"rapier", "1_0"}}}};
}

TEST_F(Bathroom, a_second_flush_during_a_flush_does_nothing) {
    game::Toilet toilet;
    setup(toilet, "fx52", toilet_data());
    EXPECT_EQ(toilet.get_prompt(), (std::vector<PromptEntry>{{"E", "prompt.flush"}}));
    EXPECT_TRUE(toilet.interact("use"));
    // An ignored flush still returns true, so the event count is what tells the two apart.
    EXPECT_TRUE(toilet.interact("use"));
    EXPECT_EQ(log.count("toilet:flush"), 1);
    run(toilet, 3.05);
    EXPECT_TRUE(toilet.interact("use"));
    EXPECT_EQ(log.count("toilet:flush"), 2);
}

TEST_F(Bathroom, a_broken_toilet_floods_the_bathroom_for_good) {
    game::Toilet toilet;
    setup(toilet, "fx52", toilet_data());
    toilet.on_hit(5, {1, 0, 0}, {3, 6.5f, -28}, "kick");
    EXPECT_FALSE(toilet.broken);
    // A knock must pass 1500 to count; a carried prop never breaks it.
    toilet.on_contact_force(1500, nullptr);
    EXPECT_DOUBLE_EQ(toilet.hp, 4.0);
    game::Prop* box = w.spawn("books", {3, 6.5f, -27.5f});
    box->held = true;
    toilet.on_contact_force(90000, box);
    EXPECT_FALSE(toilet.broken);
    box->held = false;
    // The same box breaks the toilet once it is out of the hands, with far less force than it had
    // while held.
    toilet.on_contact_force(6100, box);
    ASSERT_TRUE(toilet.broken);
    EXPECT_EQ(w.game.stats.get("broken"), 1);
    EXPECT_EQ(log.count("fixture:broken"), 1);
    EXPECT_EQ(w.shards.spawned.size(), 1u);
    EXPECT_EQ(w.shards.spawned[0].n, 16);
    EXPECT_EQ(toilet.get_prompt(), (std::vector<PromptEntry>{{"", "prompt.toiletBroken"}}));
    EXPECT_FALSE(toilet.interact("use"));
    run(toilet, 10.0);
    // The broken toilet pours 2.2 units a second.
    EXPECT_NEAR(vol("bathroom"), 22.0, 0.2);
    // Breaking it again must not count twice in the stats.
    toilet.do_break();
    toilet.on_hit(50, {1, 0, 0}, {3, 6.5f, -28}, "kick");
    EXPECT_EQ(w.game.stats.get("broken"), 1);
}

}  // namespace
