/*
 * Eight road vehicles are put together here from boxes and cylinders and returned as one scene.
 * The shape functions for cars, vans and lorries work out positions from a few overall sizes and
 * write primitives into the named parts of a Build, giving each primitive a material name.
 * build_traffic runs them first, then makes the materials, and last turns each filled part into a
 * mesh under its vehicle's node. Names become material objects only in that last step, so a
 * vehicle's paint must be in the map before its parts are walked.
 */
#include "vehicles.h"

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "game/core/mats.h"
#include "game/props/mesh_build.h"

namespace vehiclegen {
namespace {

using game::MeshBuild;
using Place = MeshBuild::Place;
using engine::render::MaterialRef;

constexpr float PI = 3.14159265358979f;

// A quarter turn about z carries +y to -x, and one about x carries +y to +z, so an upright
// cylinder ends up lying along the named axis.
const glm::quat AXIS_X = glm::angleAxis(PI / 2, glm::vec3(0, 0, 1));  // a cylinder across
const glm::quat AXIS_Z = glm::angleAxis(PI / 2, glm::vec3(1, 0, 0));  // a cylinder along

// The material table and the paint in build_traffic fill this by position, so the order of the
// fields matters.
struct Look {
    const char* hex;
    float roughness, metallic, alpha;
};

// The shared materials; each vehicle adds its own paint.
const std::map<std::string, Look> MATERIALS = {
    {"npcGlass", {"#1b2430", 0.08f, 0.4f, 1.0f}},   {"npcTyre", {"#161616", 0.9f, 0.0f, 1.0f}},
    {"npcRim", {"#a7abb0", 0.35f, 0.8f, 1.0f}},     {"npcTrim", {"#202022", 0.7f, 0.1f, 1.0f}},
    {"npcLampHead", {"#f4f1e4", 0.2f, 0.1f, 1.0f}}, {"npcLampTail", {"#9a1510", 0.3f, 0.0f, 1.0f}},
    {"npcLampSide", {"#d9821c", 0.3f, 0.0f, 1.0f}}, {"npcChrome", {"#c9ccd0", 0.25f, 0.9f, 1.0f}},
    {"npcCargo", {"#d8d6cf", 0.7f, 0.0f, 1.0f}},    {"npcChassis", {"#2a2a2c", 0.8f, 0.2f, 1.0f}},
};

MaterialRef make_mat(const std::string& name, const Look& k) {
    auto m = std::make_shared<engine::render::MaterialDesc>();
    m->name = name;
    m->albedo = game::Mats::parse_color(k.hex).value_or(glm::vec4(0.6f, 0.6f, 0.6f, 1.0f));
    // The alpha comes from the Look and must be set after the colour, which would overwrite it. A
    // hex string that does not parse gives a mid grey.
    m->albedo.a = k.alpha;
    m->roughness = k.roughness;
    m->metallic = k.metallic;
    return m;
}

// One vehicle under construction: parts by name, each its own mesh node.
struct Build {
    std::string name;
    std::deque<std::pair<std::string, MeshBuild>> parts;  // stable references as it grows
    // Finds the part by name or appends an empty one. The shape functions hold several of these
    // references at once, `body` while asking for "glass" and "trim" for instance, so growth must
    // not move the earlier parts. The order of first request becomes the order of the mesh
    // children.
    MeshBuild& part(const std::string& n) {
        for (auto& [k, b] : parts)
            if (k == n) return b;
        parts.emplace_back(n, MeshBuild());
        return parts.back().second;
    }
    std::string paint() const { return "npcPaint_" + name; }
};

Place at(float x, float y, float z) {
    return {{x, y, z}, glm::quat(1, 0, 0, 0)};
}

// The radius is also the height of the hub, which puts the bottom of the tyre on y = 0.
void wheel(Build& b, float x, float z, float r, float width) {
    MeshBuild& w = b.part("wheels");
    w.cylinder(r, r, width, {{x, r, z}, AXIS_X}, "npcTyre", 18);
    // The rim is 2 cm wider than the tyre and moved 1 cm outward, so it stands out on the outer
    // side and ends level with the tyre on the inner one.
    const float out = x > 0 ? 0.01f : -0.01f;
    w.cylinder(r * 0.58f, r * 0.58f, width + 0.02f, {{x + out, r, z}, AXIS_X}, "npcRim", 12);
}

// Head and tail lamps on the front and rear faces, at height y, x from the centre.
void lamps(Build& b, float x, float y, float zf, float zr, float w = 0.3f) {
    MeshBuild& d = b.part("lamps");
    for (float s : {1.0f, -1.0f}) {
        d.box({w, 0.13f, 0.04f}, at(s * x, y, zf), "npcLampHead");
        d.box({w * 0.8f, 0.12f, 0.04f}, at(s * x, y, zr), "npcLampTail");
        d.box({0.04f, 0.07f, 0.14f}, at(s * (x + w / 2 + 0.06f), y, zf - 0.1f), "npcLampSide");
    }
}

// A car of length L, width W, height H: a lower body, a glass house with a painted roof
// and pillars of cabin length lc centred at zc, bumpers, lamps and four wheels.
void car(Build& b, float L, float W, float H, float lc, float zc, float r) {
    const std::string paint = b.paint();
    // Underside, belt line and half length. The sedan, with r = 0.32 and L = 4.6, gets y0 = 0.224,
    // yb = 0.844 and hz = 2.3.
    const float y0 = r * 0.7f, yb = y0 + 0.62f, hz = L / 2;
    MeshBuild& body = b.part("body");
    // The body stops 6 cm short of L / 2 at both ends; the bumpers below reach the full length.
    body.box({W, yb - y0, L - 0.12f}, at(0, (y0 + yb) / 2, 0), paint);
    // The bonnet and boot slope a little: thin painted slabs just above the belt.
    body.box({W - 0.06f, 0.05f, hz + zc - lc / 2 - 0.06f},
             at(0, yb + 0.02f, (hz + zc + lc / 2) / 2 - 0.03f), paint);
    // Underside of the roof slab, which is 7 cm thick with its top at H. The glass ends here, so
    // the two meet without overlapping.
    const float top = H - 0.07f;
    MeshBuild& glass = b.part("glass");
    glass.box({W - 0.2f, top - yb, lc}, at(0, (yb + top) / 2, zc), "npcGlass");
    // Being 0.24 shorter than the cabin, the slab ends at lc / 2 - 0.12 from zc, just where the
    // slanted pillars arrive.
    body.box({W - 0.16f, 0.07f, lc - 0.24f}, at(0, H - 0.035f, zc), paint);
    for (float sx : {1.0f, -1.0f})
        for (float sz : {1.0f, -1.0f}) {
            // Pillars lean in toward the roof: a box between the belt and the roof's edge.
            const float zb = zc + sz * lc / 2, zt = zc + sz * (lc / 2 - 0.12f);
            const glm::vec3 lo(sx * (W / 2 - 0.09f), yb, zb), hi(sx * (W / 2 - 0.09f), H, zt);
            const glm::vec3 mid = (lo + hi) * 0.5f, d = hi - lo;
            // A turn about x by this angle takes +y to the direction of d. At the sedan's front d
            // is 0.606 up and 0.12 back, so the tilt is about -0.196 rad, or 11 degrees toward the
            // rear.
            const float tilt = std::atan2(d.z, d.y);
            body.box({0.07f, glm::length(d), 0.09f},
                     {mid, glm::angleAxis(tilt, glm::vec3(1, 0, 0))}, paint);
        }
    // The middle pillars.
    for (float sx : {1.0f, -1.0f})
        body.box({0.06f, top - yb, 0.08f}, at(sx * (W / 2 - 0.095f), (yb + top) / 2, zc + 0.05f),
                 paint);
    MeshBuild& trim = b.part("trim");
    for (float sz : {1.0f, -1.0f}) {
        trim.box({W + 0.02f, 0.2f, 0.14f}, at(0, y0 + 0.1f, sz * (hz - 0.07f)), "npcTrim");
        trim.box({W + 0.04f, 0.04f, 0.6f * L}, at(0, y0 + 0.33f, 0), "npcTrim");  // rub strip
    }
    trim.box({W * 0.42f, 0.16f, 0.03f}, at(0, yb - 0.16f, hz - 0.05f), "npcTrim");  // grille
    for (float sx : {1.0f, -1.0f})
        trim.box({0.12f, 0.08f, 0.1f}, at(sx * (W / 2 + 0.05f), yb + 0.12f, zc + lc / 2 - 0.15f),
                 paint);  // mirrors
    // The body's faces lie 6 cm inside L / 2 and the lamps' centres 5 cm inside, so a lamp 4 cm
    // deep is rooted in the body and shows 3 cm of itself.
    lamps(b, W / 2 - 0.25f, yb - 0.12f, hz - 0.05f, -hz + 0.05f);
    // A larger wheel moves its axle inward. The sedan's axles come to z = 1.29 and -1.34, a
    // wheelbase of 2.63 m.
    const float zf = hz - 0.85f - r * 0.5f, zr = -hz + 0.8f + r * 0.5f;
    for (float sx : {1.0f, -1.0f})
        for (float z : {zf, zr}) wheel(b, sx * (W / 2 - 0.13f), z, r, 0.22f);
}

// A panel van: a short bonnet, then one tall box with glass only at the front.
void van(Build& b, float L, float W, float H, float r) {
    const std::string paint = b.paint();
    const float y0 = r * 0.75f, hz = L / 2, bonnet = 0.95f, belt = y0 + 0.78f;
    MeshBuild& body = b.part("body");
    body.box({W, belt - y0, bonnet}, at(0, (y0 + belt) / 2, hz - bonnet / 2 - 0.06f), paint);
    // The tall box takes what the bonnet leaves, less 6 cm at each end for the bumpers. For L =
    // 5.3 it is 4.23 long with its centre at -0.475, and so ends at -2.59.
    const float box_l = L - bonnet - 0.12f, zb = hz - 0.06f - bonnet - box_l / 2;
    body.box({W, H - y0, box_l}, at(0, (y0 + H) / 2, zb), paint);
    MeshBuild& glass = b.part("glass");
    // Front face of the tall box. The windscreen, side panes and mirrors are all placed from it.
    const float zf = zb + box_l / 2;
    glass.box({W - 0.12f, 0.72f, 0.05f}, at(0, belt + 0.46f, zf + 0.02f), "npcGlass");
    for (float sx : {1.0f, -1.0f})
        glass.box({0.04f, 0.6f, 0.8f}, at(sx * (W / 2 + 0.01f), belt + 0.4f, zf - 0.5f),
                  "npcGlass");
    MeshBuild& trim = b.part("trim");
    for (float sz : {1.0f, -1.0f})
        trim.box({W + 0.02f, 0.22f, 0.14f}, at(0, y0 + 0.11f, sz * (hz - 0.07f)), "npcTrim");
    trim.box({W * 0.5f, 0.2f, 0.03f}, at(0, belt - 0.22f, hz - 0.05f), "npcTrim");
    trim.box({0.02f, H - y0 - 0.4f, 0.02f}, at(0, (y0 + H) / 2, -hz + 0.05f), "npcTrim");
    for (float sx : {1.0f, -1.0f})
        trim.box({0.14f, 0.2f, 0.06f}, at(sx * (W / 2 + 0.07f), belt + 0.3f, zf - 0.1f), "npcTrim");
    lamps(b, W / 2 - 0.25f, belt - 0.2f, hz - 0.05f, -hz + 0.04f);
    for (float sx : {1.0f, -1.0f})
        for (float z : {hz - 0.9f - r * 0.4f, -hz + 0.9f + r * 0.4f})
            wheel(b, sx * (W / 2 - 0.14f), z, r, 0.24f);
}

// A lorry: a flat-fronted cab over the front axle, a chassis, and behind it a box body
// (`tank` false) or a tank, on a front and two rear axles.
void lorry(Build& b, float L, float W, float H, bool tank) {
    const std::string paint = b.paint();
    // The cab has fixed sizes, so H sets only the height of the load. The cab's roof cap ends at
    // about 3.3 m for both lorries.
    const float r = 0.5f, hz = L / 2, cab_l = 2.1f, cab_y0 = 0.75f, cab_h = 2.2f;
    const float zc = hz - cab_l / 2 - 0.1f;
    MeshBuild& body = b.part("body");
    body.box({W, cab_h, cab_l}, at(0, cab_y0 + cab_h / 2, zc), paint);
    // The cap starts 5 mm below the cab's top, which leaves no gap between the two.
    body.box({W - 0.2f, 0.35f, cab_l - 0.6f}, at(0, cab_y0 + cab_h + 0.17f, zc - 0.2f), paint);
    MeshBuild& glass = b.part("glass");
    glass.box({W - 0.2f, 0.85f, 0.05f}, at(0, cab_y0 + cab_h - 0.6f, zc + cab_l / 2 + 0.02f),
              "npcGlass");
    for (float sx : {1.0f, -1.0f})
        glass.box({0.04f, 0.75f, 0.9f}, at(sx * (W / 2 + 0.01f), cab_y0 + cab_h - 0.6f, zc + 0.3f),
                  "npcGlass");
    MeshBuild& trim = b.part("trim");
    trim.box({W - 0.7f, 0.32f, L - 0.4f}, at(0, 0.85f, -0.1f), "npcChassis");
    trim.box({W + 0.04f, 0.3f, 0.16f}, at(0, cab_y0 + 0.05f, hz - 0.08f), "npcTrim");
    trim.box({W * 0.6f, 0.6f, 0.04f}, at(0, cab_y0 + 0.6f, hz - 0.08f), "npcTrim");  // grille
    for (float sx : {1.0f, -1.0f}) {
        trim.box({0.06f, 0.45f, 0.3f}, at(sx * (W / 2 + 0.12f), cab_y0 + cab_h - 0.6f, zc + 0.9f),
                 "npcTrim");  // mirrors
        trim.box({0.5f, 0.5f, 1.0f}, at(sx * (W / 2 - 0.3f), 0.75f, zc - cab_l / 2 - 0.8f),
                 tank ? "npcChrome" : "npcChassis");  // fuel tanks and boxes
    }
    // The load fills the space from 25 cm behind the cab to 5 cm short of the rear end. At L = 9.6
    // that is z = 2.35 to -4.75, a length of 7.1.
    const float rear0 = zc - cab_l / 2 - 0.25f, rear1 = -hz + 0.05f;
    const float len = rear0 - rear1, zm = (rear0 + rear1) / 2;
    MeshBuild& load = b.part("load");
    if (tank) {
        // The radius is held by both the width and the height above the 1.15 m base. At W = 2.5
        // and H = 3.2 the limits are 1.2 and 1.025, so the height decides and the tank's top is at
        // H.
        const float tr = std::min(W / 2 - 0.05f, (H - 1.15f) / 2);
        load.cylinder(tr, tr, len, {{0, 1.15f + tr, zm}, AXIS_Z}, "npcChrome", 20);
        // The walkway sinks 3 cm into the curved top, so that it does not float, and rises 9 cm
        // above it.
        load.box({0.5f, 0.12f, len * 0.8f}, at(0, 1.15f + 2 * tr + 0.03f, zm), "npcTrim");
        for (float k : {-0.33f, 0.0f, 0.33f})
            load.cylinder(tr + 0.02f, tr + 0.02f, 0.12f, {{0, 1.15f + tr, zm + k * len}, AXIS_Z},
                          paint, 20);
    } else {
        load.box({W, H - 1.1f, len}, at(0, (1.1f + H) / 2, zm), "npcCargo");
        // Both rails are 4 cm larger than the cargo box in width and length, which keeps their
        // sides clear of its walls.
        load.box({W + 0.04f, 0.12f, len + 0.04f}, at(0, H - 0.06f, zm), paint);  // the top rail
        load.box({W + 0.04f, 0.16f, len + 0.04f}, at(0, 1.18f, zm), paint);      // the floor rail
        trim.box({0.03f, H - 1.3f, 0.02f}, at(0, (1.2f + H) / 2, rear1 - 0.01f), "npcTrim");
    }
    lamps(b, W / 2 - 0.3f, cab_y0 + 0.15f, hz - 0.02f, rear1 - 0.02f, 0.34f);
    // One front axle under the cab and two at the rear. The rear pair is 1.3 m apart, leaving 0.3
    // m between tyres of radius 0.5.
    for (float sx : {1.0f, -1.0f})
        for (float z : {hz - 1.3f, -hz + 2.9f, -hz + 1.6f})
            wheel(b, sx * (W / 2 - 0.25f), z, r, 0.4f);
}

}  // namespace

engine::assets::ModelAsset build_traffic() {
    std::vector<Build> list;
    // The reference lasts only until the next add, which may move the whole list. Each one is
    // therefore used up within its own statement.
    auto add = [&](const char* name) -> Build& {
        list.push_back({name, {}});
        return list.back();
    };
    car(add("sedan"), 4.6f, 1.8f, 1.45f, 2.25f, -0.15f, 0.32f);
    car(add("hatch"), 3.9f, 1.72f, 1.5f, 2.0f, -0.45f, 0.31f);
    car(add("estate"), 4.75f, 1.82f, 1.5f, 2.75f, -0.55f, 0.32f);
    car(add("suv"), 4.6f, 1.9f, 1.78f, 2.6f, -0.45f, 0.38f);
    van(add("van"), 5.3f, 2.0f, 2.3f, 0.36f);
    van(add("minibus"), 6.0f, 2.05f, 2.55f, 0.38f);
    lorry(add("lorry_box"), 9.6f, 2.5f, 3.5f, false);
    lorry(add("lorry_tank"), 8.8f, 2.5f, 3.2f, true);

    std::map<std::string, MaterialRef> mats;
    for (const auto& [name, look] : MATERIALS) mats[name] = make_mat(name, look);
    const char* const PAINT[] = {"#c9c9c9", "#2b2b2b", "#8a1c1c", "#1d3f73",
                                 "#e8e8e2", "#3d5a3a", "#6b5a3e", "#9aa3ab"};
    engine::assets::ModelAsset a;
    a.name = "traffic";
    const int root = a.add_node("traffic");
    for (size_t i = 0; i < list.size(); ++i) {
        Build& b = list[i];
        // This must come before the surfaces below look up their materials. The palette follows
        // the order of the add calls and would repeat after eight vehicles.
        mats[b.paint()] = make_mat(b.paint(), {PAINT[i % 8], 0.45f, 0.3f, 1.0f});
        // Side by side in the file, 4 m apart; the game centres each copy itself.
        engine::anim::BonePose pose;
        pose.position = {float(i) * 4.0f, 0.0f, 0.0f};
        const int node = a.add_node(b.name, root, pose);
        for (auto& [part, build] : b.parts) {
            if (build.empty()) continue;
            engine::render::MeshData mesh = build.take(b.name + "_" + part);
            // Names used by the shape functions must be in MATERIALS or be the vehicle's paint, as
            // the lookup makes an empty reference for any other name.
            for (auto& s : mesh.surfaces) s.material = mats[s.material_name];
            // The node is called just "body" or "wheels", the same under every vehicle; the mesh
            // carries the full name, such as "sedan_body".
            const int child = a.add_node(part, node);
            a.set_node_mesh(child, a.add_mesh(std::move(mesh)));
        }
    }
    return a;
}

}  // namespace vehiclegen
