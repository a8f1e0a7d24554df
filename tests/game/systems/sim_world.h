#pragma once
// A small flat for the household simulations: the props' test world (physics, hub, gateway,
// definitions) with the flat's floor at 6 m, a ray space over its physics for the hub, a
// render world, the water system registered as the hub's `water` and the fire and paint
// nodes as `fire` and `paint`.
#include <memory>
#include <string>
#include <vector>

#include "../props/prop_fixture.h"
#include "engine/render/render_world.h"
#include "game/systems/fire_system.h"
#include "game/systems/paint_system.h"
#include "game/systems/water_system.h"
#include "game/world/physics_space.h"

namespace sims_test {

// Records every event of the given names, in order.
struct EventLog {
    std::vector<std::string> names;
    std::vector<game::EventData> data;
    void listen(game::Game& g, std::initializer_list<const char*> events) {
        for (const char* e : events)
            g.on(nullptr, e, [this, e = std::string(e)](const game::EventData& d) {
                names.push_back(e);
                data.push_back(d);
            });
    }
    int count(const std::string& n) const {
        int c = 0;
        for (auto& s : names) c += s == n;
        return c;
    }
};

class SimWorld : public props_test::PropWorld {
public:
    SimWorld() : space(physics) {
        add_static_box({8.5f, 5.9f, -24.0f}, {10.0f, 0.1f, 10.0f});  // the flat's floor, top at 6
        game.set_space(nullptr, &space);
        water = std::make_unique<game::WaterSystem>(&render);
        game.set(game::Slot::water, water.get());
        fire = root->make_child<game::FireSystem>(sim_env());
        game.set(game::Slot::fire, fire);
        paint = root->make_child<game::PaintSystem>(sim_env());
        game.set(game::Slot::paint, paint);
        env.fire = fire;
    }
    ~SimWorld() { tree.reset(); }

    game::SimEnv sim_env() {
        game::SimEnv e{game, rng};
        e.net = &net;
        e.render = &render;
        e.mats = &mats;
        e.tex = &tex;
        e.physics = &physics;
        return e;
    }

    // A wall of the flat: a static box on the world layer from (x0, z0) to (x1, z1), 2.8 m high.
    void wall(float x0, float z0, float x1, float z1) {
        add_static_box({(x0 + x1) / 2, 7.4f, (z0 + z1) / 2},
                       {std::max(0.05f, (x1 - x0) / 2), 1.4f, std::max(0.05f, (z1 - z0) / 2)});
    }

    // Fixed steps of the systems only, in the main scene's order (no physics, props stay put).
    void run(double seconds, double dt = 1.0 / 60.0) {
        int n = int(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) {
            game.time += dt;
            fire->update(dt);
            water->update(dt);
            paint->update(dt);
        }
    }

    engine::render::RenderWorld render;
    game::PhysicsSpace space;
    std::unique_ptr<game::WaterSystem> water;
    game::FireSystem* fire = nullptr;
    game::PaintSystem* paint = nullptr;
};

}  // namespace sims_test
