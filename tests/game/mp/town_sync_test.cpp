#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/io/files.h"
#include "game/mp/mp_fixture.h"
#include "game/npc/customer.h"
#include "game/npc/town_map.h"
#include "game/npc/town_sim.h"

using engine::json;
using mptest::Room;

namespace {

// Three peers in a started game, each with its yard and its customer.
class Yard : public ::testing::Test {
protected:
    void SetUp() override {
        map.build(json::array());
        room.open();
        room.start_play();
        ASSERT_TRUE(room[1].mp());
        for (size_t i = 0; i < 3; ++i) {
            game::TownServices ts;
            ts.net = &room[i];
            towns.push_back(std::make_unique<game::TownSim>(room.game(i), map, files, 3,
                                                            game::TownCore::ItemLookup{}, ts));
            room.game(i).set(game::Slot::town, towns.back().get());
            game::CustomerServices cs;
            cs.net = &room[i];
            cs.bubble = [this, i](const std::string& text, game::CustomerServices::Anchor, double,
                                  const std::string& key) {
                bubbles.push_back(std::to_string(i) + ":" + key + ":" + text);
            };
            custs.push_back(std::make_unique<game::Customer>(room.game(i), cs));
            room.game(i).set(game::Slot::customer, custs.back().get());
            fines.emplace_back();
            room.game(i).on(nullptr, "town:fine", [this, i](const game::EventData& d) {
                fines[i].push_back(engine::js::str(d.as_json(), "to"));
            });
        }
    }
    // Network steps with the town's own steps, in the main scene's order.
    void run(int steps) {
        for (int k = 0; k < steps; ++k) {
            for (auto& t : towns) t->update(1.0 / 60.0);
            for (auto& c : custs) c->update(1.0 / 60.0);
            room.step(1);
        }
    }
    long sent(size_t peer, const char* name, const char* what = "sent") {
        return room[peer].traffic_json().value(name, json::object()).value(what, 0L);
    }
    Room room{3};
    game::TownMap map;
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    std::vector<std::unique_ptr<game::TownSim>> towns;
    std::vector<std::unique_ptr<game::Customer>> custs;
    std::vector<std::vector<std::string>> fines;  // per peer: the "to" of each fine it handled
    std::vector<std::string> bubbles;
};

}  // namespace

// Peer ids: room[1] is "p2", room[2] is "p3"; the host's own player is "me" on the host.
TEST_F(Yard, event_ids_are_turned_to_each_client_view_in_one_mapping) {
    room[0].town_event({{"k", "fine"}, {"n", 0}, {"to", "p2"}, {"fine", 100}});
    room[0].town_event({{"k", "fine"}, {"n", 1}, {"to", "me"}, {"fine", 50}});
    room[0].town_event({{"k", "fine"}, {"n", 2}, {"to", "p3"}, {"fine", 70}});
    room.step(3);
    // Each client shows and counts only its own fine, as "me"; the host's player ("p1" to
    // them) is nobody's "me".
    EXPECT_EQ(fines[1], (std::vector<std::string>{"me"}));
    EXPECT_EQ(fines[2], (std::vector<std::string>{"me"}));
    EXPECT_EQ(room.game(1).stats.get("fines"), 100);
    EXPECT_EQ(room.game(1).stats.get("hooligan"), 1);
    EXPECT_EQ(room.game(2).stats.get("fines"), 70);
    EXPECT_EQ(room.game(0).stats.get("fines"), 0);
}

TEST_F(Yard, the_rows_follow_the_host_and_a_resident_carrying_the_host_shows_p1) {
    run(3);
    game::ResidentRecord& r = towns[0]->core().npcs()[2];
    r.x += 1.2345;
    r.carrier = "me";
    r.mode = "carried";
    game::ResidentTask t;
    t.work = "sweep";
    r.task = t;
    towns[0]->core().dog().x += 0.5;
    room.step(7);  // the host's core stands still meanwhile
    for (size_t i = 1; i < 3; ++i) {
        const game::ResidentRecord& c = towns[i]->core().npcs()[2];
        EXPECT_NEAR(c.x, r.x, 0.0006) << i;
        EXPECT_EQ(c.carrier.value_or(""), "p1") << i;
        EXPECT_EQ(c.mode, "carried");
        ASSERT_TRUE(c.task.has_value());
        EXPECT_EQ(c.task->work, "sweep");
        EXPECT_NEAR(towns[i]->core().dog().x, towns[0]->core().dog().x, 0.0006);
    }
    r.task.reset();
    r.carrier.reset();
    room.step(7);
    EXPECT_FALSE(towns[1]->core().npcs()[2].task.has_value());
    EXPECT_FALSE(towns[1]->core().npcs()[2].carrier.has_value());
}

// The town's stream over a minute of the yard: under a fifth of the client's budget.
TEST_F(Yard, the_town_rows_cost_a_client_little) {
    run(3600);
    const double kbit = double(sent(0, "rpc_town", "sent_bytes")) / 2.0 * 8.0 / 1000.0 / 60.0;
    RecordProperty("town_kbit_per_s", std::to_string(kbit));
    std::printf("town rows: %.2f kbit/s per client\n", kbit);
    EXPECT_LT(kbit, 12.0);
    // The same rows written plainly, every field of every row ten times a second.
    json plain = json::array();
    for (const game::ResidentRecord& r : towns[0]->core().npcs())
        plain.push_back({r.x, r.y, r.z, r.yaw, r.mode, r.anim, r.one ? json(*r.one) : json(),
                         r.speed, r.alive, r.carrier ? json(*r.carrier) : json(),
                         r.task ? r.task->work : "", r.removed, r.spin});
    engine::net::Frame f;
    f.name = "rpc_town";
    f.seq = 1000;
    f.args = json::array({plain});
    const double plain_kbit = double(engine::net::encode_frame(f).size()) * 10.0 * 8.0 / 1000.0;
    std::printf("town rows written plainly: %.2f kbit/s per client\n", plain_kbit);
    EXPECT_LT(kbit, plain_kbit / 2.0);
    // The residents walked: the clients' records are where the host's were at most a tenth
    // of a second ago.
    for (size_t n = 0; n < towns[0]->core().npcs().size(); ++n)
        EXPECT_NEAR(towns[1]->core().npcs()[n].x, towns[0]->core().npcs()[n].x, 0.25) << n;
}

TEST_F(Yard, a_hidden_customer_is_sent_for_a_second_then_not_until_he_shows) {
    run(120);
    const long hidden = sent(0, "rpc_cust") / 2;  // to each of two clients
    EXPECT_GE(hidden, 10);
    EXPECT_LE(hidden, 12);
    run(120);
    EXPECT_EQ(sent(0, "rpc_cust") / 2, hidden);
    custs[0]->spawn({3.0f, 6.0f, -20.0f}, 1.0);
    run(12);
    EXPECT_GT(sent(0, "rpc_cust") / 2, hidden);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(custs[i]->is_visible());
        EXPECT_EQ(custs[i]->st, "inspect");
        EXPECT_NEAR(custs[i]->position().x, 3.0f, 0.001f);
        EXPECT_NEAR(custs[i]->yaw, 1.0, 0.001);
    }
    custs[0]->set_visible(false);
    run(120);
    const long after = sent(0, "rpc_cust");
    EXPECT_FALSE(custs[1]->is_visible());
    run(60);
    EXPECT_EQ(sent(0, "rpc_cust"), after);
}

TEST_F(Yard, the_host_customer_lines_show_over_his_head_on_every_client) {
    room[0].cust_event("bubble", json::array({"Ну и бардак", 2.6}));
    room[1].cust_event("bubble", json::array({"not from a client", 2.6}));
    room.step(3);
    EXPECT_EQ(bubbles,
              (std::vector<std::string>{"1:customer:Ну и бардак", "2:customer:Ну и бардак"}));
}

TEST_F(Yard, a_client_action_on_a_resident_is_taken_by_the_host_as_that_player) {
    run(3);
    game::TownInput in;
    in.k = "hit";
    in.n = 0;
    in.kind = "fist";
    towns[1]->send(in);
    run(3);
    const auto& hits = towns[0]->core().npcs()[0].hits;
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back().pid, "p2");
    EXPECT_TRUE(towns[1]->core().npcs()[0].hits.empty());  // the client's core is never stepped
}
