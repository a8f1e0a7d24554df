#pragma once
// Measures of building A and flat 12 that the layout leaves open, derived from `L` where it
// has them. The flat's openings agree with the hall's paintable walls (the paint system puts
// its wall pieces around exactly these doors and windows).
#include "game/core/layout.h"

namespace worldgen::plan {

using game::L;

constexpr float EXT_T = 0.3f;    // exterior panels
constexpr float PART_T = 0.12f;  // partitions of the flat
constexpr float STAIR_T = 0.1f;  // walls between the landing and the flats

constexpr float FRONT_C = L::BLD.z1 - EXT_T / 2;  // centre planes of the exterior walls
constexpr float BACK_C = L::BLD.z0 + EXT_T / 2;
constexpr float EAST_C = L::BLD.x1 - EXT_T / 2;
constexpr float WEST_C = L::BLD.x0 + EXT_T / 2;
constexpr float FRONT_IN = L::BLD.z1 - EXT_T;  // inner face of the front wall
constexpr float BACK_IN = L::BLD.z0 + EXT_T;

constexpr int STOREYS = L::FLOORS;
constexpr float ROOF_Y = L::floor_y(STOREYS + 1);

// Stairwell: two flights a storey, up along -z on the west half of the well, a mid-landing at
// its back, and back along +z on the east half; the landing reaches into the well up to EXT_Z.
constexpr int RISERS = 9;                        // a flight of half a storey
constexpr float RISE = L::FLOOR_H / 2 / RISERS;  // 0.1667 m
constexpr float TREAD = 0.36f;
constexpr float EXT_Z = L::STAIR.well.z1 - 1.4f;       // -24.3: the landing's reach into the well
constexpr float MID_Z = EXT_Z - (RISERS - 1) * TREAD;  // front edge of the mid-landing
constexpr float FLIGHT_GAP = 0.05f;                    // half the gap between the two flights

// Lift: cabin centre and the landing doors' plane.
constexpr float CAB_X = (L::ELEV.x0 + L::ELEV.x1) / 2;
constexpr float CAB_Z = (L::ELEV.z0 + L::ELEV.z1) / 2;
constexpr float CAB_DEPTH = (L::ELEV.z1 - L::ELEV.z0) - 0.06f;
constexpr float CAB_DOOR_W = L::ELEV.door_x1 - L::ELEV.door_x0;
constexpr float SHAFT_FRONT_C = (L::ELEV.z1 + L::STAIR.landing.z0) / 2;  // -23.0

// Walls of the landing toward the flats on either side.
constexpr float LANDING_EAST_C = L::STAIR.landing.x1 + STAIR_T / 2;  // 3.45
constexpr float LANDING_WEST_C = L::STAIR.landing.x0 - STAIR_T / 2;  // -3.45
constexpr float LANDING_BACK_C = L::STAIR.landing.z0 - STAIR_T / 2;  // -22.95

struct Span {
    float a0, a1, v0, v1;  // along the wall; heights above the storey's floor
};
// Front wall of the hall (z = FRONT_C), from west to east.
constexpr Span HALL_WIN_W{7.0f, 8.8f, 0.85f, 2.35f};
constexpr Span BALCONY_DOOR{9.5f, 10.4f, 0.0f, 2.2f};
constexpr Span HALL_WIN_E{10.7f, 13.1f, 0.85f, 2.35f};
// Back wall of the kitchen (z = BACK_C).
constexpr Span KITCHEN_WIN{10.4f, 12.0f, 0.85f, 2.35f};
// The partition at z = -25 between the hall or entrance and the back rooms.
constexpr float BACK_ROW_Z = L::ROOMS[0].rect.z0;  // -25.0
constexpr Span DOOR_BATH{4.5f, 5.3f, 0.0f, 2.1f};
constexpr Span DOOR_WARD{7.0f, 7.9f, 0.0f, 2.1f};
constexpr Span DOOR_KITCHEN{11.4f, 12.4f, 0.0f, 2.1f};
// The partition at x = 6.2 between entrance and hall (along z), and between bathroom and
// wardrobe further back, with a plasterboard panel that can be broken through.
constexpr float HALL_WEST_X = L::ROOMS[0].rect.x0;     // 6.2
constexpr float KITCHEN_WEST_X = L::ROOMS[1].rect.x0;  // 8.7
constexpr Span PASSAGE{-23.6f, -22.0f, 0.0f, 2.3f};
constexpr Span WALL_PANEL{-28.5f, -27.3f, 0.0f, 2.2f};
// Doors along z in the landing's side walls (the flat's door on the east side of storey 3).
constexpr Span FLAT_DOOR{-21.6f, -20.7f, 0.0f, 2.1f};
// The building's entrance (front wall of storey 1).
constexpr Span ENTRANCE{-0.55f, 0.55f, 0.0f, 2.2f};

}  // namespace worldgen::plan
