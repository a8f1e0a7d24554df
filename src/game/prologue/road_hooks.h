#pragma once
// The drivable truck's hooks onto the road, shared by the prologue and the drive's bench:
// the off-road test, the guard rails (open at the factory gate, the town, the stations'
// forecourts and the lay-bys of the parked cars) and the wheels' ground ray. Holds the road
// by reference: the road must outlive the hooks it installs.
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"

namespace engine::physics {
class PhysicsWorld;
}

namespace game {

class DriveModel;
class Road;
struct PrologueData;
struct RoadProjection;

class RoadHooks {
public:
    struct Opening {
        float s0, s1, side;  // an arc-length stretch on one side (the sign of lat)
    };
    // What the owner tells the hooks: the arc length to search near (below 0: the whole
    // road), the points the road's rules leave alone (the factory yard; may be empty), and
    // the off-road test's answer of every call (may be empty).
    struct Options {
        std::function<float()> near;
        std::function<bool(float x, float z)> exempt;
        std::function<void(const RoadProjection& p, bool offroad)> on_offroad;
    };

    RoadHooks(const Road& road, const PrologueData& data);

    // Sets the model's `offroad`, `rail` and `ground`; the ray ignores `bed` (the truck's).
    void install(DriveModel& m, engine::physics::PhysicsWorld& physics, engine::physics::BodyId bed,
                 Options opts);

    bool rail_open(float s, float lat) const;
    const std::vector<Opening>& openings() const { return _openings; }

private:
    const Road& _road;
    std::vector<Opening> _openings;
};

}  // namespace game
