/*
 * Turns control points into two evenly travelled curves, one for the camera and one for the point
 * it looks at, and runs the clock that moves along both. setup() builds the curves and keeps the
 * callbacks, start() resets the run, and update() advances time, captions and the skip hold. When
 * time or the hold runs out, update() hands finish() to the delayed call, or calls it directly
 * without one. camera() reads the same clock.
 */
#include "game/prologue/pro_intro.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/core/layout.h"
#include "game/prologue/road.h"

namespace game {

IntroPath::IntroPath(const std::vector<glm::vec3>& p) {
    if (p.size() < 2) {
        _pts = {p.empty() ? glm::vec3(0.0f) : p[0]};
        _len = {0.0};
        return;
    }
    const size_t n = p.size();
    // The curve needs a neighbour on each side of a segment, so the ends get one mirrored through
    // the end point: 0 and 10 give -10.
    auto point = [&](long i) {
        if (i < 0) return 2.0f * p[0] - p[1];
        if (size_t(i) >= n) return 2.0f * p[n - 1] - p[n - 2];
        return p[size_t(i)];
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec3 q0 = point(long(i) - 1), q1 = p[i], q2 = p[i + 1], q3 = point(long(i) + 2);
        double d0 = std::sqrt(glm::length(q1 - q0)), d1 = std::sqrt(glm::length(q2 - q1)),
               d2 = std::sqrt(glm::length(q3 - q2));
        // Coincident points would divide by zero.
        if (d1 < 1e-4) d1 = 1;
        // d1 has to be mended first, since the outer spacings fall back on it.
        if (d0 < 1e-4) d0 = d1;
        if (d2 < 1e-4) d2 = d1;
        glm::dvec3 m1, m2;
        for (int a = 0; a < 3; ++a) {
            const double x0 = q0[a], x1 = q1[a], x2 = q2[a], x3 = q3[a];
            // Tangents for uneven spacing, scaled by d1 so that u runs 0..1 over the segment.
            m1[a] = ((x1 - x0) / d0 - (x2 - x0) / (d0 + d1) + (x2 - x1) / d1) * d1;
            m2[a] = ((x2 - x1) / d1 - (x3 - x1) / (d1 + d2) + (x3 - x2) / d2) * d1;
        }
        // Later segments start at 1/64, and none reaches u = 1. Twelve points give 64 + 10 * 63 +
        // 1 = 695 samples, the last being the end point added below.
        for (int k = (i == 0 ? 0 : 1); k < 64; ++k) {
            const double u = k / 64.0;
            glm::vec3 out;
            for (int a = 0; a < 3; ++a) {
                const double x1 = q1[a], x2 = q2[a];
                out[a] = float(x1 + m1[a] * u + (-3 * x1 + 3 * x2 - 2 * m1[a] - m2[a]) * u * u +
                               (2 * x1 - 2 * x2 + m1[a] + m2[a]) * u * u * u);
            }
            _pts.push_back(out);
        }
    }
    _pts.push_back(p[n - 1]);
    _len.resize(_pts.size());
    _len[0] = 0;
    for (size_t i = 1; i < _pts.size(); ++i)
        _len[i] = _len[i - 1] + double(glm::length(_pts[i] - _pts[i - 1]));
}

glm::vec3 IntroPath::at(double u) const {
    const double want = std::clamp(u, 0.0, 1.0) * length();
    // The running lengths never decrease, which the binary search relies on. With lengths 0, 10,
    // 30 and u = 0.5, want is 15, i is 2 and f is 5 / 20 = 0.25.
    const auto it = std::lower_bound(_len.begin(), _len.end(), want);
    if (it == _len.begin()) return _pts.front();
    if (it == _len.end()) return _pts.back();
    const size_t i = size_t(it - _len.begin());
    const double span = _len[i] - _len[i - 1];
    const float f = span > 0 ? float((want - _len[i - 1]) / span) : 0.0f;
    return _pts[i - 1] + (_pts[i] - _pts[i - 1]) * f;
}

void ProIntro::setup(const Road& road, std::function<void()> finish,
                     std::function<void(double, std::function<void()>)> after) {
    _on_finish = std::move(finish);
    _after = std::move(after);
    const auto& F = L::FACTORY;
    const float fx = (F.x0 + F.x1) / 2, fz = (F.z0 + F.z1) / 2;
    // A point beside the road: a fraction of its length, metres to the right (negative is left)
    // and height above its surface.
    auto R = [&](float frac, float d, float h) {
        const RoadSample a = road.at(frac * road.total);
        const glm::vec2 p = a.pos + a.right * d;
        return glm::vec3(p.x, a.y + h, p.y);
    };
    _cam = IntroPath(std::vector<glm::vec3>{{fx + 70, 62, fz + 80},
                                            {fx + 30, 38, fz - 40},
                                            R(0.12f, 28, 22),
                                            R(0.3f, 34, 26),
                                            R(0.5f, 26, 18),
                                            R(0.72f, -30, 30),
                                            R(0.9f, 20, 34),
                                            {250, 70, 200},
                                            {120, 48, 70},
                                            {34, 22, 18},
                                            {9, 6.5f, 2},
                                            {3.2f, 3.0f, -8.5f}});
    // Each path is travelled by its own length, so points with the same index in the two lists are
    // not reached at the same moment.
    _look = IntroPath(std::vector<glm::vec3>{{fx - 4, 2, fz},
                                             {F.truck.x, 1.5f, F.truck.z},
                                             R(0.2f, 0, 0),
                                             R(0.4f, 0, 0),
                                             R(0.56f, 0, 3),
                                             R(0.8f, 0, 0),
                                             R(0.97f, 0, 0),
                                             {200, 10, 60},
                                             {20, 8, -10},
                                             {0, 6, -18},
                                             {0, 3, -18},
                                             {0, 2.1f, -18}});
}

void ProIntro::start() {
    _t = 0;
    _hold = 0;
    _done = _leaving = false;
    _running = true;
    _shown = {};
    _caption.clear();
    _caption_end = -1;
}

void ProIntro::update(double dt, double real_dt, bool space) {
    if (_done || !_running) return;
    _t += dt;
    // Each caption is shown once and timed from the step that shows it. The first runs from about
    // 1.2 to 5.4 s, clear of the second at 5.8.
    for (size_t i = 0; i < LINES.size(); ++i)
        if (!_shown[i] && _t >= LINES[i].start) {
            _shown[i] = true;
            _caption = LINES[i].key;
            _caption_end = _t + LINES[i].dur;
        }
    if (_caption_end >= 0 && _t >= _caption_end) {
        _caption.clear();
        _caption_end = -1;
    }
    // Keeps the ending from being scheduled twice, while the clock and captions above run on
    // through the fade.
    if (_leaving) return;
    const double r = std::clamp(real_dt, 0.0, 0.25);
    // Releasing the key drains the hold twice as fast as it fills: 1 s held is gone after 0.5 s.
    _hold = space ? _hold + r : std::max(0.0, _hold - 2 * r);
    if (_hold >= HOLD || _t >= DUR) {
        _leaving = true;
        if (_after)
            _after(LEAVE_FADE, [this] { finish(); });
        else
            finish();
    }
}

std::optional<std::pair<glm::vec3, glm::vec3>> ProIntro::camera() const {
    if (!_running) return std::nullopt;
    const double k = std::min(1.0, _t / DUR);
    const double s = k * k * (3 - 2 * k);
    // Mostly linear with a little smoothstep: the flight starts and ends at 0.85 of its mean speed
    // and peaks at 1.075 halfway.
    const double e = 0.15 * s + 0.85 * k;
    return std::pair(_cam.at(e), _look.at(e));
}

void ProIntro::finish() {
    if (_done) return;
    // Set before the callback, so a repeated call does nothing.
    _done = true;
    _running = false;
    _caption.clear();
    if (_on_finish) _on_finish();
}

// Ends a running flight without calling the finish callback. Setting _done also makes a delayed
// finish() still waiting return at once, but that call holds `this`, so the object has to outlive
// it.
void ProIntro::dispose() {
    if (_running && !_done) {
        _done = true;
        _running = false;
    }
    _caption.clear();
}

engine::json ProIntro::dump() const {
    return {{"t", _t},
            {"hold", _hold},
            {"running", _running},
            {"done", _done},
            {"leaving", _leaving},
            {"caption", _caption},
            {"samples", _cam.samples()}};
}

}  // namespace game
