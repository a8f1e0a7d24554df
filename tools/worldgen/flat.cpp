// Flat 12 on storey 3: floors, partitions with their doors, linings and skirting, the sash
// windows, the balcony, and the fixtures of every room.
#include <string>

#include "engine/core/math.h"
#include "fixtures.h"
#include "gen.h"
#include "plan.h"

namespace worldgen {

namespace {

using namespace plan;
constexpr float Y = L::APT_Y;
constexpr float TOP = L::APT_Y + L::CEIL;
constexpr float HT = PART_T / 2;

const game::Rect& R(int i) {
    return L::ROOMS[size_t(i)].rect;
}  // hall, kitchen, wardrobe, bathroom, entrance, balcony

Hole hole(const Span& s) {
    return {s.a0, s.a1, Y + s.v0, Y + s.v1};
}

// Wallpaper (when `mat` is set) and a skirting board on one face of a room. `side` is the
// direction from the face into the room. The wallpaper is 2 mm thick: the hall's paint layer
// lies 5 mm off the wall (3 mm from its surfaces plus its own lift), so the two never share a
// depth.
void lining(MeshAcc& a, Gen& g, char axis, float face, float side, float a0, float a1,
            std::vector<Hole> holes, const std::string& mat) {
    if (!mat.empty())
        g.wall(a,
               {axis, face + side * 0.001f, 0.002f, a0, a1, Y, TOP, holes, mat, mat, mat, false});
    g.wall(a, {axis, face + side * 0.009f, 0.016f, a0, a1, Y, Y + 0.07f, holes, "skirting",
               "skirting", "skirting", false});
}

void floors(Gen& g, MeshAcc& a) {
    auto floor = [&](const game::Rect& r, const std::string& mat) {
        g.solid6(a, vec3((r.x0 + r.x1) / 2, Y - L::SLAB / 2, (r.z0 + r.z1) / 2),
                 vec3(r.x1 - r.x0, L::SLAB, r.z1 - r.z0),
                 {"slab", "slab", "ceiling", mat, "slab", "slab"});
    };
    floor(R(0), "parquet");
    floor(R(1), "linoleum");
    floor(R(2), "parquet");
    floor(R(3), "tileFloor");
    floor(R(4), "linoleum");
    floor(*L::ROOMS[4].extra, "linoleum");
    // Strips under the walls the rooms leave open.
    floor(
        {L::ROOMS[4].extra->x0, L::ROOMS[4].extra->x1, L::ROOMS[4].extra->z1, L::STAIR.landing.z0},
        "slab");
    floor({R(4).x0, R(4).x1, R(4).z1, L::BLD.z1}, "slab");
}

void partitions(Gen& g, MeshAcc& a) {
    const float z = BACK_ROW_Z;
    // The row of doors at z = -25, in three stretches by the rooms behind it.
    g.wall(a, {'x',
               z,
               PART_T,
               R(3).x0,
               HALL_WEST_X,
               Y,
               TOP,
               {hole(DOOR_BATH)},
               "tileWall",
               "wpEntrance",
               "wallPlaster"});
    g.wall(a, {'x',
               z,
               PART_T,
               HALL_WEST_X,
               KITCHEN_WEST_X,
               Y,
               TOP,
               {hole(DOOR_WARD)},
               "wpWardrobe",
               "wpHall",
               "wallPlaster"});
    g.wall(a, {'x',
               z,
               PART_T,
               KITCHEN_WEST_X,
               L::BLD.x1 - EXT_T,
               Y,
               TOP,
               {hole(DOOR_KITCHEN)},
               "tileKitchen",
               "wpHall",
               "wallPlaster"});
    // x = 6.2: bathroom | wardrobe (with the breakable panel), entrance | hall (the passage).
    g.wall(a, {'z',
               HALL_WEST_X,
               PART_T,
               BACK_IN,
               z - HT,
               Y,
               TOP,
               {hole(WALL_PANEL)},
               "tileWall",
               "wpWardrobe",
               "wallPlaster"});
    g.wall(a, {'z',
               HALL_WEST_X,
               PART_T,
               z + HT,
               FRONT_IN,
               Y,
               TOP,
               {hole(PASSAGE)},
               "wpEntrance",
               "wpHall",
               "wallPlaster"});
    // x = 8.7: wardrobe | kitchen.
    g.wall(a, {'z',
               KITCHEN_WEST_X,
               PART_T,
               BACK_IN,
               z - HT,
               Y,
               TOP,
               {},
               "wpWardrobe",
               "tileKitchen",
               "wallPlaster"});
}

void linings(Gen& g, MeshAcc& a) {
    const float hallW = HALL_WEST_X + HT, kitW = KITCHEN_WEST_X + HT, eastIn = L::BLD.x1 - EXT_T;
    const float backF = BACK_ROW_Z - HT, frontF = BACK_ROW_Z + HT;
    const float wellE = L::ROOMS[3].rect.x0, landE = L::STAIR.landing.x1 + STAIR_T;
    // Hall.
    lining(a, g, 'x', FRONT_IN, -1, hallW, eastIn,
           {hole(HALL_WIN_W), hole(BALCONY_DOOR), hole(HALL_WIN_E)}, "wpHall");
    lining(a, g, 'z', eastIn, -1, frontF, FRONT_IN, {}, "wpHall");
    lining(a, g, 'x', frontF, 1, hallW, eastIn, {hole(DOOR_WARD), hole(DOOR_KITCHEN)}, "");
    lining(a, g, 'z', hallW, 1, frontF, FRONT_IN, {hole(PASSAGE)}, "");
    // Kitchen.
    lining(a, g, 'x', BACK_IN, 1, kitW, eastIn, {hole(KITCHEN_WIN)}, "tileKitchen");
    lining(a, g, 'z', eastIn, -1, BACK_IN, backF, {}, "tileKitchen");
    lining(a, g, 'x', backF, -1, kitW, eastIn, {hole(DOOR_KITCHEN)}, "");
    lining(a, g, 'z', kitW, 1, BACK_IN, backF, {}, "");
    // Wardrobe.
    lining(a, g, 'x', BACK_IN, 1, hallW, KITCHEN_WEST_X - HT, {}, "wpWardrobe");
    lining(a, g, 'x', backF, -1, hallW, KITCHEN_WEST_X - HT, {hole(DOOR_WARD)}, "");
    lining(a, g, 'z', hallW, 1, BACK_IN, backF, {hole(WALL_PANEL)}, "");
    lining(a, g, 'z', KITCHEN_WEST_X - HT, -1, BACK_IN, backF, {}, "");
    // Bathroom: tiles all round.
    lining(a, g, 'x', BACK_IN, 1, wellE, HALL_WEST_X - HT, {}, "tileWall");
    lining(a, g, 'x', backF, -1, wellE, HALL_WEST_X - HT, {hole(DOOR_BATH)}, "");
    lining(a, g, 'z', HALL_WEST_X - HT, -1, BACK_IN, backF, {hole(WALL_PANEL)}, "");
    lining(a, g, 'z', wellE, 1, BACK_IN, backF, {}, "");
    // Entrance.
    lining(a, g, 'x', FRONT_IN, -1, landE, HALL_WEST_X - HT, {}, "wpEntrance");
    lining(a, g, 'z', landE, 1, L::STAIR.landing.z0, FRONT_IN, {hole(FLAT_DOOR)}, "");
    lining(a, g, 'z', HALL_WEST_X - HT, -1, frontF, FRONT_IN, {hole(PASSAGE)}, "");
    lining(a, g, 'x', frontF, 1, wellE, HALL_WEST_X - HT, {hole(DOOR_BATH)}, "");
    lining(a, g, 'z', wellE, 1, frontF, L::ROOMS[4].extra->z1, {}, "");
}

// Architraves round a door in a wall of constant z or x, on both faces.
void architrave(MeshAcc& a, char axis, float c, float t, const Span& s) {
    const float f = 0.07f, d = 0.02f, y1 = Y + s.v1;
    for (float side : {-1.0f, 1.0f}) {
        const float o = c + side * (t / 2 + d / 2);
        if (axis == 'x') {
            a.box(vec3(s.a0 - f / 2, (Y + y1 + f) / 2, o), vec3(f, y1 - Y + f, d), "frame");
            a.box(vec3(s.a1 + f / 2, (Y + y1 + f) / 2, o), vec3(f, y1 - Y + f, d), "frame");
            a.box(vec3((s.a0 + s.a1) / 2, y1 + f / 2, o), vec3(s.a1 - s.a0 + 2 * f, f, d), "frame");
        } else {
            a.box(vec3(o, (Y + y1 + f) / 2, s.a0 - f / 2), vec3(d, y1 - Y + f, f), "frame");
            a.box(vec3(o, (Y + y1 + f) / 2, s.a1 + f / 2), vec3(d, y1 - Y + f, f), "frame");
            a.box(vec3(o, y1 + f / 2, (s.a0 + s.a1) / 2), vec3(d, f, s.a1 - s.a0 + 2 * f), "frame");
        }
    }
}

// Inside frame, sill and radiator of a window in a wall of constant z; `in` points into the room.
void window_trim(MeshAcc& a, const Span& s, float wall_c, float in) {
    const float face = wall_c + in * EXT_T / 2, y0 = Y + s.v0, y1 = Y + s.v1,
                cx = (s.a0 + s.a1) / 2, w = s.a1 - s.a0;
    a.box(vec3(cx, y0 - 0.02f, face + in * 0.1f), vec3(w + 0.2f, 0.04f, 0.2f + EXT_T * 0.5f),
          "sill");
    a.box(vec3(s.a0 - 0.035f, (y0 + y1) / 2, face + in * 0.01f),
          vec3(0.07f, y1 - y0 + 0.07f, 0.02f), "frame");
    a.box(vec3(s.a1 + 0.035f, (y0 + y1) / 2, face + in * 0.01f),
          vec3(0.07f, y1 - y0 + 0.07f, 0.02f), "frame");
    a.box(vec3(cx, y1 + 0.035f, face + in * 0.01f), vec3(w + 0.14f, 0.07f, 0.02f), "frame");
    // A ribbed cast-iron radiator under the sill.
    const int ribs = int(w * 0.8f / 0.08f);
    for (int i = 0; i < ribs; ++i)
        a.box(vec3(cx - w * 0.4f + 0.04f + 0.08f * i, Y + 0.45f, face + in * 0.09f),
              vec3(0.06f, 0.55f, 0.08f), "radiator");
    a.beam(vec3(cx - w * 0.4f - 0.05f, Y + 0.25f, face + in * 0.05f),
           vec3(cx - w * 0.4f - 0.05f, Y + 0.78f, face + in * 0.05f), 0.03f, "radiator");
}

void doors(Gen& g, MeshAcc& a) {
    fx::DoorSpec d;
    // The flat's own door, in the landing's east wall; it opens into the entrance.
    d = {};
    d.id = "fx10";
    d.pivot = vec3(LANDING_EAST_C, Y, FLAT_DOOR.a1);
    d.yaw = engine::pi<float> / 2;
    d.dir = -1;
    d.w = FLAT_DOOR.a1 - FLAT_DOOR.a0;
    d.h = FLAT_DOOR.v1 - 0.03f;
    d.t = 0.06f;
    d.leaf_mat = "padding";
    d.number_plate = true;
    fx::door(g, d);
    auto row_door = [&](const std::string& id, const Span& s, int dir, bool glass) {
        fx::DoorSpec r;
        r.id = id;
        r.pivot = vec3(s.a0, Y, BACK_ROW_Z);
        r.yaw = 0.0f;
        r.dir = dir;
        r.w = s.a1 - s.a0;
        r.h = s.v1 - 0.03f;
        r.t = 0.04f;
        r.glass = glass;
        fx::door(g, r);
        architrave(a, 'x', BACK_ROW_Z, PART_T, s);
    };
    row_door("fx11", DOOR_BATH, -1, false);   // opens out into the entrance
    row_door("fx12", DOOR_WARD, 1, false);    // into the wardrobe
    row_door("fx13", DOOR_KITCHEN, 1, true);  // into the kitchen; its hinge is the client's mark
    d = {};
    d.id = "fx14";
    d.pivot = vec3(BALCONY_DOOR.a1, Y, FRONT_C);
    d.yaw = engine::pi<float>;
    d.dir = -1;  // into the hall
    d.w = BALCONY_DOOR.a1 - BALCONY_DOOR.a0;
    d.h = BALCONY_DOOR.v1 - 0.03f;
    d.t = 0.05f;
    d.glass = true;
    d.leaf_mat = "frame";
    fx::door(g, d);
    architrave(a, 'z', HALL_WEST_X, PART_T, PASSAGE);
    architrave(a, 'z', LANDING_EAST_C, STAIR_T, FLAT_DOOR);
    g.world_keys["aptDoor"] = "fx10";
    g.world_keys["doors"] = json::array({"fx10", "fx11", "fx12", "fx13", "fx14"});
}

void windows(Gen& g, MeshAcc& a) {
    auto win = [&](const std::string& id, const Span& s, float wall_c, int normal) {
        fx::sash_window(g, id, (s.a0 + s.a1) / 2, Y + s.v0, s.a1 - s.a0, s.v1 - s.v0, wall_c,
                        normal);
        window_trim(a, s, wall_c, -float(normal));
    };
    win("fx20", HALL_WIN_W, FRONT_C, 1);
    win("fx21", HALL_WIN_E, FRONT_C, 1);
    win("fx22", KITCHEN_WIN, BACK_C, -1);
    const auto& b = R(5);
    fx::railing(g, "fx23", b.x0 + 0.06f, b.x1 - 0.06f, Y, 1.0f, b.z1 - 0.05f);
}

void bathroom(Gen& g, MeshAcc& a) {
    const float x0 = R(3).x0, zb = BACK_IN;
    // The bath: an enamel tub of thin walls, so its water and its rim are where they look.
    const float tx0 = x0 + 0.05f, tx1 = tx0 + 1.7f, tz0 = zb, tz1 = zb + 0.75f, rim = Y + 0.55f,
                wt = 0.06f;
    g.solid(a, vec3((tx0 + tx1) / 2, Y + 0.05f, (tz0 + tz1) / 2), vec3(tx1 - tx0, 0.1f, tz1 - tz0),
            "enamel");
    g.solid(a, vec3((tx0 + tx1) / 2, (Y + rim) / 2, tz1 - wt / 2), vec3(tx1 - tx0, rim - Y, wt),
            "enamel");
    g.solid(a, vec3((tx0 + tx1) / 2, (Y + rim) / 2, tz0 + wt / 2), vec3(tx1 - tx0, rim - Y, wt),
            "enamel");
    g.solid(a, vec3(tx0 + wt / 2, (Y + rim) / 2, (tz0 + tz1) / 2), vec3(wt, rim - Y, tz1 - tz0),
            "enamel");
    g.solid(a, vec3(tx1 - wt / 2, (Y + rim) / 2, (tz0 + tz1) / 2), vec3(wt, rim - Y, tz1 - tz0),
            "enamel");
    fx::faucet(g, "fx50", "tub", {tx0 + wt, tx1 - wt, Y + 0.1f, rim, tz0 + wt, tz1 - wt},
               vec3((tx0 + tx1) / 2, Y + 0.85f, zb + 0.08f), 90.0f, "bathroom");
    // Wash basin on a pedestal, the mirror over it, the toilet beside it.
    const float sx = 4.9f, sz0 = zb, sz1 = zb + 0.45f, sy = Y + 0.85f;
    a.cylinder(vec3(sx, Y, sz0 + 0.2f), 0.1f, 0.08f, 0.7f, 12, "ceramic");
    g.col_box(vec3(sx, Y + 0.35f, sz0 + 0.2f), vec3(0.1f, 0.35f, 0.1f));
    g.solid(a, vec3(sx, sy - 0.1f, (sz0 + sz1) / 2), vec3(0.55f, 0.04f, sz1 - sz0), "ceramic");
    for (float s : {-1.0f, 1.0f})
        g.solid(a, vec3(sx + s * 0.26f, sy - 0.05f, (sz0 + sz1) / 2), vec3(0.03f, 0.14f, sz1 - sz0),
                "ceramic");
    g.solid(a, vec3(sx, sy - 0.05f, sz1 - 0.015f), vec3(0.55f, 0.14f, 0.03f), "ceramic");
    fx::faucet(g, "fx51", "sink",
               {sx - 0.25f, sx + 0.25f, sy - 0.08f, sy, sz0 + 0.03f, sz1 - 0.03f},
               vec3(sx, sy + 0.15f, zb + 0.06f), 20.0f, "bathroom");
    fx::mirror(g, "fx55", vec3(sx, Y + 1.5f, zb + 0.002f), 0.0f, 0.5f, 0.7f);
    fx::toilet(g, "fx53", vec3(5.72f, Y, zb + 0.36f), 0.0f);
    // Towel rail and a shelf.
    a.beam(vec3(HALL_WEST_X - HT - 0.06f, Y + 1.2f, -27.8f),
           vec3(HALL_WEST_X - HT - 0.06f, Y + 1.2f, -26.8f), 0.025f, "chrome");
    a.box(vec3(HALL_WEST_X - HT - 0.07f, Y + 1.1f, -27.3f), vec3(0.03f, 0.5f, 0.6f), "towel");
}

void kitchen(Gen& g, MeshAcc& a) {
    const float zb = BACK_IN, east = L::BLD.x1 - EXT_T, top = Y + 0.9f, d = 0.6f;
    fx::fridge(g, "fx63", "fx64", KITCHEN_WEST_X + HT + 0.04f, KITCHEN_WEST_X + HT + 0.69f, zb,
               zb + 0.65f);
    // Counter in two runs round the stove, with cabinets above.
    for (auto [x0, x1] : {std::pair{12.3f, 13.3f}, std::pair{13.9f, east}}) {
        g.solid6(a, vec3((x0 + x1) / 2, (Y + top - 0.04f) / 2, zb + d / 2),
                 vec3(x1 - x0, top - 0.04f - Y, d),
                 {"cabinet", "cabinet", "cabinet", "cabinet", "cabinet", "cabinet"});
        g.solid(a, vec3((x0 + x1) / 2, top - 0.02f, zb + d / 2 + 0.01f),
                vec3(x1 - x0, 0.04f, d + 0.02f), "counter");
        g.solid(a, vec3((x0 + x1) / 2, Y + 1.85f, zb + 0.17f), vec3(x1 - x0, 0.7f, 0.34f),
                "cabinet");
        for (float x = x0 + 0.05f; x < x1 - 0.3f; x += 0.5f)
            a.box(vec3(x + 0.22f, Y + 0.5f, zb + d + 0.005f), vec3(0.42f, 0.7f, 0.01f), "cream");
    }
    a.box(vec3(12.8f, top - 0.03f, zb + 0.3f), vec3(0.5f, 0.04f, 0.4f),
          "steel");  // the sink in the counter
    fx::faucet(g, "fx52", "sink", {12.55f, 13.05f, top - 0.18f, top - 0.02f, zb + 0.1f, zb + 0.5f},
               vec3(12.8f, top + 0.25f, zb + 0.06f), 25.0f, "kitchen");
    fx::stove(g, "fx61", vec3(13.6f, top, zb + 0.3f));
    fx::toaster(g, "fx60", vec3(14.25f, top, zb + 0.3f));
    fx::smoke_detector(g, "fx62", vec3(11.0f, TOP, -26.6f));
}

void wardrobe(Gen& g, MeshAcc& a) {
    fx::wall_panel(
        g, "fx65",
        {HALL_WEST_X - HT, HALL_WEST_X + HT, Y, Y + WALL_PANEL.v1, WALL_PANEL.a0, WALL_PANEL.a1});
    // Shelves on the back wall.
    const float x0 = HALL_WEST_X + HT + 0.9f, x1 = KITCHEN_WEST_X - HT - 0.05f, zb = BACK_IN;
    for (int i = 0; i < 5; ++i)
        g.solid(a, vec3((x0 + x1) / 2, Y + 0.3f + 0.45f * i, zb + 0.2f), vec3(x1 - x0, 0.03f, 0.4f),
                "wood");
    for (float x : {x0 + 0.015f, x1 - 0.015f})
        g.solid(a, vec3(x, Y + 1.05f, zb + 0.2f), vec3(0.03f, 2.1f, 0.4f), "wood");
    // A rail with two hooks for coats.
    a.beam(vec3(HALL_WEST_X + HT + 0.05f, Y + 1.8f, -28.9f),
           vec3(HALL_WEST_X + HT + 0.05f, Y + 1.8f, -26.0f), 0.03f, "chrome");
}

void entrance_and_hall(Gen& g, MeshAcc& a) {
    // Doormat (the world's "carpet"), coat pegs and a shoe cupboard in the entrance.
    a.box(vec3(4.0f, Y + 0.006f, -21.15f), vec3(0.9f, 0.012f, 0.6f), "carpet");
    a.box(vec3(6.0f, Y + 1.7f, -19.6f), vec3(0.04f, 0.12f, 1.0f), "woodDark");
    for (int i = 0; i < 4; ++i)
        a.box(vec3(5.95f, Y + 1.7f, -20.0f + 0.25f * i), vec3(0.08f, 0.03f, 0.03f), "brass");
    g.solid(a, vec3(5.9f, Y + 0.25f, -19.0f), vec3(0.45f, 0.5f, 0.9f), "cabinet");
    fx::button(g, "fx71", -1,
               vec3(L::STAIR.landing.x1 + STAIR_T + 0.001f, Y + 1.35f, FLAT_DOOR.a1 + 0.35f),
               engine::pi<float> / 2, "redPlastic");
    // A light switch beside each doorway (decoration) and the wallpaper's old carpet hook.
    for (auto p : {vec3(HALL_WEST_X + HT + 0.01f, Y + 1.1f, PASSAGE.a1 + 0.2f),
                   vec3(4.35f, Y + 1.1f, BACK_ROW_Z + HT + 0.01f)})
        a.box(p,
              vec3(0.08f, 0.08f, 0.08f) * vec3(p.x > 6 ? 0.2f : 1.0f, 1.0f, p.x > 6 ? 1.0f : 0.2f),
              "whitePlastic");
    // Hall: hooks for the two paintings and the TV mount on the east wall.
    const float east = L::BLD.x1 - EXT_T;
    fx::hook(g, "fx40", 0, vec3(9.2f, Y + 1.75f, BACK_ROW_Z + HT + 0.01f), 0.0f);
    fx::hook(g, "fx41", 1, vec3(east - 0.01f, Y + 1.75f, -19.8f), -engine::pi<float> / 2);
    fx::tv_mount(g, "fx42", vec3(east - 0.01f, Y + 1.3f, -22.2f));
    g.world_keys["hooks"] = json::array({"fx40", "fx41"});
    g.world_keys["tvMount"] = "fx42";
}

void lamps(Gen& g) {
    fx::ceiling_lamp(g, "fx30", vec3(10.6f, TOP, -21.6f));
    fx::ceiling_lamp(g, "fx31", vec3(11.8f, TOP, -27.5f));
    fx::ceiling_lamp(g, "fx32", vec3(4.1f, TOP, -27.4f));
    fx::ceiling_lamp(g, "fx33", vec3(4.85f, TOP, -21.0f));
    fx::ceiling_lamp(g, "fx34", vec3(7.45f, TOP, -27.4f));
}

}  // namespace

void build_flat(Gen& g) {
    const int flat = g.group("flat12");
    MeshAcc& a = g.acc(flat);
    floors(g, a);
    partitions(g, a);
    linings(g, a);
    doors(g, a);
    windows(g, a);
    bathroom(g, a);
    kitchen(g, a);
    wardrobe(g, a);
    entrance_and_hall(g, a);
    lamps(g);
    g.world_keys["toaster"] = "fx60";
    g.world_keys["smokeDetector"] = "fx62";
    g.world_keys["fridge"] = "fx63";
}

}  // namespace worldgen
