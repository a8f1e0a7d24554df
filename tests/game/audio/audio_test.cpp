/*
 * Drives the audio service without a sound device and checks what it asks of the mixer. Tests
 * request sounds with SoundOptions, advance the clock with frames(), and then read voice details,
 * bus volumes or the handles. They cover bus routing, variant choice, volume and ducking,
 * scheduled calls, the limit on simultaneous one-shots and the handling of bad files. The last
 * test renders real samples, to show that sound passes through the whole chain and stops.
 */
#include <gtest/gtest.h>

#include <set>

#include "audio_fixture.h"
#include "engine/core/log.h"

using namespace audio_test;
using game::Audio;
using game::SoundOptions;
namespace ea = engine::audio;

namespace {

// One sound with three files for the random choice, and one with a single file, where a repeat
// cannot be avoided.
engine::json three_variants() {
    return {{"multi", {{"files", {"m0", "m1", "m2"}}}}, {"one", entry("one")}};
}

SoundOptions vol(double v) {
    SoundOptions o;
    o.vol = v;
    return o;
}

}  // namespace

TEST(AudioService, builds_the_bus_layout_with_effect_chains) {
    AudioFixture f(engine::json::object());
    const auto& m = f.mixer;
    struct Route {
        const char* bus;
        const char* parent;
    };
    for (Route r : {Route{"World", "Master"}, Route{"Music", "Master"}, Route{"UI", "Master"},
                    Route{"Ambient", "World"}, Route{"SFX", "World"}, Route{"Voice", "World"}})
        EXPECT_EQ(f.bus_name(m.bus_send(m.find_bus(r.bus))), r.parent) << r.bus;
    std::vector<std::string> master, world;
    for (int i = 0; i < m.effect_count(ea::MASTER_BUS); ++i)
        master.push_back(m.effect(ea::MASTER_BUS, i)->kind());
    for (int i = 0; i < m.effect_count(m.find_bus("World")); ++i)
        world.push_back(m.effect(m.find_bus("World"), i)->kind());
    // The order is part of the check, because effects in a chain run one after another: the
    // limiter must come last to bound what the compressor lets through.
    EXPECT_EQ(master, (std::vector<std::string>{"high_pass", "compressor", "limiter"}));
    EXPECT_EQ(world, (std::vector<std::string>{"low_pass", "reverb"}));
    ASSERT_TRUE(f.audio->world_reverb());
    EXPECT_FLOAT_EQ(f.audio->world_reverb()->params().wet, 0.12f);
    EXPECT_FLOAT_EQ(f.audio->world_reverb()->params().dry, 1.0f);

    // A second service on the same mixer adds nothing and leaves the World reverb alone.
    game::Audio again(f.files, f.rng, f.mixer);
    // Master and the six buses routed above. The second service reuses them, and it gets no reverb
    // pointer because it did not create the one on World.
    EXPECT_EQ(m.bus_count(), 7);
    EXPECT_EQ(m.effect_count(m.find_bus("World")), 2);
    EXPECT_EQ(again.world_reverb(), nullptr);
}

TEST(AudioService, variants_never_repeat_and_first_pick_is_any) {
    AudioFixture f(three_variants());
    // No variant has the number -1, so the first pick is free.
    int last = -1;
    for (int i = 0; i < 200; ++i) {
        auto s = f.audio->get_sound("multi");
        ASSERT_TRUE(s);
        EXPECT_NE(s->variant, last);
        last = s->variant;
    }
    std::set<int> firsts;
    // One fixture makes only one first pick, so 39 seeds are tried to see that each of the three
    // variants can come first.
    for (uint64_t seed = 1; seed < 40; ++seed) {
        AudioFixture g(three_variants(), 0.1, seed);
        firsts.insert(g.audio->get_sound("multi")->variant);
    }
    EXPECT_EQ(firsts.size(), 3u);
    EXPECT_EQ(f.audio->get_sound("multi", 2)->variant, 2);
    int before = f.audio->get_sound("multi", 1)->variant;
    // The explicit pick of variant 1 just above also counts as the last one played, so the random
    // choice must avoid it.
    EXPECT_NE(f.audio->get_sound("multi", 7)->variant,
              before);  // out of range: random, not a repeat
    EXPECT_EQ(f.audio->get_sound("one")->variant, 0);
    EXPECT_FALSE(f.audio->get_sound("nope"));
}

TEST(AudioService, volume_setting_zero_gives_minus_80_db_and_follows_changes) {
    AudioFixture f(engine::json::object());
    // With the setting at 1.0, Music still sits at its own base level of 0.8.
    EXPECT_NEAR(f.bus_db("Music"), ea::linear_to_db(0.8f), 1e-4);
    EXPECT_NEAR(f.bus_db("Master"), 0.0f, 1e-4);
    f.settings["master"] = 0.0;
    f.settings["sfx"] = 0.5;
    // The service does not watch the map; it reads the settings again when told. The "*" stands
    // for all of them.
    f.audio->on_setting_changed("*");
    // Zero has no finite value in decibels, so the service uses a floor of -80.
    EXPECT_FLOAT_EQ(f.bus_db("Master"), -80.0f);
    EXPECT_NEAR(f.bus_db("SFX"), -6.0206f, 1e-3);
    EXPECT_NEAR(f.bus_db("Voice"), -6.0206f, 1e-3);  // voices follow the sfx setting
    EXPECT_NEAR(f.bus_db("World"), 0.0f, 1e-4);
}

TEST(AudioService, deepest_duck_wins_and_lapses_back) {
    AudioFixture f(engine::json::object());
    // The amount is what is taken away: 0.3 leaves 0.7 of the level and 0.5 leaves 0.5.
    // Multiplying the two would give 0.35, but only the deeper one applies.
    f.audio->duck("a", 0.3);
    f.audio->duck("b", 0.5, 1.0);
    EXPECT_NEAR(f.bus_db("SFX"), ea::linear_to_db(0.5f), 1e-3);  // not 0.35
    // Ducking multiplies the bus's own level: 0.8 x 0.5 = 0.4.
    EXPECT_NEAR(f.bus_db("Music"), ea::linear_to_db(0.4f), 1e-3);
    EXPECT_NEAR(f.bus_db("Voice"), 0.0f, 1e-4);  // excepted by default
    EXPECT_NEAR(f.bus_db("UI"), 0.0f, 1e-4);
    f.frames(66);  // 1.1 s
    // The duck "b" ran out after its 1.0 s, while "a" has no time limit and holds until unduck.
    EXPECT_NEAR(f.bus_db("SFX"), ea::linear_to_db(0.7f), 1e-3);
    f.audio->unduck("a");
    EXPECT_NEAR(f.bus_db("SFX"), 0.0f, 1e-4);
    // The list given here replaces the default exceptions, so Voice is ducked this time while
    // Music returns to its plain 0.8.
    f.audio->duck("ending", 0.5, 4.0, {"music", "ui"});
    EXPECT_NEAR(f.bus_db("Music"), ea::linear_to_db(0.8f), 1e-3);
    EXPECT_NEAR(f.bus_db("Voice"), ea::linear_to_db(0.5f), 1e-3);
}

TEST(AudioService, scheduler_runs_in_list_order_on_the_audio_clock) {
    AudioFixture f(engine::json::object());
    std::vector<std::string> order;
    // Added first but due last, which shows that the due time decides before the list order does.
    f.audio->after(0.2, [&] { order.push_back("late"); });
    f.audio->after(0.1, [&] { order.push_back("b"); });
    f.audio->after(0.1, [&] { order.push_back("c"); });
    f.audio->after(0.0, [&] {
        order.push_back("now");
        f.audio->after(0.0, [&] { order.push_back("added"); });
    });
    {
        // The owner is destroyed at the end of this block, before any frame runs, so its call must
        // be dropped. "freed" appears in none of the lists below.
        engine::Object owner;
        f.audio->after(
            0.0, [&] { order.push_back("freed"); }, &owner);
    }
    f.frames(1);
    // A delay of 0 means the next update, not at once. A call added while the list is running
    // waits for the update after that.
    EXPECT_EQ(order, (std::vector<std::string>{"now"}));
    f.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "added"}));
    // Eight frames in total, about 0.133 s. The ten further frames below bring it to 0.3 s, past
    // the 0.2 s call.
    f.frames(6);  // past 0.1 s, not 0.2 s
    EXPECT_EQ(order, (std::vector<std::string>{"now", "added", "b", "c"}));
    f.frames(10);
    EXPECT_EQ(order.back(), "late");
    EXPECT_TRUE(f.audio->scheduled().empty());
}

TEST(AudioService, sample_applies_options) {
    AudioFixture f({{"s", entry("s", {{"vol", 0.5}, {"ref", 2.0}, {"cat", "ui"}})},
                    {"l", entry("l", {{"loop", true}})}});
    SoundOptions o;
    o.vol = 0.5;
    o.pos = glm::vec3(1, 2, 3);
    o.rate = 1.25;
    // Far past the end of the 0.5 s tone on purpose, to reach the clamp.
    o.offset = 99.0;
    auto h = f.audio->sample("s", o);
    ASSERT_TRUE(h);
    auto v = f.mixer.voice_info(h->voice());
    // The option multiplies the volume of the manifest entry: 0.5 x 0.5 = 0.25, about -12 dB.
    EXPECT_NEAR(h->vol, 0.25, 1e-9);
    EXPECT_NEAR(v->target_db, ea::linear_to_db(0.25f), 1e-3);
    EXPECT_TRUE(v->positional);
    EXPECT_FLOAT_EQ(v->ref_distance, 1.6f * 2.0f);
    EXPECT_FLOAT_EQ(v->rate, 1.25f);
    EXPECT_NEAR(v->position_sec, 0.49, 1e-3);  // offset past the end: 0.01 s before it
    EXPECT_EQ(f.bus_name(v->bus), "UI");
    // An explicit destination wins over the bus that the entry's "cat" would choose.
    o.dest = "Music";
    EXPECT_EQ(f.bus_name(f.mixer.voice_info(f.audio->sample("s", o)->voice())->bus), "Music");

    // A looping entry played once, and a one-shot entry played looped.
    SoundOptions once;
    // An explicit false overrides the manifest's loop. Left unset, as in fade below, the manifest
    // decides.
    once.loop = false;
    auto l = f.audio->sample("l", once);
    EXPECT_FALSE(f.mixer.voice_info(l->voice())->loop);
    SoundOptions fade;
    fade.fade_in = 0.25;
    fade.offset_random = true;
    auto lf = f.audio->sample("l", fade);
    EXPECT_TRUE(lf->loop);
    // A fade-in starts from -100 dB and has not moved yet, as no frame has run.
    EXPECT_FLOAT_EQ(f.mixer.voice_info(lf->voice())->volume_db, -100.0f);
    // The two "s" voices and the "l" that was played once.
    EXPECT_EQ(f.audio->voices().size(), 3u);  // loops do not count as voices
    EXPECT_FALSE(f.audio->sample("missing"));
}

TEST(AudioService, when_starts_on_the_clock_and_never_after_a_stop) {
    AudioFixture f(engine::json{{"s", entry("s")}});
    SoundOptions soon;
    // Less than one frame ahead, so the voice exists but has not started when it is looked up.
    soon.when = f.audio->now() + 0.004;
    EXPECT_TRUE(f.mixer.voice_info(f.audio->sample("s", soon)->voice())->started == false);
    f.frames(1);
    SoundOptions later;
    later.when = f.audio->now() + 0.5;
    auto h = f.audio->sample("s", later);
    auto stopped = f.audio->sample("s", later);
    // The first sound, still inside its 0.5 s, and the two that are waiting to start.
    EXPECT_EQ(f.audio->voices().size(), 3u);  // counts from its request
    stopped->stop();
    f.frames(20);
    // 20 frames are 0.33 s, short of the 0.5 s start; the 12 more below reach 0.53 s.
    EXPECT_FALSE(f.mixer.voice_info(h->voice())->started);
    f.frames(12);
    EXPECT_TRUE(f.mixer.voice_info(h->voice())->started);
    // Stopping a sound that has not started removes its voice, so there is nothing left to look
    // up.
    EXPECT_FALSE(f.mixer.voice_info(stopped->voice()));
}

TEST(AudioService, the_57th_one_shot_evicts_the_weakest_voice) {
    // Tones of 5 s, so that no voice ends by itself and frees a place during the test.
    AudioFixture f(engine::json{{"s", entry("s")}}, 5.0);
    f.audio->set_listener({0, 0, 0});
    std::vector<game::SoundHandleRef> hs;
    for (int i = 0; i < 56; ++i) {
        SoundOptions o = vol(1.0);
        if (i == 20) o.vol = 0.3;
        if (i == 30) {  // 0.9 / (1 + 9) = 0.09: the weakest
            o.vol = 0.9;
            o.pos = glm::vec3(0, 0, -9);
        }
        // Quieter by volume than voice 30, but it has no position and so no distance loss: 0.1
        // stays above 0.09.
        if (i == 40) o.vol = 0.1;
        hs.push_back(f.audio->sample("s", o));
    }
    EXPECT_EQ(f.audio->live_voice_count(), 56);
    f.frames(1);
    // The newcomer is not weighed against the others, or its 0.01 would make it the one to go.
    auto newest = f.audio->sample("s", vol(0.01));  // plays although weaker than all
    EXPECT_TRUE(hs[30]->ended());
    ASSERT_TRUE(f.mixer.voice_info(hs[30]->voice()));
    EXPECT_TRUE(f.mixer.voice_info(hs[30]->voice())->stopping);  // a 0.03 s fade
    EXPECT_FALSE(hs[40]->ended());
    EXPECT_FALSE(newest->ended());
    // The evicted voice is still fading in the mixer but no longer counts, so the total stays at
    // the limit of 56.
    EXPECT_EQ(f.audio->live_voice_count(), 56);
}

TEST(AudioService, eviction_on_equal_scores_takes_the_earlier_voice) {
    AudioFixture f(engine::json{{"s", entry("s")}}, 5.0);
    std::vector<game::SoundHandleRef> hs;
    for (int i = 0; i < 56; ++i)
        hs.push_back(f.audio->sample("s", vol(i == 5 || i == 7 ? 0.2 : 1.0)));
    f.audio->sample("s", vol(1.0));
    // Voices 5 and 7 tie at 0.2. The earlier one goes first, and the next request takes the other.
    EXPECT_TRUE(hs[5]->ended());
    EXPECT_FALSE(hs[7]->ended());
    f.audio->sample("s", vol(1.0));
    EXPECT_TRUE(hs[7]->ended());
}

TEST(AudioService, stopped_voices_free_their_place_within_the_frame) {
    AudioFixture f(engine::json{{"s", entry("s")}}, 5.0);
    std::vector<game::SoundHandleRef> hs;
    for (int i = 0; i < 56; ++i) hs.push_back(f.audio->sample("s", vol(1.0)));
    // No frame runs between the stops and the new sounds. If places were freed only on update, the
    // four requests would push out four of the voices checked below.
    for (int i = 0; i < 4; ++i) hs[size_t(i)]->stop();
    for (int i = 0; i < 4; ++i) f.audio->sample("s", vol(1.0));
    for (int i = 4; i < 56; ++i) EXPECT_FALSE(hs[size_t(i)]->ended()) << i;
}

TEST(AudioService, missing_or_malformed_manifest_is_empty_with_one_log_line) {
    // In turn: no file at all, text that does not parse, and valid JSON whose top level is a list,
    // not an object.
    for (const char* text : {"", "{not json", "[1, 2]"}) {
        // The capture must exist before the fixture, because the manifest is read while the
        // fixture is being built.
        engine::LogCapture log;
        AudioFixture f(nullptr, text);
        EXPECT_TRUE(f.audio->manifest().empty());
        EXPECT_EQ(log.count("every sound is silent"), 1) << text << "\n" << log.text();
        EXPECT_FALSE(f.audio->sample("x"));
        f.audio->play("impact");
        EXPECT_EQ(f.mixer.voice_count(), 0);
    }
}

TEST(AudioService, user_files_replace_variants_only_from_safe_paths) {
    engine::LogCapture log;
    // One case for each outcome: a user file that exists, one that does not, a path that climbs
    // out, an absolute path, and an entry whose only regular file name is refused.
    engine::json sounds = {
        {"ok", {{"files", {"ok_main"}}, {"user", {"mods/ok_user"}}}},
        {"gone", {{"files", {"gone_main"}}, {"user", {"mods/nothing_here"}}}},
        {"up", {{"files", {"up_main"}}, {"user", {"../../outside"}}}},
        {"abs", {{"files", {"abs_main"}}, {"user", {"/etc/passwd"}}}},
        {"badfile", {{"files", {"../x"}}}},
    };
    AudioFixture f(sounds);
    // Written after the service has started and still found, so user files are looked up no
    // earlier than the first request. The manifest names the file without folder prefix or
    // extension.
    f.write("assets/mods/ok_user.wav", tone_wav(0.2));
    EXPECT_EQ(f.audio->get_sound("ok")->stream->name(), "assets/mods/ok_user.wav");
    EXPECT_EQ(f.audio->get_sound("gone")->stream->name(), "gone_main");
    EXPECT_EQ(f.audio->get_sound("up")->stream->name(), "up_main");
    EXPECT_EQ(f.audio->get_sound("abs")->stream->name(), "abs_main");
    // The refused path is blanked and its slot kept, so the variant falls back to its regular
    // file.
    EXPECT_TRUE(f.audio->manifest().at("up").user[0].empty());
    // With its one file refused nothing is left to play, so the whole entry is dropped.
    EXPECT_FALSE(f.audio->has("badfile"));
    EXPECT_TRUE(log.contains("../../outside"));
    EXPECT_TRUE(log.contains("/etc/passwd"));
}

TEST(AudioService, missing_or_corrupt_sound_file_plays_nothing) {
    AudioFixture f({{"missing", entry("missing")}, {"corrupt", entry("corrupt")}});
    // The fixture wrote good tones for both ids. They are spoiled before the first request, since
    // a sound already loaded might not be read again.
    fs::remove(f.dir / "assets/audio/ogg/missing.ogg");
    f.write("assets/audio/ogg/corrupt.ogg", "OggS garbage that is not a sound");
    EXPECT_FALSE(f.audio->sample("missing"));
    EXPECT_FALSE(f.audio->sample("corrupt"));
    // A good file is put back, yet the sound stays silent: the failed load is kept and the disk is
    // not tried again.
    f.write("assets/audio/ogg/missing.ogg", tone_wav(0.1));
    EXPECT_FALSE(f.audio->sample("missing"));  // a miss is remembered
    EXPECT_EQ(f.mixer.voice_count(), 0);
}

TEST(AudioService, follow_moves_the_sound_with_its_node) {
    AudioFixture f(engine::json{{"s", entry("s", {{"loop", true}})}});
    auto node = std::make_unique<engine::Node3D>();
    node->set_position({1, 0, 0});
    SoundOptions o;
    o.follow = engine::WeakRef<engine::Node3D>(node.get());
    // Only a fallback while the node lives. The sound starts at the node's (1, 0, 0) and uses this
    // position once the node is gone.
    o.pos = glm::vec3(5, 5, 5);
    auto h = f.audio->sample("s", o);
    EXPECT_EQ(f.mixer.voice_info(h->voice())->position, glm::vec3(1, 0, 0));
    node->set_position({2, 0, 0});
    f.frames(1);
    EXPECT_EQ(f.mixer.voice_info(h->voice())->position, glm::vec3(2, 0, 0));
    node.reset();
    // The weak reference is found empty on the next update, and the loop goes on playing.
    f.frames(1);
    EXPECT_EQ(f.mixer.voice_info(h->voice())->position, glm::vec3(5, 5, 5));
}

TEST(AudioService, offline_render_through_master_is_heard_and_silent_after_stop_all) {
    AudioFixture f({{"water/tap", entry("water/tap", {{"loop", true}})}}, 1.0);
    // The manifest holds only "water/tap", so the short name "water" must resolve to it for the
    // loop to play.
    auto h = f.audio->loop("water", vol(0.4));
    ASSERT_FALSE(h->ended());
    // Applies pending work without moving the clock before the samples are rendered.
    f.audio->update(0.0);
    std::vector<float> buf(2 * 48000 / 2);
    f.mixer.render(buf);
    float p = 0;
    for (float v : buf) p = std::max(p, std::fabs(v));
    EXPECT_GT(p, 0.05f);
    // The limiter's ceiling of -0.3 dB is about 0.966 in linear terms; the small addition allows
    // for rounding.
    EXPECT_LE(p, engine::audio::db_to_linear(-0.3f) + 1e-6f);  // the Master limiter

    f.audio->stop_all();
    EXPECT_TRUE(h->ended());
    // Three seconds of frames. The reverb goes on sounding after its source has stopped, so an
    // earlier render would not be silent.
    f.frames(180);  // fade and reverb tail
    f.mixer.render(buf);
    p = 0;
    for (float v : buf) p = std::max(p, std::fabs(v));
    EXPECT_LT(p, 1e-4f);
    EXPECT_EQ(f.mixer.voice_count(), 0);
}
