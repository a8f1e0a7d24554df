#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/effects.h"
#include "engine/audio/mixer.h"
#include "engine/audio/stream.h"

using namespace engine::audio;

namespace {

constexpr int RATE = 48000;

std::shared_ptr<const Clip> tone_clip(double seconds, int rate = RATE, float amp = 0.5f) {
    int n = int(seconds * rate);
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[size_t(i)] = int16_t(amp * 32767 * std::sin(2 * std::numbers::pi * 440 * i / rate));
    return Clip::from_samples(std::move(s), 1, rate, "tone");
}

std::vector<float> render(Mixer& m, double seconds) {
    std::vector<float> out(size_t(2 * int(seconds * RATE)));
    m.render(out);
    return out;
}

float peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX, int channel = -1) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        if (channel < 0 || int(i % 2) == channel) p = std::max(p, std::fabs(s[i]));
    return p;
}

}  // namespace

TEST(Mixer, one_shot_plays_then_frees_its_voice) {
    Mixer m;
    VoiceId v = m.play(tone_clip(0.1), {});
    ASSERT_TRUE(v.is_valid());
    EXPECT_TRUE(m.is_playing(v));
    auto out = render(m, 0.2);
    EXPECT_NEAR(peak(out, 0, 2 * 4800), 0.5f, 0.01f);
    EXPECT_EQ(peak(out, 2 * 5000), 0.0f);
    EXPECT_FALSE(m.is_playing(v));
    EXPECT_EQ(m.voice_count(), 0);
    EXPECT_NEAR(m.now(), 0.2, 1e-9);
    // A new voice in the freed slot does not answer to the old id.
    VoiceId w = m.play(tone_clip(0.1), {});
    EXPECT_EQ(w.slot, v.slot);
    EXPECT_FALSE(m.is_playing(v));
    EXPECT_FALSE(m.play(nullptr, {}).is_valid());
}

TEST(Mixer, same_calls_give_same_samples) {
    auto run = [] {
        Mixer m;
        BusId b = m.add_bus("fx");
        m.add_effect(b, std::make_unique<Reverb>());
        PlayParams p;
        p.bus = b;
        p.positional = true;
        p.position = {3, 0, -2};
        p.rate = 1.3f;
        m.play(tone_clip(0.3, 44100), p);
        return render(m, 0.5);
    };
    EXPECT_EQ(run(), run());
}

TEST(Mixer, looping_voice_keeps_playing_and_rate_shortens_one_shot) {
    Mixer m;
    PlayParams loop;
    loop.loop = true;
    VoiceId l = m.play(tone_clip(0.05), loop);
    PlayParams fast;
    fast.rate = 2.0f;
    VoiceId f = m.play(tone_clip(0.1), fast);
    render(m, 0.06);
    EXPECT_FALSE(m.is_playing(f));  // 0.1 s at double rate lasts 0.05 s
    render(m, 0.5);
    EXPECT_TRUE(m.is_playing(l));
}

TEST(Mixer, start_time_delays_a_voice_to_the_sample) {
    Mixer m;
    PlayParams p;
    p.start_time = 0.1;
    VoiceId v = m.play(tone_clip(0.2), p);
    auto out = render(m, 0.2);
    EXPECT_EQ(peak(out, 0, 2 * 4800), 0.0f);
    EXPECT_GT(peak(out, 2 * 4800, 2 * 4900), 0.0f);
    EXPECT_TRUE(m.voice_info(v)->started);
    // Stopped before its time: never heard.
    p.start_time = 1.0;
    VoiceId late = m.play(tone_clip(0.2), p);
    m.stop(late, 0.05f);
    EXPECT_EQ(peak(render(m, 1.0), 2 * 4800), 0.0f);
}

TEST(Mixer, stop_fades_then_frees_and_volume_glides_in_db) {
    Mixer m;
    PlayParams p;
    p.loop = true;
    VoiceId v = m.play(tone_clip(0.1), p);
    m.set_volume_db(v, -20.0f, 0.1f);
    render(m, 0.05);
    EXPECT_NEAR(m.voice_info(v)->volume_db, -10.0f, 0.6f);
    render(m, 0.1);
    EXPECT_FLOAT_EQ(m.voice_info(v)->volume_db, -20.0f);
    m.stop(v, 0.1f);
    EXPECT_FALSE(m.is_playing(v));
    EXPECT_EQ(m.voice_count(), 1);  // still fading
    render(m, 0.2);
    EXPECT_EQ(m.voice_count(), 0);
}

TEST(Mixer, buses_route_through_parents_with_level_and_mute) {
    Mixer m;
    BusId world = m.add_bus("World");
    BusId sfx = m.add_bus("SFX", world);
    EXPECT_EQ(m.add_bus("SFX"), sfx);
    EXPECT_EQ(m.bus_send(sfx), world);
    EXPECT_FALSE(m.set_bus_send(world, sfx));  // a cycle
    EXPECT_FALSE(m.set_bus_send(MASTER_BUS, sfx));
    PlayParams p;
    p.bus = sfx;
    p.loop = true;
    m.play(tone_clip(0.1), p);
    render(m, 0.05);
    EXPECT_NEAR(peak(render(m, 0.05)), 0.5f, 0.01f);
    m.set_bus_volume_db(world, -6.0206f);
    render(m, 0.01);  // the level ramps over one block
    EXPECT_NEAR(peak(render(m, 0.05)), 0.25f, 0.01f);
    m.set_bus_mute(sfx, true);
    render(m, 0.01);
    EXPECT_EQ(peak(render(m, 0.05)), 0.0f);
}

TEST(Mixer, positional_voice_attenuates_with_distance_and_pans) {
    auto level_at = [](glm::vec3 pos, int channel) {
        Mixer m;
        m.set_listener({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
        PlayParams p;
        p.positional = true;
        p.position = pos;
        p.ref_distance = 2.0f;
        p.loop = true;
        m.play(tone_clip(0.1), p);
        return peak(render(m, 0.1), 2000, SIZE_MAX, channel);
    };
    float near = level_at({0, 0, -2}, 0), far = level_at({0, 0, -8}, 0);
    EXPECT_NEAR(far / near, 0.25f, 0.01f);                          // ref / d
    EXPECT_NEAR(level_at({0, 0, -0.5f}, 0), 2.0f * near, 0.02f);    // capped at +6 dB
    EXPECT_GT(level_at({4, 0, 0}, 1), 5 * level_at({4, 0, 0}, 0));  // to the right
}

TEST(Mixer, beyond_max_distance_is_silent) {
    Mixer m;
    PlayParams p;
    p.positional = true;
    p.position = {0, 0, -30};
    p.max_distance = 20;
    p.loop = true;
    m.play(tone_clip(0.1), p);
    EXPECT_EQ(peak(render(m, 0.1)), 0.0f);
}

TEST(Mixer, stream_voice_plays_what_the_game_pushes) {
    Mixer m;
    auto s = std::make_shared<Stream>(22050, 4410);
    EXPECT_EQ(s->space(), 4410u);
    for (int i = 0; i < 2205; ++i) s->push(0.3f, -0.3f);
    VoiceId v = m.play_stream(s, {});
    auto out = render(m, 0.05);
    EXPECT_NEAR(peak(out, 200, 2 * 4000, 0), 0.3f, 1e-4f);
    EXPECT_LT(s->available(), 2205u - 1000u);
    render(m, 0.2);  // runs dry: silence, the voice stays
    EXPECT_TRUE(m.is_playing(v));
    EXPECT_EQ(peak(render(m, 0.05)), 0.0f);
}

TEST(Mixer, null_backend_update_advances_clock_by_frame_time) {
    Mixer m;
    EXPECT_FALSE(m.has_device());
    VoiceId v = m.play(tone_clip(0.05), {});
    for (int i = 0; i < 6; ++i) m.update(1.0 / 60.0);
    EXPECT_NEAR(m.now(), 0.1, 1.0 / RATE);
    EXPECT_FALSE(m.is_playing(v));
}

TEST(Mixer, unheard_voices_resume_where_mixed_ones_would_be) {
    // Two mixers, one rendered and one advanced with no device: a looping clip at an odd
    // rate and a stream reach the same place, so the sound heard afterwards is the same.
    Mixer heard, unheard;
    auto clip = tone_clip(0.037);
    PlayParams loop{.rate = 1.37f, .loop = true};
    auto stream_a = std::make_shared<Stream>(RATE, 8192),
         stream_b = std::make_shared<Stream>(RATE, 8192);
    for (int i = 0; i < 4000; ++i) {
        float x = float(i % 97) / 97.0f;
        stream_a->push(x, -x);
        stream_b->push(x, -x);
    }
    VoiceId a1 = heard.play(clip, loop), b1 = unheard.play(clip, loop);
    heard.play_stream(stream_a, {.rate = 0.8f});
    unheard.play_stream(stream_b, {.rate = 0.8f});
    render(heard, 0.05);
    for (int i = 0; i < 3; ++i) unheard.update(1.0 / 60.0);
    EXPECT_EQ(heard.voice_info(a1)->position_sec, unheard.voice_info(b1)->position_sec);
    EXPECT_EQ(stream_a->available(), stream_b->available());
    EXPECT_EQ(render(heard, 0.02), render(unheard, 0.02));
}

TEST(Mixer, skipped_voices_land_exactly_where_rendered_ones_do) {
    // A silent (unheard) voice jumps a block at a time; a rendered one steps per sample.
    // Both must hold the same position after any number of frames, across loop wraps and
    // at a one-shot's end, at rates that do not divide the output rate. Frame counts are
    // odd so voices end and wrap inside blocks.
    struct Case {
        double clip_sec;
        int clip_rate;
        float rate;
        bool loop;
        double start_sec;
    };
    const Case cases[] = {
        {0.037, 44100, 1.37f, true, 0.0},   // many wraps, odd step
        {0.5, 22050, 0.73f, true, 0.41},    // starts near the end, wraps once
        {0.002, 48000, 16.0f, true, 0.0},   // a step longer than the clip: wraps every sample
        {0.3, 44100, 1.4142f, false, 0.0},  // a one-shot pitched up, ends mid-block
        {0.25, 32000, 0.5f, false, 0.1},    // pitched down, still playing at the end
        {0.01, 44100, 2.0f, false, 0.0},    // ends inside the first block
    };
    const int frames[] = {1, 255, 257, 4801, 12345, 30011};
    for (const Case& c : cases) {
        for (int n : frames) {
            SCOPED_TRACE(testing::Message()
                         << c.clip_sec << " s at " << c.clip_rate << ", rate " << c.rate
                         << (c.loop ? " looped" : "") << ", " << n << " frames");
            Mixer heard, unheard;
            auto clip = tone_clip(c.clip_sec, c.clip_rate);
            PlayParams p{.rate = c.rate, .loop = c.loop, .start_sec = c.start_sec};
            VoiceId a = heard.play(clip, p), b = unheard.play(clip, p);
            std::vector<float> out(size_t(2 * n));
            heard.render(out);
            unheard.update((double(n) + 0.5) / RATE);  // the half frame carries to later
            ASSERT_EQ(heard.now(), unheard.now());
            ASSERT_EQ(heard.is_playing(a), unheard.is_playing(b));
            if (heard.is_playing(a)) {
                EXPECT_EQ(heard.voice_info(a)->position_sec, unheard.voice_info(b)->position_sec);
            }
        }
    }
}

TEST(Mixer, device_opens_or_falls_back_without_failing) {
    Mixer m;
    bool opened = m.open_device();  // the dummy driver in tests
    VoiceId v = m.play(tone_clip(0.1), {});
    EXPECT_TRUE(v.is_valid());
    m.update(0.016);
    m.close_device();
    EXPECT_FALSE(m.has_device());
    if (!opened) GTEST_SKIP() << "no sound device here";
}
