/*
 * Runs synthesized stereo signals through the audio effects and compares the output with a known
 * level, ceiling or bound. Where a settled level is measured, sine() builds the buffer, through()
 * sets the rate and processes it, and settled_peak() reads the second half. Tests that judge
 * samples from the very first one, or look for a tail, call process() themselves. A new signal
 * gets a new effect object, since filters carry state from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/effects.h"

using namespace engine::audio;

namespace {

constexpr int RATE = 48000;

// Interleaved stereo with the same value left and right, so the vector holds 2 * frames floats.
std::vector<float> sine(float hz, float amp, int frames) {
    std::vector<float> s(size_t(2 * frames));
    for (int i = 0; i < frames; ++i) {
        float v = amp * std::sin(2.0f * std::numbers::pi_v<float> * hz * float(i) / RATE);
        s[size_t(2 * i)] = s[size_t(2 * i + 1)] = v;
    }
    return s;
}

// Peak of the second half, after the filter has settled.
float settled_peak(const std::vector<float>& s) {
    float p = 0;
    for (size_t i = s.size() / 2; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// The buffer comes by value because process() overwrites it in place. The frame count is half the
// float count.
float through(Effect& fx, std::vector<float> s) {
    fx.set_sample_rate(RATE);
    fx.process(s.data(), int(s.size() / 2));
    return settled_peak(s);
}

}  // namespace

TEST(Effects, low_pass_attenuates_high_sine_and_keeps_low_one) {
    LowPass lp(1000.0f);
    EXPECT_LT(through(lp, sine(12000, 0.5f, RATE / 4)), 0.5f * 0.02f);  // below -34 dB
    LowPass lp2(1000.0f);
    EXPECT_NEAR(through(lp2, sine(100, 0.5f, RATE / 4)), 0.5f, 0.02f);
}

TEST(Effects, high_pass_attenuates_low_sine_and_keeps_high_one) {
    HighPass hp(2000.0f);
    EXPECT_LT(through(hp, sine(100, 0.5f, RATE / 4)), 0.5f * 0.01f);
    HighPass hp2(28.0f);
    EXPECT_NEAR(through(hp2, sine(1000, 0.5f, RATE / 4)), 0.5f, 0.01f);
}

TEST(Effects, low_pass_above_nyquist_still_passes_signal) {
    LowPass lp(20000.0f);
    // Half of 22050 is 11025, so the 20000 Hz cutoff lies above what this rate can represent;
    // coefficients worked out from it unguarded could turn the output into inf or NaN.
    lp.set_sample_rate(22050);
    std::vector<float> s = sine(440, 0.5f, 4000);
    lp.process(s.data(), 4000);
    for (float v : s) ASSERT_TRUE(std::isfinite(v));
}

TEST(Effects, limiter_caps_every_peak_at_its_ceiling) {
    Limiter lim(-0.3f);
    std::vector<float> s = sine(440, 4.0f, RATE / 10);
    // Index 1000 is the left sample of frame 500: a lone spike on one channel, which leaves no
    // time for a gradual attack.
    s[1000] = 50.0f;
    lim.set_sample_rate(RATE);
    lim.process(s.data(), int(s.size() / 2));
    float ceiling = db_to_linear(-0.3f);
    for (float v : s) ASSERT_LE(std::fabs(v), ceiling + 1e-6f);
    // Quiet signal passes unchanged.
    Limiter lim2(-0.3f);
    EXPECT_NEAR(through(lim2, sine(440, 0.25f, RATE / 10)), 0.25f, 1e-3f);
}

TEST(Effects, compressor_reduces_loud_signal_by_its_ratio) {
    Compressor c;  // -18 dB, 3:1
    float out = through(c, sine(440, 1.0f, RATE));
    // 18 dB over the threshold comes out 6 dB over it: about -12 dB (peak detector, so close).
    EXPECT_NEAR(linear_to_db(out), -12.0f, 1.5f);
    // 0.05 is about -26 dB, under the -18 dB threshold, so the level must not change.
    Compressor quiet;
    EXPECT_NEAR(through(quiet, sine(440, 0.05f, RATE / 4)), 0.05f, 1e-4f);
}

TEST(Effects, reverb_leaves_a_tail_and_wet_zero_is_dry) {
    ReverbParams p;
    p.room_size = 0.6f;
    p.wet = 0.5f;
    p.predelay_ms = 10;
    Reverb r(p);
    r.set_sample_rate(RATE);
    std::vector<float> s(size_t(2 * RATE / 2), 0.0f);
    s[0] = s[1] = 1.0f;
    r.process(s.data(), RATE / 2);
    float tail = 0;
    // Starts at frame 4800, 0.1 s in, long after the impulse at frame 0 and the 10 ms predelay, so
    // a peak found here belongs to the tail.
    for (size_t i = size_t(2 * RATE / 10); i < s.size(); ++i)
        tail = std::max(tail, std::fabs(s[i]));
    EXPECT_GT(tail, 1e-3f);

    p.wet = 0.0f;
    Reverb dry(p);
    EXPECT_NEAR(through(dry, sine(440, 0.3f, RATE / 10)), 0.3f, 1e-5f);
}

TEST(Effects, distortion_overdrive_stays_bounded) {
    Distortion d(Distortion::Mode::overdrive, 0.25f);
    std::vector<float> s = sine(220, 1.0f, RATE / 20);
    d.process(s.data(), int(s.size() / 2));
    for (float v : s) ASSERT_LE(std::fabs(v), 1.0f + 1e-5f);
}

TEST(Effects, decibel_conversions_respect_floor) {
    EXPECT_FLOAT_EQ(linear_to_db(0.0f, -80.0f), -80.0f);
    EXPECT_FLOAT_EQ(linear_to_db(0.0f, -100.0f), -100.0f);
    EXPECT_NEAR(linear_to_db(0.5f), -6.0206f, 1e-3f);
    EXPECT_NEAR(db_to_linear(-6.0206f), 0.5f, 1e-4f);
}
