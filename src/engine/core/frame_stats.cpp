/*
 * Collects per-frame times and reduces them to a summary on request, sorting a copy so the
 * recorded order stays as it was.
 */
#include "engine/core/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

// A bad frame time is stored as 0 and still counts as a frame; a bad draw time is left out of both
// the draw sum and its count.
void FrameStats::record(double frame_ms, double draw_ms, bool drawn) {
    if (!std::isfinite(frame_ms) || frame_ms < 0) frame_ms = 0;
    _frame_ms.push_back(frame_ms);
    if (drawn && std::isfinite(draw_ms) && draw_ms >= 0) {
        _draw_sum += draw_ms;
        ++_drawn;
    }
}

FrameStats::Summary FrameStats::summary() const {
    Summary s;
    s.frames = _frame_ms.size();
    s.drawn = _drawn;
    if (_drawn) s.draw_mean_ms = _draw_sum / double(_drawn);
    if (_frame_ms.empty()) return s;
    std::vector<double> v = _frame_ms;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    s.mean_ms = sum / double(v.size());
    // Index of the q-th share of the sorted times: with 10 frames, 0.5 gives v[5] and 0.95 gives
    // v[9], the largest. The clamp keeps q = 1 in range.
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    s.median_ms = at(0.5);
    s.p95_ms = at(0.95);
    s.max_ms = v.back();
    return s;
}

void FrameStats::reset() {
    _frame_ms.clear();
    _draw_sum = 0;
    _drawn = 0;
}

std::string FrameStats::describe(const Summary& s) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "%zu frames (%zu drawn): %.1f ms mean, median %.1f, 95th %.1f, max %.1f; "
                  "drawing %.1f ms",
                  s.frames, s.drawn, s.mean_ms, s.median_ms, s.p95_ms, s.max_ms, s.draw_mean_ms);
    return buf;
}

}  // namespace engine
