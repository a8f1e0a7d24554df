#pragma once
// The other vehicles of the prologue's road: at most 12 cars and lorries spawned ahead of and
// behind the truck and dropped once far from it, a traffic light with a fixed 31 s cycle, and
// the contacts with the truck that push it, damage it and cost a fine. Vehicles are records
// driven along the lanes in road coordinates, not bodies; each shows a copy of a model of the
// traffic scene with its own paint and lamps. How they drive (following, lights, road works,
// overtaking, reactions to the truck) is in traffic_drive.cpp.
//
// Local only: neither the vehicles nor the light go over the network. Randomness comes from
// the rng it is given; feedback (sounds, lines, the fine) goes through `TrafficHooks`, each of
// which may be empty.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/render/mesh_data.h"
#include "engine/scene/node3d.h"
#include "engine/scene/object.h"
#include "game/prologue/prologue_data.h"

namespace engine {
class Rng;
}

namespace game {

class DriveModel;
class Road;

// A vehicle's lamp materials, by role; "blinkL" on its left side, "blinkR" on its right.
struct TrafficLights {
    std::vector<engine::render::MaterialRef> head, brake, blink_l, blink_r;
};

// A vehicle's lamp state: headlights, brakes, the blinker ("", "left", "right", "hazard").
struct TrafficLampState {
    bool head = false, brake = false;
    std::string blink;
    double blink_t = 0;
};

struct TrafficCar {
    int id = 0;  // its number in spawn order, for the dump
    engine::WeakRef<engine::Node3D> node;
    float L = 3.5f, W = 1.5f, H = 1.2f;
    bool heavy = false;  // L > 7 m: a lorry
    std::string type = "car";
    std::vector<engine::render::MaterialRef> paint;
    TrafficLights lights;
    float s = 0, d = 0;
    int lane = 1, lane_from = 1;
    float lane_t = 1;  // lane-change progress; 1 when none runs
    int dir = 1;
    float v = 0, v_des = 0, a = 0, yaw = 0;
    glm::vec2 vel{0.0f};
    float push = 0;
    double honk_cd = 0, line_cd = 0, crashed = 0, flash_t = 0, wait_t = 0;
    bool flashed = false, pl_in = false;
    TrafficLampState st;
    float y = 0;
    bool y_ok = false;

    bool changing() const { return lane_t < 1.0f; }
};

// The truck as the vehicles see it, built each step: v along increasing s, negative the
// other way; wrong way when on the other direction's half of the road.
struct TruckView {
    float s = 0, d = 0, v = 0;
    bool wrong_way = false;
};

// What the traffic asks of its owner.
struct TrafficHooks {
    // The height of the first world hit of a ray straight down over `len` metres.
    std::function<std::optional<float>(const glm::vec3& from, float len)> ground;
    std::function<std::optional<glm::vec3>()> camera;  // the current camera's position
    std::function<void(const glm::vec3& at, double vol)> honk;
    std::function<void(const glm::vec3& at, float vn)> crash_sounds;
    // A driver's line as a speech bubble: the text and where it stands (none once gone).
    std::function<void(const std::string& text, std::function<std::optional<glm::vec3>()> at)>
        bubble;
    std::function<std::string(const std::string& key)> text;
    std::function<std::vector<std::string>(const std::string& key)> lines;
    std::function<void(int roubles)> crash_fine;  // the fine, its toast and the counter
};

class Traffic : public engine::Node3D {
public:
    static constexpr float LOD_FAR = 260.0f;
    static constexpr int MAX_CARS = 12;
    static constexpr float LANE_D[4] = {1.75f, 5.25f, -1.75f, -5.25f};
    static constexpr const char* COLORS[10] = {"#c9c9c9", "#2b2b2b", "#8a1c1c", "#1d3f73",
                                               "#e8e8e2", "#3d5a3a", "#6b5a3e", "#9aa3ab",
                                               "#b5651d", "#4a2a5a"};
    static constexpr double CYCLE = 31.0;
    static constexpr const char* SCENE = "assets/vehicles/traffic.baked.glb";
    static constexpr float HALF_W = 1.15f;  // the truck's collision circles

    Traffic(engine::Rng& rng, TrafficHooks hooks);

    // Takes the traffic scene (its 3D children are the templates; those of its one child when
    // it has exactly one; null or empty: no templates, no traffic, one warning), the road
    // works and the light heads. The road must outlive the traffic.
    void setup(const Road& road, const PrologueData& data, std::unique_ptr<engine::Node3D> scene);
    // The drive start: min(12, the density target at s0) initial spawn attempts.
    void spawn_around(float s0);
    // A drive step, after the truck moved: the light, spawning and dropping, each vehicle's
    // drive, and at most one contact with the truck.
    void update(double dt, DriveModel& truck, float s, float lat);
    void clear_around(glm::vec2 p, float radius = 60.0f);  // by plan distance
    void clear();
    // A vehicle at arc length s in a lane at a speed (also its desired one); `heavy` picks a
    // lorry or a car when set. False (logged) for a bad value, a full road or no templates.
    bool spawn_at(float s, int lane, float v, std::optional<bool> heavy = std::nullopt);

    int density_target(float s) const;
    engine::json dump() const;

    const std::vector<TrafficCar>& cars() const { return _cars; }
    std::vector<TrafficCar>& cars() { return _cars; }
    size_t template_count() const { return _templates.size(); }
    bool has_light() const { return _has_light; }
    std::vector<glm::vec3> light_heads() const;  // the heads' positions, dir +1 first

    std::optional<RepairClosure> repair;
    bool head_on = false;
    std::string light_state = "green";
    double light_t = 0;
    double line_cd = 0;  // the global line cooldown
    bool initial_done = false;

private:
    void _build_light(const std::vector<TrafficLightRecord>& tl);
    void _light_step(double dt);
    void _show_light();
    bool _spawn_try(float s_ref, const TruckView* view, bool initial);
    TrafficCar* _build(std::optional<bool> heavy);
    void _start(TrafficCar& c, int lane, float s);
    void _place(TrafficCar& c, double dt);
    void _drop(size_t i);
    void _collide(DriveModel& truck);
    void _hit(TrafficCar& c, float vn, float nlx);
    TruckView _view(const DriveModel& truck, float s, float lat) const;

    // Driving (traffic_drive.cpp).
    void _drive(TrafficCar& c, double dt, const TruckView& view);
    bool _try_lane(TrafficCar& c, int lane, const TruckView* view);
    void _react(TrafficCar& c, double dt, const TruckView& view, bool truck_leads, float gap,
                float lane_d);

    // Lamps and feedback.
    void _lamps(TrafficCar& c, std::optional<bool> head, std::optional<bool> brake,
                std::optional<std::string> blink);
    void _blink_step(TrafficCar& c, double dt);
    void _honk(TrafficCar& c);
    void _line(TrafficCar& c, const std::string& kind);
    glm::vec3 _pos(const TrafficCar& c) const;

    engine::Rng& _rng;
    TrafficHooks _hooks;
    const Road* _road = nullptr;
    engine::Node3D* _scene = nullptr;  // the hidden traffic scene
    std::vector<engine::Node3D*> _templates;
    std::vector<TrafficCar> _cars;
    int _next_id = 1;
    bool _has_light = false;
    float _light_s = 0;
    struct Head {
        engine::Node3D* node = nullptr;
        engine::render::MaterialRef red, yellow, green;
    };  // dir +1 first
    std::vector<Head> _heads;
    std::string _shown;  // the colour the lamps show
    engine::render::MeshRef _head_lamp, _blink_lamp;
};

}  // namespace game
