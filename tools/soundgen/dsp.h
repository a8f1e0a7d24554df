#pragma once
// A small offline DSP toolkit for synthesising the game's sounds: buffers, oscillators, noise,
// envelopes, biquad filters, modal resonances, a room reverb, normalisation, fades and seamless
// loops. Header-only so that tests can call it directly. Everything is deterministic: the only
// randomness comes from the engine::Rng passed in.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/core/random.h"

namespace soundgen::dsp {

constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;

using Mono = std::vector<float>;
using engine::Rng;

inline size_t samples(double seconds) {
    return static_cast<size_t>(std::max(0.0, seconds) * RATE + 0.5);
}
inline Mono silence(double seconds) {
    return Mono(samples(seconds), 0.0f);
}
inline double seconds_of(const Mono& m) {
    return double(m.size()) / RATE;
}

// Uniform in [-1, 1).
inline double bipolar(Rng& rng) {
    return rng.uniform() * 2.0 - 1.0;
}

// ---- Mixing

// Adds src into dst from offset (seconds), growing dst when needed.
inline void mix(Mono& dst, const Mono& src, double at = 0.0, double gain = 1.0) {
    size_t off = samples(at);
    if (dst.size() < off + src.size()) dst.resize(off + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[off + i] += float(src[i] * gain);
}

inline void scale(Mono& m, double g) {
    for (float& s : m) s = float(s * g);
}

// Multiplies by env(t), t in seconds from the start.
template <class F>
inline void shape(Mono& m, F env) {
    for (size_t i = 0; i < m.size(); ++i) m[i] = float(m[i] * env(double(i) / RATE));
}

// ---- Envelopes (functions of time in seconds)

// Linear attack then exponential decay with time constant tau.
inline double perc(double t, double attack, double tau) {
    if (t < 0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Attack, decay to sustain, hold until `release_at`, then exponential release.
inline double adsr(double t, double a, double d, double s, double release_at, double r) {
    if (t < 0) return 0.0;
    double v;
    if (t < a)
        v = t / a;
    else
        v = s + (1.0 - s) * std::exp(-(t - a) / std::max(1e-4, d));
    if (t > release_at) {
        double vr = (release_at < a)
                        ? release_at / a
                        : s + (1.0 - s) * std::exp(-(release_at - a) / std::max(1e-4, d));
        v = vr * std::exp(-(t - release_at) / std::max(1e-4, r));
    }
    return v;
}

// Smooth 0..1..0 window over [t0, t1] (raised cosine).
inline double bell(double t, double t0, double t1) {
    if (t <= t0 || t >= t1) return 0.0;
    double x = (t - t0) / (t1 - t0);
    return 0.5 - 0.5 * std::cos(TAU * x);
}

inline double lerp(double a, double b, double k) {
    return a + (b - a) * k;
}
inline double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}

// ---- Noise

inline Mono white(Rng& rng, double seconds) {
    Mono m(samples(seconds));
    for (float& s : m) s = float(bipolar(rng));
    return m;
}

// Pink-ish noise (Paul Kellet's economical filter), about unit peak.
inline Mono pink(Rng& rng, double seconds) {
    Mono m(samples(seconds));
    double b0 = 0, b1 = 0, b2 = 0;
    for (float& s : m) {
        double w = bipolar(rng);
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        s = float((b0 + b1 + b2 + w * 0.1848) * 0.25);
    }
    return m;
}

// Brown noise (leaky integrated white), about unit peak.
inline Mono brown(Rng& rng, double seconds) {
    Mono m(samples(seconds));
    double y = 0;
    for (float& s : m) {
        y = 0.997 * y + 0.06 * bipolar(rng);
        s = float(y * 0.9);
    }
    return m;
}

// Sparse random impulses (crackle): `rate` per second on average, amplitudes in [0.3, 1].
inline Mono dust(Rng& rng, double seconds, double rate) {
    Mono m(samples(seconds), 0.0f);
    double p = rate / RATE;
    for (float& s : m)
        if (rng.uniform() < p) s = float((rng.chance(0.5) ? 1 : -1) * rng.range(0.3, 1.0));
    return m;
}

// ---- Filters

// Biquad filter of the Audio EQ Cookbook (direct form I).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad f;
        f.b0 = b0 / a0, f.b1 = b1 / a0, f.b2 = b2 / a0, f.a1 = a1 / a0, f.a2 = a2 / a0;
        return f;
    }
    static double _w(double hz) { return TAU * std::clamp(hz, 5.0, RATE * 0.49) / RATE; }
    static Biquad lowpass(double hz, double q = 0.707) {
        double w = _w(hz), c = std::cos(w), al = std::sin(w) / (2 * q);
        return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }
    static Biquad highpass(double hz, double q = 0.707) {
        double w = _w(hz), c = std::cos(w), al = std::sin(w) / (2 * q);
        return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }
    // Band-pass with 0 dB peak gain.
    static Biquad bandpass(double hz, double q = 1.0) {
        double w = _w(hz), c = std::cos(w), al = std::sin(w) / (2 * q);
        return make(al, 0, -al, 1 + al, -2 * c, 1 - al);
    }
    static Biquad peak(double hz, double q, double gain_db) {
        double A = std::pow(10.0, gain_db / 40), w = _w(hz), c = std::cos(w),
               al = std::sin(w) / (2 * q);
        return make(1 + al * A, -2 * c, 1 - al * A, 1 + al / A, -2 * c, 1 - al / A);
    }
    // Changes the coefficients but keeps the history (for swept filters).
    void retune(const Biquad& o) { b0 = o.b0, b1 = o.b1, b2 = o.b2, a1 = o.a1, a2 = o.a2; }

    float operator()(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return float(y);
    }
};

inline void filter(Mono& m, Biquad f) {
    for (float& s : m) s = f(s);
}
inline void lowpass(Mono& m, double hz, double q = 0.707) {
    filter(m, Biquad::lowpass(hz, q));
}
inline void highpass(Mono& m, double hz, double q = 0.707) {
    filter(m, Biquad::highpass(hz, q));
}
inline void bandpass(Mono& m, double hz, double q = 1.0) {
    filter(m, Biquad::bandpass(hz, q));
}
// Two cascaded sections: a steeper slope.
inline void lowpass2(Mono& m, double hz) {
    lowpass(m, hz), lowpass(m, hz);
}
inline void highpass2(Mono& m, double hz) {
    highpass(m, hz), highpass(m, hz);
}

// Band-pass whose centre follows hz(t); retuned every 32 samples.
template <class F>
inline void sweep_bandpass(Mono& m, F hz, double q) {
    Biquad f = Biquad::bandpass(hz(0.0), q);
    for (size_t i = 0; i < m.size(); ++i) {
        if (i % 32 == 0) f.retune(Biquad::bandpass(hz(double(i) / RATE), q));
        m[i] = f(m[i]);
    }
}
template <class F>
inline void sweep_lowpass(Mono& m, F hz, double q = 0.707) {
    Biquad f = Biquad::lowpass(hz(0.0), q);
    for (size_t i = 0; i < m.size(); ++i) {
        if (i % 32 == 0) f.retune(Biquad::lowpass(hz(double(i) / RATE), q));
        m[i] = f(m[i]);
    }
}

// Soft saturation.
inline void drive(Mono& m, double amount) {
    double n = std::tanh(amount);
    for (float& s : m) s = float(std::tanh(s * amount) / n);
}

// ---- Oscillators and modal synthesis

// One damped partial of a struck body: amplitude, frequency, decay time constant.
struct Mode {
    double hz, amp, tau;
};

// Sum of exponentially decaying sinusoids (the impulse response of a modal body).
inline Mono modal(const std::vector<Mode>& modes, double seconds, Rng& rng) {
    Mono m(samples(seconds), 0.0f);
    for (const Mode& md : modes) {
        if (md.hz >= RATE * 0.48) continue;
        double ph = rng.uniform() * TAU, w = TAU * md.hz / RATE,
               k = std::exp(-1.0 / (md.tau * RATE));
        // Rotating phasor: cheap and exact for a fixed frequency.
        double c = std::cos(w), s = std::sin(w), re = std::cos(ph), im = std::sin(ph), a = md.amp;
        for (float& x : m) {
            x += float(a * im);
            double nr = re * c - im * s;
            im = re * s + im * c, re = nr;
            a *= k;
            if (a < 1e-6) break;
        }
    }
    return m;
}

// Modes from a base frequency and inharmonic ratios; the decay shortens for higher partials.
inline std::vector<Mode> modes_of(double base, const std::vector<double>& ratios, double tau,
                                  double amp_fall = 0.7, double tau_fall = 0.75,
                                  Rng* jitter = nullptr) {
    std::vector<Mode> out;
    double a = 1.0, t = tau;
    for (double r : ratios) {
        double j = jitter ? 1.0 + 0.02 * bipolar(*jitter) : 1.0;
        out.push_back({base * r * j, a, t});
        a *= amp_fall, t *= tau_fall;
    }
    return out;
}

// Excites a bank of resonant band-passes (ringing filters) with the input signal.
inline Mono resonate(const Mono& in, const std::vector<Mode>& modes) {
    Mono out(in.size(), 0.0f);
    for (const Mode& md : modes) {
        if (md.hz >= RATE * 0.48) continue;
        // Q from the decay time: bandwidth = 1 / (pi tau).
        double q = std::max(0.5, md.hz * PI * md.tau);
        Biquad f = Biquad::bandpass(md.hz, q);
        for (size_t i = 0; i < in.size(); ++i) out[i] += float(f(in[i]) * md.amp);
    }
    return out;
}

// Phase accumulator oscillator with a frequency function of time; wave(phase 0..1) gives the shape.
template <class F, class W>
inline Mono osc(double seconds, F hz, W wave, double phase0 = 0.0) {
    Mono m(samples(seconds));
    double ph = phase0;
    for (size_t i = 0; i < m.size(); ++i) {
        m[i] = float(wave(ph));
        ph += hz(double(i) / RATE) / RATE;
        ph -= std::floor(ph);
    }
    return m;
}
inline double sine_wave(double ph) {
    return std::sin(TAU * ph);
}
inline double tri_wave(double ph) {
    return 1.0 - 4.0 * std::abs(ph - 0.5);
}

// Band-limited sawtooth and pulse through PolyBLEP, for tonal sources.
inline double _blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
template <class F>
inline Mono saw(double seconds, F hz, double phase0 = 0.0) {
    Mono m(samples(seconds));
    double ph = phase0;
    for (size_t i = 0; i < m.size(); ++i) {
        double dt = hz(double(i) / RATE) / RATE;
        m[i] = float(2.0 * ph - 1.0 - _blep(ph, dt));
        ph += dt;
        ph -= std::floor(ph);
    }
    return m;
}
template <class F>
inline Mono pulse(double seconds, F hz, double width, double phase0 = 0.0) {
    Mono m(samples(seconds));
    double ph = phase0;
    for (size_t i = 0; i < m.size(); ++i) {
        double dt = hz(double(i) / RATE) / RATE;
        double v = (ph < width ? 1.0 : -1.0) + _blep(ph, dt);
        double p2 = ph - width + (ph < width ? 1.0 : 0.0);
        v -= _blep(p2, dt);
        m[i] = float(v);
        ph += dt;
        ph -= std::floor(ph);
    }
    return m;
}

// A frequency rounded to a whole number of cycles over `period` seconds, so that a tone made
// of such frequencies repeats exactly and loops without a seam.
inline double periodic_hz(double hz, double period) {
    return std::max(1.0, std::round(hz * period)) / period;
}

// Plucked string (Karplus-Strong): a noise burst circulating in a delay line of one period,
// averaged each pass. `decay` is the loss per period, `bright` 0..1 the pick's hardness.
inline Mono pluck(Rng& rng, double hz, double seconds, double decay = 0.996, double bright = 0.5) {
    Mono m(samples(seconds));
    // The two-point average delays by half a sample.
    size_t n = std::max<size_t>(2, size_t(std::lround(double(RATE) / hz - 0.5)));
    std::vector<double> line(n);
    for (double& v : line) v = bipolar(rng);
    for (int pass = 0; pass < int((1.0 - bright) * 5); ++pass)
        for (size_t i = 1; i < n; ++i) line[i] = 0.5 * (line[i] + line[i - 1]);
    double mean = 0;
    for (double v : line) mean += v / double(n);
    for (double& v : line) v -= mean;
    size_t idx = 0;
    double prev = line[n - 1];
    for (size_t i = 0; i < m.size(); ++i) {
        double cur = line[idx];
        m[i] = float(cur);
        line[idx] = decay * 0.5 * (cur + prev);
        prev = cur;
        idx = (idx + 1) % n;
    }
    return m;
}

// ---- Room reverb (Schroeder: parallel damped combs, then series all-passes)

struct ReverbParams {
    double size = 0.5;  // 0..1: comb lengths and feedback
    double damp = 0.4;  // 0..1: high-frequency loss in the tail
    double wet = 0.3;
    double predelay = 0.01;
    int seed_offset = 0;  // different comb lengths for a second channel
};

inline Mono reverb(const Mono& in, const ReverbParams& p, double tail_seconds = 0.0) {
    static const int COMBS[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int ALLS[4] = {556, 441, 341, 225};
    size_t pre = samples(p.predelay);
    Mono out(in.size() + samples(tail_seconds), 0.0f);
    double fb = 0.70 + 0.28 * clamp01(p.size);
    double scale_len = 0.6 + 0.8 * clamp01(p.size);
    Mono acc(out.size(), 0.0f);
    for (int c = 0; c < 8; ++c) {
        size_t len = size_t((COMBS[c] + p.seed_offset * 23) * scale_len);
        std::vector<double> buf(len, 0.0);
        double store = 0;
        size_t idx = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            double x = (i >= pre && i - pre < in.size()) ? in[i - pre] : 0.0;
            double y = buf[idx];
            store = y * (1 - p.damp) + store * p.damp;
            buf[idx] = x * 0.015 + store * fb;
            idx = (idx + 1) % len;
            acc[i] += float(y);
        }
    }
    for (int a = 0; a < 4; ++a) {
        size_t len = size_t(ALLS[a] + p.seed_offset * 13);
        std::vector<double> buf(len, 0.0);
        size_t idx = 0;
        for (float& s : acc) {
            double b = buf[idx];
            double y = -s + b;
            buf[idx] = s + b * 0.5;
            idx = (idx + 1) % len;
            s = float(y);
        }
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float((i < in.size() ? in[i] : 0.0) + acc[i] * p.wet);
    return out;
}

// ---- Levels, fades, loops

inline double peak(const Mono& m) {
    double p = 0;
    for (float s : m) p = std::max(p, double(std::abs(s)));
    return p;
}
inline double rms(const Mono& m) {
    if (m.empty()) return 0.0;
    double e = 0;
    for (float s : m) e += double(s) * s;
    return std::sqrt(e / double(m.size()));
}
inline double db_to_gain(double db) {
    return std::pow(10.0, db / 20.0);
}

inline void remove_dc(Mono& m) {
    // One-pole high-pass at about 15 Hz.
    double x1 = 0, y1 = 0, r = 1.0 - TAU * 15.0 / RATE;
    for (float& s : m) {
        double y = s - x1 + r * y1;
        x1 = s, y1 = y;
        s = float(y);
    }
}

inline void fade_in(Mono& m, double seconds) {
    size_t n = std::min(m.size(), samples(seconds));
    for (size_t i = 0; i < n; ++i) m[i] = float(m[i] * (double(i) / n));
}
inline void fade_out(Mono& m, double seconds) {
    size_t n = std::min(m.size(), samples(seconds));
    for (size_t i = 0; i < n; ++i)
        m[m.size() - 1 - i] = float(m[m.size() - 1 - i] * (double(i) / n));
}

// Drops the quiet end (below `floor_db` relative to the peak), keeping `keep` seconds after it.
inline void trim_tail(Mono& m, double floor_db = -60.0, double keep = 0.02) {
    double thr = peak(m) * db_to_gain(floor_db);
    size_t last = m.size();
    while (last > 0 && std::abs(m[last - 1]) < thr) --last;
    m.resize(std::min(m.size(), last + samples(keep)));
}

// Makes a buffer loop seamlessly: its last `xfade` seconds are cross-faded into its start, and
// the result is shorter by that much. Playing it end to end continues the original signal
// across the join. Equal-power suits noise; a signal that repeats exactly (tones whose period
// divides the loop) wants an equal-gain fade, which keeps its level flat.
inline Mono make_loop(const Mono& m, double xfade, bool equal_power = true) {
    size_t x = std::min(samples(xfade), m.size() / 2);
    size_t n = m.size() - x;
    Mono out(m.begin(), m.begin() + n);
    for (size_t i = 0; i < x; ++i) {
        double k = (double(i) + 0.5) / x;
        double a = equal_power ? std::sin(k * PI / 2) : k,
               b = equal_power ? std::cos(k * PI / 2) : 1.0 - k;
        out[i] = float(m[i] * a + m[n + i] * b);
    }
    return out;
}

// Energy share above `hz` (0..1), measured with a steep high-pass.
inline double energy_above(const Mono& m, double hz) {
    Mono h = m;
    highpass2(h, hz);
    double e = 0, eh = 0;
    for (size_t i = 0; i < m.size(); ++i) e += double(m[i]) * m[i], eh += double(h[i]) * h[i];
    return e > 0 ? eh / e : 0.0;
}

// Spectral centroid in Hz from zero-crossing-free band energies (octave bands 62.5 Hz..16 kHz).
inline double centroid(const Mono& m) {
    double num = 0, den = 0;
    for (double f = 62.5; f <= 16000; f *= 2) {
        Mono b = m;
        bandpass(b, f, 1.4);
        double e = rms(b);
        e *= e;
        num += f * e, den += e;
    }
    return den > 0 ? num / den : 0.0;
}

}  // namespace soundgen::dsp
