#pragma once
// The player and the real props together, headless: a physics world with a floor, the
// world's physics space keeping the props' bodies, the hub, the offline gateway, the input
// state, the pockets, the picker, a player and props spawned from the game's own item
// definitions. Input is synthetic (key codes and mouse buttons through `Inp`); the clock is
// the test's.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/core/interact.h"
#include "game/core/item_defs.h"
#include "game/core/mats.h"
#include "game/core/settings.h"
#include "game/core/sinks.h"
#include "game/core/tex.h"
#include "game/fakes.h"
#include "game/net/net.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/props/prop.h"
#include "game/props/prop_bridge.h"
#include "game/temp_dir.h"
#include "game/world/physics_space.h"

namespace carry_test {

namespace ph = engine::physics;

// The HUD's side: messages and the hold mark.
class Hud : public engine::Object, public game::HudSink, public game::PlayerHud {
public:
    std::vector<std::string> toasts, says;
    bool charging = false;
    void say(const std::string& t, const std::string&, double) override { says.push_back(t); }
    void toast(const std::string& t, const std::string& kind) override {
        toasts.push_back(kind + ":" + t);
    }
    void flash(const std::string&, double) override {}
    void show_death(const std::string&) override {}
    void hide_death() override {}
    void set_charging(bool on) override { charging = on; }
};

class CarryWorld {
public:
    static constexpr double H = 1.0 / 60.0;

    CarryWorld()
        : files(VALMORA_SOURCE_DIR, tmp.path()),
          settings(files, game::DeviceFacts{}),
          game(tree.get(), nullptr),
          net(game),
          inp(settings),
          inv(&audio),
          picker(game),
          space(physics),
          bodies(space),
          env{game, net, physics, files, defs, mats, tex, rng},
          bridge(env) {
        game::ItemDefs::load_defs(defs, files);
        inp.set_capture_source([] { return true; });
        root = tree->root()->make_child<engine::Node3D>("World");
        game.set(game::Slot::world_root, root);
        game.set(game::Slot::inventory, &inv);
        game.set(game::Slot::interact, &picker);
        game.set(game::Slot::hud, &hud);
        game.set_space(nullptr, &space);
        game.state = "playing";
        env.sound = &audio;
        env.bodies = &bodies;
        env.wall_clock = [this] { return game.time; };
        solid({-60, -1, -60}, {60, 0, 60});  // the yard's floor, top at y = 0
    }
    ~CarryWorld() { tree.reset(); }  // the scene leaves before the physics world

    // A fixed world box given by its bounds.
    ph::BodyId solid(const glm::vec3& lo, const glm::vec3& hi) {
        ph::BodyDesc b;
        b.motion = ph::Motion::fixed;
        b.transform.position = (lo + hi) * 0.5f;
        b.shapes.push_back(ph::ShapeDesc::box((hi - lo) * 0.5f));
        auto g = game::Phys::group("world");
        b.layer = g->layer;
        b.mask = g->mask;
        b.settings.friction = 0.8f;
        return physics.add_body(b);
    }

    game::Player& spawn_player(const glm::vec3& at, float yaw) {
        game::PlayerEnv penv{game, net, inp, physics, rng};
        penv.settings = &settings;
        penv.sounds = &audio;
        penv.spawner = &bridge;
        penv.place_hook = &bridge;
        player = root->make_child<game::Player>(penv);
        tree->frame(0.0);  // the camera joins the scene after the set-up
        player->teleport(at, yaw);
        player->pitch = 0.0f;
        return *player;
    }

    // A prop of the game's definitions, resting where it lands; past its warm-up so that
    // impacts count.
    game::Prop* prop(const std::string& id, const glm::vec3& at, float yaw = 0.0f) {
        game::PropSpawnOpts o;
        o.yaw = yaw;
        game::Prop* p = game::Prop::spawn(env, id, at, o);
        return p;
    }

    // Turns the view onto a point.
    void aim_at(const glm::vec3& point) {
        glm::vec3 d = point - player->cam_pos();
        player->yaw = std::atan2(-d.x, -d.z);
        player->pitch = std::asin(d.y / glm::length(d));
    }

    // One fixed step (clock, scene, physics) and one frame of the same length; presses,
    // clicks and releases last for that frame only.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            game.time += H;
            tree->fixed_step(H);
            physics.step(H);
            tree->frame(H);
            inp.pressed.clear();
            inp.clicked.clear();
            inp.released.clear();
            inp.mouse = {};
        }
    }
    void seconds(double s) { step(int(std::lround(s / H))); }
    void press(const std::string& code) { inp.pressed.insert(code); }
    void hold(const std::string& code, bool on = true) {
        if (on)
            inp.down.insert(code);
        else
            inp.down.erase(code);
    }
    void click(int b) {
        inp.clicked.insert(b);
        inp.mbtn.insert(b);
    }
    void unclick(int b) {
        inp.mbtn.erase(b);
        inp.released.insert(b);
    }

    // Counts the events of a name from now on.
    int* count_events(const std::string& name) {
        auto n = std::make_shared<int>(0);
        _counters.push_back(n);
        game.on(nullptr, name, [n](const game::EventData&) { ++*n; });
        return n.get();
    }

    TempDir tmp;
    engine::Files files;
    game::Settings settings;
    ph::PhysicsWorld physics;
    std::unique_ptr<engine::SceneTree> tree = std::make_unique<engine::SceneTree>();
    game::Game game;
    game::Net net;
    game::Inp inp;
    fakes::FakeAudio audio;
    Hud hud;
    game::Inventory inv;
    game::Interact picker;
    game::PhysicsSpace space;
    game::SpaceBodies bodies;
    game::ItemDefsStore defs;
    game::MatsStore mats;
    game::TexStore tex;
    engine::Rng rng{11};
    game::PropEnv env;
    game::PropBridge bridge;
    engine::Node3D* root = nullptr;
    game::Player* player = nullptr;

private:
    std::vector<std::shared_ptr<int>> _counters;
};

}  // namespace carry_test
