// The music's sampled instruments (one sample per key), drums, the vinyl crackle, the ending
// stings and the song of the truck radio.
#include <map>

#include "synth.h"

namespace soundgen {

namespace {

double midi_hz(double m) {
    return 440.0 * std::pow(2.0, (m - 69.0) / 12.0);
}

// Renders a signal made only of components periodic over L: two periods are made and the
// second kept, so that filters have settled and the loop joins without a seam.
template <class F>
Mono periodic(double L, F make) {
    Mono m = make(2 * L);
    size_t n = dsp::samples(L);
    m.resize(std::max(m.size(), 2 * n), 0.0f);
    return Mono(m.begin() + long(n), m.begin() + long(2 * n));
}

// ---- instruments (one note of MIDI key m)

Mono piano(Rng& rng, double m) {
    double f = midi_hz(m), dur = m < 50 ? 3.5 : 2.8, B = 0.00035;
    double t0 = std::clamp(2.8 * std::pow(261.6 / f, 0.45), 0.6, 5.0);
    std::vector<dsp::Mode> modes;
    for (int n = 1; n <= 18; ++n) {
        double fn = n * f * std::sqrt(1 + B * n * n);
        double a =
            std::pow(double(n), -1.05) * (n == 1 ? 0.8 : 1.0) * std::exp(-double(n) * f / 9000.0);
        double tau = t0 / (1.0 + 0.35 * n);
        modes.push_back({fn, a * 0.6, tau});
        modes.push_back({fn * 1.0007, a * 0.4, tau * 0.5});  // the second string of the unison
        modes.push_back({fn, a * 0.5, tau * 0.08});          // the fast first stage of decay
    }
    Mono out = dsp::modal(modes, dur, rng);
    dsp::mix(out, burst(rng, 0.03, 0.0005, 0.006, 2500), 0, 0.08);  // the hammer
    dsp::shape(out, [](double t) { return std::min(1.0, t / 0.002); });
    return out;
}

Mono epiano(Rng&, double m) {
    // Two-operator FM with a decaying index (the tine's bark), and a quiet bell partial.
    double f = midi_hz(m), dur = 2.6;
    Mono out(dsp::samples(dur));
    double pc = 0, pm = 0, pb = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / dsp::RATE;
        double index = 1.6 * std::exp(-t / 0.25) + 0.25;
        double v = std::sin(dsp::TAU * pc + index * std::sin(dsp::TAU * pm));
        v += 0.12 * std::sin(dsp::TAU * pb) * std::exp(-t / 0.08);
        out[i] = float(v * dsp::perc(t, 0.002, 1.1));
        pc += f / dsp::RATE, pm += f / dsp::RATE, pb += f * 7.1 / dsp::RATE;
        pc -= std::floor(pc), pm -= std::floor(pm), pb -= std::floor(pb);
    }
    return out;
}

Mono pad(Rng& rng, double m) {
    const double L = 4.0;
    double f = midi_hz(m);
    return periodic(L, [&](double d) {
        Mono out;
        for (double det : {1.0, 1.0035, 0.9965, 2.002}) {
            double fr = dsp::periodic_hz(f * det, L);
            dsp::mix(out,
                     dsp::saw(
                         d, [fr](double) { return fr; }, rng.uniform()),
                     0, det > 1.5 ? 0.2 : 0.4);
        }
        dsp::lowpass2(out, std::min(1800.0, f * 6));
        return out;
    });
}

Mono strings(Rng& rng, double m) {
    const double L = 4.0;
    double f = midi_hz(m);
    return periodic(L, [&](double d) {
        Mono out;
        const double dets[] = {1.0, 1.003, 0.997, 1.006, 0.994};
        const double vib_rates[] = {5.0, 5.25, 4.75, 5.5, 4.5};  // whole cycles over the loop
        for (int k = 0; k < 5; ++k) {
            double fr = dsp::periodic_hz(f * dets[k], L), vr = vib_rates[k], ph = rng.uniform();
            dsp::mix(
                out,
                dsp::saw(
                    d,
                    [=](double t) { return fr * (1 + 0.004 * std::sin(dsp::TAU * (vr * t + ph))); },
                    rng.uniform()),
                0, 0.3);
        }
        dsp::lowpass2(out, std::min(3500.0, f * 10));
        dsp::filter(out, dsp::Biquad::peak(450, 1.0, 4));
        dsp::filter(out, dsp::Biquad::peak(2500, 1.2, 3));
        return out;
    });
}

Mono accordion(Rng& rng, double m) {
    const double L = 4.0;
    double f = midi_hz(m);
    return periodic(L, [&](double d) {
        Mono out;
        // Two reeds tuned apart for the wet musette beating, and one an octave down.
        for (double det : {1.0, 1.006, 0.5}) {
            double fr = dsp::periodic_hz(f * det, L);
            dsp::mix(out,
                     dsp::pulse(
                         d, [fr](double) { return fr; }, 0.3, rng.uniform()),
                     0, det < 1 ? 0.25 : 0.4);
        }
        dsp::filter(out, dsp::Biquad::peak(1200, 1.0, 5));
        dsp::lowpass(out, 4500);
        return out;
    });
}

Mono brass(Rng&, double m) {
    double f = midi_hz(m), dur = 1.6;
    Mono out = dsp::saw(dur, [f](double t) { return f * (1 - 0.02 * std::exp(-t / 0.03)); });
    dsp::mix(out, dsp::saw(dur, [f](double) { return f * 1.003; }), 0, 0.6);
    dsp::sweep_lowpass(
        out,
        [f](double t) {
            return f * (1.5 + 5.0 * std::min(1.0, t / 0.05) - 1.5 * std::min(1.0, t / 0.3));
        },
        1.2);
    dsp::shape(out, [dur](double t) { return dsp::adsr(t, 0.025, 0.2, 0.8, dur - 0.15, 0.05); });
    return out;
}

Mono bass(Rng& rng, double m) {
    double f = midi_hz(m), dur = 1.8;
    Mono out = dsp::pluck(rng, f, dur, 0.9975, 0.35);
    Mono fund = dsp::osc(
        dur, [f](double) { return f; }, dsp::sine_wave);
    dsp::shape(fund, [](double t) { return dsp::perc(t, 0.004, 0.6); });
    dsp::mix(out, fund, 0, 0.6);
    dsp::lowpass(out, 1600);
    return out;
}

Mono guitar(Rng& rng, double m) {
    double f = midi_hz(m), dur = 2.2;
    Mono out = dsp::pluck(rng, f, dur, 0.9965, 0.6);
    dsp::filter(out, dsp::Biquad::peak(110, 1.5, 5));  // the body's air and top
    dsp::filter(out, dsp::Biquad::peak(220, 1.5, 3));
    dsp::filter(out, dsp::Biquad::peak(2500, 1.0, -4));
    return out;
}

Mono dist(Rng& rng, double m) {
    double f = midi_hz(m), dur = 1.6;
    Mono out;
    for (double ratio : {1.0, 1.4983, 2.0})
        dsp::mix(out, dsp::pluck(rng, f * ratio, dur, 0.998, 0.7), 0, 0.5);
    dsp::drive(out, 7.0);
    dsp::filter(out, dsp::Biquad::peak(900, 0.8, 5));
    dsp::lowpass2(out, 3800);
    dsp::fade_out(out, 0.08);  // a note held to the sample's end dies away, not cut
    return out;
}

// ---- drums

Mono kick(Rng& rng) {
    Mono m = thump(160, 48, 0.22, 0.6, 0.035);
    dsp::mix(m, tick(rng, 3000, 0.002), 0, 0.3);
    return m;
}

Mono snare(Rng& rng) {
    Mono m = thump(230, 180, 0.06, 0.35, 0.01);
    dsp::scale(m, 0.6);
    Mono wires = burst(rng, 0.35, 0.0005, 0.09, 9000, 1200);
    dsp::mix(m, wires, 0, 0.9);
    return m;
}

Mono metallic_noise(Rng&, double dur) {
    // Six detuned square waves, as a cymbal's dense inharmonic spectrum.
    Mono m;
    for (double f : {205.3, 304.4, 369.6, 522.7, 540.0, 800.0})
        dsp::mix(m,
                 dsp::pulse(
                     dur, [f](double) { return f * 1.7; }, 0.5),
                 0, 0.3);
    return m;
}

Mono hat(Rng& rng, double tau) {
    double dur = tau * 6 + 0.02;
    Mono m = metallic_noise(rng, dur);
    dsp::mix(m, dsp::white(rng, dur), 0, 0.5);
    dsp::highpass2(m, 7000);
    dsp::shape(m, [tau](double t) { return dsp::perc(t, 0.0005, tau); });
    return m;
}

// Notes rendered into a buffer: a simple arranger for the stings and the radio song. Each
// instrument and key is synthesised once per arrangement.
using InstFn = Mono (*)(Rng&, double);
struct NoteCache {
    std::map<std::pair<InstFn, double>, Mono> notes;
    const Mono& get(Rng& rng, InstFn inst, double midi) {
        auto it = notes.find({inst, midi});
        if (it == notes.end())
            it = notes.emplace(std::make_pair(inst, midi), inst(rng, midi)).first;
        return it->second;
    }
};

void note(Mono& out, Rng& rng, InstFn inst, double midi, double at, double len, double vel,
          double release = 0.15, NoteCache* cache = nullptr) {
    Mono n = cache ? cache->get(rng, inst, midi) : inst(rng, midi);
    size_t keep = std::min(n.size(), dsp::samples(len + release));
    n.resize(keep);
    size_t rel = std::min(keep, dsp::samples(release));
    for (size_t i = 0; i < rel; ++i) n[keep - 1 - i] = float(n[keep - 1 - i] * (double(i) / rel));
    dsp::mix(out, n, at, vel);
}

// A held note of a looping instrument: its loop repeated for `len`, with attack and release.
void held(Mono& out, Rng& rng, InstFn inst, double midi, double at, double len, double vel,
          double attack) {
    Mono loop = inst(rng, midi);
    Mono n(dsp::samples(len + 0.4));
    for (size_t i = 0; i < n.size(); ++i) n[i] = loop[i % loop.size()];
    dsp::shape(n, [=](double t) { return dsp::adsr(t, attack, 0.1, 1.0, len, 0.12); });
    dsp::mix(out, n, at, vel);
}

// Adds the part of a buffer past L back onto its start, so the music loops without a seam.
Mono fold_loop(const Mono& m, double L) {
    size_t n = dsp::samples(L);
    Mono out(n, 0.0f);
    for (size_t i = 0; i < m.size(); ++i) out[i % n] += m[i];
    return out;
}

Mono radio_song(Rng& rng) {
    const double bpm = 112, beat = 60 / bpm, bar = 4 * beat;
    const int bars = 8;
    const int roots[4] = {48, 43, 45, 41};  // C, G, Am, F
    const bool minor[4] = {false, false, true, false};
    Mono out = dsp::silence(bars * bar + 2.0);
    NoteCache cache;
    for (int b = 0; b < bars; ++b) {
        double t0 = b * bar;
        int r = roots[b % 4];
        int third = minor[b % 4] ? 3 : 4;
        for (int k = 0; k < 4; ++k) {
            double t = t0 + k * beat;
            // Drums: kick on 1 and 3, snare on 2 and 4, eighth hats.
            if (k % 2 == 0)
                dsp::mix(out, kick(rng), t, 0.8);
            else
                dsp::mix(out, snare(rng), t, 0.45);
            dsp::mix(out, hat(rng, 0.03), t, 0.18);
            dsp::mix(out, hat(rng, 0.03), t + beat / 2, 0.12);
            note(out, rng, bass, r - 12 + (k == 3 ? 7 : 0), t, beat * 0.9, 0.5, 0.05, &cache);
            // Off-beat electric piano chords.
            for (int iv : {12, 12 + third, 19})
                note(out, rng, epiano, r + iv, t + beat / 2, beat * 0.4, 0.12, 0.1, &cache);
        }
        // A simple hook on top, two bars repeating with a change on the second half.
        const int hook[8] = {76, 74, 72, 74, 76, 76, 79, 76};
        for (int k = 0; k < 4; ++k) {
            int idx = (b % 2) * 4 + k;
            int pitch = hook[idx] - (b >= 4 && k == 3 ? 2 : 0);
            note(out, rng, piano, pitch, t0 + k * beat, beat * 0.8, 0.22, 0.2, &cache);
        }
    }
    return fold_loop(out, bars * bar);
}

struct InstrumentKeys {
    const char* prefix;
    InstFn fn;
    std::vector<int> keys;
    bool looped;
    double rms_db;  // loops are levelled by RMS, struck notes by peak
    int reach;      // semitones the tracks raise the top key by (the others: at most 6)
};

const InstrumentKeys INSTRUMENTS[] = {
    {"inst/piano_", piano, {36, 48, 60, 72, 84}, false, 0, 6},
    {"inst/epiano_", epiano, {48, 60, 72}, false, 0, 16},
    {"inst/pad_", pad, {48, 60, 72}, true, -16, 6},
    {"inst/strings_", strings, {48, 60, 72}, true, -16, 6},
    {"inst/accordion_", accordion, {60, 72}, true, -15, 9},
    {"inst/brass_", brass, {60, 72}, false, 0, 12},
    {"inst/bass_", bass, {36, 48}, false, 0, 6},
    {"inst/guitar_", guitar, {48, 60}, false, 0, 6},
    {"inst/dist_", dist, {40, 52}, false, 0, 6},
};

// The game mixes at 48 kHz: a sample played `semitones` up must hold nothing above
// 24 kHz / rate, or it folds back as inharmonic tones. Two steep low-passes a little under
// that; a loop is filtered as three copies and the middle kept, so it still joins.
constexpr double MIX_RATE = 48000;

Mono band_limited(const Mono& m, int semitones, bool looped) {
    const double hz = 0.85 * MIX_RATE / 2 / std::pow(2.0, std::max(0, semitones) / 12.0);
    if (hz >= dsp::RATE * 0.45) return m;
    if (!looped) {
        Mono out = m;
        dsp::lowpass2(out, hz), dsp::lowpass2(out, hz);
        return out;
    }
    Mono three;
    for (int k = 0; k < 3; ++k) three.insert(three.end(), m.begin(), m.end());
    dsp::lowpass2(three, hz), dsp::lowpass2(three, hz);
    return Mono(three.begin() + long(m.size()), three.begin() + long(2 * m.size()));
}

}  // namespace

void add_music(SoundTable& t) {
    for (const InstrumentKeys& ik : INSTRUMENTS) {
        for (int key : ik.keys) {
            const int up = key == ik.keys.back() ? std::max(6, ik.reach) : 6;
            SoundDef& d = t.add(ik.prefix + std::to_string(key),
                                [fn = ik.fn, key, up, loop = ik.looped](Rng& r, int) {
                                    return Sound(band_limited(fn(r, key), up, loop));
                                });
            d.in("music").peak_level(-3);
            if (ik.looped) d.looped().rms_level(ik.rms_db);
        }
    }
    t.add("inst/kick", [](Rng& r, int) { return Sound(kick(r)); }).in("music");
    t.add("inst/snare", [](Rng& r, int) { return Sound(snare(r)); }).in("music").peak_level(-3);
    t.add(
         "inst/rim",
         [](Rng& r, int) {
             Mono m = dsp::modal({{1700, 1.0, 0.02}, {460, 0.6, 0.03}, {3300, 0.4, 0.01}}, 0.15, r);
             dsp::mix(m, tick(r, 5000, 0.002), 0, 0.6);
             return Sound(m);
         })
        .in("music")
        .peak_level(-4);
    t.add("inst/hat", [](Rng& r, int) { return Sound(hat(r, 0.035)); }).in("music").peak_level(-6);
    t.add("inst/hat_open", [](Rng& r, int) { return Sound(hat(r, 0.28)); })
        .in("music")
        .peak_level(-6);
    t.add("inst/crash",
          [](Rng& r, int) {
              Mono m = metallic_noise(r, 2.2);
              dsp::mix(m, dsp::white(r, 2.2), 0, 0.8);
              dsp::highpass(m, 3500);
              dsp::shape(m, [](double x) { return dsp::perc(x, 0.002, 0.7); });
              return Sound(m);
          })
        .in("music")
        .peak_level(-4);
    t.add("inst/shaker",
          [](Rng& r, int) {
              Mono m = dsp::white(r, 0.12);
              dsp::highpass2(m, 5000);
              dsp::shape(m, [](double x) { return dsp::perc(x, 0.018, 0.03); });
              return Sound(m);
          })
        .in("music")
        .peak_level(-6);
    t.add("inst/vinyl",
          [](Rng& r, int) {
              // Surface hiss, soft ticks and the odd loud pop of a worn record.
              Mono m = dsp::white(r, 6.5);
              dsp::bandpass(m, 3000, 0.5);
              dsp::scale(m, 0.05);
              dsp::mix(m, crackle(r, 6.5, 25, 1500, 6000), 0, 0.5);
              dsp::mix(m, crackle(r, 6.5, 1.0, 800, 2500), 0, 1.0);
              Mono rumble = dsp::brown(r, 6.5);
              dsp::lowpass(rumble, 60);
              dsp::mix(m, rumble, 0, 0.2);
              return Sound(dsp::make_loop(m, 0.5));
          })
        .in("music")
        .looped()
        .rms_level(-28);

    t.add("sting/perfect", [](Rng& r, int) {
         Mono m = dsp::silence(3.2);
         const int run[4] = {67, 72, 76, 79};
         for (int i = 0; i < 4; ++i) note(m, r, brass, run[i], 0.13 * i, i == 3 ? 1.2 : 0.12, 0.6);
         for (int p : {60, 64, 67, 72}) note(m, r, brass, p, 0.39, 1.2, 0.3);
         held(m, r, strings, 60, 0.39, 1.6, 0.3, 0.1);
         dsp::mix(m, hat(r, 0.7), 0.39, 0.3);  // a cymbal on the chord
         return Sound(room(m, 0.5, 0.2, 0.8));
     }).in("music");
    t.add("sting/fail", [](Rng&, int) {
         // Four falling notes, the last one long with a wobble.
         Mono m = dsp::silence(3.0);
         const int pitches[4] = {58, 57, 56, 55};
         for (int i = 0; i < 4; ++i) {
             double len = i == 3 ? 1.2 : 0.35;
             Mono n = dsp::saw(len + 0.1, [p = pitches[i], i](double x) {
                 return midi_hz(p) * (1 + (i == 3 ? 0.012 * std::sin(dsp::TAU * 5.5 * x) : 0.0) -
                                      0.02 * std::exp(-x / 0.04));
             });
             dsp::sweep_lowpass(
                 n,
                 [p = pitches[i]](double x) { return midi_hz(p) * (2 + 3 * dsp::bell(x, 0, 0.4)); },
                 1.5);
             dsp::shape(n, [len](double x) { return dsp::adsr(x, 0.03, 0.2, 0.8, len, 0.06); });
             dsp::mix(m, n, 0.42 * i, 0.6);
         }
         return Sound(room(m, 0.4, 0.15, 0.5));
     }).in("music");
    t.add("sting/arrive", [](Rng& r, int) {
         Mono m = dsp::silence(2.0);
         const int run[4] = {60, 64, 67, 72};
         for (int i = 0; i < 4; ++i)
             note(m, r, epiano, run[i], 0.1 * i, i == 3 ? 0.9 : 0.15, 0.5, 0.3);
         return Sound(room(m, 0.4, 0.15, 0.6));
     }).in("music");
    t.add("sting/good", [](Rng& r, int) {
         Mono m = dsp::silence(2.6);
         const int chord[4] = {60, 64, 67, 71};
         for (int i = 0; i < 4; ++i) note(m, r, epiano, chord[i], 0.07 * i, 1.4, 0.35, 0.4);
         note(m, r, piano, 76, 0.35, 0.3, 0.35);
         note(m, r, piano, 79, 0.6, 1.0, 0.35);
         return Sound(room(m, 0.45, 0.18, 0.7));
     }).in("music");
    t.add("sting/catastrophe", [](Rng& r, int) {
         Mono m = dsp::silence(3.2);
         for (int p : {36, 42, 45, 48, 51}) note(m, r, brass, p, 0.0, 1.4, 0.3, 0.5);
         held(m, r, strings, 48, 0.0, 2.0, 0.4, 0.02);
         held(m, r, strings, 54, 0.0, 2.0, 0.3, 0.02);
         // Timpani rolls under it.
         for (int i = 0; i < 12; ++i)
             dsp::mix(m, thump(95, 70, 0.3, 0.8, 0.02), 0.08 * i, 0.3 + 0.05 * i);
         return Sound(room(m, 0.6, 0.25, 1.0));
     }).in("music");
    t.add("music/radio_song", [](Rng& r, int) { return Sound(radio_song(r)); })
        .in("music")
        .looped()
        .rms_level(-18);
}

}  // namespace soundgen
