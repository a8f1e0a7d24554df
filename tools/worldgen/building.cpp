// Building A: the panel shell with its façades, balconies and roof, the slabs, the
// stairwell with its flights, landings and railings, the lift shaft, the neighbours' doors,
// the entrance with its door, canopy, mailboxes and the street-lamp switch.
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "fixtures.h"
#include "gen.h"
#include "plan.h"

namespace worldgen {

namespace {

using namespace plan;
constexpr auto B = L::BLD;
constexpr auto S = L::STAIR;
constexpr auto E = L::ELEV;

float fy(int n) {
    return L::floor_y(n);
}

// Deterministic pick of lit windows.
bool lit(int n, int i, int side) {
    return ((n * 7 + i * 13 + side * 5) % 9) == 0 || ((n + i) % 11) == 3;
}

// A window that is only a face of the panel (no room behind it): frame, pane and sill proud
// of the outer face. `out` is +1 for the front (toward +z), -1 for the back.
void fake_window(MeshAcc& a, float x0, float x1, float y0, float y1, float z_face, float out,
                 bool on) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, w = x1 - x0, h = y1 - y0;
    a.box(vec3(cx, cy, z_face + out * 0.01f), vec3(w, h, 0.02f), on ? "windowLit" : "windowDark");
    // Curtains drawn to both sides behind the glass: glowing in a lit window, and in every
    // third dark one a plain pair, so the flats behind the façade look lived in.
    const bool curtains = on || (int(std::lround(cx * 7.0f + cy * 3.0f)) % 3) == 0;
    if (curtains) {
        const std::string m = on ? "windowCurtain" : "curtainDark";
        const float cw = w * 0.24f, z = z_face + out * 0.026f;
        for (float sx : {-1.0f, 1.0f})
            a.box(vec3(cx + sx * (w / 2 - cw / 2), cy, z), vec3(cw, h, 0.004f), m);
        a.box(vec3(cx, y1 - h * 0.06f, z), vec3(w, h * 0.12f, 0.004f), m);
    }
    const float f = 0.06f;
    for (float sy : {-1.0f, 1.0f})
        a.box(vec3(cx, cy + sy * (h / 2 - f / 2), z_face + out * 0.03f), vec3(w, f, 0.04f),
              "frame");
    for (float sx : {-1.0f, 0.0f, 1.0f})
        a.box(vec3(cx + sx * (w / 2 - f / 2) * (sx == 0 ? 0 : 1), cy, z_face + out * 0.03f),
              vec3(f, h, 0.04f), "frame");
    a.box(vec3(cx, y0 - 0.03f, z_face + out * 0.06f), vec3(w + 0.1f, 0.04f, 0.12f), "darkMetal");
}

// Frame around a real opening on both faces of a wall of constant z.
void opening_frame_z(MeshAcc& a, float x0, float x1, float y0, float y1, float zc, float t,
                     const std::string& mat, bool bottom) {
    const float f = 0.07f, d = 0.02f;
    for (float side : {-1.0f, 1.0f}) {
        const float z = zc + side * (t / 2 + d / 2);
        a.box(vec3(x0 - f / 2, (y0 + y1) / 2 + f / 4, z), vec3(f, y1 - y0 + f / 2, d), mat);
        a.box(vec3(x1 + f / 2, (y0 + y1) / 2 + f / 4, z), vec3(f, y1 - y0 + f / 2, d), mat);
        a.box(vec3((x0 + x1) / 2, y1 + f / 2, z), vec3(x1 - x0 + 2 * f, f, d), mat);
        if (bottom) a.box(vec3((x0 + x1) / 2, y0 - f / 2, z), vec3(x1 - x0 + 2 * f, f, d), mat);
    }
}

void opening_frame_x(MeshAcc& a, float z0, float z1, float y0, float y1, float xc, float t,
                     const std::string& mat) {
    const float f = 0.07f, d = 0.02f;
    for (float side : {-1.0f, 1.0f}) {
        const float x = xc + side * (t / 2 + d / 2);
        a.box(vec3(x, (y0 + y1) / 2 + f / 4, z0 - f / 2), vec3(d, y1 - y0 + f / 2, f), mat);
        a.box(vec3(x, (y0 + y1) / 2 + f / 4, z1 + f / 2), vec3(d, y1 - y0 + f / 2, f), mat);
        a.box(vec3(x, y1 + f / 2, (z0 + z1) / 2), vec3(d, f, z1 - z0 + 2 * f), mat);
    }
}

// Fake windows of one storey along a façade; real openings are skipped by the caller.
struct FacadeWin {
    float x0, x1;
    bool balcony_door;
};
constexpr FacadeWin FRONT_WINS[] = {
    {-13.1f, -10.7f, false}, {-10.4f, -9.5f, true}, {-8.8f, -7.0f, false}, {-5.6f, -4.2f, false},
    {4.2f, 5.6f, false},     {7.0f, 8.8f, false},   {9.5f, 10.4f, true},   {10.7f, 13.1f, false}};
constexpr FacadeWin BACK_WINS[] = {
    {-13.1f, -11.5f, false}, {-9.5f, -7.9f, false}, {-5.4f, -4.4f, false}, {3.4f, 4.2f, false},
    {7.2f, 7.9f, false},     {10.4f, 12.0f, false}, {13.0f, 14.2f, false}};

void balcony(Gen& g, MeshAcc& a, float x0, float x1, float y, bool real, int n) {
    const float z0 = B.z1, z1 = L::ROOMS[5].rect.z1;
    g.solid6(a, vec3((x0 + x1) / 2, y - 0.08f, (z0 + z1) / 2), vec3(x1 - x0, 0.16f, z1 - z0),
             {"slab", "slab", "ceiling", "tileFloor", "slab", "slab"});
    const float h = 1.0f, rz = z1 - 0.05f;
    if (!real) {
        a.box(vec3((x0 + x1) / 2, y + h / 2, rz), vec3(x1 - x0, h, 0.06f), "panelWallB");
        a.box(vec3((x0 + x1) / 2, y + h, rz), vec3(x1 - x0 + 0.04f, 0.05f, 0.1f), "handrail");
        g.col_box(vec3((x0 + x1) / 2, y + h / 2, rz), vec3((x1 - x0) / 2, h / 2, 0.05f));
    }
    for (float sx : {x0 + 0.03f, x1 - 0.03f}) {
        a.box(vec3(sx, y + h / 2, (z0 + z1) / 2), vec3(0.06f, h, z1 - z0), "panelWallB");
        g.col_box(vec3(sx, y + h / 2, (z0 + z1) / 2), vec3(0.03f, h / 2, (z1 - z0) / 2));
    }
    (void)n;
}

// The shell of one storey: exterior walls with the flat's and the stairwell's real openings.
void storey_shell(Gen& g, MeshAcc& a, int n) {
    const float y0 = fy(n) - L::SLAB, y1 = fy(n) + L::CEIL, f = fy(n);
    WallSpec front{'x', FRONT_C, EXT_T,         B.x0,        B.x1,       y0,
                   y1,  {},      "wallPlaster", "panelWall", "panelWall"};
    WallSpec back{'x', BACK_C, EXT_T,       B.x0,          B.x1,       y0,
                  y1,  {},     "panelWall", "wallPlaster", "panelWall"};
    if (n == 1)
        front.holes.push_back({ENTRANCE.a0, ENTRANCE.a1, f + ENTRANCE.v0, f + ENTRANCE.v1});
    else
        front.holes.push_back({-1.0f, 1.0f, f + 0.9f, f + 2.2f});  // landing windows
    if (n < STOREYS)  // at each mid-landing, on the back
        back.holes.push_back({-1.2f, 1.2f, f + L::FLOOR_H / 2 + 0.8f, f + L::FLOOR_H / 2 + 2.0f});
    if (f == L::APT_Y) {
        for (const Span& s : {HALL_WIN_W, BALCONY_DOOR, HALL_WIN_E})
            front.holes.push_back({s.a0, s.a1, f + s.v0, f + s.v1});
        back.holes.push_back(
            {KITCHEN_WIN.a0, KITCHEN_WIN.a1, f + KITCHEN_WIN.v0, f + KITCHEN_WIN.v1});
    }
    g.wall(a, front);
    g.wall(a, back);
    g.wall(a, {'z',
               EAST_C,
               EXT_T,
               B.z0 + EXT_T,
               B.z1 - EXT_T,
               y0,
               y1,
               {},
               "wallPlaster",
               "panelWall",
               "panelWall"});
    g.wall(a, {'z',
               WEST_C,
               EXT_T,
               B.z0 + EXT_T,
               B.z1 - EXT_T,
               y0,
               y1,
               {},
               "panelWall",
               "wallPlaster",
               "panelWall"});

    // Fake windows and balconies where no room is modelled.
    const float zf = B.z1, zb = B.z0;
    int i = 0;
    for (const FacadeWin& w : FRONT_WINS) {
        ++i;
        const bool flat12 = f == L::APT_Y && w.x0 > 0 && w.x0 >= HALL_WIN_W.a0 - 0.01f;
        if (flat12) continue;
        const float wy0 = f + (w.balcony_door ? 0.0f : 0.85f),
                    wy1 = f + (w.balcony_door ? 2.2f : 2.35f);
        fake_window(a, w.x0, w.x1, wy0, wy1, zf, 1.0f, lit(n, i, 0));
    }
    i = 0;
    for (const FacadeWin& w : BACK_WINS) {
        ++i;
        if (f == L::APT_Y && w.x0 == KITCHEN_WIN.a0) continue;
        fake_window(a, w.x0, w.x1, f + 0.85f, f + 2.35f, zb, -1.0f, lit(n, i, 1));
    }
    // Panel seams: a band at each floor and joints every 3 m.
    for (float z : {zf + 0.005f, zb - 0.005f}) {
        a.box(vec3(0, f - 0.1f, z), vec3(B.x1 - B.x0, 0.05f, 0.02f), "panelSeam");
        for (float x = B.x0 + 3.0f; x < B.x1 - 0.1f; x += 3.0f)
            a.box(vec3(x, f + 1.4f, z), vec3(0.04f, L::FLOOR_H, 0.02f), "panelSeam");
    }
    if (n >= 2) {
        const auto& bal = L::ROOMS[5].rect;
        balcony(g, a, bal.x0, bal.x1, f, f == L::APT_Y, n);
        balcony(g, a, -bal.x1, -bal.x0, f, false, n);
    }
}

// Floor slab of a storey, with holes for the well and the shaft; `top` is the landing's
// floor, `other` the flats' (their rooms are not modelled except flat 12's, which it skips).
void storey_slab(Gen& g, MeshAcc& a, int n) {
    const float top = fy(n), y = top - L::SLAB / 2, t = L::SLAB;
    const bool apt = top == L::APT_Y;
    auto slab = [&](float x0, float x1, float z0, float z1, const std::string& floor) {
        if (x1 - x0 < 1e-3f || z1 - z0 < 1e-3f) return;
        g.solid6(a, vec3((x0 + x1) / 2, y, (z0 + z1) / 2), vec3(x1 - x0, t, z1 - z0),
                 {"slab", "slab", n == 1 ? "slab" : "ceiling", floor, "slab", "slab"});
    };
    const std::string stone = "stairStone";
    // The landing, with its reach into the well.
    slab(S.landing.x0, S.landing.x1, S.landing.z0, B.z1, stone);
    slab(S.well.x0, S.well.x1, EXT_Z, S.landing.z0, stone);
    if (n == 1) slab(S.well.x0, S.well.x1, S.well.z0, EXT_Z, stone);  // under the first flights
    // West flats (whole storey less the shaft), the strips around the shaft and the well.
    slab(B.x0, S.landing.x0, B.z0, B.z1, "linoleum");
    slab(E.x0, E.x1, B.z0, E.z0, "slab");
    slab(E.x0, E.x1, E.z1, S.landing.z0, "slab");
    slab(E.x1, S.well.x0, B.z0, S.landing.z0, "slab");
    slab(S.well.x0, S.well.x1, B.z0, S.well.z0, "slab");
    if (!apt) {
        slab(S.well.x1, B.x1, B.z0, S.landing.z0, "linoleum");
        slab(S.landing.x1, B.x1, S.landing.z0, B.z1, "linoleum");
    } else {
        // Flat 12's floor is laid per room by the flat; here only the strips it leaves.
        slab(S.well.x1, L::ROOMS[3].rect.x0, B.z0, S.landing.z0, "slab");
        slab(S.landing.x1, L::ROOMS[4].rect.x0, S.landing.z0, B.z1, "slab");
    }
}

// Walls of the landing toward the flats, the lift shaft and the well, for one storey.
void stairwell_walls(Gen& g, MeshAcc& a, int n) {
    const float f = fy(n), y0 = f - L::SLAB, y1 = f + L::CEIL;
    const bool apt = f == L::APT_Y;
    const std::string P = "wallPlaster";
    const Hole door{FLAT_DOOR.a0, FLAT_DOOR.a1, f + FLAT_DOOR.v0, f + FLAT_DOOR.v1};
    g.wall(
        a,
        {'z', LANDING_WEST_C, STAIR_T, S.landing.z0, FRONT_IN, y0, y1, {door}, "wpEntrance", P, P});
    // East wall: on storey 3 the flat's own door hangs in it (built with the flat).
    g.wall(a, {'z',
               LANDING_EAST_C,
               STAIR_T,
               S.landing.z0,
               FRONT_IN,
               y0,
               y1,
               {door},
               P,
               apt ? "wpEntrance" : "wallPlaster",
               P});
    g.wall(a, {'x',
               LANDING_BACK_C,
               STAIR_T,
               S.well.x1,
               L::ROOMS[4].extra->x1,
               y0,
               y1,
               {},
               apt ? "wpEntrance" : P,
               P,
               P});
    // Lift shaft.
    g.wall(a, {'x',
               SHAFT_FRONT_C,
               S.landing.z0 - E.z1,
               E.x0 - 0.2f,
               E.x1,
               y0,
               y1,
               {{E.door_x0, E.door_x1, f, f + E.door_h}},
               "liftWall",
               P,
               P});
    g.wall(a, {'z', E.x0 - 0.1f, 0.2f, E.z0 - 0.2f, S.landing.z0, y0, y1, {}, P, "liftWall", P});
    g.wall(a, {'x', E.z0 - 0.1f, 0.2f, E.x0 - 0.2f, E.x1, y0, y1, {}, P, "liftWall", P});
    g.wall(a, {'z',
               (E.x1 + S.well.x0) / 2,
               S.well.x0 - E.x1,
               S.well.z0,
               S.landing.z0,
               y0,
               y1,
               {},
               "liftWall",
               P,
               P});
    // Well's east wall, split where the flat's bathroom meets its entrance.
    g.wall(a, {'z',
               (S.well.x1 + L::ROOMS[3].rect.x0) / 2,
               L::ROOMS[3].rect.x0 - S.well.x1,
               S.well.z0,
               BACK_ROW_Z,
               y0,
               y1,
               {},
               P,
               apt ? "tileWall" : P,
               P});
    g.wall(a, {'z',
               (S.well.x1 + L::ROOMS[3].rect.x0) / 2,
               L::ROOMS[3].rect.x0 - S.well.x1,
               BACK_ROW_Z,
               S.landing.z0,
               y0,
               y1,
               {},
               P,
               apt ? "wpEntrance" : P,
               P});
    // Two-tone paint: green up to 1.5 m on the stairwell's faces, whitewash above.
    const float gh = 1.5f, e = 0.006f;
    auto band_x = [&](float x, float z0, float z1, float side) {
        a.box(vec3(x + side * e, f + gh / 2, (z0 + z1) / 2), vec3(0.004f, gh, z1 - z0),
              "paintGreen");
        a.box(vec3(x + side * e, f + gh, (z0 + z1) / 2), vec3(0.01f, 0.03f, z1 - z0), "darkMetal");
    };
    auto band_z = [&](float z, float x0, float x1, float side) {
        a.box(vec3((x0 + x1) / 2, f + gh / 2, z + side * e), vec3(x1 - x0, gh, 0.004f),
              "paintGreen");
        a.box(vec3((x0 + x1) / 2, f + gh, z + side * e), vec3(x1 - x0, 0.03f, 0.01f), "darkMetal");
    };
    band_x(S.landing.x0, S.landing.z0, FLAT_DOOR.a0, 1);
    band_x(S.landing.x0, FLAT_DOOR.a1, FRONT_IN, 1);
    band_x(S.landing.x1, S.landing.z0, FLAT_DOOR.a0, -1);
    band_x(S.landing.x1, FLAT_DOOR.a1, FRONT_IN, -1);
    band_z(FRONT_IN, S.landing.x0, -1.0f, -1);
    band_z(FRONT_IN, 1.0f, S.landing.x1, -1);
    band_x(S.well.x0, S.well.z0, S.landing.z0, 1);
    band_x(S.well.x1, S.well.z0, S.landing.z0, -1);
    band_z(B.z0 + EXT_T, S.well.x0, -1.2f, 1);
    band_z(B.z0 + EXT_T, 1.2f, S.well.x1, 1);
    // A radiator under the landing window and frames of the lift door.
    if (n > 1) {
        a.box(vec3(0, f + 0.45f, FRONT_IN - 0.08f), vec3(1.2f, 0.55f, 0.08f), "radiator");
        a.box(vec3(0, f + 0.9f - 0.02f, FRONT_IN - 0.08f), vec3(2.1f, 0.04f, 0.2f), "sill");
    }
    opening_frame_z(a, E.door_x0, E.door_x1, f, f + E.door_h, SHAFT_FRONT_C, 0.2f, "darkMetal",
                    false);
}

// Two flights and the mid-landing from storey n to n + 1, with their railings.
void flights(Gen& g, MeshAcc& a, int n) {
    const float f = fy(n);
    const float xa0 = S.well.x0, xa1 = -FLIGHT_GAP, xb0 = FLIGHT_GAP, xb1 = S.well.x1;
    for (int k = 1; k < RISERS; ++k) {
        // Flight up along -z on the west half.
        const float za1 = EXT_Z - (k - 1) * TREAD, za0 = za1 - TREAD, ya = f + k * RISE;
        g.solid6(a, vec3((xa0 + xa1) / 2, ya - RISE / 2, (za0 + za1) / 2),
                 vec3(xa1 - xa0, RISE, TREAD),
                 {"stairStone", "stairStone", "slab", "stairStone", "stairStone", "stairStone"});
        // The worn nosing along each tread's front edge, just proud of the riser.
        a.box(vec3((xa0 + xa1) / 2, ya - 0.02f, za1 + 0.012f), vec3(xa1 - xa0, 0.04f, 0.024f),
              "concreteDark");
        // And back along +z on the east half.
        const float zb0 = MID_Z + (k - 1) * TREAD, zb1 = zb0 + TREAD,
                    yb = f + L::FLOOR_H / 2 + k * RISE;
        g.solid6(a, vec3((xb0 + xb1) / 2, yb - RISE / 2, (zb0 + zb1) / 2),
                 vec3(xb1 - xb0, RISE, TREAD),
                 {"stairStone", "stairStone", "slab", "stairStone", "stairStone", "stairStone"});
        a.box(vec3((xb0 + xb1) / 2, yb - 0.02f, zb0 - 0.012f), vec3(xb1 - xb0, 0.04f, 0.024f),
              "concreteDark");
    }
    // Soffits under the flights (drawn only: the steps carry the collision).
    const float run = (RISERS - 1) * TREAD, ang = std::atan2(L::FLOOR_H / 2, run + TREAD);
    const float len = std::sqrt(run * run + (L::FLOOR_H / 2) * (L::FLOOR_H / 2));
    a.box(vec3((xa0 + xa1) / 2, f + L::FLOOR_H / 4 - 0.15f, (EXT_Z + MID_Z) / 2),
          vec3(xa1 - xa0, 0.12f, len), "slab", glm::angleAxis(-ang, vec3(1, 0, 0)));
    a.box(vec3((xb0 + xb1) / 2, f + L::FLOOR_H * 0.75f - 0.15f, (EXT_Z + MID_Z) / 2),
          vec3(xb1 - xb0, 0.12f, len), "slab", glm::angleAxis(ang, vec3(1, 0, 0)));
    // Mid-landing.
    const float ym = f + L::FLOOR_H / 2;
    g.solid6(a, vec3(0, ym - L::SLAB / 2, (S.well.z0 + MID_Z) / 2),
             vec3(S.well.x1 - S.well.x0, L::SLAB, MID_Z - S.well.z0),
             {"slab", "slab", "ceiling", "stairStone", "slab", "slab"});
    // Railings on the inner edges: posts on every step, a sloping handrail, and one tall
    // collider per flight so nobody slips between the flights.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? xa1 - 0.02f : xb0 + 0.02f;
        const float base = side == 0 ? f : ym;
        for (int k = 1; k < RISERS; ++k) {
            const float z = side == 0 ? EXT_Z - (k - 0.5f) * TREAD : MID_Z + (k - 0.5f) * TREAD;
            a.box(vec3(x, base + k * RISE + 0.45f, z), vec3(0.02f, 0.9f, 0.02f), "rail");
        }
        const vec3 lo(x, base + RISE + 0.92f,
                      side == 0 ? EXT_Z - 0.5f * TREAD : MID_Z + 0.5f * TREAD);
        const vec3 hi(x, base + (RISERS - 1) * RISE + 0.92f,
                      side == 0 ? MID_Z + 0.5f * TREAD : EXT_Z - 0.5f * TREAD);
        a.beam(lo, hi, 0.05f, "handrail");
        g.col_box(vec3(x, base + (L::FLOOR_H / 2 + 1.0f) / 2, (EXT_Z + MID_Z) / 2),
                  vec3(0.03f, (L::FLOOR_H / 2 + 1.0f) / 2, run / 2));
    }
}

void roof(Gen& g, MeshAcc& a) {
    g.solid6(a, vec3(0, ROOF_Y - L::SLAB / 2, (B.z0 + B.z1) / 2),
             vec3(B.x1 - B.x0, L::SLAB, B.z1 - B.z0),
             {"panelWall", "panelWall", "ceiling", "roof", "panelWall", "panelWall"});
    const float ph = 0.6f;
    g.solid(a, vec3(0, ROOF_Y + ph / 2, B.z1 - 0.1f), vec3(B.x1 - B.x0, ph, 0.2f), "panelWall");
    g.solid(a, vec3(0, ROOF_Y + ph / 2, B.z0 + 0.1f), vec3(B.x1 - B.x0, ph, 0.2f), "panelWall");
    g.solid(a, vec3(B.x0 + 0.1f, ROOF_Y + ph / 2, (B.z0 + B.z1) / 2), vec3(0.2f, ph, B.z1 - B.z0),
            "panelWall");
    g.solid(a, vec3(B.x1 - 0.1f, ROOF_Y + ph / 2, (B.z0 + B.z1) / 2), vec3(0.2f, ph, B.z1 - B.z0),
            "panelWall");
    // The lift's machine room over the shaft and the stairwell.
    g.solid(a, vec3(-0.7f, ROOF_Y + 1.3f, -25.0f), vec3(6.0f, 2.6f, 5.0f), "panelWallB");
    for (float x : {-10.0f, 8.0f})
        a.box(vec3(x, ROOF_Y + 0.8f, -24.0f), vec3(0.8f, 1.6f, 0.8f), "brick");
}

// The darker concrete plinth round the foot of the building, a little proud of its panels,
// broken at the entrance's door.
void plinth(MeshAcc& a) {
    const float h = 0.55f, d = 0.04f, y = h / 2;
    const float door0 = ENTRANCE.a0 - 0.08f, door1 = ENTRANCE.a1 + 0.08f;
    a.box(vec3((B.x0 - d + door0) / 2, y, B.z1 + d / 2), vec3(door0 - B.x0 + d, h, d), "plinth");
    a.box(vec3((door1 + B.x1 + d) / 2, y, B.z1 + d / 2), vec3(B.x1 + d - door1, h, d), "plinth");
    a.box(vec3((B.x0 + B.x1) / 2, y, B.z0 - d / 2), vec3(B.x1 - B.x0 + 2 * d, h, d), "plinth");
    a.box(vec3(B.x0 - d / 2, y, (B.z0 + B.z1) / 2), vec3(d, h, B.z1 - B.z0), "plinth");
    a.box(vec3(B.x1 + d / 2, y, (B.z0 + B.z1) / 2), vec3(d, h, B.z1 - B.z0), "plinth");
}

void entrance(Gen& g, MeshAcc& a) {
    const float zf = B.z1;
    // Porch, canopy on two brackets, a lamp over the door.
    g.solid6(a, vec3(0, 0.06f, zf + 0.7f), vec3(3.0f, 0.12f, 1.4f),
             {"kerb", "kerb", "kerb", "concreteDark", "kerb", "kerb"});
    g.solid(a, vec3(0, 2.72f, zf + 0.75f), vec3(2.6f, 0.14f, 1.5f), "canopy");
    for (float x : {-1.1f, 1.1f})
        a.beam(vec3(x, 2.0f, zf + 0.02f), vec3(x, 2.65f, zf + 1.3f), 0.06f, "darkMetal");
    opening_frame_z(a, ENTRANCE.a0, ENTRANCE.a1, 0.0f, ENTRANCE.v1, FRONT_C, EXT_T, "darkMetal",
                    false);
    // The entrance's enamel sign: the building's letter, the entrance and its flats.
    a.box(vec3(0, 2.45f, zf + 0.05f), vec3(1.4f, 0.18f, 0.02f), "bluePaint");
    a.plate(vec3(-0.7f, 2.36f, zf + 0.0615f), vec3(1.4f, 0, 0), vec3(0, 0.18f, 0), "signEntrance");
    fx::DoorSpec d;
    d.id = "fx15";
    d.pivot = vec3(ENTRANCE.a0, 0.0f, FRONT_C + 0.1f);
    d.yaw = 0.0f;
    d.dir = -1;  // swings out into the yard
    d.max = 1.7f;
    d.w = ENTRANCE.a1 - ENTRANCE.a0;
    d.h = ENTRANCE.v1 - 0.02f;
    d.t = 0.06f;
    d.metal = true;
    d.breakable = false;
    d.leaf_mat = "doorMetal";
    fx::door(g, d);
    // The street lamps' switch on the façade, and an old intercom panel (its buttons fx97 to
    // fx104 start hidden and unreachable; the game uncovers them when it needs them).
    fx::button(g, "fx3", -1, vec3(1.05f, 1.35f, zf + 0.01f), 0.0f, "redPlastic");
    MeshAcc intercom;
    intercom.box(vec3(0, 0, 0.01f), vec3(0.22f, 0.5f, 0.02f), "steel");
    g.mesh_node("intercom_plate", -1, vec3(-0.95f, 1.3f, zf), QID, intercom);
    for (int i = 0; i < 8; ++i) {
        const std::string id = "fx" + std::to_string(97 + i);
        MeshAcc m;
        m.box(vec3(0, 0, 0.01f), vec3(0.05f, 0.04f, 0.02f), "blackPlastic");
        const vec3 p(-0.995f + 0.09f * float(i % 2), 1.45f - 0.07f * float(i / 2), zf + 0.02f);
        g.mesh_node(id + "_model", -1, p, QID, m);
        g.hit(id + "_model", vec3(-0.04f, -0.03f, -0.01f), vec3(0.04f, 0.03f, 0.04f), id);
        g.fixture(id, "Button", {{"mesh", nref(id + "_model")}});
    }
    // Mailboxes in the ground-floor landing.
    fx::mailboxes(g, "fx2", vec3(S.landing.x1 - 0.0f, 1.2f, -19.3f), -engine::pi<float> / 2);
    // Under the middle of the canopy, lighting the steps and the door below it.
    g.lamp(vec3(0, 2.5f, zf + 0.8f), "#ffe2b0", 3.5f, 8.0f, true, {}, 0.0f,
           {.radius = 0.2f, .upward = 0.1f});
}

void stair_lamps(Gen& g, int grp) {
    for (int n = 1; n <= STOREYS; ++n) {
        const float f = fy(n);
        // A glass dome on a flat metal base: the glow is the dome itself, with no bulb hanging
        // out under a dark shade, and the light starts below it.
        MeshAcc base;
        base.cylinder(vec3(0, -0.03f, 0), 0.15f, 0.15f, 0.03f, 16, "whitePlastic");
        const std::string name = "stair_lamp_" + std::to_string(n);
        int node = g.mesh_node(name, grp, vec3(0, f + L::CEIL, -20.6f), QID, base);
        MeshAcc dome;
        dome.cylinder(vec3(0, -0.1f, 0), 0.09f, 0.13f, 0.1f, 16, "bulbOn");
        g.mesh_node(name + "_bulb", node, vec3(0, -0.03f, 0), QID, dome);
        // The base sends next to nothing to the ceiling right above it: with a larger upward
        // share the light, just under the dome, burnt a white disc round the fitting.
        g.lamp(vec3(0, f + L::CEIL - 0.2f, -20.6f), "#ffe6c0", 5.5f, 8.0f, true, {name + "_bulb"},
               n == 5 ? 0.8f : 0.0f, {.radius = 0.2f, .upward = 0.02f});
    }
}

}  // namespace

void build_building(Gen& g) {
    const int bld = g.group("buildingA");
    const int stairs = g.group("stairwell", bld);
    MeshAcc& shell = g.acc(bld);
    MeshAcc& sw = g.acc(stairs);
    for (int n = 1; n <= STOREYS; ++n) {
        storey_shell(g, shell, n);
        storey_slab(g, sw, n);
        stairwell_walls(g, sw, n);
        if (n < STOREYS) flights(g, sw, n);
        // Neighbours' doors on both sides of the landing; flat 12's is the east one of storey 3.
        const float f = fy(n), zc = (FLAT_DOOR.a0 + FLAT_DOOR.a1) / 2,
                    w = FLAT_DOOR.a1 - FLAT_DOOR.a0;
        static const char* const JOKES[] = {"world.knock.deaf", "world.knock.dog",
                                            "world.knock.grandma", "world.knock.nobody",
                                            "world.knock.tv"};
        const int base = 105 + (n - 1) * 2;
        fx::locked_door(g, "fx" + std::to_string(base),
                        vec3(LANDING_WEST_C, f + FLAT_DOOR.v1 / 2, zc), engine::pi<float> / 2, w,
                        FLAT_DOOR.v1, JOKES[(n * 2) % 5]);
        if (f != L::APT_Y)
            fx::locked_door(g, "fx" + std::to_string(base + 1),
                            vec3(LANDING_EAST_C, f + FLAT_DOOR.v1 / 2, zc), -engine::pi<float> / 2,
                            w, FLAT_DOOR.v1, JOKES[(n * 2 + 1) % 5]);
        opening_frame_x(sw, FLAT_DOOR.a0, FLAT_DOOR.a1, f, f + FLAT_DOOR.v1, LANDING_WEST_C,
                        STAIR_T, "woodDark");
        // Flat 12's door has the flat's own architraves: a second frame in the same planes
        // would flicker against them.
        if (f != L::APT_Y)
            opening_frame_x(sw, FLAT_DOOR.a0, FLAT_DOOR.a1, f, f + FLAT_DOOR.v1, LANDING_EAST_C,
                            STAIR_T, "woodDark");
    }
    // The shaft's pit and the floor under the roof's machine room.
    g.solid(sw, vec3((E.x0 + E.x1) / 2, -1.3f, (E.z0 + E.z1) / 2),
            vec3(E.x1 - E.x0, 0.2f, E.z1 - E.z0), "slab");
    roof(g, shell);
    plinth(shell);
    entrance(g, shell);
    stair_lamps(g, stairs);
    // Building A blocks the yard's walkers.
    g.obstacle(B.x0, B.z0, B.x1, B.z1, B.height);
    g.obstacle(-1.5f, B.z1, 1.5f, B.z1 + 0.1f, 0.12f);
}

}  // namespace worldgen
