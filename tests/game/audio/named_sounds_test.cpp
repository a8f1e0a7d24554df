/*
 * Plays sounds and loops by name through an Audio service and reads the started voices back from
 * the mixer, comparing id, level, rate, distance and bus with tables of expected values. One-shot
 * cases go through check_play, which silences the mixer, steps past the repeat guard, plays and
 * compares. Most tests borrow one static fixture, so voices, loops and guard times outlive a test,
 * and each must clear what it depends on. The paint noise and breathing tests build fixtures of
 * their own. Time moves only when a test calls frames() or update(), which makes delays, glides
 * and ticks countable in steps.
 */
#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "game/audio/noise_loop.h"

using namespace audio_test;
using game::Audio;
using game::SoundOptions;
namespace ea = engine::audio;

namespace {

const glm::vec3 P{1, 0, 0};

// One fixture for the whole table: every id the tables name, each its own short tone.
AudioFixture& shared() {
    // Built on the first call and then reused by later callers, so the sound table is prepared
    // once. The price is shared state: whatever one test leaves playing is still there for the
    // next.
    static AudioFixture f(
        [] {
            engine::json sounds = engine::json::object();
            for (const std::string& id : Audio::named_sound_ids()) sounds[id] = entry(id);
            // Added on top of the named ids because tests below ask for these three by id.
            // Assigning to a key that is already there would just replace its entry, so an overlap
            // does no harm.
            for (const char* id : {"step/wood", "foley/briefcase", "amb/yard"})
                sounds[id] = entry(id);
            sounds["amb/yard"]["loop"] = true;
            return sounds;
        }(),
        2.0);
    // A zone without ambience, so that no bed joins the voices counted here.
    static const bool quiet = [] {
        // Runs once, since the static is initialised on the first call only; a plain statement
        // here would add another zone for each caller. The frame after it lets the service take up
        // the zone before anything is counted.
        f.audio->add_zone({"quiet", "street", "none", 0, [](const glm::vec3&) { return true; }});
        f.frames(1);
        return true;
    }();
    (void)quiet;
    return f;  // its folder goes at exit
}

// One voice that a play must start. The defaults describe a positional SFX voice at normal rate,
// so table rows spell out trailing fields only where they differ.
struct Expect {
    std::string id;
    double level;
    double rate = 1.0;
    // With the default of 1.5 the voice must report a reference distance of 2.4.
    double ref = 1.5;  // reference factor; voice distance is 1.6 × this
    bool positional = true;
    std::string bus = "SFX";
};

// A name, the options it is played with and the voices that must result. An empty voice list means
// that the play must start nothing.
struct Case {
    std::string name;
    SoundOptions o;
    std::vector<Expect> voices;
};

// Plays a case on a quiet mixer and compares every started voice.
void check_play(const Case& c) {
    AudioFixture& f = shared();
    // Stopping the mixer does not move the clock, so the frames after it are needed too: without
    // them a second play of the same name would be dropped as a repeat and the voice count would
    // be 0.
    f.mixer.stop_all();
    f.frames(3);  // past the repeat guard
    f.audio->play(c.name, c.o);
    auto all = f.mixer.voices();
    // Compares the total before looking up ids, so an extra voice with an unexpected id fails as
    // well. A failed ASSERT leaves this function only; the caller goes on with its next case.
    ASSERT_EQ(all.size(), c.voices.size()) << c.name;
    for (const Expect& e : c.voices) {
        auto vs = f.voices_of(e.id);
        ASSERT_EQ(vs.size(), 1u) << c.name << " -> " << e.id;
        const ea::VoiceInfo& v = vs[0];
        // Levels in the tables are linear factors while the mixer reports decibels. The second
        // argument is the floor that stands for silence.
        EXPECT_NEAR(v.target_db, ea::linear_to_db(float(e.level), -100.0f), 1e-3)
            << c.name << " level";
        EXPECT_NEAR(v.rate, e.rate, 1e-4) << c.name << " rate";
        EXPECT_EQ(v.positional, e.positional) << c.name;
        // A plain voice has no distance to check, so the ref column of a PLAIN row has no effect
        // on the result.
        if (e.positional) {
            EXPECT_NEAR(v.ref_distance, 1.6 * e.ref, 1e-4) << c.name << " ref";
        }
        EXPECT_EQ(f.bus_name(v.bus), e.bus) << c.name;
    }
}

// Sets a position in each case, also for rows that expect a plain voice. Those rows thereby prove
// that the name, not the presence of a position, decides whether the voice is placed in the world.
SoundOptions at(std::optional<double> vol = std::nullopt) {
    SoundOptions o;
    o.pos = P;
    o.vol = vol;
    return o;
}

// The rows that play one id: level without and with a caller's level of 0.5.
struct Row {
    const char* name;
    const char* id;
    double level;
    double level_v;
    double ref;
    bool positional;
    const char* bus;
    double rate;
};
constexpr bool POS = true, PLAIN = false;
// An id may serve several names with different settings: "ding" plays elev/ding at rate 1.5 and
// level 0.7, "elevatorDing" plays it at rate 1 and level 0.9. Names whose id or number of voices
// depends on the options belong in the case list further down.
const Row ROWS[] = {
    {"hurt", "voice/hurt", 0.9, 0.9, 1.5, PLAIN, "Voice", 1},
    {"exhale", "voice/exhale", 0.7, 1.0, 1.5, PLAIN, "Voice", 1},
    {"burp", "voice/burp", 0.9, 0.5, 1.5, POS, "Voice", 1},
    {"gulp", "voice/gulp", 0.8, 0.8, 1.5, PLAIN, "Voice", 1},
    {"meow", "foley/meow", 0.9, 0.9, 3, POS, "Voice", 1},
    {"beerOpen", "food/can_open", 0.9, 0.9, 1.5, POS, "SFX", 1},
    {"spray", "foley/whoosh", 0.2, 0.2, 1.5, PLAIN, "SFX", 1},
    {"punch", "impact/punch", 0.9, 0.5, 1.5, POS, "SFX", 1},
    {"slide", "foley/slide", 0.6, 0.5, 1.5, POS, "SFX", 1},
    {"thud", "impact/thud", 0.9, 0.5, 3, POS, "SFX", 1},
    {"plop", "impact/plastic", 0.35, 0.35, 1.5, POS, "SFX", 1.3},
    {"glass", "break/glass", 1.0, 0.5, 3, POS, "SFX", 1},
    {"mirror", "break/mirror", 1.0, 0.5, 3, POS, "SFX", 1},
    {"ceramic", "break/ceramic", 1.0, 0.5, 3, POS, "SFX", 1},
    {"woodBreak", "break/wood", 1.0, 0.5, 3, POS, "SFX", 1},
    {"wallHit", "break/wall", 1.0, 0.5, 4, POS, "SFX", 1},
    {"tvCrash", "break/tv", 1.0, 1.0, 4, POS, "SFX", 1},
    {"bulbPop", "break/bulb", 0.9, 0.9, 2, POS, "SFX", 1},
    {"furnitureFall", "furniture/fall", 1.0, 0.5, 4, POS, "SFX", 1},
    {"sofa", "furniture/sofa", 1.0, 0.5, 1.5, POS, "SFX", 1},
    {"chair", "furniture/chair", 1.0, 0.5, 1.5, POS, "SFX", 1},
    {"doorOpen", "door/creak", 0.8, 0.5, 2, POS, "SFX", 1},
    {"doorSlam", "door/slam", 1.0, 1.0, 3, POS, "SFX", 1},
    {"knock", "door/knock", 1.0, 0.5, 3, POS, "SFX", 1},
    {"locked", "door/locked", 0.8, 0.8, 1.5, POS, "SFX", 1},
    {"squeak", "foley/squeak", 0.6, 0.6, 1.5, POS, "SFX", 1},
    {"click", "elec/switch", 0.84, 1.2, 1.5, POS, "SFX", 1},
    {"spark", "elec/spark", 0.8, 0.8, 2, POS, "SFX", 1},
    {"pop", "elec/toaster_pop", 0.9, 0.9, 2, POS, "SFX", 1},
    {"ding", "elev/ding", 0.7, 0.7, 2, POS, "SFX", 1.5},
    {"elevatorDing", "elev/ding", 0.9, 0.9, 3, POS, "SFX", 1},
    {"tvOn", "elec/tv_on", 0.8, 0.8, 2, POS, "SFX", 1},
    {"tvStatic", "radio/tune", 0.6, 2.0, 1.5, PLAIN, "SFX", 1},
    {"toasterOn", "elec/toaster_on", 0.9, 0.9, 1.5, POS, "SFX", 1},
    {"bulbBurn", "elec/bulb_burn", 0.8, 0.8, 1.5, POS, "SFX", 1},
    {"flush", "water/flush", 1.0, 1.0, 2.5, POS, "SFX", 1},
    {"splash", "water/splash", 0.6, 0.5, 2, POS, "SFX", 1},
    {"drip", "water/drip", 0.55, 1.1, 1.5, POS, "SFX", 1},
    {"rip", "foley/rip", 0.9, 0.9, 2, POS, "SFX", 1},
    {"rummage", "foley/rummage", 0.9, 0.9, 2, POS, "SFX", 1},
    {"twang", "foley/twang", 0.9, 0.9, 2, POS, "SFX", 1},
    {"stamp", "foley/stamp", 0.9, 0.9, 1.5, POS, "SFX", 1},
    {"scrape", "crash/scrape", 0.6, 0.5, 3, POS, "SFX", 1},
    {"doorbell", "ui/doorbell", 0.9, 0.9, 4, POS, "SFX", 1},
    {"typewriter", "foley/typewriter", 0.5, 0.5, 1.5, PLAIN, "UI", 1},
    {"uiClick", "ui/click", 0.9, 0.9, 1.5, PLAIN, "UI", 1},
    {"uiHover", "ui/hover", 0.8, 0.8, 1.5, PLAIN, "UI", 1},
    {"uiOpen", "ui/open", 0.8, 0.8, 1.5, PLAIN, "UI", 1},
    {"uiClose", "ui/close", 0.8, 0.8, 1.5, PLAIN, "UI", 1},
    {"notify", "ui/notify", 0.9, 0.9, 1.5, PLAIN, "UI", 1},
    {"success", "ui/success", 0.9, 0.9, 1.5, PLAIN, "UI", 1},
    {"fail", "ui/fail", 0.9, 0.9, 1.5, PLAIN, "UI", 1},
    {"blip", "ui/blip", 0.8, 0.8, 1.5, PLAIN, "UI", 1},
    {"coins", "ui/coins", 0.9, 0.9, 1.5, PLAIN, "UI", 1},
    {"fanfare", "sting/perfect", 0.9, 0.9, 1.5, PLAIN, "Music", 1},
    {"trombone", "sting/fail", 0.9, 0.9, 1.5, PLAIN, "Music", 1},
    {"arrive", "sting/arrive", 0.9, 0.9, 1.5, PLAIN, "Music", 1},
    {"horn", "sfx/horn", 0.8, 0.5, 6, POS, "SFX", 1},
    {"phoneRing", "sfx/phone_ring", 0.6, 0.5, 1.5, PLAIN, "SFX", 1},
};

// Carries no state of its own; it exists so that each row becomes a separately named test.
class PlayRow : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(PlayRow, plays_its_id_with_the_row_level_ref_and_bus) {
    const Row& r = GetParam();
    // Both rounds play the same name at the same place, so the second one sounds only because
    // check_play first waits out the repeat guard.
    for (bool with_vol : {false, true}) {
        // The order differs from Row: Expect wants the rate third, while Row keeps it last. Both
        // are doubles next to other doubles, so a swap would compile without complaint.
        Expect e{r.id, with_vol ? r.level_v : r.level, r.rate, r.ref, r.positional, r.bus};
        check_play({r.name, at(with_vol ? std::optional<double>(0.5) : std::nullopt), {e}});
    }
}

// The row name becomes part of the test name. GoogleTest wants these unique and made of letters
// and digits, so a name with a slash, such as foley/briefcase, cannot be a row here and is tested
// in the case list instead.
INSTANTIATE_TEST_SUITE_P(AllRows, PlayRow, ::testing::ValuesIn(ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NamedSounds, computed_rows_choose_id_level_and_rate_from_options) {
    // Starts from at(), so edited options keep the position P, and lets each row state just the
    // fields that matter to it.
    auto o = [](auto fn) {
        SoundOptions s = at();
        fn(s);
        return s;
    };
    // Rows for one name differ in a single choice where possible. A grunt turns heavy through mass
    // 35 or through the heavy flag. A beep of 900 plays station/scanner, while 2500 or no
    // frequency plays elec/beep. The siren stays at 0.8 although the caller asks for 0.1. For
    // impacts the expected rate follows the level as 0.89 + 0.15 × level: 0.5 gives 0.965, 0.264
    // gives 0.9296 and 1.0 gives 1.04. An unknown material such as "jelly" falls back to wood.
    std::vector<Case> cases = {
        {"impact",
         o([](auto& s) {
             // A hard metal hit starts two voices: the material at full level and a thud at 0.5
             // with a larger reference.
             s.strength = 8.0;
             s.material = "metal";
         }),
         {{"impact/metal", 1.0, 1.04, 2}, {"impact/thud", 0.5, 1, 3}}},
        {"impact", o([](auto& s) { s.strength = 0.5; }), {{"impact/wood", 0.264, 0.9296, 2}}},
        {"impact",
         o([](auto& s) {
             // Stronger than the metal case, yet no thud is expected: strength alone does not add
             // the second voice.
             s.strength = 9.0;
             s.material = "fabric";
         }),
         {{"impact/fabric", 1.0, 1.04, 2}}},
        {"impact", o([](auto& s) { s.material = "jelly"; }), {{"impact/wood", 0.5, 0.965, 2}}},
        {"crash", at(), {{"crash/light", 0.64, 1, 6}}},
        {"crash", o([](auto& s) { s.strength = 10.0; }), {{"crash/medium", 0.8, 1, 6}}},
        {"grunt",
         o([](auto& s) { s.mass = 35.0; }),
         {{"voice/grunt_heavy", 0.8, 1, 1.5, true, "Voice"}}},
        {"grunt",
         o([](auto& s) { s.vol = 0.3; }),
         {{"voice/grunt_light", 0.3, 1, 1.5, true, "Voice"}}},
        {"grunt",
         o([](auto& s) { s.heavy = true; }),
         {{"voice/grunt_heavy", 0.8, 1, 1.5, true, "Voice"}}},
        {"creak", at(), {{"door/creak", 0.77, 1, 2}}},
        {"creak", o([](auto& s) { s.dur = 1.5; }), {{"door/creak_long", 0.77, 1, 2}}},
        {"crumble", at(), {{"break/crumble", 1.0, 1, 4}}},
        {"crumble", o([](auto& s) { s.wall = true; }), {{"break/wall", 1.0, 1, 4}}},
        {"doorClose", at(0.4), {{"door/close", 0.4, 1, 2.5}}},
        {"doorClose", o([](auto& s) { s.slam = true; }), {{"door/slam", 1.0, 1, 2.5}}},
        {"beep", at(), {{"elec/beep", 0.75, 1, 2}}},
        {"beep", o([](auto& s) { s.freq = 900.0; }), {{"station/scanner", 0.75, 1, 2}}},
        {"beep", o([](auto& s) { s.freq = 2500.0; }), {{"elec/beep", 0.75, 1, 2}}},
        {"ignite", at(), {{"fire/ignite", 1.0, 1, 3}}},
        {"ignite", o([](auto& s) { s.lighter = true; }), {{"foley/lighter", 1.0, 1, 3}}},
        {"siren", o([](auto& s) { s.kind = "fire"; }), {{"siren/fire", 0.8, 1, 15}}},
        {"siren", at(0.1), {{"siren/police", 0.8, 1, 15}}},
        {"elevCreak", at(), {{"elev/start", 0.9, 1, 3}}},
        {"elevCreak", o([](auto& s) { s.stop = true; }), {{"elev/stop", 0.9, 1, 3}}},
        {"step", o([](auto& s) { s.surface = "wood"; }), {{"step/wood", 0.6, 1, 1.2}}},
        {"foley/briefcase",
         o([](auto& s) {
             // A name that is itself a sound id plays directly with the caller's level and rate.
             // The row after it shows that an unknown name starts nothing.
             s.vol = 0.3;
             s.rate = 1.1;
         }),
         {{"foley/briefcase", 0.3, 1.1, 1.5}}},
        {"noSuchName", at(), {}},
    };
    for (const Case& c : cases) check_play(c);
}

// The extra scrape is left to chance, so the crash is repeated 20 times and the test asks only
// that both outcomes turn up.
TEST(NamedSounds, heavy_crash_may_add_a_scrape_later_on_the_clock) {
    AudioFixture& f = shared();
    int scrapes = 0;
    for (int i = 0; i < 20; ++i) {
        // Three frames are 0.05 s, less than the scrape's delay of 0.12 s. A scrape still waiting
        // from the last round therefore has to be removed by stop_all; it would not have run its
        // course by itself.
        f.mixer.stop_all();
        f.frames(3);
        SoundOptions s = at();
        s.strength = 20.0;
        f.audio->play("crash", s);
        auto heavy = f.voices_of("crash/heavy");
        ASSERT_EQ(heavy.size(), 1u);
        // Levels may exceed 1: a heavy crash is expected at 1.2, which is a target above 0 dB.
        EXPECT_NEAR(heavy[0].target_db, ea::linear_to_db(1.2f), 1e-3);
        auto scrape = f.voices_of("crash/scrape");
        // No scrape is a valid outcome of a round, so it is skipped rather than failed.
        if (scrape.empty()) continue;
        ++scrapes;
        // A delayed voice is already listed by the mixer, with its settings in place, before it
        // begins to sound.
        EXPECT_FALSE(scrape[0].started);  // 0.12 s later
        EXPECT_NEAR(scrape[0].ref_distance, 1.6 * 5, 1e-4);
    }
    // Between 5 and 19 scrapes pass. Zero would mean that the scrape never comes, 20 that it comes
    // with each heavy crash.
    EXPECT_GT(scrapes, 4);
    EXPECT_LT(scrapes, 20);
}

TEST(NamedSounds, plain_step_and_eating_use_the_body_sounds) {
    AudioFixture& f = shared();
    f.mixer.stop_all();
    f.frames(3);
    // Played without options, so there is neither surface nor position: the step falls back to
    // concrete, is not positional and has a level of 0.56, against 0.6 for the wood step in the
    // case list.
    f.audio->play("step");
    auto step = f.voices_of("step/concrete");
    ASSERT_EQ(step.size(), 1u);
    EXPECT_FALSE(step[0].positional);
    EXPECT_NEAR(step[0].target_db, ea::linear_to_db(0.56f), 1e-3);

    f.mixer.stop_all();
    // Starts a timed sequence instead of a voice. One frame brings the can, and 33 more frames at
    // 1/60 s bring the gulp 0.55 s later.
    f.audio->play("beer");
    EXPECT_EQ(f.mixer.voice_count(), 0);  // the first step plays at the next frame
    f.frames(1);
    EXPECT_EQ(f.voices_of("food/can_open").size(), 1u);
    f.frames(33);  // 0.55 s
    EXPECT_EQ(f.voices_of("voice/gulp").size(), 1u);

    f.mixer.stop_all();
    f.frames(3);
    f.audio->play("typeTick");
    auto all = f.mixer.voices();
    ASSERT_EQ(all.size(), 1u);
    // The clip carries the played name itself rather than a manifest id with a folder.
    EXPECT_EQ(all[0].clip->name(), "typeTick");
    EXPECT_EQ(f.bus_name(all[0].bus), "UI");
    EXPECT_NEAR(all[0].target_db, ea::linear_to_db(0.4f), 1e-3);
    // The tick sounds in the mixer but must not be the newest entry in the service's own voice
    // list. The empty() test comes first because back() on an empty vector is undefined.
    EXPECT_TRUE(f.audio->voices().empty() || f.audio->voices().back()->id != "typeTick");
}

// The running count tells the story: the repeat for box1 is dropped (1), box2 has a guard of its
// own (2), and a gap of 0 lets box2 repeat at once (3).
TEST(NamedSounds, repeat_guard_drops_quick_repeats_per_key) {
    AudioFixture& f = shared();
    f.mixer.stop_all();
    f.frames(3);
    SoundOptions a = at();
    a.key = "box1";
    f.audio->play("impact", a);
    f.frames(1);  // 1/60 s later
    f.audio->play("impact", a);
    EXPECT_EQ(f.mixer.voice_count(), 1);
    a.key = "box2";
    f.audio->play("impact", a);
    EXPECT_EQ(f.mixer.voice_count(), 2);
    // No frame has passed since box2 was played, so with the default gap this call would be
    // dropped like the second one for box1.
    a.gap = 0;
    f.audio->play("impact", a);
    EXPECT_EQ(f.mixer.voice_count(), 3);
    f.audio->play("noSuchName");  // guarded as well, plays nothing
    EXPECT_EQ(f.mixer.voice_count(), 3);
}

namespace {

// level is what the voice must end up with, after any factor. For fire the caller's 0.5 times a
// vol_mul of 2.2 gives 1.1.
struct LoopExpect {
    std::string name;
    SoundOptions o;
    std::string id;  // sampled id; "" for tickers, noise and dead handles
    double level;
    double ref = 1.5;
    double vol_mul = 1.0;
};

}  // namespace

TEST(NamedLoops, every_sampled_row_starts_its_id_with_level_and_ref) {
    auto o = [](std::optional<double> vol, auto fn) {
        SoundOptions s = at(vol);
        fn(s);
        return s;
    };
    auto none = [](auto&) {};
    // Options pick the id here too. Water without a kind plays the tap, but a level of 0.45
    // selects the tub, as does kind "tub". That 0.45 must come out as 1.08, which is 2.4 times as
    // much, while vol_mul stays 1. Hum moves from elev/motor at 52 to amb/fridge at 70 and
    // amb/lamp_buzz at 90.
    std::vector<LoopExpect> cases = {
        {"water", at(), "water/tap", 0.84, 1.5},
        {"water", at(0.45), "water/tub", 1.08, 1.5},
        {"water", o(std::nullopt, [](auto& s) { s.kind = "tub"; }), "water/tub", 0.84, 1.5},
        {"water", o(std::nullopt, [](auto& s) { s.kind = "shower"; }), "water/shower", 0.84, 1.5},
        {"fire", at(0.5), "fire/loop", 1.1, 3.0, 2.2},
        {"tvStatic", at(), "amb/tv_static", 0.6, 2.0},
        {"hum", at(), "elev/motor", 0.8, 2.5},
        {"hum", o(std::nullopt, [](auto& s) { s.freq = 52.0; }), "elev/motor", 0.8, 2.5},
        {"hum", o(std::nullopt, [](auto& s) { s.freq = 70.0; }), "amb/fridge", 1.6, 2.5},
        {"hum", o(std::nullopt, [](auto& s) { s.freq = 90.0; }), "amb/lamp_buzz", 1.6, 2.5},
        {"alarm", o(std::nullopt, [](auto& s) { s.car = true; }), "siren/car_alarm", 0.75, 6.0},
        {"pump", at(), "station/pump", 0.8, 2.5},
        {"pee", o(0.5, none), "station/pee", 0.5, 1.5},
        {"amb/yard", o(std::nullopt, [](auto& s) { s.ref = 4.0; }), "amb/yard", 1.0, 4.0},
    };
    AudioFixture& f = shared();
    for (const LoopExpect& c : cases) {
        f.mixer.stop_all();
        f.frames(1);
        auto h = f.audio->loop(c.name, c.o);
        ASSERT_FALSE(h->ended()) << c.name;
        EXPECT_EQ(h->id, c.id) << c.name;
        EXPECT_DOUBLE_EQ(h->vol_mul, c.vol_mul) << c.name;
        auto vs = f.voices_of(c.id);
        ASSERT_EQ(vs.size(), 1u) << c.name;
        EXPECT_TRUE(vs[0].loop);
        // The target is set at once while the current volume still sits at the silent floor. This
        // holds only because no frame runs between loop() and the check.
        EXPECT_FLOAT_EQ(vs[0].volume_db, -100.0f) << c.name << ": fades in";
        EXPECT_NEAR(vs[0].target_db, ea::linear_to_db(float(c.level), -100.0f), 1e-3) << c.name;
        EXPECT_NEAR(vs[0].ref_distance, 1.6 * c.ref, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(vs[0].rate, 1.0f);
        // A live loop is appended to the service's list, which is what lets stop_all find it
        // later.
        EXPECT_EQ(f.audio->loops().back(), h);
    }
    // The service outlives this test, so its loops are ended here and do not carry over into the
    // next one.
    f.audio->stop_all();
}

TEST(NamedLoops, fire_set_volume_keeps_its_factor_and_glides) {
    AudioFixture& f = shared();
    f.mixer.stop_all();
    auto h = f.audio->loop("fire", at());
    // Half a second for the loop's own fade-in, so that the glide measured below comes from
    // set_volume.
    f.frames(30);
    // The handle applies its factor again on each change: 0.5 × 2.2 = 1.1. Passing 0.5 straight on
    // would lower the fire by more than half.
    h->set_volume(0.5);
    auto v = f.mixer.voice_info(h->voice());
    EXPECT_NEAR(v->target_db, ea::linear_to_db(1.1f), 1e-3);
    // After 0.09 s the volume must still be over 1 dB short of the target, and after 0.19 s it
    // must have arrived. A jump fails the first check and a slow glide the second.
    f.audio->update(0.09);
    EXPECT_LT(f.mixer.voice_info(h->voice())->volume_db, ea::linear_to_db(1.1f) - 1.0f);
    f.audio->update(0.1);
    EXPECT_NEAR(f.mixer.voice_info(h->voice())->volume_db, ea::linear_to_db(1.1f), 1e-3);
    f.audio->stop_all();
}

TEST(NamedLoops, tickers_tick_after_each_interval_and_skip_silent_ticks) {
    AudioFixture& f = shared();
    f.mixer.stop_all();
    f.frames(1);
    SoundOptions o = at();
    // Options give the interval in milliseconds, while the ticker keeps seconds: 480 becomes 0.48.
    o.interval = 480.0;
    auto h = f.audio->loop("ticks", o);
    ASSERT_TRUE(h->ticker);
    EXPECT_DOUBLE_EQ(h->ticker->interval, 0.48);
    EXPECT_DOUBLE_EQ(h->vol, 0.75);
    // Four steps make 0.4 s, short of 0.48, so nothing may sound yet. The fifth reaches 0.5 s and
    // gives the first tick; a loop does not tick at its start.
    for (int i = 0; i < 4; ++i) f.audio->update(0.1);
    EXPECT_TRUE(f.voices_of("elec/tick").empty());
    f.audio->update(0.1);
    auto ticks = f.voices_of("elec/tick");
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(ticks[0].target_db, ea::linear_to_db(0.75f), 1e-3);
    EXPECT_NEAR(ticks[0].ref_distance, 1.6 * 2, 1e-4);

    h->set_volume(0.0);
    // Removes the tick already heard, so that the check below sees new ones only. The ten steps
    // cover 1.0 s, time for two intervals.
    f.mixer.stop_all();
    for (int i = 0; i < 10; ++i) f.audio->update(0.1);
    EXPECT_TRUE(f.voices_of("elec/tick").empty());
    h->set_volume(0.2);
    // A ticker scales the caller's level by 3, so 0.2 is kept as 0.6.
    EXPECT_DOUBLE_EQ(h->vol, 0.6);
    for (int i = 0; i < 5; ++i) f.audio->update(0.1);
    EXPECT_EQ(f.voices_of("elec/tick").size(), 1u);

    // Without the car option the alarm is a ticker; with it, the table above expects the sampled
    // siren/car_alarm loop.
    auto alarm = f.audio->loop("alarm", at());
    ASSERT_TRUE(alarm->ticker);
    EXPECT_EQ(alarm->ticker->id, "elec/alarm_beep");
    EXPECT_DOUBLE_EQ(alarm->ticker->interval, 0.7);
    EXPECT_DOUBLE_EQ(alarm->vol, 0.75);
    f.audio->stop_all();
}

TEST(NamedLoops, noise_loops_radio_and_dead_handles) {
    AudioFixture& f = shared();
    f.mixer.stop_all();
    struct Noise {
        const char* name;
        double gain;
        bool positional;
    };
    for (Noise n :
         {Noise{"spray", 0.4, false}, Noise{"scrape", 0.0, true}, Noise{"paint", 0.0, false}}) {
        // The same position goes to the three loops, yet only "scrape" becomes positional.
        // "scrape" and "paint" start at gain 0 and wait for set_volume to be heard.
        auto h = f.audio->loop(n.name, at());
        ASSERT_TRUE(h->noise) << n.name;
        EXPECT_DOUBLE_EQ(h->noise->gain, n.gain) << n.name;
        EXPECT_EQ(h->is_positional(), n.positional) << n.name;
        auto v = f.mixer.voice_info(h->voice());
        ASSERT_TRUE(v);
        // Noise is generated while it plays, so the voice has no clip.
        EXPECT_EQ(v->clip, nullptr);
        EXPECT_EQ(f.bus_name(v->bus), "SFX");
        h->set_volume(0.3);
        EXPECT_DOUBLE_EQ(h->noise->gain, 0.3);
    }

    // The radio is a music speaker of the service's own; a maker set in its place is used.
    EXPECT_FALSE(f.audio->loop("radio", at())->ended());
    std::string track;
    // While a factory is set, "radio" gets its handle from it. The options name no track, so the
    // default "lofi" must arrive here.
    f.audio->set_speaker_factory(
        [&](const glm::vec3&, double, const std::string& t, const SoundOptions&) {
            track = t;
            return std::make_shared<game::SoundHandle>(
                *f.audio, f.audio->sample("amb/yard")->voice(), 0.5, true, "amb/yard", false);
        });
    size_t before = f.audio->loops().size();
    auto radio = f.audio->loop("radio", at());
    EXPECT_FALSE(radio->ended());
    EXPECT_EQ(track, "lofi");
    EXPECT_EQ(f.audio->loops().size(), before + 1);
    // The lambda refers to the local track, while the service lives on in the static fixture.
    // Leaving it installed would let a later radio write to a variable that is gone.
    f.audio->set_speaker_factory({});

    // A name that cannot loop still yields a handle, already ended, so callers need no null check.
    // The calls below must do nothing, and dist() reads 0.
    for (const char* name : {"breath", "noSuchLoop", "no/such_id"}) {
        auto d = f.audio->loop(name, at());
        EXPECT_TRUE(d->ended()) << name;
        d->set_volume(1.0);
        d->set_pos(glm::vec3(1, 2, 3));
        d->set_rate(2.0);
        d->stop();
        EXPECT_EQ(d->dist(), 0.0);
    }
    EXPECT_EQ(f.audio->loops().size(), before + 1);  // dead handles are not kept
    f.audio->stop_all();
}

TEST(NamedLoops, stop_all_stops_loops_and_tickers_but_not_sampled_beds) {
    AudioFixture& f = shared();
    f.mixer.stop_all();
    f.frames(1);
    auto water = f.audio->loop("water", at());
    auto ticks = f.audio->loop("ticks", at());
    SoundOptions bed;
    bed.loop = true;
    // Started through sample(), not loop(), which is the difference that keeps it out of reach of
    // stop_all.
    auto yard = f.audio->sample("amb/yard", bed);
    f.audio->stop_all();
    EXPECT_TRUE(water->ended());
    EXPECT_TRUE(ticks->ended());
    EXPECT_FALSE(yard->ended());
    EXPECT_TRUE(f.audio->loops().empty());
    // Two seconds of updates give the stopped water time to leave the mixer and a surviving ticker
    // time to betray itself.
    for (int i = 0; i < 20; ++i) f.audio->update(0.1);
    EXPECT_TRUE(f.voices_of("elec/tick").empty());
    EXPECT_TRUE(f.voices_of("water/tap").empty());
    EXPECT_EQ(f.voices_of("amb/yard").size(), 1u);
    // Audio::stop_all leaves this bed running, so its own handle has to end it before the shared
    // service goes to the next test.
    yard->stop();
}

TEST(NamedLoops, paint_noise_is_silent_until_its_owner_raises_the_gain) {
    // An empty sound table is enough, because noise needs no manifest entry.
    AudioFixture f(engine::json::object());
    auto h = f.audio->loop("paint");
    // Runs the service without advancing time, renders one buffer and returns its peak. Complete
    // silence gives exactly 0, so the check below can compare for equality.
    auto loudness = [&] {
        f.audio->update(0.0);
        std::vector<float> buf(2 * 4800);
        f.mixer.render(buf);
        float p = 0;
        for (float v : buf) p = std::max(p, std::fabs(v));
        return p;
    };
    loudness();
    EXPECT_EQ(loudness(), 0.0f);
    h->set_volume(0.8);
    loudness();  // the buffer already queued at gain 0 plays out first
    loudness();
    loudness();
    EXPECT_GT(loudness(), 0.01f);
}

TEST(BodySounds, breathing_follows_fatigue_and_stops_while_paused) {
    engine::json sounds = engine::json::object();
    for (const char* id :
         {"voice/breath_run", "voice/breath_calm", "voice/breath_gasp", "voice/cough"})
        sounds[id] = entry(id);
    AudioFixture f(sounds, 0.1);
    game::LocalPlayerState p;
    p.game_playing = true;
    p.running = true;
    p.fatigue = 30;
    // Captures p by reference and hands out a fresh copy per call, so changing p later, as the
    // pause below does, reaches the service at its next update.
    f.audio->player_audio().set_player_source([&] { return std::optional(p); });
    int runs = 0;
    for (int i = 0; i < 600; ++i) {  // 10 s
        f.audio->update(1.0 / 60.0);
        for (auto& v : f.voices_of("voice/breath_run")) {
            EXPECT_NEAR(v.target_db, ea::linear_to_db(0.25f), 1e-3);
            EXPECT_EQ(f.bus_name(v.bus), "Voice");
        }
        if (!f.voices_of("voice/breath_run").empty()) {
            ++runs;
            // Clears the breath just counted. Otherwise the same voice would still be listed in
            // the next frame and count again.
            f.mixer.stop_all();
        }
    }
    // The 8 s left after the first breath hold 8 to 10 more at these gaps, hence 9 to 11 in total.
    EXPECT_GE(runs, 9);  // first at 2 s, then every 0.8..1.0 s
    EXPECT_LE(runs, 11);

    p.game_playing = false;
    // While the game is not playing the timer must stand still, not merely stay quiet, so 5 s of
    // updates have to leave exactly the same value.
    double timer = f.audio->player_audio().breath_timer();
    for (int i = 0; i < 300; ++i) f.audio->update(1.0 / 60.0);
    EXPECT_EQ(f.audio->player_audio().breath_timer(), timer);
    EXPECT_EQ(f.mixer.voice_count(), 0);
}
