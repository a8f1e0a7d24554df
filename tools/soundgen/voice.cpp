// The body and voice sounds of people: grunts, hurt, breathing, coughs, burps, gulps and the
// angry babble of a resident.
#include "synth.h"

namespace soundgen {

namespace {

// The pitch starts 15 % high, drops within about 50 ms and then sags by 12 % over the grunt, while
// the vowel closes and the breath share grows from 0.25 to 0.45. `strain` roughens the voice's
// level, and above 0.2 also overdrives it: 0.05 stays undriven, while 0.35 gets a drive of 2.55.
Mono grunt(Rng& rng, double f0, double dur, double strain) {
    Mono m = voice(
        rng, dur,
        [&](double t) { return f0 * (1.0 + 0.15 * std::exp(-t / 0.05)) * (1 - 0.12 * t / dur); },
        [&](double t) { return mix_vowel(V_UH, V_U, t / dur); },
        [&](double t) { return dsp::adsr(t, 0.02, 0.1, 0.7, dur * 0.7, dur * 0.15); },
        [&](double t) { return 0.25 + 0.2 * t / dur; }, strain);
    if (strain > 0.2) dsp::drive(m, 1.5 + 3 * strain);
    return m;
}

// One breath: an inhale (brighter, rising) or an exhale (duller, falling).
Mono breath_one(Rng& rng, double dur, bool inhale, double level) {
    // These formants work together with the brightness passed last, which scales the upper two:
    // the inhale's second formant goes from 1600 to 1760 Hz, the exhale's from 1200 down to 960
    // Hz.
    const Vowel v = inhale ? Vowel{500, 1600, 2800} : Vowel{600, 1200, 2500};
    return breath(
        rng, dur, v,
        [&](double t) {
            // The inhale reads only the stretch from 0.1 to 0.6 of a bell, so it is still strong
            // when it breaks off. As that stretch does not begin at zero, the k * 4 ramp fades it
            // in over the first quarter.
            double k = t / dur;
            return level *
                   (inhale ? std::pow(dsp::bell(k * 0.5 + 0.1, 0, 1), 1.0) * std::min(1.0, k * 4)
                           : dsp::perc(t, dur * 0.15, dur * 0.35));
        },
        inhale ? 1.1 : 0.8);
}

Mono cough_one(Rng& rng, double f0) {
    double dur = 0.22;
    // Two layers of equal length: a sharp burst of breath, and under it a rough voiced part that
    // is itself 60 % noise and falls in pitch by 30 %.
    Mono m = breath(
        rng, dur, V_A, [](double t) { return dsp::perc(t, 0.004, 0.06); }, 1.2);
    Mono v = voice(
        rng, dur, [&](double t) { return f0 * (1 - 0.3 * t / dur); }, [](double) { return V_A; },
        [](double t) { return dsp::perc(t, 0.01, 0.05); }, [](double) { return 0.6; }, 0.5);
    dsp::mix(m, v, 0, 0.8);
    return m;
}

}  // namespace

void add_voice(SoundTable& t) {
    t.add("voice/grunt_light",
          [](Rng& r, int) { return Sound(grunt(r, r.range(115, 140), r.range(0.22, 0.3), 0.05)); })
        .n(3)
        .in("voice")
        .spread(0.04);
    t.add("voice/grunt_heavy",
          [](Rng& r, int) {
              Mono m = grunt(r, r.range(95, 115), r.range(0.45, 0.6), 0.35);
              return Sound(m);
          })
        .n(3)
        .in("voice")
        .spread(0.04);
    t.add("voice/hurt",
          [](Rng& r, int) {
              double dur = r.range(0.35, 0.45), f0 = r.range(170, 210);
              // The pitch leaps 20 % and is back after 0.1 s, where the min holds the sine at
              // zero; over it lies a steady fall of 35 %. With f0 200 and dur 0.4 it reaches about
              // 230 Hz at 0.05 s and ends at 130 Hz.
              Mono m = voice(
                  r, dur,
                  [&](double x) {
                      return f0 * (1 + 0.2 * std::sin(dsp::PI * std::min(1.0, x / 0.1))) *
                             (1 - 0.35 * x / dur);
                  },
                  [&](double x) { return mix_vowel(V_A, V_U, x / dur); },
                  [&](double x) { return dsp::adsr(x, 0.015, 0.08, 0.7, dur * 0.6, dur * 0.2); },
                  [](double) { return 0.2; }, 0.2);
              dsp::drive(m, 1.6);
              return Sound(m);
          })
        .n(3)
        .in("voice");
    t.add("voice/exhale",
          [](Rng& r, int) { return Sound(breath_one(r, r.range(0.7, 0.9), false, 1.0)); })
        .n(2)
        .in("voice");
    t.add("voice/breath_calm",
          [](Rng& r, int) {
              Mono m = breath_one(r, 0.9, true, 0.5);
              // The inhale ends at 0.9 s, so this offset leaves a pause of 0.1 s; the running
              // breath below leaves only 0.02 s.
              dsp::mix(m, breath_one(r, 1.1, false, 0.6), 1.0);
              return Sound(m);
          })
        .n(2)
        .in("voice");
    t.add("voice/breath_run",
          [](Rng& r, int) {
              Mono m = breath_one(r, 0.28, true, 0.9);
              dsp::mix(m, breath_one(r, 0.35, false, 1.0), 0.3);
              return Sound(m);
          })
        .n(3)
        .in("voice");
    t.add("voice/breath_gasp",
          [](Rng& r, int) {
              Mono m = breath_one(r, 0.3, true, 1.0);
              // A thin, rising voice over the same 0.3 s as the inhale, three quarters of it
              // breath, so the gasp has a pitch without sounding sung.
              Mono v = voice(
                  r, 0.3, [](double x) { return 280 + 80 * x; }, [](double) { return V_A; },
                  [](double x) { return dsp::bell(x, 0.02, 0.3); }, [](double) { return 0.75; });
              dsp::mix(m, v, 0, 0.6);
              dsp::mix(m, breath_one(r, 0.35, false, 0.9), 0.32);
              return Sound(m);
          })
        .n(3)
        .in("voice");
    t.add("voice/cough",
          [](Rng& r, int) {
              Mono m = cough_one(r, r.range(140, 170));
              // The offsets keep the coughs apart: each lasts 0.22 s, so the second ends by 0.54 s
              // at the latest and the third starts at 0.55 s or later. Each is drawn from a lower
              // pitch range and mixed in more quietly than the one before.
              dsp::mix(m, cough_one(r, r.range(130, 160)), r.range(0.25, 0.32), 0.8);
              if (r.chance(0.6))
                  dsp::mix(m, cough_one(r, r.range(120, 150)), r.range(0.55, 0.62), 0.6);
              return Sound(m);
          })
        .n(2)
        .in("voice");
    t.add("voice/hiccup",
          [](Rng& r, int) {
              double dur = 0.12;
              Mono m = voice(
                  r, dur, [](double x) { return 260 + 300 * x; }, [](double) { return V_I; },
                  [](double x) { return dsp::perc(x, 0.002, 0.03); }, [](double) { return 0.3; });
              dsp::mix(m, tick(r, 1200, 0.002), 0, 0.5);  // the glottis snapping shut
              return Sound(m);
          })
        .n(2)
        .in("voice");
    t.add("voice/burp",
          [](Rng& r, int) {
              double dur = r.range(0.45, 0.65);
              // The 28 Hz flutter swings the level between 0.2 and 1.0 of its envelope, which
              // makes the rattle; the pitch itself only sways slowly between 65 and 95 Hz.
              Mono m = voice(
                  r, dur, [](double x) { return 80 + 15 * std::sin(dsp::TAU * 3 * x); },
                  [&](double x) { return mix_vowel(V_O, V_A, x / dur); },
                  [&](double x) {
                      return dsp::adsr(x, 0.02, 0.1, 0.8, dur * 0.7, 0.06) *
                             (0.6 + 0.4 * std::sin(dsp::TAU * 28 * x));
                  },
                  [](double) { return 0.15; }, 0.6);
              return Sound(m);
          })
        .n(2)
        .in("voice");
    t.add("voice/gulp",
          [](Rng& r, int) {
              // The throat closing over a swallow: a quick falling resonance and a click.
              Mono m = dsp::white(r, 0.2);
              // The resonance falls from 830 Hz towards 180 Hz and passes about 470 Hz after 0.1
              // s; the high Q lets the noise be heard as a pitch.
              dsp::sweep_bandpass(
                  m, [](double x) { return 650 * std::exp(-x * 8) + 180; }, 8);
              dsp::shape(m, [](double x) { return dsp::perc(x, 0.005, 0.04); });
              dsp::mix(m, tick(r, 1500, 0.002), 0.01, 0.15);
              dsp::mix(m, thump(220, 120, 0.03, 0.1, 0.02), 0, 0.4);
              return Sound(m);
          })
        .n(3)
        .in("voice");
    t.add("vo/babble_angry",
          [](Rng& r, int) {
              // Unintelligible angry shouting: syllables of random vowels on a high, jagged pitch.
              const Vowel vowels[] = {V_A, V_E, V_O, V_UH, V_I};
              Mono out = dsp::silence(1.8);
              double at = 0;
              // The last syllable starts before 1.5 s and lasts at most 0.2 s, so the speech fits
              // the 1.8 s bed.
              while (at < 1.5) {
                  double d = r.range(0.1, 0.2), f0 = r.range(180, 240);
                  // The index range has to match the size of `vowels`. Both draws may pick the
                  // same vowel, which then simply holds.
                  Vowel a = vowels[r.range_int(0, 4)], b = vowels[r.range_int(0, 4)];
                  Mono s = voice(
                      r, d, [&](double x) { return f0 * (1 + 0.2 * std::sin(dsp::PI * x / d)); },
                      [&](double x) { return mix_vowel(a, b, x / d); },
                      [&](double x) { return dsp::bell(x, -0.01, d); }, [](double) { return 0.2; },
                      0.25);
                  dsp::mix(out, s, at, r.range(0.7, 1.0));
                  // The syllables run on without a gap three times out of four; otherwise a short
                  // pause breaks the flow as between words.
                  at += d + (r.chance(0.25) ? r.range(0.08, 0.15) : 0.0);
              }
              // The drive works on the finished line and comes before the room, so the reverb tail
              // is not distorted with it.
              dsp::drive(out, 2.0);
              return Sound(room(out, 0.35, 0.1, 0.3));
          })
        .n(2)
        .in("voice")
        .reference(3.0);
}

}  // namespace soundgen
