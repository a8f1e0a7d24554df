/*
 * Places the prologue's hazards and cones as nodes and, on each drive step, turns the truck's
 * place on the road into kicks, splashes, damage and flying cones. `setup` copies the records,
 * builds the nodes and keeps the road pointer, without which `update` does nothing. `update` tests
 * hazards in road coordinates (arc length and offset) and cones in the truck's own axes, then
 * moves struck cones last, so a cone starts to fly in the very step that hits it. Effects go
 * straight into the truck's `DriveState` or out through the hooks.
 */
#include "game/prologue/road_hazards.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "game/core/mats.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/road.h"
#include "game/props/mesh_build.h"

namespace game {
namespace {

using engine::json;
using engine::assets::ModelNode;
using engine::render::MaterialDesc;
using engine::render::MaterialRef;

MaterialRef mat(const glm::vec3& c, float roughness, float metallic = 0.0f, float alpha = 1.0f) {
    auto m = std::make_shared<MaterialDesc>();
    m->name = "hazard";
    m->albedo = glm::vec4(c, alpha);
    m->roughness = roughness;
    m->metallic = metallic;
    if (alpha < 1.0f) m->transparency = engine::render::Transparency::alpha_blend;
    return m;
}

ModelNode* mesh_node(engine::Node3D& parent, const std::string& name, MeshBuild& b,
                     const MaterialRef& m) {
    auto mesh = std::make_shared<engine::render::MeshData>(b.take(name));
    for (auto& s : mesh->surfaces) s.material = m;
    auto* n = parent.make_child<ModelNode>(name, mesh);
    n->set_cast_shadow(false);
    return n;
}

}  // namespace

RoadHazards::RoadHazards(engine::Rng& rng, HazardHooks hooks)
    : engine::Node3D("Hazards"), _rng(rng), _hooks(std::move(hooks)) {}

void RoadHazards::setup(const Road& road, const PrologueData& data) {
    _road = &road;
    hazards = data.hazards;
    const float PI = engine::pi<float>;
    for (const HazardRecord& h : hazards) {
        const glm::vec3 p = road.point(h.s, h.d);
        const float heading = road.yaw_at(h.s);
        MeshBuild b;
        ModelNode* n = nullptr;
        if (h.kind == "puddle") {
            b.cylinder(1.0f, 1.0f, 0.01f, {}, "puddle", 20);
            n = mesh_node(*this, "puddle", b, mat({0.16f, 0.19f, 0.22f}, 0.05f, 0.3f, 0.85f));
            // The unit disc becomes an ellipse, longer along the road: r = 1 gives 2.2 across and
            // 3.2 along. The turn by `heading` lines its long axis up with the road.
            n->set_scale({1.1f * h.r, 1.0f, 1.6f * h.r});
            n->set_position(p + glm::vec3(0, 0.018f, 0));
            n->set_rotation(glm::angleAxis(heading, glm::vec3(0, 1, 0)));
        } else if (h.kind == "bump") {
            // Lying across the road: its axis along the road's right.
            b.cylinder(0.28f, 0.28f, h.half,
                       {{0, 0, 0}, glm::angleAxis(PI / 2, glm::vec3(0, 0, 1))}, "bump", 10);
            n = mesh_node(*this, "bump", b, mat({0.88f, 0.7f, 0.13f}, 0.7f));
            // Sunk so that only the crown shows: the radius of 0.28 less 0.17 leaves 0.11 above
            // the road.
            n->set_position(p - glm::vec3(0, 0.17f, 0));
            n->set_rotation(glm::angleAxis(heading, glm::vec3(0, 1, 0)));
        } else if (h.kind == "pothole") {
            b.cylinder(1.1f * h.r, 1.1f * h.r, 0.01f, {}, "pothole", 14);
            n = mesh_node(*this, "pothole", b, mat({0.09f, 0.085f, 0.08f}, 0.95f));
            n->set_position(p + glm::vec3(0, 0.02f, 0));
            // Each pothole takes a draw from the shared generator, so adding or removing one
            // shifts the random values drawn after it.
            n->set_rotation(glm::angleAxis(float(_rng.range(0.0, 2.0 * PI)), glm::vec3(0, 1, 0)));
        }
        // Any other kind has no mesh and acts as a pothole.
    }
    if (data.cones.empty()) return;
    MeshBuild cb;
    cb.cylinder(0.22f, 0.0f, 0.7f, {}, "cone", 10);
    auto cone_mesh = std::make_shared<engine::render::MeshData>(cb.take("cone"));
    const MaterialRef orange =
        mat(glm::vec3(Mats::parse_color("#e0521c").value_or(glm::vec4(1))), 0.6f);
    for (auto& s : cone_mesh->surfaces) s.material = orange;
    for (const glm::vec3& at : data.cones) {
        ConeRecord c;
        c.x = at.x;
        c.z = at.z;
        // The height is the road's at the cone's arc length; the sideways offset plays no part.
        // `y0` keeps it as the floor on which `_fly` bounces the cone.
        c.y = c.y0 = road.height(road.project({at.x, at.z}).s);
        c.node = make_child<ModelNode>("cone", cone_mesh);
        c.node->set_position({c.x, c.y + 0.35f, c.z});
        cones.push_back(c);
    }
}

void RoadHazards::update(double dt, DriveModel& truck, float s, float lat, double now) {
    if (!_road) return;
    _hazards(truck, s, lat, now);
    _cones(truck, s);
    if (cones_moving) _fly(dt);
}

void RoadHazards::_hazards(DriveModel& truck, float s, float lat, double now) {
    DriveState& st = truck.st;
    const float sp = std::abs(st.v);
    const glm::vec3 at(st.pos.x, st.y, st.pos.y);
    for (size_t i = 0; i < hazards.size(); ++i) {
        const HazardRecord& h = hazards[i];
        // This window has to stay wider than the longest reach below. A wheel reaches r + 0.3
        // along the road, so 5 covers radii up to 4.7.
        if (std::abs(h.s - s) > 5.0f) continue;
        // Cooldowns are keyed by index, so `hazards` must keep its order once the truck is
        // driving.
        if (auto it = _cooldown.find(i); it != _cooldown.end() && now < it->second) continue;
        bool hit = false;
        if (h.kind == "bump") {
            // `half` is the full length of the bump's cylinder, hence the division: with half = 6
            // the bump reaches 3 to either side, plus a margin of 0.5.
            hit = std::abs(h.s - s) < 0.6f && std::abs(lat - h.d) < h.half / 2 + 0.5f;
        } else {
            // Each wheel track is tested alone, so the truck can straddle a small hole: centred
            // over r = 0.5, both tracks are 0.86 away and the reach is only 0.6.
            for (float w : {-WHEEL_TRACK, WHEEL_TRACK})
                if (std::abs((lat - w) - h.d) < h.r + 0.1f && std::abs(s - h.s) < h.r + 0.3f)
                    hit = true;
        }
        if (!hit) continue;
        // The cooldown starts on contact, before speed is looked at. Crawling over a bump
        // therefore uses it up and counts as a hit although nothing is felt.
        _cooldown[i] = now + COOLDOWN;
        ++_hits;
        if (h.kind == "puddle") {
            st.wet_t = 0.8f;
            if (sp > 6.0f) {
                const glm::vec3 p = _road->point(h.s, h.d) + glm::vec3(0, 0.2f, 0);
                if (_hooks.splash) _hooks.splash(p, int(std::min(30.0f, 1.2f * sp)));
                if (_hooks.sound) _hooks.sound("splash", p, std::min(1.0, sp / 20.0));
            }
            continue;
        }
        const bool bump = h.kind == "bump";
        // The cut-off at k = 0.25 means a bump is felt from speed 2 and a pothole from 3.5. A bump
        // at speed 8 gives k = 1: a bounce of 1.6 and 0.5 more shake.
        const float k = bump ? sp / 8.0f : sp / 14.0f;
        if (k < 0.25f) continue;
        truck.bounce(1.6f * k);
        st.shake = std::min(1.0f, st.shake + 0.5f * k);
        if (_hooks.sound) _hooks.sound("thud", at, std::min(1.0, 0.6 * k));
        if (truck.on_jolt) truck.on_jolt((bump ? 0.9f : 0.5f) * sp);
        if (bump && sp > 12.0f) {
            // Speed 15 costs (15 - 12) * 0.8 = 2.4. The floor of 1 keeps bumps alone from taking
            // the last of the truck's health.
            st.hp = std::max(1.0f, st.hp - (sp - 12.0f) * 0.8f);
            if (_hooks.say) _hooks.say("prologue.drive.bump");
        }
    }
}

void RoadHazards::_cones(DriveModel& truck, float s) {
    if (cones.empty()) return;
    auto rep = _road->S.find("repair");
    // Cones are tested only within 90 of the road's "repair" station; on a road without that
    // station they can't be knocked over.
    if (rep == _road->S.end() || std::abs(s - rep->second) > 90.0f) return;
    const DriveState& st = truck.st;
    const glm::vec2 f = truck.forward(), l = truck.left();
    const float sp = std::abs(st.v);
    for (ConeRecord& c : cones) {
        if (c.hit) continue;
        const glm::vec2 d = glm::vec2(c.x, c.z) - st.pos;
        if (std::abs(glm::dot(d, f)) >= 3.8f || std::abs(glm::dot(d, l)) >= 1.4f) continue;
        c.hit = true;
        c.t = 0;
        // At speed 10 a cone leaves with 8 along the truck's heading, up to 1.5 of scatter on each
        // ground axis, and 4.5 upward.
        c.vx = f.x * sp * 0.8f + float(_rng.range(-1.5, 1.5));
        c.vz = f.y * sp * 0.8f + float(_rng.range(-1.5, 1.5));
        c.vy = 3.0f + 0.15f * sp;
        cones_moving = true;
        if (_hooks.sound) _hooks.sound("thud", {c.x, c.y, c.z}, 0.4);
        if (!cone_said) {
            cone_said = true;
            if (_hooks.say) _hooks.say("prologue.drive.cone");
        }
    }
}

void RoadHazards::_fly(double dt) {
    bool any = false;
    const float h = float(dt);
    for (ConeRecord& c : cones) {
        // A cone moves for about 3 seconds after the hit and then keeps its last pose for good.
        if (!c.hit || c.t > 3.0f) continue;
        any = true;
        c.t += h;
        c.vy -= 18.0f * h;
        c.x += c.vx * h;
        c.y += c.vy * h;
        c.z += c.vz * h;
        if (c.y < c.y0) {  // a damped bounce
            c.y = c.y0;
            c.vy *= -0.3f;
            c.vx *= 0.7f;
            c.vz *= 0.7f;
        }
        // The spin fades to nothing at t = 2, by which time `rot` has grown to about 8. The tilt
        // stops at 1.57, a quarter turn, so the cone ends up on its side.
        c.rot += h * 8.0f * std::max(0.0f, 1.0f - c.t / 2.0f);
        c.node->set_position({c.x, c.y + 0.35f, c.z});
        c.node->set_rotation(glm::angleAxis(0.7f * c.rot, glm::vec3(0, 1, 0)) *
                             glm::angleAxis(std::min(1.57f, c.rot), glm::vec3(1, 0, 0)));
    }
    // Cleared once a pass finds no cone in flight, which lets `update` skip this loop until the
    // next hit.
    if (!any) cones_moving = false;
}

json RoadHazards::dump() const {
    int hit = 0;
    for (const ConeRecord& c : cones) hit += c.hit ? 1 : 0;
    return {{"hazards", hazards.size()},
            {"hits", _hits},
            {"cones", cones.size()},
            {"cones_hit", hit},
            {"moving", cones_moving}};
}

}  // namespace game
