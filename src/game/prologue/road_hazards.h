#pragma once
// The potholes, puddles and speed bumps of the prologue's data on the road, and the traffic
// cones of the road works beside it, with what the truck meets each drive step: potholes and
// bumps kick the body, shake the view and jolt the cargo (a fast bump also dents the truck),
// a puddle wets the tyres and splashes, and a cone the truck hits flies off and lies where it
// lands. Feedback goes through `HazardHooks`, each of which may be empty.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/scene/node3d.h"
#include "game/prologue/prologue_data.h"

namespace engine {
class Rng;
}

namespace game {

class DriveModel;
class Road;

struct ConeRecord {
    engine::Node3D* node = nullptr;  // a child of the hazards' node
    float x = 0, y = 0, z = 0, y0 = 0;
    bool hit = false;
    float vx = 0, vy = 0, vz = 0;
    float t = 0, rot = 0;
};

struct HazardHooks {
    std::function<void(const glm::vec3& at, int droplets)> splash;
    std::function<void(const std::string& sound, const glm::vec3& at, double vol)> sound;
    std::function<void(const std::string& key)> say;  // the player character's line
};

class RoadHazards : public engine::Node3D {
public:
    static constexpr double COOLDOWN = 1.2;
    static constexpr float WHEEL_TRACK = 0.86f;

    RoadHazards(engine::Rng& rng, HazardHooks hooks);

    // Copies the hazards and cones of the data and builds their meshes. The road must outlive
    // the hazards.
    void setup(const Road& road, const PrologueData& data);
    // A drive step with the truck, its arc length and offset and the game clock.
    void update(double dt, DriveModel& truck, float s, float lat, double now);

    engine::json dump() const;

    std::vector<HazardRecord> hazards;
    std::vector<ConeRecord> cones;
    bool cone_said = false, cones_moving = false;

private:
    void _hazards(DriveModel& truck, float s, float lat, double now);
    void _cones(DriveModel& truck, float s);
    void _fly(double dt);

    engine::Rng& _rng;
    HazardHooks _hooks;
    const Road* _road = nullptr;
    std::map<size_t, double> _cooldown;  // hazard index to the game time it acts again
    int _hits = 0;                       // for the dump
};

}  // namespace game
