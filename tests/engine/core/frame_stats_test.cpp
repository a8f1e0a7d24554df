/*
 * Records a known run of frame times and checks the counts, mean, median, percentile and maximum
 * worked out from it.
 */
#include "engine/core/frame_stats.h"

#include <cmath>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FrameStats, SummaryOfFramesAndDrawing) {
    FrameStats st;
    EXPECT_EQ(st.summary().frames, 0u);
    EXPECT_EQ(st.summary().mean_ms, 0.0);
    for (int i = 1; i <= 20; ++i) st.record(double(i), double(i) / 2, i % 2 == 0);
    st.record(NAN, NAN, true);  // a broken clock counts as an instant frame, drawing unknown
    FrameStats::Summary s = st.summary();
    EXPECT_EQ(s.frames, 21u);
    // The NaN frame was passed as drawn but is not counted as such, having no usable draw time.
    EXPECT_EQ(s.drawn, 10u);
    EXPECT_NEAR(s.mean_ms, 210.0 / 21.0, 1e-9);
    // The NaN frame sorts in as 0, so the values are 0 to 20: the 11th of 21 is 10.
    EXPECT_EQ(s.median_ms, 10.0);
    EXPECT_EQ(s.p95_ms, 19.0);
    EXPECT_EQ(s.max_ms, 20.0);
    EXPECT_NEAR(s.draw_mean_ms, 5.5, 1e-9);  // the even frames: (2 + ... + 20) / 2 / 10
    EXPECT_NE(FrameStats::describe(s).find("21 frames (10 drawn)"), std::string::npos);
    st.reset();
    EXPECT_EQ(st.summary().frames, 0u);
    EXPECT_EQ(st.summary().drawn, 0u);
}

}  // namespace
}  // namespace engine
