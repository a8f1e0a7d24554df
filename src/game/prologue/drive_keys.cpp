/*
 * Turns held keys, latched presses, the mouse and one JSON command into the plain input structs of
 * a drive step. The systems' input is built from the controls already read, so throttle, brake and
 * handbrake agree in both. A lane offset stored by the command lets the caller replace the key
 * steering with steer_to_lane.
 */
#include "game/prologue/drive_keys.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/core/inp.h"
#include "game/core/settings.h"
#include "game/prologue/press_latch.h"
#include "game/prologue/road.h"

namespace game {

DriveControls read_drive_controls(const Inp& inp, const PressLatch& latch) {
    auto held = [&](const char* a, const char* b) { return inp.is_down(a) || inp.is_down(b); };
    DriveControls c;
    c.throttle = held("KeyW", "ArrowUp") ? 1.0f : 0.0f;
    c.brake = held("KeyS", "ArrowDown") ? 1.0f : 0.0f;
    // Left is positive because a growing heading turns the truck left; both sides held cancel to
    // 0.
    c.steer =
        (held("KeyA", "ArrowLeft") ? 1.0f : 0.0f) - (held("KeyD", "ArrowRight") ? 1.0f : 0.0f);
    c.handbrake = inp.is_down("Space");
    c.camera = latch.pressed("KeyC");
    c.horn = latch.pressed("KeyH");
    c.wipers = latch.pressed("KeyV");
    return c;
}

SystemsInput read_systems_input(const DriveControls& c, const PressLatch& latch, bool offroad,
                                bool cabin_view) {
    SystemsInput si;
    si.throttle = c.throttle > 0;
    si.brake = c.brake > 0;
    si.space = c.handbrake;
    si.lights = latch.pressed("KeyL");
    si.blink_left = latch.pressed("KeyZ");
    si.blink_right = latch.pressed("KeyX");
    si.hazard = latch.pressed("KeyB");
    si.offroad = offroad;
    si.cabin_view = cabin_view;
    return si;
}

float steer_to_lane(const Road& road, const DriveState& st, float hint, float lat) {
    const RoadProjection p = road.project(st.pos, hint);
    // Looks 1.2 s of travel ahead but at least 8 m: 20 m/s aims 24 m on, a standing truck 8 m.
    const float ahead = std::max(8.0f, std::abs(st.v) * 1.2f);
    const glm::vec2 target = road.lane_pos(p.s + ahead, lat);
    const glm::vec2 d = target - st.pos;
    // Wraps the difference to half a turn either way, so 6.0 rad becomes -0.28 and the truck takes
    // the short way round.
    const float err = std::remainder(std::atan2(d.x, d.y) - st.heading, 2 * engine::pi<float>);
    // Must match the limit in DriveModel::_motion, which multiplies the result back into a wheel
    // angle.
    const float max_steer = 0.55f / (1.0f + st.v * st.v / 60.0f);
    return std::clamp(err / max_steer, -1.0f, 1.0f);
}

LookInput read_look_input(const Inp& inp, const Settings& settings, bool playing) {
    LookInput look;
    look.dx = inp.mouse.dx;
    look.dy = inp.mouse.dy;
    look.middle = inp.mouse_down(1);
    look.playing = playing;
    look.sensitivity = float(settings.number("sensitivity", 1.0));
    look.invert_y = settings.flag("invertY", false);
    return look;
}

bool apply_steer_command(const engine::json& r, std::optional<float>& lat, const char* tag) {
    // "off" wins over a "lat" in the same command.
    if (engine::js::boolean(r, "off", false)) {
        lat.reset();
        return true;
    }
    const double v = engine::js::num(r, "lat", 1.75);
    if (!std::isfinite(v) || std::abs(v) > 30.0) {
        log_warn(tag, "truck_steer: \"lat\" must be a number within 30 m");
        return false;
    }
    lat = float(v);
    return true;
}

}  // namespace game
