// The sound generator's synthesis toolkit, called directly.
#include <gtest/gtest.h>

#include "../../../tools/soundgen/synth.h"

namespace {

using namespace soundgen;

Mono glass_like(uint64_t seed) {
    dsp::Rng rng(seed);
    Mono m = tinkles(rng, 12, 0.5, 2500, 8000);
    dsp::mix(m, burst(rng, 0.1, 0.0002, 0.02, 0, 3000));
    return m;
}

TEST(SoundDsp, same_seed_gives_the_same_samples_and_another_seed_differs) {
    Mono a = glass_like(42), b = glass_like(42), c = glass_like(43);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(SoundDsp, glass_is_far_brighter_than_a_cardboard_thump) {
    dsp::Rng rng(7);
    Mono glass = glass_like(7);
    Mono card = burst(rng, 0.3, 0.002, 0.04, 380);
    dsp::mix(card, thump(140, 80, 0.03, 0.2), 0, 0.6);
    EXPECT_GT(dsp::energy_above(glass, 4000), 0.3);
    EXPECT_LT(dsp::energy_above(card, 4000), 0.01);
    EXPECT_GT(dsp::centroid(glass), 5.0 * dsp::centroid(card));
}

// The step across the join of a loop is no larger than the signal's ordinary steps.
double join_step(const Mono& m) {
    return std::abs(m.back() - m.front());
}
double largest_step(const Mono& m) {
    double s = 0;
    for (size_t i = 1; i < m.size(); ++i) s = std::max(s, double(std::abs(m[i] - m[i - 1])));
    return s;
}

TEST(SoundDsp, loops_join_without_a_click) {
    dsp::Rng rng(3);
    Mono noise = dsp::pink(rng, 3.0);
    dsp::lowpass(noise, 800);
    Mono a = dsp::make_loop(noise, 0.4);
    EXPECT_EQ(a.size(), dsp::samples(2.6));
    EXPECT_LE(join_step(a), largest_step(a));

    // An exactly periodic tone needs no fade at all: its frequency fits the loop.
    double f = dsp::periodic_hz(441.3, 2.0);
    Mono tone = dsp::osc(
        2.0, [f](double) { return f; }, dsp::sine_wave);
    double step = dsp::TAU * f / dsp::RATE;  // the largest sample step of a unit sine
    EXPECT_LE(join_step(tone), step * 1.01);
}

TEST(SoundDsp, bandpass_passes_its_centre_and_cuts_far_bands) {
    auto gain_at = [](double hz) {
        Mono m = dsp::osc(
            0.5, [hz](double) { return hz; }, dsp::sine_wave);
        dsp::bandpass(m, 1000, 2.0);
        return dsp::rms(Mono(m.begin() + long(m.size() / 2), m.end())) / std::sqrt(0.5);
    };
    EXPECT_NEAR(gain_at(1000), 1.0, 0.05);
    EXPECT_LT(gain_at(100), 0.1);
    EXPECT_LT(gain_at(10000), 0.1);
}

TEST(SoundDsp, modal_partials_decay_by_their_time_constant) {
    dsp::Rng rng(1);
    Mono m = dsp::modal({{500, 1.0, 0.1}}, 0.6, rng);
    auto level = [&](double t0) {
        return dsp::rms(
            Mono(m.begin() + long(dsp::samples(t0)), m.begin() + long(dsp::samples(t0 + 0.02))));
    };
    // Over 0.1 s the level falls by e.
    EXPECT_NEAR(level(0.2) / level(0.1), std::exp(-1.0), 0.05);
}

}  // namespace
