// Whole games on one loopback hub: every peer a real game program (headless, its own
// services and main scene) whose session speaks through the hub, driven frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/app.h"
#include "engine/net/loopback.h"
#include "game/core/game.h"
#include "game/main/game_app.h"
#include "game/mp/session.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/prologue.h"
#include "game/props/prop.h"
#include "game/temp_dir.h"

namespace fs = std::filesystem;
using engine::json;

namespace {

struct Peer {
    Peer(engine::net::LoopbackHub& hub, const fs::path& user) {
        std::vector<std::string> args{"--headless", "--seed=1", "--user-dir=" + user.string(),
                                      "--data-dir=" + std::string(VALMORA_GAME_DIR)};
        app = std::make_unique<game::GameApp>(
            engine::Args(args), [this, &hub](engine::App& a, game::Game& g, game::Settings&) {
                game::SessionEnv env{
                    g, {}, [&hub] {
                        return std::unique_ptr<engine::net::Transport>(hub.make_peer());
                    }};
                auto s = std::make_unique<game::Session>(std::move(env));
                session = s.get();
                a.fixed_step_done.connect(session, [p = session](double dt) { p->step(dt); });
                return std::unique_ptr<game::Net>(std::move(s));
            });
        ok = app->init();
    }
    game::Prologue* prologue() { return app->game()->get<game::Prologue>(game::Slot::prologue); }
    bool chat_has(const std::string& text) const {
        for (const json& e : session->chat_log())
            if (engine::js::str(e, "text") == text) return true;
        return false;
    }
    std::unique_ptr<game::GameApp> app;
    game::Session* session = nullptr;
    bool ok = false;
};

class NetPrologue : public ::testing::Test {
protected:
    Peer& add() {
        peers.push_back(std::make_unique<Peer>(hub, dir.path() / std::to_string(peers.size())));
        EXPECT_TRUE(peers.back()->ok);
        return *peers.back();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            for (auto& p : peers) p->app->app().run_frame();
    }
    template <class F>
    bool frames_until(int most, F done) {
        for (int i = 0; i < most; ++i) {
            frames(1);
            if (done()) return true;
        }
        return false;
    }
    void join(Peer& p) {
        p.session->join_game("127.0.0.1", peers[0]->session->transport().port());
        frames(20);
    }
    TempDir dir;
    engine::net::LoopbackHub hub{7};
    std::vector<std::unique_ptr<Peer>> peers;  // after the hub: its peers go first
};

}  // namespace

TEST_F(NetPrologue, an_empty_drive_request_is_refused_for_all_and_a_joiner_mid_drive_drives) {
    Peer& host = add();
    Peer& client = add();
    host.session->host_game(0);
    join(client);
    ASSERT_EQ(host.session->players().size(), 2u);
    client.session->req("ready", true);
    frames(5);
    host.session->req("start");
    ASSERT_TRUE(frames_until(600, [&] { return client.session->mp() && host.session->mp(); }));
    ASSERT_TRUE(host.prologue() && client.prologue());
    // The flight, then the loading at the factory on both.
    ASSERT_TRUE(frames_until(2400, [&] {
        return host.prologue()->phase == "load" && client.prologue()->phase == "load";
    }));

    EXPECT_GT(host.app->game()->time, 15.0);  // the flight took its time
    // Nothing in the truck: the client's request is refused, and everybody reads why.
    client.session->request_prologue_drive();
    frames(10);
    const std::string why = "Сначала погрузите мебель в кузов";
    EXPECT_TRUE(host.chat_has(why));
    EXPECT_TRUE(client.chat_has(why));
    EXPECT_EQ(host.prologue()->phase, "load");
    EXPECT_EQ(client.prologue()->phase, "load");

    // One piece of the cargo in the bed: the request starts the drive on every peer.
    game::Prologue& pro = *host.prologue();
    game::Prop* piece = nullptr;
    for (auto& ref : pro.cargo)
        if ((piece = ref.get())) break;
    ASSERT_NE(piece, nullptr);
    const glm::mat4 xf = pro.truck()->global_transform();
    piece->place(glm::vec3(xf * glm::vec4(0.0f, 1.2f, -1.5f, 1.0f)), glm::quat(1, 0, 0, 0));
    frames(30);
    ASSERT_GE(pro.count_loaded(), 1);
    client.session->request_prologue_drive();
    ASSERT_TRUE(frames_until(30, [&] { return client.prologue()->phase == "drive"; }));
    EXPECT_EQ(pro.phase, "drive");

    // A third player joins the running game while the truck drives: its prologue drives too,
    // with the host's truck where the host has it.
    Peer& late = add();
    join(late);
    ASSERT_TRUE(frames_until(300, [&] {
        return late.session->mp() && late.prologue() && late.prologue()->phase == "drive";
    }));
    // The host's truck moves on: the clients' trucks are where the host's state puts them.
    const glm::vec2 to = pro.truck()->m.st.pos + glm::vec2(0.0f, 40.0f);
    const glm::vec2 from = pro.truck()->m.st.pos;
    pro.truck()->place(to, 0.3f);
    frames(6);
    const game::DriveState& host_st = pro.truck()->m.st;
    ASSERT_GT(glm::length(host_st.pos - from), 20.0f);
    for (Peer* p : {&client, &late}) {
        const game::DriveState& st = p->prologue()->truck()->m.st;
        EXPECT_LT(glm::length(st.pos - host_st.pos), 0.05f);
        EXPECT_NEAR(st.heading, host_st.heading, 0.01f);
        EXPECT_NEAR(p->prologue()->truck()->position().z, host_st.pos.y, 0.05f);
    }
}
