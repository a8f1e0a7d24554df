// The music: the composed lists, the sequencer on the mixer's clock, the main player with the
// day's ending, speakers, and every track rendered offline through the Master chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio_fixture.h"
#include "engine/audio/mixer.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "game/audio/audio.h"
#include "game/audio/music.h"
#include "game/audio/tracks.h"
#include "spectrum.h"

using audio_test::AudioFixture;
using audio_test::entry;
using engine::json;

namespace {

// Ids are the prefix joined to the key number, so guitar key 48 becomes inst/guitar_48, the name
// the note test looks up. Instruments alone get a loop flag, taken from held. The two radio ids
// are left out; the test that needs them adds them itself.
json music_manifest() {
    json s = json::object();
    for (const auto& [name, def] : game::instruments())
        for (int k : def.keys) {
            std::string id = def.prefix + std::to_string(k);
            s[id] = entry(id, {{"cat", "music"}, {"loop", def.held}});
        }
    for (const auto& [letter, id] : game::drums()) s[id] = entry(id, {{"cat", "music"}});
    for (const char* id :
         {"inst/vinyl", "sting/perfect", "sting/fail", "sting/good", "sting/catastrophe"})
        s[id] = entry(id, {{"cat", "music"}});
    return s;
}

// The rfind from position 0 matches only at the start of the clip's name. Voices already stopping
// are not counted, so zero means that no matching note is still held, not that the mixer is
// silent.
int count_prefix(const AudioFixture& f, const std::string& prefix) {
    int n = 0;
    for (auto& v : f.mixer.voices())
        if (v.clip && v.clip->name().rfind(audio_test::file_of(prefix), 0) == 0 && !v.stopping) ++n;
    return n;
}

// Clicks: a sample whose second difference stands far out of its own 10 ms neighbourhood
// and is loud enough to hear. Struck notes and drum hits start steeply but their noise
// fills the neighbourhood; a cut or a jump does not.
int count_clicks(const std::vector<float>& x) {
    // 240 samples are 5 ms at 48 kHz, taken on each side.
    constexpr size_t HALF = 240;
    // sq[i] is the sum of the squared differences before i, hence its extra element; the sum over
    // a window is then one subtraction instead of an inner loop.
    std::vector<double> d2(x.size(), 0.0), sq(x.size() + 1, 0.0);
    // A sample raised alone by 0.2 gives second differences of about 0.2, -0.4 and 0.2. The two
    // end samples have no neighbour on one side and stay 0.
    for (size_t i = 1; i + 1 < x.size(); ++i) d2[i] = double(x[i + 1]) - 2.0 * x[i] + x[i - 1];
    for (size_t i = 0; i < x.size(); ++i) sq[i + 1] = sq[i] + d2[i] * d2[i];
    int clicks = 0;
    for (size_t i = HALF; i + HALF < x.size(); ++i) {
        const double a = std::fabs(d2[i]);
        // In near silence the neighbourhood is close to zero and the faintest step would stand
        // out, so this floor has to come before the ratio.
        if (a < 0.02) continue;
        // The window holds 480 samples; taking out the sample's own square leaves 479, so a lone
        // spike does not raise the threshold it is held against. For the 0.2 jump, the middle 0.4
        // faces 12 * sqrt(0.08 / 479), about 0.16, and counts; the 0.2 before it faces about 0.25
        // and does not.
        const double around = (sq[i + HALF] - sq[i - HALF] - a * a) / double(2 * HALF - 1);
        if (a > 12.0 * std::sqrt(around)) {
            ++clicks;
            i += HALF;  // one click, not each of its samples
        }
    }
    return clicks;
}

// Beats per minute heard: the autocorrelation of the level's rises at 100 frames a second,
// searched between 50 and 200 beats, the sixteenths folded onto the beat.
double heard_bpm(const std::vector<float>& x, double rate) {
    // At 48 kHz a hop is 480 samples, so one entry of env stands for 10 ms and the lags below are
    // in those units.
    const auto hop = size_t(rate / 100);
    std::vector<double> env;
    for (size_t at = 0; at + hop <= x.size(); at += hop) {
        double s = 0;
        for (size_t i = at; i < at + hop; ++i) s += double(x[i]) * x[i];
        env.push_back(std::sqrt(s / double(hop)));
    }
    std::vector<double> rise(env.size(), 0.0);
    // Falls are set to zero so that only onsets correlate, not the decay of the notes.
    for (size_t i = 1; i < env.size(); ++i) rise[i] = std::max(0.0, env[i] - env[i - 1]);
    double best = 0, best_bpm = 0;
    for (double bpm = 50; bpm <= 200; bpm += 0.25) {
        double c = 0;
        for (int mult : {1, 2, 4}) {  // a beat, half and a bar
            // At 120 bpm the three lags are 50, 100 and 200 frames. Close tempos round to the same
            // beat lag, and the longer lags help tell them apart.
            const double lag = 60.0 / bpm * 100.0 * mult;
            const auto l = size_t(std::lround(lag));
            for (size_t i = l; i < rise.size(); ++i) c += rise[i] * rise[i - l];
        }
        // The strict comparison keeps the slower tempo on a tie, and input without rises returns
        // 0.
        if (c > best) best = c, best_bpm = bpm;
    }
    return best_bpm;
}

}  // namespace

TEST(Tracks, melody_lists_have_their_lengths_notes_and_ranges) {
    struct Case {
        const char* list;
        size_t entries;
        int notes, lo, hi;
    };
    std::vector<std::pair<std::string, std::vector<int>>> lists(game::melodies().begin(),
                                                                game::melodies().end());
    // The intro's melody is read from its own part, so it is appended to the shared lists by hand.
    for (const game::TrackPart& p : game::track_def("intro").parts)
        if (p.type == "melody") lists.emplace_back("intro", p.notes);
    const Case cases[] = {{"main", 64, 40, 60, 77}, {"sad", 32, 14, 57, 72},
                          {"win", 32, 22, 71, 84},  {"chase", 32, 30, 64, 81},
                          {"rock", 32, 23, 52, 72}, {"chanson", 32, 20, 64, 74},
                          {"pop", 32, 20, 65, 76},  {"intro", 32, 8, 57, 65}};
    // Equal sizes mean that a new melody list also needs a row in cases.
    ASSERT_EQ(lists.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        auto it =
            std::find_if(lists.begin(), lists.end(), [&](auto& l) { return l.first == c.list; });
        ASSERT_NE(it, lists.end());
        const auto& v = it->second;
        EXPECT_EQ(v.size(), c.entries);
        std::vector<int> notes;
        // Rests count towards the entries but must not enter the note count or the range.
        std::copy_if(v.begin(), v.end(), std::back_inserter(notes),
                     [](int m) { return m != game::REST; });
        EXPECT_EQ(int(notes.size()), c.notes);
        EXPECT_EQ(*std::min_element(notes.begin(), notes.end()), c.lo);
        EXPECT_EQ(*std::max_element(notes.begin(), notes.end()), c.hi);
    }
}

TEST(Tracks, chords_invert_and_unknown_tracks_play_main) {
    // In root position the chord is 43, 47, 50, 53; the first inversion lifts 43 an octave to 55
    // and puts it last.
    EXPECT_EQ(game::chord(43, "dom7", 1), (std::vector<int>{47, 50, 53, 55}));
    EXPECT_EQ(game::chord(50, "min9"), (std::vector<int>{50, 53, 57, 60, 64}));
    // Comparing addresses shows that the fallback is the very same definition, not an equal copy.
    EXPECT_EQ(&game::track_def("no such track"), &game::track_def("main"));
    EXPECT_EQ(game::tracks().size(), 12u);
}

TEST(Music, a_note_takes_the_nearest_key_at_its_rate_on_the_audio_clock) {
    AudioFixture f(music_manifest(), 1.0);
    game::MusicOutput out;
    const double at = f.audio->now() + 0.3;
    f.audio->music().note("guitar", {54}, at, 0.2, 0.8, out, 1.0);
    f.audio->music().note("kazoo", {60}, at, 0.2, 0.8, out, 1.0);  // unknown: nothing
    auto v = f.voices_of("inst/guitar_48");
    ASSERT_EQ(v.size(), 1u);
    // Note 54 lies six semitones above key 48, so the rate is 2^(6/12), about 1.414.
    EXPECT_NEAR(v[0].rate, std::pow(2.0, 6.0 / 12.0), 1e-4);
    EXPECT_FALSE(v[0].started);  // waits for its time, not for a frame
    EXPECT_EQ(f.mixer.voice_count(), 1);
    EXPECT_EQ(out.sustain.size(), 1u);
}

TEST(Music, main_plays_on_and_another_track_replaces_it) {
    AudioFixture f(music_manifest(), 1.0);
    game::Music& m = f.audio->music();
    m.start("main", 1.5);
    f.frames(60);
    game::TrackPlayer* first = m.main_player().current();
    ASSERT_NE(first, nullptr);
    // Four steps make a beat: at 78 bpm a step lasts about 0.192 s, so the second played above
    // covers at least five.
    EXPECT_NEAR(first->step_duration(), 60.0 / 78 / 4, 1e-9);
    const long steps = first->steps_played();
    EXPECT_GT(steps, 4);
    m.start("main");  // goes on uninterrupted
    EXPECT_EQ(m.main_player().current(), first);
    m.start("good");
    EXPECT_EQ(m.track(), "good");
    EXPECT_NE(m.main_player().current(), first);
    m.stop();
    EXPECT_FALSE(m.is_playing());
    f.frames(120);
    EXPECT_EQ(count_prefix(f, "inst/"), 0) << "notes go on after the stop";
}

TEST(Music, a_long_frame_plays_the_steps_it_skipped_at_once) {
    AudioFixture f(music_manifest(), 1.0);
    game::Music& m = f.audio->music();
    m.start("panic");
    f.frames(1);
    f.audio->update(1.0);  // one long frame
    f.frames(1);
    // 168 bpm: a step lasts 0.0893 s, so a bit more than a second of steps is scheduled.
    EXPECT_GE(m.main_player().current()->steps_played(), long((1.0 + 0.12) / (60.0 / 168 / 4)));
}

TEST(Music, the_ending_plays_its_sting_then_its_track_unless_the_day_restarts) {
    struct Case {
        const char* ending;
        const char* sting;
        const char* track;
        double delay;
    };
    for (const Case& c :
         {Case{"perfect", "sting/perfect", "win", 3.2}, Case{"fail", "sting/fail", "sad", 2.6},
          Case{"strange", "sting/good", "good", 2.6}}) {
        SCOPED_TRACE(c.ending);
        AudioFixture f(music_manifest(), 1.0);
        game::Music& m = f.audio->music();
        m.start("main");
        f.frames(10);
        m.ending(c.ending);
        f.frames(1);
        EXPECT_EQ(f.voices_of(c.sting).size(), 1u);
        // The stings are in the music category here, so only sfx is halved and the sting keeps its
        // full level.
        EXPECT_NEAR(f.audio->duck_factor("sfx"), 0.5, 1e-9);
        EXPECT_NEAR(f.audio->duck_factor("music"), 1.0, 1e-9);
        EXPECT_FALSE(m.is_playing());
        EXPECT_TRUE(m.is_ending_pending());
        // The wait ends 0.1 s before the track is due, and the 12 frames after it (0.2 s) carry
        // the clock past that moment, so both an early and a late start fail.
        const double t0 = f.audio->now();
        while (f.audio->now() < t0 + c.delay - 0.1) f.frames(1);
        EXPECT_FALSE(m.is_playing());
        f.frames(12);
        EXPECT_EQ(m.track(), c.track);
    }
    // A quick restart: the new day's "main" is not replaced by the ending's track.
    AudioFixture f(music_manifest(), 1.0);
    game::Music& m = f.audio->music();
    m.ending("perfect");
    f.frames(30);
    m.start("main", 1.5);
    // Four more seconds run well past the 3.2 s at which the pending "win" would have started.
    f.frames(60 * 4);
    EXPECT_EQ(m.track(), "main");
    EXPECT_FALSE(m.is_ending_pending());
}

TEST(Music, a_speaker_plays_positioned_and_leaves_the_players_when_stopped_or_freed) {
    AudioFixture f(music_manifest(), 1.0);
    game::Music& m = f.audio->music();
    auto s = m.speaker({5, 0, 5}, 0.5, "lofi");
    EXPECT_NE(f.mixer.find_bus("Speaker"), engine::audio::NO_BUS);
    f.frames(60);
    EXPECT_GT(count_prefix(f, "inst/"), 0);
    EXPECT_EQ(m.dump_state()["speakers"], json::array({"lofi"}));
    for (auto& v : f.mixer.voices())
        if (!v.stopping) {
            EXPECT_EQ(f.bus_name(v.bus), "Speaker");
        }
    s->stop();
    s->set_volume(1.0);  // ignored once stopped
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(m.dump_state()["players"], 0);

    auto freed = m.speaker({0, 0, 0}, 0.5, "shop");
    f.frames(30);
    // Dropping the pointer held here is enough to take the speaker off the list, so Music does not
    // keep a speaker alive by itself.
    freed.reset();
    f.frames(90);  // its last drum hits (1 s samples, 0.15 s ahead) have rung out
    EXPECT_EQ(m.dump_state()["players"], 0);
    EXPECT_EQ(count_prefix(f, "inst/"), 0);
}

// Every track, 32 bars from the real instrument samples, mixed offline through Master.
TEST(Music, every_track_rendered_is_audible_and_never_clips) {
    engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path() / "valmora_music");
    if (!files.game_file_exists("assets/audio/ogg/inst/piano_60.ogg"))
        GTEST_SKIP() << "no generated instruments in " << VALMORA_GAME_DIR;
    {  // the click counter hears a jump in a quiet tone, and nothing in the tone itself
        std::vector<float> tone(48000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.3f * float(std::sin(2 * std::numbers::pi * 440.0 * double(i) / 48000.0));
        EXPECT_EQ(count_clicks(tone), 0);
        tone[24000] += 0.2f;
        EXPECT_EQ(count_clicks(tone), 1);
    }
    for (const auto& [name, def] : game::tracks()) {
        SCOPED_TRACE(name);
        // A fixed seed for each track keeps the random draws the same from run to run, so a
        // failure can be repeated.
        engine::Rng rng(3);
        engine::audio::Mixer mixer;
        game::Audio audio(files, rng, mixer);
        audio.music().start(name);
        // 32 bars of 16 steps: at 78 bpm that is 512 * 0.192 s, about 98 s.
        const double seconds = 32 * 16 * 60.0 / def.bpm / 4;
        const int block = 1024;
        std::vector<float> buf(size_t(block) * 2), mono;
        double sum = 0, peak = 0;
        long n = 0;
        while (audio.now() < seconds) {
            // Update goes before render so that the steps falling in the coming block are
            // scheduled before it is mixed. Without the render, now() would stand still and the
            // loop would not end.
            audio.update(0.0);  // with no device the mixer advances only through render
            mixer.render(buf);
            for (size_t i = 0; i < buf.size(); i += 2) mono.push_back(0.5f * (buf[i] + buf[i + 1]));
            for (float x : buf) {
                sum += double(x) * x;
                peak = std::max(peak, double(std::fabs(x)));
            }
            n += long(buf.size());
        }
        // Ten times the log of the mean square equals twenty times the log of the rms. The floor
        // turns pure silence into -120 dB instead of minus infinity.
        const double rms_db = 10 * std::log10(std::max(1e-12, sum / double(n)));
        EXPECT_GT(rms_db, -36.0);
        EXPECT_LT(peak, 1.0);
        const int clicks = count_clicks(mono);
        EXPECT_EQ(clicks, 0);
        // With drums, the beat heard is the track's tempo, or its half or double ("intro"
        // is held chords and a slow tune, with no beat to hear).
        const double bpm = heard_bpm(mono, mixer.sample_rate());
        const double ratio = bpm / def.bpm;
        double off = 1e9;
        // A 78 bpm track heard at 156 has a ratio of 2, which divided by 2 is off by 0. The 3%
        // limit allows about 2.3 bpm either way at 78.
        for (double m : {0.5, 1.0, 2.0}) off = std::min(off, std::fabs(ratio / m - 1.0));
        const bool drums = std::any_of(def.parts.begin(), def.parts.end(),
                                       [](const game::TrackPart& p) { return p.type == "drums"; });
        if (drums) {
            EXPECT_LT(off, 0.03) << "heard " << bpm << " bpm";
        }
        const auto p = audio_test::power_spectrum(mono, 4);
        const double rate = mixer.sample_rate();
        std::printf(
            "%-8s %5.0f bpm (heard %5.1f)  %5.1f s  rms %6.1f dB  peak %.3f  clicks %d  "
            "lows %5.1f  mids %5.1f  highs %5.1f dB\n",
            name.c_str(), def.bpm, bpm, seconds, rms_db, peak, clicks,
            audio_test::share_between_db(p, rate, 0, 250),
            audio_test::share_between_db(p, rate, 250, 4000),
            audio_test::share_between_db(p, rate, 4000, rate / 2));
    }
}

TEST(Radio, news_plays_lofi_at_its_level_and_a_quick_retune_starts_only_the_last) {
    json m = music_manifest();
    for (const char* id : {"radio/tune", "radio/static"}) m[id] = entry(id, {{"cat", "music"}});
    AudioFixture f(m, 1.0);
    auto r = f.audio->music().radio();
    r->set_station("ads");
    f.frames(6);  // 0.1 s
    r->set_station("news");
    // Each retune plays its tuning sound at once; only the track's start is delayed.
    EXPECT_EQ(f.voices_of("radio/tune").size(), 2u);
    f.frames(12);  // 0.2 s: neither has started
    EXPECT_EQ(r->player().current(), nullptr);
    f.frames(12);
    ASSERT_NE(r->player().current(), nullptr);
    EXPECT_EQ(r->player().track(), "lofi");
    EXPECT_NEAR(r->player().current()->output().vol, 0.315, 1e-9);
    r->set_user_volume(0.25);
    EXPECT_NEAR(r->player().current()->output().vol, 0.07875, 1e-9);
    // A user volume of 2 gives the same 0.315 as the start, so it is capped at 1; 0.25 gives 0.315
    // * 0.25 = 0.07875.
    r->set_user_volume(2);
    EXPECT_NEAR(r->player().current()->output().vol, 0.315, 1e-9);
    // No recorded song: the "music" station plays the generated "pop".
    r->set_station("music");
    f.frames(24);
    EXPECT_EQ(r->player().track(), "pop");
    r->set_station("");
    EXPECT_FALSE(r->player().is_playing());
    EXPECT_EQ(r->noise(), nullptr);
}

TEST(Radio, a_freed_radio_leaves_the_players_and_goes_silent) {
    AudioFixture f(music_manifest(), 1.0);
    auto r = f.audio->music().radio();
    r->set_station("news");
    // 40 frames are about 0.67 s, longer than the delay after tuning, so notes are sounding when
    // the radio is freed. This manifest has no radio sounds, and the station must start without
    // them.
    f.frames(40);
    EXPECT_EQ(f.audio->music().dump_state()["players"], 1);
    EXPECT_GT(count_prefix(f, "inst/"), 0);
    r.reset();
    EXPECT_EQ(f.audio->music().dump_state()["players"], 0);
    f.frames(90);
    EXPECT_EQ(count_prefix(f, "inst/"), 0);
}
