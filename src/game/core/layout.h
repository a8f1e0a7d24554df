#pragma once
// The fixed geometry of the game: building A with its stairwell and lift shaft, the rooms of
// flat 12, the truck's place in the yard, the spawn points, and the prologue's road and
// factory. Metres, y up, (x, z) the ground plan, radians. Header-only constants, so the world
// generators under tools/ read the same numbers as the game.
#include <array>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/math.h"

namespace game {

struct Rect {
    float x0, x1, z0, z1;
};

struct Room {
    std::string_view key;
    Rect rect;
    std::optional<Rect> extra;  // a second rectangle of the same room
};

struct SpawnPoint {
    float x, y, z, yaw;
};

struct PlanPoint {
    float x, z;
};

class L {
public:
    static constexpr float FLOOR_H = 3.0f;
    static constexpr float SLAB = 0.2f;
    static constexpr float CEIL = FLOOR_H - SLAB;
    static constexpr int FLOORS = 9;
    static constexpr float APT_Y = 6.0f;  // storey 3

    struct Building {
        float x0, x1, z0, z1, height;
    };
    static constexpr Building BLD{-15.0f, 15.0f, -30.0f, -18.0f, 27.0f};

    struct Stair {
        Rect landing, well;
    };
    static constexpr Stair STAIR{{-3.4f, 3.4f, -22.9f, -18.3f}, {-1.95f, 1.95f, -29.7f, -22.9f}};

    struct Elev {
        float x0, x1, z0, z1, door_x0, door_x1, door_h;
    };
    static constexpr Elev ELEV{-3.4f, -2.15f, -25.5f, -23.1f, -3.2f, -2.3f, 2.1f};

    // In the order rooms are tested: shared borders belong to the earlier room.
    static constexpr std::array<Room, 6> ROOMS{{
        {"hall", {6.2f, 15.0f, -25.0f, -18.0f}, std::nullopt},
        {"kitchen", {8.7f, 15.0f, -30.0f, -25.0f}, std::nullopt},
        {"wardrobe", {6.2f, 8.7f, -30.0f, -25.0f}, std::nullopt},
        {"bathroom", {2.05f, 6.2f, -30.0f, -25.0f}, std::nullopt},
        {"entrance", {3.5f, 6.2f, -25.0f, -18.15f}, Rect{2.05f, 3.5f, -25.0f, -23.0f}},
        {"balcony", {9.0f, 13.6f, -18.0f, -16.6f}, std::nullopt},
    }};
    static constexpr std::array<std::string_view, 6> ROOM_KEYS{"hall",     "kitchen",  "wardrobe",
                                                               "bathroom", "entrance", "balcony"};

    struct Truck {
        float x, z, rear_z, floor_y;
    };
    static constexpr Truck TRUCK{0.0f, -7.2f, -11.6f, 0.95f};

    static constexpr SpawnPoint SPAWN{1.8f, 0.0f, -14.2f, engine::pi<float>};
    static constexpr SpawnPoint RESPAWN{4.6f, APT_Y, -20.2f, engine::pi<float> / 2};

    static constexpr std::array<PlanPoint, 10> ROAD_PTS{{{520, 1862},
                                                         {520, 1700},
                                                         {472, 1450},
                                                         {556, 1150},
                                                         {540, 900},
                                                         {432, 642},
                                                         {378, 420},
                                                         {300, 232},
                                                         {226, 146},
                                                         {196, 126}}};
    struct Road {
        float lane_w, shoulder, rail_d, step, bridge_h, vmax, half;
        int lanes;
    };
    static constexpr Road ROAD{3.5f, 1.6f, 9.4f, 2.0f, 6.5f, 27.8f, 8.6f, 2};
    struct Marks {
        float repair, station, bridge, overpass, lights, city;
    };
    static constexpr Marks MARKS{0.2f, 0.3f, 0.5f, 0.72f, 0.905f, 0.955f};
    struct Factory {
        float x0, x1, z0, z1;
        SpawnPoint truck, spawn;  // y unused (0)
    };
    static constexpr Factory FACTORY{478.0f,
                                     568.0f,
                                     1850.0f,
                                     1952.0f,
                                     {522.8f, 0.0f, 1898.5f, engine::pi<float>},
                                     {527.6f, 0.0f, 1899.2f, engine::pi<float>}};

    static constexpr float floor_y(int n) { return float(n - 1) * FLOOR_H; }
    static constexpr bool in_rect(float x, float z, const Rect& r) {
        return x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1;
    }
    // The room key at the point (a static string), or nothing.
    static std::optional<std::string_view> room_at(float x, float y, float z);
    static std::optional<std::string_view> room_at_v(const glm::vec3& p) {
        return room_at(p.x, p.y, p.z);
    }
    static const Room* room(std::string_view key);  // null for an unknown key
    static bool in_apartment(float x, float y, float z);
    static bool in_building_a(float x, float y, float z);
    static bool in_stairwell(float x, float z);
};

}  // namespace game
