#pragma once
#include <functional>

#include "engine/io/json.h"
#include "engine/scene/node.h"
#include "engine/scene/node3d.h"
#include "game/world/cabin_model.h"

namespace engine {
namespace physics {
class PhysicsWorld;
}
namespace render {
class Camera3D;
}
}  // namespace engine

namespace game {

struct Services;
class TruckDoors;
class WorldLoader;
class YardTruck;

// The parked truck's model in the main scene: builds it under the yard truck (unless the
// world brings its own `truck_krotovoz`), hands its doors to the yard truck, and offers the
// test-only commands "camera", "truck_swing", "truck_lamps" and "cabin" and the dump
// section "truck".
class MainTruck : public engine::Node {
public:
    // `restore_camera` makes the scene's own camera current again after a free view.
    MainTruck(Services& s, std::function<void()> restore_camera);

    void fixed_update(double dt) override;  // the "cabin" command's steps

    // Builds the model under `truck` at the layout's truck x; nothing when the world has a
    // node `truck_krotovoz`. Once.
    void build(YardTruck& truck, WorldLoader& loader, engine::physics::PhysicsWorld& physics);
    void register_commands();

    engine::Node3D* model() const { return _model.get(); }
    TruckDoors* doors() const;
    engine::json dump() const;

private:
    bool _camera(const engine::json& r);
    bool _lamps(const engine::json& r);

    Services& _s;
    std::function<void()> _restore_camera;
    engine::WeakRef<YardTruck> _truck;
    engine::WeakRef<engine::Node3D> _model;
    engine::render::Camera3D* _free_cam = nullptr;
    CabinState _cabin_state;
    int _cabin_steps = 0;
};

}  // namespace game
