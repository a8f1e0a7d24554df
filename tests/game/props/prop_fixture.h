/*
 * Builds the surroundings a prop needs and lets a test drive them by hand. PropWorld loads the
 * definitions, adds the test items and puts its stores and fakes into one environment, which
 * spawn() passes to the prop. A test then spawns, changes velocities or calls the prop, advances
 * with step(), and reads what the fakes recorded. Freed props disappear only when frame() is
 * called, so a broken prop can still be examined before that.
 */
#pragma once
// A small world for prop tests: a physics world with a floor, a scene tree with a world
// root, the hub, the offline gateway, the definitions of the game plus a few test items,
// and fakes for the sound, the player, the shard system and the people of the yard.
#include <memory>
#include <string>
#include <vector>

#include "../temp_dir.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/core/item_defs.h"
#include "game/core/mats.h"
#include "game/core/sinks.h"
#include "game/core/tex.h"
#include "game/net/net.h"
#include "game/props/prop.h"

namespace props_test {

struct PlayedSound {
    std::string name;
    engine::json opts;
};

class RecordingSound : public game::SoundSink {
public:
    std::vector<PlayedSound> played;
    void play(const std::string& name, const engine::json& o) override {
        // Name and options are copied, so a test can read them long after the call.
        played.push_back({name, o});
    }
    int count(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for each exact match of the name.
        for (auto& p : played) n += p.name == name;
        return n;
    }
};

// Keeps the request alone and makes no shard bodies, so breaking a prop leaves nothing behind that
// could collide.
class FakeShards : public game::ShardSpawner {
public:
    std::vector<game::ShardSpec> spawned;
    void spawn(const game::ShardSpec& s) override { spawned.push_back(s); }
};

// Carries at most one prop. It is an engine object too, because a throw records its thrower as an
// object reference.
class FakePlayer : public engine::Object, public game::PropPlayer {
public:
    // Weak, so a prop freed while in the hands reads as null and does not dangle.
    engine::WeakRef<game::Prop> holding;
    float str = 1.0f;
    int releases = 0;
    float strength() const override { return str; }
    game::CarryProp* held() const override { return holding.get(); }
    game::Prop* held_prop() const { return holding.get(); }
    game::CarryProp* release_held(bool) override {
        // Counted even when the hands are empty, so the number tells how often a release was asked
        // for.
        ++releases;
        // The pointer is taken before the reset, because it is still needed for the return value.
        // It is null when nothing was held.
        game::Prop* p = holding.get();
        if (p) p->set_held(false);
        holding.reset();
        return p;
    }
    bool try_pick_up(game::CarryProp* c, bool) override {
        // Something carried that is not a Prop is refused, and what is in the hands stays there.
        auto* p = dynamic_cast<game::Prop*>(c);
        if (!p) return false;
        holding = engine::WeakRef<game::Prop>(p);
        p->set_held(true);
        return true;
    }
    engine::Object& player_object() override { return *this; }
};

// A person of the yard: records the hits reported to it.
class FakePerson : public engine::Object, public game::Interactable {
public:
    struct Hit {
        double mass, speed;
        glm::vec3 dir, point;
        std::string item;
        bool bone;
    };
    std::vector<Hit> hits;
    // Declares the one hook this person answers, the one that on_prop_hit below implements.
    uint32_t hooks() const override { return ON_PROP_HIT; }
    bool is_npc() const override { return true; }
    void on_prop_hit(double mass, double speed, const glm::vec3& dir, const glm::vec3& point,
                     const std::string& item, bool bone) override {
        hits.push_back({mass, speed, dir, point, item, bone});
    }
};

// Test items beside the game's own.
inline const char* TEST_DEFS = R"({
  "t_crate": {"kind": "box", "mass": 10, "hp": 10, "dentSpeed": 3, "size": [0.4, 0.4, 0.4],
              "sound": "cardboard", "colliders": [{"h": [0.2, 0.2, 0.2]}]},
  "t_frag1": {"kind": "decor", "mass": 1, "fragile": 1, "colliders": [{"h": [0.1, 0.1, 0.1]}]},
  "t_hp": {"kind": "decor", "mass": 2, "hp": 100, "colliders": [{"h": [0.1, 0.1, 0.1]}]},
  "t_tough": {"kind": "decor", "mass": 2, "colliders": [{"h": [0.1, 0.1, 0.1]}]},
  "t_keep": {"kind": "decor", "mass": 2, "fragile": 4, "keepBroken": true, "colliders": [{"h": [0.1, 0.1, 0.1]}]},
  "t_mute": {"kind": "decor", "mass": 2, "fragile": 4, "breakSound": null, "colliders": [{"h": [0.1, 0.1, 0.1]}]},
  "t_up": {"kind": "decor", "mass": 1, "colliders": [{"h": [0.1, 0.1, 0.1], "o": [0, 0.2, 0]}]},
  "t_heavy": {"kind": "decor", "mass": 30, "hp": 50, "colliders": [{"h": [0.3, 0.3, 0.3]}]},
  "t_nosize": {"kind": "decor", "mass": 1, "colliders": [{"h": [0.2, 0.2, 0.2]}]}
})";

// The members are built in the order they are declared, not in that of the initializer list. The
// temporary folder must come before the files, the tree before the game, and the game before the
// net. The environment stands after the stores and fakes it is given.
class PropWorld {
public:
    explicit PropWorld(std::filesystem::path game_dir = VALMORA_SOURCE_DIR)
        : tree(std::make_unique<engine::SceneTree>()),
          game(tree.get(), nullptr),
          net(game),
          files(std::move(game_dir), tmp.path()),
          env{game, net, physics, files, defs, mats, tex, rng} {
        game::ItemDefs::load_defs(defs, files);
        auto extra = engine::parse_json(TEST_DEFS);
        game::ItemDefsStore more;
        game::ItemDefs::load_from_json(more, *extra);
        // The test items are merged by id: the game's own definitions stay, and a test item
        // replaces one of the same name.
        for (auto& [id, d] : more.defs) defs.defs[id] = d;
        defs.tried = true;
        root = tree->root()->make_child<engine::Node3D>("World");
        game.set(game::Slot::world_root, root);
        env.sound = &sound;
        env.shards = &shards;
        env.player = &player;
        env.bodies = &bodies;
        // The lambda holds this object's address, so the world must stay where it was built.
        env.wall_clock = [this] { return wall; };
        add_static_box({0, -0.5f, 0}, {50, 0.5f, 50});  // the floor, top at y = 0
    }
    // Members are destroyed in reverse order, so without this the environment, the fakes and the
    // stores would be gone before the tree and the props in it.
    ~PropWorld() { tree.reset(); }  // props go before the world they live in

    // The box is given by its half extents: the floor, centred at -0.5 with a half height of 0.5,
    // has its top at 0.
    engine::physics::BodyId add_static_box(const glm::vec3& center, const glm::vec3& half,
                                           uint32_t layer = game::Phys::WORLD) {
        engine::physics::BodyDesc d;
        d.motion = engine::physics::Motion::fixed;
        d.transform.position = center;
        d.shapes.push_back(engine::physics::ShapeDesc::box(half));
        d.layer = layer;
        return physics.add_body(d);
    }

    // One fixed step: physics, the clock, then the props.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            physics.step(engine::physics::PhysicsWorld::FIXED_DT);
            // Both clocks move before the tree's step, so a prop sees the time at which the step
            // ends.
            game.time += engine::physics::PhysicsWorld::FIXED_DT;
            wall += engine::physics::PhysicsWorld::FIXED_DT;
            // Last, so that the props compare velocities the physics has just produced.
            tree->fixed_step(engine::physics::PhysicsWorld::FIXED_DT);
        }
    }
    void frame() { tree->frame(0.0); }  // runs the queued frees

    game::Prop* spawn(const std::string& id, const glm::vec3& pos,
                      const game::PropSpawnOpts& o = {}) {
        return game::Prop::spawn(env, id, pos, o);
    }
    // A spawned prop past its warm-up, so impacts count at once.
    game::Prop* spawn_ready(const std::string& id, const glm::vec3& pos) {
        game::Prop* p = spawn(id, pos);
        // Moving the spawn time ten seconds back ends the warm-up without simulating it. An
        // unknown id may give no prop, hence the check.
        if (p) p->spawn_t = game.time - 10.0;
        return p;
    }

    TempDir tmp;
    engine::physics::PhysicsWorld physics;
    std::unique_ptr<engine::SceneTree> tree;
    game::Game game;
    game::Net net;
    engine::Files files;
    game::ItemDefsStore defs;
    game::MatsStore mats;
    game::TexStore tex;
    // A fixed seed makes the random choices the same in each run.
    engine::Rng rng{7};
    RecordingSound sound;
    FakeShards shards;
    FakePlayer player;
    game::MapBodyRegistry bodies;
    game::PropEnv env;
    engine::Node3D* root = nullptr;
    double wall = 1000.0;
};

}  // namespace props_test
