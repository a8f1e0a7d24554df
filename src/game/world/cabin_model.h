#pragma once
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/render/mesh_data.h"

namespace engine {
class Node3D;
namespace render {
class RenderWorld;
}
}  // namespace engine

namespace game {

class TruckStore;

// One snapshot of the drivable truck for its cab's instruments. Every value has a default;
// `from_json` takes a key of the wrong type as missing.
struct CabinState {
    double dt = 0.016;
    double steer = 0.0;  // rad, positive toward the driver's side
    bool horn = false;
    double kmh = 0.0;  // negative rolling backward
    double rpm = 0.0;
    double fuel = 0.0;  // 0..1
    double temp = 0.0;  // 0..1
    bool ign = false;
    bool tl_blinkL = false, tl_blinkR = false, tl_head = false, tl_fuel = false, tl_engine = false,
         tl_hb = false, tl_belt = false;
    std::string gear = "N";
    double odo = 0.0;                  // km
    std::optional<std::string> radio;  // absent: the display keeps its text
    double thr = 0.0, brk = 0.0;
    double shift = 0.0;  // s left of a gear change
    bool hb = false;
    std::string blink;  // "left", "right", "hazard" or ""
    bool wipers = false;
    double rain = 0.0;
    double hp = 100.0;
    double accel = 0.0, lat = 0.0, bump = 0.0;

    static CabinState from_json(const engine::json& j);
    engine::json to_json() const;
};

// The interior of the truck's cab, built from primitive shapes: the dashboard with its four
// dials, warning lights and two LCD windows, the wheel, pedals and levers, the seats with a
// bead cover, and the clutter. Positions are in the truck model's frame; a cab depth d is
// truck z `Z(d)`. The materials and the rain-drop texture are cached in the store; each
// interior has a rain-film material of its own.
//
// Named nodes `animate` drives: `steering/spin`, `steering/spin/horn`; under `gauges` the
// needles `needle_speed`, `needle_rpm`, `needle_fuel`, `needle_temp`, the warning lights
// `tl_<key>` (meta `col`), `cluster_light`, `lcd_odo`, `lcd_gear`; `radio_txt`; the pedals
// `pedal_gas`, `pedal_brake`, `pedal_clutch`; `gear_lever`, `handbrake`, `stalk_L`,
// `stalk_R`; `ws_rain`, `ws_crack`; `icon`, `key` (metas `vx`, `vz`); `dog/head` (meta `v`).
class CabinModel {
public:
    static constexpr float CZ0 = -7.27f;
    static constexpr float Z(float d) { return CZ0 + d; }
    static constexpr float EYE_DEPTH = 0.66f;  // the driver's eye, cab depth

    // Makes `cabin_interior` at the parent's origin, fills it and returns it.
    static engine::Node3D* build(TruckStore& store, engine::render::RenderWorld& world,
                                 engine::Node3D& parent);
    // Moves the interior's named parts once for `s`. A null root does nothing; a missing
    // node is skipped.
    static void animate(engine::Node3D* root, const CabinState& s);

    // The cached interior material of `key` (first request fixes it).
    static engine::render::MaterialRef mat(TruckStore& store, const std::string& key,
                                           const glm::vec4& color, float roughness = 0.8f,
                                           float metallic = 0.0f, float emission = 0.0f);
    // 256 x 256 RGBA rain drops on clear, drawn once per store from seed 7.
    static engine::render::CpuTextureRef drops_tex(TruckStore& store);
};

}  // namespace game
