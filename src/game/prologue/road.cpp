/*
 * Builds the road's centre line and converts between plan points and places along it. Both
 * builders fill the points and heights first, then _measure derives the arc lengths, and only then
 * can the named marks be placed, since they scale with the total. Lookups by s go through
 * segment's binary search and at's interpolation; project does the reverse by testing segments for
 * the nearest point.
 */
#include "game/prologue/road.h"

#include <algorithm>
#include <cmath>

#include "game/core/layout.h"
#include "game/prologue/prologue_data.h"

namespace game {

Road Road::build(const PrologueData& data) {
    if (data.road && data.road->px.size() > 2 && data.road->px.size() == data.road->pz.size())
        return from_data(*data.road);
    return from_layout();
}

Road Road::from_data(const RoadData& rd) {
    if (rd.px.size() <= 2 || rd.px.size() != rd.pz.size()) return from_layout();
    Road r;
    // Heights may be fewer than the points; the rest lie at 0.
    for (size_t i = 0; i < rd.px.size(); ++i) {
        r.pts.push_back({rd.px[i], rd.pz[i]});
        r.ys.push_back(i < rd.py.size() ? rd.py[i] : 0.0f);
    }
    r._measure();
    // Marks are rescaled from the file's stated length to the measured one, so they keep their
    // relative place: stated 1000, measured 990, a mark at 500 moves to 495.
    const float k = rd.length > 0 ? r.total / rd.length : 1.0f;
    for (const auto& [name, s] : rd.S) r.S[name] = s * k;
    r.exact = true;
    return r;
}

Road Road::from_layout() {
    Road r;
    const auto& P = L::ROAD_PTS;
    const int n = int(P.size());
    // Clamping repeats the end points, giving the first and last spans the outer neighbours the
    // spline needs.
    auto at = [&](int i) {
        const PlanPoint& p = P[size_t(std::clamp(i, 0, n - 1))];
        return glm::vec2(p.x, p.z);
    };
    for (int i = 0; i + 1 < n; ++i) {
        const glm::vec2 c0 = at(i - 1), c1 = at(i), c2 = at(i + 1), c3 = at(i + 2);
        // Pieces are about one step long, at least 2 per span: a span of 7.5 steps gets 7.
        const int m = std::max(2, int(glm::distance(c1, c2) / L::ROAD.step));
        for (int k = 0; k < m; ++k) {
            // A Catmull-Rom curve through the layout's points. t starts at 0, exactly on c1, and
            // stops short of 1, because the next span adds that point; the road's very last point
            // is added after the loop.
            const float t = float(k) / float(m), t2 = t * t, t3 = t2 * t;
            const glm::vec2 q =
                0.5f * (2.0f * c1 + (-c0 + c2) * t + (2.0f * c0 - 5.0f * c1 + 4.0f * c2 - c3) * t2 +
                        (-c0 + 3.0f * c1 - 3.0f * c2 + c3) * t3);
            r.pts.push_back(q);
            r.ys.push_back(0.0f);
        }
    }
    r.pts.push_back(at(n - 1));
    r.ys.push_back(0.0f);
    r._measure();
    const auto& M = L::MARKS;
    for (auto [name, f] : {std::pair{"bridge", M.bridge},
                           {"station", M.station},
                           {"repair", M.repair},
                           {"overpass", M.overpass},
                           {"lights", M.lights},
                           {"city", M.city}})
        r.S[name] = f * r.total;
    r.exact = false;
    return r;
}

// Must run after any change to pts: it keeps acc the same size as pts, starting at 0 and never
// decreasing, which the binary search relies on.
void Road::_measure() {
    acc.assign(pts.size(), 0.0f);
    // Summed in double: 900 steps in float drift by centimetres.
    double sum = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) {
        sum += glm::distance(glm::dvec2(pts[i - 1]), glm::dvec2(pts[i]));
        acc[i] = float(sum);
    }
    total = acc.empty() ? 0.0f : acc.back();
}

// Keeps the answer between lo and hi. With two or more points the result stays below last(), so it
// has an end point: for acc 0, 10, 20, both s = 10 and s = 20 give 1.
int Road::segment(float s) const {
    int lo = 0, hi = last();
    if (hi < 0) return 0;
    while (hi - lo > 1) {
        const int m = (lo + hi) / 2;
        if (acc[size_t(m)] <= s)
            lo = m;
        else
            hi = m;
    }
    return lo;
}

RoadSample Road::at(float s) const {
    RoadSample out;
    if (pts.empty()) return out;
    if (!std::isfinite(s)) s = 0.0f;
    // A non-finite s has become 0 above, since clamping would let NaN through. The inner max
    // covers a road shorter than 0.01.
    s = std::clamp(s, 0.0f, std::max(0.0f, total - 0.01f));
    const int i = segment(s), j = std::min(i + 1, last());
    const glm::vec2 a = pts[size_t(i)], b = pts[size_t(j)];
    // The lower bound prevents a division by zero when two points coincide.
    const float l = std::max(0.0001f, acc[size_t(j)] - acc[size_t(i)]);
    out.dir = (b - a) / l;
    // A zero-length last segment would give no direction: keep the default.
    if (glm::dot(out.dir, out.dir) < 1e-12f) out.dir = {0.0f, 1.0f};
    out.pos = a + out.dir * (s - acc[size_t(i)]);
    out.right = {-out.dir.y, out.dir.x};
    out.y = ys[size_t(i)] +
            (ys[size_t(j)] - ys[size_t(i)]) * std::clamp((s - acc[size_t(i)]) / l, 0.0f, 1.0f);
    return out;
}

glm::vec2 Road::lane_pos(float s, float lat) const {
    RoadSample r = at(s);
    return r.pos + r.right * lat;
}

glm::vec3 Road::point(float s, float lat) const {
    RoadSample r = at(s);
    glm::vec2 p = r.pos + r.right * lat;
    return {p.x, r.y, p.y};
}

RoadProjection Road::project(glm::vec2 p, float hint) const {
    RoadProjection best;
    if (pts.size() < 2) return best;
    int i0 = 0, i1 = last() - 1;
    // A negative, NaN or infinite hint searches the whole road. A hint of 200 searches s 140 to
    // 260, so a point whose true place lies outside gets the nearest place inside the window.
    if (hint >= 0.0f && std::isfinite(hint)) {
        i0 = segment(std::max(0.0f, hint - HINT_WINDOW));
        // Segment i runs to point i + 1, so the last usable one is last() - 1.
        i1 = std::min(segment(hint + HINT_WINDOW), last() - 1);
    }
    float best_d = 1e30f;
    for (int i = i0; i <= i1; ++i) {
        const glm::vec2 a = pts[size_t(i)], b = pts[size_t(i + 1)], ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // A segment with almost no length has no direction to project on.
        if (len2 < 0.000001f) continue;
        const float k = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
        const glm::vec2 q = a + ab * k;
        const float d = glm::distance(p, q);
        if (d < best_d) {
            best_d = d;
            const float len = std::sqrt(len2);
            const glm::vec2 dir = ab / len, right{-dir.y, dir.x};
            // Beyond an end, lat holds only the sideways part while d is the full distance: with
            // the road ending at (0, 10) along (0, 1), the point (-3, 14) gives lat 3 and d 5.
            best.s = acc[size_t(i)] + len * k;
            best.lat = glm::dot(p - q, right);
            best.d = d;
        }
    }
    return best;
}

// The arguments are x then z, so heading 0 looks along +z and a direction of (1, 0) gives a
// quarter turn, pi / 2.
float Road::yaw_at(float s, bool forward) const {
    glm::vec2 d = at(s).dir;
    if (!forward) d = -d;
    return std::atan2(d.x, d.y);
}

}  // namespace game
