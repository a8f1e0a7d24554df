// The prologue's data file: fuel stations (one of them with a dead pump), parked cars in the
// lay-bys, hazards on the lanes, the road works with cones along the closed kerb lane, the
// traffic lights, and the obstacles the drivable truck collides with: the factory's fence and
// halls, and everything solid along the road. The road itself is left out: the game builds it
// from the layout, as this generator does.
#include <cmath>

#include "engine/core/log.h"
#include "game/prologue/prologue_data.h"
#include "gen.h"
#include "prologue_plan.h"

namespace worldgen {
namespace {

using game::PrologueData;
using game::Road;

glm::vec3 on(const Road& road, float s, float lat, float y = 0.0f) {
    glm::vec3 p = road.point(s, lat);
    p.y += y;
    return p;
}

glm::vec3 flat(glm::vec2 v) {
    return {v.x, 0.0f, v.y};
}

// A box standing along the road at (s, lat): hx across, hz along.
game::ObstacleRecord road_box(const Road& road, float s, float lat, float hx, float hz) {
    game::ObstacleRecord o;
    o.type = "obb";
    glm::vec2 p = road.lane_pos(s, lat);
    o.x = p.x, o.z = p.y, o.hx = hx, o.hz = hz, o.yaw = road.yaw_at(s);
    return o;
}

game::ObstacleRecord circle(glm::vec2 p, float r) {
    game::ObstacleRecord o;
    o.type = "circle";
    o.x = p.x, o.z = p.y, o.r = r;
    return o;
}

game::ObstacleRecord aabb(float x0, float x1, float z0, float z1) {
    game::ObstacleRecord o;
    o.x0 = x0, o.x1 = x1, o.z0 = z0, o.z1 = z1;
    return o;
}

void stations(PrologueData& d, const Road& road) {
    for (const pro::StationPlan& p : pro::stations(road)) {
        game::StationRecord st;
        st.kind = p.kind;
        const game::RoadSample rs = road.at(p.s);
        const float sd = float(p.side);
        st.F.o = on(road, p.s, sd * 16.0f);
        st.F.t = flat(rs.dir * sd);
        st.F.right = flat(rs.right * sd);
        st.F.ya = road.yaw_at(p.s, p.side > 0);
        st.brand.name = p.brand;
        st.brand.bg = p.bg;
        // Two pump islands beyond the rail line, the truck filling up from the lane's edge; the
        // canopy over them (13 m across, 18 along) keeps its near pillars off the lanes.
        constexpr float PUMP_LAT = 12.9f;
        for (int k = 0; k < 2; ++k) {
            const float s = p.s + (k == 0 ? -3.0f : 3.0f);
            game::StationPump pump;
            pump.pos = on(road, s, sd * PUMP_LAT);
            pump.spot = on(road, s, sd * (L::ROAD.rail_d - 1.4f));
            pump.working = !(p.dead_pump && k == 1);
            st.pumps.push_back(pump);
            d.obstacles.push_back(circle(road.lane_pos(s, sd * PUMP_LAT), 0.7f));
        }
        for (float along : {-7.5f, 7.5f})
            for (float across : {-5.5f, 5.5f})
                d.obstacles.push_back(
                    circle(road.lane_pos(p.s + along, sd * (PUMP_LAT + across)), 0.3f));
        st.shop_rect = game::StationRecord::Rect{-8.0f, 8.0f, 4.0f, 12.0f};
        const glm::vec3 shop_mid = st.F.o + st.F.right * 8.0f;
        st.vendor =
            game::StationRecord::Vendor{shop_mid + st.F.right * 2.5f, shop_mid + st.F.right * 0.5f};
        st.toilet = game::StationRecord::Toilet{st.F.o + st.F.t * 14.0f + st.F.right * 6.0f,
                                                st.F.o + st.F.t * 14.0f + st.F.right * 4.8f};
        st.door_center = st.F.o + st.F.right * 4.0f;
        d.stations.push_back(st);
        // The shop and the toilet booth are solid.
        d.obstacles.push_back(road_box(road, p.s, sd * 24.0f, 4.0f, 8.0f));
        d.obstacles.push_back(road_box(road, p.s + 14.0f, sd * 22.0f, 0.7f, 0.7f));
    }
}

void parked(PrologueData& d, const Road& road) {
    int n = 0;
    for (float s : pro::laybys(road))
        for (float ds : {-9.0f, 3.0f}) {
            game::ParkedCarRecord c;
            const float lat = L::ROAD.rail_d + 2.2f;
            c.pos = on(road, s + ds, lat);
            c.L = 4.2f, c.W = 1.75f, c.H = 1.45f;
            c.yaw = road.yaw_at(s + ds);
            c.cap = on(road, s + ds - 1.4f, lat - 0.9f, 0.75f);
            c.fuel = 0.2f + 0.15f * float(n % 4);
            c.owner = n % 3 == 1;
            c.wreck = n == 4;
            d.parked.push_back(c);
            d.obstacles.push_back(road_box(road, s + ds, lat, c.W / 2, c.L / 2));
            ++n;
        }
}

void hazards(PrologueData& d, const Road& road) {
    struct H {
        const char* kind;
        float f, lat, r;
    };
    const H list[] = {{"pothole", 0.07f, 1.6f, 0.6f}, {"puddle", 0.15f, 5.0f, 2.2f},
                      {"bump", 0.26f, 0.0f, 1.0f},    {"pothole", 0.35f, -1.9f, 0.7f},
                      {"puddle", 0.56f, 1.9f, 2.6f},  {"pothole", 0.63f, 5.4f, 0.5f},
                      {"bump", 0.93f, 0.0f, 1.0f},    {"puddle", 0.86f, -5.0f, 1.8f}};
    for (const H& h : list) d.hazards.push_back({h.kind, h.f * road.total, h.lat, h.r, 7.2f});
}

void road_works(PrologueData& d, const Road& road) {
    const float repair = road.S.at("repair");
    d.repair_closed = game::RepairClosure{repair - 60.0f, repair + 60.0f};
    // Cones on the line between the lanes, a taper before the closed stretch.
    for (float s = repair - 80.0f; s <= repair + 60.0f; s += 8.0f) {
        const float lat = s < repair - 60.0f ? 3.5f + (repair - 60.0f - s) / 20.0f * 1.75f : 3.5f;
        d.cones.push_back(on(road, s, lat));
    }
}

void lights(PrologueData& d, const Road& road) {
    const float s = road.S.at("lights");
    d.tl.push_back({1, on(road, s - 6.0f, L::ROAD.rail_d - 0.2f), road.yaw_at(s, false)});
    d.tl.push_back({-1, on(road, s + 6.0f, -(L::ROAD.rail_d - 0.2f)), road.yaw_at(s, true)});
}

void solid_roadside(PrologueData& d, const Road& road) {
    // The overpass pillars stand outside the rails; the truck only meets them off the road.
    const float s = road.S.at("overpass");
    for (float side : {-1.0f, 1.0f})
        d.obstacles.push_back(circle(road.lane_pos(s, side * (L::ROAD.rail_d + 1.6f)), 0.9f));
}

void factory(PrologueData& d) {
    const auto& F = L::FACTORY;
    constexpr float T = 0.3f, GATE = 9.0f;  // fence thickness; half width of the gate
    const float gx = L::ROAD_PTS[0].x;
    d.obstacles.push_back(aabb(F.x0 - T, F.x1 + T, F.z1 - T, F.z1 + T));  // north
    d.obstacles.push_back(aabb(F.x0 - T, F.x0 + T, F.z0, F.z1));          // west
    d.obstacles.push_back(aabb(F.x1 - T, F.x1 + T, F.z0, F.z1));          // east
    d.obstacles.push_back(
        aabb(F.x0 - T, gx - GATE, F.z0 - T, F.z0 + T));  // south, left of the gate
    d.obstacles.push_back(aabb(gx + GATE, F.x1 + T, F.z0 - T, F.z0 + T));
    for (const auto& h : pro::factory_halls()) d.obstacles.push_back(aabb(h.x0, h.x1, h.z0, h.z1));
}

void town(PrologueData& d, const Road& road) {
    for (const auto& b : pro::town_blocks(road))
        d.obstacles.push_back(aabb(b.x0, b.x1, b.z0, b.z1));
}

}  // namespace

game::PrologueData prologue_data() {
    const Road road = Road::from_layout();
    PrologueData d;
    factory(d);
    stations(d, road);
    parked(d, road);
    hazards(d, road);
    road_works(d, road);
    lights(d, road);
    solid_roadside(d, road);
    town(d, road);
    for (const std::string& e : game::validate_prologue_data(d, road))
        log_error("worldgen", "prologue data: %s", e.c_str());
    return d;
}

}  // namespace worldgen
