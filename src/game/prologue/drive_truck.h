#pragma once
// The truck the player drives in the prologue: the scene side of a `DriveModel`. The root
// "DriveTruck" stands on the ground at the truck's place and turns with its heading; `body`
// carries the suspension's pitch, roll and bounce (or the topple), the procedural truck
// model 7.8 m forward, and, through the kinematic "Bed", the cargo riding in it. Its own
// fixed step carries the bed and the riding cargo, steps the doors and animates the cab and
// the wipers; the driver runs the drive step (`drive_input`) and the cameras.
//
// Frames: the truck's own +z is forward, +x left, y up; its origin lies on the centre line
// 1.15 m ahead of the rear axle. Props it holds are weak: a freed prop is skipped.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_types.h"
#include "engine/render/mesh_data.h"
#include "engine/scene/node3d.h"
#include "engine/scene/object.h"
#include "game/prologue/drive_model.h"
#include "game/world/cabin_model.h"

namespace engine {
class Rng;
namespace render {
class SpotLight3D;
}
namespace physics {
class PhysicsWorld;
}
}  // namespace engine

namespace game {

struct Services;
class Prop;
class TruckDoors;
class TruckSystems;

// One prop locked into the bed: where it sat relative to `body`, and its collision before.
struct RidingRecord {
    engine::WeakRef<Prop> p;
    glm::mat4 local{1.0f};
    uint32_t layer = 0, mask = 0;
};

// A collider of the world's table: its box half extents and its world pose (the yard's).
struct TruckCollider {
    glm::vec3 half{0.5f};
    engine::physics::Transform xf;
};

// The windscreen's rain and its wipers: a sweep takes 1.1 s, its middle fifth clears.
struct Windscreen {
    bool wipers = false, raining = false;
    float wipe_ph = 0, rain = 0;  // sweep phase 0..1; rain on the glass 0..0.85
    void step(double dt, float speed);
    float blade_angle() const;  // radians about the blades' own z
};

// One frame's mouse for the drive's view.
struct LookInput {
    float dx = 0, dy = 0;  // mouse movement this frame
    bool middle = false;   // the middle button is held
    bool playing = true;   // the game state is "playing"
    float sensitivity = 1.0f;
    bool invert_y = false;
};

// The view's mouse look: angles in radians (positive left, up), limited by the view; it
// recentres 1.5 s after the last movement above 15 km/h (after 50 s below), at once with the
// middle button held.
struct MouseLook {
    float yaw = 0, pitch = 0, idle = 0;
    void step(double dt, const LookInput& in, bool cabin, float kmh);
};

class DriveTruck : public engine::Node3D {
public:
    static constexpr float MODEL_Z = 7.8f;
    static constexpr const char* HANDLES[] = {"349_0", "350_0", "351_0", "352_0", "353_0",
                                              "354_0", "355_0", "356_0", "357_0"};
    struct Bed {
        float hx, y0, y1, z0, z1;
    };
    static constexpr Bed BED{1.08f, 0.85f, 3.05f, -3.85f, 0.5f};  // the box a prop rides in

    using ColliderFn = std::function<std::optional<TruckCollider>(const std::string& handle)>;
    // Builds the model, the bed with the shapes of the handles `colliders` knows (the yard
    // truck's, carried into this truck's frame), the doors and their gate, the cab.
    DriveTruck(Services& s, engine::physics::PhysicsWorld& physics, const ColliderFn& colliders);
    ~DriveTruck() override;

    void fixed_update(double dt) override;  // the own step
    // The drive step: the model's step, then the feedback of its presses (horn, wipers,
    // camera). Nothing while not active.
    void drive_input(double dt, const DriveControls& in);
    // The camera step of a frame; writes the view into `cam` (a node's global transform).
    void update_camera(double dt, const LookInput& look, engine::Node3D& cam, engine::Rng& rng);

    // Places the truck on the ground at a plan point with a heading, at rest.
    void place(glm::vec2 pos, float heading, float v = 0.0f);
    bool in_bed(const glm::vec3& p) const;         // in the root's frame, not the tilting body's
    static bool in_bed_local(const glm::vec3& l);  // strictly inside `BED`
    void lock_cargo(const std::vector<Prop*>& props);
    std::vector<RidingRecord> unlock_all();
    void eject(size_t index, const glm::vec3& velocity, engine::Rng& rng);
    void jolt(float vv, engine::Rng& rng);
    void set_systems(TruckSystems* systems) { _systems = systems; }
    // Lights the model's lamps ("lamp_<kind>_<n>") and the headlight beams ("beam").
    void apply_lamps(const std::map<std::string, float>& energy);
    float beam_energy() const;

    engine::Node3D* body() const { return _body; }
    engine::Node3D* model() const { return _model; }
    TruckDoors* doors() const { return _doors.get(); }
    engine::physics::BodyId bed() const { return _bed; }
    int bed_shapes() const { return _bed_shapes; }
    const std::vector<RidingRecord>& riding() const { return _riding; }
    CabinState cab_state(double dt) const;
    glm::vec3 cam_pos() const { return _cam_pos; }

    DriveModel m;
    std::string cam_mode = "cabin";
    MouseLook look;
    Windscreen screen;
    double game_time = 0;  // for the temperature gauge

private:
    void _pose_body();
    void _pose_wheels(double dt);
    void _recompute_payload();
    void _smoke(double dt, const DriveControls& in);
    glm::mat4 _root_xf() const;

    Services& _s;
    engine::physics::PhysicsWorld& _physics;
    engine::Node3D* _body = nullptr;
    engine::Node3D* _model = nullptr;
    engine::Node3D* _cabin = nullptr;
    std::vector<engine::Node3D*> _wheels;
    std::vector<float> _wheel_base;
    std::map<std::string, std::vector<engine::render::MaterialRef>> _lamps;  // by kind
    std::vector<engine::render::SpotLight3D*> _beams;
    std::unique_ptr<TruckDoors> _doors;
    engine::physics::BodyId _bed = engine::physics::BodyId::none;
    int _bed_shapes = 0;
    std::vector<RidingRecord> _riding;
    TruckSystems* _systems = nullptr;
    float _prev_v = 0;
    float _smoke_t = 0;
    engine::Node3D* _exhaust = nullptr;
    glm::vec3 _cam_pos{0.0f};
    bool _cam_placed = false;
};

}  // namespace game
