// Whole games of two and three peers: the prologue for all, and a day with a fire, paint,
// the clock and one report.
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "engine/net/loopback.h"
#include "game/core/game.h"
#include "game/game/game_manager.h"
#include "game/main/game_app.h"
#include "game/main/main_scene.h"
#include "game/mp/session.h"
#include "game/mp/whole_game.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/prologue.h"
#include "game/props/prop.h"
#include "game/systems/fire_system.h"
#include "game/systems/paint_system.h"
#include "game/world/truck_doors.h"

using engine::json;
using mptest::WholeGame;
using Peer = mptest::GamePeer;

namespace {

game::Prologue* prologue_of(Peer& p) {
    return p.get<game::Prologue>(game::Slot::prologue);
}

}  // namespace

TEST_F(WholeGame, the_prologue_refuses_an_empty_drive_request_drives_a_joiner_and_arrives_for_all) {
    Peer& host = add();
    Peer& client = add();
    host.session->host_game(0);
    join(client);
    ASSERT_EQ(host.session->players().size(), 2u);
    client.session->req("ready", true);
    frames(5);
    host.session->req("start");
    ASSERT_TRUE(frames_until(600, [&] { return client.session->mp() && host.session->mp(); }));
    ASSERT_TRUE(prologue_of(host) && prologue_of(client));
    // The flight, then the loading at the factory on both.
    ASSERT_TRUE(frames_until(2400, [&] {
        return prologue_of(host)->phase == "load" && prologue_of(client)->phase == "load";
    }));

    EXPECT_GT(host.app->game()->time, 15.0);  // the flight took its time
    // Nothing in the truck: the client's request is refused, and everybody reads why.
    client.session->request_prologue_drive();
    frames(10);
    const std::string why = "Сначала погрузите мебель в кузов";
    EXPECT_TRUE(host.chat_has(why));
    EXPECT_TRUE(client.chat_has(why));
    EXPECT_EQ(prologue_of(host)->phase, "load");
    EXPECT_EQ(prologue_of(client)->phase, "load");

    // One piece of the cargo in the bed: the request starts the drive on every peer.
    game::Prologue& pro = *prologue_of(host);
    game::Prop* piece = nullptr;
    for (auto& ref : pro.cargo)
        if ((piece = ref.get())) break;
    ASSERT_NE(piece, nullptr);
    const glm::mat4 xf = pro.truck()->global_transform();
    piece->place(glm::vec3(xf * glm::vec4(0.0f, 1.2f, -1.5f, 1.0f)), glm::quat(1, 0, 0, 0));
    frames(30);
    ASSERT_GE(pro.count_loaded(), 1);
    client.session->request_prologue_drive();
    ASSERT_TRUE(frames_until(30, [&] { return prologue_of(client)->phase == "drive"; }));
    EXPECT_EQ(pro.phase, "drive");

    // A third player joins the running game while the truck drives: its prologue drives too,
    // with the host's truck where the host has it.
    Peer& late = add();
    join(late);
    ASSERT_TRUE(frames_until(300, [&] {
        return late.session->mp() && prologue_of(late) && prologue_of(late)->phase == "drive";
    }));
    // The host's truck moves on: the clients' trucks are where the host's state puts them.
    const glm::vec2 to = pro.truck()->m.st.pos + glm::vec2(0.0f, 40.0f);
    const glm::vec2 from = pro.truck()->m.st.pos;
    pro.truck()->place(to, 0.3f);
    frames(6);
    const game::DriveState& host_st = pro.truck()->m.st;
    ASSERT_GT(glm::length(host_st.pos - from), 20.0f);
    for (Peer* p : {&client, &late}) {
        const game::DriveState& st = prologue_of(*p)->truck()->m.st;
        EXPECT_LT(glm::length(st.pos - host_st.pos), 0.05f);
        EXPECT_NEAR(st.heading, host_st.heading, 0.01f);
        EXPECT_NEAR(prologue_of(*p)->truck()->position().z, host_st.pos.y, 0.05f);
    }
    // The drive's state costs a client a few kbit/s.
    auto bytes = [&] {
        return host.session->traffic_json()["rpc_prologue_state"].value("sent_bytes", 0L);
    };
    const long b0 = bytes();
    frames(120);
    const double kbit = double(bytes() - b0) / 2.0 * 8.0 / 1000.0 / 2.0;  // two clients, 2 s
    const json t = host.session->traffic_json()["rpc_prologue_state"];
    const double per =
        double(t.value("sent_bytes", 0L)) / double(std::max(1L, t.value("sent", 0L)));
    // Twenty a second while the truck moves; once a second while it stands.
    std::printf(
        "prologue state: %.0f bytes a message, %.2f kbit/s per client at 20 Hz, %.2f "
        "measured\n",
        per, per * 20.0 * 8.0 / 1000.0, kbit);
    EXPECT_LT(per * 20.0 * 8.0 / 1000.0, 20.0);
    // A client toggles the rear doors: every peer's doors follow.
    game::TruckDoors* doors = prologue_of(client)->truck()->doors();
    ASSERT_NE(doors, nullptr);
    doors->toggle();
    client.session->prologue_cargo_doors(doors->is_open());
    frames(3);
    for (Peer* p : {&host, &late})
        EXPECT_EQ(prologue_of(*p)->truck()->doors()->is_open(), doors->is_open());
    // The host arrives: so does every client, on the host's word only.
    pro.arrive();
    frames(3);
    for (Peer* p : {&client, &late}) EXPECT_TRUE(prologue_of(*p)->done);
}

TEST_F(WholeGame, a_day_of_three_keeps_fire_paint_and_the_clock_and_ends_with_one_report) {
    start_day(2);
    Peer &host = *peers[0], &c1 = *peers[1], &c2 = *peers[2];
    auto fire = [](Peer& p) { return p.app->game()->get<game::FireSystem>(game::Slot::fire); };
    ASSERT_TRUE(fire(host) && fire(c1) && fire(c2));
    ASSERT_FALSE(fire(host)->nodes().empty());
    glm::vec3 kitchen(0.0f);
    for (auto& n : fire(host)->nodes())
        if (n->room == "kitchen") kitchen = {n->x, game::FireSystem::FLOOR_Y, n->z};
    // A fire lit on a client flames there at once, and the host's grid takes over.
    ASSERT_TRUE(fire(c1)->ignite(kitchen, 0.9));
    EXPECT_GT(fire(c1)->nearest(kitchen)->fire, 0.0);
    frames(20);
    EXPECT_GT(fire(host)->nearest(kitchen)->fire, 0.0);
    EXPECT_GT(fire(c2)->nearest(kitchen)->fire, 0.0);
    // Put out on the host: the cleared grid reaches every client.
    for (int k = 0; k < 5; ++k) {
        for (auto& n : fire(host)->nodes()) n->fire = 0.0;
        frames(1);
    }
    frames(30);
    EXPECT_EQ(fire(c1)->burning_count(), 0);
    EXPECT_EQ(fire(c2)->burning_count(), 0);

    // A stroke of a client's roller shows on the other peers within 0.2 s and is logged.
    auto* paint = c1.app->game()->get<game::PaintSystem>(game::Slot::paint);
    ASSERT_TRUE(paint && !paint->surfaces().empty());
    const game::PaintSurface& wall = paint->surfaces()[0];
    const glm::vec3 at = wall.origin + wall.u_dir * 1.0f + glm::vec3(0, 1.2f, 0);
    ASSERT_TRUE(paint->stroke(at, wall.normal, "mint", 1.0));
    c1.session->paint(at, wall.normal, "mint", 1.0);
    frames(13);
    for (Peer* p : {&host, &c2})
        EXPECT_GT(p->app->game()->get<game::PaintSystem>(game::Slot::paint)->coverage("mint"), 0.0);
    EXPECT_EQ(host.session->paint_log_size(), 1u);

    // The clients keep the host's clock.
    for (Peer* p : {&c1, &c2}) EXPECT_NEAR(p->app->game()->time, host.app->game()->time, 0.5);

    // The host ends the day: every client shows the host's report, with the players.
    auto* day = host.app->game()->get<game::GameManager>(game::Slot::game);
    ASSERT_TRUE(day && day->started());
    day->finish(day->evaluate("good"));
    frames(5);
    const json& report = host.app->main_scene()->last_report();
    ASSERT_TRUE(report.contains("players"));
    EXPECT_EQ(report["players"].size(), 3u);
    for (Peer* p : {&c1, &c2}) {
        EXPECT_EQ(p->app->main_scene()->last_report(), report);
        EXPECT_TRUE(p->app->game()->get<game::GameManager>(game::Slot::game)->ended());
    }
    // So does every peer's state dump.
    for (Peer* p : {&host, &c1, &c2}) EXPECT_EQ(p->app->app().dump().build()["report"], report);
}
