#pragma once
// Spectra of rendered or decoded sound, for tests that check what is heard.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace audio_test {

inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * std::numbers::pi / double(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Power summed over Hann-windowed frames of 4096, by bin (bin width rate / 4096).
inline std::vector<double> power_spectrum(const std::vector<float>& x, size_t hop_frames = 1) {
    constexpr size_t N = 4096;
    std::vector<double> p(N / 2, 0.0);
    for (size_t at = 0; at + N <= std::max(x.size(), N); at += N / 2 * hop_frames) {
        std::vector<std::complex<double>> a(N);
        for (size_t i = 0; i < N; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(N));
            a[i] = at + i < x.size() ? double(x[at + i]) * w : 0.0;
        }
        fft(a);
        for (size_t k = 0; k < N / 2; ++k) p[k] += std::norm(a[k]);
    }
    return p;
}

// dB of the power above `hz` against the whole.
inline double share_above_db(const std::vector<double>& p, double rate, double hz) {
    double all = 0, above = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        all += p[k];
        if (double(k) * rate / double(2 * p.size()) >= hz) above += p[k];
    }
    return 10 * std::log10(std::max(1e-30, above) / std::max(1e-30, all));
}

// dB of the power between lo and hi Hz against the whole.
inline double share_between_db(const std::vector<double>& p, double rate, double lo, double hi) {
    double all = 0, in = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        const double hz = double(k) * rate / double(2 * p.size());
        all += p[k];
        if (hz >= lo && hz < hi) in += p[k];
    }
    return 10 * std::log10(std::max(1e-30, in) / std::max(1e-30, all));
}

}  // namespace audio_test
