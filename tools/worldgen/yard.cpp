// The yard: asphalt, sidewalks, lawns with curbs, the playground's fence, lamp posts, trash
// bins, backdrop panel blocks, the parked truck's colliders, the colliders of the yard
// furniture that the game builds at load, the pile of old furniture that it cuts away, and
// the spawn list of the yard's props.
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "fixtures.h"
#include "gen.h"
#include "ground_plan.h"
#include "plan.h"

namespace worldgen {

namespace {

using namespace plan;
constexpr float YX0 = -31.7f, YX1 = 31.7f, YZ0 = -17.9f, YZ1 = 21.8f;  // the yard's walkable box

// Truck box, from the truck's layout: rear at `rear_z`, floor at `floor_y`, 4.3 m long.
constexpr float T_RZ = L::TRUCK.rear_z, T_FY = L::TRUCK.floor_y, T_FZ = T_RZ + 4.3f;
constexpr float T_HW = 2.31f / 2, T_TOP = T_FY + 2.17f, T_BOT = T_FY - 0.17f, T_WALL = 0.04f;
constexpr float CAB_Z1 = -4.62f, RAMP_LEN = 2.3f;

void ground(Gen& g, MeshAcc& a) {
    // One slab of asphalt under the whole scene; its top is y = 0.
    g.solid6(a, vec3(0, -0.25f, -5.0f), vec3(110.0f, 0.5f, 100.0f),
             {"", "", "", "asphalt", "", ""});
    auto patch = [&](float x0, float x1, float z0, float z1, const std::string& mat, float h) {
        a.box(vec3((x0 + x1) / 2, h / 2, (z0 + z1) / 2), vec3(x1 - x0, h, z1 - z0), mat);
    };
    // Sidewalk along the building, the path to the entrance, and the lawns with their curbs.
    patch(L::BLD.x0 - 1.0f, L::BLD.x1 + 1.0f, L::BLD.z1, L::BLD.z1 + groundplan::SIDEWALK_W, "path",
          groundplan::SIDEWALK_TOP);
    for (const groundplan::Patch& l : groundplan::LAWNS) {
        patch(l.x0, l.x1, l.z0, l.z1, "lawn", groundplan::LAWN_TOP);
        const float c = groundplan::CURB_W, ch = groundplan::CURB_TOP;
        for (float z : {l.z0 - c / 2, l.z1 + c / 2})
            patch(l.x0 - c, l.x1 + c, z - c / 2, z + c / 2, "kerb", ch);
        for (float x : {l.x0 - c / 2, l.x1 + c / 2})
            patch(x - c / 2, x + c / 2, l.z0, l.z1, "kerb", ch);
    }
    for (const groundplan::Patch& p : groundplan::PATHS)
        patch(p.x0, p.x1, p.z0, p.z1, "path", groundplan::PATH_TOP);
    // Parking marks.
    for (int i = 0; i < 6; ++i)
        patch(6.0f + 2.6f * i, 6.1f + 2.6f * i, -12.0f, -7.0f, "white", 0.004f);
}

// The land round the yard, for the views out of the windows and over the roofs: an
// embankment down from the asphalt's edge, then flat lawn into the haze, low enough to stay
// under the prologue's road and fields, and stopping short of its river.
void land(Gen& g) {
    using groundplan::SLAB;
    constexpr float X0 = SLAB.x0, X1 = SLAB.x1, Z0 = SLAB.z0, Z1 = SLAB.z1;
    constexpr float W = groundplan::BANK_W, Y = groundplan::LAND_Y, FAR = 1500.0f, SOUTH = 600.0f;
    MeshAcc& bank = g.coarse("yard_bank");
    const vec3 in[4] = {{X0, 0, Z0}, {X1, 0, Z0}, {X1, 0, Z1}, {X0, 0, Z1}};
    const vec3 out[4] = {
        {X0 - W, Y, Z0 - W}, {X1 + W, Y, Z0 - W}, {X1 + W, Y, Z1 + W}, {X0 - W, Y, Z1 + W}};
    for (int i = 0; i < 4; ++i)
        bank.patch(in[i], in[(i + 1) % 4], out[(i + 1) % 4], out[i], "lawn");
    MeshAcc& flat = g.coarse("yard_land");
    auto rect = [&](float x0, float x1, float z0, float z1) {
        flat.patch({x0, Y, z0}, {x1, Y, z0}, {x1, Y, z1}, {x0, Y, z1}, "lawn");
    };
    rect(-FAR, FAR, -FAR, Z0 - W);
    rect(-FAR, FAR, Z1 + W, SOUTH);
    rect(-FAR, X0 - W, Z0 - W, Z1 + W);
    rect(X1 + W, FAR, Z0 - W, Z1 + W);
}

void fence(Gen& g, MeshAcc& a, float x0, float z0, float x1, float z1) {
    const float h = 0.8f;
    const vec3 p0(x0, 0, z0), p1(x1, 0, z1);
    const float len = glm::length(p1 - p0);
    const int posts = std::max(2, int(len / 1.5f) + 1);
    for (int i = 0; i < posts; ++i) {
        vec3 p = glm::mix(p0, p1, float(i) / float(posts - 1));
        a.box(p + vec3(0, h / 2, 0), vec3(0.05f, h, 0.05f), "fence");
    }
    for (float y : {0.25f, 0.7f}) a.beam(p0 + vec3(0, y, 0), p1 + vec3(0, y, 0), 0.03f, "fence");
    for (float t = 0.0f; t < len; t += 0.15f) {
        vec3 p = glm::mix(p0, p1, t / len);
        a.box(p + vec3(0, 0.47f, 0), vec3(0.015f, 0.45f, 0.015f), "fence");
    }
    const vec3 c = (p0 + p1) * 0.5f;
    const float ry = std::atan2(-(z1 - z0), x1 - x0);
    g.col_box(c + vec3(0, h / 2, 0), vec3(len / 2, h / 2, 0.04f), yaw_q(ry));
    g.obstacle(std::min(x0, x1) - 0.04f, std::min(z0, z1) - 0.04f, std::max(x0, x1) + 0.04f,
               std::max(z0, z1) + 0.04f, h);
}

void lamp_posts(Gen& g, int grp) {
    const vec2 spots[] = {{-8.0f, -15.6f}, {8.0f, -15.6f}, {-16.0f, 4.0f},
                          {16.0f, 4.0f},   {-6.0f, 17.0f}, {6.0f, 17.0f}};
    json lamps = json::array();
    int i = 0;
    for (vec2 s : spots) {
        ++i;
        const std::string name = "yard_lamp_" + std::to_string(i);
        MeshAcc m;
        m.cylinder(vec3(0), 0.12f, 0.12f, 0.5f, 10, "concreteDark");
        m.cylinder(vec3(0, 0.5f, 0), 0.07f, 0.05f, 4.7f, 10, "lampPost");
        m.beam(vec3(0, 5.0f, 0), vec3(0, 5.2f, 0.9f), 0.05f, "lampPost");
        m.box(vec3(0, 5.12f, 1.0f), vec3(0.3f, 0.1f, 0.5f), "lampPost");
        const float face =
            s.y < 0 ? 0.0f : engine::pi<float>;  // the heads lean toward the middle of the yard
        int n = g.mesh_node(name, grp, vec3(s.x, 0, s.y), yaw_q(face), m);
        MeshAcc bulb;
        bulb.box(vec3(0), vec3(0.22f, 0.03f, 0.38f), "bulbOff");
        g.mesh_node(name + "_bulb", n, vec3(0, 5.06f, 1.0f), QID, bulb);
        const vec3 head = vec3(s.x, 5.0f, s.y) + yaw_q(face) * vec3(0, 0, 1.0f);
        lamps.push_back({{"lamp", g.lamp(head, "#ffcf8a", 16.0f, 12.0f, false, {name + "_bulb"},
                                         0.0f, {.radius = 0.3f, .upward = 0.3f})}});
        g.col_box(vec3(s.x, 2.6f, s.y), vec3(0.12f, 2.6f, 0.12f));
        g.obstacle(s.x - 0.12f, s.y - 0.12f, s.x + 0.12f, s.y + 0.12f, 5.2f);
    }
    g.world_keys["streetLamps"] = {{"on", false}, {"lamps", lamps}};
    g.world_keys["lampSwitch"] = "fx3";
    g.world_keys["doneButton"] = "fx71";
}

// Panel blocks around the yard: shells with rows of windows, never entered. The walls are
// fine, for the light baked at their feet; the panes are plain, one face each.
void backdrop(Gen& g, MeshAcc& a) {
    struct Block {
        float x0, x1, z0, z1;
        int storeys;
        std::string mat;
        bool face_x;  // windows on the x faces (blocks standing east and west)
    };
    const Block blocks[] = {{36.0f, 48.0f, -32.0f, 24.0f, 9, "panelBlock", true},
                            {-48.0f, -36.0f, -26.0f, 18.0f, 5, "panelBlockB", true},
                            {-28.0f, 28.0f, 27.0f, 39.0f, 9, "panelBlockB", false},
                            {-40.0f, -20.0f, -46.0f, -36.0f, 12, "panelBlock", false}};
    MeshAcc& panes = g.coarse("yard_backdrop_windows");
    int k = 0;
    for (const Block& b : blocks) {
        const float h = b.storeys * L::FLOOR_H;
        g.solid6(a, vec3((b.x0 + b.x1) / 2, h / 2, (b.z0 + b.z1) / 2),
                 vec3(b.x1 - b.x0, h, b.z1 - b.z0), {b.mat, b.mat, b.mat, "roof", b.mat, b.mat});
        for (int s = 0; s < b.storeys; ++s) {
            const float y = s * L::FLOOR_H + 0.9f;
            if (b.face_x) {
                const float x = b.x0 > 0 ? b.x0 - 0.02f : b.x1 + 0.02f;
                const vec3 out(b.x0 > 0 ? -1.0f : 1.0f, 0, 0);
                for (float z = b.z0 + 1.5f; z < b.z1 - 1.5f; z += 3.0f, ++k)
                    panes.pane(vec3(x, y + 0.7f, z), out, 1.4f, 1.4f,
                               k % 7 == 0 ? "windowLit" : "windowDark");
            } else {
                const float z = b.z0 > 0 ? b.z0 - 0.02f : b.z1 + 0.02f;
                const vec3 out(0, 0, b.z0 > 0 ? -1.0f : 1.0f);
                for (float x = b.x0 + 1.5f; x < b.x1 - 1.5f; x += 3.0f, ++k)
                    panes.pane(vec3(x, y + 0.7f, z), out, 1.4f, 1.4f,
                               k % 7 == 0 ? "windowLit" : "windowDark");
            }
            const float sy = s * L::FLOOR_H;
            if (b.face_x)
                a.box(vec3(b.x0 > 0 ? b.x0 - 0.005f : b.x1 + 0.005f, sy, (b.z0 + b.z1) / 2),
                      vec3(0.02f, 0.06f, b.z1 - b.z0), "panelSeam");
            else
                a.box(vec3((b.x0 + b.x1) / 2, sy, b.z0 > 0 ? b.z0 - 0.005f : b.z1 + 0.005f),
                      vec3(b.x1 - b.x0, 0.06f, 0.02f), "panelSeam");
        }
        g.obstacle(b.x0, b.z0, b.x1, b.z1, h);
    }
}

// The drivable truck of the prologue carries these same shapes in its bed, and finds them by
// their handles: a block of nine of their own, of which the last is kept free.
constexpr int TRUCK_HANDLE0 = 349, TRUCK_HANDLES = 9;

void truck_colliders(Gen& g) {
    const float cx = L::TRUCK.x;
    const int resume = g.handles_from(TRUCK_HANDLE0);
    // Bed floor, side walls, front wall and roof of the cargo box; chassis and cab below and ahead.
    g.col_box(vec3(cx, (T_BOT + T_FY) / 2, (T_RZ + T_FZ) / 2),
              vec3(T_HW, (T_FY - T_BOT) / 2, (T_FZ - T_RZ) / 2));
    for (float s : {-1.0f, 1.0f})
        g.col_box(vec3(cx + s * (T_HW - T_WALL / 2), (T_FY + T_TOP) / 2, (T_RZ + T_FZ) / 2),
                  vec3(T_WALL / 2, (T_TOP - T_FY) / 2, (T_FZ - T_RZ) / 2));
    g.col_box(vec3(cx, (T_FY + T_TOP) / 2, T_FZ - T_WALL / 2),
              vec3(T_HW, (T_TOP - T_FY) / 2, T_WALL / 2));
    g.col_box(vec3(cx, T_TOP - T_WALL / 2, (T_RZ + T_FZ) / 2),
              vec3(T_HW, T_WALL / 2, (T_FZ - T_RZ) / 2));
    g.col_box(vec3(cx, T_BOT / 2 + 0.1f, (T_RZ + 0.3f + CAB_Z1) / 2),
              vec3(1.0f, T_BOT / 2 - 0.1f, (CAB_Z1 - T_RZ - 0.3f) / 2));
    g.col_box(vec3(cx, 1.45f, (T_FZ + 0.03f + CAB_Z1) / 2),
              vec3(1.1f, 1.05f, (CAB_Z1 - T_FZ - 0.03f) / 2));
    // The loading ramp from the ground up to the bed's rear edge.
    const float ang = std::atan2(T_FY, RAMP_LEN),
                len = std::sqrt(RAMP_LEN * RAMP_LEN + T_FY * T_FY), th = 0.06f;
    const quat q = glm::angleAxis(-ang, vec3(1, 0, 0));
    const vec3 mid(cx, T_FY / 2, T_RZ - RAMP_LEN / 2);
    g.col_box(mid - q * vec3(0, th / 2, 0), vec3(0.75f, th / 2, len / 2), q);
    for (int h = TRUCK_HANDLE0; h < TRUCK_HANDLE0 + TRUCK_HANDLES; ++h) g.reserve_handle(h);
    g.handles_from(resume);
    g.obstacle(cx - T_HW, T_RZ, cx + T_HW, CAB_Z1, T_TOP);
}

// Colliders for the yard furniture that the game builds from simple shapes at load (benches,
// slide, swing, rocket), which carries none of its own.
void furniture_colliders(Gen& g) {
    auto piece = [&](const vec3& gpos, float gry, const vec3& p, const vec3& size,
                     const quat& rot) {
        const quat gq = yaw_q(gry);
        g.col_box(gpos + gq * p, size * 0.5f, gq * rot);
    };
    const struct {
        float x, z, ry;
    } benches[] = {{-3.2f, -16.6f, 0},
                   {3.6f, -16.6f, 0},
                   {-12.0f, 1.5f, engine::pi<float> / 2},
                   {-12.0f, 8.5f, engine::pi<float> / 2},
                   {-20.0f, 13.2f, engine::pi<float>},
                   {8.0f, 6.0f, -engine::pi<float> / 2}};
    for (auto b : benches) {
        const vec3 gp(b.x, 0, b.z);
        piece(gp, b.ry, vec3(0, 0.245f, -0.03f), vec3(1.9f, 0.49f, 0.5f), QID);
        piece(gp, b.ry, vec3(0, 0.72f, -0.26f), vec3(1.9f, 0.24f, 0.04f), euler_xyz(-0.15f, 0, 0));
        const quat gq = yaw_q(b.ry);
        vec3 c0 = gp + gq * vec3(-0.95f, 0, -0.3f), c1 = gp + gq * vec3(0.95f, 0, 0.25f);
        g.obstacle(std::min(c0.x, c1.x), std::min(c0.z, c1.z), std::max(c0.x, c1.x),
                   std::max(c0.z, c1.z), 0.85f);
    }
    const vec3 slide(-17.0f, 0, 1.5f);
    piece(slide, 0, vec3(0, 1.5f, 0), vec3(1.0f, 0.08f, 1.0f), QID);
    piece(slide, 0, vec3(0, 0.8f, 1.55f), vec3(0.6f, 0.05f, 2.4f), euler_xyz(0.62f, 0, 0));
    for (float sx : {-0.45f, 0.45f})
        for (float sz : {-0.45f, 0.45f})
            piece(slide, 0, vec3(sx, 0.75f, sz), vec3(0.06f, 1.5f, 0.06f), QID);
    for (int i = 0; i < 6; ++i)
        piece(slide, 0, vec3(0, 0.2f + 0.25f * i, -0.75f), vec3(0.6f, 0.04f, 0.06f), QID);
    g.obstacle(-17.5f, 0.7f, -16.5f, 2.65f + 1.0f, 1.6f);
    const vec3 swing(-22.0f, 0, 7.0f);
    for (float sx : {-1.2f, 1.2f}) {
        piece(swing, 0, vec3(sx, 1.2f, -0.5f), vec3(0.07f, 2.4f, 0.07f), euler_xyz(0.2f, 0, 0));
        piece(swing, 0, vec3(sx, 1.2f, 0.5f), vec3(0.07f, 2.4f, 0.07f), euler_xyz(-0.2f, 0, 0));
    }
    piece(swing, 0, vec3(0, 2.35f, 0), vec3(2.5f, 0.08f, 0.08f), QID);
    for (float s : {-0.5f, 0.5f}) piece(swing, 0, vec3(s, 0.55f, 0), vec3(0.5f, 0.05f, 0.25f), QID);
    g.obstacle(-23.3f, 6.2f, -20.7f, 7.8f, 2.4f);
    const vec3 rocket(-21.0f, 0, -0.5f);
    for (int i = 0; i < 6; ++i) {
        const float a = 2 * engine::pi<float> * i / 6;
        piece(rocket, 0, vec3(0.55f * std::cos(a), 2.1f, 0.55f * std::sin(a)),
              vec3(0.04f, 4.2f, 0.04f), euler_xyz(0.1f * std::sin(a), 0, -0.1f * std::cos(a)));
    }
    for (int i = 0; i < 3; ++i) {
        const float a = 2 * engine::pi<float> * i / 3;
        piece(rocket, 0, vec3(0.9f * std::cos(a), 0.45f, 0.9f * std::sin(a)),
              vec3(0.05f, 0.9f, 0.6f), euler_xyz(0, -a, 0));
    }
    g.obstacle(-22.2f, -1.7f, -19.8f, 0.7f, 5.3f);
}

// Old furniture dumped in the middle of the yard, which the game clears away at load.
void pile(Gen& g, int grp) {
    MeshAcc m;
    const char* mats[] = {"wood",    "concreteDark", "playBlue",  "playYellow",
                          "playRed", "rail",         "ropeMetal", "woodDark"};
    for (int i = 0; i < 8; ++i) {
        const float x = -0.9f + 0.25f * i, z = 0.2f + 0.15f * float(i % 3);
        m.box(vec3(x, 0.15f + 0.1f * float(i % 2), z), vec3(0.4f, 0.25f, 0.3f), mats[i],
              yaw_q(0.3f * float(i)));
    }
    g.mesh_node("yard_pile", grp, vec3(0), QID, m);
}

// The dump by the trash bins: an old torn sofa and a broken chair.
void dump(Gen& g, MeshAcc& a) {
    const vec3 c(-11.5f, 0, -12.8f);
    const quat q = yaw_q(0.25f);
    auto part = [&](const vec3& p, const vec3& s, const std::string& mat) {
        a.box(c + q * p, s, mat, q);
    };
    part(vec3(0, 0.22f, 0), vec3(1.8f, 0.3f, 0.8f), "fabric");
    part(vec3(0, 0.6f, -0.32f), vec3(1.8f, 0.5f, 0.16f), "fabricTorn1");
    part(vec3(-0.82f, 0.5f, 0), vec3(0.16f, 0.3f, 0.8f), "fabricTorn2");
    part(vec3(0.82f, 0.5f, 0), vec3(0.16f, 0.3f, 0.8f), "fabricTorn3");
    part(vec3(0.3f, 0.38f, 0.05f), vec3(0.5f, 0.03f, 0.4f), "stuffing");
    g.col_box(c + q * vec3(0, 0.42f, -0.05f), vec3(0.9f, 0.42f, 0.42f), q);
    g.obstacle(c.x - 1.0f, c.z - 0.65f, c.x + 1.0f, c.z + 0.65f, 0.85f);
    g.solid(a, vec3(-9.4f, 0.05f, -14.6f), vec3(3.6f, 0.1f, 1.6f), "concreteDark");
}

void prop(Gen& g, const std::string& id, const vec3& pos, float yaw = 0.0f) {
    const quat q = yaw_q(yaw);
    g.spawned.push_back({{"id", id},
                         {"pos", {{"x", pos.x}, {"y", pos.y}, {"z", pos.z}}},
                         {"q", {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}}});
}

void spawn_list(Gen& g) {
    const float Y = L::APT_Y;
    // Boxes the truck does not bring, and the small things set out beside it.
    prop(g, "box_ward2", vec3(-1.7f, 0.25f, -12.9f));
    prop(g, "box_bath", vec3(1.7f, 0.2f, -12.7f), 0.3f);
    prop(g, "radio", vec3(3.2f, 0.13f, -12.9f), 0.4f);
    prop(g, "teddy", vec3(3.6f, 0.22f, -12.4f), -0.6f);
    prop(g, "duck", vec3(3.0f, 0.07f, -13.7f));
    prop(g, "microwave", vec3(-3.1f, 0.16f, -12.6f));
    prop(g, "guitar", vec3(-3.3f, 0.08f, -13.8f), 1.2f);
    prop(g, "mug", vec3(-2.7f, 0.07f, -13.9f));
    prop(g, "fish", vec3(-6.8f, 0.06f, -13.2f), 0.5f);
    // In the flat: paint and roller, the water bucket, the extinguisher, a kitchen table with
    // its stool and chair and an apple, a box of nails, and the client's four beers.
    prop(g, "bucket_ok", vec3(7.1f, Y + 0.2f, -24.3f));
    prop(g, "bucket_wrong", vec3(7.6f, Y + 0.2f, -24.35f));
    prop(g, "roller", vec3(8.2f, Y + 0.06f, -24.3f), 0.2f);
    prop(g, "bucket", vec3(3.1f, Y + 0.18f, -26.0f));
    prop(g, "extinguisher", vec3(5.75f, Y + 0.3f, -24.5f));
    prop(g, "ktable", vec3(10.4f, Y + 0.4f, -27.1f));
    prop(g, "stool", vec3(10.4f, Y + 0.24f, -26.3f));
    prop(g, "chair", vec3(11.3f, Y + 0.47f, -27.1f), -engine::pi<float> / 2);
    prop(g, "apple", vec3(10.3f, Y + 0.83f, -27.1f));
    prop(g, "nailbox", vec3(8.8f, Y + 0.07f, -24.4f));
    for (int i = 0; i < 4; ++i) prop(g, "beer", vec3(8.98f + 0.12f * i, Y + 0.2f, -29.38f));
    // The prologue's factory cargo, waiting beside its loading place: exactly the yard truck's
    // bed and ground rows, which arrive at the yard in their stead. Five rows of three, from
    // 5 m right of the truck, clear of its doors and of the player's spawn behind them.
    const auto& f = L::FACTORY;
    const char* cargo[] = {"sofa",         "carpet",         "table",
                           "tv",           "box_hall1",      "box_hall2",
                           "box_kitchen1", "books",          "box_ward1",
                           "box_kitchen2", "vase",           "flower",
                           "lamp",         "painting_bears", "painting_herring"};
    const float heights[] = {0.44f, 0.17f, 0.26f, 0.37f, 0.24f, 0.2f,  0.22f, 0.14f,
                             0.27f, 0.24f, 0.25f, 0.44f, 0.78f, 0.34f, 0.29f};
    for (int i = 0; i < 15; ++i) {
        const float x = f.truck.x + 5.0f + 1.6f * float(i % 3),
                    z = f.truck.z - 8.0f + 1.8f * float(i / 3);
        prop(g, cargo[i], vec3(x, heights[i] + 0.02f, z));
    }
}

}  // namespace

void build_yard(Gen& g) {
    const int yard = g.group("yard");
    MeshAcc& a = g.acc(yard);
    ground(g, a);
    land(g);
    build_surroundings(g);
    // The playground's fence, with a gate on the path.
    fence(g, a, -30.5f, -4.0f, -24.0f, -4.0f);
    fence(g, a, -22.0f, -4.0f, -14.0f, -4.0f);
    fence(g, a, -14.0f, -4.0f, -14.0f, 3.8f);
    lamp_posts(g, yard);
    backdrop(g, a);
    truck_colliders(g);
    furniture_colliders(g);
    pile(g, yard);
    dump(g, a);
    fx::trash_bin(g, "fx4", vec3(-9.9f, 0.1f, -14.6f), 0.0f, 3);
    fx::trash_bin(g, "fx5", vec3(-8.6f, 0.1f, -14.6f), 0.0f, 3);
    spawn_list(g);
    // A marker the editor left at the player's spawn: hidden by the loader.
    MeshAcc marker;
    marker.cylinder(vec3(0), 0.3f, 0.0f, 0.4f, 8, "redPlastic");
    g.mesh_node("editor_spawn_marker", yard, vec3(L::SPAWN.x, L::SPAWN.y, L::SPAWN.z), QID, marker);
    g.hidden.push_back("editor_spawn_marker");
    (void)YX0;
    (void)YX1;
    (void)YZ0;
    (void)YZ1;
}

}  // namespace worldgen
