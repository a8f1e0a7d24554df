#pragma once
// Up to four peers on one loopback hub playing a network game, each with its own small world
// (a player on a floor, pockets, a HUD that notes toasts) and seeing the others as avatars.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/loopback.h"
#include "game/mp/remote_player.h"
#include "game/mp/session.h"
#include "game/player/player_world.h"
#include "game/temp_dir.h"

namespace mptest {

using engine::json;
using game::RemotePlayer;
using game::Session;

struct AvatarScene : game::SessionScene {
    game::AvatarWorld world;
    game::AvatarWorld avatar_world() override { return world; }
};

struct PeerWorld {
    player_test::World w;
    Session* s = nullptr;
    AvatarScene scene;
};

// Up to four peers, the first hosting; each with a player standing in its own world.
class Players {
public:
    static constexpr double H = 1.0 / 60.0;

    // `setup` may fill a peer's avatar world (files, a render world) before play begins.
    explicit Players(int n, json cfg = json::object(),
                     std::function<void(PeerWorld&, int)> setup = {}) {
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<PeerWorld>();
            game::SessionEnv env{
                *p->w.game, dir.path() / (std::string("p") + std::to_string(i)) / "mp.json",
                [this] { return std::unique_ptr<engine::net::Transport>(hub.make_peer()); }};
            env.seed = 20 + i;
            auto session = std::make_unique<Session>(std::move(env));
            p->s = session.get();
            p->w.net = std::move(session);  // the player's gateway is the session
            p->scene.world.parent = p->w.main;
            p->scene.world.defs = &p->w.defs;
            p->s->attach_scene(&p->scene);
            p->w.ground();
            p->w.spawn({float(i) * 10.0f, 0.0f, 0.0f}, 0.0f);
            if (setup) setup(*p, i);
            peers.push_back(std::move(p));
        }
        s(0).host_game(0);
        for (int i = 1; i < n; ++i) {
            s(i).join_game("127.0.0.1", s(0).transport().port());
            step(6);
        }
        if (!cfg.empty()) s(0).req("cfg", cfg);
        step(2);
        for (int i = 1; i < n; ++i) s(i).req("ready", true);
        step(2);
        s(0).req("start");
        step(int(5.2 / H));
    }
    ~Players() {
        for (auto& p : peers) p->s->attach_scene(nullptr);
    }
    Session& s(size_t i) { return *peers[i]->s; }
    player_test::World& w(size_t i) { return peers[i]->w; }
    game::Player& player(size_t i) { return *peers[i]->w.player; }
    // The avatar of peer number `of` as peer i sees it.
    RemotePlayer* av(size_t i, int of) { return s(i).avatar(of); }
    int id(size_t i) { return s(i).my_id(); }
    void step(int n = 1) {
        for (int k = 0; k < n; ++k)
            for (auto& p : peers) {
                p->s->step(H);
                p->w.step();
            }
    }
    long sent(size_t i, const std::string& name) {
        auto t = s(i).traffic_json();
        return t.contains(name) ? t[name].value("sent", 0L) : 0L;
    }

    TempDir dir;
    engine::net::LoopbackHub hub{5};
    std::vector<std::unique_ptr<PeerWorld>> peers;
};

}  // namespace mptest
