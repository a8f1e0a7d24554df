// The lift: a cabin on a kinematic body that rides the shaft, its sliding door, its lamp and
// nine floor buttons, and per floor a landing door with its call button.
#include <string>

#include "engine/core/math.h"
#include "fixtures.h"
#include "gen.h"
#include "plan.h"

namespace worldgen {

namespace {
using namespace plan;
constexpr auto E = L::ELEV;
}  // namespace

void build_elevator(Gen& g) {
    const float W = (E.x1 - E.x0) - 0.06f, D = CAB_DEPTH, H = 2.3f, t = 0.03f;
    const vec3 cab0(CAB_X, L::floor_y(1), CAB_Z);
    const int cabin = g.node("elev_cabin", -1, cab0);
    MeshAcc shell;
    const float side = (W - CAB_DOOR_W) / 2;
    shell.box6(vec3(0, -0.05f, 0), vec3(W, 0.1f, D),
               {"steel", "steel", "steel", "rubber", "steel", "steel"});
    // The ceiling panel is painted: bare steel overhead, with nothing to mirror in a closed
    // cabin, would read as a black hole over the door.
    shell.box6(vec3(0, H + 0.04f, 0), vec3(W, 0.08f, D),
               {"steel", "steel", "ceiling", "steel", "steel", "steel"});
    shell.box6(vec3(0, H / 2, -D / 2 + t / 2), vec3(W, H, t),
               {"steel", "steel", "steel", "steel", "steel", "liftWall"});
    shell.box6(vec3(-W / 2 + t / 2, H / 2, 0), vec3(t, H, D),
               {"steel", "liftWall", "steel", "steel", "steel", "steel"});
    shell.box6(vec3(W / 2 - t / 2, H / 2, 0), vec3(t, H, D),
               {"liftWall", "steel", "steel", "steel", "steel", "steel"});
    for (float s : {-1.0f, 1.0f})
        shell.box(vec3(s * (W / 2 - side / 2), H / 2, D / 2 - t / 2), vec3(side, H, t), "liftWall");
    shell.box(vec3(0, (E.door_h + H) / 2, D / 2 - t / 2), vec3(CAB_DOOR_W, H - E.door_h, t),
              "liftWall");
    shell.beam(vec3(-W / 2 + 0.05f, 0.95f, -D / 2 + 0.4f),
               vec3(-W / 2 + 0.05f, 0.95f, D / 2 - 0.4f), 0.03f, "chrome");
    g.mesh_node("elev_cabin_shell", cabin, vec3(0), QID, shell);
    // Its colliders ride the body "elev_cabin", whose rest pose is the cabin's.
    auto cab_col = [&](const vec3& c, const vec3& half) {
        g.col_box(cab0 + c, half, QID, {}, "elev_cabin", cab0);
    };
    cab_col(vec3(0, -0.05f, 0), vec3(W / 2, 0.05f, D / 2));
    cab_col(vec3(0, H + 0.04f, 0), vec3(W / 2, 0.04f, D / 2));
    cab_col(vec3(0, H / 2, -D / 2 + t / 2), vec3(W / 2, H / 2, t / 2));
    cab_col(vec3(-W / 2 + t / 2, H / 2, 0), vec3(t / 2, H / 2, D / 2));
    cab_col(vec3(W / 2 - t / 2, H / 2, 0), vec3(t / 2, H / 2, D / 2));
    for (float s : {-1.0f, 1.0f})
        cab_col(vec3(s * (W / 2 - side / 2), H / 2, D / 2 - t / 2), vec3(side / 2, H / 2, t / 2));
    // The sliding door, just inside the cabin's front.
    const vec3 door_local(0, 0, D / 2 - 0.05f);
    MeshAcc door;
    door.box(vec3(0, E.door_h / 2, 0), vec3(CAB_DOOR_W, E.door_h, 0.02f), "liftDoor");
    g.mesh_node("elev_cabin_door", cabin, door_local, QID, door);
    g.col_box(cab0 + door_local + vec3(0, E.door_h / 2, 0),
              vec3(CAB_DOOR_W / 2, E.door_h / 2, 0.015f), QID, {}, "elev_cabin_door",
              cab0 + door_local);
    // Cabin light.
    MeshAcc bulb;
    bulb.box(vec3(0), vec3(0.5f, 0.03f, 0.25f), "bulbOn");
    g.mesh_node("elev_bulb", cabin, vec3(0, H - 0.02f, 0), QID, bulb);
    const int lamp = g.lamp(cab0 + vec3(0, 2.1f, 0), "#f4f0ff", 2.0f, 3.5f, true, {"elev_bulb"},
                            0.0f, {.radius = 0.15f, .upward = 0.2f});
    // Floor buttons on the east wall inside, facing west.
    for (int i = 0; i < plan::STOREYS; ++i)
        fx::button(g, "fx" + std::to_string(88 + i), cabin,
                   vec3(W / 2 - t - 0.001f, 0.95f + 0.075f * i, D / 2 - 0.3f),
                   -engine::pi<float> / 2, "brass");
    // Landing doors and call buttons.
    json landing = json::array();
    const float dx = (E.door_x0 + E.door_x1) / 2, dz = L::STAIR.landing.z0 + 0.02f;
    for (int n = 1; n <= plan::STOREYS; ++n) {
        const float y = L::floor_y(n);
        const std::string name = "elev_door_" + std::to_string(n),
                          body = "elev_land_" + std::to_string(n);
        MeshAcc m;
        m.box(vec3(0, E.door_h / 2, 0), vec3(CAB_DOOR_W + 0.04f, E.door_h, 0.03f), "liftDoor");
        m.box(vec3(0.3f, 1.1f, 0.02f), vec3(0.1f, 0.12f, 0.01f), "darkGlass");  // the round window
        g.mesh_node(name, -1, vec3(dx, y, dz), QID, m);
        g.col_box(vec3(dx, y + E.door_h / 2, dz),
                  vec3((CAB_DOOR_W + 0.04f) / 2, E.door_h / 2, 0.02f), QID, {}, body,
                  vec3(dx, y, dz));
        landing.push_back(
            {{"mesh", nref(name)}, {"body", bref(body)}, {"x", dx}, {"y", y}, {"z", dz}});
        fx::button(g, "fx" + std::to_string(79 + n - 1), -1,
                   vec3(E.x0 + 0.08f, y + 1.2f, L::STAIR.landing.z0 + 0.005f), 0.0f,
                   "blackPlastic");
    }
    g.fixture("fx1", "Elevator",
              {{"y", cab0.y},
               {"floor", 1},
               {"target", 1},
               {"state", "open"},
               {"door", 1.0},
               {"timer", 3.5},
               {"cabin", nref("elev_cabin")},
               {"cabinDoor", nref("elev_cabin_door")},
               {"lamp", {{"lamp", lamp}}},
               {"body", bref("elev_cabin")},
               {"doorBody", bref("elev_cabin_door")},
               {"landing", landing}});
}

}  // namespace worldgen
