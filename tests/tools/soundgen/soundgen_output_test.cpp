// Checks what the built sound generator writes: the manifest, that every file decodes and
// sounds, the ids the game plays, loops, and (in temporary folders) determinism and the stamp.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include <unistd.h>

#include "../../../tools/soundgen/dsp.h"
#include "engine/io/files.h"
#include "engine/io/json.h"

namespace {

namespace fs = std::filesystem;
namespace dsp = soundgen::dsp;

// Runs the sound generator and judges its files by decoding and measuring them. The fixture runs
// it once for the whole suite, into the game folder, and keeps the parsed manifest in static
// members that the tests share. From there a test goes from a sound's id to its manifest entry,
// from the entry's file names to paths through file_of, and through decode to samples that the dsp
// functions measure. Only the last test makes a second output folder, so that it can compare two
// runs and delete a file without touching the shared output.
fs::path tool_path() {
    return fs::path(VALMORA_BIN).parent_path() / "tools" / "soundgen";
}

// The process id in the name keeps test processes running side by side apart, as in
// "valmora_soundgen_b_4321". Whatever an earlier process left under the same name is removed
// first, so the folder starts empty; the caller deletes it when done.
fs::path fresh_dir(const std::string& name) {
    fs::path d =
        fs::temp_directory_path() / ("valmora_soundgen_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// The single quotes keep a tool path or output folder with spaces in one piece. The extra text is
// not quoted, so the shell splits it into separate arguments. The tool's own output is thrown away
// and the raw status of std::system is returned, of which callers only test whether it is 0.
int run_tool(const fs::path& out, const std::string& extra = "") {
    std::string cmd = "'";
    cmd += tool_path().string();
    cmd += "' '--out=";
    cmd += out.string();
    cmd += "' ";
    cmd += extra;
    cmd += " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

// Channel count and rate describe the file as stored, but only the first channel's samples are
// kept, so the size of left is the number of frames, not of samples over all channels.
struct Decoded {
    int channels = 0, rate = 0;
    dsp::Mono left;
};

std::optional<Decoded> decode(const fs::path& p) {
    // Zeroed because libsndfile wants the format field to be 0 when a file is opened for reading;
    // sf_open then fills in the rest.
    SF_INFO info{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
    if (!f) return std::nullopt;
    // Frames are interleaved, so a stereo file of 1000 frames needs 2000 floats.
    std::vector<float> buf(size_t(info.frames) * size_t(info.channels));
    sf_count_t got = sf_readf_float(f, buf.data(), info.frames);
    sf_close(f);
    // Sized by the frames really read, which may be fewer than the header announced, so that no
    // unread zeros pass for sound.
    Decoded d{info.channels, info.samplerate, dsp::Mono(size_t(got))};
    // Steps by whole frames to take the first channel: in stereo, frame 3 starts at index 6.
    for (sf_count_t i = 0; i < got; ++i) d.left[size_t(i)] = buf[size_t(i) * size_t(info.channels)];
    return d;
}

// The members are static because GoogleTest builds a new fixture object for each test, while the
// generator's run and the parsed manifest have to serve the whole suite.
class SoundgenOutput : public ::testing::Test {
protected:
    // The build has already run the generator into the game folder; its output is read there
    // (the generator's stamp makes this run a no-op when it is current).
    static void SetUpTestSuite() {
        // Leaves the members at their defaults when there is no tool; SetUp makes the same check
        // and turns it into a skip for each test.
        if (!fs::exists(tool_path())) return;
        _out = new fs::path(VALMORA_GAME_DIR);
        // True only for exit status 0. The manifest is loaded only then, and its pointer stays
        // null if it cannot be read, which SetUp reports.
        _ran = run_tool(*_out) == 0;
        if (_ran) {
            auto m = engine::load_json_file(*_out / "assets/audio/manifest.json");
            if (m) _manifest = new engine::json(*m);
        }
    }
    static void TearDownTestSuite() {
        // Both may still be null when the tool was absent, and deleting null does nothing.
        delete _out, delete _manifest;
        _out = nullptr, _manifest = nullptr;
    }
    // Guards the test bodies: after a skip or a failed assertion here GoogleTest does not run the
    // body, so the tests may use _out and _manifest without checking them. The skip comes first,
    // as a missing tool also leaves _ran false and would otherwise count as a failure.
    void SetUp() override {
        if (!fs::exists(tool_path())) GTEST_SKIP() << "the sound generator is not built";
        ASSERT_TRUE(_ran);
        ASSERT_NE(_manifest, nullptr) << "the manifest is not valid JSON";
    }
    // Reads through _manifest, so it may be used only once SetUp has passed and before the suite
    // is torn down.
    static const engine::json& sounds() { return engine::js::obj(*_manifest, "sounds"); }
    // Manifest names carry neither folder root nor extension: "break/glass_1" becomes
    // assets/audio/ogg/break/glass_1.ogg under the output folder.
    static fs::path file_of(const std::string& name) {
        return *_out / "assets/audio/ogg" / (name + ".ogg");
    }

    static inline fs::path* _out = nullptr;
    static inline engine::json* _manifest = nullptr;
    static inline bool _ran = false;
};

TEST_F(SoundgenOutput, every_entry_is_well_formed_and_every_file_decodes_and_sounds) {
    const std::set<std::string> cats = {"music", "ambient", "sfx", "voice", "ui"};
    // Asserted first, because an empty or nearly empty manifest would let the loop below pass with
    // little or nothing checked.
    ASSERT_GT(sounds().size(), 150u);
    for (const auto& [id, e] : sounds().items()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(cats.count(engine::js::str(e, "cat")));
        EXPECT_GT(engine::js::num(e, "vol"), 0.0);
        EXPECT_GT(engine::js::num(e, "ref"), 0.0);
        // The fallback of -1 makes a missing pitch fail, since 0 itself is an accepted value.
        EXPECT_GE(engine::js::num(e, "pitch", -1), 0.0);
        // The key is tested before it is read: indexing a const JSON object with an absent key is
        // undefined. The value must be a real boolean; a 0 or 1 does not pass.
        ASSERT_TRUE(e.contains("loop") && e["loop"].is_boolean());
        const engine::json& files = engine::js::arr(e, "files");
        // An entry without files would otherwise pass, as the loop over them would not run.
        ASSERT_FALSE(files.empty());
        for (const auto& f : files) {
            std::string name = engine::js::as_str(f);
            EXPECT_TRUE(engine::is_safe_relative_path(name));
            auto d = decode(file_of(name));
            // Asserted because the lines below look inside the optional; the first file that fails
            // to decode therefore ends the test.
            ASSERT_TRUE(d) << name;
            EXPECT_EQ(d->rate, 44100);
            EXPECT_TRUE(d->channels == 1 || d->channels == 2);
            // At 44100 frames a second, 400 frames are about 9 ms.
            EXPECT_GT(d->left.size(), 400u);
            // Loudness is judged on the first channel alone, so a stereo file has to sound there.
            // The bounds ask for a peak above 0.05 and no higher than 1.0, which is full scale for
            // float samples.
            EXPECT_GT(dsp::peak(d->left), 0.05) << name << " is silent";
            EXPECT_LE(dsp::peak(d->left), 1.0);
        }
    }
}

TEST_F(SoundgenOutput, holds_every_id_that_the_game_plays) {
    // Kept by hand: an id newly used by the game is covered only once it is added here. Only the
    // presence of the entry is checked; its fields and files are the business of the test above,
    // which walks the whole manifest.
    const char* ids[] = {"impact/wood",
                         "impact/metal",
                         "impact/cardboard",
                         "impact/glass",
                         "impact/ceramic",
                         "impact/fabric",
                         "impact/plastic",
                         "impact/stone",
                         "impact/thud",
                         "impact/punch",
                         "crash/light",
                         "crash/medium",
                         "crash/heavy",
                         "crash/scrape",
                         "voice/grunt_light",
                         "voice/grunt_heavy",
                         "door/creak",
                         "door/creak_long",
                         "break/wall",
                         "break/crumble",
                         "door/slam",
                         "door/close",
                         "station/scanner",
                         "elec/beep",
                         "foley/lighter",
                         "fire/ignite",
                         "siren/fire",
                         "siren/police",
                         "elev/stop",
                         "elev/start",
                         "voice/hurt",
                         "voice/exhale",
                         "voice/burp",
                         "voice/gulp",
                         "foley/meow",
                         "food/can_open",
                         "foley/whoosh",
                         "foley/slide",
                         "break/glass",
                         "break/mirror",
                         "break/ceramic",
                         "break/wood",
                         "break/tv",
                         "break/bulb",
                         "furniture/fall",
                         "furniture/sofa",
                         "furniture/chair",
                         "door/knock",
                         "door/locked",
                         "foley/squeak",
                         "elec/switch",
                         "elec/spark",
                         "elec/toaster_pop",
                         "elev/ding",
                         "elec/tv_on",
                         "radio/tune",
                         "elec/toaster_on",
                         "elec/bulb_burn",
                         "water/flush",
                         "water/splash",
                         "water/drip",
                         "foley/rip",
                         "foley/rummage",
                         "foley/twang",
                         "foley/stamp",
                         "ui/doorbell",
                         "foley/typewriter",
                         "ui/click",
                         "ui/hover",
                         "ui/open",
                         "ui/close",
                         "ui/notify",
                         "ui/success",
                         "ui/fail",
                         "ui/blip",
                         "ui/coins",
                         "sting/perfect",
                         "sting/fail",
                         "sting/arrive",
                         "sting/good",
                         "sting/catastrophe",
                         "water/tub",
                         "water/shower",
                         "water/tap",
                         "fire/loop",
                         "amb/tv_static",
                         "elev/motor",
                         "amb/fridge",
                         "amb/lamp_buzz",
                         "elec/tick",
                         "siren/car_alarm",
                         "elec/alarm_beep",
                         "station/pump",
                         "station/pee",
                         "amb/yard",
                         "amb/industrial",
                         "amb/road",
                         "amb/cabin",
                         "amb/shop",
                         "amb/stairwell",
                         "amb/apartment",
                         "amb1/bird",
                         "amb1/crow",
                         "amb1/horn_far",
                         "amb1/metal_creak",
                         "amb1/machinery",
                         "amb1/train_horn",
                         "amb1/train_pass",
                         "amb1/powerline_crackle",
                         "amb1/dog",
                         "amb1/neighbor",
                         "step/concrete",
                         "step/stairs",
                         "step/wood",
                         "step/tile",
                         "step/carpet",
                         "step/metal",
                         "step/grass",
                         "step/mud",
                         "step/asphalt",
                         "step/shoe",
                         "foley/cloth",
                         "voice/breath_gasp",
                         "voice/breath_run",
                         "voice/breath_calm",
                         "voice/cough",
                         "voice/hiccup",
                         "food/wrapper",
                         "food/crunch",
                         "food/chew",
                         "station/bag",
                         "food/coffee_machine",
                         "food/sip",
                         "food/bottle_open",
                         "inst/kick",
                         "inst/snare",
                         "inst/rim",
                         "inst/hat",
                         "inst/hat_open",
                         "inst/crash",
                         "inst/shaker",
                         "inst/vinyl",
                         "music/radio_song",
                         "radio/static",
                         "foley/briefcase",
                         "foley/papers",
                         "foley/pen",
                         "dog/bark_short",
                         "dog/growl",
                         "dog/whine",
                         "vo/babble_angry",
                         "elev/button",
                         "elev/doors",
                         "truck/key",
                         "truck/eng_start",
                         "truck/seatbelt",
                         "truck/eng_stop",
                         "truck/eng_on_800",
                         "truck/eng_on_1500",
                         "truck/eng_on_2400",
                         "truck/eng_on_3400",
                         "truck/eng_on_4400",
                         "truck/eng_off_1500",
                         "truck/eng_off_3000",
                         "truck/road",
                         "truck/wind",
                         "truck/tyre_squeal",
                         "truck/tyre_screech",
                         "truck/brake_squeal",
                         "truck/blinker_on",
                         "truck/blinker_off",
                         "truck/eng_sputter",
                         "truck/rear_doors",
                         "truck/door_open",
                         "truck/door_close",
                         "station/door_bell",
                         "station/register",
                         "station/pay",
                         "station/counter",
                         "weather/rain_window",
                         "sfx/horn",
                         "sfx/phone_ring"};
    // Expected rather than asserted, so one run names all the missing ids.
    for (const char* id : ids) EXPECT_TRUE(engine::js::has(sounds(), id)) << id;
    // Every sampled key of every instrument.
    const std::pair<const char*, std::vector<int>> inst[] = {{"inst/piano_", {36, 48, 60, 72, 84}},
                                                             {"inst/epiano_", {48, 60, 72}},
                                                             {"inst/pad_", {48, 60, 72}},
                                                             {"inst/strings_", {48, 60, 72}},
                                                             {"inst/accordion_", {60, 72}},
                                                             {"inst/brass_", {60, 72}},
                                                             {"inst/bass_", {36, 48}},
                                                             {"inst/guitar_", {48, 60}},
                                                             {"inst/dist_", {40, 52}}};
    for (const auto& [prefix, keys] : inst)
        for (int k : keys)
            EXPECT_TRUE(engine::js::has(sounds(), prefix + std::to_string(k))) << prefix << k;
}

TEST_F(SoundgenOutput, continuous_sounds_are_loops_and_join_without_a_click) {
    // The flag is checked by name first because the loop below passes over entries that are not
    // marked as loops: a sound that lost its flag would go unmeasured instead of failing.
    for (const char* id :
         {"amb/yard", "fire/loop", "water/tap", "elev/motor", "inst/pad_60", "inst/strings_48",
          "inst/accordion_72", "truck/eng_on_800", "inst/vinyl", "music/radio_song"})
        EXPECT_TRUE(engine::js::boolean(engine::js::obj(sounds(), id), "loop")) << id;
    for (const auto& [id, e] : sounds().items()) {
        if (!engine::js::boolean(e, "loop")) continue;
        SCOPED_TRACE(id);
        for (const auto& f : engine::js::arr(e, "files")) {
            auto d = decode(file_of(engine::js::as_str(f)));
            ASSERT_TRUE(d);
            // The jump from the last sample to the first stays within the sound's own
            // ordinary sample-to-sample movement.
            std::vector<double> steps;
            // The distances between neighbouring samples, one fewer than there are samples. They
            // show how fast this sound normally moves, so a noisy loop is allowed a larger jump at
            // the join than a smooth one.
            for (size_t i = 1; i < d->left.size(); ++i)
                steps.push_back(std::abs(d->left[i] - d->left[i - 1]));
            // Puts in place only the element that a full sort would leave at that index, which is
            // cheaper than sorting a long recording. With 1000 steps it is index 990.
            std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100),
                             steps.end());
            // The 99th percentile is used instead of the largest step, so that a few sharp
            // transients inside the sound do not widen the limit for the join.
            double p99 = steps[steps.size() * 99 / 100];
            // The floor of 0.01 keeps very quiet or slow sounds from being held to a tiny limit: a
            // p99 of 0.002 gives 0.01, while a p99 of 0.03 gives 0.06.
            EXPECT_LE(std::abs(d->left.back() - d->left.front()), std::max(0.01, 2.0 * p99));
        }
    }
}

TEST_F(SoundgenOutput, breaking_glass_is_much_brighter_than_a_cardboard_thud) {
    // Averages the measure over all files of the id, so the result speaks for the sound as a whole
    // and a single dull or bright variant weighs only its share.
    auto bright = [&](const std::string& id) {
        double sum = 0;
        auto files = engine::js::arr(engine::js::obj(sounds(), id), "files");
        for (const auto& f : files)
            sum += dsp::energy_above(decode(file_of(engine::js::as_str(f)))->left, 4000);
        return sum / double(files.size());
    };
    double glass = bright("break/glass"), card = bright("impact/cardboard");
    EXPECT_GT(glass, 0.3);
    // A ratio on top of the absolute bound: with glass at 0.6, cardboard has to stay below 0.03.
    // The bound before it keeps two nearly dark sounds from passing on their ratio alone.
    EXPECT_GT(glass, 20 * card);
    // A metal hit rings far longer than a wooden knock.
    auto length = [&](const std::string& id) {
        // Adds "_1" to the id and opens that file directly, without asking the manifest, so the
        // ids passed in must have a variant of that name. The length comes from the decoded
        // samples.
        return dsp::seconds_of(decode(file_of(id + "_1"))->left);
    };
    // If the wooden knock lasts 0.2 s, the metal hit must last more than 0.5 s.
    EXPECT_GT(length("impact/metal"), 2.5 * length("impact/wood"));
}

TEST_F(SoundgenOutput, runs_give_the_same_bytes_and_an_unchanged_output_is_skipped) {
    // Starts empty, with no stamp, so the first run has to generate everything and cannot skip.
    fs::path other = fresh_dir("b");
    ASSERT_EQ(run_tool(other), 0);
    // Four files stand for the rest, from a single break to a whole song; comparing the complete
    // output would take longer.
    for (const char* name : {"break/glass_1", "amb/yard", "inst/piano_60", "music/radio_song"})
        EXPECT_EQ(engine::read_text_file(file_of(name)),
                  engine::read_text_file(other / "assets/audio/ogg" / (std::string(name) + ".ogg")))
            << name;
    // Compared as text, not as parsed JSON, so the order of the entries and the formatting must
    // repeat as well.
    EXPECT_EQ(engine::read_text_file(*_out / "assets/audio/manifest.json"),
              engine::read_text_file(other / "assets/audio/manifest.json"));
    // With the stamp in place a second run writes nothing.
    auto before = fs::last_write_time(other / "assets/audio/ogg/amb/yard.ogg");
    // The same folder again, now with the stamp of the first run. The unchanged write time of one
    // file shows that it was not rewritten, which equal contents could not show.
    ASSERT_EQ(run_tool(other), 0);
    EXPECT_EQ(fs::last_write_time(other / "assets/audio/ogg/amb/yard.ogg"), before);
    // A missing file brings the work back.
    fs::remove(other / "assets/audio/ogg/ui/click.ogg");
    ASSERT_EQ(run_tool(other), 0);
    EXPECT_TRUE(fs::exists(other / "assets/audio/ogg/ui/click.ogg"));
    fs::remove_all(other);
}

}  // namespace
