// Household: switches and appliances, water, fire, food and the petrol station.
#include "synth.h"

namespace soundgen {

namespace {

// Strikes three short modes and lays a noise tick over them. Only the first mode is randomised, by
// 5 percent either way, so the spacing between modes shifts a little from click to click. With hz
// 2400 the modes lie at 2280 to 2520, 5520 and 1080 Hz.
Mono plastic_click(Rng& rng, double hz = 2800) {
    Mono m = dsp::modal(
        {{hz * rng.range(0.95, 1.05), 1.0, 0.006}, {hz * 2.3, 0.5, 0.004}, {hz * 0.45, 0.4, 0.01}},
        0.05, rng);
    dsp::mix(m, tick(rng, 6000, 0.0015), 0, 0.8);
    return m;
}

// Draws nothing from a random generator, so the same arguments give the same samples each time.
// The square amount is scaled by 0.3 before mixing: 0.6 adds the pulse wave at a gain of 0.18.
Mono beep(double hz, double dur, double square = 0.0) {
    Mono m = dsp::osc(
        dur, [hz](double) { return hz; }, dsp::sine_wave);
    if (square > 0)
        dsp::mix(m,
                 dsp::pulse(
                     dur, [hz](double) { return hz; }, 0.5),
                 0, square * 0.3);
    // Linear ramps of 4 ms in and 6 ms out keep the tone from starting or stopping with a click.
    // With dur 0.12 the gain at 0.117 s is 0.003 / 0.006 = 0.5.
    dsp::shape(m, [dur](double t) { return std::min({1.0, t / 0.004, (dur - t) / 0.006}); });
    return m;
}

// A running stream of water: band-limited noise with a gurgling band and bubbles; a loop.
Mono stream(Rng& rng, double dur, double lp, double hp, double bubble_rate, double bub_lo,
            double bub_hi) {
    // The extra 0.6 s is the overlap handed to make_loop at the end. Change both figures together,
    // because callers mix the result with other layers that are dur seconds long.
    double len = dur + 0.6;
    Mono m = dsp::white(rng, len);
    dsp::lowpass2(m, lp), dsp::highpass(m, hp);
    Mono wobble = dsp::white(rng, len);
    dsp::lowpass2(wobble, 8);
    // The floor keeps the division below finite if the wobble is silent.
    double wpk = std::max(1e-6, dsp::peak(wobble));
    // The slow wobble, divided by its own peak, moves the level around 0.75: a ratio of 1 gives a
    // gain of 1.0, 0 gives 0.75 and -1 gives 0.5, so the water swells but does not cut out.
    for (size_t i = 0; i < m.size(); ++i) m[i] *= float(0.75 + 0.25 * wobble[i] / wpk);
    // Bubbles go in before the loop is closed, so one that is still sounding at the end is blended
    // over the seam with the rest. They come after the wobble and keep their own level.
    dsp::mix(m, bubbles(rng, len, bubble_rate, bub_lo, bub_hi), 0, 0.35);
    return dsp::make_loop(m, 0.6);
}

// Layers roar, hiss and crackle over dur + 0.8 seconds and folds the surplus into the loop seam.
// The 0.8 here and in make_loop belong together.
Mono fire_loop(Rng& rng, double dur) {
    double len = dur + 0.8;
    // The roar: brown noise, slowly breathing.
    Mono roar = dsp::brown(rng, len);
    dsp::lowpass(roar, 500);
    Mono flick = dsp::white(rng, len);
    dsp::lowpass2(flick, 3);
    double fpk = std::max(1e-6, dsp::peak(flick));
    // The flicker scales the roar between 0.4 and 1.0. Hiss and crackle are mixed in afterwards,
    // so the breathing does not dull the pops.
    for (size_t i = 0; i < roar.size(); ++i) roar[i] *= float(0.7 + 0.3 * flick[i] / fpk);
    Mono hiss = dsp::white(rng, len);
    dsp::bandpass(hiss, 2500, 0.6);
    dsp::mix(roar, hiss, 0, 0.05);
    // The crackle: many small pops and a few loud snaps of burning wood.
    dsp::mix(roar, crackle(rng, len, 35, 1500, 7000), 0, 0.9);
    dsp::mix(roar, crackle(rng, len, 2.5, 600, 2500), 0, 1.6);
    return dsp::make_loop(roar, 0.8);
}

// Builds a steady tone of L seconds from harmonics of base: amps[k] is the level of harmonic k +
// 1, so {0.5, 1.0} on 50 Hz puts the stronger partial at 100 Hz. The result is meant to repeat
// without a further make_loop, and callers add it to loops of the same length.
Mono hum(Rng& rng, double L, double base, const std::vector<double>& amps, double noise_lp,
         double noise_amt) {
    Mono m(dsp::samples(L), 0.0f);
    for (size_t k = 0; k < amps.size(); ++k) {
        // A partial that does not complete whole cycles in L would jump at the wrap, so the exact
        // harmonic goes through periodic_hz first. Each partial also takes one random number, even
        // at amplitude 0, so a longer amps list changes every later draw of the recipe.
        double f = dsp::periodic_hz(base * double(k + 1), L);
        dsp::mix(m,
                 dsp::osc(
                     L, [f](double) { return f; }, dsp::sine_wave, rng.uniform()),
                 0, amps[k]);
    }
    // With noise_amt 0 no noise is drawn and noise_lp has no effect; callers then pass 0 for both.
    if (noise_amt > 0) {
        // The noise has no period of its own, so it gets half a second of surplus and is looped
        // separately to match the partials.
        Mono n = dsp::pink(rng, L + 0.5);
        dsp::lowpass(n, noise_lp);
        dsp::mix(m, dsp::make_loop(n, 0.5), 0, noise_amt);
    }
    return m;
}

// Same build as plastic_click but pitched higher and ringing slightly longer, which reads as
// metal. Only the lowest mode varies between calls.
Mono latch_like(Rng& rng) {
    Mono m = dsp::modal(
        {{rng.range(2400, 2800), 1.0, 0.012}, {4300, 0.6, 0.008}, {7000, 0.3, 0.005}}, 0.08, rng);
    dsp::mix(m, tick(rng, 5000, 0.002), 0, 0.6);
    return m;
}

// A cash drawer shooting out on its runners and hitting its stop.
Mono rolling_slide_drawer(Rng& rng) {
    Mono m = dsp::white(rng, 0.25);
    dsp::bandpass(m, 900, 0.8);
    dsp::shape(m, [](double x) { return dsp::bell(x, 0, 0.25); });
    // The stop is struck at 0.23 s, just before the 0.25 s of runner noise fades out, so slide and
    // impact join without a gap.
    dsp::mix(m, knock(rng, 300, {1.0, 2.76, 5.4}, 0.06, 0.3, 0.5, 2500), 0.23, 1.2);
    return m;
}

// The decay follows the length, a quarter of dur: 0.125 s for a hiss of 0.5 s. The 0 leaves the
// low-pass unset, so hp alone shapes the tone.
Mono hiss_open(Rng& rng, double dur, double hp) {
    Mono m = burst(rng, dur, 0.002, dur / 4, 0, hp);
    return m;
}

}  // namespace

// Each entry pairs an id with a recipe that runs later, once per variant. The recipes here ignore
// the variant index; variants differ through the random generator, whose seed comes from id and
// index, so renaming an id also changes its sound. Reordering calls that draw random numbers does
// so too. Final level and click-free ends of one-shots are left to render, but a looped recipe
// must return a buffer that already wraps smoothly.
void add_household(SoundTable& t) {
    // ---- switches and appliances
    t.add("elec/switch", [](Rng& r, int) {
         return Sound(room(plastic_click(r, 2400), 0.3, 0.08, 0.15));
     }).n(2);
    t.add("elec/spark",
          [](Rng& r, int) {
              Mono m = crackle(r, 0.45, 250, 2500, 9000);
              Mono buzz = dsp::saw(0.45, [](double) { return 120.0; });
              // Removing the low end of the 120 Hz saw leaves a thin electric rasp instead of a
              // hum.
              dsp::highpass(buzz, 400);
              Mono gate = dsp::dust(r, 0.45, 60);
              dsp::lowpass(gate, 40);
              // Sparse smoothed impulses open and close the buzz. The factor 30 makes the gate
              // open fully from about 0.033 upwards, while 0.02 gives 0.6. Both buffers must have
              // the same duration, since one index runs over both.
              for (size_t i = 0; i < buzz.size(); ++i)
                  buzz[i] *= float(std::min(1.0, 30.0 * std::abs(gate[i])));
              dsp::mix(m, buzz, 0, 0.3);
              dsp::shape(m, [](double t) { return dsp::perc(t, 0.002, 0.15); });
              return Sound(m);
          })
        .n(2)
        .reference(2.0);
    t.add("elec/toaster_pop", [](Rng& r, int) {
         // The catch lets go: a spring twang and the carriage clanking up.
         Mono m = latch_like(r);
         // The pitch swings between 260 and 380 Hz, eleven times a second, which gives the twang.
         Mono spring = dsp::osc(
             0.4, [](double t) { return 320 + 60 * std::sin(dsp::TAU * 11 * t); }, dsp::sine_wave);
         dsp::shape(spring, [](double t) { return dsp::perc(t, 0.002, 0.08); });
         dsp::mix(m, spring, 0.005, 0.4);
         dsp::mix(m, knock(r, r.range(900, 1200), {1.0, 2.76, 5.4}, 0.06, 0.3, 0.4, 4000), 0.06,
                  0.8);
         return Sound(m);
     }).reference(2.0);
    t.add("elec/toaster_on", [](Rng& r, int) {
        Mono m = knock(r, r.range(700, 900), {1.0, 2.76, 5.4}, 0.04, 0.3, 0.5, 3000);
        dsp::mix(m, burst(r, 0.12, 0.02, 0.03, 1500), 0, 0.4);  // the slide down
        // The catch falls at 0.13 s, just after the 0.12 s slide has ended.
        dsp::mix(m, plastic_click(r, 2200), 0.13, 0.9);         // and the catch
        return Sound(m);
    });
    t.add("elec/tv_on", [](Rng& r, int) {
         Mono m = plastic_click(r, 2000);
         // The tube warms up: a mains thump, a fading buzz and the line whistle.
         Mono buzz = hum(r, 0.8, 50, {0.6, 0.5, 0.3, 0.2}, 0, 0);
         dsp::shape(buzz, [](double t) { return dsp::perc(t, 0.01, 0.25); });
         dsp::mix(m, buzz, 0.03, 0.6);
         // The tone lies at 10937.5 Hz and is mixed at a gain of 0.05, so it sits behind the buzz.
         // The envelope on the next line multiplies the ramps beep has already applied.
         Mono whistle = beep(15625.0 * 0.7, 0.8);
         dsp::shape(whistle, [](double t) { return dsp::perc(t, 0.05, 0.5); });
         dsp::mix(m, whistle, 0.05, 0.05);
         Mono st = burst(r, 0.5, 0.01, 0.12, 0, 1500);
         dsp::mix(m, st, 0.05, 0.3);
         return Sound(m);
     }).reference(2.0);
    t.add("elec/bulb_burn", [](Rng& r, int) {
        Mono m = tick(r, 4000, 0.003);
        dsp::mix(m, crackle(r, 0.3, 180, 2000, 8000), 0.005, 0.7);
        dsp::shape(m, [](double t) { return dsp::perc(t, 0.001, 0.12); });
        return Sound(m);
    });
    // The recipe uses no randomness, so extra variants would be identical.
    t.add("elec/beep", [](Rng&, int) { return Sound(beep(1150, 0.22, 0.6)); })
        .reference(2.0)
        .peak_level(-9);
    t.add("elec/tick",
          [](Rng& r, int) {
              Mono m = dsp::modal(
                  {{r.range(3000, 3400), 1.0, 0.004}, {5200, 0.5, 0.003}, {1200, 0.3, 0.006}}, 0.03,
                  r);
              return Sound(m);
          })
        .reference(2.0)
        .spread(0.02);
    t.add("elec/alarm_beep", [](Rng&, int) { return Sound(beep(3150, 0.32, 1.0)); })
        .reference(2.0)
        .peak_level(-8);

    // ---- water
    t.add("water/tap", [](Rng& r, int) { return Sound(stream(r, 4.0, 2500, 400, 25, 700, 2500)); })
        .looped()
        .rms_level(-18)
        .reference(1.5);
    t.add("water/tub", [](Rng& r, int) { return Sound(stream(r, 5.0, 1800, 120, 60, 300, 1500)); })
        .looped()
        .rms_level(-16)
        .reference(1.5);
    t.add("water/shower",
          [](Rng& r, int) {
              Mono m = stream(r, 5.0, 9000, 1200, 10, 1500, 4000);
              // The spatter joins a stream that is already looped, so it needs its own seam: 5.5 s
              // with a 0.5 s overlap matches the 5.0 s of water. Unlooped crackle would break off
              // at the wrap.
              dsp::mix(m, dsp::make_loop(crackle(r, 5.5, 500, 3000, 9000), 0.5), 0,
                       0.5);  // spatter
              return Sound(m);
          })
        .looped()
        .rms_level(-18)
        .reference(1.5);
    t.add("water/splash",
          [](Rng& r, int) {
              Mono m = burst(r, 0.5, 0.004, 0.08, 5000, 200);
              dsp::mix(m, thump(160, 80, 0.04, 0.2), 0, 0.5);
              // The layers start one after another, impact at 0, bubbles at 0.02 s and droplets at
              // 0.05 s, so the splash spreads out in time.
              dsp::mix(m, bubbles(r, 0.5, 40, 400, 2000), 0.02, 0.4);
              dsp::mix(m, crackle(r, 0.4, 90, 2000, 6000), 0.05, 0.6);  // droplets falling back
              return Sound(m);
          })
        .n(3)
        .reference(2.0);
    t.add("water/drip",
          [](Rng& r, int) {
              double f0 = r.range(900, 1500);
              // The pitch rises for 30 ms and then holds, the chirp of a drop closing over its
              // bubble. With f0 at 1000 Hz it passes 1300 Hz at 0.01 s and stays at 1900 Hz from
              // 0.03 s.
              Mono m = dsp::osc(
                  0.12, [f0](double x) { return f0 * (1 + 30 * std::min(x, 0.03)); },
                  dsp::sine_wave);
              dsp::shape(m, [](double x) { return dsp::perc(x, 0.0008, 0.025); });
              dsp::mix(m, tick(r, 4000, 0.001), 0, 0.3);
              return Sound(room(m, 0.3, 0.2, 0.3));
          })
        .n(3)
        .reference(1.5)
        .spread(0.05);
    t.add("water/flush", [](Rng& r, int) {
         Mono m = plastic_click(r, 1500);  // the lever
         // The looping stream serves as plain material here; the envelope on the next line turns
         // it into a single rush.
         Mono rush = stream(r, 3.8, 2200, 80, 80, 200, 1200);
         dsp::shape(rush, [](double x) { return dsp::adsr(x, 0.25, 0.6, 0.6, 2.2, 0.5); });
         dsp::mix(m, rush, 0.08, 1.0);
         // The bowl empties with a falling gurgle, then the cistern refills quietly.
         Mono gurgle = dsp::white(r, 1.0);
         // The band falls from 500 Hz to about 112 Hz over the second, and the 9 Hz swing of 30
         // percent around that curve makes it gurgle.
         dsp::sweep_bandpass(
             gurgle,
             [](double x) {
                 return 500 * std::exp(-x * 1.5) * (1 + 0.3 * std::sin(dsp::TAU * 9 * x));
             },
             5);
         dsp::shape(gurgle, [](double x) { return dsp::bell(x, 0, 1.0); });
         // The gurgle runs from 1.9 to 2.9 s, while the rush is still sounding underneath. Room
         // goes on last so that lever, rush and gurgle share one space.
         dsp::mix(m, gurgle, 1.9, 1.2);
         return Sound(room(m, 0.3, 0.18, 0.5));
     }).reference(2.5);

    // ---- fire
    t.add("fire/loop", [](Rng& r, int) { return Sound(fire_loop(r, 6.0)); })
        .looped()
        .rms_level(-17)
        .reference(3.0);
    t.add("fire/ignite", [](Rng& r, int) {
         Mono m = dsp::white(r, 1.0);
         // The cutoff opens from 200 to 2700 Hz in the first quarter second, so the flame seems to
         // catch and spread; at 0.125 s it is at 1450 Hz.
         dsp::sweep_lowpass(m, [](double x) { return 200 + 2500 * std::min(1.0, x / 0.25); });
         dsp::shape(m, [](double x) { return dsp::adsr(x, 0.12, 0.3, 0.3, 0.5, 0.2); });
         Mono low = thump(70, 45, 0.25, 0.8, 0.1);
         dsp::mix(m, low, 0.05, 0.5);
         dsp::mix(m, crackle(r, 0.9, 40, 1500, 6000), 0.1, 0.7);
         return Sound(m);
     }).reference(3.0);

    // ---- hums of fixtures
    t.add("amb/fridge",
          [](Rng& r, int) {
              return Sound(hum(r, 4.0, 50, {0.5, 1.0, 0.4, 0.25, 0.1}, 400, 0.5));
          })
        .looped()
        .in("ambient")
        .rms_level(-20)
        .reference(2.5);
    t.add("amb/lamp_buzz",
          [](Rng& r, int) {
              // Rectified mains: 100 Hz with a rich, buzzy spectrum.
              return Sound(hum(r, 3.0, 100, {1.0, 0.6, 0.5, 0.35, 0.3, 0.2, 0.18, 0.12, 0.1, 0.08},
                               3000, 0.1));
          })
        .looped()
        .in("ambient")
        .rms_level(-22)
        .reference(2.5);
    // White noise and crackle are looped together down to 4 s. The hum is added after that,
    // because it is built to repeat at exactly that length; putting it through the crossfade would
    // disturb its phase.
    t.add("amb/tv_static",
          [](Rng& r, int) {
              Mono m = dsp::white(r, 4.5);
              dsp::highpass(m, 300);
              dsp::mix(m, crackle(r, 4.5, 120, 2000, 9000), 0, 0.3);
              m = dsp::make_loop(m, 0.5);
              // The zeros silence the first and third harmonics, leaving faint tones near 100 and
              // 200 Hz.
              dsp::mix(m, hum(r, 4.0, 50, {0.0, 0.05, 0.0, 0.03}, 0, 0), 0, 1.0);
              return Sound(m);
          })
        .looped()
        .rms_level(-20)
        .reference(2.0);

    // ---- food and drink
    t.add("food/can_open", [](Rng& r, int) {
        Mono m = knock(r, 2200, {1.0, 1.7, 2.6}, 0.01, 0.05, 0.8, 5000);  // the tab
        dsp::mix(m, hiss_open(r, 0.5, 3500), 0.005, 0.7);
        return Sound(m);
    });
    t.add("food/bottle_open", [](Rng& r, int) {
        Mono m = crackle(r, 0.18, 120, 1500, 5000);  // the seal ring snapping
        // The hiss begins at 0.15 s, before the 0.18 s of snapping is over, as if gas escapes
        // while the ring still gives.
        dsp::mix(m, hiss_open(r, 0.35, 2500), 0.15, 0.5);
        return Sound(m);
    });
    t.add("food/wrapper", [](Rng& r, int) {
         Mono m = crackle(r, 0.7, 260, 1800, 9000);
         // The second factor swings between 0.2 and 1.0 five times a second, so the rustle comes
         // in squeezes without falling silent between them.
         dsp::shape(m, [](double x) {
             return dsp::bell(x, 0, 0.7) * (0.6 + 0.4 * std::sin(dsp::TAU * 5 * x));
         });
         return Sound(m);
     }).n(2);
    t.add("food/crunch", [](Rng& r, int) {
         Mono m = crackle(r, 0.25, 600, 800, 6000);
         dsp::mix(m, burst(r, 0.15, 0.002, 0.04, 1200), 0, 0.5);
         dsp::shape(m, [](double x) { return dsp::perc(x, 0.003, 0.08); });
         return Sound(m);
     }).n(3);
    t.add("food/chew", [](Rng& r, int) {
         Mono m = dsp::white(r, 0.7);
         dsp::sweep_bandpass(
             m, [](double x) { return 450 + 250 * std::sin(dsp::TAU * 3.2 * x); }, 3);
         dsp::shape(m, [](double x) {
             // Clamping before squaring matters: the sine is negative from 0.3125 to 0.625 s, and
             // squaring it unclamped would turn that pause into another bite.
             return std::pow(std::max(0.0, std::sin(dsp::PI * 3.2 * x)), 2.0) *
                    dsp::bell(x, -0.1, 0.7);
         });
         // Added after the envelope, so faint crackle carries on through the pause.
         dsp::mix(m, crackle(r, 0.7, 40, 800, 3000), 0, 0.2);
         return Sound(m);
     }).n(2);
    t.add("food/sip", [](Rng& r, int) {
        Mono m = dsp::white(r, 0.45);
        // The band climbs steadily from 900 to 1710 Hz over the 0.45 s, the rising pitch of a sip.
        dsp::sweep_bandpass(
            m, [](double x) { return 900 + 1800 * x; }, 4);
        dsp::shape(m, [](double x) { return dsp::bell(x, 0, 0.45); });
        return Sound(m);
    });
    t.add("food/coffee_machine", [](Rng& r, int) {
        // The grinder, then the pump pushing the coffee through.
        Mono m = hum(r, 2.0, 180, {1.0, 0.5, 0.4, 0.3, 0.2, 0.15}, 2500, 0.4);
        dsp::shape(m, [](double x) { return dsp::adsr(x, 0.05, 0.2, 0.8, 1.9, 0.05); });
        Mono pump = hum(r, 1.6, 50, {0.6, 0.8, 0.3}, 800, 0.4);
        dsp::shape(pump, [](double x) { return dsp::adsr(x, 0.1, 0.2, 0.8, 1.5, 0.1); });
        // The pump takes over at 2.0 s, exactly where the grinder buffer ends. The pour follows at
        // 2.3 s and finishes at 3.5 s, just before the pump does at 3.6 s, so a change to one
        // length means moving the others.
        dsp::mix(m, pump, 2.0, 0.8);
        Mono pour = stream(r, 1.2, 3000, 500, 30, 800, 2500);
        dsp::shape(pour, [](double x) { return dsp::bell(x, 0, 1.2); });
        dsp::mix(m, pour, 2.3, 0.4);
        return Sound(room(m, 0.3, 0.1, 0.3));
    });

    // ---- petrol station
    t.add("station/scanner", [](Rng&, int) { return Sound(beep(2730, 0.12)); }).peak_level(-10);
    t.add("station/register", [](Rng& r, int) {
        Mono m = knock(r, 600, {1.0, 2.76, 5.4, 8.9}, 0.05, 0.4, 0.6, 3000);  // the keys
        // The drawer starts at 0.1 s and carries its own stop at 0.23 s, which therefore lands at
        // 0.33 s, under the ringing bell.
        dsp::mix(m, rolling_slide_drawer(r), 0.1, 0.6);
        dsp::mix(m, bell(r, 2600, 0.5, 1.2), 0.15, 0.6);
        return Sound(room(m, 0.3, 0.1, 0.3));
    });
    t.add("station/bag", [](Rng& r, int) {
        Mono m = crackle(r, 0.8, 400, 2500, 10000);
        Mono air = dsp::white(r, 0.8);
        dsp::bandpass(air, 3000, 0.7);
        dsp::mix(m, air, 0, 0.1);
        dsp::shape(m, [](double x) {
            // Taking the absolute value doubles the 2.5 Hz sine to five swells a second, and the
            // added 0.5 keeps the rustle from dropping out between them.
            return dsp::bell(x, 0, 0.8) * (0.5 + 0.5 * std::abs(std::sin(dsp::TAU * 2.5 * x)));
        });
        return Sound(m);
    });
    t.add("station/pay", [](Rng&, int) {
         // The terminal accepts the card: two short tones.
         Mono m = beep(1800, 0.1);
         // The second tone starts 40 ms after the first buffer has ended, so this relies on mix
         // lengthening its target. Leaving out the gain uses the default of mix.
         dsp::mix(m, beep(2400, 0.16), 0.14);
         return Sound(m);
     }).peak_level(-9);
    t.add("station/counter", [](Rng& r, int) {
         Mono m = knock(r, r.range(200, 260), {1.0, 2.4, 3.9}, 0.03, 0.2, 0.4, 2000);
         dsp::mix(m, burst(r, 0.2, 0.01, 0.05, 3000, 600), 0.02, 0.15);  // slid across the top
         return Sound(m);
     }).n(2);
    t.add("station/door_bell", [](Rng& r, int) {
        Mono m = bell(r, 1568, 0.6, 1.6, 0.7);
        // The second, lower note enters at 0.28 s while the first is still ringing, the usual
        // two-note fall of a shop door.
        dsp::mix(m, bell(r, 1245, 0.7, 1.6, 0.7), 0.28);
        return Sound(room(m, 0.3, 0.12, 0.4));
    });
    t.add("station/pump",
          [](Rng& r, int) {
              Mono m = hum(r, 4.0, 60, {0.5, 0.7, 0.4, 0.2}, 600, 0.3);
              // Hum and stream are both 4.0 s and both already looped, so their sum wraps cleanly;
              // unequal lengths would leave one layer stopping early.
              dsp::mix(m, stream(r, 4.0, 1500, 200, 15, 300, 900), 0, 0.6);
              return Sound(m);
          })
        .looped()
        .rms_level(-18)
        .reference(2.5);
    t.add("station/pee",
          [](Rng& r, int) { return Sound(stream(r, 3.0, 3500, 900, 40, 900, 3000)); })
        .looped()
        .rms_level(-20)
        .reference(1.5);
}

}  // namespace soundgen
