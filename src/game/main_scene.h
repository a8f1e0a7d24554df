#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/io/json.h"
#include "engine/scene/node3d.h"

namespace engine::physics {
class PhysicsWorld;
}

namespace game {

struct Services;
class Fixture;
class FireSystem;
class PaintSystem;
class WaterSystem;
class ShardSystem;
class LampPool;
class Elevator;
class Customer;
class TownSim;
class Interact;
class GameManager;
class MainDayWorld;
struct RoundReport;

// Whoever holds the main scene and can build it again (the program).
class SceneHost {
public:
    virtual void reload_main() = 0;  // frees the scene after this frame and builds a new one

protected:
    ~SceneHost() = default;
};

// The main scene: the composition root of a day. It builds the world and every system in a
// fixed order when it enters the tree, finishes two fixed steps later, then drives the fixed
// step and the frame of every system in their fixed orders, and moves the game between
// "menu", "playing", "paused" and "ending". A restart builds a new one.
class Main : public engine::Node3D {
public:
    Main(Services& services, SceneHost& host);
    ~Main() override;

    void enter_tree() override;                 // the first half of the start-up
    void exit_tree() override;
    void fixed_update(double h) override;       // the fixed step, in its fixed order
    void frame_update(double dt) override;      // the rendered frame, in its fixed order

    // Flow.
    void start_game(bool mp = false);
    void restart();
    void pause(bool on);
    void end_game();
    void end(const RoundReport& report);
    void resume_music();
    void set_interior(double k);  // 0 outdoors .. 1 indoors: the ambient light

    bool started = false;
    bool ready_done = false;
    double ambient_energy = 0.9;
    const std::vector<Fixture*>& fix_list() const { return _fix_list; }
    engine::physics::PhysicsWorld& physics() { return *_physics; }
    const engine::json& last_report() const { return _report; }
    WaterSystem* water() { return _water.get(); }
    GameManager* day() { return _day; }

private:
    void _second_half();
    void _build_fixtures(const engine::json& fixtures);
    void _resolve_world_keys(const engine::json& keys);
    void _wire_buttons();
    void _spawn_props();
    void _on_input(const engine::InputEvent& ev);
    void _step_physics(double h);
    void _add_dump_sections();

    Services& _s;
    SceneHost& _host;
    std::unique_ptr<engine::physics::PhysicsWorld> _physics;
    std::vector<std::unique_ptr<Fixture>> _fixtures;  // owned here, listed in the hub
    std::vector<Fixture*> _fix_list;                  // build order, the fridge last
    std::map<std::string, std::string> _fixture_classes;
    engine::json _fixtures_data = engine::json::object();
    engine::json _world_keys = engine::json::object();
    engine::json _lamp_data = engine::json::array();
    engine::json _report;
    int _steps_since_start = 0;

    // The systems, children of this node (null until made).
    FireSystem* _fire = nullptr;
    PaintSystem* _paint = nullptr;
    ShardSystem* _shards = nullptr;
    LampPool* _lamps = nullptr;
    Customer* _customer = nullptr;
    TownSim* _town = nullptr;
    Elevator* _elevator = nullptr;
    std::unique_ptr<WaterSystem> _water;
    std::unique_ptr<Interact> _interact;
    std::unique_ptr<MainDayWorld> _day_world;
    GameManager* _day = nullptr;
};

}  // namespace game
