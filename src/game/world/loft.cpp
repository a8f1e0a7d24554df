/*
 * Builds a vehicle-like shell mesh by sweeping a rounded outline along z. Partial keys are first
 * filled in, then `build` picks the z stations, samples a `Section` at each, turns it into a
 * closed ring of points and joins neighbouring rings with quads. Everything relies on keys
 * ascending in z and on each ring having the same number of points, since point i of one station
 * is linked to point i of the next. No state is kept between calls.
 */
#include "game/world/loft.h"
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/render/mesh_builder.h"

namespace game {

namespace render = engine::render;

namespace {

template <typename T>
void take(float& dst, const std::optional<T>& v) {
    if (v) dst = *v;
}

}  // namespace

// Each key starts as a copy of the finished key before it, so a value given once carries on
// through any number of later keys. The first key starts from zeros, so whatever it leaves out is
// 0.
std::vector<SectionKey> Loft::keys_from(const std::vector<PartialKey>& partial) {
    std::vector<SectionKey> out;
    out.reserve(partial.size());
    for (const PartialKey& p : partial) {
        SectionKey k = out.empty() ? SectionKey{} : out.back();
        k.z = p.z;
        take(k.yb, p.yb);
        take(k.yt, p.yt);
        take(k.belt, p.belt);
        take(k.hw, p.hw);
        take(k.hwt, p.hwt);
        take(k.rb, p.rb);
        take(k.rt, p.rt);
        take(k.tuck, p.tuck);
        out.push_back(k);
    }
    return out;
}

// Smoothstep between the two keys around z, so the slope is zero at each key. With value 1 at z =
// 0 and 3 at z = 2, z = 0.5 gives u = 0.25, smooth(u) = 0.15625 and a result of 1.3125.
float Loft::sample(const std::vector<SectionKey>& keys, float z, float SectionKey::*param) {
    if (keys.empty()) return 0.0f;
    if (z <= keys.front().z) return keys.front().*param;
    for (size_t i = 1; i < keys.size(); ++i) {
        const SectionKey &a = keys[i - 1], &b = keys[i];
        // The first key at or beyond z closes the span, which needs ascending keys. Two keys
        // sharing a z make a step: the earlier counts at that z, the later just past it.
        if (z > b.z) continue;
        float span = b.z - a.z;
        if (span == 0.0f) span = 1.0f;
        return a.*param + (b.*param - a.*param) * smooth((z - a.z) / span);
    }
    return keys.back().*param;
}

Section Loft::sec(const std::vector<SectionKey>& keys, const std::vector<LoftArch>& arches,
                  float z) {
    Section s;
    s.z = z;
    for (float SectionKey::*p :
         {&SectionKey::yb, &SectionKey::yt, &SectionKey::belt, &SectionKey::hw, &SectionKey::hwt,
          &SectionKey::rb, &SectionKey::rt, &SectionKey::tuck})
        s.*p = sample(keys, z, p);
    // Leaves at least 0.015 m between belt and roof, so the glass-house side keeps some height for
    // `half` to round.
    s.belt = std::min(s.belt, s.yt - 0.015f);
    s.yb_arch = s.yb;
    for (const LoftArch& a : arches) {
        float d = z - a.z;
        // Height of the arch circle's upper half above this z; the maximum lets an arch raise the
        // sill but not lower it. With y = 0.3, r = 0.4 and d = 0.24 the root is 0.32, so the sill
        // rises to 0.62.
        if (std::abs(d) < a.r) s.yb_arch = std::max(s.yb_arch, a.y + std::sqrt(a.r * a.r - d * d));
    }
    return s;
}

// Eleven fixed points from the bottom centre to the start of the roof corner, ring - 12 points on
// that corner, then the top centre: ring points in total. The radii are cut to the room available,
// so a sill lifted by an arch also gets a smaller corner.
std::vector<glm::vec2> Loft::half(const Section& s, int ring) {
    const float yb = s.yb_arch, hw = s.hw, tuck = s.tuck, belt = s.belt, yt = s.yt;
    const float hwt = std::min(s.hwt, hw);
    const float rb = std::min(s.rb, 0.45f * (belt - yb));
    const float rt = std::min({s.rt, std::max(0.005f, 0.9f * (yt - belt)), 0.6f * hwt});
    const float g = yt - rt;
    std::vector<glm::vec2> p;
    p.reserve(size_t(std::max(ring, 12)));
    p.push_back({0.0f, yb});
    p.push_back({0.6f * (hw - tuck - rb), yb});
    for (int i = 0; i <= 3; ++i) {
        // Quarter circle from straight down to straight out in 30 degree steps. The tuck is added
        // back in thirds, so the corner starts tuck further in but ends exactly at hw.
        float a = -engine::pi<float> / 2 + float(i) * engine::pi<float> / 6;
        p.push_back({hw - tuck - rb + rb * std::cos(a) + tuck * float(i) / 3.0f,
                     yb + rb + rb * std::sin(a)});
    }
    p.push_back({hw + 0.012f, yb + rb + 0.55f * (belt - yb - rb)});
    p.push_back({hw, belt - 0.03f});
    p.push_back({hw - 0.004f, belt});
    p.push_back({hw - 0.004f + 0.5f * (hwt - hw), belt + 0.5f * (g - belt)});
    p.push_back({hwt, g});
    const int n = ring - 12;
    for (int i = 1; i <= n; ++i) {
        // Starts at i = 1 because the point (hwt, g) just added is already the arc's start. With
        // ring = 12 the loop does not run, so n = 0 is not divided by.
        float a = float(i) / float(n) * engine::pi<float> / 2;
        p.push_back({hwt - rt + rt * std::cos(a), g + rt * std::sin(a)});
    }
    p.push_back({0.0f, yt});
    return p;
}

std::vector<glm::vec2> Loft::full_ring(const Section& s, int ring) {
    std::vector<glm::vec2> h = half(s, ring);
    std::vector<glm::vec2> out = h;
    // Walks back down the mirrored side, skipping the top and bottom centre points, which lie on x
    // = 0 and would be doubled. With ring = 16 that is 16 + 14 = 30 points.
    for (size_t i = h.size() - 1; i-- > 1;) out.push_back({-h[i].x, h[i].y});
    return out;
}

// Judges a whole quad by its centre, using the section at the quad's lower z. Side glass must lie
// above the belt, below the roof rounding and over 0.6 m from the centre line.
bool Loft::is_glass(const glm::vec3& c, const Section& s, const GlassZones& g) {
    const bool side = g.z0 < c.z && c.z < g.z1 && s.belt + 0.04f < c.y &&
                      c.y < s.yt - s.rt - 0.01f && std::abs(c.x) > 0.6f;
    const bool screen = g.ws_z0 < c.z && c.z < g.ws_z1 && std::abs(c.x) < g.ws_x &&
                        s.belt + 0.03f < c.y && c.y < 2.2f;
    return side || screen;
}

std::vector<float> Loft::stations(const LoftSpec& spec) {
    std::set<long> set;
    // Keys are tenths of a millimetre, so z values that differ only by float error merge into one
    // station instead of making a sliver quad. The set also does the sorting.
    auto add = [&](double z) { set.insert(std::lround(z * 10000.0)); };
    if (spec.keys.empty()) return {};
    const double z0 = spec.keys.front().z, z1 = spec.keys.back().z;
    if (spec.step > 0.0f)
        for (double z = z0; z < z1; z += spec.step) add(z);
    // The loop above stops short of the end, so the last key needs its own station.
    add(z1);
    for (const LoftArch& a : spec.arches)
        for (int k = -12; k <= 12; ++k) {
            // Evenly spaced over 1.02 radii to either side, so the outermost stations fall just
            // outside the arch, where the sill is no longer lifted. For r = 0.5 they are 0.0425
            // apart and end at ±0.51.
            double z = a.z + (k / 12.0) * 1.02 * a.r;
            if (z > z0 && z < z1) add(z);
        }
    for (const SectionKey& k : spec.keys) add(k.z);
    std::vector<float> out;
    out.reserve(set.size());
    for (long v : set) out.push_back(float(double(v) / 10000.0));
    return out;
}

LoftResult Loft::build(const LoftSpec& spec) {
    LoftResult res;
    res.body = std::make_shared<render::MeshData>();
    res.body->name = "loft";
    if (spec.keys.size() < 2) return res;
    // Same minimum as the fixed points of `half`.
    const int ring = std::max(spec.ring, 12);
    const std::vector<float> zs = stations(spec);
    std::vector<Section> secs;
    std::vector<std::vector<glm::vec2>> rings;
    for (float z : zs) {
        secs.push_back(sec(spec.keys, spec.arches, z));
        rings.push_back(full_ring(secs.back(), ring));
    }
    const size_t m = rings.front().size();
    render::MeshBuilder shell, glass;
    for (size_t s = 0; s + 1 < zs.size(); ++s) {
        const float za = zs[s], zb = zs[s + 1];
        for (size_t i = 0; i < m; ++i) {
            // Wraps from the last point to the first, closing the outline at the bottom centre.
            const size_t i2 = (i + 1) % m;
            glm::vec3 a, b, c, d;
            a = {rings[s][i].x, rings[s][i].y, za};
            b = {rings[s][i2].x, rings[s][i2].y, za};
            c = {rings[s + 1][i].x, rings[s + 1][i].y, zb};
            d = {rings[s + 1][i2].x, rings[s + 1][i2].y, zb};
            const glm::vec3 centre = (a + b + c + d) * 0.25f;
            render::MeshBuilder& to =
                spec.glass && is_glass(centre, secs[s], *spec.glass) ? glass : shell;
            // Counter-clockwise seen from outside: away from the centre line.
            to.add_triangle(a, b, c);
            to.add_triangle(b, d, c);
        }
    }
    res.body->surfaces.push_back(shell.build(true));

    render::MeshBuilder caps;
    const float z0 = zs.front(), z1 = zs.back();
    auto mean_y = [](const std::vector<glm::vec2>& r) {
        float y = 0.0f;
        for (const glm::vec2& p : r) y += p.y;
        return y / float(r.size());
    };
    // Each cap is a fan around a point on the centre line at the ring's mean height, one triangle
    // per outline edge.
    const glm::vec3 c0(0, mean_y(rings.front()), z0), c1(0, mean_y(rings.back()), z1);
    const auto &first = rings.front(), &last = rings.back();
    for (size_t i = 0; i < m; ++i) {
        const size_t i2 = (i + 1) % m;
        // The rear cap faces -z, the front one +z.
        caps.add_triangle(c0, {first[i2].x, first[i2].y, z0}, {first[i].x, first[i].y, z0});
        caps.add_triangle(c1, {last[i].x, last[i].y, z1}, {last[i2].x, last[i2].y, z1});
    }
    // Must follow the shell, as callers tell the two surfaces apart by index.
    res.body->surfaces.push_back(caps.build(true));
    if (glass.triangle_count() > 0) {
        res.glass = std::make_shared<render::MeshData>();
        res.glass->name = "loft_glass";
        res.glass->surfaces.push_back(glass.build(true));
    }
    return res;
}

}  // namespace game
