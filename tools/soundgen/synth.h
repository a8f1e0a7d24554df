#pragma once
// Building blocks shared by the sound families: struck bodies, noise bursts, thumps, glass
// clinks, a formant voice, stick-slip creaks, bells and stereo helpers.
#include <array>

#include "dsp.h"
#include "sound_table.h"

namespace soundgen {

using dsp::Mono;
using dsp::Rng;

// Filtered noise burst: linear attack, exponential decay; lp/hp 0 means no filter.
inline Mono burst(Rng& rng, double dur, double attack, double tau, double lp = 0, double hp = 0) {
    Mono m = dsp::white(rng, dur);
    if (lp > 0) dsp::lowpass2(m, lp);
    if (hp > 0) dsp::highpass2(m, hp);
    dsp::shape(m, [&](double t) { return dsp::perc(t, attack, tau); });
    return m;
}

// A short band-passed tick (contact transient).
inline Mono tick(Rng& rng, double hz, double tau, double q = 1.2) {
    Mono m = dsp::white(rng, tau * 8 + 0.002);
    dsp::bandpass(m, hz, q);
    dsp::shape(m, [&](double t) { return dsp::perc(t, 0.0004, tau); });
    return m;
}

// A struck body: inharmonic modes on a base frequency plus a contact click.
inline Mono knock(Rng& rng, double base, const std::vector<double>& ratios, double tau, double dur,
                  double click = 0.3, double click_hz = 2500, double amp_fall = 0.65) {
    Mono m = dsp::modal(dsp::modes_of(base, ratios, tau, amp_fall, 0.75, &rng), dur, rng);
    // Soften the onset by a fraction of a millisecond: real contacts are not instant.
    dsp::shape(m, [](double t) { return std::min(1.0, t / 0.0006); });
    dsp::mix(m, tick(rng, click_hz, 0.004), 0, click);
    return m;
}

// Low body thump: a sine whose pitch falls from f0 to f1, with a decaying level.
inline Mono thump(double f0, double f1, double tau, double dur, double drop = 0.04) {
    Mono m = dsp::osc(
        dur, [&](double t) { return f1 + (f0 - f1) * std::exp(-t / drop); }, dsp::sine_wave);
    dsp::shape(m, [&](double t) { return dsp::perc(t, 0.002, tau); });
    return m;
}

// One glass clink: a few high, slightly inharmonic partials.
inline Mono clink(Rng& rng, double hz, double tau, double dur) {
    Mono m = dsp::modal({{hz, 1.0, tau},
                         {hz * 1.59, 0.6, tau * 0.8},
                         {hz * 2.37, 0.4, tau * 0.6},
                         {hz * 3.11, 0.25, tau * 0.5}},
                        dur, rng);
    dsp::mix(m, tick(rng, 7000, 0.0015), 0, 0.3);
    return m;
}

// Scattered tinkles: `count` clinks over `spread` seconds, thinning out exponentially.
inline Mono tinkles(Rng& rng, int count, double spread, double fmin, double fmax,
                    double tau = 0.05) {
    Mono out = dsp::silence(spread + 0.4);
    for (int i = 0; i < count; ++i) {
        double at = -std::log(1.0 - rng.uniform() * 0.95) * spread / 3.0;
        double f = fmin * std::pow(fmax / fmin, rng.uniform());
        dsp::mix(out, clink(rng, f, tau * rng.range(0.6, 1.4), 0.3), std::min(at, spread),
                 rng.range(0.15, 0.6));
    }
    return out;
}

// Scattered knocks of a material (debris): the recipe makes one piece.
template <class F>
inline Mono scatter(Rng& rng, int count, double spread, F piece) {
    Mono out = dsp::silence(spread + 0.5);
    for (int i = 0; i < count; ++i) {
        double at = -std::log(1.0 - rng.uniform() * 0.95) * spread / 3.0;
        dsp::mix(out, piece(rng), std::min(at, spread), rng.range(0.2, 1.0));
    }
    return out;
}

// Crackle: random pops of varying size and colour, `rate` per second.
inline Mono crackle(Rng& rng, double dur, double rate, double lo, double hi) {
    Mono out(dsp::samples(dur), 0.0f);
    double t = rng.uniform() / rate;
    while (t < dur) {
        double f = lo * std::pow(hi / lo, rng.uniform());
        Mono pop = tick(rng, f, rng.range(0.0008, 0.004), 1.0);
        dsp::mix(out, pop, t, std::pow(rng.uniform(), 2.0));
        t += -std::log(1.0 - rng.uniform() * 0.999) / rate;
    }
    out.resize(dsp::samples(dur));
    return out;
}

// Bubbles: short rising sine blips, `rate` per second.
inline Mono bubbles(Rng& rng, double dur, double rate, double fmin, double fmax) {
    Mono out = dsp::silence(dur);
    double t = 0;
    while (t < dur) {
        double f0 = fmin * std::pow(fmax / fmin, rng.uniform()), tau = 0.004 + 2.0 / f0;
        Mono b = dsp::osc(
            tau * 5, [f0, tau](double x) { return f0 * (1 + 0.8 * x / tau); }, dsp::sine_wave);
        dsp::shape(b, [tau](double x) { return dsp::perc(x, 0.0005, tau); });
        dsp::mix(out, b, t, rng.range(0.2, 1.0));
        t += -std::log(1.0 - rng.uniform() * 0.999) / rate;
    }
    out.resize(dsp::samples(dur));
    return out;
}

// ---- Voice

// Formant frequencies and bandwidth-ish Q of a vowel: F1, F2, F3.
struct Vowel {
    double f1, f2, f3;
};
constexpr Vowel V_A{800, 1200, 2600};
constexpr Vowel V_E{480, 1800, 2600};
constexpr Vowel V_I{300, 2200, 3000};
constexpr Vowel V_O{500, 850, 2500};
constexpr Vowel V_U{350, 700, 2400};
constexpr Vowel V_UH{620, 1150, 2500};  // the neutral vowel of grunts

inline Vowel mix_vowel(const Vowel& a, const Vowel& b, double k) {
    return {dsp::lerp(a.f1, b.f1, k), dsp::lerp(a.f2, b.f2, k), dsp::lerp(a.f3, b.f3, k)};
}

// Voice-like sound: a glottal buzz (band-limited saw, softened) at f0(t) with jitter, plus
// breath noise of share breath(t), through three formant band-passes that follow vowel(t);
// amp(t) is the level.
template <class F0, class VW, class AMP, class BR>
inline Mono voice(Rng& rng, double dur, F0 f0, VW vowel, AMP amp, BR breath, double rough = 0.0) {
    size_t n = dsp::samples(dur);
    double jitter = 0, ph = 0, shimmer = 1;
    Mono src(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / dsp::RATE;
        if (i % 220 == 0)
            jitter = 0.015 * dsp::bipolar(rng), shimmer = 1.0 + rough * dsp::bipolar(rng);
        double hz = f0(t) * (1 + jitter);
        double dt = hz / dsp::RATE;
        double s = 2 * ph - 1 - dsp::_blep(ph, dt);
        ph += dt;
        if (ph >= 1) ph -= 1;
        double b = breath(t);
        src[i] = float((s * (1 - b) * shimmer + dsp::bipolar(rng) * b * 1.4) * amp(t));
    }
    dsp::lowpass(src, 3500);
    Mono out(n, 0.0f);
    dsp::Biquad f[3];
    const double gains[3] = {1.0, 0.7, 0.35};
    const double qs[3] = {6, 9, 12};
    for (size_t i = 0; i < n; ++i) {
        if (i % 64 == 0) {
            Vowel v = vowel(double(i) / dsp::RATE);
            const double fr[3] = {v.f1, v.f2, v.f3};
            for (int k = 0; k < 3; ++k) f[k].retune(dsp::Biquad::bandpass(fr[k], qs[k]));
        }
        double y = 0;
        for (int k = 0; k < 3; ++k) y += f[k](src[i]) * gains[k];
        out[i] = float(y);
    }
    return out;
}

// Breath: shaped noise through the formants of a vowel (h-sounds).
template <class AMP>
inline Mono breath(Rng& rng, double dur, const Vowel& v, AMP amp, double bright = 1.0) {
    Mono m = dsp::pink(rng, dur);
    Mono out(m.size(), 0.0f);
    Mono a = m, b = m, c = m;
    dsp::bandpass(a, v.f1, 2.5), dsp::bandpass(b, v.f2 * bright, 3),
        dsp::bandpass(c, v.f3 * bright, 3);
    Mono h = m;
    dsp::highpass(h, 3000);
    for (size_t i = 0; i < m.size(); ++i)
        out[i] = float((a[i] * 0.8 + b[i] + c[i] * 0.6 + h[i] * 0.25 * bright) *
                       amp(double(i) / dsp::RATE));
    return out;
}

// ---- Friction and bells

// Stick-slip creak: an impulse train whose rate follows rate(t) (with jitter), exciting a few
// resonances; amp(t) is the level.
template <class RATEF, class AMP>
inline Mono creak(Rng& rng, double dur, RATEF rate, AMP amp, const std::vector<dsp::Mode>& body) {
    Mono ex(dsp::samples(dur), 0.0f);
    double next = 0;
    while (next < dur) {
        size_t i = dsp::samples(next);
        if (i < ex.size()) ex[i] = float(amp(next) * dsp::lerp(0.6, 1.0, rng.uniform()));
        next += (1.0 / std::max(5.0, rate(next))) * (1.0 + 0.15 * dsp::bipolar(rng));
    }
    Mono out = dsp::resonate(ex, body);
    // A little of the raw rasp, kept below the panel's resonances.
    dsp::lowpass2(ex, 1500);
    dsp::mix(out, ex, 0, 0.3);
    return out;
}

// A bell or chime: strike partials (hum, prime, tierce, quint, nominal and up).
inline Mono bell(Rng& rng, double hz, double tau, double dur, double bright = 1.0) {
    std::vector<dsp::Mode> modes = {
        {hz * 0.5, 0.35, tau * 1.3},           {hz, 1.0, tau},
        {hz * 1.19, 0.45 * bright, tau * 0.7}, {hz * 1.5, 0.3 * bright, tau * 0.6},
        {hz * 2.0, 0.45 * bright, tau * 0.5},  {hz * 2.52, 0.2 * bright, tau * 0.35},
        {hz * 3.01, 0.12 * bright, tau * 0.25}};
    Mono m = dsp::modal(modes, dur, rng);
    dsp::shape(m, [](double t) { return std::min(1.0, t / 0.001); });
    return m;
}

// Additive tone: harmonics with amplitudes 1/k^tilt up to `count`.
inline Mono harmonics(double dur, double hz, int count, double tilt, double phase_seed = 0.0) {
    Mono m(dsp::samples(dur), 0.0f);
    for (int k = 1; k <= count; ++k) {
        if (hz * k > dsp::RATE * 0.45) break;
        double a = 1.0 / std::pow(k, tilt), w = dsp::TAU * hz * k / dsp::RATE, ph = phase_seed * k;
        for (size_t i = 0; i < m.size(); ++i) m[i] += float(a * std::sin(w * double(i) + ph));
    }
    return m;
}

// ---- Stereo

// A decorrelated stereo pair from two independently generated channels of the same recipe.
template <class F>
inline Sound stereo_of(Rng& rng, F channel) {
    Mono l = channel(rng);
    Mono r = channel(rng);
    size_t n = std::min(l.size(), r.size());
    l.resize(n), r.resize(n);
    return Sound(std::move(l), std::move(r));
}

// Places a mono event in a stereo bed with a pan -1..1 (equal power).
inline void mix_pan(Sound& s, const Mono& m, double at, double gain, double pan) {
    double a = (pan + 1) * dsp::PI / 4;
    dsp::mix(s.left, m, at, gain * std::cos(a));
    dsp::mix(s.right, m, at, gain * std::sin(a));
}

// Mono room reverb with a fixed tail.
inline Mono room(const Mono& m, double size, double wet, double tail = 0.4, double damp = 0.4) {
    return dsp::reverb(m, {.size = size, .damp = damp, .wet = wet, .predelay = 0.008}, tail);
}

}  // namespace soundgen
