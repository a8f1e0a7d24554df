/*
 * Tests how audio clips are made: from raw samples, from WAV bytes in memory and from compressed
 * files, with bad input giving null. A generated sine tone feeds the good cases, encoded by the
 * engine's own encode_wav or by libsndfile, so no sound files are needed.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/log.h"

using namespace engine::audio;
namespace fs = std::filesystem;

namespace {

// Samples are interleaved and the phase depends on the frame alone, so all channels of a frame are
// equal. The peak of 12000 stays well within int16_t.
std::vector<int16_t> tone(int frames, int channels, int rate) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(int16_t(12000 * std::sin(2 * std::numbers::pi * 440 * i / rate)));
    return s;
}

fs::path temp_dir(const char* name) {
    fs::path d = fs::temp_directory_path() /
                 (std::string("valmora_clip_") + name + "_" + std::to_string(::getpid()));
    // Clears anything left by an earlier process that had the same id.
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Encodes through libsndfile; false when this build cannot write the format.
bool write_with_sndfile(const fs::path& path, int format, const std::vector<int16_t>& s,
                        int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // Counts frames, not samples: 44100 stereo samples are 22050 frames.
    sf_writef_short(f, s.data(), sf_count_t(s.size() / size_t(channels)));
    sf_close(f);
    return true;
}

}  // namespace

TEST(Clip, from_samples_keeps_frames_and_refuses_bad_layout) {
    auto c = Clip::from_samples(tone(441, 2, 44100), 2, 44100, "t");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->frames(), 441u);
    // 441 frames at 44100 a second last 0.01 s.
    EXPECT_NEAR(c->length_sec(), 0.01, 1e-9);
    EXPECT_FALSE(Clip::from_samples({}, 1, 44100));
    // Ten samples cannot be split into whole frames of three channels.
    EXPECT_FALSE(Clip::from_samples(tone(10, 1, 44100), 3, 44100));
    EXPECT_FALSE(Clip::from_samples(tone(10, 1, 44100), 1, 0));
}

TEST(Clip, decodes_wav_from_memory) {
    auto samples = tone(2205, 1, 22050);
    auto c = decode_sound(encode_wav(samples, 1, 22050), "tone");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->channels(), 1);
    EXPECT_EQ(c->sample_rate(), 22050);
    ASSERT_EQ(c->frames(), samples.size());
    EXPECT_EQ(c->data()[100], samples[100]);
}

TEST(Clip, decodes_ogg_vorbis_and_mp3_files) {
    fs::path dir = temp_dir("formats");
    auto samples = tone(44100 / 2, 2, 44100);
    struct Case {
        const char* file;
        int format;
    };
    int decoded = 0;
    for (Case c : {Case{"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                   Case{"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}}) {
        // A format this libsndfile cannot write is passed over; only if both are is the test
        // skipped.
        if (!write_with_sndfile(dir / c.file, c.format, samples, 2, 44100)) continue;
        auto clip = load_sound_file(dir / c.file);
        ASSERT_TRUE(clip) << c.file;
        EXPECT_EQ(clip->channels(), 2) << c.file;
        // Lossy encoders may pad the ends, so the length is only roughly 0.5 s.
        EXPECT_NEAR(clip->length_sec(), 0.5, 0.06) << c.file;
        ++decoded;
    }
    fs::remove_all(dir);
    if (decoded == 0) GTEST_SKIP() << "libsndfile here writes neither Ogg nor MP3";
}

TEST(Clip, corrupt_or_missing_data_gives_null_with_a_warning) {
    engine::LogCapture log;
    // The length is given because the text contains zero bytes, where a plain C string would end.
    EXPECT_FALSE(decode_sound(std::string_view("RIFF\x10\0\0\0WAVEjunkjunk", 20), "bad"));
    EXPECT_FALSE(decode_sound(std::string_view(), "empty"));
    EXPECT_FALSE(load_sound_file("/nonexistent/valmora/x.ogg"));
    EXPECT_TRUE(log.contains("bad"));
    EXPECT_TRUE(log.contains("empty"));
}
