// A room over real ENet links on 127.0.0.1, stepped in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/enet_transport.h"
#include "game/mp/mp_fixture.h"

using game::Session;

namespace {

struct EnetRoom {
    explicit EnetRoom(int n) {
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<mptest::Peer>();
            game::SessionEnv env{
                p->hub, dir.path() / (std::string("p").append(std::to_string(i))) / "mp.json",
                nullptr, "127.0.0.1"};
            env.seed = 20 + i;
            p->s = std::make_unique<Session>(std::move(env));
            p->s->attach_scene(&p->scene);
            p->s->set_nick(std::string("p").append(std::to_string(i)));
            peers.push_back(std::move(p));
        }
    }
    Session& operator[](size_t i) { return *peers[i]->s; }
    // Network steps of 1/60 s, 2 ms of wall time apart, until `done` or `secs` of wall time.
    template <class F>
    bool run_until(F done, double secs = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
        while (std::chrono::steady_clock::now() < end) {
            for (auto& p : peers) p->s->step(1.0 / 60.0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    TempDir dir;
    std::vector<std::unique_ptr<mptest::Peer>> peers;
};

}  // namespace

// A player's goodbye is one datagram; lost, the host holds the old link for ENet's timeout of
// five seconds or more. The player coming straight back to a full room is let in all the same,
// its old link replaced under its token, and a fifth player hears that the room is full.
TEST(EnetRoom, a_full_room_lets_a_player_back_before_its_old_link_times_out) {
    EnetRoom room(5);
    ASSERT_EQ(room[0].host_game(0), 0);
    const int port = room[0].transport().port();
    for (size_t i = 1; i < 4; ++i) {
        ASSERT_EQ(room[i].join_game("127.0.0.1", port), 0);
        ASSERT_TRUE(room.run_until([&] { return !room[i].players().empty(); })) << i;
    }
    ASSERT_EQ(room[0].players().size(), 4u);

    static_cast<engine::net::EnetTransport&>(room[3].transport()).vanish();
    room[3].leave(false);
    ASSERT_EQ(room[3].join_game("127.0.0.1", port), 0);
    ASSERT_TRUE(room.run_until([&] { return room[3].players().size() == 4; }, 3.0))
        << "the returning player waited on its own old link";
    EXPECT_EQ(room[0].players().size(), 4u);
    int named = 0;
    for (auto& [id, p] : room[0].players()) named += p.nick == "p3";
    EXPECT_EQ(named, 1) << "the old link is gone, its nick free again";

    ASSERT_EQ(room[4].join_game("127.0.0.1", port), 0);
    ASSERT_TRUE(room.run_until([&] { return !room[4].active(); }, 3.0));
    EXPECT_EQ(room[4].last_error, "Комната заполнена (максимум 4)");
}
