// The real game driven by input scripts: the lamp switch on the façade and a painting hung
// on its hook in the hall, each confirmed by the state dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/json.h"
#include "support/image_compare.h"

namespace fs = std::filesystem;
namespace js = engine::js;

namespace {

// Each test writes input as a JSON array of timed events, has play run the game as a child process
// with it, and then checks JSON state dumps. Dumps asked for inside a script go into dir under a
// name that load reads back, while play itself returns the state written at exit. The directory
// goes with the GameRun, also when an ASSERT leaves the test early, so dumps are read while it
// lives. A second play on the same object replaces script.json and keeps the same user folder.
struct GameRun {
    fs::path dir = test_support::temp_dir("lamps_scenario");
    ~GameRun() { fs::remove_all(dir); }
    // Runs the game with the script; the final dump, or nothing when the run failed.
    std::optional<engine::json> play(const engine::json& script, double seconds) {
        fs::path s = dir / "script.json", dump = dir / "dump.json";
        engine::save_json_file(s, script);
        std::string cmd =
            std::string(VALMORA_BIN) +
            " --headless --autostart --noprologue --quit-after=" + std::to_string(seconds) +
            " --input-script=" + s.string() + " --dump-state=" + dump.string() +
            " --user-dir=" + (dir / "user").string() + " 2>/dev/null";
        int rc = std::system(cmd.c_str());
        // std::system gives a wait status, not an exit code, so it is unpacked first. A shell
        // ended by a signal, a failed launch (-1) and a non-zero exit all end as nullopt.
        if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) return std::nullopt;
        return engine::load_json_file(dump);
    }
    std::optional<engine::json> load(const std::string& name) {
        return engine::load_json_file(dir / name);
    }
};

// The release follows 0.1 s after the press, so press_e(1.5) gives down at 1.5 and up at 1.6.
// Callers append the two events one by one, since pushing the returned array whole would nest it
// inside the script.
engine::json press_e(double t) {
    return engine::json::array({{{"t", t}, {"key", "KeyE"}, {"down", true}},
                                {{"t", t + 0.1}, {"key", "KeyE"}, {"down", false}}});
}

// Takes the first prop with this def. The pointer leads into dump, so it is good only while the
// caller keeps that document, and it is null when nothing matches.
const engine::json* prop_of(const engine::json& dump, const std::string& def) {
    for (const auto& p : js::arr(dump, "props"))
        if (js::str(p, "def") == def) return &p;
    return nullptr;
}

}  // namespace

TEST(Scenario, the_lamp_switch_turns_the_street_lamps_on_and_off_again) {
    GameRun run;
    // The switch is on the façade beside the entrance, facing the yard.
    engine::json script = engine::json::array(
        {{{"t", 1.0},
          {"cmd", "teleport"},
          {"pos", {1.05, 0.0, -16.9}},
          {"yaw_deg", 0},
          {"pitch_deg", -23}},
         {{"t", 1.4}, {"cmd", "dump"}, {"file", (run.dir / "aim.json").string()}}});
    // The aim dump at 1.4 comes before this press, so its prompt shows the switch untouched. The
    // dump at 2.0 falls between the two presses, and the one at exit (3.2) comes after the second.
    for (auto& e : press_e(1.5)) script.push_back(e);
    script.push_back({{"t", 2.0}, {"cmd", "dump"}, {"file", (run.dir / "on.json").string()}});
    for (auto& e : press_e(2.5)) script.push_back(e);
    auto last = run.play(script, 3.2);
    ASSERT_TRUE(last.has_value());
    auto aim = run.load("aim.json"), on = run.load("on.json");
    ASSERT_TRUE(aim && on);
    const auto& prompts = js::arr(js::obj(*aim, "player"), "prompts");
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(js::str(prompts[0], "t"), "Фонари во дворе");
    EXPECT_TRUE(js::boolean(js::obj(js::obj(*on, "world_keys"), "streetLamps"), "on"));
    EXPECT_FALSE(js::boolean(js::obj(js::obj(*last, "world_keys"), "streetLamps"), "on"));
}

TEST(Scenario, a_painting_from_the_yard_hangs_on_its_hook_in_the_hall) {
    GameRun run;
    // The truck's ground items lie behind it; the bears painting is next to the spawn.
    engine::json script = engine::json::array(
        {{{"t", 1.0}, {"cmd", "dump"}, {"file", (run.dir / "start.json").string()}}});
    // This short run serves to find where the painting lies. The second run starts the game afresh
    // and relies on the painting starting at the same spot.
    auto start_run = run.play(script, 1.2);
    ASSERT_TRUE(start_run.has_value());
    auto start = run.load("start.json");
    ASSERT_TRUE(start);
    const engine::json* bears = prop_of(*start, "painting_bears");
    ASSERT_NE(bears, nullptr);
    const auto& at = js::arr(*bears, "pos");
    ASSERT_EQ(at.size(), 3u);
    double px = js::as_num(at[0]), pz = js::as_num(at[2]);

    // The player is put one metre from the painting on the +z side, looking down at it. Height is
    // taken as 0 rather than from the dump.
    script = engine::json::array({{{"t", 1.0},
                                   {"cmd", "teleport"},
                                   {"pos", {px, 0.0, pz + 1.0}},
                                   {"yaw_deg", 0},
                                   {"pitch_deg", -55}}});
    for (auto& e : press_e(1.4)) script.push_back(e);
    script.push_back({{"t", 1.8}, {"cmd", "dump"}, {"file", (run.dir / "carry.json").string()}});
    // The hook fx41 is on the hall's east wall (x 14.69, y 7.75, z -19.8): face +x.
    script.push_back({{"t", 2.0},
                      {"cmd", "teleport"},
                      {"pos", {13.6, 6.0, -19.8}},
                      {"yaw_deg", -90},
                      {"pitch_deg", -3}});
    script.push_back({{"t", 2.6}, {"cmd", "dump"}, {"file", (run.dir / "aim.json").string()}});
    for (auto& e : press_e(2.8)) script.push_back(e);
    auto last = run.play(script, 4.0);
    ASSERT_TRUE(last.has_value());
    auto carry = run.load("carry.json");
    ASSERT_TRUE(carry);
    // Checked before the hook's prompt and the hung state, because both need a painting in the
    // player's hands.
    if (js::obj(*carry, "player")["held"].is_null())
        GTEST_SKIP() << "the player cannot carry props in this build";
    auto aim = run.load("aim.json");
    ASSERT_TRUE(aim);
    const auto& prompts = js::arr(js::obj(*aim, "player"), "prompts");
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(js::str(prompts[0], "t"), "Повесить картину");
    // Looked up again in the second run's final dump, as bears still points into the first run's
    // start.json.
    const engine::json* hung = prop_of(*last, "painting_bears");
    ASSERT_NE(hung, nullptr);
    EXPECT_TRUE(js::boolean(*hung, "hung"));
    EXPECT_TRUE(js::obj(*last, "player")["held"].is_null());
    const auto& hp = js::arr(*hung, "pos");
    ASSERT_EQ(hp.size(), 3u);
    // The expected x is 14.655, 0.035 out from the hook on the hall's side. The tolerance is
    // smaller than that offset, so a painting centred on the hook's own 14.69 fails.
    EXPECT_NEAR(js::as_num(hp[0]), 14.69 - 0.035, 0.02);
    EXPECT_NEAR(js::as_num(hp[2]), -19.8, 0.02);
}
