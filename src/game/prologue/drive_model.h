#pragma once
// The drivable truck's motion as plain numbers: a kinematic bicycle model with a grip limit
// and sideways sliding, a five-speed automatic gearbox with an engine speed, ground
// following by four wheel rays, spring-damper pitch, roll and bounce, rollover, the guard
// rails, the static obstacles, impacts and crashes. No scene: `DriveTruck` carries it and
// shows it. Plan frame: a heading h points along (sin h, cos h), the left is (cos h, -sin h).
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/prologue/prologue_data.h"

namespace game {

// Where the truck is past a guard rail: `n` points back toward the road.
struct RailContact {
    glm::vec2 n{0.0f};
    float pen = 0.0f;
};

// The driving keys of one step: held keys as 0 or 1, presses counted once (`PressLatch`).
struct DriveControls {
    float throttle = 0, brake = 0, steer = 0;  // steer: left held - right held
    bool handbrake = false;
    bool camera = false, horn = false, wipers = false;  // pressed this step
};

// The state the network and the cab read; saved as is.
struct DriveState {
    glm::vec2 pos{0.0f};  // plan (x, z)
    float y = 0, heading = 0;
    bool active = false;
    float v = 0, vl = 0, steer = 0, lat_acc = 0, lat_t = 0;
    float grip = 1, wet_t = 0, throttle_mul = 1, steer_noise = 0;
    float hp = 100, shake = 0;
    int gear = 1;
    float rpm = 800, shift_t = 0;
    float thr_in = 0, brk_in = 0;
    bool hb = false;
    float horn_t = 0;
    bool horn_on = false;
    float payload = 0, odo = 0;
    float t_pitch = 0, t_roll = 0, pitch = 0, pitch_vel = 0, roll = 0, roll_v = 0;
    float bounce_y = 0, bounce_v = 0;
    std::array<float, 4> wheel_h{};
    float topple = 0, topple_dir = 1;
    float crash_t = 0;
    float wheel_spin = 0;  // radians the wheels turned, for their spinning parts
};

class DriveModel {
public:
    static constexpr float WB = 3.5f;
    static constexpr float VMAX = 100.0f / 3.6f;
    static constexpr float VMAX_OFFROAD = 14.0f;
    static constexpr float ROLL_ACC = 6.8f;
    static constexpr float WHEEL_R = 0.35f;
    static constexpr std::array<float, 5> GEAR_TOP{6.4f, 11.4f, 17.2f, 23.0f, 29.5f};
    static constexpr std::array<float, 5> GEAR_TQ{1.22f, 1.12f, 1.02f, 0.92f, 0.82f};
    static constexpr float RPM_IDLE = 800, RPM_MAX = 4400;
    static constexpr float SHIFT_T = 0.32f;
    static constexpr std::array<glm::vec2, 4> WHEEL_POS{
        {{0.86f, 2.35f}, {-0.86f, 2.35f}, {0.78f, -1.15f}, {-0.78f, -1.15f}}};  // (x left, z)
    static constexpr float HALF_W = 1.15f;
    static constexpr std::array<float, 4> CIRCLES{-2.55f, -0.85f, 0.85f, 2.55f};
    static constexpr float CRASH_LIGHT_T = 2.0f, CRASH_T = 3.5f;

    // Hooks, each optional: without `offroad` the truck is on the road, without `rail` there
    // are no rails, without `ground` every wheel keeps the current height. `ground` is the
    // height of the first hit of a ray from `from` straight down over `len` metres.
    std::function<bool(float x, float z)> offroad;
    std::function<std::optional<RailContact>(float x, float z)> rail;
    std::function<std::optional<float>(const glm::vec3& from, float len)> ground;
    std::function<void(const std::string& kind)> on_crash;  // after the cooldown's test
    std::function<void(float vv)> on_jolt;                  // the riding cargo's jolt
    std::function<void()> on_upshift;                       // feedback only

    // The drive step; nothing while not active. Returns the step's acceleration (the body's
    // suspension and the cab read it).
    void drive_input(double dt, const DriveControls& in);
    // An impact of approach speed vn (m/s): damage, shake and crashes (below 1.5: nothing).
    void impact(float vn);
    // A crash of a kind; ignored (false) while the cooldown runs.
    bool crash(const std::string& kind);
    void bounce(float k) { st.bounce_v += k; }
    // One pass over the obstacles (after ground following in the drive step).
    void collide(const std::vector<ObstacleRecord>& obstacles);

    float kmh() const { return std::abs(st.v) * 3.6f; }
    std::string gear_name() const;
    float load_k() const;
    glm::vec2 forward() const { return {std::sin(st.heading), std::cos(st.heading)}; }
    glm::vec2 left() const { return {std::cos(st.heading), -std::sin(st.heading)}; }
    // The drive factor of the current gear and engine speed.
    float drive_factor() const;
    float last_accel() const { return _accel; }

    DriveState st;
    std::vector<ObstacleRecord> obstacles;
    std::vector<std::string> crashes;

private:
    void _gearbox(double dt, float throttle, float brake);
    void _motion(double dt, const DriveControls& in);
    void _ground_follow(double dt);
    void _suspension(double dt, float a, float lk);
    void _rails();
    void _topple(double dt);
    // Resolves one contact; true when the pass must end (the crash cooldown runs).
    bool _resolve(glm::vec2 n, float pen, int obstacle, std::vector<int>& hit);

    float _accel = 0;
};

}  // namespace game
