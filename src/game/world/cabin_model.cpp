// The cab interior's build: shell and floor, windscreen films, dashboard and cluster,
// column and wheel, radio, phone, clutter, roof, seats with the bead cover, pedals, levers.
#include "game/world/cabin_model.h"
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/nodes3d.h"
#include "game/world/truck_model.h"
#include "game/world/truck_store.h"

namespace game {

namespace render = engine::render;
using engine::Node3D;
using engine::assets::ModelNode;
using V = glm::vec3;

namespace {

// Shorthand for the colour parser in `TruckModel`, so that cab and truck read hex strings by the
// same rule.
glm::vec4 hex(const char* h) {
    return TruckModel::hex(h);
}
glm::vec4 rgb(float r, float g, float b, float a = 1.0f) {
    return TruckModel::rgb(r, g, b, a);
}
// A point of the root's frame from (x, y, cab depth).
V P(float x, float y, float d) {
    // The depth `d` grows from the seats toward the windscreen and is only shifted, never scaled
    // or flipped: d = 1.5 gives z = -7.27 + 1.5 = -5.77. So an object nearer the driver than
    // another on the dashboard has the smaller depth.
    return {x, y, CabinModel::Z(d)};
}
float lerp(float a, float b, float t) {
    // `t` is not clamped, so a value outside 0..1 runs past the ends. `a` may be larger than `b`;
    // the dials rely on that to sweep from 2.2 down to -2.2.
    return a + (b - a) * t;
}

// One finish of the interior, found by the text of `key`. The alpha of `color` matters for the
// thin films: the windscreen dirt has 0.1 and the seat stain 0.35, while the solid parts are
// opaque.
struct Row {
    const char* key;
    glm::vec4 color;
    float rough, metal, emission;
};

// The builders below name their materials by these keys. Keys must stay unique, because the lookup
// stops at the first match and a second row with the same key would never be reached.
const Row ROWS[] = {
    {"plastic", hex("#3c3a36"), 0.85f, 0, 0},
    {"dash", hex("#2a2927"), 0.88f, 0, 0},
    {"dash2", hex("#1d1c1b"), 0.7f, 0, 0},
    {"dash_trim", hex("#55524c"), 0.5f, 0.3f, 0},
    {"lining_b", hex("#615e57"), 0.92f, 0, 0},
    {"fabric", hex("#4b4237"), 0.97f, 0, 0},
    {"fabric2", hex("#5d5040"), 0.97f, 0, 0},
    {"metal", hex("#6d6f70"), 0.5f, 0.6f, 0},
    {"chrome", rgb(0.82f, 0.82f, 0.84f), 0.18f, 1.0f, 0},
    {"chrome_in", rgb(0.78f, 0.79f, 0.8f), 0.18f, 1.0f, 0},
    {"ceil", hex("#8d877a"), 0.95f, 0, 0},
    {"black", hex("#141414"), 0.6f, 0, 0},
    {"floormat", hex("#1f1f1d"), 1.0f, 0, 0},
    {"stain", rgb(0.2f, 0.15f, 0.08f, 0.35f), 1.0f, 0, 0},
    {"btn", hex("#262626"), 0.45f, 0, 0},
    {"ws_dirt", rgb(0.45f, 0.4f, 0.3f, 0.1f), 1.0f, 0, 0},
    {"ws_crack", rgb(0.92f, 0.96f, 1.0f, 0.75f), 0.1f, 0, 0.15f},
    {"rug", hex("#5a1815"), 1.0f, 0, 0},
    {"rug_pat", hex("#9c7a3a"), 1.0f, 0, 0},
    {"gauge_bg", rgb(0.03f, 0.03f, 0.035f), 0.6f, 0, 0},
    {"dial_face", rgb(0.06f, 0.065f, 0.07f), 0.6f, 0, 0},
    {"dial_tick", rgb(0.95f, 0.93f, 0.85f), 0.5f, 0, 0.6f},
    {"dial_red", rgb(1.0f, 0.2f, 0.12f), 0.5f, 0, 0.8f},
    {"needle", rgb(1.0f, 0.38f, 0.08f), 0.4f, 0, 1.6f},
    {"needle_cap", rgb(0.12f, 0.12f, 0.12f), 0.4f, 0, 0},
    {"lcd", rgb(0.12f, 0.2f, 0.08f), 0.5f, 0, 0.2f},
    {"stalk_tip", hex("#3b3b3b"), 0.5f, 0, 0},
    {"keyfob", hex("#c62a2a"), 0.5f, 0, 0},
    {"braid", hex("#4a3323"), 0.9f, 0, 0},
    {"stitch", hex("#2e2016"), 0.95f, 0, 0},
    {"spoke", hex("#1b1a19"), 0.55f, 0.2f, 0},
    {"radio_scr", rgb(0.15f, 0.45f, 0.75f), 0.5f, 0, 0.9f},
    {"radio_pwr", rgb(0.2f, 1.0f, 0.3f), 0.5f, 0, 2.0f},
    {"knob_mark", rgb(0.9f, 0.5f, 0.2f), 0.5f, 0, 0.5f},
    {"phone_scr", rgb(0.05f, 0.07f, 0.1f), 0.3f, 0, 0.3f},
    {"ph_ok", rgb(0.1f, 0.8f, 0.2f), 0.5f, 0, 1.0f},
    {"ph_no", rgb(0.9f, 0.1f, 0.1f), 0.5f, 0, 1.0f},
    {"beer", hex("#c8a030"), 0.35f, 0.8f, 0},
    {"butt", rgb(0.85f, 0.7f, 0.45f), 0.9f, 0, 0},
    {"icon", rgb(0.85f, 0.65f, 0.25f), 0.35f, 0.7f, 0},
    {"icon_face", rgb(0.45f, 0.25f, 0.15f), 0.8f, 0, 0},
    {"dog", hex("#a8794a"), 0.95f, 0, 0},
    {"dog_nose", hex("#6e4a2a"), 0.9f, 0, 0},
    {"dog_ear", hex("#5a3b22"), 0.95f, 0, 0},
    {"string", rgb(0.9f, 0.9f, 0.85f), 0.9f, 0, 0},
    {"tree", hex("#1f8a3a"), 0.9f, 0, 0},
    {"dome", hex("#ffe8c0"), 0.5f, 0, 0.4f},
    {"papers", hex("#e8e2d0"), 0.9f, 0, 0},
    {"inmirror", rgb(0.6f, 0.65f, 0.7f), 0.05f, 1.0f, 0},
    {"sidemirror_in", rgb(0.55f, 0.6f, 0.66f), 0.05f, 1.0f, 0},
    {"newspaper", hex("#d9d4c3"), 0.95f, 0, 0},
    {"seeds", hex("#2b6fb3"), 0.6f, 0, 0},
    {"belt", rgb(0.12f, 0.12f, 0.13f), 0.8f, 0, 0},
    {"pedal_pad", hex("#252525"), 0.95f, 0, 0},
    {"boot", hex("#151414"), 0.95f, 0, 0},
    {"knob", hex("#101010"), 0.4f, 0, 0},
    {"hb_grip", hex("#262626"), 0.8f, 0, 0},
};

// The builders of one interior.
struct Kit {
    // The kit only borrows the store and the world, so it must not outlive either. `build` keeps
    // it on the stack for the length of one call.
    TruckStore& store;
    render::RenderWorld& world;

    render::MaterialRef M(const char* key) {
        // A linear search through the table, run for each part that is built. The row only
        // supplies the values; the material itself comes from the store's cache, so parts with the
        // same key share one material.
        for (const Row& r : ROWS)
            if (std::string_view(key) == r.key)
                return CabinModel::mat(store, key, r.color, r.rough, r.metal, r.emission);
        // A misspelt key doesn't stop the build. The part turns up in bright magenta and the log
        // names the key. The magenta material goes through the same cache under that key.
        log_warn("cabin", "no material '%s'", key);
        return CabinModel::mat(store, key, glm::vec4(1, 0, 1, 1));
    }
    ModelNode* box(Node3D& p, V size, V pos, const char* m, V rot = {}) {
        return TruckModel::box(p, size, pos, M(m), rot);
    }
    ModelNode* cyl(Node3D& p, float rt, float rb, float h, V pos, const char* m, V rot = {},
                   int sides = 16) {
        return TruckModel::cyl(p, rt, rb, h, pos, M(m), rot, sides);
    }
    ModelNode* sphere(Node3D& p, float r, V pos, const char* m, V scale = V(1.0f)) {
        // Each call builds a mesh of its own, even for a radius used before. That is fine for a
        // handful of spheres; the bead cover, which needs 225, uses one instanced mesh instead.
        auto mesh = std::make_shared<render::MeshData>();
        mesh->surfaces.push_back(render::make_sphere(r, 12, 6));
        ModelNode* n = TruckModel::mesh(p, mesh, pos, M(m));
        // Ellipsoids are made by scaling the node, not the mesh. The dog's body is a 0.035 sphere
        // scaled by 0.9, 0.8 and 1.4, which makes it 0.049 from centre to end along z.
        n->set_scale(scale);
        return n;
    }
    ModelNode* quad(Node3D& p, float w, float h, V pos, const char* m, V rot = {}) {
        return TruckModel::quad(p, w, h, pos, M(m), rot);
    }
    ModelNode* torus(Node3D& p, float R, float t, V pos, const char* m, V rot = {}) {
        auto mesh = std::make_shared<render::MeshData>();
        mesh->surfaces.push_back(render::make_torus(R, t, 40, 10));
        ModelNode* n = TruckModel::mesh(p, mesh, pos, M(m));
        // The unrotated ring lies flat, around the y axis. Callers that want it to face along z,
        // such as the dial bezels and the steering wheel, pass a quarter turn about x.
        n->set_rotation_euler(rot);
        return n;
    }
    render::Label3D* label(Node3D& p, const std::string& text, float fs, float px, glm::vec4 color,
                           V pos, V rot = {}, const char* name = nullptr) {
        render::Label3D* l = TruckModel::label(world, p, text, fs, px, color, pos, 0.0f, false);
        l->set_rotation_euler(rot);
        // Only labels that have to be found again after the build get a name, such as `lcd_odo` or
        // `radio_txt`. Without one, the label keeps the name it was made with.
        if (name) l->set_name(name);
        return l;
    }
    // A (d, y) profile extruded across x.
    ModelNode* prism(Node3D& p, std::initializer_list<glm::vec2> prof, float hw, float x0,
                     const char* m) {
        // The profile's depth becomes z and its second value stays y. The shift keeps the
        // direction of the outline. The profiles in `build` all run counter-clockwise when depth
        // points right and y points up; keep that order in new ones so that their faces point the
        // same way. `hw` is half the width, so the dashboard's 0.925 makes it 1.85 wide, centred
        // on `x0`.
        std::vector<glm::vec2> zy;
        for (const glm::vec2& q : prof) zy.push_back({CabinModel::Z(q.x), q.y});
        return TruckModel::prism(p, zy, hw, M(m), x0);
    }
    Node3D* group(Node3D& p, const char* name, V pos, V rot = {}) {
        // `pos` becomes the origin of all that is put in the group, and so the point it turns
        // about. Place it at the hinge of a moving part, not at its middle: the pedals, levers and
        // needles depend on this.
        Node3D* g = p.make_child<Node3D>(name);
        g->set_position(pos);
        g->set_rotation_euler(rot);
        return g;
    }

    // Builds one gauge around (x, 0) of the cluster, with the layers stacked along +z, toward the
    // driver: face, bezel, ticks, labels, needle. `red` is the fraction of the scale from which
    // ticks turn red. The default of 99 is never reached, 0.75 reddens the last quarter, and -1
    // reddens every tick, as on the fuel gauge. `majors` must be at least 2, since the tick
    // position is divided by `2 * (majors - 1)`.
    void dial(Node3D& cluster, const char* needle, float x, float r, int majors,
              const std::vector<const char*>& labels, float red = 99.0f) {
        cyl(cluster, r, r, 0.004f, {x, 0, 0.003f}, "dial_face", {engine::pi<float> / 2, 0, 0}, 28)
            ->set_cast_shadow(false);
        torus(cluster, r + 0.003f, 0.004f, {x, 0, 0.006f}, "chrome_in",
              {engine::pi<float> / 2, 0, 0});
        // One minor tick goes between each two major ones. The speedometer has 8 majors, so n = 14
        // and the loop draws 15 ticks; the even ones are major and fall on the labels 0, 20 and so
        // on up to 140.
        const int n = 2 * (majors - 1);
        for (int i = 0; i <= n; ++i) {
            // The angle is measured from straight up, counter-clockwise, so the scale starts at
            // 2.2 rad at the lower left, passes the top at f = 0.5 and ends at -2.2 at the lower
            // right. That is a clockwise sweep of 4.4 rad, about 252 degrees. Code that turns a
            // needle has to use the same two ends.
            const float f = float(i) / float(n), th = lerp(2.2f, -2.2f, f);
            const bool major = i % 2 == 0;
            const float len = major ? 0.2f * r : 0.11f * r, w = major ? 0.0035f : 0.002f;
            // Half the tick's length is taken off so that long and short ticks both end at 0.86 r.
            // With r = 0.072 a major tick is 0.0144 long and runs from 0.0475 to 0.0619.
            const float rho = 0.86f * r - len / 2;
            box(cluster, {w, len, 0.001f}, {x - std::sin(th) * rho, std::cos(th) * rho, 0.0058f},
                f >= red ? "dial_red" : "dial_tick", {0, 0, th});
        }
        const int k = int(labels.size());
        for (int j = 0; j < k; ++j) {
            // Labels are spread evenly over the same sweep as the ticks, so their number should
            // equal `majors` for each to sit at a major tick. The `max` avoids a division by zero
            // when there is a single label, which then lands at the start of the scale.
            const float th = lerp(2.2f, -2.2f, float(j) / float(std::max(1, k - 1)));
            // The text size follows the radius, with 0.07 as the reference: the small dials of
            // 0.032 get a pixel size of about 0.00019 instead of 0.00043.
            label(cluster, labels[size_t(j)], 28, 0.00042f * r / 0.07f, rgb(0.92f, 0.9f, 0.82f),
                  {x - std::sin(th) * 0.55f * r, std::cos(th) * 0.55f * r, 0.0062f});
        }
        // The needle's group sits on the dial's axis and starts at 2.2, the zero end of the scale.
        // The bar is centred at 0.38 r and is 0.92 r long, so it reaches from a short tail at
        // -0.08 r to a tip at 0.84 r, just inside the outer ends of the ticks.
        Node3D* g = group(cluster, needle, {x, 0, 0.008f}, {0, 0, 2.2f});
        box(*g, {0.004f, 0.92f * r, 0.002f}, {0, 0.38f * r, 0}, "needle");
        cyl(*g, 0.13f * r, 0.13f * r, 0.006f, {0, 0, 0.002f}, "needle_cap",
            {engine::pi<float> / 2, 0, 0}, 12);
    }

    void tl(Node3D& cluster, const char* key, const char* glyph, glm::vec4 col, V pos) {
        std::string name = std::string("tl_") + key;
        // The lamp is built unlit, at 18 percent of its colour, so that the glyph can still be
        // made out. The alpha stays 1.
        render::Label3D* l = label(cluster, glyph, 40, 0.0004f,
                                   glm::vec4(glm::vec3(col) * 0.18f, 1.0f), pos, {}, name.c_str());
        // The full colour is kept on the node because the label itself only holds the dimmed one,
        // from which the lit state could not be read back.
        l->set_meta("col", col);
    }
};

}  // namespace

render::MaterialRef CabinModel::mat(TruckStore& store, const std::string& key,
                                    const glm::vec4& color, float roughness, float metallic,
                                    float emission) {
    // The values count only on the first request for a key in a store. A later call with the same
    // key and another colour gets the material that is already there.
    return TruckStore::cached_mat(store.cab_mats, "cab_", key, color, roughness, metallic,
                                  emission);
}

render::CpuTextureRef CabinModel::drops_tex(TruckStore& store) {
    // The texture is painted at most once per store; later cabs get the same image, so a change to
    // it would show in all of them.
    if (store.drops) return store.drops;
    auto tex = std::make_shared<render::CpuTexture>();
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // The clear background already has a pale blue colour under its zero alpha. With black there,
    // filtered sampling would draw a dark fringe around the drops.
    tex->image = render::Image::filled(256, 256, {byte(0.8f), byte(0.85f), byte(0.9f), 0});
    // The fixed seed gives the same drops on each run. The draws are taken in a set order (x, y,
    // radius, streak), so adding or moving one changes all the drops after it.
    engine::Rng rng(7);
    for (int i = 0; i < 260; ++i) {
        const int cx = rng.range_int(0, 255), cy = rng.range_int(0, 255);
        const float r = float(rng.range(1.2, 4.5));
        const bool streak = rng.uniform() < 0.25;
        const int fr = int(std::floor(r));
        // A streaked drop needs more rows on the side where yy is positive, because its tail is
        // stretched there; the others stop one row past their radius.
        for (int yy = -fr - 1; yy <= fr + (streak ? 12 : 1); ++yy)
            for (int xx = -fr - 1; xx <= fr + 1; ++xx) {
                // Quartering the distance on the tail side makes that half four times as long. A
                // drop with r = 3 ends 3 pixels before its centre but 12 pixels after it, within
                // the 3 + 12 = 15 rows that the loop visits.
                const float dy = streak && yy >= 0 ? 0.25f * float(yy) : float(yy);
                const float d = std::sqrt(float(xx * xx) + dy * dy) / r;
                if (d > 1.0f) continue;
                // Drops that cross an edge go on at the opposite one, so the image tiles without
                // seams when the film repeats it. The second `+ 256` is needed because `%` keeps
                // the sign in C++: -3 % 256 is -3, which becomes 253.
                const int px = ((cx + xx) % 256 + 256) % 256, py = ((cy + yy) % 256 + 256) % 256;
                const glm::u8vec4 old = tex->image.pixel(px, py);
                // The alpha falls from 0.75 at the centre to 0 at the rim; halfway out it is 0.75
                // * (1 - 0.25) = 0.5625. Taking the larger of old and new keeps the rim of a later
                // drop from punching a hole in an earlier one, and overlaps never go above 0.75.
                const float a = std::max(float(old.a) / 255.0f, 0.75f * (1.0f - d * d));
                tex->image.set_pixel(px, py,
                                     {byte(0.82f + 0.15f * (1.0f - d)),
                                      byte(0.87f + 0.1f * (1.0f - d)), byte(0.92f), byte(a)});
            }
    }
    store.drops = tex;
    return tex;
}

// Each call adds a new `cabin_interior` under `parent`; an existing one is neither looked for nor
// replaced. Fixed parts hang directly on the root, while parts that move or get looked up sit in
// named groups, so renaming a group cuts it off from the code that finds it by name.
Node3D* CabinModel::build(TruckStore& store, render::RenderWorld& world, Node3D& parent) {
    Kit k{store, world};
    Node3D& root = *parent.make_child<Node3D>("cabin_interior");

    // 1. Shell and floor.
    k.box(root, {1.88f, 0.04f, 1.9f}, P(0, 0.78f, 0.98f), "plastic");
    k.box(root, {1.86f, 1.48f, 0.04f}, P(0, 1.5f, 0.07f), "lining_b");
    k.box(root, {0.5f, 0.12f, 1.2f}, P(0.02f, 0.86f, 1.1f), "plastic");
    // Each pair is the mat's x and a slight twist, so that the two mats don't lie perfectly
    // square. The floor's top is at y = 0.8, and the mats lie 3 mm above it to avoid flickering
    // between coplanar faces.
    for (glm::vec2 xa : {glm::vec2(0.45f, 0.04f), glm::vec2(-0.47f, -0.08f)}) {
        k.quad(root, 0.6f, 0.72f, P(xa.x, 0.803f, 1.15f), "floormat",
               {-engine::pi<float> / 2, 0, xa.y});
        for (int i = 0; i < 6; ++i)
            k.box(root, {0.5f, 0.006f, 0.012f}, P(xa.x, 0.806f, 0.88f + 0.1f * i), "floormat",
                  {0, xa.y, 0});
    }

    // 2. Windscreen films, tilted with the glass.
    const float w = std::atan2(0.67f, 0.74f);
    const V tilt(-w, engine::pi<float>, 0);
    k.quad(root, 1.78f, 1.0f, P(0, 1.87f, 1.553f), "ws_dirt", tilt);
    {
        // This material is made by hand instead of through `k.M`, since a cached one is shared:
        // changing its opacity for one cab would wet the windscreen of every cab built from the
        // same store. It starts with zero alpha on a hidden node, so a new cab is dry.
        auto rain = std::make_shared<render::MaterialDesc>();
        rain->name = "cab_ws_rain";
        rain->albedo = glm::vec4(1, 1, 1, 0);
        rain->albedo_texture = drops_tex(store);
        rain->transparency = render::Transparency::alpha_blend;
        rain->roughness = 0.1f;
        rain->cull = render::CullMode::none;
        rain->uv_scale = {2.4f, 1.4f};
        // The rain lies 5 mm closer to the driver than the dirt film, which keeps the two
        // transparent layers from sharing a plane.
        ModelNode* film = TruckModel::quad(root, 1.7f, 1.0f, P(0, 1.87f, 1.548f), rain, tilt);
        film->set_name("ws_rain");
        film->set_visible(false);
    }
    {
        Node3D* crack = k.group(root, "ws_crack", P(-0.32f, 1.95f, 1.47f), tilt);
        crack->set_visible(false);
        // The crack has its own generator with a fixed seed, so it looks the same in every cab and
        // doesn't depend on whether the rain texture was painted before.
        engine::Rng rng(3);
        for (int i = 0; i < 9; ++i) {
            // Nine rays at steps of 40 degrees, each turned by up to 0.2 rad either way. The
            // jitter is less than half a step (0.35 rad), so neighbouring rays can't cross over.
            const float a =
                2.0f * engine::pi<float> * float(i) / 9.0f + float(rng.range(-0.2, 0.2));
            const float len = float(rng.range(0.12, 0.3));
            // A box is centred on its position, so it is moved out by half its length. That puts
            // the inner end of each ray at the group's origin, the point of impact.
            k.box(*crack, {len, 0.003f, 0.002f}, {std::cos(a) * len / 2, std::sin(a) * len / 2, 0},
                  "ws_crack", {0, 0, a});
        }
        k.torus(*crack, 0.05f, 0.002f, {0, 0, 0}, "ws_crack", {engine::pi<float> / 2, 0, 0});
    }

    // 3. Dashboard.
    k.prism(root,
            {{1.88f, 1.49f},
             {1.5f, 1.42f},
             {1.37f, 1.4f},
             {1.33f, 1.34f},
             {1.35f, 1.13f},
             {1.5f, 0.96f},
             {1.8f, 0.84f},
             {1.95f, 0.84f}},
            0.925f, 0, "dash");
    // The hood over the instruments. It is centred at x = 0.42, the same as the cluster, the
    // column, the wheel and the driver's seat; move them together.
    k.prism(root,
            {{1.62f, 1.4f},
             {1.62f, 1.585f},
             {1.44f, 1.64f},
             {1.3f, 1.625f},
             {1.31f, 1.595f},
             {1.41f, 1.585f},
             {1.41f, 1.4f}},
            0.26f, 0.42f, "dash2");
    k.box(root, {1.84f, 0.012f, 0.06f}, P(0, 1.403f, 1.38f), "dash_trim");
    k.box(root, {0.8f, 0.008f, 0.36f}, P(-0.42f, 1.45f, 1.62f), "rug", {-0.18f, 0, 0});
    for (int i = 0; i < 3; ++i)
        k.box(root, {0.78f, 0.009f, 0.02f}, P(-0.42f, 1.455f, 1.5f + 0.1f * i), "rug_pat",
              {-0.18f, 0, 0});
    for (int i = 0; i < 16; ++i)
        k.box(root, {0.006f, 0.04f, 0.004f}, P(-0.8f + 0.05f * i, 1.41f, 1.44f), "rug_pat");
    k.box(root, {0.46f, 0.17f, 0.02f}, P(-0.5f, 1.24f, 1.335f), "plastic", {0.12f, 0, 0});
    k.box(root, {0.08f, 0.02f, 0.015f}, P(-0.5f, 1.3f, 1.32f), "chrome");
    for (float x : {0.82f, -0.82f}) {
        k.cyl(root, 0.055f, 0.055f, 0.03f, P(x, 1.3f, 1.335f), "dash2",
              {engine::pi<float> / 2, 0, 0}, 18);
        k.torus(root, 0.055f, 0.006f, P(x, 1.3f, 1.32f), "chrome", {engine::pi<float> / 2, 0, 0});
        for (int i = 0; i < 4; ++i)
            k.box(root, {0.1f, 0.006f, 0.02f}, P(x, 1.27f + 0.02f * i, 1.318f), "black");
    }
    for (float x : {0.09f, -0.09f}) {
        k.box(root, {0.14f, 0.06f, 0.02f}, P(x, 1.37f, 1.33f), "dash2");
        for (int i = 0; i < 3; ++i)
            k.box(root, {0.13f, 0.005f, 0.02f}, P(x, 1.355f + 0.015f * i, 1.322f), "black");
    }

    // 4. The instrument cluster, its front turned toward the driver.
    Node3D& g = *k.group(root, "gauges", P(0.42f, 1.495f, 1.405f), {0.12f, engine::pi<float>, 0});
    k.quad(g, 0.5f, 0.17f, {0, 0, 0}, "gauge_bg");
    k.dial(g, "needle_speed", -0.115f, 0.072f, 8,
           {"0", "20", "40", "60", "80", "100", "120", "140"});
    k.dial(g, "needle_rpm", 0.115f, 0.072f, 7, {"0", "1", "2", "3", "4", "5", "6"}, 0.75f);
    k.dial(g, "needle_fuel", -0.215f, 0.032f, 3, {"E", "", "F"}, -1.0f);
    k.dial(g, "needle_temp", 0.215f, 0.032f, 3, {"C", "", "H"});
    k.label(g, "km/h", 22, 0.0004f, rgb(0.7f, 0.7f, 0.65f), {-0.115f, -0.03f, 0.007f});
    k.label(g, "x1000", 22, 0.0004f, rgb(0.7f, 0.7f, 0.65f), {0.115f, -0.03f, 0.007f});
    const glm::vec4 lcd_col = rgb(0.7f, 1.0f, 0.45f);
    k.quad(g, 0.05f, 0.016f, {-0.115f, -0.048f, 0.0065f}, "lcd");
    // The digits lie 0.7 mm in front of their window. The text is a starting value, and the name
    // lets it be replaced later.
    k.label(g, "000000", 28, 0.00036f, lcd_col, {-0.115f, -0.048f, 0.0072f}, {}, "lcd_odo");
    k.quad(g, 0.024f, 0.022f, {0.115f, -0.048f, 0.0065f}, "lcd");
    k.label(g, "N", 44, 0.0004f, lcd_col, {0.115f, -0.048f, 0.0072f}, {}, "lcd_gear");
    const glm::vec4 green = rgb(0.2f, 1.0f, 0.3f), amber = rgb(1.0f, 0.65f, 0.1f),
                    red = rgb(1.0f, 0.15f, 0.1f);
    k.tl(g, "blinkL", "<", green, {-0.022f, 0.055f, 0.007f});
    k.tl(g, "blinkR", ">", green, {0.022f, 0.055f, 0.007f});
    k.tl(g, "head", "=D", rgb(0.3f, 0.6f, 1.0f), {0, 0.025f, 0.007f});
    k.tl(g, "fuel", "F", amber, {-0.016f, -0.005f, 0.007f});
    k.tl(g, "engine", "!", amber, {0.016f, -0.005f, 0.007f});
    k.tl(g, "hb", "(P)", red, {0, -0.035f, 0.007f});
    k.tl(g, "belt", "B", red, {0, -0.062f, 0.007f});
    {
        auto* l = g.make_child<render::OmniLight3D>(world, 0.35f, "cluster_light");
        l->set_color(render::srgb_to_linear({1.0f, 0.85f, 0.6f}));
        // The light is created dark, so the cluster has no backlight until something raises its
        // energy.
        l->set_energy(0.0f);
        l->set_position({0, 0.05f, 0.08f});
        // A soft backlight: the dial faces are centimetres away, and the chrome bezels would
        // show it as white spots.
        render::LightDesc d = l->desc();
        d.source_radius = 0.06f;
        d.specular = 0.0f;
        l->set_desc(d);
    }

    // 5. Column, stalks and key.
    k.cyl(root, 0.035f, 0.045f, 0.45f, P(0.42f, 1.3f, 1.25f), "plastic", {-1.12f, 0, 0});
    k.box(root, {0.13f, 0.12f, 0.2f}, P(0.42f, 1.36f, 1.2f), "dash2", {-0.45f, 0, 0});
    // Positive x is the driver's left, which is why `s > 0` makes `stalk_L`. Each rod is shifted
    // out by half its length, so the group's origin lies at the column end and the stalk tips
    // about that point.
    for (float s : {1.0f, -1.0f}) {
        Node3D* st =
            k.group(root, s > 0 ? "stalk_L" : "stalk_R", P(0.42f + 0.06f * s, 1.37f, 1.17f));
        k.cyl(*st, 0.008f, 0.01f, 0.17f, {0.085f * s, 0, 0}, "black",
              {0, 0, engine::pi<float> / 2 + 0.15f * s}, 8);
        k.cyl(*st, 0.013f, 0.013f, 0.03f, {0.17f * s, -0.013f * s, 0}, "stalk_tip",
              {0, 0, engine::pi<float> / 2}, 8);
    }
    {
        Node3D* key = k.group(root, "key", P(0.33f, 1.32f, 1.22f));
        k.box(*key, {0.012f, 0.03f, 0.04f}, {0, 0, -0.02f}, "chrome");
        k.box(*key, {0.006f, 0.08f, 0.004f}, {0, -0.06f, -0.035f}, "black");
        k.box(*key, {0.025f, 0.035f, 0.012f}, {0, -0.11f, -0.035f}, "keyfob");
    }

    // 6. Steering wheel.
    {
        // Two nested groups keep the motions apart: `steering` holds the fixed tilt of the column,
        // and `spin` turns about its own z axis. With a single group, steering would have to be
        // combined with the tilt on each change.
        Node3D* steering =
            k.group(root, "steering", P(0.42f, 1.44f, 1.05f), {-0.45f, engine::pi<float>, 0});
        Node3D* spin = k.group(*steering, "spin", {0, 0, 0});
        k.torus(*spin, 0.19f, 0.021f, {0, 0, 0}, "braid", {engine::pi<float> / 2, 0, 0});
        for (int i = 0; i < 36; ++i) {
            const float a = 2.0f * engine::pi<float> * float(i) / 36.0f;
            // The stitches are thin squares threaded on the rim every 10 degrees. They are 0.045
            // wide against a rim 0.042 thick, so they stand out by 1.5 mm; a thicker rim would
            // swallow them.
            k.box(*spin, {0.002f, 0.045f, 0.045f}, {0.19f * std::cos(a), 0.19f * std::sin(a), 0},
                  "stitch", {0, 0, a});
        }
        // Three spokes: right, left and down. Each is 0.15 long and centred at 0.105, so it runs
        // from 0.03, hidden in the hub, to 0.18, inside the rim.
        for (float a : {0.0f, engine::pi<float>, -engine::pi<float> / 2})
            k.box(*spin, {0.15f, 0.04f, 0.016f},
                  {0.105f * std::cos(a), 0.105f * std::sin(a), -0.008f}, "spoke", {0, 0, a});
        // The hub is a group of its own inside `spin`, so it turns with the wheel and can also be
        // moved on its own when pressed.
        Node3D* horn = k.group(*spin, "horn", {0, 0, 0});
        k.cyl(*horn, 0.068f, 0.075f, 0.04f, {0, 0, 0.008f}, "spoke", {engine::pi<float> / 2, 0, 0},
              20);
        k.label(*horn, "KROTOVOZ", 18, 0.0011f, rgb(0.75f, 0.7f, 0.55f), {0, 0, 0.03f});
    }

    // 7. Radio and heater.
    k.box(root, {0.3f, 0.1f, 0.06f}, P(0, 1.26f, 1.345f), "black");
    // The radio's front face is at depth 1.345 - 0.03 = 1.315. The screen at 1.313 and the text at
    // 1.311 each come a little closer to the driver, and the half turn makes them face the seats.
    k.quad(root, 0.15f, 0.035f, P(-0.03f, 1.27f, 1.313f), "radio_scr", {0, engine::pi<float>, 0});
    k.label(root, "FM --.-", 30, 0.00055f, rgb(0.75f, 0.95f, 1.0f), P(-0.03f, 1.27f, 1.311f),
            {0, engine::pi<float>, 0}, "radio_txt");
    for (int i = 0; i < 5; ++i)
        k.box(root, {0.022f, 0.014f, 0.01f}, P(-0.09f + 0.03f * i, 1.232f, 1.312f), "btn");
    k.cyl(root, 0.016f, 0.016f, 0.02f, P(0.1f, 1.265f, 1.31f), "chrome",
          {engine::pi<float> / 2, 0, 0});
    k.cyl(root, 0.007f, 0.007f, 0.012f, P(0.12f, 1.29f, 1.312f), "radio_pwr",
          {engine::pi<float> / 2, 0, 0});
    for (float x : {-0.08f, 0.0f, 0.08f}) {
        k.cyl(root, 0.022f, 0.022f, 0.025f, P(x, 1.15f, 1.385f), "dash2",
              {engine::pi<float> / 2 - 0.5f, 0, 0}, 14);
        k.box(root, {0.004f, 0.022f, 0.004f}, P(x, 1.16f, 1.372f), "knob_mark", {-0.5f, 0, 0});
    }

    // 8. The phone in its holder.
    {
        Node3D* ph =
            k.group(root, "phone", P(0.05f, 1.56f, 1.44f), {0.35f, engine::pi<float> + 0.25f, 0});
        // The scale also applies to the children's offsets, so the sizes below are smaller than
        // what is seen: the body's height of 0.15 comes out as 0.21.
        ph->set_scale(V(1.4f));
        k.box(*ph, {0.075f, 0.15f, 0.01f}, {0, 0, 0}, "black");
        k.quad(*ph, 0.066f, 0.13f, {0, 0, 0.0055f}, "phone_scr");
        k.box(*ph, {0.012f, 0.012f, 0.004f}, {-0.018f, -0.05f, 0.007f}, "ph_ok");
        k.box(*ph, {0.012f, 0.012f, 0.004f}, {0.018f, -0.05f, 0.007f}, "ph_no");
        k.box(*ph, {0.09f, 0.02f, 0.02f}, {0, -0.08f, -0.01f}, "black");
        k.box(*ph, {0.015f, 0.015f, 0.12f}, {0, -0.085f, -0.07f}, "black");
    }

    // 9. Clutter.
    k.cyl(root, 0.033f, 0.033f, 0.12f, P(-0.66f, 1.52f, 1.58f), "beer", {0, 0, 0.1f});
    k.cyl(root, 0.05f, 0.04f, 0.03f, P(0, 0.94f, 1.25f), "metal");
    for (int i = 0; i < 6; ++i) {
        // 1.05 rad is close to a sixth of a turn, so the six butts are spread around the ashtray.
        const float a = 1.05f * float(i);
        k.cyl(root, 0.004f, 0.004f, 0.03f,
              P(0.025f * std::cos(a), 0.96f, 1.25f + 0.025f * std::sin(a)), "butt",
              {engine::pi<float> / 2 - 0.4f, a, 0});
    }
    for (int i = 0; i < 3; ++i) {
        const float x = -0.12f + 0.07f * float(i);
        k.box(root, {0.055f, i == 1 ? 0.085f : 0.07f, 0.006f}, P(x, 1.47f, 1.72f), "icon",
              {-0.3f, engine::pi<float>, 0});
        k.box(root, {0.04f, i == 1 ? 0.062f : 0.05f, 0.004f}, P(x, 1.47f, 1.715f), "icon_face",
              {-0.3f, engine::pi<float>, 0});
    }

    // 10. The nodding dog.
    {
        Node3D* dog =
            k.group(root, "dog", P(-0.25f, 1.46f, 1.62f), {0, engine::pi<float> + 0.3f, 0});
        k.sphere(*dog, 0.035f, {0, 0.03f, 0}, "dog", {0.9f, 0.8f, 1.4f});
        // The index is split into side and end: `i % 2` picks x = -0.018 or 0.018, and the integer
        // division `i / 2` picks z = -0.03 or 0.03. So i = 2 is the leg at (-0.018, 0.03).
        for (int i = 0; i < 4; ++i)
            k.cyl(*dog, 0.008f, 0.008f, 0.03f,
                  {-0.018f + 0.036f * float(i % 2), 0.008f, -0.03f + 0.06f * float(i / 2)}, "dog");
        // The head's origin is at the neck, and nose, ears and eyes are children of it, so turning
        // this one node nods all of them while the body stays still.
        Node3D* head = k.group(*dog, "head", {0, 0.06f, 0.045f});
        k.sphere(*head, 0.03f, {0, 0.02f, 0.01f}, "dog");
        k.sphere(*head, 0.014f, {0, 0.012f, 0.038f}, "dog_nose");
        for (float s : {1.0f, -1.0f}) {
            k.box(*head, {0.012f, 0.035f, 0.01f}, {0.024f * s, 0, 0}, "dog_ear", {0, 0, 0.3f * s});
            k.sphere(*head, 0.005f, {0.011f * s, 0.03f, 0.035f}, "black");
        }
    }

    // 11. The hanging tree.
    {
        // The origin is the point where the string is tied. The string runs 0.12 down from it, to
        // the tip of the tree, so turning the group swings both like a pendulum.
        Node3D* icon = k.group(root, "icon", P(0, 2.07f, 1.42f));
        icon->set_scale(V(0.75f));
        k.box(*icon, {0.002f, 0.12f, 0.002f}, {0, -0.06f, 0}, "string");
        const std::vector<glm::vec2> pts = {{0, -0.12f},      {0.04f, -0.2f},   {0.018f, -0.2f},
                                            {0.05f, -0.27f},  {0.02f, -0.27f},  {0.02f, -0.29f},
                                            {-0.02f, -0.29f}, {-0.02f, -0.27f}, {-0.05f, -0.27f},
                                            {-0.018f, -0.2f}, {-0.04f, -0.2f}};
        render::MeshBuilder b;
        // The outline has notches between its branches, so it is not convex, and a simple fan of
        // triangles would fill them in. The result is read as three indices per triangle, and the
        // loop adds nothing if the list is empty.
        const std::vector<uint32_t> tri = render::triangulate_polygon(pts);
        for (size_t t = 0; t + 2 < tri.size(); t += 3)
            b.add_triangle({pts[tri[t]], 0}, {pts[tri[t + 1]], 0}, {pts[tri[t + 2]], 0});
        auto mesh = std::make_shared<render::MeshData>();
        mesh->surfaces.push_back(b.build(true));
        TruckModel::mesh(*icon, mesh, {0, 0, 0}, k.M("tree"));
    }

    // 12. Roof, mirrors and grab handles.
    k.box(root, {0.18f, 0.025f, 0.09f}, P(0, 2.2f, 0.75f), "dome");
    {
        auto* l = root.make_child<render::OmniLight3D>(world, 1.8f, "dome_light");
        l->set_color(glm::vec3(hex("#ffe8c0")));
        l->set_energy(0.35f);
        l->set_position(P(0, 2.1f, 0.75f));
    }
    for (float x : {0.42f, -0.47f})
        k.box(root, {0.5f, 0.16f, 0.018f}, P(x, 2.17f, 1.3f), "ceil", {-1.25f, 0, 0});
    k.box(root, {0.3f, 0.12f, 0.003f}, P(0.42f, 2.155f, 1.28f), "papers", {-1.25f, 0, 0.08f});
    k.box(root, {0.02f, 0.06f, 0.02f}, P(0, 2.18f, 1.42f), "black");
    k.box(root, {0.24f, 0.075f, 0.025f}, P(0, 2.11f, 1.43f), "black");
    // The mirror's surface sits just in front of its housing, whose near face is at 1.43 - 0.0125
    // = 1.4175.
    k.quad(root, 0.22f, 0.06f, P(0, 2.11f, 1.416f), "inmirror", {0, engine::pi<float>, 0});
    for (float x : {1.02f, -1.02f})
        k.quad(root, 0.17f, 0.27f, P(x, 1.73f, 1.69f), "sidemirror_in", {0, engine::pi<float>, 0});
    for (float x : {0.88f, -0.88f})
        k.box(root, {0.03f, 0.3f, 0.03f}, P(x, 1.85f, 1.33f), "plastic", {-0.55f, 0, 0});

    // 13. Seats.
    for (int seat = 0; seat < 2; ++seat) {
        const float x = seat == 0 ? 0.42f : -0.45f, sw = seat == 0 ? 0.52f : 0.72f;
        // The group stays at the root's origin, so `P` gives valid positions inside it too.
        // Cushions and headrests go into the group, but the base box and the rails go on the root;
        // moving or hiding the group leaves those in place.
        Node3D* sg = k.group(root, seat == 0 ? "seat_driver" : "seat_passenger", {0, 0, 0});
        k.box(root, {0.85f * sw, 0.3f, 0.44f}, P(x, 0.95f, 0.46f), "plastic");
        k.prism(*sg,
                {{0.2f, 1.1f},
                 {0.72f, 1.12f},
                 {0.78f, 1.17f},
                 {0.75f, 1.24f},
                 {0.62f, 1.265f},
                 {0.3f, 1.255f},
                 {0.2f, 1.22f}},
                0.5f * sw, x, "fabric");
        k.prism(*sg,
                {{0.12f, 1.2f},
                 {0.27f, 1.22f},
                 {0.31f, 1.3f},
                 {0.27f, 1.75f},
                 {0.21f, 1.95f},
                 {0.1f, 1.97f},
                 {0.05f, 1.9f},
                 {0.06f, 1.22f}},
                0.47f * sw, x, "fabric");
        // Offsets are fractions of the seat's width, so one loop serves both the single seat and
        // the wider bench. For the driver, 0.47 * 0.52 - 0.02 puts the side bolsters 0.224 from
        // the middle.
        for (float s : {1.0f, -1.0f}) {
            k.prism(*sg, {{0.12f, 1.25f}, {0.33f, 1.27f}, {0.3f, 1.8f}, {0.14f, 1.85f}}, 0.045f,
                    x + s * (0.47f * sw - 0.02f), "fabric2");
            k.box(root, {0.03f, 0.03f, 0.6f}, P(x + s * 0.33f * sw, 0.8f, 0.5f), "metal");
            k.cyl(*sg, 0.007f, 0.007f, 0.12f, P(x + s * 0.07f, 2.02f, 0.13f), "chrome",
                  {-0.15f, 0, 0});
        }
        if (seat == 0)
            k.box(*sg, {0.26f, 0.16f, 0.1f}, P(x, 2.12f, 0.12f), "fabric", {-0.15f, 0, 0});
        else
            for (float s : {1.0f, -1.0f})
                k.box(*sg, {0.26f, 0.16f, 0.1f}, P(x + s * 0.17f, 2.12f, 0.12f), "fabric",
                      {-0.15f, 0, 0});
        k.quad(*sg, 0.26f, 0.26f, P(x - 0.05f, 1.27f, 0.5f), "stain",
               {-engine::pi<float> / 2, 0, 0});
    }

    // 14. The bead cover on the driver's seat: 225 beads of one instanced mesh.
    {
        auto bead = std::make_shared<render::MeshData>();
        render::MeshSurface s = render::make_sphere(0.016f, 8, 4);
        // Only the height is squeezed, from 0.032 to 0.03, so the beads are slightly flattened.
        for (glm::vec3& p : s.positions) p.y *= 0.03f / 0.032f;
        bead->surfaces.push_back(std::move(s));
        auto m = std::make_shared<render::MaterialDesc>();
        m->name = "cab_beads";
        // The material sets no colour of its own; the two wood tones are given per instance below.
        m->vertex_colors = true;
        m->roughness = 0.5f;
        render::MultiMeshDesc d;
        d.mesh = bead;
        d.material = m;
        // Beads of 3 cm are a few pixels from outside the cab: not worth 11k triangles there.
        d.visibility_end = 6.0f;
        // The count has to match the 9 columns of 25 beads filled in below, as `n` runs from 0 to
        // 224. Change the loops and this number together. The description is passed in here, so it
        // must be complete by now.
        auto* mm = root.make_child<render::MultiMeshInstance3D>(world, d, 225, "bead_cover");
        int n = 0;
        const glm::vec4 dark = hex("#7a5530"), light = hex("#c79a5e");
        for (int i = 0; i < 9; ++i) {
            const float x = 0.22f + 0.05f * float(i);
            for (int j = 0; j < 25; ++j, ++n) {
                V p;
                // The first 15 beads of a column climb the backrest from y = 1.32 to 1.9 while
                // leaning back from depth 0.29 to 0.225. The other 10 run forward over the
                // cushion, from depth 0.3 to 0.705 in steps of 0.045.
                if (j < 15) {
                    const float t = float(j) / 14.0f;
                    p = {x, lerp(1.32f, 1.9f, t), Z(lerp(0.29f, 0.225f, t)) + 0.012f};
                } else {
                    p = {x, 1.275f, Z(0.3f + 0.045f * float(j - 15))};
                }
                mm->set_instance_transform(n, glm::translate(glm::mat4(1.0f), p));
                // Every third bead is dark, and `n / 9` shifts the pattern by one after each nine
                // beads so that it doesn't line up in plain rows: 0, 3 and 6 are dark, then 11, 14
                // and 17.
                mm->set_instance_color(n, (n + n / 9) % 3 == 0 ? dark : light);
            }
        }
    }

    // 15. On the bench, and the belts.
    k.box(root, {0.3f, 0.006f, 0.22f}, P(-0.55f, 1.27f, 0.5f), "newspaper", {0, 0.3f, 0.03f});
    // The print lies 1 mm above the paper's top at y = 1.273, turned flat by the quarter turn
    // about x. Its yaw repeats the paper's 0.3 and adds half a turn.
    k.label(root, "ИЗ РУК\nВ РУКИ", 40, 0.0011f, rgb(0.15f, 0.15f, 0.15f), P(-0.55f, 1.274f, 0.5f),
            {-engine::pi<float> / 2, 0.3f + engine::pi<float>, 0});
    k.box(root, {0.1f, 0.13f, 0.04f}, P(-0.28f, 1.33f, 0.42f), "seeds", {-0.4f, 0.2f, 0});
    for (float x : {0.86f, -0.86f})
        k.box(root, {0.045f, 0.7f, 0.008f}, P(x, 1.6f, 0.15f), "belt",
              {0, 0, x > 0 ? 0.1f : -0.1f});
    for (float x : {0.12f, -0.15f}) k.box(root, {0.03f, 0.06f, 0.02f}, P(x, 1.2f, 0.3f), "chrome");

    // 16. Pedals.
    const struct {
        // Larger x is further to the driver's left, so the order from the right is gas, brake,
        // clutch.
        const char* name;
        float x, w, h;
    } pedals[] = {{"pedal_gas", 0.3f, 0.05f, 0.14f},
                  {"pedal_brake", 0.43f, 0.075f, 0.09f},
                  {"pedal_clutch", 0.56f, 0.075f, 0.09f}};
    for (const auto& p : pedals) {
        // The origin is the hinge at the top, with the arm and the pad hanging below it. Turning
        // the group about x swings the pad, which sits 0.2 lower, through an arc.
        Node3D* pg = k.group(root, p.name, P(p.x, 1.07f, 1.5f));
        k.box(*pg, {0.015f, 0.2f, 0.015f}, {0, -0.1f, -0.03f}, "metal", {-0.3f, 0, 0});
        k.box(*pg, {p.w, p.h, 0.015f}, {0, -0.2f, -0.07f}, "pedal_pad", {-0.55f, 0, 0});
    }

    // 17. Levers.
    k.cyl(root, 0.03f, 0.08f, 0.1f, P(0.14f, 0.97f, 1.15f), "boot", {}, 12);
    {
        // The pivot at y = 0.95 is inside the boot, which spans 0.92 to 1.02, so the foot of the
        // stick stays covered when the lever tilts. The knob and its label are children and move
        // along.
        Node3D* gl = k.group(root, "gear_lever", P(0.14f, 0.95f, 1.15f));
        k.cyl(*gl, 0.008f, 0.011f, 0.36f, {0, 0.18f, -0.03f}, "chrome", {-0.15f, 0, 0}, 8);
        k.sphere(*gl, 0.028f, {0, 0.36f, -0.06f}, "knob");
        k.label(*gl, "1 3 5\n2 4 R", 20, 0.0005f, rgb(0.9f, 0.9f, 0.9f), {0, 0.39f, -0.062f},
                {-engine::pi<float> / 2, engine::pi<float>, 0});
    }
    k.box(root, {0.12f, 0.14f, 0.4f}, P(0, 1.0f, 0.5f), "plastic");
    {
        // The origin is the rear end of the lever, at the top of the console box, and the bar runs
        // forward from there. Turning the group about x therefore raises the grip.
        Node3D* hb = k.group(root, "handbrake", P(0, 1.07f, 0.36f));
        k.box(*hb, {0.035f, 0.03f, 0.26f}, {0, 0, 0.13f}, "black");
        k.box(*hb, {0.04f, 0.04f, 0.1f}, {0, 0, 0.25f}, "hb_grip");
    }
    return &root;
}

}  // namespace game
