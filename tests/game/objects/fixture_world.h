#pragma once
#include "engine/render/render_world.h"
// The generated world of the game folder with the player's headless world around it: the
// loader over the same physics, the lamp pool, a prop environment with recorded sounds and
// shards, and fixtures built from the world's own records. Stepped in the main scene's
// order: the clock, the fixtures, then the tree (player, props), the physics and a frame.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../player/player_world.h"
#include "engine/io/files.h"
#include "game/core/item_defs.h"
#include "game/core/mats.h"
#include "game/core/tex.h"
#include "game/objects/fixtures.h"
#include "game/props/prop.h"
#include "game/world/lamp_pool.h"
#include "game/world/physics_space.h"
#include "game/world/world_body.h"
#include "game/world/world_loader.h"

namespace fixtures_test {

struct Played {
    std::string name;
    engine::json opts;
    double t;
};

class Sounds : public game::SoundSink {
public:
    explicit Sounds(const game::Game* g = nullptr) : game(g) {}
    const game::Game* game;
    std::vector<Played> played;
    void play(const std::string& name, const engine::json& o) override {
        played.push_back({name, o, game ? game->time : 0.0});
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const Played& p : played) n += p.name == name;
        return n;
    }
    const Played* last(const std::string& name) const {
        for (auto it = played.rbegin(); it != played.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
};

class Shards : public game::ShardSpawner {
public:
    std::vector<game::ShardSpec> bursts;
    void spawn(const game::ShardSpec& s) override { bursts.push_back(s); }
};

class FixtureWorld : public player_test::World {
public:
    engine::render::RenderWorld render_world;  // before the nodes that light it
    FixtureWorld()
        : game_files(VALMORA_GAME_DIR, dir.path() / "user2"), props{*game,      *net, physics,
                                                                    game_files, defs, mats,
                                                                    tex,        rng} {
        sounds.game = game.get();
        loader = main->make_child<game::WorldLoader>(pspace, &mats);
        loaded = loader->load_world(game_files);
        game->set(game::Slot::loader, loader);
        game->set_space(nullptr, &pspace);
        lamps = main->make_child<game::LampPool>(render_world, &mats, &rng);
        game->set(game::Slot::lamps, lamps);
        if (loaded) lamps->load_exported(loader->lamp_data(), loader);
        game::ItemDefs::load_defs(defs, game_files);
        props.sound = &sounds;
        props.shards = &shards;
        props.bodies = &bodies;
        props.world_root = main;
        env.game = game.get();
        env.loader = loader;
        env.world = loader;
        env.audio = &sounds;
        env.props = &props;
        env.rng = &rng;
    }
    ~FixtureWorld() {
        for (auto& [id, f] : built) game->remove_fixture(id);
        tree_ptr.reset();  // the scene goes before the physics and render worlds
    }

    const engine::json& record(const std::string& id) const {
        return engine::js::obj(engine::js::obj(loader->fixtures_data(), id), "data");
    }
    // A fixture of the world's records, set up and listed in the hub.
    template <class T>
    T* build(const std::string& id, std::optional<engine::json> data = std::nullopt) {
        const std::string cls =
            engine::js::str(engine::js::obj(loader->fixtures_data(), id), "cls");
        std::unique_ptr<game::Fixture> f = game::make_fixture(cls);
        if (!f) return nullptr;
        T* out = dynamic_cast<T*>(f.get());
        f->setup(id, data.value_or(record(id)), env);
        game->add_fixture(*f);
        if (auto old = built.find(id); old != built.end()) std::erase(order, old->second.get());
        order.push_back(f.get());
        built[id] = std::move(f);
        return out;
    }

    // One fixed step in the main scene's order, and a frame.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            game->time += H;
            for (game::Fixture* f : order)
                if (!f->disabled) f->update(H);
            tree.fixed_step(H);
            physics.step(H);
            tree.frame(H);
            inp->pressed.clear();
            inp->clicked.clear();
            inp->released.clear();
            inp->mouse = {};
        }
    }
    void run(double s) { tick(int(std::lround(s / H))); }

    // The first world body a ray meets (none: null).
    engine::Node* ray_node(const glm::vec3& from, const glm::vec3& to,
                           uint32_t mask = game::Phys::WORLD) {
        glm::vec3 d = to - from;
        auto hit = pspace.cast_ray(from, glm::normalize(d), glm::length(d), mask, {}, false);
        return hit ? hit->collider.get() : nullptr;
    }

    engine::Files game_files;
    game::PhysicsSpace pspace{physics};
    game::MatsStore mats;
    game::TexStore tex;
    game::ItemDefsStore defs;
    game::MapBodyRegistry bodies;
    Sounds sounds;
    Shards shards;
    game::PropEnv props;
    game::FixtureEnv env;
    game::WorldLoader* loader = nullptr;
    game::LampPool* lamps = nullptr;
    bool loaded = false;
    std::map<std::string, std::unique_ptr<game::Fixture>> built;
    std::vector<game::Fixture*> order;
};

// A test over the generated world, skipped when the game folder holds none.
class OnWorld : public ::testing::Test {
protected:
    void SetUp() override {
        w = std::make_unique<FixtureWorld>();
        if (!w->loaded) GTEST_SKIP() << "no generated world in " << VALMORA_GAME_DIR;
    }
    void TearDown() override { w.reset(); }
    std::unique_ptr<FixtureWorld> w;
};

}  // namespace fixtures_test
