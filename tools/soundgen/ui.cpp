// Interface sounds: clicks, blips, chimes and coins.
#include "synth.h"

namespace soundgen {

namespace {

// `fm` bends the onset: the pitch starts at hz * (1 + fm) and settles with a 10 ms time constant,
// so blip(880, 0.09, 0.02, 0.2) falls from 1056 Hz towards 880 Hz. The octave above it stays
// steady.
Mono blip(double hz, double dur, double tau, double fm = 0.0) {
    Mono m = dsp::osc(
        dur, [=](double t) { return hz * (1 + fm * std::exp(-t / 0.01)); }, dsp::sine_wave);
    dsp::mix(m,
             dsp::osc(
                 dur, [=](double) { return hz * 2; }, dsp::sine_wave),
             0, 0.15);
    dsp::shape(m, [=](double t) { return dsp::perc(t, 0.002, tau); });
    return m;
}

// Each blip lasts six time constants, by when it has decayed to about e^-6, or 0.25 %, so cutting
// it there makes no click. With step 0.06 and tau 0.04 the 0.24 s notes overlap, and two of them
// take 0.3 s. An empty list gives an empty Mono.
Mono notes(const std::vector<double>& hz, double step, double tau) {
    Mono m;
    for (size_t i = 0; i < hz.size(); ++i) dsp::mix(m, blip(hz[i], tau * 6, tau), step * double(i));
    return m;
}

Mono coin(Rng& rng) {
    double f = rng.range(3800, 5200);
    return dsp::modal(
        {{f, 1.0, 0.25}, {f * 1.36, 0.7, 0.2}, {f * 2.1, 0.4, 0.12}, {f * 0.62, 0.3, 0.15}}, 0.6,
        rng);
}

}  // namespace

void add_ui(SoundTable& t) {
    t.add("ui/click", [](Rng& r, int) {
         Mono m = blip(1800, 0.04, 0.008);
         dsp::mix(m, tick(r, 4000, 0.0015), 0, 0.5);
         return Sound(m);
     }).in("ui");
    t.add("ui/hover", [](Rng&, int) { return Sound(blip(1320, 0.06, 0.012)); }).in("ui").gain(0.6);
    t.add("ui/open", [](Rng&, int) { return Sound(notes({660, 990}, 0.06, 0.04)); }).in("ui");
    t.add("ui/close", [](Rng&, int) { return Sound(notes({990, 660}, 0.06, 0.04)); }).in("ui");
    t.add("ui/notify", [](Rng& r, int) {
         Mono m = bell(r, 1046.5, 0.35, 0.9, 0.5);
         dsp::mix(m, bell(r, 1318.5, 0.4, 0.9, 0.5), 0.12);
         return Sound(m);
     }).in("ui");
    t.add("ui/success", [](Rng&, int) {
         return Sound(notes({523.25, 659.25, 783.99, 1046.5}, 0.08, 0.12));
     }).in("ui");
    t.add("ui/fail", [](Rng&, int) {
         // Two falling buzzy notes.
         Mono m;
         // A minor third down. The second note enters at 0.2 s, while the first still sounds until
         // 0.3 s.
         const double hz[2] = {220.0, 185.0};
         for (int i = 0; i < 2; ++i) {
             Mono n = dsp::saw(0.3, [f = hz[i]](double) { return f; });
             dsp::lowpass(n, 1200);
             dsp::shape(n, [](double x) { return dsp::perc(x, 0.005, 0.12); });
             dsp::mix(m, n, 0.2 * i);
         }
         return Sound(m);
     }).in("ui");
    t.add("ui/blip", [](Rng&, int) { return Sound(blip(880, 0.09, 0.02, 0.2)); }).in("ui");
    t.add("ui/coins", [](Rng& r, int) {
         // A handful of coins: several clinks close together, then one settling.
         Mono m = dsp::silence(0.8);
         double at = 0;
         for (int i = 0; i < 6; ++i) {
             dsp::mix(m, coin(r), at, r.range(0.4, 1.0));
             at += r.range(0.02, 0.09);
         }
         // `at` has already moved on from the sixth coin, so this one lands 0.12 to 0.19 s after
         // it and ends at 0.82 s or later, past the bed made above.
         dsp::mix(m, coin(r), at + 0.1, 0.5);
         return Sound(m);
     }).in("ui");
    // Unlike the other entries here, this one is not put in "ui" but gets a reference, as the
    // sounds of the truck do.
    t.add("ui/doorbell", [](Rng& r, int) {
         // Two chime bars: "ding" and a lower "dong".
         Mono m = bell(r, 784, 0.9, 2.2, 0.6);
         dsp::mix(m, bell(r, 622, 1.0, 2.2, 0.6), 0.55);
         return Sound(room(m, 0.4, 0.15, 0.5));
     }).reference(4.0);
}

}  // namespace soundgen
