#pragma once
// The driver's keys, read the same way wherever the truck is driven (the prologue and the
// drive test bench): held keys from `Inp`, presses from the step's `PressLatch`.
#include <optional>

#include "engine/io/json.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/truck_systems.h"

namespace game {

class Inp;
class PressLatch;
class Road;
class Settings;

// W/S or the arrows for throttle and brake, A/D or the arrows for steering, Space for the
// handbrake; C, H and V pressed this step for the camera, the horn and the wipers.
DriveControls read_drive_controls(const Inp& inp, const PressLatch& latch);

// The systems' input for the controls read above: lights, blinkers and hazard lights pressed
// this step, with the ground and the camera the caller knows.
SystemsInput read_systems_input(const DriveControls& c, const PressLatch& latch, bool offroad,
                                bool cabin_view);

// The steering in [-1, 1] that heads the truck for the lane offset `lat` (m) some way ahead
// ("truck_steer"); `hint` is the road projection's last s, or -1 for the whole road.
float steer_to_lane(const Road& road, const DriveState& st, float hint, float lat);

// The view's mouse look for this frame: the mouse and its middle button, with the player's
// sensitivity and "invertY" settings.
LookInput read_look_input(const Inp& inp, const Settings& settings, bool playing);

// The "truck_steer" command: {"lat": m} follows that lane offset (within 30 m), {"off": true}
// gives the steering back to the keys. A bad offset logs under `tag`, leaves `lat` alone and
// gives false.
bool apply_steer_command(const engine::json& r, std::optional<float>& lat, const char* tag);

}  // namespace game
