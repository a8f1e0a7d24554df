/*
 * Runs complete headless games side by side in one process for tests that need real scenes and
 * systems. Each GamePeer builds an app whose callback creates a session on the shared hub, and the
 * app's fixed steps then drive that session. WholeGame owns the hub and the peers and advances
 * them one frame each in turn, so messages and waits depend on frames run, not on real time. The
 * first peer added must be the host, since join connects to its port.
 */
#pragma once
// Whole games on one loopback hub: every peer a real game program (headless, its own
// services and main scene) whose session speaks through the hub, driven frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/net/loopback.h"
#include "game/core/game.h"
#include "game/main/game_app.h"
#include "game/mp/session.h"
#include "game/temp_dir.h"

namespace mptest {

struct GamePeer {
    GamePeer(engine::net::LoopbackHub& hub, const std::filesystem::path& user) {
        std::vector<std::string> args{"--headless", "--seed=1", "--user-dir=" + user.string(),
                                      "--data-dir=" + std::string(VALMORA_GAME_DIR)};
        app = std::make_unique<game::GameApp>(
            engine::Args(args), [this, &hub](engine::App& a, game::Game& g, game::Settings&) {
                game::SessionEnv env{
                    g, {}, [&hub] {
                        return std::unique_ptr<engine::net::Transport>(hub.make_peer());
                    }};
                auto s = std::make_unique<game::Session>(std::move(env));
                // Kept before the move below hands the session to the app; this pointer does not
                // own it.
                session = s.get();
                a.fixed_step_done.connect(session, [p = session](double dt) { p->step(dt); });
                return std::unique_ptr<game::Net>(std::move(s));
            });
        ok = app->init();
    }
    game::Game& game() { return *app->game(); }
    template <class T>
    T* get(game::Slot slot) {
        return app->game()->get<T>(slot);
    }
    bool chat_has(const std::string& text) const {
        for (const engine::json& e : session->chat_log())
            if (engine::js::str(e, "text") == text) return true;
        return false;
    }
    std::unique_ptr<game::GameApp> app;
    // Null until the app calls the callback, and valid only while app lives.
    game::Session* session = nullptr;
    bool ok = false;
};

class WholeGame : public ::testing::Test {
protected:
    GamePeer& add() {
        // Each peer gets its own user directory, named by its index, so their files do not mix.
        peers.push_back(std::make_unique<GamePeer>(hub, dir.path() / std::to_string(peers.size())));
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
            // A frame runs before the first check, so even a condition that already holds costs
            // one frame.
            frames(1);
            if (done()) return true;
        }
        return false;
    }
    // A host and clients in a started game without the prologue; `cfg` adds room settings.
    void start_day(int clients, engine::json cfg = engine::json::object()) {
        GamePeer& host = add();
        for (int i = 0; i < clients; ++i) add();
        host.session->host_game(0);
        for (size_t i = 1; i < peers.size(); ++i) join(*peers[i]);
        // Set last, so it overrides a prologue value passed in by the caller.
        cfg["prologue"] = false;
        host.session->req("cfg", cfg);
        frames(5);
        for (size_t i = 1; i < peers.size(); ++i) peers[i]->session->req("ready", true);
        frames(5);
        host.session->req("start");
        // On a timeout this leaves only start_day; the calling test goes on unless it checks for
        // the failure.
        ASSERT_TRUE(frames_until(600, [&] {
            for (auto& p : peers)
                if (!p->session->mp()) return false;
            return true;
        }));
        frames(10);
    }
    void join(GamePeer& p) {
        p.session->join_game("127.0.0.1", peers[0]->session->transport().port());
        frames(20);
    }
    TempDir dir;
    engine::net::LoopbackHub hub{7};
    std::vector<std::unique_ptr<GamePeer>> peers;  // after the hub: its peers go first
};

}  // namespace mptest
