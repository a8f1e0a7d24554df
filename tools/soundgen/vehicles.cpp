// The truck: its diesel engine at several speeds, the road, tyres, brakes, doors and controls;
// the horn and the phone of the prologue.
#include "synth.h"

namespace soundgen {

namespace {

constexpr int CYLINDERS = 6;  // a four-stroke six: three firings per revolution

// The firings of a diesel whose speed follows rpm(t), each a short decaying pressure pulse; the
// cylinders differ a little in strength (fixed per cylinder, so a steady speed is periodic).
template <class RPM>
Mono firings(Rng& rng, double dur, RPM rpm, double miss = 0.0) {
    // Drawn once per call, before the samples, so the pattern of strengths repeats every six
    // firings, which is one engine cycle of two revolutions.
    double cyl[CYLINDERS];
    for (double& c : cyl) c = rng.range(0.8, 1.0);
    Mono ex(dsp::samples(dur), 0.0f);
    double ph = 0;  // firings so far, fractional
    int k = 0;
    for (size_t i = 0; i < ex.size(); ++i) {
        double r = rpm(double(i) / dsp::RATE);
        // rpm / 60 is revolutions per second and CYLINDERS / 2.0 firings per revolution: 800 rpm
        // gives 40 firings a second. Adding up the phase, rather than computing it from the time,
        // keeps the spacing smooth while rpm(t) changes.
        ph += r / 60.0 * (CYLINDERS / 2.0) / dsp::RATE;
        if (ph >= 1.0) {
            ph -= 1.0;
            // A firing is a single non-zero sample here; engine_voice spreads it into a pulse.
            // With `miss` at 0 the test stops before rng.chance, so no random number is drawn.
            if (miss <= 0 || !rng.chance(miss)) ex[i] = float(cyl[k % CYLINDERS]);
            // Advances on a missed firing too, so that each cylinder keeps its place in the order
            // and its own strength.
            ++k;
        }
    }
    return ex;
}

// The engine's voice from its firings: exhaust resonances, the pulse train's own low thump,
// combustion roar; `load` 0..1 opens it up.
Mono engine_voice(Rng& rng, const Mono& ex, double load) {
    Mono pulse = ex;
    // Each pulse: a few milliseconds of pressure.
    Mono shaped(pulse.size(), 0.0f);
    // Load opens every stage of the voice: this cutoff goes from 180 Hz at load 0 to 380 Hz at
    // 0.8, and the upper resonances, the roar, the drive and the final low-pass rise with it.
    dsp::Biquad lp = dsp::Biquad::lowpass(180 + 250 * load, 0.9);
    for (size_t i = 0; i < pulse.size(); ++i) shaped[i] = lp(pulse[i]);
    Mono body = dsp::resonate(ex, {{105, 0.6, 0.02},
                                   {230, 0.5, 0.015},
                                   {410, 0.3 + 0.3 * load, 0.01},
                                   {780, 0.15 + 0.3 * load, 0.006}});
    // The roar takes its length from `ex`, because the loop below reads env at the same index; it
    // must not come out longer than `ex`.
    Mono roar = dsp::white(rng, dsp::seconds_of(ex));
    dsp::lowpass(roar, 900 + 1800 * load);
    // The firings smoothed at 60 Hz serve as the roar's envelope. At 800 rpm, 40 firings a second,
    // the noise still pulses with them; at 4400 rpm, 220 a second, it blurs into a steadier hiss.
    Mono env = ex;
    dsp::lowpass(env, 60);
    for (size_t i = 0; i < roar.size(); ++i) roar[i] *= float(std::abs(env[i]) * 8.0);
    Mono out = shaped;
    // The low-pass smears each one-sample firing over many samples and so lowers its peak; this
    // gain brings the pulses back up before the mix.
    dsp::scale(out, 12.0);
    dsp::mix(out, body, 0, 1.6);
    dsp::mix(out, roar, 0, 0.15 + 0.3 * load);
    // Driving the sum makes pulse, body and roar distort together. The low-pass has to come after
    // it to trim the harmonics the drive adds.
    dsp::drive(out, 1.2 + load);
    dsp::lowpass(out, 1800 + 3000 * load);
    return out;
}

// A steady-speed loop: a whole number of engine cycles, so the firings line up at the join.
Mono engine_loop(Rng& rng, double rpm, double load) {
    // Two revolutions, in which each cylinder fires once. A loop cut at any other length would
    // join unlike cylinders.
    double cycle = 120.0 / rpm;
    // Rounds 2.5 s to whole cycles: at 800 rpm a cycle is 0.15 s, 2.5 / 0.15 = 16.7 becomes 17,
    // and L is 2.55 s with 102 firings. The max keeps at least one cycle at very low speeds. `x`
    // is the extra stretch rendered for the join and must be the same value that make_loop gets.
    double L = std::max(1.0, std::round(2.5 / cycle)) * cycle, x = 0.3;
    Mono ex = firings(rng, L + x, [rpm](double) { return rpm; });
    Mono m = engine_voice(rng, ex, load);
    if (load > 0.5) {
        // Turbo whine above the load.
        double f = dsp::periodic_hz(rpm * 1.9, L);
        Mono w = dsp::osc(
            L + x, [f](double) { return f; }, dsp::sine_wave);
        dsp::mix(m, w, 0, 0.02 * load);
    }
    return dsp::make_loop(m, x, false);
}

Mono metal_clank(Rng& rng, double hz, double tau) {
    // The ratios are those of a free bar, which is what makes it sound like metal. The length
    // follows the decay: tau 0.25 gives 1.1 s.
    return knock(rng, hz * rng.range(0.9, 1.1), {1.0, 2.76, 5.40, 8.93}, tau, tau * 4 + 0.1, 0.5,
                 3000, 0.6);
}

Mono relay(Rng& rng, double hz) {
    Mono m =
        dsp::modal({{hz, 1.0, 0.006}, {hz * 2.2, 0.5, 0.004}, {hz * 0.5, 0.4, 0.01}}, 0.05, rng);
    dsp::mix(m, tick(rng, 5000, 0.0015), 0, 0.5);
    return m;
}

Mono squeal(Rng& rng, double dur, double hz, double wobble) {
    Mono jit = dsp::white(rng, dur);
    // Leaves only slow drift, below about 6 Hz, as the wander of the pitch.
    dsp::lowpass2(jit, 6);
    // Dividing by the peak makes `wobble` the largest relative deviation: 950 Hz with 0.04 stays
    // within 912 to 988 Hz. The floor avoids a division by zero if the drift is silent.
    double pk = std::max(1e-6, dsp::peak(jit));
    Mono m = dsp::osc(
        dur,
        [&](double t) {
            return hz * (1 + wobble * jit[std::min(jit.size() - 1, dsp::samples(t))] / pk);
        },
        dsp::sine_wave);
    // The octave reads the same drift as the fundamental, so the two slide together instead of
    // beating against each other.
    dsp::mix(m,
             dsp::osc(
                 dur,
                 [&](double t) {
                     return 2 * hz *
                            (1 + wobble * jit[std::min(jit.size() - 1, dsp::samples(t))] / pk);
                 },
                 dsp::sine_wave),
             0, 0.25);
    Mono n = dsp::white(rng, dur);
    dsp::bandpass(n, hz * 2, 1.5);
    dsp::mix(m, n, 0, 0.4);
    return m;
}

}  // namespace

void add_vehicles(SoundTable& t) {
    // `rpm` is captured by value, so each recipe keeps its own speed after the loop has moved on.
    // The "on" set runs at load 0.8 and so has the turbo whine; the "off" set below, at 0.15, does
    // not.
    for (int rpm : {800, 1500, 2400, 3400, 4400})
        t.add("truck/eng_on_" + std::to_string(rpm),
              [rpm](Rng& r, int) { return Sound(engine_loop(r, rpm, 0.8)); })
            .looped()
            .rms_level(-16)
            .reference(3.0);
    for (int rpm : {1500, 3000})
        t.add("truck/eng_off_" + std::to_string(rpm),
              [rpm](Rng& r, int) { return Sound(engine_loop(r, rpm, 0.15)); })
            .looped()
            .rms_level(-19)
            .reference(3.0);
    t.add("truck/eng_start", [](Rng& r, int) {
         // The starter cranks against compression, the engine catches, revs up and settles.
         double crank = 0.9, dur = 2.2;
         // At 220 rpm the crank gives 11 firings a second. At 0.9 s the speed jumps to 800, peaks
         // near 1160 rpm 0.08 s later and is back to about 803 by the end.
         Mono ex = firings(r, dur, [&](double x) {
             return x < crank ? 220.0
                              : 800 + 500 * std::exp(-(x - crank) / 0.25) *
                                          std::min(1.0, (x - crank) / 0.08);
         });
         // While cranking, the pulses are compression without combustion, so they are cut to a
         // quarter. This has to happen before engine_voice, whose roar follows their size.
         for (size_t i = 0; i < dsp::samples(crank) && i < ex.size(); ++i) ex[i] *= 0.25f;
         Mono m = engine_voice(r, ex, 0.4);
         // The motor's pitch and level both sway at 11 Hz, the firing rate of the 220 rpm crank,
         // as if it laboured against each compression. Change the cranking speed and this number
         // has to follow.
         Mono starter =
             dsp::saw(crank, [](double x) { return 380 + 30 * std::sin(dsp::TAU * 11 * x); });
         dsp::bandpass(starter, 900, 1.0);
         dsp::shape(starter, [crank](double x) {
             return std::min(1.0, (crank - x) / 0.05) * (0.6 + 0.4 * std::sin(dsp::TAU * 11 * x));
         });
         dsp::mix(m, starter, 0, 0.25);
         dsp::shape(m, [dur](double x) { return std::min(1.0, (dur - x) / 0.3); });
         return Sound(m);
     }).reference(3.0);
    t.add("truck/eng_stop", [](Rng& r, int) {
         double dur = 1.4;
         // Falls in a straight line from 800 rpm to rest at 0.9 s, about 18 firings in all. The
         // clamp holds it at zero from there on, where the line would go negative.
         Mono ex = firings(r, dur, [](double x) { return std::max(0.0, 800 * (1 - x / 0.9)); });
         Mono m = engine_voice(r, ex, 0.1);
         // Lands just before the engine comes to rest and is over by 1.35 s, inside the 1.4 s
         // sound.
         dsp::mix(m, thump(70, 40, 0.15, 0.5), 0.85, 0.5);  // the last shudder
         dsp::shape(m, [dur](double x) { return std::min(1.0, (dur - x) / 0.3); });
         return Sound(m);
     }).reference(3.0);
    t.add("truck/eng_sputter",
          [](Rng& r, int) {
              double dur = 1.0;
              // Nearly half the firings drop out while the speed sags from 700 to 500 rpm, so the
              // gaps fall at random but the surviving pulses stay on the beat.
              Mono ex = firings(
                  r, dur, [](double x) { return 700 - 200 * x; }, 0.45);
              Mono m = engine_voice(r, ex, 0.3);
              dsp::mix(m, burst(r, 0.08, 0.001, 0.02, 1500), r.range(0.2, 0.6),
                       0.8);  // a pop in the exhaust
              dsp::shape(m, [dur](double x) { return std::min({1.0, x / 0.05, (dur - x) / 0.2}); });
              return Sound(m);
          })
        .n(2)
        .reference(3.0);
    t.add("truck/road",
          [](Rng& r, int) {
              // The 0.4 s beyond 4 s is the overlap passed to make_loop below; change the two
              // together.
              Mono m = dsp::pink(r, 4.4);
              dsp::lowpass(m, 700);
              Mono rumble = dsp::brown(r, 4.4);
              dsp::lowpass(rumble, 120);
              dsp::mix(m, rumble, 0, 1.2);
              return Sound(dsp::make_loop(m, 0.4));
          })
        .looped()
        .rms_level(-18)
        .reference(3.0);
    t.add("truck/wind",
          [](Rng& r, int) {
              Mono m = dsp::pink(r, 4.5);
              dsp::bandpass(m, 700, 0.6);
              Mono d = dsp::white(r, 4.5);
              dsp::lowpass2(d, 0.8);
              double pk = std::max(1e-6, dsp::peak(d));
              // Gusts: the slow noise is scaled by its peak, so the level wanders between 0.6 and
              // 1.4 and does not reach silence.
              for (size_t i = 0; i < m.size(); ++i) m[i] *= float(1.0 + 0.4 * d[i] / pk);
              return Sound(dsp::make_loop(m, 0.5));
          })
        .looped()
        .rms_level(-20)
        .reference(3.0);
    t.add("truck/tyre_squeal",
          [](Rng& r, int) { return Sound(dsp::make_loop(squeal(r, 2.4, 950, 0.04), 0.4)); })
        .looped()
        .rms_level(-18)
        .reference(4.0);
    t.add("truck/tyre_screech", [](Rng& r, int) {
         double dur = 1.3;
         Mono m = squeal(r, dur, 1100, 0.05);
         // A 30 ms onset, then a fade to zero at `dur`. The base of std::pow stays positive only
         // because the buffer is no longer than `dur`; past it the result would be NaN.
         dsp::shape(
             m, [dur](double x) { return std::min(1.0, x / 0.03) * std::pow(1 - x / dur, 0.7); });
         return Sound(m);
     }).reference(6.0);
    t.add("truck/brake_squeal", [](Rng& r, int) {
         double dur = 1.0;
         Mono m = squeal(r, dur, 2300, 0.01);
         dsp::shape(m, [dur](double x) {
             return dsp::bell(x, 0, dur) * (0.7 + 0.3 * std::sin(dsp::TAU * 9 * x));
         });
         // Mixed in after the shaping, because the bell closes at 1.0 s and would swallow it: the
         // air starts at 0.9 s and runs on to 1.4 s.
         Mono air = burst(r, 0.5, 0.01, 0.15, 0, 2500);  // the air brake lets go
         dsp::mix(m, air, 0.9, 0.5);
         return Sound(m);
     }).reference(4.0);
    // The pitch alone tells the two clicks apart: on is higher than off.
    t.add("truck/blinker_on", [](Rng& r, int) { return Sound(relay(r, 2200)); });
    t.add("truck/blinker_off", [](Rng& r, int) { return Sound(relay(r, 1600)); });
    t.add("truck/key", [](Rng& r, int) {
        Mono m = dsp::silence(0.5);
        // The keys jingle at random within the first 0.2 s, so they have all been struck before
        // the lock turns at 0.25 s.
        for (int i = 0; i < 4; ++i)
            dsp::mix(m, clink(r, r.range(3500, 6000), 0.08, 0.3), r.range(0.0, 0.2),
                     r.range(0.2, 0.5));
        dsp::mix(m, relay(r, 1800), 0.25, 1.0);  // the lock turning
        return Sound(m);
    });
    t.add("truck/seatbelt", [](Rng& r, int) {
        Mono m = dsp::white(r, 0.45);
        dsp::sweep_bandpass(
            m, [](double x) { return 1500 + 2000 * x; }, 2);
        dsp::shape(m, [](double x) { return dsp::bell(x, 0, 0.45); });
        dsp::scale(m, 0.4);
        // The strap's whirr, which climbs from 1500 to 2400 Hz, ends at 0.45 s, exactly where the
        // tongue strikes; the latch clicks 20 ms later.
        dsp::mix(m, metal_clank(r, 2400, 0.02), 0.45, 1.0);
        dsp::mix(m, relay(r, 3000), 0.47, 0.6);
        return Sound(m);
    });
    t.add("truck/door_open", [](Rng& r, int) {
         Mono m = relay(r, 1400);                            // the handle
         dsp::mix(m, thump(120, 70, 0.04, 0.2), 0.05, 0.4);  // the seal letting go
         dsp::mix(m, burst(r, 0.15, 0.01, 0.04, 2500, 300), 0.06, 0.2);
         return Sound(m);
     }).reference(2.0);
    t.add("truck/door_close", [](Rng& r, int) {
         Mono m = thump(110, 55, 0.1, 0.6, 0.03);
         dsp::mix(m, metal_clank(r, 500, 0.08), 0, 0.6);
         dsp::mix(m, relay(r, 1900), 0.005, 0.7);
         dsp::mix(m, burst(r, 0.3, 0.002, 0.05, 600), 0, 0.5);
         return Sound(room(m, 0.2, 0.08, 0.2));
     }).reference(2.5);
    t.add("truck/rear_doors", [](Rng& r, int) {
         // The cargo doors: the bar latch, the hinges groaning, and the leaves hitting their stops.
         Mono m = metal_clank(r, 700, 0.15);
         std::vector<dsp::Mode> body = {{520, 1.0, 0.05}, {1250, 0.6, 0.04}, {2600, 0.3, 0.03}};
         // The creak speeds up from 30 to 57 slips a second. Placed at 0.1 s, it ends at 1.0 s,
         // the moment the leaves hit their stops below.
         Mono hinge = creak(
             r, 0.9, [](double x) { return 30 + 30 * x; },
             [](double x) { return dsp::bell(x, 0, 0.9); }, body);
         dsp::mix(m, hinge, 0.1, 0.5);
         dsp::mix(m, metal_clank(r, 300, 0.25), 1.0, 1.0);
         dsp::mix(m, thump(90, 50, 0.1, 0.4), 1.0, 0.6);
         return Sound(room(m, 0.4, 0.12, 0.5));
     }).reference(3.0);

    t.add("sfx/horn",
          [](Rng& r, int) {
              // An air horn: two brassy trumpets a minor third apart, with the valve's rush of air.
              double dur = 0.75;
              Mono m;
              // Each trumpet starts 4 % flat, the 277 Hz one at about 266 Hz, and pulls up to
              // pitch within some tens of milliseconds.
              for (double f : {277.0, 330.0}) {
                  Mono tone =
                      dsp::saw(dur, [f](double x) { return f * (1 - 0.04 * std::exp(-x / 0.03)); });
                  dsp::mix(m, tone, 0, 0.5);
              }
              dsp::filter(m, dsp::Biquad::peak(700, 1.2, 8));
              dsp::filter(m, dsp::Biquad::peak(1600, 1.5, 5));
              dsp::lowpass(m, 4500);
              // Both notes go through the drive as one signal, which adds the rough sum and
              // difference tones of a loud chord. The air is mixed in afterwards to stay
              // undistorted, and the reverb comes last so that its tail outlives the 60 ms fade.
              dsp::drive(m, 1.8);
              dsp::mix(m, burst(r, 0.2, 0.005, 0.05, 0, 2000), 0, 0.15);
              dsp::shape(m, [dur](double x) {
                  return std::min({1.0, x / 0.025, (dur - x) / 0.06});
              });
              return Sound(
                  dsp::reverb(m, {.size = 0.6, .damp = 0.5, .wet = 0.2, .predelay = 0.02}, 0.6));
          })
        .reference(10.0)
        .peak_level(-4);
    t.add("sfx/phone_ring",
          [](Rng&, int) {
              // An old handset's ringer: two bursts of a fast two-tone trill.
              Mono m = dsp::silence(1.05);
              for (double start : {0.0, 0.55}) {
                  double d = 0.45;
                  // The pitch changes every 31.25 ms, giving 16 full trills a second. Each burst
                  // lasts 0.45 s, so the second, at 0.55 s, follows a gap of 0.1 s.
                  Mono tone = dsp::pulse(
                      d, [](double x) { return std::fmod(x, 0.0625) < 0.03125 ? 1400.0 : 1750.0; },
                      0.5);
                  dsp::lowpass(tone, 5000);
                  // Fades of 4 ms at both ends keep the bursts from clicking.
                  dsp::shape(tone, [d](double x) {
                      return std::min({1.0, x / 0.004, (d - x) / 0.004});
                  });
                  dsp::mix(m, tone, start, 1.0);
              }
              // A small, tinny speaker.
              dsp::highpass(m, 500);
              dsp::filter(m, dsp::Biquad::peak(2500, 1.0, 6));
              return Sound(m);
          })
        .reference(2.0)
        .peak_level(-8);
}

}  // namespace soundgen
