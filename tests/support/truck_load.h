#pragma once
#include <algorithm>

#include "engine/io/json.h"
#include "game/core/layout.h"
#include "game/props/yard_truck.h"

namespace test_support {

// Script entries from `t` on that move every factory prop straight into the drivable truck's
// bed, where it will land in the yard truck's rows: the bed rows as the yard truck has them,
// the ground rows along the aisle, one prop every 0.05 s.
inline engine::json factory_load_script(double t) {
    constexpr double PI = 3.14159265358979;
    engine::json out = engine::json::array();
    const auto& F = game::L::FACTORY.truck;
    auto put = [&](const char* id, float x, float h, float z, float yaw) {
        // The yard truck's row in the drivable truck's frame (its bed 7.8 m ahead), turned
        // with the truck (it faces -z at the factory).
        const double lx = x, ly = 0.95 + h + 0.02, lz = z + 7.8;
        out.push_back({{"t", t},
                       {"cmd", "prop_move"},
                       {"def", id},
                       {"pos", {F.x - lx, ly, F.z - lz}},
                       {"yaw_deg", (yaw + PI) * 180 / PI}});
        t += 0.05;
    };
    for (const auto& r : game::YardTruck::CARGO) put(r.id, r.x, r.height, r.z, r.yaw);
    float z = -11.2f;
    for (const auto& r : game::YardTruck::GROUND) {
        put(r.id, 0.1f, std::min(r.height, 0.45f), z, 0.0f);
        z += 0.6f;
    }
    return out;
}

}  // namespace test_support
