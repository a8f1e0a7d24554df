// The real game fed one hostile file or script entry at a time: each run starts, plays and
// quits as usual, with a warning naming the culprit, and the player's view stays finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/image_compare.h"

namespace fs = std::filesystem;
using engine::json;

namespace {

// A depth of 3 gives "[[[]]]". The text is well-formed at any depth, so what it tries is the
// parser's handling of nesting and not of broken syntax.
std::string nested(int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

// Rewrites a JSON file of the copied game folder.
void edit_json(const fs::path& file, const std::function<void(json&)>& edit) {
    // A file that is absent or does not parse is edited as a null value, so the result would hold
    // nothing but what the edit puts in.
    json j = engine::load_json_file(file).value_or(json());
    edit(j);
    ASSERT_TRUE(engine::save_json_file(file, j));
}

// ASSERT needs a function returning void, and a failure returns from this helper alone: the
// calling case carries on, but the failure is recorded against the test.
void write(const fs::path& file, const std::string& text) {
    ASSERT_TRUE(engine::write_text_file_atomic(file, text));
}

// One row of the table. The name becomes both the test's suffix and part of its temporary folder,
// so it must be unique and made of letters, digits and underscores. A null game runs the case on
// the original game folder, and a null user leaves the user folder empty. The text in says is
// matched as a substring of the log, so rewording a warning means changing it here too.
struct Case {
    const char* name;
    json script;                                // entries before the quit
    std::function<void(const fs::path&)> game;  // changes the copied game folder
    std::function<void(const fs::path&)> user;  // fills the user folder first
    const char* says;                           // in the log
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const Case& c) {
    return o << c.name;
}

// The sizes of the numbers matter. 1e39 is finite as a double but beyond the largest float, about
// 3.4e38, so narrowing it gives infinity; 1e30 fits a float and has to be refused by a range
// check, not by a test for infinity.
const Case CASES[] = {
    {"teleport_beyond_the_world",
     json::array({{{"t", 0.5}, {"cmd", "teleport"}, {"pos", {1e30, 1, 0}}}}), nullptr, nullptr,
     "teleport: place or angles out of range"},
    {"look_of_an_infinite_yaw", json::array({{{"t", 0.5}, {"cmd", "look"}, {"yaw_deg", 1e39}}}),
     nullptr, nullptr, "look: angles out of range"},
    {"look_at_an_infinite_point",
     json::array({{{"t", 0.5}, {"cmd", "look"}, {"at", {1e39, 0, 0}}}}), nullptr, nullptr,
     "look: \"at\" out of range"},
    {"mouse_move_of_infinity", json::array({{{"t", 0.5}, {"mouse_move", {1e39, 0}}}}), nullptr,
     nullptr, "mouse_move out of range"},
    {"wheel_of_the_lowest_int", json::array({{{"t", 0.5}, {"wheel", -2147483648.0}}}), nullptr,
     nullptr, "wheel out of range"},
    {"prop_moved_beyond_the_world",
     json::array({{{"t", 0.5}, {"cmd", "prop_move"}, {"def", "tv"}, {"pos", {0, 1e30, 0}}}}),
     nullptr, nullptr, "prop_move: place or yaw out of range"},
    {"spawned_props_not_a_list", json::array(),
     [](const fs::path& g) { write(g / "data/spawned_props.json", "{}"); }, nullptr,
     "data/spawned_props.json is not a list"},
    {"spawned_prop_beyond_the_world", json::array(),
     [](const fs::path& g) {
         // Just the first entry is spoiled, so the rest of the list is still there to be loaded.
         edit_json(g / "data/spawned_props.json", [](json& j) {
             j[0]["pos"] = {{"x", 1e30}, {"y", 0}, {"z", 0}};
         });
     },
     nullptr, "lies outside the world"},
    {"item_of_enormous_mass", json::array(),
     [](const fs::path& g) {
         edit_json(g / "data/item_defs.json", [](json& j) { j["sofa"]["mass"] = 1e30; });
     },
     nullptr, "'sofa' has a mass or size out of range"},
    {"lamp_of_enormous_range", json::array(),
     [](const fs::path& g) {
         // Squaring 1e300 overflows even a double, so a distance worked out from this lamp would
         // be infinite.
         edit_json(g / "data/fixtures.json", [](json& j) {
             j["lamps"][0]["range"] = 1e300;
             j["lamps"][0]["pos"] = {1e300, 0, 0};
         });
     },
     nullptr, "lamp 0: intensity, range, radius or position out of range"},
    {"fixtures_not_an_object", json::array(),
     [](const fs::path& g) {
         // Still valid JSON: parsing succeeds, and it is the type of the value that has to be
         // noticed.
         edit_json(g / "data/fixtures.json", [](json& j) { j["fixtures"] = json::array({1}); });
     },
     nullptr, "\"fixtures\" is not an object"},
    {"manifest_sounds_not_an_object", json::array(),
     [](const fs::path& g) { write(g / "assets/audio/manifest.json", "{\"sounds\": 5}"); }, nullptr,
     "\"sounds\" is not an object"},
    {"deleted_prop_model", json::array(),
     [](const fs::path& g) { fs::remove(g / "assets/props/tv.glb"); }, nullptr,
     "no model file 'assets/props/tv.glb'"},
    {"deleted_font", json::array(),
     [](const fs::path& g) { fs::remove(g / "assets/ui/fonts/Caveat.ttf"); }, nullptr,
     "no font file"},
    {"deleted_sound",
     json::array({{{"t", 0.5},
                   {"cmd", "prop_damage"},
                   {"def", "sofa"},
                   {"amount", 50},
                   {"kind", "punch"}}}),
     [](const fs::path& g) { fs::remove(g / "assets/audio/ogg/foley/rip.ogg"); }, nullptr,
     "no sound file 'assets/audio/ogg/foley/rip.ogg'"},
    {"text_table_60000_deep", json::array(),
     [](const fs::path& g) { write(g / "data/i18n/ru.json", "{\"k\": " + nested(60000) + "}"); },
     nullptr, "text table 'data/i18n/ru.json' is not a JSON object"},
    {"settings_100000_deep", json::array(), nullptr,
     [](const fs::path& u) { write(u / "settings.json", "{\"a\": " + nested(100000) + "}"); },
     "kept aside as settings.json.bad"},
    {"settings_of_enormous_sensitivity", json::array(), nullptr,
     [](const fs::path& u) {
         write(u / "settings.json", R"({"sensitivity": 1e300, "fov": 1e308})");
     },
     "setting 'sensitivity' is 1e+300"},
    {"yard_obstacles_not_an_array", json::array(),
     [](const fs::path& g) { write(g / "data/yard_obstacles.json", "{\"a\": [1, 2, 3, 4, 5]}"); },
     nullptr, "the yard's obstacles are not an array"},
    {"yard_obstacle_inside_out",
     json::array({{{"t", 0.5},
                   {"cmd", "town_input"},
                   {"m",
                    {{"k", "hit"},
                     {"n", 2},
                     {"kind", "prop"},
                     {"mass", 1e308},
                     {"speed", 1e308},
                     {"dir", {1e308, 1e308}},
                     {"p", {1e308, 0, 0}}}}}}),
     [](const fs::path& g) {
         // Read as x0=5, z0=5, x1=4, z1=6, top=1, the box ends in x before it begins. It is
         // appended after the existing obstacles, so they stay in the file, and the script's hit
         // with its huge values arrives in the same run.
         edit_json(g / "data/yard_obstacles.json", [](json& j) {
             j.push_back(json::array({5, 5, 4, 6, 1}));
         });
     },
     nullptr, "is not [x0, z0, x1, z1, top]: skipped"},
    {"town_input_not_an_object", json::array({{{"t", 0.5}, {"cmd", "town_input"}, {"m", 7}}}),
     nullptr, nullptr, "town_input: \"m\" is not an object"},
};

// Adds nothing to the gtest base; it exists to give TEST_P a suite that takes a Case.
class HostileInput : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(HostileInput, the_game_runs_on_and_names_the_culprit) {
    const Case& c = GetParam();
    // A folder for each case keeps runs from overwriting each other's script, log and dump.
    const fs::path dir = test_support::temp_dir(std::string("hostile_") + c.name);
    fs::path game = VALMORA_GAME_DIR;
    // Copied only when the case changes the game folder, so the original is never edited and the
    // other cases are spared the copy.
    if (c.game) {
        game = dir / "game";
        fs::copy(VALMORA_GAME_DIR, game, fs::copy_options::recursive);
        c.game(game);
    }
    // Must come before the case's own setup, which writes straight into this folder.
    fs::create_directories(dir / "user");
    if (c.user) c.user(dir / "user");
    // A copy, since the table is const and a mouse move is added. The case's entries come at 0.5
    // s, the move at 1.0 s and the quit at 1.5 s, so an ordinary turn of the view follows the
    // hostile entry before the state is dumped.
    json script = c.script;
    // The mouse turns the view only while captured, which a started day is.
    script.push_back({{"t", 1.0}, {"mouse_move", {5, 0}}});
    ASSERT_TRUE(engine::save_json_file(dir / "script.json", script));
    const fs::path dump = dir / "last.json", log = dir / "log.txt";
    // Standard error goes to the log file, which is where the warning is looked for. The fixed
    // seed keeps the random choices the same between runs.
    std::string cmd = std::string(VALMORA_BIN) +
                      " --headless --autostart --noprologue --seed=1 --quit-after=1.5" +
                      " --data-dir=" + game.string() + " --user-dir=" + (dir / "user").string() +
                      " --input-script=" + (dir / "script.json").string() +
                      " --dump-state=" + dump.string() + " 2>" + log.string();
    // Not an ASSERT, so after a bad exit the log is still read and printed with the failure.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << c.name;
    // A log that cannot be read counts as empty text, which fails the search below instead of
    // stopping the test here.
    const std::string text = engine::read_text_file(log).value_or("");
    EXPECT_NE(text.find(c.says), std::string::npos) << c.name << "\n" << text;
    auto state = engine::load_json_file(dump);
    ASSERT_TRUE(state) << c.name;
    const json& player = engine::js::obj(*state, "player");
    // JSON has no NaN or infinity, so an angle that went non-finite could not come back from the
    // dump as a number.
    for (const char* key : {"yaw", "pitch"})
        EXPECT_TRUE(engine::js::get(player, key).is_number()) << key << " of " << c.name;
    // The bound also catches a finite but absurd place: a teleport to x = 1e30 that was obeyed
    // would pass as a number and fail here.
    for (const json& v : engine::js::arr(player, "position"))
        EXPECT_TRUE(v.is_number() && std::abs(v.get<double>()) < 5000) << c.name;
    // After a failure the folder stays, with the script, log and dump needed to repeat the run.
    if (!HasFailure()) fs::remove_all(dir);
}

// Names each test after its case instead of its index, so one can be picked by filter, as in
// Cases/HostileInput.the_game_runs_on_and_names_the_culprit/deleted_font, and reordering the table
// renames nothing.
INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });
