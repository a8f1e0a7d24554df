#pragma once
// Sessions of up to four peers on one loopback hub, each with its own hub, profile folder
// and a scene that notes what it was asked.
#include <memory>
#include <string>
#include <vector>

#include "engine/net/calls.h"
#include "engine/net/loopback.h"
#include "game/core/game.h"
#include "game/mp/session.h"
#include "game/temp_dir.h"

namespace mptest {

struct NoteScene : game::SessionScene {
    std::vector<std::string> calls;
    void start_net_game() override { calls.push_back("start"); }
    void reload() override { calls.push_back("reload"); }
    void show_mp(const std::string& s) override { calls.push_back(std::string("mp:").append(s)); }
    void show_password() override { calls.push_back("password"); }
    void show_lobby() override { calls.push_back("lobby"); }
    void toast(const std::string& t, const std::string& k) override {
        calls.push_back(std::string("toast:").append(k) + std::string(":").append(t));
    }
    void play_ui(const std::string& s) override { calls.push_back(std::string("ui:").append(s)); }
    void teleport_player(const glm::vec3&) override { calls.push_back("teleport"); }
    bool has(const std::string& c) const {
        for (auto& x : calls)
            if (x == c) return true;
        return false;
    }
    int count(const std::string& c) const {
        int n = 0;
        for (auto& x : calls) n += x == c;
        return n;
    }
};

struct Peer {
    game::Game hub{nullptr, nullptr};
    std::unique_ptr<game::Session> s;
    NoteScene scene;
};

class Room {
public:
    explicit Room(int n, const std::string& public_server = "127.0.0.1") {
        for (int i = 0; i < n; ++i) add(public_server);
    }
    Peer& add(const std::string& public_server = "127.0.0.1") {
        auto p = std::make_unique<Peer>();
        game::SessionEnv env{
            p->hub,
            dir.path() / (std::string("p").append(std::to_string(peers.size()))) / "mp.json",
            [this] { return std::unique_ptr<engine::net::Transport>(hub.make_peer()); },
            public_server};
        env.seed = 10 + peers.size();
        p->s = std::make_unique<game::Session>(std::move(env));
        p->s->attach_scene(&p->scene);
        peers.push_back(std::move(p));
        return *peers.back();
    }
    game::Session& operator[](size_t i) { return *peers[i]->s; }
    NoteScene& scene(size_t i) { return peers[i]->scene; }
    game::Game& game(size_t i) { return peers[i]->hub; }
    // Network steps of 1/60 s on every peer.
    void step(int n = 6, double dt = 1.0 / 60.0) {
        for (int k = 0; k < n; ++k)
            for (auto& p : peers) p->s->step(dt);
    }
    // Peer 0 hosts (a listen host unless dedicated); the others join and are admitted.
    void open(bool dedicated = false) {
        (*this)[0].host_game(0, dedicated);
        for (size_t i = 1; i < peers.size(); ++i) {
            (*this)[i].join_game("127.0.0.1", (*this)[0].transport().port());
            step();
        }
    }
    // Every client gets ready, the host starts and the countdown runs out: play has begun.
    void start_play() {
        for (size_t i = 1; i < peers.size(); ++i) (*this)[i].req("ready", true);
        step();
        (*this)[0].req("start");
        step(400);
    }
    TempDir dir;
    engine::net::LoopbackHub hub{5};
    std::vector<std::unique_ptr<Peer>> peers;
};

// A bare peer speaking raw calls: crafted or hostile messages, a host that never answers.
struct RawPeer {
    explicit RawPeer(engine::net::LoopbackHub& hub) : t(hub.make_peer()), calls(*t) {
        using M = engine::net::CallMode;
        calls.add("rpc_kick", {M::From::host, M::Delivery::reliable, M::To::one},
                  [this](int, const engine::json& a) {
                      kicks.push_back(a.empty() ? "" : engine::js::as_str(a[0]));
                      return true;
                  });
        calls.add("rpc_welcome", {M::From::host, M::Delivery::reliable, M::To::one},
                  [this](int, const engine::json&) { return ++welcomed, true; });
        for (const char* n : {"rpc_players", "rpc_sys", "rpc_begin"})
            calls.add(n, {M::From::host, M::Delivery::reliable, M::To::all},
                      [](int, const engine::json&) { return true; });
        for (const char* n : {"rpc_hello", "rpc_req"})
            calls.add(n, {M::From::any, M::Delivery::reliable, M::To::host},
                      [](int, const engine::json&) { return true; });
        for (const char* n : {"rpc_fx", "rpc_chat"})
            calls.add(n, {}, [](int, const engine::json&) { return true; });
        calls.add("rpc_pop", {M::From::any, M::Delivery::reliable, M::To::one},
                  [](int, const engine::json&) { return true; });
    }
    void pump() {
        std::vector<engine::net::TransportEvent> evs;
        t->poll(evs);
        for (auto& e : evs)
            if (e.kind == engine::net::TransportEvent::Kind::data) calls.receive(e.peer, e.data);
    }
    void hello(const std::string& nick, const std::string& build, const std::string& token = "",
               const std::string& pass = "") {
        calls.send("rpc_hello", engine::json::array({nick, build, token, pass}));
    }
    // Connects to the host on `port` and says hello with the game's own build; the host's
    // answer comes with the room's next steps.
    void join(uint16_t port, const std::string& nick = "raw", const std::string& token = "") {
        t->connect("", port);
        hello(nick, game::Session::VERSION, token);
    }
    std::unique_ptr<engine::net::LoopbackTransport> t;
    engine::net::Calls calls;
    std::vector<std::string> kicks;
    int welcomed = 0;
};

}  // namespace mptest
