// Mixing cost: 56 voices (a mix of plain and positional, some resampled) through the game's
// bus layout, with reverb on two buses, per 10 ms block at 48 kHz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/effects.h"
#include "engine/audio/mixer.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "game/audio/audio.h"
#include "game/audio/music.h"

namespace ea = engine::audio;

namespace {

std::shared_ptr<const ea::Clip> noise_clip(int rate, int channels, double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(rate * seconds * channels));
    uint32_t x = 12345;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        v = int16_t(int32_t(x >> 16) - 32768) / 4;
    }
    return ea::Clip::from_samples(std::move(s), channels, rate);
}

void BM_Mix56VoicesTwoReverbs(benchmark::State& state) {
    ea::Mixer m({.sample_rate = 48000});
    // The game's layout: Master (high-pass, compressor, limiter) <- World (low-pass, reverb)
    // <- SFX, Voice, Ambient; Music and UI on Master; a second reverb on Voice.
    ea::BusId world = m.add_bus("World");
    ea::BusId sfx = m.add_bus("SFX", world), voice = m.add_bus("Voice", world),
              amb = m.add_bus("Ambient", world);
    m.add_bus("Music");
    m.add_effect(ea::MASTER_BUS, std::make_unique<ea::HighPass>(28.0f));
    m.add_effect(ea::MASTER_BUS, std::make_unique<ea::Compressor>());
    m.add_effect(ea::MASTER_BUS, std::make_unique<ea::Limiter>(-0.3f));
    m.add_effect(world, std::make_unique<ea::LowPass>(20000.0f));
    m.add_effect(world, std::make_unique<ea::Reverb>());
    m.add_effect(voice, std::make_unique<ea::Reverb>());

    auto mono = noise_clip(44100, 1, 2.0), stereo = noise_clip(22050, 2, 2.0);
    const ea::BusId buses[] = {sfx, voice, amb};
    for (int i = 0; i < 56; ++i) {
        ea::PlayParams p;
        p.bus = buses[i % 3];
        p.loop = true;
        p.volume_db = -20;
        p.rate = 0.8f + 0.01f * float(i);
        p.positional = i % 2 == 0;
        p.position = {std::cos(float(i)) * 5.0f, 0.0f, std::sin(float(i)) * 5.0f};
        p.ref_distance = 2.4f;
        m.play(i % 4 == 0 ? stereo : mono, p);
    }
    std::vector<float> block(2 * 480);  // 10 ms
    for (auto _ : state) {
        m.render(block);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["voices"] = m.voice_count();
    // Share of one core: time per block over the block's 10 ms.
    state.counters["core_share"] =
        benchmark::Counter(double(state.iterations()) * 0.010,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix56VoicesTwoReverbs)->Unit(benchmark::kMicrosecond);

// The music's frame step and the mix of a 60 Hz frame, with "main" on the main player, a
// speaker playing "lofi" and the yard's ambience, from the generated instruments.
void BM_MusicFrameMainAndSpeaker(benchmark::State& state) {
    engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path() / "valmora_bench");
    engine::Rng rng(1);
    ea::Mixer m({.sample_rate = 48000});
    game::Audio audio(files, rng, m);
    audio.music().start("main");
    auto speaker = audio.music().speaker({4, 0, 4}, 0.5, "lofi");
    std::vector<float> buf(800 * 2);  // one 60 Hz frame at 48 kHz
    for (int i = 0; i < 600; ++i) {   // ten seconds in: every part has sounded
        audio.update(0.0);
        m.render(buf);
    }
    for (auto _ : state) {
        audio.update(0.0);
        m.render(buf);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["voices"] = m.voice_count();
    state.counters["core_share"] =
        benchmark::Counter(double(state.iterations()) / 60.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MusicFrameMainAndSpeaker)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
