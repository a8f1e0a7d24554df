/*
 * Runs several networked sessions in one process and checks that a change in one peer's apartment
 * reaches the others. Peer 0 is the host and the rest are clients. Each peer has a Flat, whose
 * systems are registered in the slots of that peer's own hub. The tests act on one flat or
 * session, advance the room in steps of 1/60 s, then compare the flats or the counters of messages
 * sent and refused. Most rules checked here are about who decides: the host's grid, clock and logs
 * win, and its limits apply to what clients send.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../game/fake_day_world.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "game/core/i18n.h"
#include "game/game/game_manager.h"
#include "game/mp/mp_fixture.h"
#include "game/objects/elevator.h"
#include "game/systems/fire_system.h"
#include "game/systems/paint_system.h"
#include "game/systems/water_system.h"

using engine::json;
using game::Session;
using mptest::RawPeer;
using mptest::Room;

namespace {

// Notes the reports the host ends the day with.
struct EndScene : mptest::NoteScene {
    // Kept in order of arrival, so the size also shows that the day ended just once.
    std::vector<json> ends;
    void end_day(const json& report) override { ends.push_back(report); }
};

// The apartment of one peer: its fire grid, hall walls, water and elevator, on its own hub.
struct Flat {
    engine::Rng rng{5};
    std::unique_ptr<game::FireSystem> fire;
    std::unique_ptr<game::PaintSystem> paint;
    std::unique_ptr<game::WaterSystem> water;
    std::unique_ptr<game::Elevator> lift;
    game::FixtureEnv fenv;

    Flat(game::Game& hub, game::Net& net, bool with_grid = true) {
        game::SimEnv env{hub, rng};
        env.net = &net;
        fire = std::make_unique<game::FireSystem>(env);
        // Without this call nodes() stays empty, which gives a test a peer whose grid does not
        // match the host's.
        if (with_grid) fire->build();
        // The hub is given a plain pointer while the Flat keeps ownership, so the Flat has to live
        // as long as the slot is used.
        hub.set(game::Slot::fire, fire.get());
        paint = std::make_unique<game::PaintSystem>(env);
        paint->build_hall();
        hub.set(game::Slot::paint, paint.get());
        water = std::make_unique<game::WaterSystem>();
        hub.set(game::Slot::water, water.get());
        fenv.game = &hub;
        lift = std::make_unique<game::Elevator>();
        lift->setup("fx1",
                    {{"y", 0.0},
                     {"floor", 1},
                     {"target", 1},
                     {"state", "open"},
                     {"door", 1.0},
                     {"timer", 3.5},
                     {"landing", json::array()}},
                    fenv);
        hub.set(game::Slot::elevator, lift.get());
    }
};

// Three (or more) peers in a started game, each with its flat.
class Household : public ::testing::Test {
protected:
    explicit Household(int n = 3) : room(n) {}
    // Play has to be running before the flats are built. If the assertion fails, gtest skips the
    // test body, so no test indexes an empty list of flats. A flat has the same index as its peer
    // in the room.
    void SetUp() override {
        room.open();
        room.start_play();
        ASSERT_TRUE(room[1].mp());
        for (size_t i = 0; i < room.peers.size(); ++i)
            flats.push_back(std::make_unique<Flat>(room.game(i), room[i]));
    }
    // Network steps with the fire systems' own steps, in the main scene's order.
    void run(int steps) {
        for (int k = 0; k < steps; ++k) {
            // The fires move first, so the network step that follows works from this step's grid.
            // Tests that call room.step alone leave the fires frozen, and their levels then change
            // only through messages.
            for (auto& f : flats) f->fire->update(1.0 / 60.0);
            room.step(1);
        }
    }
    // Frames sent: the host sends one to each client for a message to all.
    long sent(size_t peer, const char* name) {
        // The defaults make a message that was never sent count as 0 instead of throwing.
        return room[peer].traffic_json().value(name, json::object()).value("sent", 0L);
    }
    // The result of nearest is dereferenced unchecked, so the peer must have a built grid.
    game::FireNode& node(size_t peer, const glm::vec3& at) {
        return *flats[peer]->fire->nearest(at);
    }
    static constexpr glm::vec3 TOASTER{10.8f, 6.0f, -27.3f};  // the kitchen
    Room room;
    // Declared after the room, so the flats are destroyed first.
    std::vector<std::unique_ptr<Flat>> flats;
};

}  // namespace

TEST_F(Household, a_client_toaster_fire_flames_there_at_once_and_the_host_grid_takes_over) {
    ASSERT_TRUE(flats[1]->fire->ignite(TOASTER, 0.8));
    EXPECT_GT(node(1, TOASTER).fire, 0.0);  // at once on the client
    EXPECT_EQ(node(0, TOASTER).fire, 0.0);
    // 15 steps make 0.25 s, and the 16th leaves one step over.
    run(16);  // within 0.25 s of the ignition
    EXPECT_GT(node(0, TOASTER).fire, 0.0);
    EXPECT_GT(node(2, TOASTER).fire, 0.0);  // the host's grid, passed on
    // The host's flame may have moved on since its grid was sent, hence the tolerance.
    EXPECT_NEAR(node(2, TOASTER).fire, node(0, TOASTER).fire, 0.05);
}

TEST_F(Household, a_fire_put_out_sends_the_cleared_grid_for_a_second_then_nothing) {
    ASSERT_TRUE(flats[0]->fire->ignite(TOASTER, 0.8));
    run(30);
    ASSERT_GT(node(2, TOASTER).fire, 0.0);
    const long burning = sent(0, "rpc_fire");
    EXPECT_GE(burning, 2);
    // Only the host's nodes are zeroed. The clients' flames can go out in this test only by taking
    // over the host's grid.
    for (auto& n : flats[0]->fire->nodes()) n->fire = 0.0;
    // Two seconds: one for the repeated sends and one in which nothing more may go out.
    run(120);
    // The cleared grid, then four more in its second (unreliable: one may be lost), to each
    // of the two clients.
    EXPECT_EQ(sent(0, "rpc_fire") - burning, 2 * 5);
    EXPECT_EQ(node(1, TOASTER).fire, 0.0);
    EXPECT_EQ(node(2, TOASTER).fire, 0.0);
    const long cleared = sent(0, "rpc_fire");
    run(240);
    EXPECT_EQ(sent(0, "rpc_fire"), cleared);
    // A joiner's snapshot asks for the grid once more, soot and all.
    room[0].resend_streams();
    run(120);
    EXPECT_EQ(sent(0, "rpc_fire") - cleared, 2 * 5);
    const long again = sent(0, "rpc_fire");
    run(120);
    EXPECT_EQ(sent(0, "rpc_fire"), again);
    // The next fire is sent again.
    flats[0]->fire->ignite(TOASTER, 0.5);
    run(20);
    EXPECT_GT(sent(0, "rpc_fire"), again);
}

TEST_F(Household, a_client_keeps_the_soot_it_counted_and_takes_the_host_soot) {
    auto& nodes1 = flats[1]->fire->nodes();
    // Nodes 0 to 2 are marked on the client and node 100 on the host, so the sets do not overlap
    // and their union is 3 + 1 = 4. The host's count staying at 1 shows that a client's soot does
    // not travel up.
    for (int i = 0; i < 3; ++i) flats[1]->fire->net_soot(*nodes1[size_t(i)]);
    flats[0]->fire->net_soot(*flats[0]->fire->nodes()[100]);
    flats[0]->fire->ignite(TOASTER, 0.5);
    run(20);
    EXPECT_TRUE(nodes1[100]->soot);
    EXPECT_EQ(flats[1]->fire->burnt_count(), 4);  // its own three and the host's one
    EXPECT_EQ(flats[2]->fire->burnt_count(), 1);
    EXPECT_EQ(flats[0]->fire->burnt_count(), 1);
}

TEST_F(Household, a_fire_grid_of_another_size_is_dropped) {
    engine::LogCapture log;
    // The new Flat is fully built, and has put its systems in the hub's slots, before the
    // assignment destroys the old one.
    flats[2] = std::make_unique<Flat>(room.game(2), room[2], false);
    flats[0]->fire->ignite(TOASTER, 0.5);
    run(20);
    EXPECT_TRUE(flats[2]->fire->nodes().empty());
    // 276 is the size of the host's grid and 0 that of the flat built without one. Peer 1 still
    // takes the same message, so the refusal is each receiver's own.
    EXPECT_TRUE(log.contains("a grid of 276 nodes for ours of 0"));
    EXPECT_GT(node(1, TOASTER).fire, 0.0);
}

TEST_F(Household, a_client_stroke_shows_on_every_peer_within_a_batch_and_the_host_logs_it) {
    const game::PaintSurface& s = flats[1]->paint->surfaces()[0];
    const glm::vec3 at = s.origin + s.u_dir * 1.0f + glm::vec3(0, 1.2f, 0);
    ASSERT_TRUE(flats[1]->paint->stroke(at, s.normal, "mint", 1.0));
    // The stroke above paints only this peer's own walls. This second call is what tells the
    // others, so code that paints needs both.
    room[1].paint(at, s.normal, "mint", 1.0);
    room.step(13);
    for (size_t i = 0; i < 3; ++i) EXPECT_GT(flats[i]->paint->coverage("mint"), 0.0) << i;
    // Only the host keeps the log, since it is the one that hands it to joiners.
    EXPECT_EQ(room[0].paint_log_size(), 1u);
    EXPECT_EQ(room[1].paint_log_size(), 0u);
    EXPECT_EQ(room[0].dump()["paint_log"], 1);
}

TEST_F(Household, the_paint_log_goes_to_a_joiner_in_lists_of_1500) {
    const game::PaintSurface& s = flats[0]->paint->surfaces()[0];
    // All strokes hit one spot in turns of two colours. The last index, 3199, is odd, so peach
    // ends up on top.
    for (int i = 0; i < 3200; ++i)
        room[0].paint(s.origin + s.u_dir * 1.0f + glm::vec3(0, 1.2f, 0), s.normal,
                      i % 2 ? "peach" : "sky", 0.5);
    std::vector<json> lists = room[0].paint_log_lists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].size(), 1500u);
    EXPECT_EQ(lists[1].size(), 1500u);
    EXPECT_EQ(lists[2].size(), 200u);
    // Addressed to one peer, which is why peer 1 counts no lists below.
    room[0].send_paint_log(room[2].my_id());
    room.step(30);
    EXPECT_EQ(room[2].paint_lists_received(), 3);
    EXPECT_EQ(room[1].paint_lists_received(), 0);
    EXPECT_EQ(room[2].bad_json(), json::object());       // the batch of 3200 went as lists too
    EXPECT_GT(flats[2]->paint->coverage("peach"), 0.0);  // the last stroke of the spot
}

TEST_F(Household, a_client_clock_off_by_0_3_s_is_kept_and_off_by_0_6_s_is_set) {
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    engine::Rng rng{3};
    game::I18n i18n{files, true, rng};
    std::vector<std::unique_ptr<fakes::FakeDayWorld>> worlds;
    std::vector<std::unique_ptr<game::GameManager>> mgrs;
    for (size_t i = 0; i < 3; ++i) {
        worlds.push_back(std::make_unique<fakes::FakeDayWorld>());
        mgrs.push_back(std::make_unique<game::GameManager>(
            game::DayServices{room.game(i), room[i], i18n, rng}, *worlds.back()));
        room.game(i).set(game::Slot::game, mgrs.back().get());
    }
    // The day begins at 90, so t0 is 90 on the host. The clocks are then set apart by hand, with
    // clients 0.3 and 0.6 behind the host's 100.
    room.game(0).time = 90.0;
    mgrs[0]->begin();
    room.game(0).time = 100.0;
    room.game(1).time = 99.7;
    room.game(2).time = 99.4;
    room.step(70);  // a clock message in between
    EXPECT_DOUBLE_EQ(room.game(1).time, 99.7);
    // Exactly 100.0, because room.step does not advance the game clocks. The correction is a jump
    // to the host's time, not a gradual approach.
    EXPECT_DOUBLE_EQ(room.game(2).time, 100.0);
    for (size_t i = 1; i < 3; ++i) {
        // The clients never call begin(); their start, t0 and deadline come from the host.
        EXPECT_TRUE(mgrs[i]->started());
        EXPECT_DOUBLE_EQ(mgrs[i]->t0(), 90.0);
        EXPECT_DOUBLE_EQ(mgrs[i]->deadline(), mgrs[0]->deadline());
    }
    // The managers are locals and die before the fixture's room, so the slots are emptied first.
    for (size_t i = 0; i < 3; ++i) room.game(i).set(game::Slot::game, nullptr);
}

TEST_F(Household, an_idle_elevator_is_sent_every_30_steps_and_a_change_at_once) {
    const long before = sent(0, "rpc_elev");
    room.step(300);
    const long idle = (sent(0, "rpc_elev") - before) / 2;  // to each of two clients
    // 300 steps at one send in 30 give 10, or 11 depending on where in the interval the count
    // begins.
    EXPECT_GE(idle, 10);
    EXPECT_LE(idle, 11);
    flats[0]->lift->floor_n = 5;
    room.step(1);
    // One more message to each client after a single step, without waiting for the 30 to pass.
    EXPECT_EQ(sent(0, "rpc_elev") - before, 2 * (idle + 1));
    room.step(1);
    EXPECT_EQ(flats[1]->lift->floor(), 5);
    EXPECT_EQ(flats[2]->lift->floor(), 5);
    EXPECT_EQ(sent(1, "rpc_elev"), 0);
}

TEST_F(Household, a_spill_floods_every_peer_once_and_no_echo_comes_back) {
    // This only sends. The sender's own room stays at 0, so a caller must add the water to its own
    // system as well.
    room[1].bcast_water("hall", 30.0, {8.0f, 6.0f, -24.0f});
    room.step(4);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(flats[i]->water->room("hall")->vol, i == 1 ? 0.0 : 30.0, 1e-6) << i;
    EXPECT_EQ(sent(0, "rpc_water"), 1);  // the host only passed it on, to the third peer
    // The test command's larger amounts go as spills of 30.
    room[0].bcast_water("kitchen", 70.0, glm::vec3(NAN));
    room.step(4);
    EXPECT_NEAR(flats[2]->water->room("kitchen")->vol, 70.0, 1e-6);
    // 70 is split into 30 + 30 + 10, three messages to each of two clients, on top of the one
    // passed on earlier.
    EXPECT_EQ(sent(0, "rpc_water"), 1 + 3 * 2);
}

TEST_F(Household, the_host_report_reaches_every_client_with_the_players) {
    EndScene end1, end2;
    room[1].attach_scene(&end1);
    room[2].attach_scene(&end2);
    json report = {{"ending", "good"}, {"total", 1234}};
    // The host gets back its report with the players added, and the clients receive that same
    // extended version, not the one passed in.
    json mine = room[0].end_all(report);
    ASSERT_TRUE(mine.contains("players"));
    EXPECT_EQ(mine["players"].size(), 3u);
    EXPECT_EQ(mine["players"][0]["owner"], true);
    room.step(4);
    ASSERT_EQ(end1.ends.size(), 1u);
    EXPECT_EQ(end1.ends[0], mine);
    ASSERT_EQ(end2.ends.size(), 1u);
    // A client's own end sends nothing.
    EXPECT_EQ(room[1].end_all(report), report);
    room.step(4);
    EXPECT_EQ(end2.ends.size(), 1u);
}

// What a peer that does not play fair may send: each is refused whole, and nothing reaches the
// host's systems.
TEST_F(Household, out_of_range_household_messages_are_refused) {
    engine::LogCapture log;
    RawPeer raw(room.hub);
    raw.t->connect("127.0.0.1", room[0].transport().port());
    // Pumping the raw peer in turn with the host's steps lets the connection, and then the hello,
    // travel both ways before anything is sent.
    for (int i = 0; i < 4; ++i) raw.pump(), room.step(1);
    raw.hello("Raw", Session::VERSION);
    for (int i = 0; i < 6; ++i) raw.pump(), room.step(1);
    using M = engine::net::CallMode;
    for (const char* n : {"rpc_fire_ign", "rpc_water", "rpc_paint"})
        raw.calls.add(n,
                      {M::From::any, M::Delivery::reliable,
                       std::string(n) == "rpc_fire_ign" ? M::To::host : M::To::all},
                      [](int, const json&) { return true; });
    json strokes = json::array();
    // One stroke over the 1500 that a list may hold. The strokes are otherwise well formed, so
    // only the length can cause the refusal.
    for (int i = 0; i < 1501; ++i)
        strokes.push_back({1000, 7000, -20000, 0, 0, 1000, "mint", 1000});
    // Each entry breaks one rule: a fire strength above 1 or below 0, a spill over 30, a list too
    // long, a colour name that is not taken, a null coordinate. The counts below add up to these
    // six.
    const std::vector<std::pair<const char*, json>> bad = {
        {"rpc_fire_ign", json::array({{10.8, 6.0, -27.3}, 1.5})},
        {"rpc_fire_ign", json::array({{10.8, 6.0, -27.3}, -0.1})},
        {"rpc_water", json::array({"hall", 31.0, nullptr})},
        {"rpc_paint", json::array({strokes})},
        {"rpc_paint", json::array({json::array({{1000, 7000, -20000, 0, 0, 1000, "blue", 1000}})})},
        {"rpc_paint",
         json::array({json::array({{1000, 7000, nullptr, 0, 0, 1000, "mint", 1000}})})},
    };
    for (auto& [name, args] : bad) raw.calls.send(name, args);
    for (int i = 0; i < 6; ++i) raw.pump(), room.step(1);
    json b = room[0].bad_json();
    EXPECT_EQ(b.value("rpc_fire_ign", 0), 2);
    EXPECT_EQ(b.value("rpc_water", 0), 1);
    EXPECT_EQ(b.value("rpc_paint", 0), 3);
    EXPECT_EQ(flats[0]->fire->burning_count(), 0);
    EXPECT_EQ(flats[0]->water->room("hall")->vol, 0.0);
    EXPECT_EQ(room[0].paint_log_size(), 0u);
}

TEST_F(Household, a_client_spray_is_held_to_the_extinguisher_and_to_one_step_a_step) {
    const glm::vec3 far_node{10.8f, 6.0f, -20.3f};  // 7 m from the spray's origin
    flats[0]->fire->ignite(TOASTER, 1.0);
    flats[0]->fire->ignite(far_node, 1.0);
    // A crafted spray: 50 m, half the sphere, ten times the power, a whole second.
    room[1].fire_ext({10.8f, 6.3f, -27.3f}, {0, 0, 1}, 50.0, -1.0, 16.0, 1.0);
    room.step(2);
    // The spray points along +z, straight at this node 7 m away, and asks for a reach of 50. The
    // node stays at 1.0, so the host uses its own shorter reach. The near node loses 1.6 / 60,
    // about 0.027, not the 16 asked for.
    EXPECT_NEAR(node(0, far_node).fire, 1.0, 1e-9);
    // At most one step of the tool's power: 1.6 / 60.
    EXPECT_NEAR(node(0, TOASTER).fire, 1.0 - 1.6 / 60.0, 1e-6);
}
