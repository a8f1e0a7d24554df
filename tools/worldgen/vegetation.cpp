// The yard's greenery, written beside the world: the vegetation data (tree spots, leaf piles
// and the instance sets), the vegetation model, the two lawn masks and the textures of its
// materials. Trunks stand on the lawns as cylinders in the colliders and as yard obstacles.
// Everything comes from the drawn ground (ground_plan.h), the yard's obstacles and one seeded
// generator, so the files are the same bytes on every run.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/gltf_writer.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/image.h"
#include "gen.h"
#include "ground_plan.h"

namespace worldgen {

namespace {

namespace render = engine::render;
using engine::Rng;

// The lawn rectangle the masks cover, and their size (the game reads both from the files).
constexpr float LX0 = -46.0f, LZ0 = -33.0f, LW = 92.0f;  // 69 m deep: MH cells
// CELL is the same in x and z, so the depth follows from MH: 92 / 768 is about 0.12 m, and 576
// such cells span 69 m, from z = -33 to 36. Changing MW without MH therefore changes how deep the
// masks reach.
constexpr int MW = 768, MH = 576;
constexpr float CELL = LW / MW;
constexpr float TAU = 2.0f * engine::pi<float>;

// A species name that is missing from SPECIES would still give the tree its spot, collider and
// obstacle, but no instance set, since build_vegetation collects the sets by going over SPECIES.
struct Tree {
    float x, z;
    const char* species;
    float scale;  // of the 10 m model
    float yaw;
};

// The trees stand on the lawns, clear of the paths, the playground's furniture and the fence.
constexpr Tree TREES[] = {
    {-28.0f, 16.5f, "birch", 1.05f, 0.3f},  {-23.5f, 17.8f, "maple", 0.95f, 1.9f},
    {-16.5f, 17.2f, "oak", 1.2f, 4.0f},     {-8.6f, 17.0f, "poplar", 1.3f, 2.2f},
    {-9.0f, -3.2f, "birch", 0.92f, 5.1f},   {-8.7f, 4.5f, "oak", 1.0f, 0.8f},
    {-28.3f, 7.6f, "maple", 1.1f, 3.3f},    {-27.5f, -2.0f, "poplar", 1.15f, 1.2f},
    {9.5f, 16.8f, "maple", 1.0f, 2.6f},     {15.5f, 14.5f, "birch", 1.1f, 0.1f},
    {22.0f, 17.6f, "oak", 1.25f, 3.8f},     {28.6f, 12.0f, "poplar", 1.2f, 5.5f},
    {26.8f, 4.0f, "maple", 0.95f, 4.4f},    {18.5f, 6.5f, "birch", 1.0f, 1.7f},
    {-27.5f, -12.0f, "poplar", 1.1f, 0.6f}, {-20.0f, -10.5f, "oak", 0.9f, 2.9f},
};
constexpr const char* SPECIES[] = {"birch", "maple", "oak", "poplar"};

// The lengths are metres at scale 1; build_vegetation multiplies crown_r by the tree's scale for
// the spot's `crownR`. The bark colours run from bark_dark at the foot to bark at the top, and
// each leaf card takes a random mix of leaf_a and leaf_b.
struct Species {
    float crown_r, crown_h, crown_y;  // crown radius and half height, centre height (10 m model)
    glm::vec3 bark, bark_dark, leaf_a, leaf_b;
};

Species species_of(const std::string& s) {
    if (s == "birch")
        return {2.6f,
                2.9f,
                7.0f,
                {0.86f, 0.84f, 0.78f},
                {0.12f, 0.11f, 0.1f},
                {0.62f, 0.52f, 0.1f},
                {0.4f, 0.45f, 0.12f}};
    if (s == "oak")
        return {3.8f,
                2.6f,
                6.6f,
                {0.2f, 0.15f, 0.1f},
                {0.1f, 0.08f, 0.05f},
                {0.35f, 0.3f, 0.08f},
                {0.22f, 0.3f, 0.07f}};
    if (s == "poplar")
        return {1.9f,
                3.6f,
                6.4f,
                {0.35f, 0.33f, 0.27f},
                {0.16f, 0.15f, 0.12f},
                {0.55f, 0.5f, 0.1f},
                {0.3f, 0.4f, 0.1f}};
    // The maple has no test of its own: these are its numbers, and a name that matches none of the
    // tests above gets them too.
    return {3.2f,
            2.7f,
            6.8f,
            {0.25f, 0.19f, 0.13f},
            {0.12f, 0.09f, 0.06f},
            {0.65f, 0.22f, 0.05f},
            {0.55f, 0.38f, 0.06f}};
}

// Value noise in 0..1, smooth between integer lattice points.
float hash2(int x, int y, int seed) {
    // The casts to unsigned make negative lattice points and overflow wrap in a defined way. Both
    // occur: the lawns begin at x = -46, and the factors are large.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

float noise(float x, float y, int seed) {
    // Floor, not a plain cast, because a cast rounds toward zero. For x = -16.1 floor gives cell
    // -17 and fraction 0.9; a cast would give -16 and -0.1, and the blend below would leave its
    // range on the negative side of the yard.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    // This easing curve has zero slope at 0 and 1, so neighbouring cells meet without a visible
    // crease along the lattice lines.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = hash2(ix, iy, seed), b = hash2(ix + 1, iy, seed);
    const float c = hash2(ix, iy + 1, seed), d = hash2(ix + 1, iy + 1, seed);
    return glm::mix(glm::mix(a, b, fx), glm::mix(c, d, fx), fy);
}

float fbm(float x, float y, int seed) {
    // The weights add up to 1, so the sum stays in 0..1 like noise() itself. Each layer takes its
    // own seed: a call with seed 1 uses 1 to 3 and one with seed 5 uses 5 to 7, so the two fields
    // in paint_masks share no layer.
    return 0.55f * noise(x, y, seed) + 0.3f * noise(x * 2.1f, y * 2.1f, seed + 1) +
           0.15f * noise(x * 4.3f, y * 4.3f, seed + 2);
}

// Distance from a point to a rectangle of the obstacles list (0 inside).
float rect_dist(const json& o, float x, float z) {
    // A row holds x0, z0, x1, z1 and then the height, which is not read here. At most one of the
    // two differences is positive: with x0 = 2, x1 = 5 and x = 6.5 they are -4.5 and 1.5, so dx is
    // 1.5.
    const float dx = std::max({o[0].get<float>() - x, 0.0f, x - o[2].get<float>()});
    const float dz = std::max({o[1].get<float>() - z, 0.0f, z - o[3].get<float>()});
    return std::sqrt(dx * dx + dz * dz);
}

// Answers where things may stand. It refers to the live generator, whose obstacle list grows while
// the trees are planted, so the count is fixed at the start and the loops stop there. Distances to
// the trunks have to be checked separately, as scatter() does.
struct Site {
    const Gen& g;
    size_t own_obstacles = 0;  // the obstacles before the greenery's own trunks

    // Returns the first lawn that holds the point, or null off the lawns. A hit does not rule out
    // a path at the same point, so callers test path_dist() as well.
    const groundplan::Patch* lawn_at(float x, float z) const {
        for (const groundplan::Patch& l : groundplan::LAWNS)
            if (l.contains(x, z)) return &l;
        return nullptr;
    }
    float path_dist(float x, float z) const {
        float d = 1e9f;
        for (const groundplan::Patch& p : groundplan::PATHS) {
            const float dx = std::max({p.x0 - x, 0.0f, x - p.x1});
            const float dz = std::max({p.z0 - z, 0.0f, z - p.z1});
            d = std::min(d, std::sqrt(dx * dx + dz * dz));
        }
        return d;
    }
    // The distance to the nearest side for a point inside the lawn; outside it turns negative.
    float edge_dist(const groundplan::Patch& l, float x, float z) const {
        return std::min({x - l.x0, l.x1 - x, z - l.z0, l.z1 - z});
    }
    // On a lawn, `margin` from its curbs and the paths, and `clear` from every obstacle.
    bool clear(float x, float z, float margin, float clear) const {
        // The point alone is tested, so `clear` has to allow for the size of the thing placed. The
        // margin must be above 0 to keep things off the paths: on a path the distance is 0, and 0
        // < 0 would not reject it.
        const groundplan::Patch* l = lawn_at(x, z);
        if (!l || edge_dist(*l, x, z) < margin || path_dist(x, z) < margin) return false;
        for (size_t i = 0; i < own_obstacles; ++i)
            if (rect_dist(g.obstacles[i], x, z) < clear) return false;
        return true;
    }
};

// ---- meshes ----

struct MeshOut {
    // The surface under construction. The four vertex arrays grow together in vert(), whose
    // returned index is what tri() takes.
    render::MeshSurface s;
    void tri(uint32_t a, uint32_t b, uint32_t c) { s.indices.insert(s.indices.end(), {a, b, c}); }
    uint32_t vert(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv,
                  const glm::vec3& col) {
        s.positions.push_back(p);
        // Normals are brought to unit length here, so callers may pass any length but zero.
        s.normals.push_back(glm::normalize(n));
        s.uvs.push_back(uv);
        s.colors.push_back(glm::vec4(col, 1.0f));
        return uint32_t(s.positions.size() - 1);
    }
    // A frustum between two points with `sides` faces, its colour from `c0` at the foot.
    void limb(const glm::vec3& a, const glm::vec3& b, float r0, float r1, int sides,
              const glm::vec3& c0, const glm::vec3& c1) {
        // The ends must not coincide, or the axis has no direction. The helper vector switches to
        // x for steep limbs, because the cross product of an upright trunk with the y axis would
        // be zero.
        const glm::vec3 ax = glm::normalize(b - a);
        const glm::vec3 side = glm::normalize(
            glm::cross(ax, std::abs(ax.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0)));
        const glm::vec3 up = glm::cross(side, ax);
        const uint32_t first = uint32_t(s.positions.size());
        // The ring runs to `sides` inclusive, so the first pair of vertices is repeated with u =
        // 1. Without it the last face would run its texture backwards from near 1 to 0. Nine sides
        // give 20 vertices and 18 triangles; the ends stay open.
        for (int i = 0; i <= sides; ++i) {
            const float t = TAU * float(i) / float(sides);
            const glm::vec3 n = side * std::cos(t) + up * std::sin(t);
            vert(a + n * r0, n, {float(i) / float(sides), 0.0f}, c0);
            vert(b + n * r1, n, {float(i) / float(sides), 1.0f}, c1);
        }
        // Each step of the ring added two vertices, the even one at `a` and the odd one at `b`, so
        // k and k + 2 are neighbours on the foot ring and k + 1 and k + 3 on the top ring.
        for (int i = 0; i < sides; ++i) {
            const uint32_t k = first + uint32_t(2 * i);
            tri(k, k + 2, k + 1);
            tri(k + 1, k + 2, k + 3);
        }
    }
    // A leaf card: a square of `size` facing `n` around `c`, turned by `roll`.
    void card(const glm::vec3& c, const glm::vec3& n, float size, float roll, const glm::vec3& col,
              const glm::vec3& shade_n) {
        const glm::vec3 nn = glm::normalize(n);
        glm::vec3 u = glm::normalize(
            glm::cross(nn, std::abs(nn.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0)));
        glm::vec3 v = glm::cross(nn, u);
        const glm::vec3 ur = u * std::cos(roll) + v * std::sin(roll);
        const glm::vec3 vr = glm::cross(nn, ur);
        const float h = size / 2;
        // The corners carry shade_n rather than the card's own normal, so the way a card is turned
        // does not change its lighting.
        const uint32_t k = vert(c - ur * h - vr * h, shade_n, {0, 0}, col);
        vert(c + ur * h - vr * h, shade_n, {1, 0}, col);
        vert(c + ur * h + vr * h, shade_n, {1, 1}, col);
        vert(c - ur * h + vr * h, shade_n, {0, 1}, col);
        tri(k, k + 1, k + 2);
        tri(k, k + 2, k + 3);
    }
    // Moves the surface out, so a builder gives one mesh and is then spent. The material takes the
    // mesh's name.
    render::MeshData done(const std::string& name) {
        render::MeshData m;
        m.name = name;
        s.material_name = name;
        m.surfaces.push_back(std::move(s));
        return m;
    }
};

glm::vec3 random_dir(Rng& rng) {
    // A uniform height with a uniform angle spreads directions evenly over the sphere, with no
    // crowding at the poles. The max() below keeps a rounding error from putting a negative number
    // under the root.
    const float a = float(rng.uniform()) * TAU, y = float(rng.uniform()) * 2 - 1;
    const float r = std::sqrt(std::max(0.0f, 1 - y * y));
    return {r * std::cos(a), y, r * std::sin(a)};
}

// A 10 m tree: the trunk with a few boughs toward the crown.
render::MeshData trunk_mesh(const std::string& sp, Rng& rng) {
    const Species s = species_of(sp);
    MeshOut m;
    // The trunk ends inside the crown and starts a little below ground. For the birch the top is
    // 7.0 + 2.9 * 0.6 = 8.74 m, while its crown reaches from 4.1 to 9.9 m.
    const float top = s.crown_y + s.crown_h * 0.6f;
    m.limb({0, -0.1f, 0}, {0, top, 0}, 0.24f, 0.06f, 9, s.bark_dark, s.bark);
    for (int i = 0; i < 6; ++i) {
        const float y = s.crown_y - s.crown_h * 0.6f + float(i) * s.crown_h * 0.28f;
        // A step of 2.4 radians is about 137 degrees, so successive boughs point well apart; the
        // random part adds up to one radian. Their tips stop at three quarters of the crown's
        // radius, under the leaves.
        const float a = float(i) * 2.4f + float(rng.uniform());
        const glm::vec3 tip(std::cos(a) * s.crown_r * 0.75f, y + 1.2f,
                            std::sin(a) * s.crown_r * 0.75f);
        m.limb({0, y, 0}, tip, 0.07f, 0.02f, 5, s.bark, s.bark);
    }
    return m.done(sp + "_trunk");
}

// The crown: leaf cards over an ellipsoid, shaded outward so the crown lights as one body.
render::MeshData crown_mesh(const std::string& sp, Rng& rng) {
    const Species s = species_of(sp);
    MeshOut m;
    const int cards = 150;
    for (int i = 0; i < cards; ++i) {
        glm::vec3 d = random_dir(rng);
        // The cube root pushes the cards outward: r lies in 0.55..1, and half the cards land
        // beyond about 0.91. The core stays empty, where a card would hardly be seen.
        const float r = 0.55f + 0.45f * std::cbrt(float(rng.uniform()));
        const glm::vec3 p(d.x * s.crown_r * r, s.crown_y + d.y * s.crown_h * r,
                          d.z * s.crown_r * r);
        const float k = float(rng.uniform());
        const glm::vec3 col =
            glm::mix(s.leaf_a, s.leaf_b, k) * (0.75f + 0.4f * float(rng.uniform()));
        // The normal is flattened and lifted, so a leaf straight out to the side is lit partly
        // from above. It cannot become zero: where the y part vanishes, at d.y of about -0.43, x
        // and z do not.
        const glm::vec3 out = glm::normalize(glm::vec3(d.x, d.y * 0.7f + 0.3f, d.z));
        // The random part is half as long as the unit vector `out`, so the sum can never cancel to
        // zero and the card leans at most 30 degrees away from it.
        m.card(p, random_dir(rng) * 0.5f + out, 1.5f + 0.6f * float(rng.uniform()),
               float(rng.uniform()) * TAU, col, out);
    }
    return m.done(sp + "_crown");
}

render::MeshData bush_mesh(Rng& rng) {
    MeshOut m;
    m.limb({0, 0, 0}, {0, 0.5f, 0}, 0.05f, 0.02f, 5, {0.2f, 0.15f, 0.1f}, {0.2f, 0.15f, 0.1f});
    for (int i = 0; i < 40; ++i) {
        glm::vec3 d = random_dir(rng);
        // Folding the lower half up makes the bush a dome. With the 0.15 offset and the smallest
        // factor of 0.6, card centres stay at least 0.09 m above the ground.
        d.y = std::abs(d.y);
        const glm::vec3 p = glm::vec3(d.x * 0.8f, 0.15f + d.y * 0.75f, d.z * 0.8f) *
                            (0.6f + 0.4f * float(rng.uniform()));
        const glm::vec3 col = glm::mix(glm::vec3(0.22f, 0.32f, 0.08f), glm::vec3(0.5f, 0.4f, 0.1f),
                                       float(rng.uniform()));
        m.card(p, random_dir(rng) * 0.5f + d, 0.55f + 0.2f * float(rng.uniform()),
               float(rng.uniform()) * TAU, col, glm::normalize(d + glm::vec3(0, 0.4f, 0)));
    }
    return m.done("bush_round");
}

// Upright crossed cards of a clump of plants, `h` high.
render::MeshData clump_mesh(const std::string& name, float w, float h, const glm::vec3& col) {
    MeshOut m;
    for (int q = 0; q < 3; ++q) {
        // Three cards through one axis, 60 degrees apart, so the clump shows some width from any
        // side. The normals point straight up to light it like flat ground, and the darker foot
        // stands in for shade near the soil.
        const float a = float(q) * engine::pi<float> / 3;
        const glm::vec3 u(std::cos(a) * w / 2, 0, std::sin(a) * w / 2);
        const uint32_t k = m.vert(-u, {0, 1, 0}, {0, 0}, col * 0.6f);
        m.vert(u, {0, 1, 0}, {1, 0}, col * 0.6f);
        m.vert(u + glm::vec3(0, h, 0), {0, 1, 0}, {1, 1}, col);
        m.vert(-u + glm::vec3(0, h, 0), {0, 1, 0}, {0, 1}, col);
        m.tri(k, k + 1, k + 2);
        m.tri(k, k + 2, k + 3);
    }
    return m.done(name);
}

render::MeshData stump_mesh() {
    MeshOut m;
    const glm::vec3 bark(0.22f, 0.16f, 0.1f), cut(0.55f, 0.42f, 0.26f);
    m.limb({0, -0.05f, 0}, {0, 0.35f, 0}, 0.3f, 0.25f, 9, bark * 0.7f, bark);
    // limb() leaves its ends open, so the cut is a fan of nine triangles around this vertex. It
    // has vertices of its own because those of the limb carry sideways normals and bark colour,
    // which would blur the rim.
    const uint32_t c = m.vert({0, 0.35f, 0}, {0, 1, 0}, {0.5f, 0.5f}, cut);
    for (int i = 0; i < 9; ++i) {
        const float a0 = TAU * float(i) / 9, a1 = TAU * float(i + 1) / 9;
        const uint32_t k = m.vert({std::cos(a0) * 0.25f, 0.35f, std::sin(a0) * 0.25f}, {0, 1, 0},
                                  {0, 0}, cut * 0.8f);
        m.vert({std::cos(a1) * 0.25f, 0.35f, std::sin(a1) * 0.25f}, {0, 1, 0}, {1, 0}, cut * 0.8f);
        m.tri(c, k + 1, k);
    }
    return m.done("stump");
}

// ---- textures ----

void blend(render::Image& img, int x, int y, const glm::vec3& c, float a) {
    // Pixels off the image are dropped, so the painters below need not clip their shapes. Coverage
    // `a` must not exceed 1, or the alpha stored below would overflow its byte.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || a <= 0) return;
    const glm::u8vec4 p = img.pixel(x, y);
    const float pa = p.a / 255.0f, na = a + pa * (1 - a);
    const glm::vec3 pc = glm::vec3(p) / 255.0f;
    // The new colour goes over the old with alpha kept separate: 0.5 over 0.5 gives 0.75, and the
    // sum is divided by that. On a clear pixel pa is 0, so the result is exactly `c` and the black
    // of the empty image does not darken the leaf edges.
    const glm::vec3 nc = na > 0 ? (c * a + pc * pa * (1 - a)) / na : c;
    img.set_pixel(x, y,
                  glm::u8vec4(glm::clamp(nc, 0.0f, 1.0f) * 255.0f + 0.5f, na * 255.0f + 0.5f));
}

// A leaf: an ellipse along `dir`, pointed at both ends, with a darker middle vein.
void leaf(render::Image& img, float cx, float cy, float len, float wid, float dir,
          const glm::vec3& col, float lobes = 0.0f) {
    const float c = std::cos(dir), s = std::sin(dir);
    // The box is sized by `len` alone, so a leaf much wider than it is long would be cut off at
    // its sides.
    const int r = int(len) + 2;
    for (int y = int(cy) - r; y <= int(cy) + r; ++y)
        for (int x = int(cx) - r; x <= int(cx) + r; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float u = (dx * c + dy * s) / len, v = (-dx * s + dy * c) / wid;
            // This is the square of the half width at `u`, in units of `wid`: without lobes, u =
            // 0.6 gives 0.64, so the leaf reaches |v| = 0.8 there. `lobes` makes the width swell
            // and shrink along the leaf, and must stay below 1 to keep the factor positive.
            const float half = (1 - u * u) * (1 + lobes * std::sin(u * 9.0f));
            if (std::abs(u) >= 1 || half <= 0) continue;
            const float edge = std::sqrt(half) - std::abs(v);
            if (edge <= 0) continue;
            const float vein = std::abs(v) < 0.08f ? 0.75f : 1.0f;
            // Opacity climbs from 0 at the rim to full at a sixth of `wid` inside it, which
            // softens the outline.
            blend(img, x, y, col * vein * (0.85f + 0.15f * u), std::min(1.0f, edge * 6.0f));
        }
}

render::Image foliage_texture(const glm::vec3& base, int seed, float lobes) {
    // The ground stays fully clear, and the alpha test of 0.45 in the crown and bush materials
    // cuts it away, leaving the shapes of the leaves. The same seed paints the same picture.
    render::Image img = render::Image::filled(256, 256, {0, 0, 0, 0});
    Rng rng{uint64_t(seed)};
    for (int i = 0; i < 70; ++i) {
        const float x = 20 + 216 * float(rng.uniform()), y = 20 + 216 * float(rng.uniform());
        const glm::vec3 col = base * (0.7f + 0.5f * float(rng.uniform()));
        leaf(img, x, y, 18 + 10 * float(rng.uniform()), 8 + 4 * float(rng.uniform()),
             float(rng.uniform()) * TAU, glm::min(col, glm::vec3(1)), lobes);
    }
    return img;
}

// Blades on a clear card. The weeds' card is coloured and darkens toward the root; the lawn's
// far cards are pale (light grey blades), since the lawn tints them, root to tip, as it tints
// its near tufts.
render::Image grass_card_texture(bool pale) {
    render::Image img = render::Image::filled(128, 128, {0, 0, 0, 0});
    Rng rng(7);
    for (int b = 0; b < 26; ++b) {
        const float x0 = 6 + 116 * float(rng.uniform()), lean = (float(rng.uniform()) - 0.5f) * 40;
        const float h = 60 + 64 * float(rng.uniform()), w = 2.0f + 2.5f * float(rng.uniform());
        // Drawn for both kinds of card, before the colour is chosen, so the pale and the coloured
        // card consume the same numbers and show the same blades.
        const float u = float(rng.uniform());
        const glm::vec3 col = pale ? glm::vec3(0.86f + 0.14f * u)
                                   : glm::mix(glm::vec3(0.45f, 0.55f, 0.25f),
                                              glm::vec3(0.8f, 0.75f, 0.45f), u * 0.6f);
        for (int y = 0; y < int(h); ++y) {
            // The blade bends with the square of its height, so it leaves the root upright, and
            // its half width falls to 0 at the tip. Heights stay below 124 rows, so the tips fit
            // in the 128 of the image.
            const float t = float(y) / h, cx = x0 + lean * t * t, hw = w * (1 - t);
            for (int x = int(cx - hw - 1); x <= int(cx + hw + 1); ++x) {
                const float a = std::clamp(hw + 0.5f - std::abs(float(x) + 0.5f - cx), 0.0f, 1.0f);
                // Row 0 of the image is v = 0, the foot of the cards and clumps that wear it.
                blend(img, x, y, pale ? col : col * (0.55f + 0.45f * t), a);
            }
        }
    }
    return img;
}

render::Image leaf_atlas_texture() {
    render::Image img = render::Image::filled(256, 128, {0, 0, 0, 0});
    // Four shapes, in both rows: birch, maple (lobed), oak (wavy), poplar (round), pale, so
    // that the instance colour gives the species' tint.
    const float lobes[] = {0.0f, 0.35f, 0.2f, 0.05f};
    const float wid[] = {16.0f, 24.0f, 13.0f, 22.0f};
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 4; ++k) {
            const float cx = 32.0f + 64.0f * float(k), cy = 32.0f + 64.0f * float(row);
            leaf(img, cx, cy, 27.0f, wid[k], 0.785f, glm::vec3(0.95f, 0.92f, 0.85f), lobes[k]);
            // A short stalk along the leaf's own diagonal. The leaf's end lies about 27 * 0.71 =
            // 19 pixels from the centre on each axis, and the stalk runs from -26 to -17, so the
            // two join up inside the 64 pixel cell.
            for (int i = 0; i < 10; ++i)
                blend(img, int(cx) - 26 + i, int(cy) - 26 + i, {0.5f, 0.45f, 0.35f}, 1.0f);
        }
    return img;
}

// ---- masks ----

struct Masks {
    // In `lawn` the channels are grass density, ground height, dryness and tallness; in `aux` they
    // are the kind of ground, dirt, mud and litter. Alpha is data in both, not opacity.
    render::Image lawn = render::Image::filled(MW, MH, {0, 0, 0, 0});
    render::Image aux = render::Image::filled(MW, MH, {100, 0, 0, 0});
};

// The order of the tests decides what lies on top: the sidewalk, then a lawn's curb, then the lawn
// inside it. A path takes the larger height, so it never lowers the ground it crosses. Where
// nothing matches the height is 0.
float ground_top(float x, float z) {
    float top = 0.0f;
    const float bx0 = L::BLD.x0 - 1.0f, bx1 = L::BLD.x1 + 1.0f;
    if (x > bx0 && x < bx1 && z > L::BLD.z1 && z < L::BLD.z1 + groundplan::SIDEWALK_W)
        top = groundplan::SIDEWALK_TOP;
    for (const groundplan::Patch& l : groundplan::LAWNS) {
        const float c = groundplan::CURB_W;
        if (x > l.x0 - c && x < l.x1 + c && z > l.z0 - c && z < l.z1 + c)
            top = groundplan::CURB_TOP;
        if (l.contains(x, z)) top = groundplan::LAWN_TOP;
    }
    for (const groundplan::Patch& p : groundplan::PATHS)
        if (p.contains(x, z)) top = std::max(top, groundplan::PATH_TOP);
    return top;
}

uint8_t byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct Blob {
    float x, z, r;
};
// Worn mud under the swing and at two corners the residents cut across.
constexpr Blob MUD[] = {{-22.0f, 7.0f, 1.6f}, {-13.6f, 14.6f, 1.3f}, {7.6f, 2.2f, 1.4f}};

Masks paint_masks(const Site& site, const json& spots, const json& truck_box) {
    Masks m;
    for (int j = 0; j < MH; ++j)
        for (int i = 0; i < MW; ++i) {
            // Sampled at the middle of the cell: the first pixel is x = -45.94, z = -32.94.
            // Columns follow x and rows follow z, both rising.
            const float x = LX0 + (float(i) + 0.5f) * CELL, z = LZ0 + (float(j) + 0.5f) * CELL;
            const float top = ground_top(x, z);
            const groundplan::Patch* lawn = site.lawn_at(x, z);
            const bool on_path = site.path_dist(x, z) <= 0.0f;
            const bool open = lawn && !on_path;
            const float n1 = fbm(x * 0.35f, z * 0.35f, 1), n2 = fbm(x * 0.6f, z * 0.6f, 5);
            float mud = 0.0f;
            for (const Blob& b : MUD) {
                const float d = std::hypot(x - b.x, z - b.z) / b.r;
                // At the centre this is 1.6 give or take 0.4. At the radius just the noise is
                // left, which frays the edge, and past 1.25 radii there is no mud. Values over 1
                // are clamped where they are used.
                mud = std::max(mud, (1.0f - d) * 1.6f + (n2 - 0.5f) * 0.8f);
            }
            float dirt = 0.0f;
            if (open) {
                // Worn strips along the paths and the curbs.
                const float pd = site.path_dist(x, z), ed = site.edge_dist(*lawn, x, z);
                // Wear starts at 0.85 beside a path and fades out after about 0.7 m; from a curb
                // it starts at 0.7 and fades within 0.35 m. The noise shifts both by up to 0.25,
                // so the value may be negative here.
                dirt = std::max(0.85f - pd * 1.2f, 0.7f - ed * 2.0f) + (n1 - 0.5f) * 0.5f;
                // Obstacles lower than 3 m get a worn ring that fades out 0.6 m from their sides;
                // index 4 of the row is the height.
                for (size_t o = 0; o < site.own_obstacles; ++o)
                    if (site.g.obstacles[o][4].get<float>() < 3.0f)
                        dirt = std::max(dirt, 0.9f - rect_dist(site.g.obstacles[o], x, z) * 1.5f);
            }
            float litter = 0.0f;
            for (const json& s : spots) {
                // `crownR` already includes the tree's scale. A birch of scale 1.05 has 2.6 * 1.05
                // = 2.73 m, so its leaves fall as far as 3.4 m from the trunk, thinning evenly
                // outward.
                const float d = std::hypot(x - s["x"].get<float>(), z - s["z"].get<float>()) /
                                (s["crownR"].get<float>() * 1.25f);
                litter = std::max(litter, (1.0f - d) * (0.75f + 0.5f * n2));
            }
            float density = 0.0f;
            if (open) {
                density = 0.75f + 0.25f * n1;
                // Each cause thins the grass in turn. At the curb 0.3 is left, rising to full 0.25
                // m in; full mud leaves 0.2 and full dirt 0.5, so a spot with both keeps a tenth.
                density *= std::clamp(site.edge_dist(*lawn, x, z) * 4.0f, 0.3f, 1.0f);
                density *= 1.0f - 0.8f * std::clamp(mud, 0.0f, 1.0f);
                density *= 1.0f - 0.5f * std::clamp(dirt, 0.0f, 1.0f);
            }
            // Grass stands tallest at the curb and loses 0.3 over the first metre inward. With low
            // noise that would drop below 0, hence the clamp.
            const float tall =
                open ? std::clamp(
                           0.25f + 0.6f * n2 - 0.3f * std::min(site.edge_dist(*lawn, x, z), 1.0f),
                           0.0f, 1.0f)
                     : 0.0f;
            const float dry = std::clamp(0.15f + 0.5f * (n1 - 0.4f) + 0.4f * litter, 0.0f, 1.0f);
            // Heights from -0.03 to 0.12 m are spread over the byte, so bare ground at 0 is stored
            // as 51. A reader must undo this with value * 0.15 - 0.03, and a surface above 0.12 m
            // would be clamped.
            m.lawn.set_pixel(i, j,
                             {byte(density), byte((top + 0.03f) / 0.15f), byte(dry), byte(tall)});

            // 0 is open lawn, 1 other ground, and 2 the footprint of the building or the truck,
            // which overrides both. They are stored as 0, 100 and 200; a further kind would not
            // fit the byte with this step.
            int kind = open ? 0 : 1;
            const bool under_building =
                x > L::BLD.x0 && x < L::BLD.x1 && z > L::BLD.z0 && z < L::BLD.z1;
            if (under_building || rect_dist(truck_box, x, z) <= 0.0f) kind = 2;
            m.aux.set_pixel(i, j,
                            {uint8_t(kind * 100), byte(open ? dirt : 0.0f), byte(open ? mud : 0.0f),
                             byte(open ? litter : 0.0f)});
        }
    return m;
}

// Twelve numbers: the three axes one after another, then the position. glm indexes by column
// first, so axes[c] is a whole axis.
json xf_row(const glm::mat3& axes, const glm::vec3& p) {
    json row = json::array();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) row.push_back(axes[c][r]);
    for (int r = 0; r < 3; ++r) row.push_back(p[r]);
    return row;
}

// A turn about the y axis with one scale for all three axes, so normals keep their angles. A
// quarter turn takes +x to -z.
glm::mat3 yaw_scale(float yaw, float s) {
    const float c = std::cos(yaw), n = std::sin(yaw);
    return glm::mat3(glm::vec3(c, 0, -n) * s, glm::vec3(0, s, 0), glm::vec3(n, 0, c) * s);
}

// A null `map` goes with an alpha test of 0 and side 0 for the solid wood; the cards get a
// texture, a cutoff and side 2.
json mat_desc(const std::string& key, const json& map, float alpha, int side, int color,
              float rough) {
    return {{"key", key},   {"map", map},     {"normalMap", nullptr}, {"alphaTest", alpha},
            {"side", side}, {"color", color}, {"rough", rough}};
}

bool write_png(const std::filesystem::path& p, const render::Image& img) {
    if (render::save_png(p, img)) return true;
    log_error("worldgen", "cannot write %s", p.string().c_str());
    return false;
}

}  // namespace

// Needs the yard's obstacles to be in `g` already, and adds the trunks to its colliders and
// obstacles. Trees come first, since the scattering, the leaf piles and the masks all read
// `spots`. A tree without room is a warning; a file that cannot be written makes the result false.
bool build_vegetation(Gen& g, const std::string& out_dir) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(out_dir) / "assets" / "vegetation";
    // With an error code the calls do not throw. A folder that could not be made shows up below as
    // failed writes.
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::create_directories(fs::path(out_dir) / "data", ec);

    Site site{g, g.obstacles.size()};
    // This generator serves just the scatter() calls; the meshes have their own. The calls share
    // one sequence, so a change to the bushes also moves the stumps, weeds and flowers after them.
    Rng rng(2718);
    json spots = json::array(), inst = json::object();
    std::map<std::string, json> tree_xf;
    for (const Tree& t : TREES) {
        const Species s = species_of(t.species);
        if (!site.clear(t.x, t.z, 0.8f, 1.5f)) {
            log_warn("worldgen", "vegetation: no room for the %s at (%.1f, %.1f)", t.species, t.x,
                     t.z);
            continue;
        }
        spots.push_back({{"x", t.x},
                         {"z", t.z},
                         {"species", t.species},
                         {"crownR", s.crown_r * t.scale},
                         {"h", 10.0f * t.scale}});
        tree_xf[t.species].push_back(xf_row(yaw_scale(t.yaw, t.scale), {t.x, 0.0f, t.z}));
        // The trunk: a cylinder to the crown and an obstacle the residents walk around.
        const float r = 0.24f * t.scale, hh = 2.5f * t.scale;
        g.col_box({t.x, hh, t.z}, glm::vec3(r));
        // Turns the entry just added from a box into a cylinder, so nothing may be added in
        // between. Its centre is at height hh, so it stands on the ground and ends at 2 * hh: 5.25
        // m for a scale of 1.05. The radius matches the foot of trunk_mesh().
        Collider& c = g.colliders.back();
        c.st = 10;
        c.r = r;
        c.hh = hh;
        g.obstacle(t.x - r, t.z - r, t.x + r, t.z + r, 2 * hh);
    }
    const int LEAF_COLOR = 0xffffff;
    for (const char* sp : SPECIES) {
        // A species with no planted tree still gets its sets, with an empty list. Trunk and crown
        // share the same rows, which keeps them together.
        json xf = tree_xf.count(sp) ? tree_xf[sp] : json::array();
        inst[std::string("tree_") + sp] = {
            {"mesh", std::string(sp) + "_trunk"},
            {"xf", xf},
            {"mat", mat_desc("wind", nullptr, 0.0f, 0, LEAF_COLOR, 0.9f)}};
        inst[std::string("tree_") + sp + "_crown"] = {
            {"mesh", std::string(sp) + "_crown"},
            {"xf", xf},
            {"mat", mat_desc("windL", "foliage_" + std::string(sp), 0.45f, 2, LEAF_COLOR, 0.8f)}};
    }

    // Bushes along the curbs, stumps, and clumps of weeds and flowers over the open lawn.
    auto scatter = [&](int want, float margin, float clear, float s0, float s1, bool colours) {
        json xf = json::array(), col = json::array();
        // Forty tries for each one wanted, so a crowded yard ends the loop with fewer rather than
        // hanging it.
        for (int tries = 0; int(xf.size()) < want && tries < want * 40; ++tries) {
            // Each of the three lawns is equally likely, whatever its size. The index range is
            // written out, so it has to follow the length of LAWNS.
            const groundplan::Patch& l = groundplan::LAWNS[rng.range_int(0, 2)];
            const float x = float(rng.range(l.x0, l.x1)), z = float(rng.range(l.z0, l.z1));
            const float yaw = float(rng.uniform()) * TAU, s = float(rng.range(s0, s1));
            if (!site.clear(x, z, margin, clear)) continue;
            // clear() does not know the new trunks, so they are checked here.
            bool near_tree = false;
            for (const json& sp : spots)
                near_tree |= std::hypot(x - sp["x"].get<float>(), z - sp["z"].get<float>()) < 0.9f;
            if (near_tree) continue;
            xf.push_back(xf_row(yaw_scale(yaw, s), {x, 0.0f, z}));
            if (colours) {
                const float k = float(rng.uniform());
                // Added after the rejections, so that row n of `col` belongs to row n of `xf`.
                col.push_back(json::array({0.8f + 0.3f * k, 0.85f + 0.15f * k, 0.7f + 0.3f * k}));
            }
        }
        json set = {{"xf", xf}};
        if (colours) set["col"] = col;
        return set;
    };
    json bush = scatter(26, 0.6f, 1.2f, 0.8f, 1.3f, true);
    bush["mesh"] = "bush_round";
    bush["mat"] = mat_desc("windL", "foliage_bush", 0.45f, 2, LEAF_COLOR, 0.85f);
    inst["bush_round"] = bush;
    json stumps = scatter(5, 1.0f, 2.0f, 0.8f, 1.2f, false);
    stumps["mesh"] = "stump";
    stumps["mat"] = mat_desc("", nullptr, 0.0f, 0, LEAF_COLOR, 0.9f);
    inst["detail_10"] = stumps;
    json weeds = scatter(500, 0.15f, 0.3f, 0.7f, 1.4f, true);
    weeds["mesh"] = "weeds";
    weeds["mat"] = mat_desc("windG", "grass_card", 0.5f, 2, LEAF_COLOR, 0.85f);
    inst["plant_weeds"] = weeds;
    json flowers = scatter(220, 0.3f, 0.3f, 0.8f, 1.2f, true);
    flowers["mesh"] = "flowers";
    flowers["mat"] = mat_desc("windG", "flowers", 0.5f, 2, LEAF_COLOR, 0.8f);
    inst["plant_flowers"] = flowers;

    json piles = json::array();
    // Every fourth planted tree gets a pile, four at most, 2 m from its trunk (1.6 and 1.2 m along
    // the axes). One without room is skipped, not moved.
    for (int i = 0; i < int(spots.size()) && piles.size() < 4; i += 4) {
        const json& s = spots[size_t(i)];
        const float x = s["x"].get<float>() + 1.6f, z = s["z"].get<float>() - 1.2f;
        if (site.clear(x, z, 0.8f, 1.0f)) piles.push_back({{"x", x}, {"z", z}, {"r", 0.9f}});
    }

    engine::assets::ModelAsset model;
    model.name = "vegetation";
    Rng mesh_rng(11);
    auto add = [&](render::MeshData mesh) {
        // Copied before the mesh is moved away. The node takes this name, which is what the `mesh`
        // entries of `inst` use.
        const std::string name = mesh.name;
        const int n = model.add_node(name);
        model.set_node_mesh(n, model.add_mesh(std::move(mesh)));
    };
    for (const char* sp : SPECIES) {
        add(trunk_mesh(sp, mesh_rng));
        add(crown_mesh(sp, mesh_rng));
    }
    add(bush_mesh(mesh_rng));
    add(stump_mesh());
    add(clump_mesh("weeds", 0.45f, 0.42f, {0.62f, 0.8f, 0.4f}));
    add(clump_mesh("flowers", 0.35f, 0.3f, {1.3f, 1.3f, 1.2f}));

    // Laid out like an obstacle row so that rect_dist() can read it.
    const json truck_box =
        json::array({L::TRUCK.x - 1.25f, L::TRUCK.rear_z - 2.4f, L::TRUCK.x + 1.25f, -4.3f, 3.2f});
    const Masks masks = paint_masks(site, spots, truck_box);

    render::Image flowers_tex = foliage_texture({0.35f, 0.45f, 0.15f}, 41, 0.0f);
    Rng petal(43);
    for (int i = 0; i < 16; ++i)
        leaf(flowers_tex, 30 + 196 * float(petal.uniform()), 20 + 120 * float(petal.uniform()), 9,
             8, 0, i % 2 ? glm::vec3(0.95f, 0.85f, 0.2f) : glm::vec3(0.95f, 0.95f, 0.9f));

    const json data = {{"spots", spots}, {"piles", piles}, {"inst", inst}};
    bool ok = engine::save_json_file(fs::path(out_dir) / "data" / "vegetation.json", data, -1);
    if (!ok) log_error("worldgen", "cannot write data/vegetation.json");
    // The write stands before `&& ok` on purpose: the other way round, one failure would skip the
    // remaining files.
    ok = engine::assets::write_glb(model, dir / "vegetation.glb") && ok;
    ok = write_png(dir / "lawn_mask.png", masks.lawn) && ok;
    ok = write_png(dir / "lawn_aux.png", masks.aux) && ok;
    ok = write_png(dir / "grass_card.png", grass_card_texture(false)) && ok;
    ok = write_png(dir / "lawn_card.png", grass_card_texture(true)) && ok;
    ok = write_png(dir / "leaf_atlas.png", leaf_atlas_texture()) && ok;
    ok = write_png(dir / "foliage_birch.png", foliage_texture({0.95f, 0.8f, 0.25f}, 1, 0.0f)) && ok;
    ok = write_png(dir / "foliage_maple.png", foliage_texture({0.95f, 0.5f, 0.2f}, 2, 0.3f)) && ok;
    ok = write_png(dir / "foliage_oak.png", foliage_texture({0.7f, 0.65f, 0.3f}, 3, 0.2f)) && ok;
    ok =
        write_png(dir / "foliage_poplar.png", foliage_texture({0.9f, 0.85f, 0.3f}, 4, 0.05f)) && ok;
    ok = write_png(dir / "foliage_bush.png", foliage_texture({0.55f, 0.7f, 0.3f}, 5, 0.0f)) && ok;
    ok = write_png(dir / "flowers.png", flowers_tex) && ok;
    return ok;
}

}  // namespace worldgen
