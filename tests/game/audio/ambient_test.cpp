// Zones, the World reverb and the ambience, headless on the mixer's clock.
#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "engine/audio/effects.h"
#include "engine/core/log.h"
#include "game/audio/ambient.h"

using audio_test::AudioFixture;
using audio_test::entry;
using engine::json;

namespace {

// The ids get one file each, named after the id, which is what lets voices_of find their voices in
// the mixer.
json ambient_manifest() {
    json s = json::object();
    for (const char* id : {"amb/yard", "amb/stairwell", "amb1/bird", "amb1/crow", "amb1/horn_far",
                           "amb1/neighbor", "door/creak"})
        s[id] = entry(id);
    return s;
}

// The predicate ignores the position, so a zone holds everywhere or nowhere and no test has to
// move a listener. The preset falls back to the zone's own name, so zone("stairwell", 30, true)
// also uses the preset "stairwell".
game::AudioZone zone(const char* name, int priority, bool holds, const char* preset = nullptr) {
    return {name, preset ? preset : name, name, priority,
            [holds](const glm::vec3&) { return holds; }};
}

}  // namespace

TEST(Ambient, with_no_zone_the_yard_plays_its_bed_and_first_bird_early) {
    AudioFixture f(ambient_manifest(), 2.0);
    double first_bird = -1;
    // Gives up after 8 seconds of frames. In that case first_bird is still -1 and the lower bound
    // below fails.
    for (int i = 0; i < 60 * 8 && first_bird < 0; ++i) {
        f.frames(1);
        if (!f.voices_of("amb1/bird").empty()) first_bird = f.audio->now();
    }
    EXPECT_EQ(f.audio->zone().name, "yard");
    EXPECT_EQ(f.audio->ambient().scene(), "yard");
    EXPECT_EQ(f.voices_of("amb/yard").size(), 1u);
    // Its first timer is drawn in [3 × 0.3, 9 × 0.6].
    EXPECT_GE(first_bird, 0.9 - 0.02);
    // The margin of 0.02 covers one frame of 1/60 s, since the bird is noticed only after the
    // update that started it.
    EXPECT_LE(first_bird, 5.4 + 0.02);
}

TEST(Ambient, the_highest_priority_zone_that_holds_wins_and_a_name_is_held_once) {
    AudioFixture f(ambient_manifest());
    f.audio->add_zone(zone("apartment", 40, true));
    f.audio->add_zone(zone("bathroom", 50, false));
    f.audio->add_zone(zone("bathroom", 50, true));  // replaces the first
    f.frames(2);
    // Two zones, not three: adding a name again replaces its zone. Had the first bathroom stayed,
    // it would not hold and the apartment would win with 40.
    EXPECT_EQ(f.audio->zones().size(), 2u);
    EXPECT_EQ(f.audio->zone().name, "bathroom");
    EXPECT_EQ(f.audio->zones().front().name, "bathroom");
}

TEST(Ambient, the_reverb_glides_to_the_preset_and_an_unknown_one_is_the_street) {
    struct Case {
        const char* preset;
        float room_size, wet, predelay_ms;
    };
    // The World reverb starts at a wet level of 0.12, so one case glides up to 0.42 and the other
    // down to 0.06.
    for (const Case& c :
         {Case{"stairwell", 0.6875f, 0.42f, 8.0f}, Case{"nowhere", 0.1875f, 0.06f, 12.0f}}) {
        SCOPED_TRACE(c.preset);
        AudioFixture f(ambient_manifest());
        f.audio->add_zone(zone("here", 10, true, c.preset));
        f.frames(1);
        const engine::audio::ReverbParams& p = f.audio->world_reverb()->params();
        EXPECT_FLOAT_EQ(p.predelay_ms, c.predelay_ms);  // at once
        f.frames(24);                                   // 0.4 s: about half way
        // Taking min and max lets one pair of checks serve both directions. For the stairwell the
        // level must lie between 0.125 and 0.415, for the unknown preset between 0.065 and 0.115.
        EXPECT_GT(p.wet, std::min(0.12f, c.wet) + 0.005f);
        EXPECT_LT(p.wet, std::max(0.12f, c.wet) - 0.005f);
        f.frames(36);  // past 0.8 s
        EXPECT_NEAR(p.room_size, c.room_size, 1e-5);
        EXPECT_NEAR(p.wet, c.wet, 1e-5);
        // The state keeps the name that was asked for, even when the values used are those of the
        // street.
        EXPECT_EQ(f.audio->dump_state()["preset"], c.preset);
    }
}

TEST(Ambient, a_scene_change_swaps_the_beds_and_a_bed_fades_in_undisturbed) {
    AudioFixture f(ambient_manifest(), 3.0);
    f.frames(30);  // 0.5 s into the yard bed's 1.5 s fade-in, past two bed checks
    auto yard = f.voices_of("amb/yard");
    ASSERT_EQ(yard.size(), 1u);
    const float half_way = yard[0].volume_db;
    f.frames(30);
    // The voices are snapshots, so they are fetched again to see the new volume.
    yard = f.voices_of("amb/yard");
    ASSERT_EQ(yard.size(), 1u);
    EXPECT_GT(yard[0].volume_db, half_way + 3.0f) << "the bed check restarted the fade-in";

    f.audio->add_zone(zone("stairwell", 30, true));
    f.frames(20);
    EXPECT_EQ(f.audio->ambient().scene(), "stairwell");
    // After 20 frames, about 0.33 s, both beds are present: the new one has started while the old
    // one is still fading.
    ASSERT_EQ(f.voices_of("amb/stairwell").size(), 1u);
    yard = f.voices_of("amb/yard");
    ASSERT_EQ(yard.size(), 1u);
    EXPECT_TRUE(yard[0].stopping);  // fading out over 1.6 s

    // A zone without a scene silences the beds and plays no events.
    f.audio->add_zone(zone("elevator", 60, true));
    // Four seconds is longer than the bed fades, so a voice still found here would be one that was
    // started or kept by mistake.
    f.frames(60 * 4);
    EXPECT_TRUE(f.audio->dump_state()["beds"].empty());
    EXPECT_TRUE(f.voices_of("amb/stairwell").empty());
}

TEST(Ambient, a_missing_bed_is_logged_once_and_the_events_go_on) {
    json s = ambient_manifest();
    s.erase("amb/yard");
    AudioFixture f(s, 0.5);
    // The counter may already hold earlier warnings, so only the difference is checked.
    const long before = engine::log_warning_count();
    f.frames(60 * 6);  // 24 bed checks, and the first bird
    // The 24 checks run 0.25 s apart and would each warn if the miss were not remembered. The
    // bird, due by 5.4 s, must add no warning either.
    EXPECT_EQ(engine::log_warning_count(), before + 1);
    EXPECT_TRUE(f.audio->dump_state()["beds"].empty());
    EXPECT_EQ(f.audio->ambient().scene(), "yard");
}
