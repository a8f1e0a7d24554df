// The traffic light of the road's place "lights": two heads, one beside each direction's stop
// line, on one 31 s cycle (16 s green, 3 s yellow, 12 s red).
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/math.h"
#include "game/core/mats.h"
#include "game/prologue/road.h"
#include "game/prologue/traffic.h"
#include "game/props/mesh_build.h"

namespace game {
namespace {

using engine::assets::ModelNode;
using engine::render::MaterialDesc;
using engine::render::MaterialRef;

// Each call makes its own material, because a lamp is lit by writing `emission_energy` on it: two
// lamps sharing one would light together. It starts at the unlit level, 0.05, and a colour that
// doesn't parse becomes white.
MaterialRef lamp(const char* hex) {
    auto m = std::make_shared<MaterialDesc>();
    m->name = "lightLamp";
    const glm::vec4 c = Mats::parse_color(hex).value_or(glm::vec4(1.0f));
    m->albedo = glm::vec4(glm::vec3(c) * 0.3f, 1.0f);
    m->emission = glm::vec3(c);
    m->emission_energy = 0.05f;
    m->cast_shadow = false;
    return m;
}

MaterialRef plain(const glm::vec3& c, float metallic, float roughness) {
    auto m = std::make_shared<MaterialDesc>();
    m->name = "lightPole";
    m->albedo = glm::vec4(c, 1.0f);
    m->metallic = metallic;
    m->roughness = roughness;
    return m;
}

// Puts one material on every surface of the built mesh. Null is allowed and used for the lamp
// mesh, whose nodes each set their own material.
engine::render::MeshRef mesh_of(MeshBuild& b, const std::string& name, const MaterialRef& mat) {
    auto m = std::make_shared<engine::render::MeshData>(b.take(name));
    for (auto& s : m->surfaces) s.material = mat;
    return m;
}

}  // namespace

void Traffic::_build_light(const std::vector<TrafficLightRecord>& tl) {
    // A road without the place "lights" gets no heads and leaves `_has_light` as it was, which
    // `_drive` and `_light_step` test before using the light.
    auto it = _road->S.find("lights");
    if (it == _road->S.end()) return;
    _has_light = true;
    _light_s = it->second;
    const float s0 = _light_s;
    MeshBuild pole_b, box_b, lamp_b;
    pole_b.cylinder(0.11f, 0.09f, 5.2f, {}, "pole", 12);
    box_b.box({0.36f, 1.05f, 0.28f}, {}, "box");
    lamp_b.sphere(0.11f, {}, "lamp", 8, 12);
    const auto pole_mesh = mesh_of(pole_b, "light_pole", plain({0.45f, 0.47f, 0.5f}, 0.6f, 0.5f));
    const auto box_mesh = mesh_of(box_b, "light_box", plain({0.02f, 0.02f, 0.02f}, 0.1f, 0.6f));
    const auto lamp_mesh = mesh_of(lamp_b, "light_lamp", nullptr);
    for (int dir : {1, -1}) {
        // The stop line lies 9 m before the light as each direction meets it, the same offset as
        // in `_drive`: with the light at 500 m, 491 for dir +1 and 509 for dir -1. The two must
        // change together. The default place is 10 m to that direction's side of the road.
        const float s = s0 - 9.0f * float(dir);
        glm::vec2 p = _road->lane_pos(s, 10.0f * float(dir));
        float yaw = _road->yaw_at(s0, dir > 0) + engine::pi<float>;
        for (const TrafficLightRecord& r : tl)
            if (r.dir == dir) {
                // A record for this direction replaces the default place and yaw, and the last
                // match wins. The height still comes from the road at the stop line.
                p = {r.pos.x, r.pos.z};
                yaw = r.yaw;
            }
        Head h;
        h.node = make_child<engine::Node3D>(dir > 0 ? "light_fwd" : "light_back");
        h.node->set_position({p.x, _road->height(s), p.y});
        auto* pole = h.node->make_child<ModelNode>("pole", pole_mesh);
        pole->set_position({0.0f, 2.6f, 0.0f});
        auto* head = h.node->make_child<engine::Node3D>("head");
        head->set_position({0.0f, 4.6f, 0.0f});
        // The yaw turns the head alone, not the pole or the node that holds both.
        head->set_rotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        head->make_child<ModelNode>("box", box_mesh);
        h.red = lamp("#ff2a1a");
        h.yellow = lamp("#ffb21a");
        h.green = lamp("#2aff6a");
        const std::pair<MaterialRef, float> lamps[] = {
            {h.red, 0.33f}, {h.yellow, 0.0f}, {h.green, -0.33f}};
        // Red is on top. All lamps share one mesh, so the colour has to be set on each node.
        for (const auto& [mat, y] : lamps) {
            auto* n = head->make_child<ModelNode>("lamp", lamp_mesh);
            n->set_surface_material(0, mat);
            n->set_cast_shadow(false);
            n->set_position({0.0f, y, 0.15f});
        }
        _heads.push_back(h);
    }
    // Done after the loop, since `_show_light` can light just the heads already in `_heads`.
    light_state = "green";
    _show_light();
}

// `light_t` runs on even without a light. The state follows from the time within the cycle: at 49
// s, 49 - 31 = 18, which is yellow. Materials are written when the colour changes, not at each
// step.
void Traffic::_light_step(double dt) {
    light_t += dt;
    if (!_has_light) return;
    const double c = std::fmod(light_t, CYCLE);
    light_state = c < 16.0 ? "green" : c < 19.0 ? "yellow" : "red";
    if (light_state != _shown) _show_light();
}

void Traffic::_show_light() {
    _shown = light_state;
    for (const Head& h : _heads) {
        h.red->emission_energy = light_state == "red" ? 3.0f : 0.05f;
        h.yellow->emission_energy = light_state == "yellow" ? 3.0f : 0.05f;
        h.green->emission_energy = light_state == "green" ? 3.0f : 0.05f;
    }
}

// These are the nodes' positions at road height, not those of the lamps, which hang about 4.6 m
// higher. Empty without a light.
std::vector<glm::vec3> Traffic::light_heads() const {
    std::vector<glm::vec3> out;
    for (const Head& h : _heads) out.push_back(h.node->position());
    return out;
}

}  // namespace game
