#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"
#include "game/world/cargo_doors.h"

namespace engine::physics {
class PhysicsWorld;
}

namespace game {

// What the doors sound through; the audio service stands behind it in the game. A missing
// sound plays nothing.
class DoorSounds {
public:
    virtual ~DoorSounds() = default;
    virtual bool has(const std::string& id) const = 0;  // a manifest id
    virtual void sample(const std::string& id, const glm::vec3& pos, double vol) = 0;
    virtual void play(const std::string& name, const engine::json& options) = 0;  // named
};

// The controller of one truck model's loading parts: the rear doors, the ramp and the cargo
// gate (together the loading state `is_open`), and the two cab doors that swing open for
// 0.9 s. Built over a model of `TruckModel`, in the loading state with the doors already
// open, as the model is built. Pivots the model lacks are simply absent.
class TruckDoors : public CargoDoors {
public:
    static constexpr double REAR_MAX = 1.75;  // rad
    static constexpr double CAB_MAX = 1.15;
    static constexpr double CAB_OPEN_SECS = 0.9;
    static constexpr size_t SOUND_LOG = 16;  // the door sounds kept for the dump

    struct RearDoor {
        engine::WeakRef<engine::Node3D> pv;
        std::string name;
        double a = REAR_MAX, tgt = REAR_MAX, yaw = 0.0, dir = 1.0;
    };
    struct CabDoor {
        engine::WeakRef<engine::Node3D> pv;
        engine::WeakRef<engine::Node3D> outer;  // the pivot itself when it has no `outer`
        double a = 0.0, tgt = 0.0, t = 0.0;
    };

    // `physics` (may be null: no gate) must outlive the controller; `sounds` may be null.
    TruckDoors(engine::Node3D* model, engine::physics::PhysicsWorld* physics,
               std::unique_ptr<DoorSounds> sounds);
    ~TruckDoors() override;

    void update(double dt) override;

    // A box `cargo_gate` 2.3 x 2.16 x 0.08 m across the rear opening of `body`, off while
    // the doors are open. Once; an invalid body makes none.
    void make_gate(engine::physics::BodyId body, const glm::vec3& offset) override;
    // The state change (opening shows the ramp and turns the gate off, closing the reverse,
    // the gate at the next update); the same state again does nothing.
    void set_loading(bool open, bool sound = true);
    void toggle() override { set_loading(!_is_open, true); }
    void snap();  // every rear door jumps to its target
    // Opens the cab door of side 1 (left, the driver's) or -1 for 0.9 s; no door: nothing.
    void swing(int side = 1);

    bool is_open() const override { return _is_open; }
    bool is_closing() const { return _closing; }
    bool is_gate_enabled() const;
    glm::vec3 rear_world_pos() const;  // zero without a model
    const std::vector<RearDoor>& rear() const { return _rear; }
    const std::map<int, CabDoor>& cab() const { return _cab; }
    engine::Node3D* ramp() const { return _ramp.get(); }
    // The door sounds played, oldest first (the last SOUND_LOG).
    const std::vector<std::string>& sounds_played() const { return _played; }
    engine::json dump() const;

private:
    void _pose(RearDoor& d);
    void _sample(const std::string& id, const glm::vec3& pos, double vol);
    void _play(const std::string& name, const engine::json& options);
    void _log(const std::string& what);
    void _apply_gate();

    engine::WeakRef<engine::Node3D> _model;
    engine::physics::PhysicsWorld* _physics;
    std::unique_ptr<DoorSounds> _sounds;
    std::vector<RearDoor> _rear;
    std::map<int, CabDoor> _cab;
    engine::WeakRef<engine::Node3D> _ramp;
    engine::physics::BodyId _gate_body{};
    int _gate_shape = -1;
    bool _gate_dirty = false;
    bool _is_open = true;
    bool _closing = false;
    std::vector<std::string> _played;
};

}  // namespace game
