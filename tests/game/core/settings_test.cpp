/*
 * Checks how settings are loaded, repaired, saved and turned into a quality preset. The
 * constructor reads settings.json, replaces unusable values with defaults, sets aside a file it
 * cannot use, and picks a quality for the device when none fits; set_value then saves at once and
 * signals the key. Presets are layered: the desktop table, the mobile overrides, then the player's
 * own shadow, post and draw distance choices. Because the file outlives a Settings object, a test
 * can write one first or open a second object to see what was stored.
 */
#include "game/core/settings.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/temp_dir.h"

namespace {

using engine::json;
using game::Settings;

class SettingsStore : public ::testing::Test {
protected:
    // Must stay above files, whose paths are built from it; members are initialised in order of
    // declaration.
    TempDir dir;
    engine::Files files{dir.path() / "game", dir.path() / "user"};

    // The ASSERT leaves only this helper: a failed write marks the test as failed, but the test
    // body carries on.
    void write_file(const std::string& text) {
        ASSERT_TRUE(files.write_user_file("settings.json", text));
    }
    // A missing file and one that does not parse both read as null, so a caller's comparison fails
    // instead of the read.
    json read_file() {
        auto t = files.read_user_file("settings.json");
        return t ? engine::parse_json(*t).value_or(json()) : json();
    }
    // Files that store "TestGPU" as deviceGpu match this device, which keeps the constructor from
    // picking a quality again.
    game::DeviceFacts desktop() {
        game::DeviceFacts d;
        d.gpu = "TestGPU";
        return d;
    }
    game::DeviceFacts phone() {
        game::DeviceFacts d = desktop();
        d.mobile_platform = true;
        return d;
    }
};

// With no adapter name the stored value is "none". The file is read back without any set_value, so
// the constructor itself must have saved.
TEST_F(SettingsStore, first_run_picks_medium_writes_the_device_keys_and_saves) {
    Settings s(files, game::DeviceFacts{});
    EXPECT_EQ(s.text("quality", ""), "medium");
    EXPECT_EQ(s.g("deviceGpu"), "none");
    EXPECT_EQ(s.g("deviceTier"), "medium");
    EXPECT_TRUE(s.g("menuOrbit").is_null());
    json saved = read_file();
    EXPECT_EQ(saved["deviceGpu"], "none");
    EXPECT_EQ(saved["master"], 0.8);
}

// Only the bad quality is replaced; the valid keys beside it stay. myKey means nothing to Settings
// but has to survive both the load and the rewrite that set_value causes.
TEST_F(SettingsStore, round_trip_keeps_unknown_keys_and_fixes_a_bad_quality) {
    write_file(R"({"quality": "extreme", "myKey": [1, 2], "music": 0.25,
                   "deviceTier": "high", "deviceGpu": "TestGPU"})");
    Settings s(files, desktop());
    EXPECT_EQ(s.g("quality"), "medium");
    EXPECT_EQ(s.g("music"), 0.25);
    EXPECT_EQ(s.g("deviceTier"), "high");  // same adapter: no new pick
    s.set_value("fov", 90.0);
    json saved = read_file();
    EXPECT_EQ(saved["myKey"], json::parse("[1, 2]"));
    EXPECT_EQ(saved["fov"], 90.0);
    Settings again(files, desktop());
    EXPECT_EQ(again.g("fov"), 90.0);
    EXPECT_EQ(again.g("myKey"), json::parse("[1, 2]"));
}

// A file without qualityAuto counts as automatic, so a new adapter turns ultra into medium. With
// qualityAuto false the player's choice stays although the adapter changed.
TEST_F(SettingsStore, a_changed_adapter_with_automatic_quality_picks_again) {
    write_file(R"({"quality": "ultra", "deviceTier": "ultra", "deviceGpu": "OldGPU"})");
    Settings s(files, desktop());
    EXPECT_EQ(s.g("deviceGpu"), "TestGPU");
    EXPECT_EQ(s.g("quality"), "medium");
    write_file(
        R"({"quality": "ultra", "qualityAuto": false, "deviceTier": "ultra", "deviceGpu": "OldGPU"})");
    Settings manual(files, desktop());
    EXPECT_EQ(manual.g("quality"), "ultra");
}

// Each key is judged alone, so renderScale and fov survive next to broken neighbours. The number 1
// does not count as a boolean: profanity falls back to its default, true. A bad ssao becomes null,
// meaning no choice of its own.
TEST_F(SettingsStore, wrong_types_take_their_default_and_never_crash) {
    write_file(R"({"master": "loud", "profanity": 1, "ssao": "yes", "renderScale": 0.7,
                   "deviceTier": 3, "fov": 80, "quality": 5})");
    Settings s(files, desktop());
    EXPECT_EQ(s.g("master"), 0.8);
    EXPECT_EQ(s.g("profanity"), true);
    EXPECT_TRUE(s.g("ssao").is_null());
    EXPECT_EQ(s.g("renderScale"), 0.7);
    EXPECT_EQ(s.g("fov"), 80);
    EXPECT_EQ(s.g("quality"), "medium");
    EXPECT_EQ(s.g("deviceTier"), "medium");  // dropped to automatic, then picked
}

TEST_F(SettingsStore, a_file_that_is_not_json_is_kept_aside_with_one_log_line) {
    write_file("{ not json");
    engine::LogCapture log;
    Settings s(files, desktop());
    EXPECT_EQ(log.count("settings.json.bad"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "user" / "settings.json.bad"));
    EXPECT_EQ(s.g("master"), 0.8);
    EXPECT_EQ(read_file()["master"], 0.8);  // the pick wrote a fresh file
}

TEST_F(SettingsStore, hostile_files_are_kept_aside_and_the_defaults_load) {
    // Wraps objects in each other: nested(2) gives {"a":{"a":1}}. At great depth this checks that
    // the parser reports an error instead of running out of stack.
    auto nested = [](int depth) {
        std::string t;
        for (int i = 0; i < depth; ++i) t += "{\"a\":";
        return t + "1" + std::string(size_t(depth), '}');
    };
    // In the last case a valid fov of 70 comes before the deep part. Loading 75 shows that nothing
    // is taken from a file that fails as a whole.
    struct Case {
        std::string what, text, says;
    } cases[] = {
        {"valid JSON, not an object", "[1, 2, 3]", "not a JSON object"},
        {"a string", "\"fov\"", "not a JSON object"},
        {"100 000 levels deep", nested(100000), "not valid JSON"},
        {"20 000 levels deep", "{\"fov\": 70, \"x\": " + nested(20000) + "}", "not valid JSON"},
    };
    for (const Case& c : cases) {
        // Removes the copy set aside by the previous case, so this one gets the plain .bad name
        // and not a numbered one.
        std::filesystem::remove_all(dir.path() / "user");
        write_file(c.text);
        engine::LogCapture log;
        Settings s(files, desktop());
        EXPECT_EQ(log.count(c.says), 1) << c.what;
        EXPECT_EQ(s.g("fov"), 75.0) << c.what;
        auto aside = files.read_user_file("settings.json.bad");
        EXPECT_EQ(aside.value_or(""), c.text) << c.what;
        // The fresh file is the defaults, small and readable again.
        auto saved = files.read_user_file("settings.json");
        ASSERT_TRUE(saved) << c.what;
        // The deepest text is 600001 characters long, so a fresh file below 4096 cannot have
        // carried it over.
        EXPECT_LT(saved->size(), 4096u) << c.what;
        EXPECT_EQ(read_file()["fov"], 75.0) << c.what;
    }
}

// Each load sets aside its own file and takes the next unused name: .bad, then .bad.1, then
// .bad.2. The second text is valid JSON but an array, which is refused as well.
TEST_F(SettingsStore, an_older_copy_set_aside_is_never_replaced) {
    for (const char* text : {"{ first", "[\"second\"]", "third }"}) {
        write_file(text);
        Settings s(files, desktop());
    }
    EXPECT_EQ(files.read_user_file("settings.json.bad").value_or(""), "{ first");
    EXPECT_EQ(files.read_user_file("settings.json.bad.1").value_or(""), "[\"second\"]");
    EXPECT_EQ(files.read_user_file("settings.json.bad.2").value_or(""), "third }");
}

// Out-of-range numbers move to the nearest end rather than to the default: fov 10 becomes 60, not
// 75. Music at 0.25 is already in range, so it must load unchanged and without a warning.
TEST_F(SettingsStore, numbers_are_clamped_to_their_sliders_with_one_warning_each) {
    struct Case {
        const char* key;
        double stored, loaded;
    } cases[] = {
        {"sensitivity", 1e300, 3.0}, {"sensitivity", -4, 0.2},   {"fov", 1e308, 100.0},
        {"fov", 10, 60.0},           {"master", 7, 1.0},         {"touchSens", 0, 0.3},
        {"fpsCap", 1e300, 240.0},    {"renderScale", 0.01, 0.5}, {"music", 0.25, 0.25},
    };
    for (const Case& c : cases) {
        write_file(
            json{{c.key, c.stored}, {"deviceTier", "medium"}, {"deviceGpu", "TestGPU"}}.dump());
        engine::LogCapture log;
        Settings s(files, desktop());
        // The fallback -1 matches none of the expected values, so a key that was not loaded cannot
        // pass by accident.
        EXPECT_EQ(s.number(c.key, -1), c.loaded) << c.key << " " << c.stored;
        EXPECT_EQ(log.count(std::string("'") + c.key + "'"), c.stored == c.loaded ? 0 : 1)
            << c.key << " " << c.stored;
    }
}

// A new quality clears the separate post choices to null so that the preset decides again. They
// are set before the listener connects; after that only "quality" is signalled, so a listener has
// to reread ssao and bloom itself.
TEST_F(SettingsStore, set_value_saves_notifies_and_resets_post_choices_on_quality) {
    Settings s(files, desktop());
    s.set_value("ssao", true);
    s.set_value("bloom", false);
    std::vector<std::string> keys;
    engine::Object owner;
    s.changed.connect(&owner, [&](const std::string& k) { keys.push_back(k); });
    s.set_value("quality", "high");
    EXPECT_TRUE(s.g("ssao").is_null());
    EXPECT_TRUE(s.g("bloom").is_null());
    EXPECT_EQ(read_file()["quality"], "high");
    EXPECT_EQ(keys, std::vector<std::string>{"quality"});
}

TEST_F(SettingsStore, a_save_that_fails_is_logged_once_and_the_value_kept) {
    // The user folder is a plain file: nothing below it can be read or written.
    ASSERT_TRUE(engine::write_text_file_atomic(dir.path() / "ro", "x"));
    // Using a plain file as the user folder makes writes fail whatever rights the test runs with.
    engine::Files blocked(dir.path() / "game", dir.path() / "ro");
    engine::LogCapture log;
    Settings s(blocked, desktop());
    s.set_value("fov", 70.0);
    s.set_value("fov", 71.0);
    // Several saves have failed by now, yet the log holds one line and the last value, 71, remains
    // in memory.
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.g("fov"), 71.0);
    EXPECT_EQ(log.count("cannot save"), 1);
    // The file itself a folder: the same.
    std::filesystem::create_directories(dir.path() / "user" / "settings.json");
    engine::LogCapture log2;
    // A new object reports its own first failure, so the limit of one line is kept per Settings
    // and not for the whole process.
    Settings t(files, desktop());
    t.set_value("fov", 70.0);
    EXPECT_EQ(log2.count("cannot save"), 1);
}

TEST_F(SettingsStore, a_planted_temporary_link_is_not_written_through) {
    const auto victim = dir.path() / "victim.txt";
    ASSERT_TRUE(engine::write_text_file_atomic(victim, "precious"));
    std::filesystem::create_directories(dir.path() / "user");
    // The link sits at the temporary name beside settings.json. A save that opened it in place
    // would overwrite victim.txt; the new value has to reach settings.json while the victim keeps
    // its text.
    std::filesystem::create_symlink(victim, dir.path() / "user" / "settings.json.tmp");
    Settings s(files, desktop());
    s.set_value("fov", 90.0);
    EXPECT_EQ(engine::read_text_file(victim).value_or(""), "precious");
    EXPECT_EQ(read_file()["fov"], 90.0);
}

// The order of precedence is postOn false, then the stored choice, then the preset. Quality is set
// first because changing it later would clear ssao. An unknown key gives null.
TEST_F(SettingsStore, effective_prefers_stored_values_and_post_off) {
    Settings s(files, desktop());
    s.set_value("quality", "high");
    EXPECT_EQ(s.effective("ssao"), true);  // from the preset
    s.set_value("ssao", false);
    EXPECT_EQ(s.effective("ssao"), false);  // stored wins
    s.set_value("ssao", true);
    s.set_value("postOn", false);
    EXPECT_EQ(s.effective("ssao"), false);
    EXPECT_EQ(s.effective("bloom"), false);
    EXPECT_EQ(s.effective("prologueWeather"), "random");
    EXPECT_TRUE(s.effective("nothingLikeThis").is_null());
}

// An explicit controlMode wins over the platform in both directions: a phone can leave mobile mode
// and a desktop can enter it.
TEST_F(SettingsStore, mobile_mode_follows_the_control_mode_then_the_platform) {
    Settings pc(files, desktop());
    EXPECT_FALSE(pc.is_mobile_mode());
    Settings tel(files, phone());
    EXPECT_TRUE(tel.is_mobile_mode());
    tel.set_value("controlMode", "pc");
    EXPECT_FALSE(tel.is_mobile_mode());
    EXPECT_EQ(tel.quality_preset().lights, 5);  // desktop presets on a phone in pc mode
    pc.set_value("controlMode", "mobile");
    EXPECT_TRUE(pc.is_mobile_mode());
}

// Optional fields are part of the contract: empty means the level has no say, which differs from
// false or 0. No desktop level sets far, and only some set soft_shadows or grass_k.
TEST(QualityPresets, desktop_table) {
    struct Row {
        const char* level;
        bool shadows;
        int size, lights, msaa;
        double dist, particles, fog, scale, lod;
    } rows[] = {{"low", false, 1024, 3, 0, 40, 0.5, 0.012, 0.85, 3.0},
                {"medium", true, 2048, 5, 0, 60, 0.8, 0.0095, 1.0, 1.5},
                {"high", true, 2048, 8, 1, 80, 1.0, 0.0085, 1.0, 1.0},
                {"ultra", true, 4096, 12, 2, 100, 1.0, 0.0075, 1.0, 0.75}};
    for (const Row& r : rows) {
        auto q = Settings::desktop_preset(r.level);
        EXPECT_EQ(q.shadows, r.shadows) << r.level;
        EXPECT_EQ(q.shadow_size, r.size) << r.level;
        EXPECT_EQ(q.lights, r.lights) << r.level;
        EXPECT_EQ(q.msaa, r.msaa) << r.level;
        EXPECT_EQ(q.shadow_dist, r.dist) << r.level;
        EXPECT_EQ(q.particles, r.particles) << r.level;
        EXPECT_EQ(q.draw_fog, r.fog) << r.level;
        EXPECT_EQ(q.scale, r.scale) << r.level;
        EXPECT_EQ(q.lod_bias, r.lod) << r.level;
        EXPECT_FALSE(q.far.has_value()) << r.level;
    }
    EXPECT_EQ(Settings::desktop_preset("ultra").soft_shadows, true);
    EXPECT_FALSE(Settings::desktop_preset("high").soft_shadows.has_value());
    EXPECT_EQ(Settings::desktop_preset("low").grass_k, 0.6);
    EXPECT_FALSE(Settings::desktop_preset("medium").grass_k.has_value());
    EXPECT_FALSE(Settings::desktop_preset("high").fxaa.has_value());
    EXPECT_EQ(Settings::desktop_preset("medium").ssao, false);
    EXPECT_EQ(Settings::desktop_preset("bogus").lights, 5);  // medium for unknown names
}

// Overrides replace single fields and leave the rest of the desktop level alone. High drops from 8
// lights to 5 but keeps its bloom, while ultra turns the desktop's soft shadows off and keeps
// particles at 1.0.
TEST_F(SettingsStore, mobile_overrides_lay_over_the_desktop_preset) {
    Settings s(files, phone());
    struct Row {
        const char* level;
        int lights;
        double far, scale;
        std::optional<bool> bloom;
    } rows[] = {{"low", 2, 60, 0.6, false},
                {"medium", 3, 110, 0.75, false},
                {"high", 5, 250, 0.85, true},  // keeps the desktop bloom
                {"ultra", 8, 420, 0.95, true}};
    for (const Row& r : rows) {
        s.set_value("quality", r.level);
        auto q = s.quality_preset();
        EXPECT_EQ(q.lights, r.lights) << r.level;
        EXPECT_EQ(q.far, r.far) << r.level;
        EXPECT_EQ(q.scale, r.scale) << r.level;
        EXPECT_EQ(q.bloom, r.bloom) << r.level;
    }
    s.set_value("quality", "ultra");
    EXPECT_EQ(s.quality_preset().soft_shadows, false);
    EXPECT_EQ(s.quality_preset().particles, 1.0);  // not overridden
    s.set_value("quality", "high");
    EXPECT_EQ(s.quality_preset().mirror, true);
}

TEST_F(SettingsStore, preset_follows_shadow_post_and_draw_distance_overrides) {
    Settings s(files, desktop());
    s.set_value("quality", "low");
    // Low has no shadows of its own, so a true here can only come from the player's choice.
    s.set_value("shadowsOn", true);
    EXPECT_EQ(s.quality_preset().shadows, true);
    s.set_value("quality", "high");
    s.set_value("postOn", false);
    EXPECT_EQ(s.quality_preset().ssao, false);
    EXPECT_EQ(s.quality_preset().bloom, false);
    // The draw distance sets far, and fog only where it has a value for it: "high" leaves the
    // quality level's 0.0085 in place, "low" replaces it with 0.024.
    s.set_value("drawDist", "high");
    EXPECT_EQ(s.quality_preset().far, 420.0);
    EXPECT_EQ(s.quality_preset().draw_fog, 0.0085);  // "high" has no fog of its own
    s.set_value("drawDist", "low");
    EXPECT_EQ(s.quality_preset().far, 60.0);
    EXPECT_EQ(s.quality_preset().draw_fog, 0.024);
    // Fields can also be read by their string key; 2048 is still the high level's size, as draw
    // distance does not touch it.
    EXPECT_EQ(s.quality_preset().get("shadowSize"), 2048);
}

}  // namespace
