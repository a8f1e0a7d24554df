#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Wall time of the frames since the last mark: how long a frame of the real loop took (input,
// fixed steps, the tree's frame and drawing, without the frame cap's wait) and how much of it
// went to drawing. Kept for every frame; summed when asked.
class FrameStats {
public:
    struct Summary {
        size_t frames = 0;  // frames recorded
        size_t drawn = 0;   // of which drawn
        double mean_ms = 0, median_ms = 0, p95_ms = 0, max_ms = 0;
        double draw_mean_ms = 0;  // mean over the drawn frames
    };

    void record(double frame_ms, double draw_ms, bool drawn);
    Summary summary() const;
    void reset();
    // One line: "120 frames (120 drawn): 43.1 ms mean, median 42.8, 95th 47.0, max 51.2;
    // drawing 39.0 ms".
    static std::string describe(const Summary& s);

private:
    std::vector<double> _frame_ms;
    double _draw_sum = 0;
    size_t _drawn = 0;
};

}  // namespace engine
