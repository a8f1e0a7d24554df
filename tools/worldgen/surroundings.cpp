// What lies round the yard beyond its asphalt, for the views out of the flat's windows, off the
// balcony and over the roofs: a row of garages behind the house, copses of trees on the land,
// and the panel blocks of the next streets in the haze. Drawn only: nobody walks out there.
// Everything keeps well away from the prologue's road and the lane from its end to the yard,
// since the prologue's world lies round the same yard.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "game/prologue/road.h"
#include "gen.h"
#include "ground_plan.h"

namespace worldgen {

void low_poly_tree(MeshAcc& a, const vec3& base, float h, bool tall, const std::string& crown,
                   engine::Rng& rng) {
    const float trunk = h * (tall ? 0.22f : 0.34f), r = tall ? h * 0.16f : h * 0.3f;
    const quat turn = glm::angleAxis(float(rng.range(0.0, 6.2832)), vec3(0, 1, 0));
    // The trunk stands in the ground and runs up into the crown: neither end is ever seen.
    const float stem = trunk + 0.4f * h * (tall ? 0.5f : 0.3f);
    a.lathe(base, {{0.05f * h, 0.0f}, {0.03f * h, stem}}, 6, "bark", turn);
    const float ch = h - trunk;
    const float w = float(rng.range(0.85, 1.15));
    a.lathe(base + vec3(0, trunk, 0),
            {{r * 0.45f, 0.0f}, {r * w, ch * 0.3f}, {r * 0.85f, ch * 0.65f}, {0.0f, ch}}, 7, crown,
            turn);
}

void window_wall(MeshAcc& a, const vec3& corner, const vec3& right, float length,
                 const std::vector<float>& cols, const WindowRows& rows, const std::string& wall,
                 const std::function<std::string(int storey, int col)>& pane) {
    const vec3 up(0, 1, 0);
    auto band = [&](float x0, float x1, float y0, float y1, const std::string& mat) {
        if (x1 > x0 && y1 > y0)
            a.quad(corner + right * x0 + up * y0, right * (x1 - x0), up * (y1 - y0), mat);
    };
    float below = 0.0f;  // the top of the last row of panes
    for (int s = 0; s < rows.storeys; ++s) {
        const float y0 = float(s) * rows.storey_h + rows.sill, y1 = y0 + rows.pane_h;
        band(0.0f, length, below, y0, wall);
        float x = 0.0f;
        for (size_t k = 0; k < cols.size(); ++k) {
            const float x0 = cols[k] - rows.pane_w / 2, x1 = cols[k] + rows.pane_w / 2;
            band(x, x0, y0, y1, wall);
            band(x0, x1, y0, y1, pane(s, int(k)));
            x = x1;
        }
        band(x, length, y0, y1, wall);
        below = y1;
    }
    band(0.0f, length, below, rows.top, wall);
}

void window_faces(MeshAcc& a, const vec3& foot, const vec3& across, float length, float depth,
                  const std::vector<float>& cols, const WindowRows& rows, const std::string& wall,
                  const std::function<std::string(int storey, int col)>& pane) {
    for (float side : {-1.0f, 1.0f}) {
        const vec3 out = across * side;
        const vec3 right = glm::cross(vec3(0, 1, 0), out);
        window_wall(a, foot + out * (depth / 2) - right * (length / 2), right, length, cols, rows,
                    wall, pane);
    }
}

namespace {

using groundplan::LAND_Y;

// Whether a plan point keeps clear of the prologue's road, its fields and copses (they reach
// about 170 m out from it), and of the lane from the road's end into the yard, by `margin`.
class Clearance {
public:
    bool ok(glm::vec2 p, float margin = 0.0f) const {
        const glm::vec2 end = _road.pts.back(), yard(L::TRUCK.x, L::TRUCK.z), d = yard - end;
        const float t = std::clamp(glm::dot(p - end, d) / glm::dot(d, d), 0.0f, 1.0f);
        const float lane = glm::length(p - (end + d * t));
        return _road.project(p).d > 200.0f + margin && lane > 40.0f + margin;
    }

private:
    game::Road _road = game::Road::from_layout();
};

// A row of brick garages on the land behind the house, their doors toward it; their count.
int garages(MeshAcc& a, engine::Rng& rng) {
    constexpr float W = 3.4f, DEPTH = 6.0f, H = 2.5f, FRONT = -92.0f;
    static const char* DOORS[] = {"darkMetal", "containerGreen", "bluePaint", "redPaint", "steel"};
    const int n = 17;
    const float x0 = -W * float(n) / 2;
    for (int i = 0; i < n; ++i) {
        const float cx = x0 + W * (float(i) + 0.5f), h = H + float(rng.range(-0.1, 0.15));
        a.box6(vec3(cx, LAND_Y + h / 2, FRONT - DEPTH / 2), vec3(W - 0.04f, h, DEPTH),
               {"brick", "brick", "", "", "brick", "brick"});
        a.box(vec3(cx, LAND_Y + h + 0.06f, FRONT - DEPTH / 2 + 0.15f),
              vec3(W + 0.02f, 0.12f, DEPTH + 0.3f), "roof");
        // The door, a little in from the front, and the concrete apron before it.
        const std::string door = DOORS[size_t(rng.range_int(0, 4))];
        a.quad(vec3(cx - 1.3f, LAND_Y + 0.05f, FRONT + 0.01f), vec3(2.6f, 0, 0), vec3(0, 2.05f, 0),
               door);
        a.patch(vec3(cx - W / 2, LAND_Y + 0.02f, FRONT), vec3(cx + W / 2, LAND_Y + 0.02f, FRONT),
                vec3(cx + W / 2, LAND_Y + 0.02f, FRONT + 4.0f),
                vec3(cx - W / 2, LAND_Y + 0.02f, FRONT + 4.0f), "concreteDark");
    }
    return n;
}

// Trees over the land: a belt behind the garages and copses off the yard's sides.
int copses(MeshAcc& a, engine::Rng& rng, const Clearance& clear) {
    static const char* CROWNS[] = {"crownGreen", "crownOlive", "crownAutumn", "crownYellow"};
    struct Area {
        float x0, x1, z0, z1;
        int n;
    };
    const Area areas[] = {{-150.0f, 150.0f, -150.0f, -108.0f, 60},
                          {-190.0f, -92.0f, -100.0f, 70.0f, 30},
                          {92.0f, 170.0f, -160.0f, 10.0f, 24},
                          {-120.0f, 40.0f, 82.0f, 130.0f, 18}};
    // Mostly green and olive, with the autumn's reds and yellows among them.
    auto pick = [&] {
        const double u = rng.uniform();
        return CROWNS[u < 0.35 ? 0 : u < 0.6 ? 1 : u < 0.8 ? 2 : 3];
    };
    int planted = 0;
    for (const Area& ar : areas)
        for (int i = 0; i < ar.n; ++i) {
            const glm::vec2 p(float(rng.range(ar.x0, ar.x1)), float(rng.range(ar.z0, ar.z1)));
            const bool tall = rng.chance(0.3);
            const float h = float(rng.range(7.0, 13.0)) * (tall ? 1.3f : 1.0f);
            const std::string crown = pick();
            if (!clear.ok(p)) continue;
            low_poly_tree(a, vec3(p.x, LAND_Y - 0.05f, p.y), h, tall, crown, rng);
            ++planted;
        }
    return planted;
}

// Panel blocks of the next streets, a few hundred metres out: shells with rows of windows on
// their long sides, a lit one here and there.
int far_blocks(MeshAcc& a, engine::Rng& rng, const Clearance& road) {
    struct Block {
        float cx, cz, length;
        bool along_x;
        int storeys;
        const char* mat;
    };
    const Block blocks[] = {{-130.0f, -270.0f, 64.0f, true, 9, "panelBlock"},
                            {70.0f, -320.0f, 90.0f, true, 12, "panelBlockB"},
                            {250.0f, -210.0f, 60.0f, false, 9, "panelBlock"},
                            {-300.0f, -80.0f, 72.0f, false, 9, "panelBlockB"},
                            {-260.0f, 160.0f, 54.0f, false, 12, "panelBlock"},
                            {-140.0f, 320.0f, 66.0f, true, 9, "panelBlockB"},
                            {-40.0f, -480.0f, 80.0f, true, 16, "panelBlock"},
                            {-430.0f, -300.0f, 60.0f, true, 12, "panelBlockB"}};
    constexpr float DEPTH = 12.0f, STEP = 3.0f;
    int built = 0;
    for (const Block& b : blocks) {
        const float h = float(b.storeys) * L::FLOOR_H;
        const vec3 along = b.along_x ? vec3(1, 0, 0) : vec3(0, 0, 1);
        const vec3 across = b.along_x ? vec3(0, 0, 1) : vec3(1, 0, 0);
        const vec3 c(b.cx, LAND_Y, b.cz);
        bool clear = true;
        for (float s : {-0.5f, 0.5f})
            for (float t : {-0.5f, 0.5f}) {
                const vec3 p = c + along * (s * b.length) + across * (t * DEPTH);
                clear = clear && road.ok({p.x, p.z}, 30.0f);
            }
        if (!clear) continue;
        ++built;
        const vec3 size = b.along_x ? vec3(b.length, h, DEPTH) : vec3(DEPTH, h, b.length);
        MeshAcc::FaceMats faces = {b.mat, b.mat, "", "roof", b.mat, b.mat};
        for (int f : b.along_x ? std::array<int, 2>{4, 5} : std::array<int, 2>{0, 1})
            faces[size_t(f)] = "";  // the long faces carry the windows
        a.box6(c + vec3(0, h / 2, 0), size, faces);
        std::vector<float> cols;
        for (float x = 1.5f; x < b.length - 1.5f; x += STEP) cols.push_back(x);
        const WindowRows rows{L::FLOOR_H, 0.9f, 1.4f, 1.4f, b.storeys, h};
        window_faces(a, c, across, b.length, DEPTH, cols, rows, b.mat,
                     [&](int, int) { return rng.chance(0.12) ? "windowLit" : "windowDark"; });
    }
    return built;
}

}  // namespace

void build_surroundings(Gen& g) {
    engine::Rng rng(2411);
    const int sheds = garages(g.coarse("yard_garages"), rng);
    const Clearance clear;
    const int trees = copses(g.coarse("yard_trees"), rng, clear);
    const int blocks = far_blocks(g.coarse("yard_far_blocks"), rng, clear);
    log_info("worldgen", "surroundings: %d garages, %d trees, %d far blocks", sheds, trees, blocks);
}

}  // namespace worldgen
