/*
 * Exercises the network gateway with no network game behind it, then the scope objects that mark
 * where a call comes from. The hub holds the shared state (stats, HUD slot, pointer to the
 * gateway) and the gateway reads it back. Offline, a request meant for another machine must reach
 * its target in the same call, so the tests look at what fakes logged straight afterwards. The
 * last test needs no fixture and checks that nested scopes put back what they found.
 */
#include "game/net/net.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/core/game.h"
#include "game/fakes.h"
#include "game/objects/fixture.h"

namespace {

// Answers true for "use" alone, so the return value shows which kind reached it, and a refusal can
// be told from no answer at all.
class Lever : public game::Fixture {
public:
    int pulls = 0;
    std::string last_kind;
    bool interact(const std::string& kind) override {
        ++pulls;
        last_kind = kind;
        return kind == "use";
    }
};

// Openable as well as a Fixture. Lever is a Fixture without Openable, and the pair lets the
// open_door test cover both outcomes.
class Door : public game::Fixture, public game::Openable {
public:
    bool opened = false;
    void open() override { opened = true; }
};

class OfflineGateway : public ::testing::Test {
protected:
    // Declared before net, which takes a reference to it: members are built in this order and
    // destroyed in reverse, so the hub outlives the gateway.
    game::Game hub{nullptr, nullptr};
    game::Net net{hub};
};

TEST_F(OfflineGateway, answers_as_a_single_player_game) {
    EXPECT_FALSE(net.mp());
    EXPECT_FALSE(net.client());
    EXPECT_FALSE(net.active());
    EXPECT_FALSE(net.is_host());
    EXPECT_EQ(net.my_id(), 1);
    EXPECT_TRUE(net.run().empty());
    // The three flags are joined with ||, so a single raised one fails the check.
    EXPECT_FALSE(net.replaying() || net.from_net() || net.explicit_spawn());
    EXPECT_EQ(net.diff_k("fine"), 1.0);
    EXPECT_EQ(net.day_secs(), 1200.0);
    fakes::FakeProp prop;
    EXPECT_TRUE(net.owns(&prop));
    EXPECT_TRUE(net.owns(nullptr));
    // Offline the team is this one player, so the team figure equals the hub's own counter. A name
    // that was not added reads as 0.
    hub.stats.add("deaths", 2);
    EXPECT_EQ(net.team_stat("deaths"), 2);
    EXPECT_EQ(net.team_stat("hooligan"), 0);
    // Nothing in the fixture hands the gateway to the hub, so building the Net must have
    // registered it there.
    EXPECT_EQ(hub.net(), &net);
}

TEST_F(OfflineGateway, act_calls_the_target_at_once_and_returns_its_answer) {
    Lever lever;
    lever.setup("fx3", {});
    // The result has three states: true or false is the target's own answer, nullopt means there
    // was none to give.
    EXPECT_EQ(net.act(&lever, "interact", {std::string("use")}), std::optional<bool>(true));
    EXPECT_EQ(lever.pulls, 1);
    EXPECT_EQ(net.act(&lever, "interact", {}),
              std::optional<bool>(true));  // kind defaults to "use"
    EXPECT_EQ(lever.last_kind, "use");
    EXPECT_EQ(net.act(&lever, "interact", {std::string("alt")}), std::optional<bool>(false));
    EXPECT_EQ(net.act(nullptr, "interact", {}), std::nullopt);
    fakes::FakeProp prop;
    // on_hit yields no answer, hence nullopt, yet the call did arrive: the log below holds the
    // damage and the kind.
    EXPECT_EQ(net.act(&prop, "on_hit", {3.0, glm::vec3(0), glm::vec3(0), std::string("kick")}),
              std::nullopt);
    EXPECT_EQ(prop.calls, std::vector<std::string>{"hit:3:kick"});
}

TEST_F(OfflineGateway, props_get_s_ids_in_build_order_until_the_world_resets) {
    std::vector<std::unique_ptr<fakes::FakeProp>> props;
    for (int i = 0; i < 3; ++i) {
        props.push_back(std::make_unique<fakes::FakeProp>());
        net.register_prop(*props.back());
    }
    EXPECT_EQ(props[0]->nid, "s0");
    EXPECT_EQ(props[1]->nid, "s1");
    EXPECT_EQ(props[2]->nid, "s2");
    EXPECT_EQ(props[2]->net_owner, 1);
    EXPECT_EQ(net.prop_by_id("s1"), props[1].get());
    net.unregister_prop(*props[1]);
    EXPECT_EQ(net.prop_by_id("s1"), nullptr);
    // Destroyed without an explicit unregister_prop, unlike s1 above. The lookup must then give
    // null and not a dangling pointer.
    props[2].reset();
    EXPECT_EQ(net.prop_by_id("s2"), nullptr);  // a freed prop reads as none
    {
        // The reset happens while this context is still open. Its destructor runs afterwards and
        // must leave the context name empty, not bring "a1_1" back.
        game::ActionContext ctx(net, "a1_1", 1, true);
        net.reset_world();
    }
    // props[0] is still alive here, owned by the vector: the reset forgets props and does not need
    // them destroyed first.
    EXPECT_EQ(net.prop_count(), 0u);
    EXPECT_EQ(net.ctx(), "");
    fakes::FakeProp again;
    net.register_prop(again);
    // The id counter starts over with the world, so "s0" is handed out a second time.
    EXPECT_EQ(again.nid, "s0");
}

TEST_F(OfflineGateway, send_owner_runs_each_operation_locally) {
    fakes::FakeProp prop;
    net.register_prop(prop);
    // No kind is passed, so the log shows the default "punch".
    net.send_owner(&prop, "hit", {2.0, glm::vec3(0), glm::vec3(0)});
    net.send_owner(&prop, "push", {glm::vec3(5, 0, 0), glm::vec3(0)});
    net.send_owner(&prop, "int", {std::string("alt")});
    net.send_owner(&prop, "ign");
    net.send_owner(&prop, "ext");
    // An unknown operation and a null prop are dropped silently: seven calls leave five log
    // entries.
    net.send_owner(&prop, "bogus");
    net.send_owner(nullptr, "ign");
    EXPECT_EQ(prop.calls, (std::vector<std::string>{"hit:2:punch", "push:5", "item:alt", "ignite",
                                                    "extinguish"}));
}

TEST_F(OfflineGateway, feedback_stays_local) {
    fakes::FakeAudio audio;
    net.attach_audio(&audio);
    net.sfx("coins");
    EXPECT_EQ(audio.played, std::vector<std::string>{"coins"});
    auto hud = std::make_unique<fakes::FakeHud>();
    net.say("Нет HUD — нет строки");  // nothing without a HUD
    // The hub gets a raw pointer and the unique_ptr keeps ownership. The log then holds one line,
    // so the earlier say was dropped and not queued.
    hub.set(game::Slot::hud, hud.get());
    net.say("Иду!", "Клиент", 3.0);
    EXPECT_EQ(hud->lines, std::vector<std::string>{"say:Клиент:Иду!"});
    Door door;
    net.open_door(&door);
    EXPECT_TRUE(door.opened);
    net.open_door(nullptr);
    Lever not_a_door;
    net.open_door(&not_a_door);
    // Broadcasts and the calls of a network game do nothing offline.
    net.bcast_break(nullptr, glm::vec3(0), "punch");
    net.end_all(engine::json::object());
    net.restart_all();
    game::ExplicitSpawn spawn(net);
}

}  // namespace

namespace {

TEST(NetScopes, restore_what_they_found_so_contexts_nest) {
    game::Game hub{nullptr, nullptr};
    game::Net net{hub};
    {
        game::ActionContext outer(net, "a2_5", 2, false);
        // An id is the context name, a dot and a counter that starts at 0 for each new context.
        EXPECT_EQ(net.next_ctx_prop_id(), "a2_5.0");
        EXPECT_FALSE(net.replaying());
        {
            game::ActionContext inner(net, "a3_1", 3, true);
            EXPECT_TRUE(net.replaying());
            EXPECT_EQ(net.ctx_owner(), 3);
            EXPECT_EQ(net.next_ctx_prop_id(), "a3_1.0");
            // Locals are destroyed in reverse: quiet restores replaying to true, from lowers its
            // flag, and inner then brings back the outer name, owner, flag and counter. Another
            // order would restore stale values.
            game::FromNetScope from(net);
            game::ReplayScope quiet(net, false);
            EXPECT_FALSE(net.replaying());
            EXPECT_TRUE(net.from_net());
        }
        EXPECT_FALSE(net.replaying());
        EXPECT_FALSE(net.from_net());
        EXPECT_EQ(net.ctx(), "a2_5");
        EXPECT_EQ(net.ctx_owner(), 2);
        EXPECT_EQ(net.next_ctx_prop_id(), "a2_5.1") << "the outer counter goes on";
    }
    EXPECT_EQ(net.ctx(), "");
    // With no context open the owner falls back to 1, the same id that my_id gives offline.
    EXPECT_EQ(net.ctx_owner(), 1);
    // An early return leaves nothing raised.
    auto spawn_and_bail = [&net] {
        game::ExplicitSpawn spawn(net);
        // The flag is raised here, so the lambda leaves through this return and the scope's
        // destructor has to lower it.
        if (net.explicit_spawn()) return;
    };
    spawn_and_bail();
    EXPECT_FALSE(net.explicit_spawn());
}

}  // namespace
