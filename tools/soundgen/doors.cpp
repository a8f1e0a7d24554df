// Doors and the elevator.
#include "synth.h"

namespace soundgen {

namespace {

// Hinge creak: stick-slip friction through a door's panel resonances, the slip rate wandering.
Mono door_creak(Rng& rng, double dur) {
    double r0 = rng.range(45, 70), r1 = rng.range(90, 160), wobble = rng.range(1.5, 3.0);
    std::vector<dsp::Mode> body = {{rng.range(650, 800), 1.0, 0.012},
                                   {rng.range(1300, 1600), 0.7, 0.01},
                                   {rng.range(2300, 2800), 0.4, 0.008},
                                   {rng.range(3600, 4200), 0.2, 0.006}};
    // The slip rate follows 0.8 of a half sine: from 50 to 100 it starts at 50, peaks at 62.5% of
    // the time and ends near 79. The wobble then bends it by up to 25% either way.
    Mono m = creak(
        rng, dur,
        [&](double t) {
            double k = t / dur;
            return dsp::lerp(r0, r1, std::sin(k * dsp::PI * 0.8)) *
                   (1 + 0.25 * std::sin(dsp::TAU * wobble * t));
        },
        [&](double t) {
            return dsp::bell(t, -0.05 * dur, dur) * (0.7 + 0.3 * std::sin(dsp::TAU * 1.7 * t));
        },
        body);
    return room(m, 0.35, 0.1, 0.3);
}

// The three modes are not whole multiples, which gives a click of metal without a clear note. Just
// the lowest is varied at random; the upper two stay tied to hz.
Mono latch(Rng& rng, double hz = 2600) {
    Mono m = dsp::modal(
        {{hz * rng.range(0.9, 1.1), 1.0, 0.012}, {hz * 1.73, 0.6, 0.008}, {hz * 2.9, 0.4, 0.006}},
        0.08, rng);
    dsp::mix(m, tick(rng, 5000, 0.002), 0, 0.6);
    return m;
}

// Weight lengthens the knock and thump and raises the thump and burst, while the knock's own level
// stays fixed. A light leaf is therefore mostly wooden knock, and a heavy one gains the low blow.
Mono door_body(Rng& rng, double weight) {
    // A door leaf against its frame: low wooden modes and a dull thump.
    Mono m = knock(rng, rng.range(80, 110), {1.0, 1.9, 2.7, 3.9, 5.4}, 0.08 + 0.05 * weight, 0.8,
                   0.3, 1200, 0.7);
    dsp::mix(m, thump(100, 55, 0.06 + 0.05 * weight, 0.5, 0.03), 0, 0.6 * weight);
    dsp::mix(m, burst(rng, 0.3, 0.001, 0.04, 900), 0, 0.4 * weight);
    return m;
}

Mono rolling_slide(Rng& rng, double dur, double lp) {
    // Rollers in a track: rumbling noise with a roller-period flutter, louder mid-travel.
    Mono m = dsp::brown(rng, dur);
    Mono hi = dsp::white(rng, dur);
    dsp::bandpass(hi, 1800, 1.5);
    dsp::mix(m, hi, 0, 0.15);
    // Filtering after the brighter layer is added lets lp set the tone of the whole slide.
    dsp::lowpass(m, lp);
    double fl = rng.range(14, 20);
    // The flutter moves the level between 0.6 and 1.0 of the bell at 14 to 20 Hz.
    dsp::shape(m, [&](double t) {
        return dsp::bell(t, 0, dur) * (0.8 + 0.2 * std::sin(dsp::TAU * fl * t));
    });
    return m;
}

}  // namespace

void add_doors(SoundTable& t) {
    t.add("door/creak", [](Rng& r, int) { return Sound(door_creak(r, r.range(0.55, 0.8))); })
        .n(3)
        .reference(2.0);
    t.add("door/creak_long", [](Rng& r, int) { return Sound(door_creak(r, r.range(1.6, 2.1))); })
        .n(2)
        .reference(2.0);
    t.add("door/close",
          [](Rng& r, int) {
              // The latch falls 12 ms after the leaf lands. The room is applied to the finished
              // mix, so both parts share one space.
              Mono m = door_body(r, 0.3);
              dsp::mix(m, latch(r), 0.012, 0.8);
              return Sound(room(m, 0.35, 0.12, 0.3));
          })
        .n(3)
        .spread(0.03);
    t.add("door/slam",
          [](Rng& r, int) {
              // Full weight, a deeper latch that follows after just 5 ms and a larger room set the
              // slam apart from an ordinary close.
              Mono m = door_body(r, 1.0);
              dsp::mix(m, latch(r, 2200), 0.005, 0.7);
              // The frame and the handle rattle after the blow.
              dsp::mix(m, latch(r, 3100), 0.07, 0.25);
              return Sound(room(m, 0.55, 0.2, 0.7));
          })
        .n(2)
        .spread(0.03);
    t.add("door/knock",
          [](Rng& r, int) {
              Mono m = dsp::silence(0.6);
              // The last interval is shorter, 0.17 s after 0.19 s, and the third knock is the
              // strongest, as a person would do it.
              const double at[3] = {0.0, 0.19, 0.36};
              for (int i = 0; i < 3; ++i) {
                  Mono k =
                      knock(r, r.range(150, 190), {1.0, 2.1, 3.3, 4.9}, 0.05, 0.3, 0.35, 1500, 0.6);
                  dsp::mix(m, k, at[i] + r.range(-0.01, 0.01), i == 2 ? 1.0 : 0.85);
              }
              return Sound(room(m, 0.4, 0.15, 0.4));
          })
        .n(2)
        .reference(3.0);
    t.add("door/locked", [](Rng& r, int) {
         // A handle tried against a locked bolt: clacks of the latch and a knock of the leaf.
         Mono m = dsp::silence(0.7);
         double at = 0;
         for (int i = 0; i < 4; ++i) {
             // Even steps are the push, a full clack with a knock of the leaf; odd steps are the
             // handle springing back, quieter and without the leaf.
             dsp::mix(m, latch(r, r.range(1700, 2400)), at, i % 2 ? 0.6 : 1.0);
             if (i % 2 == 0) dsp::mix(m, door_body(r, 0.15), at + 0.004, 0.4);
             at += r.range(0.09, 0.15);
         }
         return Sound(room(m, 0.35, 0.1, 0.3));
     }).n(2);

    t.add("elev/ding", [](Rng& r, int) {
         Mono m = bell(r, 1318.5, 0.9, 2.2);
         return Sound(room(m, 0.4, 0.15, 0.6));
     }).reference(3.0);
    t.add("elev/button", [](Rng& r, int) {
        Mono m = latch(r, 3200);
        Mono beep = dsp::osc(
            0.08, [](double) { return 1760.0; }, dsp::sine_wave);
        dsp::shape(beep, [](double t) { return dsp::perc(t, 0.003, 0.03); });
        // The beep comes 10 ms after the click, so the press is heard before its confirmation.
        dsp::mix(m, beep, 0.01, 0.3);
        return Sound(m);
    });
    t.add("elev/doors", [](Rng& r, int) {
         // The slide lasts 1.3 s and the thump below falls at 1.25 s, so the rolling fades out
         // under the impact with no gap.
         Mono m = rolling_slide(r, 1.3, 700);
         // The leaves meet with a rubber-edged thump.
         dsp::mix(m, door_body(r, 0.25), 1.25, 0.7);
         return Sound(room(m, 0.3, 0.1, 0.4));
     }).reference(2.0);
    t.add("elev/start", [](Rng& r, int) {
         Mono m = door_body(r, 0.6);  // the brake lets go with a clunk
         // The whine climbs from 180 to 300 Hz in 0.8 s and then holds. The octave above it
         // repeats the same formula, so change both together.
         Mono whine = dsp::osc(
             1.2, [](double t) { return 180 + 120 * dsp::clamp01(t / 0.8); }, dsp::sine_wave);
         dsp::mix(whine,
                  dsp::osc(
                      1.2, [](double t) { return 2 * (180 + 120 * dsp::clamp01(t / 0.8)); },
                      dsp::sine_wave),
                  0, 0.4);
         dsp::shape(whine, [](double t) { return dsp::bell(t, 0.0, 1.2) * 0.5; });
         dsp::mix(m, whine, 0.05, 0.35);
         dsp::mix(m, door_creak(r, 0.8), 0.15, 0.25);  // cables taking the load
         return Sound(m);
     }).reference(3.0);
    t.add("elev/stop", [](Rng& r, int) {
         // Starts at the 300 Hz where the start sound levels off and falls to 150 Hz by 0.6 s, the
         // moment the brake lands below.
         Mono whine = dsp::osc(
             0.8, [](double t) { return 300 - 150 * dsp::clamp01(t / 0.6); }, dsp::sine_wave);
         // The bell begins 0.6 s before the sound does, so the whine enters already loud, as from
         // a car in motion.
         dsp::shape(whine, [](double t) { return dsp::bell(t, -0.6, 0.8); });
         Mono m = dsp::silence(1.3);
         dsp::mix(m, whine, 0, 0.3);
         dsp::mix(m, door_body(r, 0.8), 0.6, 1.0);
         dsp::mix(m, latch(r, 1900), 0.62, 0.4);
         return Sound(room(m, 0.45, 0.18, 0.5));
     }).reference(3.0);
    t.add("elev/motor",
          [](Rng& r, int) {
              // Mains hum of the hoist motor with its slot whine, exactly periodic over the loop.
              const double L = 4.0;
              Mono m(dsp::samples(L), 0.0f);
              // Frequencies and levels pair up by index, and the loop's count of 7 must match both
              // arrays.
              const double hs[] = {50, 100, 150, 200, 300, 420, 840};
              const double as[] = {1.0, 0.7, 0.35, 0.3, 0.15, 0.12, 0.05};
              for (int k = 0; k < 7; ++k)
                  dsp::mix(m,
                           dsp::osc(
                               L, [f = dsp::periodic_hz(hs[k], L)](double) { return f; },
                               dsp::sine_wave, r.uniform()),
                           0, as[k]);
              // Noise has no period, so it is made 0.5 s too long and cross-faded over that same
              // 0.5 s to close at L. The tones need no fade: 50 Hz completes 200 whole cycles in 4
              // s.
              Mono n = dsp::pink(r, L + 0.5);
              dsp::lowpass(n, 900);
              n = dsp::make_loop(n, 0.5);
              dsp::mix(m, n, 0, 0.5);
              return Sound(m);
          })
        .looped()
        .rms_level(-16)
        .reference(2.5);
}

}  // namespace soundgen
