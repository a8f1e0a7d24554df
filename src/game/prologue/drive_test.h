#pragma once
// A test bench of the drive inside the running game (`--scene=drivetest`): the prologue's
// world with its triangle shapes ("PrologueStatic"), the road, the drivable truck begun at
// the factory with the player in it, its systems, the driver's off-road and rail hooks and a
// crash hook that only records. The main scene steps it where the prologue steps: the fixed
// step after the carpet, the frame after the effects. Offers the test-only commands
// "truck_place", "truck_steer", "truck_set" and "truck_lock" and the dump section "drive".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"
#include "game/prologue/press_latch.h"
#include "game/prologue/road.h"

namespace engine::physics {
class PhysicsWorld;
}

namespace game {

class RoadHooks;
struct Services;
class DriveTruck;
class Player;
class TruckSoundSink;
class TruckSystems;
class WorldLoader;

class DriveTest : public engine::Node3D {
public:
    static constexpr const char* WORLD_SCENE = "assets/world/prologue_world.baked.glb";

    DriveTest(Services& s, engine::physics::PhysicsWorld& physics, WorldLoader* loader,
              Player* player);
    ~DriveTest() override;

    void enter_tree() override;  // builds the world, the truck and its systems
    void step(double dt);        // the main scene's fixed step
    void frame(double dt);       // the main scene's frame, after the effects
    void register_commands();
    engine::json dump() const;

    DriveTruck* truck() const { return _truck; }
    const Road& road() const { return _road; }

private:
    bool _load_world();
    void _hooks();
    bool _place(const engine::json& r);
    bool _set(const engine::json& r);
    bool _lock(const engine::json& r);

    Services& _s;
    engine::physics::PhysicsWorld& _physics;
    WorldLoader* _loader;
    Player* _player;
    Road _road;
    engine::physics::BodyId _static = engine::physics::BodyId::none;
    int _static_tris = 0;
    DriveTruck* _truck = nullptr;
    std::unique_ptr<TruckSoundSink> _sink;
    std::unique_ptr<TruckSystems> _systems;
    PressLatch _latch;
    float _hint = -1.0f;                     // the projection's last s; -1: the whole road
    std::optional<float> _steer_lat;         // "truck_steer"
    std::unique_ptr<RoadHooks> _road_hooks;  // the truck's off-road, rail and ground hooks
    bool _offroad = false;
    std::vector<std::string> _crashes;
};

}  // namespace game
