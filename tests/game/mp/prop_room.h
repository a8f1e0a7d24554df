#pragma once
// Two to four sessions on one loopback hub, each with a small world of its own (physics with
// a floor, the hub, the game's item definitions and the test items, a player that takes what
// it is given), built the same way on every peer, so their props have the same "s%d" ids.
#include <memory>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "engine/net/loopback.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/core/item_defs.h"
#include "game/core/mats.h"
#include "game/core/tex.h"
#include "game/mp/session.h"
#include "game/props/prop.h"
#include "game/props/prop_fixture.h"
#include "game/temp_dir.h"

namespace mptest {

// Carpets laid through the layer, noted.
struct NoteCarpets : game::CarpetLayer {
    std::vector<glm::vec3> laid;
    void lay_carpet(const glm::vec3& at, float, bool) override { laid.push_back(at); }
};

class PropPeer : public game::SessionScene {
public:
    PropPeer(engine::net::LoopbackHub& hub, const std::filesystem::path& dir, int n, double& wall)
        : tree(std::make_unique<engine::SceneTree>()),
          game(tree.get(), nullptr),
          files(VALMORA_SOURCE_DIR, dir),
          _wall(wall) {
        game::SessionEnv senv{
            game, dir / std::string("p").append(std::to_string(n)) / "mp.json",
            [&hub] { return std::unique_ptr<engine::net::Transport>(hub.make_peer()); }};
        senv.seed = 20 + n;
        s = std::make_unique<game::Session>(std::move(senv));
        s->attach_scene(this);
        s->set_nick(std::string("p").append(std::to_string(n)));
        env = std::make_unique<game::PropEnv>(
            game::PropEnv{game, *s, physics, files, defs, mats, tex, rng});
        game::ItemDefs::load_defs(defs, files);
        auto extra = engine::parse_json(props_test::TEST_DEFS);
        game::ItemDefsStore more;
        game::ItemDefs::load_from_json(more, *extra);
        for (auto& [id, d] : more.defs) defs.defs[id] = d;
        defs.tried = true;
        root = tree->root()->make_child<engine::Node3D>("World");
        game.set(game::Slot::world_root, root);
        env->sound = &sound;
        env->shards = &shards;
        env->player = &player;
        env->bodies = &bodies;
        env->carpets = &carpets;
        env->wall_clock = [this] { return _wall; };
        engine::physics::BodyDesc d;
        d.motion = engine::physics::Motion::fixed;
        d.transform.position = {0, -0.5f, 0};
        d.shapes.push_back(engine::physics::ShapeDesc::box({50, 0.5f, 50}));
        d.layer = game::Phys::WORLD;
        physics.add_body(d);
    }
    ~PropPeer() override {
        s->attach_scene(nullptr);
        tree.reset();  // props go before the world and the session they live in
    }

    // The scene's side.
    game::PropEnv* prop_env() override { return env.get(); }
    void toast(const std::string& t, const std::string& k) override {
        toasts.push_back(std::string(k).append(":").append(t));
    }
    void start_net_game() override { ++starts; }

    game::Prop* spawn(const std::string& id, const glm::vec3& at) {
        return game::Prop::spawn(*env, id, at);
    }
    game::Prop* prop(const std::string& nid) const {
        game::PropLike* p = s->prop_by_id(nid);
        return p ? dynamic_cast<game::Prop*>(&p->prop_object()) : nullptr;
    }

    engine::physics::PhysicsWorld physics;
    std::unique_ptr<engine::SceneTree> tree;
    game::Game game;
    engine::Files files;
    game::ItemDefsStore defs;
    game::MatsStore mats;
    game::TexStore tex;
    engine::Rng rng{7};
    props_test::RecordingSound sound;
    props_test::FakeShards shards;
    props_test::FakePlayer player;
    game::MapBodyRegistry bodies;
    NoteCarpets carpets;
    std::unique_ptr<game::Session> s;
    std::unique_ptr<game::PropEnv> env;
    engine::Node3D* root = nullptr;
    std::vector<std::string> toasts;
    int starts = 0;

private:
    double& _wall;
};

class PropRoom {
public:
    explicit PropRoom(int n) {
        for (int i = 0; i < n; ++i) add();
    }
    PropPeer& add() {
        peers.push_back(std::make_unique<PropPeer>(hub, dir.path(), int(peers.size()), wall));
        return *peers.back();
    }
    PropPeer& operator[](size_t i) { return *peers[i]; }
    // Fixed steps of the whole room: every peer's physics, clock and props, then its network
    // step, then the frame's frees.
    void step(int n = 1) {
        const double dt = engine::physics::PhysicsWorld::FIXED_DT;
        for (int k = 0; k < n; ++k) {
            wall += dt;
            for (auto& p : peers) {
                p->physics.step(dt);
                p->game.time += dt;
                p->tree->fixed_step(dt);
                p->s->step(dt);
                p->tree->frame(0.0);
            }
        }
    }
    void seconds(double s) { step(int(s * 60.0 + 0.5)); }
    // Peer 0 hosts, the others join, get ready and the host starts: play begins everywhere.
    void start() {
        peers[0]->s->host_game(0);
        for (size_t i = 1; i < peers.size(); ++i) {
            peers[i]->s->join_game("127.0.0.1", peers[0]->s->transport().port());
            step(6);
            peers[i]->s->req("ready", true);
        }
        step(6);
        peers[0]->s->req("start");
        seconds(game::Session::COUNTDOWN + 0.5);
    }

    TempDir dir;
    engine::net::LoopbackHub hub{9};
    double wall = 1000.0;
    std::vector<std::unique_ptr<PropPeer>> peers;
};

}  // namespace mptest
