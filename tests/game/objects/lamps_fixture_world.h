#pragma once
// A small world for the fixture kinds: the props' world (physics, hub, gateway, definitions,
// sounds) plus the systems the kinds reach through the hub: a render world with the lamp pool
// and the shard system, the pockets, and a node lookup over named test nodes.
#include <map>
#include <memory>
#include <string>

#include "../props/prop_fixture.h"
#include "engine/assets/model_node.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/render_world.h"
#include "game/core/sinks.h"
#include "game/objects/fixture.h"
#include "game/player/inventory.h"
#include "game/systems/shard_system.h"
#include "game/world/lamp_pool.h"

namespace lamps_fixtures_test {

class Lookup : public game::NodeLookup {
public:
    std::map<std::string, engine::Node*> nodes;
    engine::Node* node(const engine::json& ref) const override {
        std::string name = ref.is_string() ? ref.get<std::string>() : engine::js::str(ref, "node");
        auto it = nodes.find(name);
        return it == nodes.end() ? nullptr : it->second;
    }
    std::vector<engine::Node*> node_list(const engine::json& refs) const override {
        std::vector<engine::Node*> out;
        if (refs.is_array())
            for (const auto& r : refs)
                if (engine::Node* n = node(r)) out.push_back(n);
        return out;
    }
};

struct FixtureWorld : props_test::PropWorld {
    FixtureWorld() {
        lamps = root->make_child<game::LampPool>(render, &mats, &rng);
        shards = root->make_child<game::ShardSystem>(render, &physics, rng);
        game.set(game::Slot::lamps, lamps);
        game.set(game::Slot::shards, shards);
        game.set(game::Slot::inventory, &inventory);
        env.shards = shards;
        fenv.game = &game;
        fenv.loader = &lookup;
        fenv.audio = &sound;
        fenv.props = &env;
    }
    ~FixtureWorld() { tree.reset(); }

    // A named mesh node under the world root (a small box).
    engine::assets::ModelNode* mesh(const std::string& name,
                                    const glm::vec3& pos = glm::vec3(0.0f)) {
        auto mat = std::make_shared<engine::render::MaterialDesc>();
        auto* n = root->make_child<engine::assets::ModelNode>(
            name, engine::render::make_mesh(engine::render::make_box(glm::vec3(0.1f)), mat, name));
        n->set_position(pos);
        lookup.nodes[name] = n;
        return n;
    }
    template <class T>
    std::unique_ptr<T> make(const std::string& id, const engine::json& data) {
        auto f = std::make_unique<T>();
        f->setup(id, data, fenv);
        game.add_fixture(*f);
        return f;
    }
    // Frames of the tree (the hub's `after` timers run on frames).
    void frames(double seconds, double dt = 0.05) {
        for (double t = 0; t < seconds; t += dt) tree->frame(dt);
    }
    int props_of_id(const std::string& id) const {
        int n = 0;
        for (const auto& r : game.live_props())
            if (auto* p = r.as<game::Prop>(); p && p->def().id == id) ++n;
        return n;
    }

    engine::render::RenderWorld render;
    game::Inventory inventory;
    Lookup lookup;
    game::FixtureEnv fenv;
    game::LampPool* lamps = nullptr;
    game::ShardSystem* shards = nullptr;
};

}  // namespace lamps_fixtures_test
