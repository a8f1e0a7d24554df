// The generated instrument, drum and crackle samples, read back as the game decodes them and
// checked at the rates the tracks pitch them to: nothing folds past the output's Nyquist
// limit at the highest note a key plays, struck notes start and end at silence, and loops
// join without a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "game/audio/tracks.h"
#include "spectrum.h"

namespace {

namespace fs = std::filesystem;

constexpr double OUT_RATE = 48000.0;  // the mixer's rate

fs::path sample_file(const std::string& id) {
    return fs::path(VALMORA_GAME_DIR) / "assets/audio/ogg" / (id + ".ogg");
}

std::vector<float> mono_of(const engine::audio::Clip& c) {
    std::vector<float> m(c.frames());
    for (size_t i = 0; i < m.size(); ++i) {
        float s = 0;
        for (int ch = 0; ch < c.channels(); ++ch)
            s += float(c.data()[i * size_t(c.channels()) + size_t(ch)]);
        m[i] = s / float(c.channels()) / 32768.0f;
    }
    return m;
}

using audio_test::power_spectrum;
using audio_test::share_above_db;

double rms(const std::vector<float>& x, size_t from, size_t to) {
    double s = 0;
    to = std::min(to, x.size());
    for (size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
    return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

double peak(const std::vector<float>& x) {
    double p = 0;
    for (float v : x) p = std::max(p, double(std::fabs(v)));
    return p;
}

// The highest rate each sample plays at: every note of every track, on its nearest key.
std::map<std::string, double> top_rates() {
    std::map<std::string, double> top;
    auto play = [&](const std::string& inst, int m) {
        auto it = game::instruments().find(inst);
        if (it == game::instruments().end()) return;
        int key = it->second.keys.front();
        for (int k : it->second.keys)
            if (std::abs(k - m) < std::abs(key - m)) key = k;
        double& r = top[it->second.prefix + std::to_string(key)];
        r = std::max(r, std::pow(2.0, (m - key) / 12.0));
    };
    for (const auto& [name, def] : game::tracks())
        for (const game::TrackPart& p : def.parts) {
            for (const auto& c : def.chords)
                for (int n : c) {
                    if (p.type == "pad" || p.type == "chord" || p.type == "arp")
                        play(p.inst, n + p.oct);
                    if (p.type == "bass") {
                        play(p.inst, c.front() + p.oct);
                        if (p.fifth) play(p.inst, c.front() + p.oct + 7);
                    }
                }
            if (p.type == "melody")
                for (int n : p.notes)
                    if (n != game::REST) play(p.inst, n + p.oct);
        }
    return top;
}

bool have_samples() {
    return fs::exists(sample_file("inst/piano_60"));
}

}  // namespace

TEST(MusicSamples, no_sample_folds_past_nyquist_at_the_highest_note_it_plays) {
    if (!have_samples()) GTEST_SKIP() << "no generated instruments in " << VALMORA_GAME_DIR;
    const auto top = top_rates();
    ASSERT_FALSE(top.empty());
    for (const auto& [id, rate] : top) {
        SCOPED_TRACE(id);
        auto clip = engine::audio::load_sound_file(sample_file(id));
        ASSERT_NE(clip, nullptr);
        const std::vector<float> x = mono_of(*clip);
        // Content of the sample above this plays above the output's half rate and folds.
        const double fold = OUT_RATE / 2 / rate;
        const double above = share_above_db(power_spectrum(x), clip->sample_rate(), fold);
        std::printf("%-18s top rate %.3f  folds above %6.0f Hz  %6.1f dB\n", id.c_str(), rate, fold,
                    above);
        EXPECT_LT(above, -60.0);
    }
}

TEST(MusicSamples, rendered_at_the_top_rate_the_mix_holds_no_folded_tones) {
    // The same, heard: the sample at its top rate through the mixer. Whatever lands over
    // 20 kHz there is folded sample content or the mixer's interpolation images, both
    // far under the note.
    if (!have_samples()) GTEST_SKIP() << "no generated instruments in " << VALMORA_GAME_DIR;
    for (const auto& [id, rate] : top_rates()) {
        if (rate < 1.2) continue;
        SCOPED_TRACE(id);
        auto clip = engine::audio::load_sound_file(sample_file(id));
        ASSERT_NE(clip, nullptr);
        engine::audio::Mixer mixer;
        mixer.play(clip, {.rate = float(rate)});
        std::vector<float> st(size_t(2 * 48000 * 1.0));
        mixer.render(st);
        std::vector<float> out(st.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = st[2 * i];
        // Partials above 20 kHz are out of hearing either way; a fold lands from 24 kHz down.
        const auto p = power_spectrum(out);
        const double high = share_above_db(p, OUT_RATE, 20000.0);
        std::printf("%-18s at %.3f: %6.1f dB over 20 kHz\n", id.c_str(), rate, high);
        EXPECT_LT(high, -55.0);
    }
}

TEST(MusicSamples, struck_samples_start_and_end_quiet_and_loops_join) {
    if (!have_samples()) GTEST_SKIP() << "no generated instruments in " << VALMORA_GAME_DIR;
    std::vector<std::pair<std::string, bool>> ids;  // id, looped
    for (const auto& [name, def] : game::instruments())
        for (int k : def.keys) ids.emplace_back(def.prefix + std::to_string(k), def.held);
    for (const auto& [letter, id] : game::drums()) ids.emplace_back(id, false);
    ids.emplace_back("inst/vinyl", true);
    for (const auto& [id, looped] : ids) {
        SCOPED_TRACE(id);
        auto clip = engine::audio::load_sound_file(sample_file(id));
        ASSERT_NE(clip, nullptr);
        const std::vector<float> x = mono_of(*clip);
        ASSERT_GT(x.size(), 1000u);
        const double pk = peak(x);
        ASSERT_GT(pk, 0.01);
        // The step at the join (loops) or from silence into the first sample and from the
        // last back to silence (struck notes), against the sample's own largest step.
        double max_step = 0;
        for (size_t i = 1; i < x.size(); ++i)
            max_step = std::max(max_step, double(std::fabs(x[i] - x[i - 1])));
        const double ms = clip->sample_rate() / 1000.0;
        if (looped) {
            const double join = std::fabs(x.front() - x.back());
            EXPECT_LT(join, 0.5 * max_step + 1e-3) << "a step at the loop's join";
            // Level either side of the join: no dip or swell where the ends meet.
            const double a = rms(x, x.size() - size_t(50 * ms), x.size()),
                         b = rms(x, 0, size_t(50 * ms)), mid = rms(x, 0, x.size());
            EXPECT_NEAR(20 * std::log10(a / mid), 20 * std::log10(b / mid), 3.0);
        } else {
            EXPECT_LT(std::fabs(x.front()), 0.25 * pk) << "starts on a step";
            const double tail = rms(x, x.size() - size_t(5 * ms), x.size());
            EXPECT_LT(20 * std::log10(std::max(1e-9, tail) / pk), -40.0) << "ends on a step";
        }
    }
}
