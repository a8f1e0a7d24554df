// The engine's sound rendered offline from the generated loops: an engine-speed sweep
// 650 -> 4700 -> 650 rpm, on load and off load, through the truck systems' crossfade and the
// mixer, checked for gaps, clicks and steps in level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>

#include "engine/audio/mixer.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "game/audio/audio.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/truck_sound_sink.h"
#include "game/prologue/truck_systems.h"

namespace {

struct Sweep {
    std::vector<float> mono;  // left + right / 2
    int rate = 48000;
};

// 9 s up and 9 s down, rpm following a smooth ramp, the truck standing (no road or wind).
Sweep render(bool on_load, bool steady = false) {
    engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path() / "valmora_sweep");
    engine::Rng rng(5);
    engine::audio::Mixer mixer;
    game::Audio audio(files, rng, mixer);
    game::DriveModel truck;
    truck.st.active = true;
    game::TruckSoundSink sink(audio);
    game::TruckSystems sys(truck, sink, rng);
    sys.begin();
    sys.fuel = 1.0f;
    Sweep out;
    out.rate = mixer.sample_rate();
    const double h = 1.0 / 60.0, half = 9.0;
    const int block = out.rate / 60;
    std::vector<float> buf(size_t(block) * 2);
    game::SystemsInput in;
    in.throttle = on_load;
    for (double t = 0; t < 2 * half + 1.0; t += h) {
        const double u = std::clamp(t < half ? t / half : (2 * half - t) / half, 0.0, 1.0);
        truck.st.rpm =
            steady ? 800.0f : float(650 + (4700 - 650) * (0.5 - 0.5 * std::cos(u * 3.14159265)));
        sys.update(h, in);
        audio.update(0.0);
        mixer.render(buf);
        for (int i = 0; i < block; ++i) out.mono.push_back(0.5f * (buf[2 * i] + buf[2 * i + 1]));
    }
    return out;
}

struct Figures {
    double median_db = 0, min_db = 0, worst_step_db = 0, worst_click = 0, peak = 0;
};

// Levels in 50 ms windows after the first half second, where the loops fade in (an idling
// six fires every 31 ms: shorter windows see its pulses as gaps); a step is the change between
// neighbouring 250 ms means; a click a one-sample jump of the signal's second difference
// against its spread over 10 ms, which the firings' own pulses set a floor for.
Figures analyse(const Sweep& s) {
    Figures f;
    const size_t w = size_t(s.rate / 20), skip = size_t(s.rate / 2);
    std::vector<double> db;
    for (size_t i = skip; i + w <= s.mono.size(); i += w) {
        double e = 0;
        for (size_t k = i; k < i + w; ++k) e += double(s.mono[k]) * s.mono[k];
        db.push_back(10 * std::log10(std::max(1e-12, e / double(w))));
    }
    std::vector<double> sorted = db;
    std::sort(sorted.begin(), sorted.end());
    f.median_db = sorted[sorted.size() / 2];
    f.min_db = sorted.front();
    if (std::getenv("SWEEP_TRACE"))
        for (size_t i = 0; i < db.size(); ++i)
            if (db[i] < f.median_db - 8)
                std::printf("low %.2f s %.1f dB\n", 0.5 + double(i) * 0.05, db[i]);
    for (size_t i = 0; i + 10 <= db.size(); i += 5) {
        const double a = std::accumulate(db.begin() + long(i), db.begin() + long(i + 5), 0.0) / 5;
        const double b =
            std::accumulate(db.begin() + long(i + 5), db.begin() + long(i + 10), 0.0) / 5;
        if (std::getenv("SWEEP_TRACE") && std::abs(b - a) > 2.5)
            std::printf("step at %.2f s: %.1f -> %.1f dB\n", 0.5 + double(i) * 0.05, a, b);
        f.worst_step_db = std::max(f.worst_step_db, std::abs(b - a));
    }
    const size_t lw = size_t(s.rate / 100);
    std::vector<double> d2(s.mono.size(), 0.0);
    for (size_t i = 2; i < s.mono.size(); ++i)
        d2[i] = double(s.mono[i]) - 2.0 * s.mono[i - 1] + s.mono[i - 2];
    for (size_t i = skip; i + lw < s.mono.size(); i += lw) {
        double e = 0, mx = 0;
        for (size_t k = i; k < i + lw; ++k) {
            e += d2[k] * d2[k];
            mx = std::max(mx, std::abs(d2[k]));
        }
        const double rms = std::sqrt(e / double(lw));
        if (rms > 1e-6) f.worst_click = std::max(f.worst_click, mx / rms);
    }
    for (float x : s.mono) f.peak = std::max(f.peak, double(std::fabs(x)));
    return f;
}

TEST(EngineSweep, has_no_gaps_clicks_or_level_steps) {
    engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path());
    if (!files.game_file_exists("assets/audio/ogg/truck/eng_on_800.ogg"))
        GTEST_SKIP() << "no generated engine sounds in " << VALMORA_GAME_DIR;
    // The idle loop alone at its own speed: the pulses of the firings themselves.
    const Figures idle = analyse(render(true, true));
    std::printf("idle 800: worst click %.1f x local\n", idle.worst_click);
    for (bool on_load : {true, false}) {
        SCOPED_TRACE(on_load ? "on load" : "off load");
        const Sweep s = render(on_load);
        const Figures f = analyse(s);
        std::printf(
            "%s: median %.1f dB, lowest 50 ms %.1f dB, worst 250 ms step %.2f dB, "
            "worst click %.1f x local, peak %.3f\n",
            on_load ? "on load " : "off load", f.median_db, f.min_db, f.worst_step_db,
            f.worst_click, f.peak);
        EXPECT_GT(f.median_db, -40.0);
        EXPECT_GT(f.min_db, f.median_db - 12.0);           // no gap
        EXPECT_LT(f.worst_step_db, 3.0);                   // no jump in level between loops
        EXPECT_LT(f.worst_click, 1.5 * idle.worst_click);  // no jumps beyond the firings'
        EXPECT_LT(f.peak, 1.0);
    }
}

}  // namespace
