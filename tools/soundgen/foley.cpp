// Foley of handling things, the radio's noises, sirens and the dog.
#include "synth.h"

namespace soundgen {

namespace {

// Sparse impulses give the grain and a quiet white bed fills the gaps; both then pass the same
// band-pass around centre, so they sound like one material. Here rate is impulses per second on
// average: 900 over 0.3 s gives about 270. The impulses, the bed and the modulator are drawn from
// one rng in this order, so swapping the lines changes the sound for a given seed.
Mono rustle(Rng& rng, double dur, double centre, double rate) {
    Mono m = dsp::dust(rng, dur, rate);
    Mono n = dsp::white(rng, dur);
    dsp::mix(m, n, 0, 0.15);
    dsp::bandpass(m, centre, 0.7);
    Mono am = dsp::white(rng, dur);
    // Filtering at 12 Hz leaves only a slow random wander, far weaker than the white noise it came
    // from, hence the division by its own peak below. The 1e-6 floor keeps that division finite
    // when the buffer is empty or silent.
    dsp::lowpass2(am, 12);
    double pk = std::max(1e-6, dsp::peak(am));
    // The gain stays between 0.3 and 1.0, so the rustle swells but does not drop out: a modulator
    // at half its peak gives 0.65. Indexing am by m's length holds because all the buffers are
    // made from the same dur.
    for (size_t i = 0; i < m.size(); ++i) m[i] *= float(0.3 + 0.7 * std::abs(am[i]) / pk);
    dsp::shape(m, [dur](double t) { return dsp::bell(t, 0, dur); });
    return m;
}

Mono plastic_knock_like(Rng& rng) {
    return knock(rng, rng.range(700, 900), {1.0, 1.71, 2.93}, 0.015, 0.1, 0.5, 3500);
}

// The pitch moves by up to 10 percent either way, so a request for 2000 lands between 1800 and
// 2200.
Mono small_metal(Rng& rng, double hz) {
    return knock(rng, hz * rng.range(0.9, 1.1), {1.0, 2.76, 5.40, 8.93}, 0.08, 0.3, 0.3, 6000, 0.6);
}

// Siren tone: a rich wave (fundamental, odd and even harmonics) at hz(t).
template <class F>
Mono siren_tone(double dur, F hz) {
    // The second and third harmonics run their own phase accumulators from phase 0 at two and
    // three times hz(t), so they stay locked to the fundamental while it sweeps. hz is evaluated
    // separately for each layer, so it must depend on its argument alone.
    Mono m = dsp::osc(dur, hz, dsp::sine_wave);
    dsp::mix(m,
             dsp::osc(
                 dur, [&](double t) { return 2 * hz(t); }, dsp::sine_wave),
             0, 0.35);
    dsp::mix(m,
             dsp::osc(
                 dur, [&](double t) { return 3 * hz(t); }, dsp::sine_wave),
             0, 0.25);
    // The saw adds a faint series of higher harmonics that the three sines lack, and the peak
    // filter then lifts the region around 1500 Hz by 4 dB.
    dsp::mix(m, dsp::saw(dur, hz), 0, 0.1);
    dsp::filter(m, dsp::Biquad::peak(1500, 1.0, 4));
    return m;
}

// The pitch starts at 1.4 times f0, loses that excess with a 30 ms time constant and also sinks by
// 30 percent over the whole length. With dur 0.15, at 0.03 s it is 1.147 * 0.94, about 1.08 times
// f0. The envelope's decay scales with dur, so short and long barks keep the same outline.
Mono bark(Rng& rng, double f0, double dur) {
    Mono m = voice(
        rng, dur,
        [&](double t) { return f0 * (1.0 + 0.4 * std::exp(-t / 0.03)) * (1 - 0.3 * t / dur); },
        [&](double t) { return mix_vowel(V_A, V_O, t / dur); },
        [&](double t) { return dsp::perc(t, 0.006, dur * 0.35); }, [](double) { return 0.35; },
        0.3);
    // Saturation thickens the quieter parts while full scale stays at full scale: a sample of 0.5
    // becomes about 0.86.
    dsp::drive(m, 2.5);
    return m;
}

}  // namespace

// The recipes capture nothing and take all their randomness from the Rng they are given, so they
// can be run later and on several threads at once. Keep new recipes free of shared state for the
// same reason.
void add_foley(SoundTable& t) {
    t.add("foley/whoosh", [](Rng& r, int) {
         double dur = r.range(0.35, 0.5), f0 = r.range(250, 400), f1 = r.range(1200, 1800);
         Mono m = dsp::pink(r, dur);
         // The band's centre climbs from f0 to f1 at the middle of the sound and returns. With f0
         // 300, f1 1500 and dur 0.4 it is at about 1149 Hz after 0.1 s.
         dsp::sweep_bandpass(
             m, [&](double x) { return f0 + (f1 - f0) * std::sin(dsp::PI * x / dur); }, 1.2);
         // The power of 1.5 narrows the swell: where the bell is at 0.5 the gain is about 0.35.
         dsp::shape(m, [&](double x) { return std::pow(dsp::bell(x, 0, dur), 1.5); });
         return Sound(m);
     }).n(3);
    t.add("foley/slide", [](Rng& r, int) {
         double dur = 0.7;
         Mono m = dsp::pink(r, dur);
         dsp::lowpass(m, 900);
         // About 49 impulses fall in the 0.7 s. The 50 Hz low-pass spreads each into a small bump,
         // which then acts as a gain, not as a sound: the scrape catches and releases. Smoothing
         // leaves the bumps weak, hence the factor of 6, and the 0.6 keeps the noise going between
         // them.
         Mono ch = dsp::dust(r, dur, 70);
         dsp::lowpass(ch, 50);
         for (size_t i = 0; i < m.size(); ++i) m[i] *= float(0.6 + 6 * std::abs(ch[i]));
         dsp::shape(m, [&](double x) { return dsp::bell(x, 0, dur); });
         return Sound(m);
     }).n(2);
    t.add("foley/squeak", [](Rng& r, int) {
         double f0 = r.range(1500, 2000), dur = r.range(0.15, 0.25);
         Mono m = dsp::osc(
             dur,
             [&](double x) {
                 // The pitch glides up by 35 percent, for example from 1500 to 2025 Hz, under a 2
                 // percent wobble at 40 Hz.
                 return f0 * (1 + 0.35 * x / dur) * (1 + 0.02 * std::sin(dsp::TAU * 40 * x));
             },
             dsp::sine_wave);
         // The octave follows the glide but not the wobble, so its phase against the fundamental
         // keeps shifting and the tone is less pure.
         dsp::mix(m,
                  dsp::osc(
                      dur, [&](double x) { return 2 * f0 * (1 + 0.35 * x / dur); }, dsp::sine_wave),
                  0, 0.3);
         dsp::shape(m, [&](double x) { return dsp::bell(x, 0, dur); });
         return Sound(m);
     }).n(2);
    t.add("foley/rip", [](Rng& r, int) {
         // Tearing: crackle whose rate rises then fades, in a bright band.
         double dur = 0.5;
         Mono m(dsp::samples(dur), 0.0f);
         for (size_t i = 0; i < m.size(); ++i) {
             // dsp::dust takes only a constant rate, so the impulses are drawn by hand here. At
             // the middle, 2500 per second is a chance of about 0.057 per sample. Starting the
             // bell at -0.05 means the tearing is already under way at time zero, at roughly 200
             // impulses per second.
             double x = double(i) / dsp::RATE, rate = 2500 * dsp::bell(x, -0.05, dur);
             if (r.uniform() < rate / dsp::RATE) m[i] = float(dsp::bipolar(r));
         }
         Mono n = dsp::white(r, dur);
         dsp::mix(m, n, 0, 0.1);
         dsp::bandpass(m, 2500, 0.6);
         dsp::shape(m, [&](double x) { return dsp::bell(x, -0.05, dur); });
         return Sound(m);
     }).reference(2.0);
    t.add(
         "foley/rummage",
         [](Rng& r, int) {
             Mono m = rustle(r, 1.0, 2500, 500);
             dsp::mix(
                 m,
                 scatter(
                     r, 5, 0.8,
                     [](Rng& q) {
                         return knock(q, q.range(500, 900), {1.0, 1.7, 2.9}, 0.02, 0.15, 0.3, 3000);
                     }),
                 0.05, 0.6);
             return Sound(m);
         })
        .n(2)
        .reference(2.0);
    t.add("foley/twang", [](Rng& r, int) {
         Mono m = dsp::pluck(r, r.range(95, 130), 1.0, 0.9985, 0.8);
         // A sine settling from about 117 Hz to 110 Hz adds the bend of the note. Its pitch is
         // fixed, while the string's is drawn between 95 and 130.
         Mono bend = dsp::osc(
             1.0, [](double x) { return 110 * (1 + 0.06 * std::exp(-x / 0.1)); }, dsp::sine_wave);
         dsp::shape(bend, [](double x) { return dsp::perc(x, 0.002, 0.3); });
         dsp::mix(m, bend, 0, 0.4);
         return Sound(m);
     }).reference(2.0);
    t.add("foley/stamp", [](Rng& r, int) {
        Mono m = knock(r, 220, {1.0, 2.3, 3.7}, 0.03, 0.25, 0.2, 1500);
        dsp::mix(m, thump(130, 70, 0.04, 0.2), 0, 0.7);
        dsp::mix(m, burst(r, 0.05, 0.0005, 0.008, 4000, 800), 0, 0.4);  // paper
        return Sound(room(m, 0.3, 0.08, 0.2));
    });
    t.add("foley/typewriter",
          [](Rng& r, int) {
              // Key, type bar slapping the platen, and the carriage's escapement tick.
              Mono m = plastic_knock_like(r);
              // The offsets are the mechanism's timing: the metal and the noise burst share 12 ms
              // so that they fuse into one strike, and the tick follows at 35 ms. Moving one of
              // the pair separates them.
              dsp::mix(m, small_metal(r, 2000), 0.012, 0.7);
              dsp::mix(m, burst(r, 0.03, 0.0002, 0.004, 0, 2500), 0.012, 0.6);
              dsp::mix(m, tick(r, 4500, 0.002), 0.035, 0.3);
              return Sound(room(m, 0.25, 0.08, 0.15));
          })
        .n(3)
        .in("ui")
        .spread(0.04);
    t.add("foley/cloth",
          [](Rng& r, int) { return Sound(rustle(r, r.range(0.2, 0.35), 1800, 900)); })
        .n(4)
        .spread(0.1);
    t.add("foley/briefcase", [](Rng& r, int) {
         Mono m = rustle(r, 0.3, 1200, 400);  // leather
         dsp::mix(m, small_metal(r, 3000), r.range(0.05, 0.15), 0.25);
         dsp::mix(m, small_metal(r, 3800), r.range(0.12, 0.22), 0.15);
         return Sound(m);
     }).n(3);
    // Compared with the cloth recipe, the higher centre and the denser impulses, about 750 in half
    // a second, make the same helper sound crisper.
    t.add("foley/papers", [](Rng& r, int) { return Sound(rustle(r, 0.5, 3500, 1500)); }).n(2);
    t.add("foley/pen", [](Rng& r, int) {
        // Scribbling: short strokes of scratchy noise.
        Mono m = dsp::silence(0.8);
        double at = 0;
        // A stroke may begin just before 0.7 s and last up to 0.14 s, so the end can pass the 0.8
        // s of silence allotted; mix then grows the buffer. Each turn advances by at least 0.07 s,
        // which ends the loop.
        while (at < 0.7) {
            double d = r.range(0.06, 0.14);
            Mono s = dsp::white(r, d);
            dsp::bandpass(s, r.range(2500, 4000), 1.5);
            // Each stroke fades to zero at both ends, so the cuts between strokes do not click.
            dsp::shape(s, [d](double x) { return dsp::bell(x, 0, d); });
            dsp::mix(m, s, at, r.range(0.5, 1.0));
            at += d + r.range(0.01, 0.05);
        }
        return Sound(m);
    });
    t.add("foley/lighter", [](Rng& r, int) {
        Mono m = crackle(r, 0.12, 900, 3000, 9000);  // the flint wheel
        dsp::mix(m, tick(r, 3000, 0.003), 0.1, 0.8);
        Mono gas = burst(r, 0.6, 0.05, 0.25, 0, 1500);
        // The gas enters at 0.12 s, right after the tick at 0.1 s, so the spark is heard before
        // the flame.
        dsp::mix(m, gas, 0.12, 0.2);
        return Sound(m);
    });
    t.add("foley/meow",
          [](Rng& r, int) {
              double dur = r.range(0.55, 0.8), f = r.range(480, 620);
              Mono m = voice(
                  r, dur, [&](double x) { return f * (1 + 0.45 * std::sin(dsp::PI * x / dur)); },
                  [&](double x) {
                      // The vowel moves from V_I to V_A over the first 40 percent, then on to V_U.
                      // Both branches give V_A at k = 0.4, so there is no jump; k = 0.7 is halfway
                      // through the second move.
                      double k = x / dur;
                      return k < 0.4 ? mix_vowel(V_I, V_A, k / 0.4)
                                     : mix_vowel(V_A, V_U, (k - 0.4) / 0.6);
                  },
                  [&](double x) { return dsp::adsr(x, 0.05, 0.2, 0.8, dur - 0.12, 0.05); },
                  [](double) { return 0.1; });
              return Sound(room(m, 0.3, 0.1, 0.3));
          })
        .n(2)
        .in("voice")
        .reference(3.0);

    // ---- radio noises
    t.add("radio/tune", [](Rng& r, int) {
         // A heterodyne whistle swept across the dial, through bursts of static.
         double dur = 0.45;
         // The absolute value folds one and a half half-waves into a rise, a fall and a rise: 600
         // Hz at the start, 3100 at 0.15 s, 600 at 0.3 s and 3100 at the end.
         Mono m = dsp::osc(
             dur,
             [&](double x) { return 600 + 2500 * std::abs(std::sin(dsp::PI * x / dur * 1.5)); },
             dsp::sine_wave);
         dsp::scale(m, 0.4);
         Mono st = dsp::white(r, dur);
         dsp::bandpass(st, 2000, 0.5);
         dsp::mix(m, st, 0, 0.6);
         // The 13 Hz term flutters the gain between 0.2 and 1.0, for whistle and static together.
         dsp::shape(m, [&](double x) {
             return dsp::bell(x, -0.02, dur) * (0.6 + 0.4 * std::sin(dsp::TAU * 13 * x));
         });
         return Sound(m);
     }).n(2);
    t.add("radio/static",
          [](Rng& r, int) {
              Mono m = dsp::white(r, 4.5);
              dsp::bandpass(m, 2200, 0.4);
              dsp::mix(m, crackle(r, 4.5, 60, 1500, 6000), 0, 0.5);
              // The last 0.5 s is folded into the start, so the loop is shorter than the noise
              // made for it. The default equal-power fade fits here because the two ends are
              // unrelated noise.
              return Sound(dsp::make_loop(m, 0.5));
          })
        .looped()
        .rms_level(-20);

    // ---- sirens
    t.add("siren/police",
          [](Rng&, int) {
              // A slow wail rising and falling twice, with a little reverb of the street.
              double dur = 6.0;
              // The pitch runs between 400 and 1500 Hz with a period of 3 s. The quarter-turn
              // offset starts it at the bottom, and two whole periods in 6 s bring it back there.
              Mono m = siren_tone(dur, [](double x) {
                  return 950 + 550 * std::sin(dsp::TAU * x / 3.0 - dsp::PI / 2);
              });
              // The smallest of the three terms wins: a 0.4 s rise, a flat top and a 0.8 s fall.
              // At 0.2 s the gain is 0.5. Shaping comes before the reverb so that the extra second
              // of tail rings out unfaded.
              dsp::shape(m, [dur](double x) { return std::min({1.0, x / 0.4, (dur - x) / 0.8}); });
              return Sound(
                  dsp::reverb(m, {.size = 0.7, .damp = 0.5, .wet = 0.25, .predelay = 0.03}, 1.0));
          })
        .reference(15.0)
        .peak_level(-4);
    t.add("siren/fire",
          [](Rng&, int) {
              // Two-tone, alternating each 0.6 s.
              double dur = 6.0;
              // The oscillators accumulate phase, so the jump between the two pitches changes the
              // slope of the wave but not its value, and no click is added.
              Mono m =
                  siren_tone(dur, [](double x) { return std::fmod(x, 1.2) < 0.6 ? 440.0 : 587.0; });
              dsp::lowpass(m, 5000);
              dsp::shape(m, [dur](double x) { return std::min({1.0, x / 0.05, (dur - x) / 0.5}); });
              return Sound(
                  dsp::reverb(m, {.size = 0.7, .damp = 0.5, .wet = 0.25, .predelay = 0.03}, 1.0));
          })
        .reference(15.0)
        .peak_level(-4);
    t.add("siren/car_alarm",
          [](Rng&, int) {
              // Fast whoops, then pulsed beeps; periodic over the loop.
              const double L = 4.0;
              Mono m = siren_tone(L, [](double x) {
                  // Eight whoops climb from 700 towards 1400 Hz in 0.25 s each, then the pitch
                  // alternates between 1400 and 1000 every 0.125 s. Averaging 1050 and 1200 Hz
                  // over 2 s each gives about 4500 cycles, so the phase ends close to where it
                  // began. Keep the length a whole number of these patterns when changing it.
                  if (x < 2.0) return 700.0 + 700.0 * std::fmod(x, 0.25) / 0.25;
                  return std::fmod(x, 0.25) < 0.125 ? 1400.0 : 1000.0;
              });
              dsp::shape(m, [](double x) {
                  // In the second half each 0.5 s holds 0.35 s at full level and 0.15 s at 0.2,
                  // which makes four pulses.
                  return x < 2.0 ? 1.0 : (std::fmod(x, 0.5) < 0.35 ? 1.0 : 0.2);
              });
              return Sound(m);
          })
        .looped()
        .rms_level(-15)
        .reference(6.0);

    // ---- dog
    t.add("dog/bark_short",
          [](Rng& r, int) {
              Mono m = bark(r, r.range(380, 480), r.range(0.14, 0.2));
              return Sound(room(m, 0.4, 0.12, 0.3));
          })
        .n(3)
        .in("sfx")
        .reference(4.0);
    t.add("dog/growl", [](Rng& r, int) {
         double dur = 1.3;
         Mono m = voice(
             r, dur, [](double x) { return 95 + 15 * std::sin(dsp::TAU * 0.7 * x); },
             [](double) { return V_O; },
             [&](double x) {
                 // The bell starts 0.2 s early, so the growl opens at about a sixth of its swell
                 // instead of from silence. The 23 Hz term makes it rattle between 0.4 and full
                 // gain.
                 return dsp::bell(x, -0.2, dur) * (0.7 + 0.3 * std::sin(dsp::TAU * 23 * x));
             },
             [](double) { return 0.3; }, 0.5);
         return Sound(m);
     }).reference(3.0);
    t.add("dog/whine",
          [](Rng& r, int) {
              double dur = 1.0;
              Mono m = voice(
                  r, dur,
                  [](double x) {
                      // The whine arcs from 700 to about 1100 Hz and back with a 6 Hz vibrato of
                      // 30 Hz. The divisor 1.0 repeats the value of dur, so change both together.
                      return 700 + 400 * std::sin(dsp::PI * x / 1.0) +
                             30 * std::sin(dsp::TAU * 6 * x);
                  },
                  [](double) { return V_U; }, [&](double x) { return dsp::bell(x, 0, dur); },
                  [](double) { return 0.15; });
              return Sound(m);
          })
        .n(2)
        .reference(3.0);
}

}  // namespace soundgen
