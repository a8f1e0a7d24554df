// The prologue's world: the factory with its halls and a fence gated where the road leaves,
// the road with kerbs, markings and guard rails (open at the forecourts and lay-bys), the
// bridge deck at road height over a river that runs straight out to the land's edge, the
// overpass, the fields with copses of trees, the town's edge, which stops at the yard's slab,
// and the land under all of it, out past the intro flight's far plane. Meshes only: the game makes
// triangle shapes from them, and the stations, cars, hazards and lights are built by the game from
// the prologue's data.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assets/gltf_writer.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/prologue/prologue_data.h"
#include "gen.h"
#include "prologue_plan.h"

namespace worldgen {

game::PrologueData prologue_data();

namespace {

using game::Road;

vec3 at3(const Road& road, float s, float lat, float y) {
    glm::vec2 p = road.lane_pos(s, lat);
    return {p.x, y, p.y};
}

// A strip along the road from s0 to s1 between two offsets, at height y, facing up; cut into
// pieces of about `step` metres so it follows the bends.
void strip(MeshAcc& a, const Road& road, float s0, float s1, float lat0, float lat1, float y,
           const std::string& mat, float step = 4.0f) {
    const int n = std::max(1, int((s1 - s0) / step));
    for (int i = 0; i < n; ++i) {
        const float sa = s0 + (s1 - s0) * float(i) / float(n);
        const float sb = s0 + (s1 - s0) * float(i + 1) / float(n);
        // The patch's true corners: on a bend the far side of a wide strip is longer than
        // the near one, and a parallelogram would leave wedges open between neighbours.
        a.patch(at3(road, sa, lat0, y), at3(road, sa, lat1, y), at3(road, sb, lat1, y),
                at3(road, sb, lat0, y), mat);
    }
}

void road_surface(Gen& g, const Road& road) {
    MeshAcc& a = g.coarse("pro_road");
    const float half = L::ROAD.half, rail = L::ROAD.rail_d;
    const float bridge = road.S.at("bridge");
    const auto open = pro::openings(road);
    strip(a, road, 0.0f, road.total, -half, half, 0.0f, "asphalt", 2.0f);
    for (float side : {-1.0f, 1.0f}) {
        // Kerbs, and the verge out to just beyond the rails.
        strip(a, road, 0.0f, road.total, side > 0 ? half : -half - pro::KERB,
              side > 0 ? half + pro::KERB : -half, 0.12f, "kerb", 2.0f);
        strip(a, road, 0.0f, bridge - pro::BRIDGE_HALF, side > 0 ? half + pro::KERB : -rail - 1.0f,
              side > 0 ? rail + 1.0f : -half - pro::KERB, 0.01f, "path");
        strip(a, road, bridge + pro::BRIDGE_HALF, road.total,
              side > 0 ? half + pro::KERB : -rail - 1.0f,
              side > 0 ? rail + 1.0f : -half - pro::KERB, 0.01f, "path");
    }
    // Markings: the double centre line and dashes between the lanes of each direction.
    for (float lat : {-0.12f, 0.12f})
        strip(a, road, 4.0f, road.total - 4.0f, lat - 0.06f, lat + 0.06f, 0.015f, "white");
    for (float s = 4.0f; s < road.total - 6.0f; s += 9.0f)
        for (float lat : {-L::ROAD.lane_w, L::ROAD.lane_w})
            strip(a, road, s, s + 3.0f, lat - 0.06f, lat + 0.06f, 0.015f, "white", 3.0f);
    for (float lat : {-(half - 0.5f), half - 0.5f})
        strip(a, road, 4.0f, road.total - 4.0f, lat - 0.07f, lat + 0.07f, 0.015f, "white");
    // Guard rails on posts, open at the forecourts and lay-bys.
    MeshAcc& r = g.coarse("pro_rails");
    for (int side : {-1, 1})
        for (float s = 2.0f; s < road.total - 2.0f; s += 4.0f) {
            if (pro::rail_open(open, s + 2.0f, side)) continue;
            const float lat = float(side) * rail;
            r.beam(at3(road, s, lat, 0.0f), at3(road, s, lat, 0.8f), 0.1f, "steel");
            r.beam(at3(road, s, lat, 0.62f), at3(road, s + 4.0f, lat, 0.62f), 0.08f, "rail");
            r.beam(at3(road, s, lat, 0.42f), at3(road, s + 4.0f, lat, 0.42f), 0.08f, "rail");
        }
    // Forecourts and lay-bys: paved beyond the rail line.
    for (const pro::Opening& o : open) {
        const float sd = float(o.side);
        strip(a, road, o.s0, o.s1, sd > 0 ? half + pro::KERB : -30.0f,
              sd > 0 ? 30.0f : -half - pro::KERB, 0.02f, "asphalt");
    }
}

void bridge_and_river(Gen& g, const Road& road) {
    MeshAcc& a = g.coarse("pro_bridge");
    const float b = road.S.at("bridge"), half = L::ROAD.half;
    const float s0 = b - pro::BRIDGE_HALF, s1 = b + pro::BRIDGE_HALF;
    // The deck at road height, its underside and edge beams, railings and two piers.
    strip(a, road, s0, s1, -half - 1.2f, -half, 0.12f, "concreteDark");
    strip(a, road, s0, s1, half, half + 1.2f, 0.12f, "concreteDark");
    for (float s = s0; s < s1; s += 2.0f)
        for (float side : {-1.0f, 1.0f}) {
            const vec3 c = at3(road, s + 1.0f, 0.0f, -0.6f);
            (void)c;
            a.beam(at3(road, s, side * (half + 1.2f), -0.9f),
                   at3(road, s + 2.0f, side * (half + 1.2f), -0.9f), 0.9f, "concreteDark");
            a.beam(at3(road, s, side * (half + 1.0f), 0.12f),
                   at3(road, s, side * (half + 1.0f), 1.1f), 0.08f, "steel");
            a.beam(at3(road, s, side * (half + 1.0f), 1.05f),
                   at3(road, s + 2.0f, side * (half + 1.0f), 1.05f), 0.07f, "rail");
        }
    for (float s = s0; s < s1; s += 2.0f)
        a.beam(at3(road, s, 0.0f, -0.35f), at3(road, s + 2.0f, 0.0f, -0.35f), 0.6f, "concreteDark");
    strip(a, road, s0, s1, -half - 1.2f, half + 1.2f, -0.7f, "concreteDark");
    for (float ds : {-pro::RIVER_HALF * 0.45f, pro::RIVER_HALF * 0.45f})
        for (float lat : {-5.0f, 5.0f})
            a.cylinder(at3(road, b + ds, lat, pro::RIVER_BED), 0.9f, 0.8f, -pro::RIVER_BED - 0.7f,
                       12, "concreteDark");
}

// The frame of the river: a straight channel across the road at the bridge, `along` the
// road's way there and `lat` across it, so that it runs on, straight, to the edge of the land.
struct RiverFrame {
    glm::vec2 c, d, r;
    explicit RiverFrame(const Road& road) {
        const game::RoadSample rs = road.at(road.S.at("bridge"));
        c = rs.pos, d = rs.dir, r = rs.right;
    }
    vec3 at(float along, float lat, float y) const {
        const glm::vec2 p = c + d * along + r * lat;
        return {p.x, y, p.y};
    }
    float along(glm::vec2 p) const { return glm::dot(p - c, d); }
};

// How far the land reaches beyond the road, the river and the town on every side: past the
// intro flight's far plane from anywhere along its path.
constexpr float LAND_REACH = 2600.0f;
// The land lies this far below the fields: deep enough that the depth test keeps the road
// above it far into the haze.
constexpr float LAND_Y = -1.5f;
constexpr float FIELDS_OUT = 170.0f;  // how far the fields reach from the road's centre

void river(Gen& g, const Road& road) {
    MeshAcc& w = g.coarse("pro_river");
    const RiverFrame f(road);
    const float L = LAND_REACH + 2000.0f, rh = pro::RIVER_HALF, bh = pro::BRIDGE_HALF;
    // The banks' tops: the fields' level beside them, the land's beyond.
    auto top = [](float lat) {
        const float k = std::clamp((std::abs(lat) - FIELDS_OUT - 5.0f) / 15.0f, 0.0f, 1.0f);
        return LAND_Y * k;
    };
    std::vector<float> cuts;
    for (float lat = -L; lat < L; lat += 200.0f) cuts.push_back(lat);
    for (float e : {FIELDS_OUT + 5.0f, FIELDS_OUT + 20.0f})
        for (float side : {-1.0f, 1.0f}) cuts.push_back(side * e);
    cuts.push_back(L);
    std::sort(cuts.begin(), cuts.end());
    // Water over its bed, in pieces so that no triangle spans kilometres.
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const float l0 = cuts[i], l1 = cuts[i + 1];
        w.patch(f.at(-rh, l0, pro::RIVER_Y), f.at(rh, l0, pro::RIVER_Y), f.at(rh, l1, pro::RIVER_Y),
                f.at(-rh, l1, pro::RIVER_Y), "water");
        w.patch(f.at(-rh, l0, pro::RIVER_BED), f.at(rh, l0, pro::RIVER_BED),
                f.at(rh, l1, pro::RIVER_BED), f.at(-rh, l1, pro::RIVER_BED), "soil");
        // The banks slope from the ground at the bridge's ends down to the bed.
        for (float side : {-1.0f, 1.0f})
            w.patch(f.at(side * bh, l0, top(l0)), f.at(side * rh, l0, pro::RIVER_BED),
                    f.at(side * rh, l1, pro::RIVER_BED), f.at(side * bh, l1, top(l1)), "lawn");
    }
}

// The land under everything, below the fields: a wide square round the road with
// the river's channel cut out, so that the ground runs on into the haze and never ends in
// an edge with the sky below it.
void land(Gen& g, const Road& road) {
    MeshAcc& a = g.coarse("pro_land");
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (float s = 0.0f; s <= road.total; s += 10.0f) {
        lo = glm::min(lo, road.at(s).pos);
        hi = glm::max(hi, road.at(s).pos);
    }
    lo -= glm::vec2(LAND_REACH);
    hi += glm::vec2(LAND_REACH);
    const RiverFrame f(road);
    const float y = LAND_Y;
    // Each half of the square on its own side of the channel: a convex polygon, cut from
    // the square by the bank's line, laid as a fan.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<glm::vec2> poly = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
        auto inside = [&](glm::vec2 p) { return side * f.along(p) >= pro::BRIDGE_HALF; };
        std::vector<glm::vec2> cut;
        for (size_t i = 0; i < poly.size(); ++i) {
            const glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
            if (inside(p)) cut.push_back(p);
            if (inside(p) != inside(q)) {
                const float ap = side * f.along(p) - pro::BRIDGE_HALF;
                const float aq = side * f.along(q) - pro::BRIDGE_HALF;
                cut.push_back(p + (q - p) * (ap / (ap - aq)));
            }
        }
        for (size_t i = 1; i + 1 < cut.size(); ++i)
            a.patch({cut[0].x, y, cut[0].y}, {cut[i].x, y, cut[i].y},
                    {cut[i + 1].x, y, cut[i + 1].y}, {cut[i + 1].x, y, cut[i + 1].y}, "lawn");
    }
}

void overpass(Gen& g, const Road& road) {
    MeshAcc& a = g.coarse("pro_overpass");
    const float s = road.S.at("overpass"), h = L::ROAD.bridge_h, w = pro::OVERPASS_W / 2;
    const float reach = L::ROAD.rail_d + 8.0f;
    // Deck: underside at the clearance, 1.2 m thick, with parapets; pillars outside the rails.
    for (float y : {h, h + 1.2f})
        strip(a, road, s - w, s + w, -reach, reach, y, "concreteDark", 2.0f);
    for (float side : {-1.0f, 1.0f}) {
        a.beam(at3(road, s - w, 0.0f, h + 0.6f) + vec3(0), at3(road, s - w, side * reach, h + 0.6f),
               1.2f, "concreteDark");
        a.beam(at3(road, s + w, 0.0f, h + 0.6f), at3(road, s + w, side * reach, h + 0.6f), 1.2f,
               "concreteDark");
        a.cylinder(at3(road, s, side * (L::ROAD.rail_d + 1.6f), 0.0f), 0.9f, 0.9f, h, 14,
                   "concreteDark");
        // Ramps down to the countryside on both sides.
        a.beam(at3(road, s, side * reach, h + 0.6f), at3(road, s, side * (reach + 60.0f), 0.0f),
               8.0f, "concreteDark");
    }
}

// Copses and single trees over the fields on both sides, never on the road, the river, the
// factory's ground, a station's forecourt, the overpass's ramps, the town or the yard.
void trees(Gen& g, const Road& road) {
    MeshAcc& a = g.coarse("pro_trees");
    engine::Rng rng(1987);
    const RiverFrame f(road);
    const float ov = road.S.at("overpass");
    const auto town = pro::town_blocks(road);
    const auto stations = pro::stations(road);
    const auto& F = L::FACTORY;
    static const char* CROWNS[] = {"crownGreen", "crownOlive", "crownAutumn", "crownYellow"};
    auto free_at = [&](glm::vec2 p) {
        const game::RoadProjection pr = road.project(p);
        if (pr.d < L::ROAD.rail_d + 24.0f) return false;
        if (std::abs(f.along(p)) < pro::BRIDGE_HALF + 10.0f) return false;
        if (p.x > F.x0 - 70.0f && p.x < F.x1 + 70.0f && p.y > F.z0 - 20.0f && p.y < F.z1 + 70.0f)
            return false;
        if (std::abs(pr.s - ov) < 25.0f && pr.d < L::ROAD.rail_d + 80.0f) return false;
        for (const pro::StationPlan& st : stations)
            if (std::abs(pr.s - st.s) < 60.0f && pr.d < 90.0f) return false;
        for (const pro::Block& b : town)
            if (p.x > b.x0 - 8.0f && p.x < b.x1 + 8.0f && p.y > b.z0 - 8.0f && p.y < b.z1 + 8.0f)
                return false;
        return !(p.x > -90.0f && p.x < 90.0f && p.y > -90.0f && p.y < 80.0f);  // the yard
    };
    int planted = 0;
    for (float s = 10.0f; s < road.total; s += float(rng.range(14.0, 34.0)))
        for (float side : {-1.0f, 1.0f}) {
            if (!rng.chance(0.7)) continue;
            const float lat =
                side * float(L::ROAD.rail_d + 30.0f + rng.range(0.0, 1.0) * rng.range(0.0, 130.0));
            const glm::vec2 c = road.lane_pos(s, lat);
            const int n = rng.range_int(1, 5);
            const std::string crown = CROWNS[size_t(rng.range_int(0, 3))];
            const bool tall = rng.chance(0.25);
            for (int i = 0; i < n; ++i) {
                const glm::vec2 p =
                    c + glm::vec2(float(rng.range(-9.0, 9.0)), float(rng.range(-9.0, 9.0)));
                const float h = float(rng.range(7.0, 13.0)) * (tall ? 1.3f : 1.0f);
                if (!free_at(p)) continue;
                low_poly_tree(a, vec3(p.x, -0.05f, p.y), h, tall,
                              rng.chance(0.8) ? crown : CROWNS[size_t(rng.range_int(0, 3))], rng);
                ++planted;
            }
        }
    log_info("worldgen", "prologue trees: %d", planted);
}

void countryside(Gen& g, const Road& road) {
    MeshAcc& a = g.coarse("pro_country");
    const float b = road.S.at("bridge");
    const float in = L::ROAD.rail_d + 1.0f, out = FIELDS_OUT;
    // The fields on both sides, cut where the river's banks are.
    for (float side : {-1.0f, 1.0f}) {
        strip(a, road, 0.0f, b - pro::BRIDGE_HALF, side > 0 ? in : -out, side > 0 ? out : -in,
              -0.02f, "lawn", 6.0f);
        strip(a, road, b + pro::BRIDGE_HALF, road.total, side > 0 ? in : -out, side > 0 ? out : -in,
              -0.02f, "lawn", 6.0f);
    }
    trees(g, road);
}

void factory(Gen& g) {
    MeshAcc& a = g.coarse("pro_factory");
    const auto& F = L::FACTORY;
    const float cx = (F.x0 + F.x1) / 2, cz = (F.z0 + F.z1) / 2;
    a.box(vec3(cx, 0.0f, cz), vec3(F.x1 - F.x0, 0.04f, F.z1 - F.z0), "slab");
    for (const pro::Block& h : pro::factory_halls()) {
        g.solid6(a, vec3((h.x0 + h.x1) / 2, h.h / 2, (h.z0 + h.z1) / 2),
                 vec3(h.x1 - h.x0, h.h, h.z1 - h.z0),
                 {"panelBlockB", "panelBlockB", "", "roof", "panelBlockB", "panelBlockB"}, false);
        // A row of high windows and a roller door on the side facing the yard's lane.
        for (float x = h.x0 + 3.0f; x < h.x1 - 2.0f; x += 4.0f)
            for (float z : {h.z0 - 0.02f, h.z1 + 0.02f})
                a.box(vec3(x, h.h - 2.5f, z), vec3(2.4f, 1.2f, 0.04f), "windowDark");
    }
    // The fence on posts, with the gate where the road leaves (the south side, at its x).
    const float gx = L::ROAD_PTS[0].x, gate = 9.0f, fh = 2.2f;
    auto fence = [&](vec3 p0, vec3 p1) {
        const float len = glm::length(p1 - p0);
        const int posts = std::max(2, int(len / 3.0f) + 1);
        for (int i = 0; i < posts; ++i) {
            const vec3 p = p0 + (p1 - p0) * (float(i) / float(posts - 1));
            a.beam(p, p + vec3(0, fh, 0), 0.08f, "fence");
        }
        for (float y : {0.3f, fh - 0.1f})
            a.beam(p0 + vec3(0, y, 0), p1 + vec3(0, y, 0), 0.05f, "fence");
        a.box((p0 + p1) * 0.5f + vec3(0, fh / 2, 0),
              vec3(std::max(0.02f, std::abs(p1.x - p0.x)), fh - 0.3f,
                   std::max(0.02f, std::abs(p1.z - p0.z))),
              "fence");
    };
    fence(vec3(F.x0, 0, F.z1), vec3(F.x1, 0, F.z1));
    fence(vec3(F.x0, 0, F.z0), vec3(F.x0, 0, F.z1));
    fence(vec3(F.x1, 0, F.z0), vec3(F.x1, 0, F.z1));
    fence(vec3(F.x0, 0, F.z0), vec3(gx - gate, 0, F.z0));
    fence(vec3(gx + gate, 0, F.z0), vec3(F.x1, 0, F.z0));
    for (float x : {gx - gate, gx + gate})
        a.box(vec3(x, 1.5f, F.z0), vec3(0.5f, 3.0f, 0.5f), "brick");
    // The ground around the factory.
    a.box(vec3(cx, -0.03f, cz), vec3(F.x1 - F.x0 + 200.0f, 0.02f, F.z1 - F.z0 + 120.0f), "lawn");
}

void town_edge(Gen& g, const Road& road) {
    MeshAcc& a = g.coarse("pro_town");
    int k = 0;
    for (const pro::Block& b : pro::town_blocks(road)) {
        const std::string m = k % 2 ? "panelBlock" : "panelBlockB";
        g.solid6(a, vec3((b.x0 + b.x1) / 2, b.h / 2, (b.z0 + b.z1) / 2),
                 vec3(b.x1 - b.x0, b.h, b.z1 - b.z0), {m, m, "", "roof", "", ""}, false);
        // Windows on the faces toward and away from the road, every 3 m along and up, the row
        // centred on the face.
        const float len = b.x1 - b.x0;
        int n = 0;
        for (float x = 2.0f; x < len - 1.0f; x += 3.0f) ++n;
        std::vector<float> cols;
        for (int j = 0; j < n; ++j) cols.push_back((len - 3.0f * float(n - 1)) / 2 + 3.0f * j);
        int storeys = 0;
        for (float y = 1.5f; y < b.h - 1.0f; y += 3.0f) ++storeys;
        const int k0 = k;
        // About one window in six lit, scattered: a hash of the window's number.
        auto lit = [&](int s, int j) {
            return ((uint32_t(k0 + s * n + j) * 2654435761u) >> 13) % 6 == 0;
        };
        const WindowRows rows{3.0f, 0.8f, 1.4f, 1.4f, storeys, b.h};
        window_faces(a, vec3((b.x0 + b.x1) / 2, 0, (b.z0 + b.z1) / 2), vec3(0, 0, 1), len,
                     b.z1 - b.z0, cols, rows, m,
                     [&](int s, int c) { return lit(s, c) ? "windowLit" : "windowDark"; });
        k = k0 + storeys * n;
    }
}

}  // namespace

bool write_prologue(const std::string& out_dir) {
    namespace fs = std::filesystem;
    const Road road = Road::from_layout();
    Gen g;
    g.asset.name = "prologue_world.baked";
    g.asset.nodes[size_t(g.root)].name = "prologue_world";
    factory(g);
    road_surface(g, road);
    bridge_and_river(g, road);
    overpass(g, road);
    river(g, road);
    land(g, road);
    countryside(g, road);
    town_edge(g, road);
    g.finish();
    const fs::path out(out_dir);
    std::error_code ec;
    fs::create_directories(out / "data", ec);
    fs::create_directories(out / "assets" / "world", ec);
    if (!engine::assets::write_glb(g.asset, out / "assets" / "world" / "prologue_world.baked.glb"))
        return false;
    const fs::path data = out / "data" / "prologue_data.json";
    if (!engine::save_json_file(data, prologue_data().to_json(), 1)) {
        log_error("worldgen", "cannot write %s", data.string().c_str());
        return false;
    }
    log_info("worldgen", "prologue world: %zu nodes, %zu meshes", g.asset.nodes.size(),
             g.asset.meshes.size());
    return true;
}

}  // namespace worldgen
