// The cab's instruments brought to life from one `CabinState` per call.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/assets/model_node.h"
#include "engine/render/nodes3d.h"
#include "game/world/cabin_model.h"

namespace game {

namespace js = engine::js;
using engine::Node3D;

namespace {

// The Euler angles (x, y, z) of a rotation composed Ry * Rx * Rz.
glm::vec3 euler_of(const Node3D& n) {
    // For this order the third column is (sin y cos x, -sin x, cos y cos x), so atan2 cancels the
    // common cos x. The clamp keeps rounding slightly beyond 1 from making asin return NaN. At x =
    // +-90 degrees cos x vanishes and y and z can no longer be told apart, so animated parts
    // should stay well short of it.
    const glm::mat3 m = glm::mat3_cast(n.rotation());
    // m[col][row]: row 1, col 2 is -sin x.
    const float x = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
    const float y = std::atan2(m[2][0], m[2][2]);
    const float z = std::atan2(m[0][1], m[1][1]);
    return {x, y, z};
}

// Gives null when the node is not a Node3D, and dynamic_cast passes a null through, so callers
// test the result.
Node3D* at(Node3D& root, const char* path) {
    return dynamic_cast<Node3D*>(root.get_node(path));
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// x approaching t at rate k: a step of 1/k s or more lands on t.
float approach(float x, float t, float k, float dt) {
    // The cap stops a long frame from overshooting. With k = 10, a dt of 0.02 closes a fifth of
    // the gap.
    return x + (t - x) * std::min(1.0f, k * dt);
}

// Reads the angles, lets fn change some in place and writes all three back, so the other axes keep
// their pose. A null node is skipped, which lets a model lack the part.
void turn(Node3D* n, auto&& fn) {
    if (!n) return;
    glm::vec3 e = euler_of(*n);
    fn(e);
    n->set_rotation_euler(e);
}

// Maps 0 to 2.2 rad, 0.5 to straight up at 0 and 1 to -2.2. Values outside 0..1 rest at the end of
// the scale.
float scale_angle(double f) {
    return lerp(2.2f, -2.2f, float(std::clamp(f, 0.0, 1.0)));
}

}  // namespace

// Each field's default is passed as the fallback value for its key. The key names must match those
// in to_json, so a new field has to be added in both.
CabinState CabinState::from_json(const engine::json& j) {
    CabinState s;
    auto num = [&](const char* k, double& v) { v = js::num(j, k, v); };
    auto flag = [&](const char* k, bool& v) { v = js::boolean(j, k, v); };
    auto text = [&](const char* k, std::string& v) { v = js::str(j, k, v); };
    num("dt", s.dt);
    num("steer", s.steer);
    flag("horn", s.horn);
    num("kmh", s.kmh);
    num("rpm", s.rpm);
    num("fuel", s.fuel);
    num("temp", s.temp);
    flag("ign", s.ign);
    flag("tl_blinkL", s.tl_blinkL);
    flag("tl_blinkR", s.tl_blinkR);
    flag("tl_head", s.tl_head);
    flag("tl_fuel", s.tl_fuel);
    flag("tl_engine", s.tl_engine);
    flag("tl_hb", s.tl_hb);
    flag("tl_belt", s.tl_belt);
    text("gear", s.gear);
    num("odo", s.odo);
    // Left unset unless a string is present, because animate treats unset as "keep the text on
    // display", which differs from an empty string.
    if (j.is_object() && j.contains("radio") && j["radio"].is_string())
        s.radio = j["radio"].get<std::string>();
    num("thr", s.thr);
    num("brk", s.brk);
    num("shift", s.shift);
    flag("hb", s.hb);
    text("blink", s.blink);
    flag("wipers", s.wipers);
    num("rain", s.rain);
    num("hp", s.hp);
    num("accel", s.accel);
    num("lat", s.lat);
    num("bump", s.bump);
    return s;
}

engine::json CabinState::to_json() const {
    engine::json j = {{"dt", dt},
                      {"steer", steer},
                      {"horn", horn},
                      {"kmh", kmh},
                      {"rpm", rpm},
                      {"fuel", fuel},
                      {"temp", temp},
                      {"ign", ign},
                      {"tl_blinkL", tl_blinkL},
                      {"tl_blinkR", tl_blinkR},
                      {"tl_head", tl_head},
                      {"tl_fuel", tl_fuel},
                      {"tl_engine", tl_engine},
                      {"tl_hb", tl_hb},
                      {"tl_belt", tl_belt},
                      {"gear", gear},
                      {"odo", odo},
                      {"thr", thr},
                      {"brk", brk},
                      {"shift", shift},
                      {"hb", hb},
                      {"blink", blink},
                      {"wipers", wipers},
                      {"rain", rain},
                      {"hp", hp},
                      {"accel", accel},
                      {"lat", lat},
                      {"bump", bump}};
    // The key is omitted when unset, so reading the result back gives an unset radio again.
    if (radio) j["radio"] = *radio;
    return j;
}

// Smoothed parts have no separate stored angle: the node's present rotation is the starting point
// for the next step. Parts missing from the model are skipped one by one.
void CabinModel::animate(Node3D* root, const CabinState& s) {
    if (!root) return;
    const float dt = float(s.dt);
    // The wheel follows the input directly, without smoothing: full steer of 1 gives -2.6 rad.
    turn(at(*root, "steering/spin"), [&](glm::vec3& e) { e.z = -2.6f * float(s.steer); });
    if (Node3D* horn = at(*root, "steering/spin/horn")) {
        glm::vec3 p = horn->position();
        p.z = s.horn ? -0.012f : 0.0f;
        horn->set_position(p);
    }
    // Speed and rpm are divided by their full-scale values, while fuel and temp must arrive as
    // fractions. The absolute value makes reversing read like driving forward: -70 km/h puts the
    // needle at mid-scale.
    const struct {
        const char* path;
        float target;
    } needles[] = {
        {"gauges/needle_speed", scale_angle(std::abs(s.kmh) / 140.0)},
        {"gauges/needle_rpm", scale_angle(s.rpm / 6000.0)},
        {"gauges/needle_fuel", scale_angle(s.fuel)},
        {"gauges/needle_temp", scale_angle(s.temp)},
    };
    for (const auto& n : needles)
        turn(at(*root, n.path), [&](glm::vec3& e) { e.z = approach(e.z, n.target, 10.0f, dt); });

    const struct {
        const char* path;
        bool on;
    } lights[] = {{"gauges/tl_blinkL", s.tl_blinkL}, {"gauges/tl_blinkR", s.tl_blinkR},
                  {"gauges/tl_head", s.tl_head},     {"gauges/tl_fuel", s.tl_fuel},
                  {"gauges/tl_engine", s.tl_engine}, {"gauges/tl_hb", s.tl_hb},
                  {"gauges/tl_belt", s.tl_belt}};
    for (const auto& l : lights)
        if (auto* label = dynamic_cast<engine::render::Label3D*>(root->get_node(l.path))) {
            // The lit colour comes from the node's metadata, not from the label's current colour.
            // Dimming the current colour would darken it further on each call.
            const glm::vec4 col = label->get_meta<glm::vec4>("col", glm::vec4(1.0f));
            label->set_color(l.on ? col : glm::vec4(glm::vec3(col) * 0.16f, 1.0f));
        }
    if (auto* light =
            dynamic_cast<engine::render::Light3D*>(root->get_node("gauges/cluster_light")))
        light->set_energy(s.ign ? 0.25f : 0.0f);
    if (auto* gear = dynamic_cast<engine::render::Label3D*>(root->get_node("gauges/lcd_gear")))
        gear->set_text(s.gear);
    if (auto* odo = dynamic_cast<engine::render::Label3D*>(root->get_node("gauges/lcd_odo"))) {
        char buf[32];
        // Truncation shows completed units only, so 12345.9 reads 012345. The clamp keeps the
        // value within long long and the text within the buffer.
        const double whole = std::trunc(s.odo);
        std::snprintf(buf, sizeof buf, "%06lld", (long long)std::clamp(whole, -1e15, 1e15));
        odo->set_text(buf);
    }
    if (s.radio)
        if (auto* radio = dynamic_cast<engine::render::Label3D*>(root->get_node("radio_txt")))
            radio->set_text(*s.radio);

    turn(at(*root, "pedal_gas"),
         [&](glm::vec3& e) { e.x = approach(e.x, 0.35f * float(s.thr), 14.0f, dt); });
    turn(at(*root, "pedal_brake"),
         [&](glm::vec3& e) { e.x = approach(e.x, 0.3f * float(s.brk), 14.0f, dt); });
    // The clutch has no analogue input: it goes fully down while a shift is in progress and comes
    // up after it.
    turn(at(*root, "pedal_clutch"),
         [&](glm::vec3& e) { e.x = approach(e.x, s.shift > 0.0 ? 0.4f : 0.0f, 16.0f, dt); });

    // The first value goes to the lever's z angle and the second to its x. During a shift the slot
    // stays at zero, so the lever passes through the middle before entering the new gear. Any gear
    // text not listed also rests there.
    glm::vec2 slot(0.0f);  // (z, x)
    if (s.shift <= 0.0) {
        if (s.gear == "1")
            slot = {-0.22f, 0.2f};
        else if (s.gear == "2")
            slot = {-0.22f, -0.2f};
        else if (s.gear == "3")
            slot = {0.0f, 0.2f};
        else if (s.gear == "4")
            slot = {0.0f, -0.2f};
        else if (s.gear == "5")
            slot = {0.22f, 0.2f};
        else if (s.gear == "R")
            slot = {0.22f, -0.2f};
    }
    turn(at(*root, "gear_lever"), [&](glm::vec3& e) {
        e.z = approach(e.z, slot.x, 12.0f, dt);
        e.x = approach(e.x, slot.y, 12.0f, dt);
    });
    turn(at(*root, "handbrake"),
         [&](glm::vec3& e) { e.x = approach(e.x, s.hb ? -0.45f : 0.0f, 12.0f, dt); });
    // Any text other than "left" or "right" returns the stalk to its centre.
    const float blink = s.blink == "left" ? -0.18f : s.blink == "right" ? 0.18f : 0.0f;
    turn(at(*root, "stalk_L"), [&](glm::vec3& e) { e.z = approach(e.z, blink, 14.0f, dt); });
    turn(at(*root, "stalk_R"),
         [&](glm::vec3& e) { e.z = approach(e.z, s.wipers ? -0.15f : 0.0f, 14.0f, dt); });

    // At 0.01 or less the layer is hidden outright; above that, its opacity follows the rain
    // amount.
    if (auto* rain = dynamic_cast<engine::assets::ModelNode*>(root->get_node("ws_rain"))) {
        rain->set_visible(s.rain > 0.01);
        if (engine::render::MaterialRef m = rain->surface_material(0)) m->albedo.a = float(s.rain);
    }
    if (Node3D* crack = at(*root, "ws_crack")) crack->set_visible(s.hp < 55.0);

    // Targets for the hanging items, limited so that hard driving cannot swing them too far: an
    // accel of 12 already reaches 0.6.
    const float p = std::clamp(0.05f * float(s.accel), -0.6f, 0.6f);
    const float q = std::clamp(0.04f * float(s.lat), -0.5f, 0.5f);
    for (const char* path : {"icon", "key"}) {
        Node3D* n = at(*root, path);
        if (!n) continue;
        // The swing speeds live in the node's metadata, so they survive between calls and each
        // item swings on its own.
        double vx = n->get_meta<double>("vx", 0.0), vz = n->get_meta<double>("vz", 0.0);
        glm::vec3 e = euler_of(*n);
        // A damped spring: pull of 30 per radian and drag of 2, weak enough to overshoot before
        // settling. Speed is updated first and then moves the angle, which keeps the swing
        // steadier than the reverse order. From rest with p = 0.6 and dt = 0.02, vx becomes 0.36
        // and the angle grows by 0.0072.
        vx += ((p - e.x) * 30.0 - 2.0 * vx) * dt;
        vz += ((q - e.z) * 30.0 - 2.0 * vz) * dt;
        n->set_meta("vx", vx);
        n->set_meta("vz", vz);
        e.x += float(vx) * dt;
        e.z += float(vz) * dt;
        n->set_rotation_euler(e);
    }
    if (Node3D* head = at(*root, "dog/head")) {
        double v = head->get_meta<double>("v", 0.0);
        glm::vec3 e = euler_of(*head);
        // A stiffer spring than the one above, so the head nods faster. Braking and bumps both
        // raise the target: a bump of 0.1 adds 0.2 rad.
        v += ((-0.03 * s.accel + 2.0 * s.bump - e.x) * 90.0 - 3.0 * v) * dt;
        head->set_meta("v", v);
        // Limits the angle but not the stored speed. Sideways lean, below, eases to its target
        // without a spring.
        e.x = std::clamp(e.x + float(v) * dt, -0.6f, 0.6f);
        e.z = approach(e.z, std::clamp(0.03f * float(s.lat), -0.4f, 0.4f), 6.0f, dt);
        head->set_rotation_euler(e);
    }
}

}  // namespace game
