// The music: the composed lists, the sequencer on the mixer's clock, the main player with the
// day's ending, speakers, and every track rendered offline through the Master chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio_fixture.h"
#include "engine/audio/mixer.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "game/audio/audio.h"
#include "game/audio/music.h"
#include "game/audio/tracks.h"

using audio_test::AudioFixture;
using audio_test::entry;
using engine::json;

namespace {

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

int count_prefix(const AudioFixture& f, const std::string& prefix) {
    int n = 0;
    for (auto& v : f.mixer.voices())
        if (v.clip && v.clip->name().rfind(audio_test::file_of(prefix), 0) == 0 && !v.stopping) ++n;
    return n;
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
    for (const game::TrackPart& p : game::track_def("intro").parts)
        if (p.type == "melody") lists.emplace_back("intro", p.notes);
    const Case cases[] = {{"main", 64, 40, 60, 77}, {"sad", 32, 14, 57, 72},
                          {"win", 32, 22, 71, 84},  {"chase", 32, 30, 64, 81},
                          {"rock", 32, 23, 52, 72}, {"chanson", 32, 20, 64, 74},
                          {"pop", 32, 20, 65, 76},  {"intro", 32, 8, 57, 65}};
    ASSERT_EQ(lists.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        auto it =
            std::find_if(lists.begin(), lists.end(), [&](auto& l) { return l.first == c.list; });
        ASSERT_NE(it, lists.end());
        const auto& v = it->second;
        EXPECT_EQ(v.size(), c.entries);
        std::vector<int> notes;
        std::copy_if(v.begin(), v.end(), std::back_inserter(notes),
                     [](int m) { return m != game::REST; });
        EXPECT_EQ(int(notes.size()), c.notes);
        EXPECT_EQ(*std::min_element(notes.begin(), notes.end()), c.lo);
        EXPECT_EQ(*std::max_element(notes.begin(), notes.end()), c.hi);
    }
}

TEST(Tracks, chords_invert_and_unknown_tracks_play_main) {
    EXPECT_EQ(game::chord(43, "dom7", 1), (std::vector<int>{47, 50, 53, 55}));
    EXPECT_EQ(game::chord(50, "min9"), (std::vector<int>{50, 53, 57, 60, 64}));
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
        EXPECT_NEAR(f.audio->duck_factor("sfx"), 0.5, 1e-9);
        EXPECT_NEAR(f.audio->duck_factor("music"), 1.0, 1e-9);
        EXPECT_FALSE(m.is_playing());
        EXPECT_TRUE(m.is_ending_pending());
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
    for (const auto& [name, def] : game::tracks()) {
        SCOPED_TRACE(name);
        engine::Rng rng(3);
        engine::audio::Mixer mixer;
        game::Audio audio(files, rng, mixer);
        audio.music().start(name);
        const double seconds = 32 * 16 * 60.0 / def.bpm / 4;
        const int block = 1024;
        std::vector<float> buf(size_t(block) * 2);
        double sum = 0, peak = 0;
        long n = 0;
        while (audio.now() < seconds) {
            audio.update(0.0);  // with no device the mixer advances only through render
            mixer.render(buf);
            for (float x : buf) {
                sum += double(x) * x;
                peak = std::max(peak, double(std::fabs(x)));
            }
            n += long(buf.size());
        }
        const double rms_db = 10 * std::log10(std::max(1e-12, sum / double(n)));
        EXPECT_GT(rms_db, -36.0);
        EXPECT_LT(peak, 1.0);
        std::printf("%-8s %5.0f bpm  %5.1f s  rms %6.1f dB  peak %.3f\n", name.c_str(), def.bpm,
                    seconds, rms_db, peak);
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
    EXPECT_EQ(f.voices_of("radio/tune").size(), 2u);
    f.frames(12);  // 0.2 s: neither has started
    EXPECT_EQ(r->player().current(), nullptr);
    f.frames(12);
    ASSERT_NE(r->player().current(), nullptr);
    EXPECT_EQ(r->player().track(), "lofi");
    EXPECT_NEAR(r->player().current()->output().vol, 0.315, 1e-9);
    r->set_user_volume(0.25);
    EXPECT_NEAR(r->player().current()->output().vol, 0.07875, 1e-9);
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
    f.frames(40);
    EXPECT_EQ(f.audio->music().dump_state()["players"], 1);
    EXPECT_GT(count_prefix(f, "inst/"), 0);
    r.reset();
    EXPECT_EQ(f.audio->music().dump_state()["players"], 0);
    f.frames(90);
    EXPECT_EQ(count_prefix(f, "inst/"), 0);
}
