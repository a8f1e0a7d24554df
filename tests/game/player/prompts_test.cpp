/*
 * Puts a player in a small world in front of a prop or fixture and checks that the key prompts
 * shown agree with what the keys then do. Scene sets up the player, place() and hold_box() put
 * something ahead or in the hands, and keys() turns the prompt list into strings to compare. Input
 * takes effect in a later step, so the tests press, step and then check. The fakes TestFixture and
 * Town record the action names they are given.
 */
#include <gtest/gtest.h>

#include "game/objects/fixture.h"
#include "game/player/player_world.h"

namespace {

using game::PromptEntry;
using player_test::item;
using player_test::World;

// A fixture with a prompt list, a use that answers as told, and an optional taker of props.
class TestFixture : public game::Fixture {
public:
    std::vector<PromptEntry> list;
    bool use_result = true;
    bool takes_held = false;
    std::vector<std::string> calls;
    // Set by place() to the scene's player. While it is null, "climb" and "held" are still
    // recorded but move nobody and release nothing.
    game::Player* climber = nullptr;

    std::vector<PromptEntry> get_prompt() override { return list; }
    bool interact(const std::string& kind) override {
        calls.push_back(kind);
        // One metre up and one ahead, as the player in these scenes faces -z.
        if (kind == "climb" && climber) climber->climb_out(climber->pos + glm::vec3(0, 1, -1));
        return use_result;
    }
    bool accepts_held(game::PropLike*) override { return takes_held; }
    // Records "held" in place of an action name, so calls tells a hand-over from a use. The
    // fixture itself makes the player let go of the prop.
    bool interact_held(game::PropLike* p) override {
        calls.push_back("held");
        if (auto* pl = climber) pl->release_held();
        return p != nullptr;
    }
};

class Town : public engine::Object, public game::ActionHook {
public:
    std::vector<std::string> taken;
    std::vector<PromptEntry> hook_prompts() override { return {{"F", "throw resident"}}; }
    bool intercept(const std::string& kind) override {
        taken.push_back(kind);
        return kind != "rmb";
    }
};

struct Scene : World {
    Scene() {
        ground();
        player = &spawn({0, 0, 0}, 0.0f);  // facing -z, eyes at 1.68
        step();
    }
    // A fixture's body straight ahead at a distance, named through "owner_id".
    void place(TestFixture& f, const std::string& id, float dist) {
        f.setup(id, engine::json::object());
        f.climber = player;
        game->add_fixture(f);
        // The box spans 1.4 to 2.0 m in height, around the eye at 1.68, with its near face at
        // dist: for 1.6 it runs from z = -1.6 to -1.9.
        auto body = solid({-0.3f, 1.4f, -dist - 0.3f}, {0.3f, 2.0f, -dist});
        auto* node = main->make_child<engine::Node3D>("fx");
        node->set_meta(game::meta::OWNER_ID, id);
        // Ties the physics body to the node with the owner id, so a body in view can lead back to
        // its fixture. Nothing is stepped here: the caller steps before reading target or prompts.
        space.nodes[uint64_t(body)] = node;
    }
    player_test::BoxProp* hold_box(float mass = 3.0f, const char* id = "box") {
        auto* b = add_box(item(id, mass), {0, 1.5f, -0.9f});
        // An EXPECT, because gtest's fatal asserts need a function that returns void. A failed
        // pick-up is reported and the test runs on.
        EXPECT_TRUE(player->try_pick_up(b, true));
        step();
        return b;
    }
    std::vector<std::string> keys() {
        std::vector<std::string> k;
        for (const PromptEntry& e : player->prompts()) k.push_back(e.k + "|" + e.t);
        return k;
    }
};

TEST(PlayerPrompts, a_free_prop_offers_its_own_entries_and_a_grab) {
    Scene s;
    auto* light = s.add_box(item("box", 100), {0, 1.68f, -1.5f});
    // Frozen and fixed, the box stays at eye height instead of falling out of view.
    light->frozen = true;
    s.physics.set_motion(light->body, engine::physics::Motion::fixed);
    s.step();
    ASSERT_TRUE(s.player->target);
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"E|take", "R|spin", "keys.lmb|prompt.grab"}));
    // The limit for a grab includes 100, so 101 just loses it. No step comes between: prompts()
    // reads the mass afresh on each call.
    light->def.mass = 101;
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"E|take", "R|spin"}));

    s.inv->add(game::make_item("beer"));
    EXPECT_EQ(s.keys().back(), "G|prompt.dropItem: name:beer");

    s.player->dead = true;
    EXPECT_TRUE(s.player->prompts().empty());
    // Reset first, so that the empty list below is due to the pause alone.
    s.player->dead = false;
    s.game->state = game::GameState::paused;
    EXPECT_TRUE(s.player->prompts().empty());
}

TEST(PlayerPrompts, holding_a_box_at_another_prop_hides_its_use_and_e_puts_the_box_down) {
    Scene s;
    auto* other = s.add_box(item("crate", 5), {0, 1.68f, -1.9f});
    s.physics.set_motion(other->body, engine::physics::Motion::fixed);
    auto* box = s.hold_box();
    ASSERT_TRUE(s.player->target);
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"E|prompt.put", "keys.lmb|prompt.hold",
                                                  "F|prompt.strongThrow", "Q/R|prompt.rotate"}));
    int placed = 0;
    s.game->on(nullptr, "prop:placed", [&](const game::EventData&) { ++placed; });
    s.press("KeyE");
    s.step();
    EXPECT_EQ(s.player->held(), nullptr);
    // One press gives one soft release and one event; a higher count would mean the box was let go
    // twice.
    EXPECT_EQ(box->soft_releases, 1);
    EXPECT_EQ(placed, 1);
}

TEST(PlayerPrompts, e_with_a_box_opens_a_door_hangs_on_a_hook_or_puts_down) {
    {
        Scene s;
        TestFixture door;
        door.list = {{"E", "open"}};
        s.place(door, "fx1", 1.6f);
        auto* box = s.hold_box();
        EXPECT_EQ(s.keys().front(), "E|open");
        s.press("KeyE");
        s.step();
        EXPECT_EQ(door.calls, std::vector<std::string>{"use"});
        EXPECT_EQ(s.player->held(), box);  // the door opened with the box in hand
        // The fixture now answers false to the same key, and the press goes on to put the box
        // down.
        door.use_result = false;
        s.press("KeyE");
        s.step();
        EXPECT_EQ(s.player->held(), nullptr);
    }
    {
        Scene s;
        TestFixture hook;
        hook.list = {{"E", "hang"}};
        hook.takes_held = true;
        s.place(hook, "fx2", 1.6f);
        s.hold_box(2, "painting");
        auto k = s.keys();
        EXPECT_EQ(k.front(), "E|hang");
        // One key must not carry two offers: "hang" replaces "put" instead of joining it.
        EXPECT_EQ(std::count(k.begin(), k.end(), "E|prompt.put"), 0);
        s.press("KeyE");
        s.step();
        EXPECT_EQ(hook.calls, std::vector<std::string>{"held"});
        EXPECT_EQ(s.player->held(), nullptr);
    }
}

TEST(PlayerPrompts, heavy_props_show_the_shove) {
    Scene s;
    // Against the default mass of 3, the keys and their order stay the same and the texts for the
    // left button and F change.
    s.hold_box(45);
    auto k = s.keys();
    EXPECT_EQ(k, (std::vector<std::string>{"E|prompt.put", "keys.lmb|prompt.releaseHeavy",
                                           "F|prompt.shove", "Q/R|prompt.rotate"}));
}

TEST(PlayerPrompts, space_climbs_within_two_metres_and_jumps_beyond) {
    for (float dist : {1.7f, 2.3f}) {
        Scene s;
        TestFixture rail;
        rail.list = {{"Space", "climb"}};
        s.place(rail, "fx3", dist);
        s.step();
        ASSERT_TRUE(s.player->target);
        s.press("Space");
        s.step();
        bool climbed = !rail.calls.empty();
        // The limit applies to the measured target->dist, not to dist, which runs from the
        // player's origin to the fixture's near face.
        EXPECT_EQ(climbed, s.player->target->dist <= 2.0f) << dist;
        EXPECT_EQ(s.game->stats.get("climbs"), climbed ? 1 : 0);
        EXPECT_EQ(s.player->climb_t > 0.0f, climbed);
        s.step();
        if (!climbed) {
            EXPECT_GT(s.player->vel.y, 0.0f);  // the jump went off in the next step
        }
    }
}

TEST(PlayerPrompts, the_town_takes_over_prompts_and_actions) {
    Scene s;
    Town town;
    s.game->set(game::Slot::town, &town);
    auto* free_box = s.add_box(item("box", 3), {0, 1.68f, -1.5f});
    s.physics.set_motion(free_box->body, engine::physics::Motion::fixed);
    s.step();
    EXPECT_EQ(s.keys(), std::vector<std::string>{"F|throw resident"});
    s.press("KeyE");
    s.press("KeyF");
    // All three inputs wait for the one step below and reach the town in the order they were made.
    s.click(0);
    s.step();
    EXPECT_EQ(town.taken, (std::vector<std::string>{"use", "throw", "lmb"}));
    // The free box of mass 3 would otherwise offer a grab, so the empty hands show that the click
    // stopped at the town.
    EXPECT_EQ(s.player->held(), nullptr);
}

}  // namespace
