/*
 * Advances the truck's state by one step from the driving controls. drive_input runs the timers,
 * then _motion picks the gear, sums the accelerations, turns and moves the truck, and only then
 * follows the ground, resolves obstacles and springs the body; the rails come last. Contacts with
 * rails and obstacles go through impact, which takes health and may call crash, and a long hard
 * turn calls crash directly. The crash timer in the shared state keeps one accident from being
 * reported again while it runs.
 */
#include "game/prologue/drive_model.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// Closes a share of the gap that depends on elapsed time, so two half steps equal one whole step
// for a fixed target. Rate 3 over 1/60 s closes about 4.9%.
float damp(float x, float target, float rate, double dt) {
    return x + (target - x) * (1.0f - float(std::exp(-double(rate) * dt)));
}

float sign0(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

}  // namespace

std::string DriveModel::gear_name() const {
    if (!st.active || st.gear == 0) return "N";
    if (st.gear < 0) return "R";
    return std::to_string(st.gear);
}

float DriveModel::load_k() const {
    // 1500 of payload gives 1; the cap of 1.5 is reached at 2250.
    return std::clamp(st.payload / 1500.0f, 0.0f, 1.5f);
}

float DriveModel::drive_factor() const {
    // Pull nearly vanishes during a shift, in reverse as well as forward.
    if (st.shift_t > 0) return 0.15f;
    if (st.gear <= 0) return 1.0f;
    const float n = std::clamp((st.rpm - RPM_IDLE) / (RPM_MAX - RPM_IDLE), 0.0f, 1.0f);
    // The curve peaks at 55% of the rev range, 2780 rpm, with 1.10, and falls to about 0.91 at
    // idle. First gear at the peak gives 1.22 * 1.10 = 1.34.
    const float q = (n - 0.55f) * 1.6f;
    return GEAR_TQ[size_t(st.gear - 1)] * (0.86f + 0.24f * (1.0f - q * q));
}

void DriveModel::drive_input(double dt, const DriveControls& in) {
    // Written as a negated test so that a NaN step is refused along with zero and negative ones.
    if (!st.active || !(dt > 0)) return;
    const float fdt = float(dt);
    st.crash_t = std::max(0.0f, st.crash_t - fdt);
    st.wet_t = std::max(0.0f, st.wet_t - fdt);
    // A toppled truck ignores the controls, but the crash and wet timers above still run down.
    if (st.topple > 0) {
        _topple(dt);
        return;
    }
    st.thr_in = in.throttle;
    st.brk_in = in.brake;
    st.hb = in.handbrake;
    if (in.horn) st.horn_t = 0.35f;
    st.horn_t = std::max(0.0f, st.horn_t - fdt);
    st.horn_on = st.horn_t > 0;
    _motion(dt, in);
    _rails();
}

void DriveModel::_gearbox(double dt, float throttle, float brake) {
    const float fdt = float(dt);
    st.shift_t = std::max(0.0f, st.shift_t - fdt);
    const float av = std::abs(st.v);
    // Brake held near standstill without throttle asks for reverse. A truck rolling back faster
    // than 0.3 m/s stays in reverse even with throttle, until it has slowed.
    if (st.v < -0.3f || (brake > 0 && st.v < 0.3f && throttle <= 0)) {
        if (st.gear != -1) st.gear = -1, st.shift_t = 0.6f * SHIFT_T;
    } else if (st.gear <= 0) {
        if (throttle > 0 || st.v > 0.3f) st.gear = 1, st.shift_t = 0.6f * SHIFT_T;
    } else {
        const int g = std::min(st.gear, 5);
        const float r = av / GEAR_TOP[size_t(g - 1)];
        // The thresholds lie well apart so that gears do not hunt: first shifts up above 5.95 m/s,
        // second shifts down below 3.52 m/s. The running shift timer also blocks a second shift.
        if (g < 5 && r > 0.93f && st.shift_t <= 0) {
            st.gear = g + 1;
            st.shift_t = SHIFT_T;
            st.pitch_vel += 0.12f;
            if (on_upshift) on_upshift();
        } else if (g > 1 && av < 0.55f * GEAR_TOP[size_t(g - 2)] && st.shift_t <= 0) {
            st.gear = g - 1;
            st.shift_t = 0.7f * SHIFT_T;
        }
    }
    // Engine speed follows road speed in the gear, with a floor that rises with throttle. At 5.95
    // m/s first gear aims at about 4070 rpm and second at about 2600, which is the drop heard on
    // an upshift.
    float target;
    if (st.gear < 0)
        target = 800.0f + av / 5.0f * 2600.0f + throttle * 300.0f;
    else if (st.gear == 0 || av < 0.4f)
        target = 800.0f + throttle * 1600.0f;
    else
        target =
            std::max(800.0f + throttle * 300.0f,
                     0.9f * 800.0f + av / GEAR_TOP[size_t(st.gear - 1)] * (RPM_MAX - RPM_IDLE));
    const bool shifting = st.shift_t > 0;
    if (shifting && throttle > 0) target = std::max(800.0f, st.rpm - 9000.0f * fdt);
    const float k = shifting ? 6.0f : 14.0f;
    // Capping the share at 1 keeps a long step from overshooting the target.
    st.rpm += (target - st.rpm) * std::min(1.0f, k * fdt);
    st.rpm = std::clamp(st.rpm, 650.0f, RPM_MAX + 300.0f);
}

void DriveModel::_motion(double dt, const DriveControls& in) {
    const float fdt = float(dt);
    const bool off = offroad ? offroad(st.pos.x, st.pos.y) : false;
    // The penalties multiply: wet and off the road together leave 0.525 of the grip.
    const float g = st.grip * (st.wet_t > 0 ? 0.7f : 1.0f) * (off ? 0.75f : 1.0f);
    const float lk = load_k();
    // Runs before the forces, since drive_factor and the coasting test read the gear and shift
    // timer it sets.
    _gearbox(dt, in.throttle, in.brake);

    float a = 0;
    const float vmax = off ? VMAX_OFFROAD : VMAX;
    const float m = 1.0f / (1.0f + 0.4f * lk);
    // Throttle while rolling back is a flat 8 m/s² push. Going forward the pull fades to zero at
    // vmax; the inner max matters when the truck leaves the road at 20 m/s, where vmax drops to 14
    // and a negative base would give NaN.
    if (in.throttle > 0)
        a += (st.v < 0 ? 8.0f
                       : 3.4f * std::pow(std::max(0.0f, 1.0f - st.v / vmax), 0.55f) *
                             drive_factor() * m) *
             st.throttle_mul;
    // The brake is a brake above 0.3 m/s and a reverse drive below it, which stops pushing at -5
    // m/s.
    if (in.brake > 0) {
        if (st.v > 0.3f)
            a += -7.5f * std::min(1.0f, g + 0.15f) / (1.0f + 0.22f * lk);
        else if (st.v > -5.0f)
            a += -2.6f * st.throttle_mul;
    }
    if (in.handbrake) a += st.v > 0 ? -4.0f : 4.0f * std::min(1.0f, -st.v);
    const bool coasting = in.throttle <= 0 && st.gear >= 1 && st.shift_t <= 0;
    a -= sign0(st.v) * (0.35f + 0.0009f * st.v * st.v + (off ? 1.2f : 0.0f) +
                        (coasting ? 0.35f + 0.1f * float(st.gear) : 0.0f));
    // Uphill gives a negative t_pitch, so this slows the truck: a 10% grade costs about 0.58 m/s².
    // The pitch is the last step's, as the ground is followed later.
    a -= 9.8f * std::sin(-st.t_pitch) * 0.6f;
    _accel = a;

    const float u = st.v;
    st.v += a * fdt;
    if (in.throttle <= 0 && in.brake <= 0) {
        // With no pedal held, drag would flip a tiny speed back and forth across zero. Stopping
        // here also holds a resting truck on a slope.
        if (sign0(st.v) != sign0(u) && std::abs(u) < 1.0f) st.v = 0;
        if (std::abs(st.v) < 0.15f) st.v = 0;
    }

    const float max_steer = 0.55f / (1.0f + st.v * st.v / 60.0f);
    st.steer =
        damp(st.steer, in.steer * max_steer + st.steer_noise, in.steer != 0 ? 5.0f : 7.0f, dt);
    // Bicycle model: 10 m/s with 0.1 rad of steering turns about 0.29 rad/s.
    float yr = (st.v / WB) * std::tan(st.steer);
    const float lateral = std::abs(st.v * yr);
    const float limit = 7.2f * g * (in.handbrake ? 0.55f : 1.0f);
    // Beyond the grip limit the turn is cut to what the tyres hold and part of the excess becomes
    // side speed. The handbrake lowers the limit to 55% but sharpens the turn instead.
    if (lateral > limit) {
        const float k = limit / lateral;
        st.vl += yr * st.v * (1.0f - k) * fdt * 0.8f * (in.handbrake ? 2.0f : 1.0f);
        yr *= in.handbrake ? 1.25f : k;
    }
    st.heading += yr * fdt;
    st.vl = damp(st.vl, 0.0f, 2.2f * g, dt);
    st.pos += (forward() * st.v + left() * st.vl) * fdt;
    st.odo += std::abs(st.v) * fdt;
    st.lat_acc = st.v * yr;

    // A full load lowers the limit from 6.8 to about 5.98. The timer fills while it is exceeded
    // above 12 m/s and drains twice as fast, so only more than 0.35 s of hard turning crashes.
    const float roll_limit = ROLL_ACC * (1.0f - 0.12f * std::min(1.0f, lk));
    if (std::abs(st.lat_acc) > roll_limit && std::abs(st.v) > 12.0f)
        st.lat_t += fdt;
    else
        st.lat_t = std::max(0.0f, st.lat_t - 2.0f * fdt);
    if (st.lat_t > 0.35f) crash(std::abs(st.v) > 20.0f ? "heavy" : "light");

    _ground_follow(dt);
    collide(obstacles);
    _suspension(dt, a, lk);
    st.wheel_spin += st.v * fdt / WHEEL_R;
    st.shake = damp(st.shake, 0.0f, 3.0f, dt);
}

void DriveModel::_ground_follow(double dt) {
    std::array<float, 4> h{};
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec2 p = st.pos + left() * WHEEL_POS[i].x + forward() * WHEEL_POS[i].y;
        std::optional<float> hit;
        // The ray starts 4 m above the truck and reaches 10 m below it; a miss counts as level
        // ground at the current height.
        if (ground) hit = ground(glm::vec3(p.x, st.y + 4.0f, p.y), 14.0f);
        h[i] = hit.value_or(st.y);
    }
    const float front = (h[0] + h[1]) / 2, rear = (h[2] + h[3]) / 2;
    const float lside = (h[0] + h[2]) / 2, rside = (h[1] + h[3]) / 2;
    // The origin sits 1.15 m ahead of the rear axle on a 3.5 m wheelbase, so the height is
    // interpolated there: front 1 m above rear raises it 0.33 m.
    st.y = damp(st.y, rear + (front - rear) * 1.15f / 3.5f, 18.0f, dt);
    st.t_pitch =
        damp(st.t_pitch, std::clamp(-std::atan2(front - rear, 3.5f), -0.3f, 0.3f), 12.0f, dt);
    st.t_roll =
        damp(st.t_roll, std::clamp(std::atan2(lside - rside, 1.64f), -0.25f, 0.25f), 12.0f, dt);
    // The twist left after height, pitch and roll are taken out. One front left wheel 0.2 m up
    // gives 0.05, -0.05, -0.05, 0.05.
    const float r = ((h[0] - h[1]) - (h[2] - h[3])) * 0.25f;
    st.wheel_h = {r, -r, -r, r};
}

void DriveModel::_suspension(double dt, float a, float lk) {
    const float fdt = float(dt);
    const float soft = 1.0f + 0.5f * std::min(1.0f, lk);
    const float roll_target = std::clamp(0.011f * st.lat_acc * soft, -0.1f, 0.1f);
    const float pitch_target = std::clamp(-0.007f * a * soft, -0.06f, 0.06f);
    // Each spring updates its speed before its position, which keeps the oscillation from gaining
    // energy at ordinary steps.
    st.roll_v += ((roll_target - st.roll) * 70.0f - st.roll_v * 9.0f) * fdt;
    st.roll += st.roll_v * fdt;
    st.pitch_vel += ((pitch_target - st.pitch) * 55.0f - st.pitch_vel * 8.0f) * fdt;
    st.pitch += st.pitch_vel * fdt;
    st.bounce_v += (-st.bounce_y * 60.0f - st.bounce_v * 7.0f) * fdt;
    st.bounce_y += st.bounce_v * fdt;
}

void DriveModel::_rails() {
    if (!rail) return;
    std::optional<RailContact> c = rail(st.pos.x, st.pos.y);
    if (!c) return;
    st.pos += c->n * c->pen;
    // Taken before the speed is cut: 20 m/s along a rail counts as a 10 m/s impact and leaves 14
    // m/s.
    const float vn = 0.5f * std::abs(st.v);
    st.v *= 0.7f;
    st.vl *= 0.4f;
    impact(vn);
}

void DriveModel::_topple(double dt) {
    st.v = damp(st.v, 0.0f, 2.5f, dt);
    st.vl = 0;
    st.pos += forward() * st.v * float(dt);
}

void DriveModel::impact(float vn) {
    if (!(vn >= 1.5f)) return;
    const float k = vn / 14.0f;
    // 12 m/s costs about 10.3 health and is a light crash; the loss is capped at 15.6. Health at
    // or below zero makes even a small impact critical, so that test comes first.
    st.hp -= std::min(1.3f, k) * 12.0f;
    st.shake = std::min(1.0f, st.shake + 0.8f * k);
    if (st.hp <= 0)
        crash("critical");
    else if (vn > 16.0f)
        crash("heavy");
    else if (vn > 11.0f)
        crash("light");
}

bool DriveModel::crash(const std::string& kind) {
    if (st.crash_t > 0) return false;
    // Set before the hook runs, so a crash raised from inside the hook is refused.
    st.crash_t = kind == "light" ? CRASH_LIGHT_T : CRASH_T;
    st.lat_t = 0;
    if (on_crash) on_crash(kind);
    return true;
}

bool DriveModel::_resolve(glm::vec2 n, float pen, int obstacle, std::vector<int>& hit) {
    st.pos += n * pen;
    const glm::vec2 f = forward();
    // Approach speed counts forward motion only. When the truck is already leaving, the overlap is
    // still removed but nothing is damaged.
    const float vn = -glm::dot(f * st.v, n);
    if (vn <= 0) return false;
    st.v *= std::max(0.0f, 1.0f - 1.1f * std::abs(glm::dot(f, n)));
    st.vl += glm::dot(n, left()) * vn * 0.3f;
    // Several body circles can touch one obstacle in a pass; each slows the truck, but only the
    // first reports an impact.
    if (std::find(hit.begin(), hit.end(), obstacle) != hit.end()) return false;
    hit.push_back(obstacle);
    impact(vn);
    if (on_jolt) on_jolt(0.8f * vn);
    return st.crash_t > 0;
}

void DriveModel::collide(const std::vector<ObstacleRecord>& list) {
    std::vector<int> hit;
    for (float along : CIRCLES) {
        for (size_t i = 0; i < list.size(); ++i) {
            // Recomputed for each obstacle because _resolve moves the truck.
            const glm::vec2 c = st.pos + forward() * along;
            const ObstacleRecord& o = list[i];
            glm::vec2 n;
            float pen;
            if (o.is_circle()) {
                const glm::vec2 d = c - glm::vec2(o.x, o.z);
                if (std::abs(d.x) > 6 || std::abs(d.y) > 6) continue;
                const float dist = glm::length(d), rr = o.r + HALF_W;
                if (dist >= rr || dist < 0.0001f) continue;
                n = d / dist;
                pen = rr - dist;
            } else {
                glm::vec2 centre;
                float hx, hz, y;
                if (o.is_aabb()) {
                    centre = {(o.x0 + o.x1) / 2, (o.z0 + o.z1) / 2};
                    hx = (o.x1 - o.x0) / 2, hz = (o.z1 - o.z0) / 2, y = 0;
                } else {
                    centre = {o.x, o.z};
                    hx = o.hx, hz = o.hz, y = o.yaw;
                }
                const glm::vec2 dd = c - centre;
                // Cheap rejection: hx + hz is at least the box's half diagonal, so it holds for
                // any yaw.
                if (std::abs(dd.x) > hx + hz + 3 || std::abs(dd.y) > hx + hz + 3) continue;
                const float cy = std::cos(y), sy = std::sin(y);
                const float lx = dd.x * cy - dd.y * sy, lz = dd.x * sy + dd.y * cy;
                const glm::vec2 near(std::clamp(lx, -hx, hx), std::clamp(lz, -hz, hz));
                const glm::vec2 e = glm::vec2(lx, lz) - near;
                const float de = glm::length(e);
                if (de >= HALF_W) continue;
                glm::vec2 nl;
                if (de > 0.0001f) {
                    nl = e / de;
                    pen = HALF_W - de;
                } else {
                    // The circle's centre is inside the box, so it leaves by the nearest face.
                    // With half sizes 2 and 1 and a centre at (1.5, 0.2), it moves 0.5 + 1.15
                    // along x.
                    const float px = hx - std::abs(lx), pz = hz - std::abs(lz);
                    if (px < pz) {
                        nl = {lx < 0 ? -1.0f : 1.0f, 0.0f};
                        pen = px + HALF_W;
                    } else {
                        nl = {0.0f, lz < 0 ? -1.0f : 1.0f};
                        pen = pz + HALF_W;
                    }
                }
                // Turns the local normal back to the plan frame, the inverse of the rotation
                // above.
                n = {nl.x * cy + nl.y * sy, -nl.x * sy + nl.y * cy};
            }
            if (_resolve(n, pen, int(i), hit)) return;
        }
    }
}

}  // namespace game
