// The yard's residents in the real game: ten minutes headless with the player up in the flat,
// and the player's actions through the script command "town_input".
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/game_run.h"
#include "support/image_compare.h"

namespace fs = std::filesystem;

using engine::json;
namespace js = engine::js;

// Drives the game with short lists of timed steps and judges the JSON it leaves behind. A test
// passes its steps and an end time to GameRun::play, then reads either the state play returns or a
// dump written on the way, fetched by file name through run.at. The last two tests go another way:
// run_edited starts the program on an altered copy of the game folder, and the exit code and log
// show whether bad data stops it.
TEST(TownScenario, ten_minutes_with_the_player_in_the_flat) {
    test_support::GameRun run("town_ten_minutes");
    json script = json::array({{{"t", 1.0}, {"cmd", "teleport"}, {"pos", {10.0, 6.0, -21.0}}}});
    auto last = run.play(script, 600.0);
    ASSERT_TRUE(last);
    const json& town = js::obj(*last, "town");
    // The town's own clock must have kept pace with the 600 s run, so the yard cannot have stood
    // still while the player was in the flat.
    EXPECT_GT(js::num(town, "t"), 599.0);
    EXPECT_EQ(js::str(town, "aggro"), "medium");
    EXPECT_TRUE(js::boolean(town, "fines"));
    const json& npcs = js::arr(town, "npcs");
    ASSERT_EQ(npcs.size(), 8u);
    for (const json& r : npcs) {
        SCOPED_TRACE(js::str(r, "type"));
        EXPECT_TRUE(js::boolean(r, "alive"));
        EXPECT_GE(js::integer(r, "rounds"), 2);
        // The fallback of -1 makes a missing anger field fail here instead of passing as a calm 0.
        EXPECT_DOUBLE_EQ(js::num(r, "anger", -1.0), 0.0);
    }
    EXPECT_TRUE(js::obj(town, "dog").contains("pos"));
}

TEST(TownScenario, town_input_acts_as_the_player) {
    test_support::GameRun run("town_input");
    // The first two inputs are bad in different ways: 5 is no message at all, and 99 is far past
    // the eight residents. The third names a real resident, but its braces build the array ["x",
    // 0], so the direction holds text where a number belongs. That blow must still count.
    json script = json::array({
        {{"t", 2.0}, {"cmd", "town_input"}, {"m", 5}},
        {{"t", 2.0}, {"cmd", "town_input"}, {"m", {{"k", "hit"}, {"n", 99}}}},
        {{"t", 2.0},
         {"cmd", "town_input"},
         {"m", {{"k", "hit"}, {"n", 5}, {"kind", "fist"}, {"dir", {"x", 0}}}}},
        {{"t", 2.1}, {"cmd", "dump"}, {"file", "hit.json"}},
    });
    ASSERT_TRUE(run.play(script, 2.5));
    const json doc = run.at("hit.json");
    const json& town = js::obj(doc, "town");
    bool hit = false;
    for (const json& e : js::arr(town, "events"))
        if (js::str(e, "k") == "hit" && js::integer(e, "n", -1) == 5)
            hit = js::str(e, "by") == "me" && js::str(e, "sev") == "fist";
    EXPECT_TRUE(hit);
    const json& muzhik = js::arr(town, "npcs")[5];
    EXPECT_DOUBLE_EQ(js::num(js::obj(muzhik, "angerBy"), "me"), 17.5);
    EXPECT_DOUBLE_EQ(js::num(muzhik, "hp"), 113.0);
}

TEST(TownScenario, three_punches_on_babka_cost_a_fine_on_the_days_report) {
    test_support::GameRun run("town_babka_fine");
    json script = json::array({{{"t", 1.0}, {"cmd", "teleport"}, {"pos", {-3.0, 0.5, -14.5}}}});
    // The punches fall at 2.0, 2.7 and 3.4 s, before the dump at 4.2 s and the end of the day at
    // 4.5 s.
    for (int i = 0; i < 3; ++i)
        script.push_back({{"t", 2.0 + 0.7 * i},
                          {"cmd", "town_input"},
                          {"m", {{"k", "hit"}, {"n", 4}, {"kind", "fist"}, {"dir", {0, -1}}}}});
    script.push_back({{"t", 4.2}, {"cmd", "dump"}, {"file", "fined.json"}});
    script.push_back({{"t", 4.5}, {"cmd", "end_day"}});
    auto last = run.play(script, 6.0);
    ASSERT_TRUE(last);
    const json fined = run.at("fined.json");
    EXPECT_EQ(js::integer(js::obj(fined, "stats"), "fines"), 300);
    EXPECT_EQ(js::integer(js::obj(fined, "stats"), "hooligan"), 1);
    bool toast = false;
    for (const json& t : js::arr(js::obj(js::obj(fined, "ui"), "hud"), "toasts"))
        toast = toast || t.get<std::string>().find("300") != std::string::npos;
    EXPECT_TRUE(toast);
    bool line = false;
    // rfind with position 0 tests for a prefix. The report books the fine as a loss, so the 300 of
    // the stats appears here as -300.
    for (const json& l : js::arr(js::obj(*last, "report"), "lines"))
        if (js::str(l, "text").rfind("Штрафы во дворе", 0) == 0)
            line = js::num(l, "value") == -300.0;
    EXPECT_TRUE(line);
}

TEST(TownScenario, the_called_client_walks_the_flat) {
    test_support::GameRun run("town_call_client");
    json script = json::array({{{"t", 1.0}, {"cmd", "call_client"}},
                               {{"t", 15.0}, {"cmd", "dump"}, {"file", "walk.json"}}});
    ASSERT_TRUE(run.play(script, 16.0));
    const json doc = run.at("walk.json");
    const json& c = js::obj(doc, "customer");
    EXPECT_TRUE(js::boolean(c, "visible"));
    EXPECT_EQ(js::str(c, "st"), "inspect");
    EXPECT_GE(js::integer(c, "stops"), 2);
    EXPECT_FALSE(js::boolean(c, "ragdoll"));
}

namespace {

// Runs the game over a copy of its folder changed by `edit`; its exit code and its log.
std::pair<int, std::string> run_edited(const std::string& name,
                                       const std::function<void(const fs::path&)>& edit) {
    const fs::path dir = test_support::temp_dir(name);
    const fs::path game = dir / "game";
    fs::copy(VALMORA_GAME_DIR, game, fs::copy_options::recursive);
    edit(game);
    const fs::path log = dir / "log.txt";
    // Only stderr goes to the log, so the messages the tests look for must be written there.
    const std::string cmd = std::string(VALMORA_BIN) +
                            " --headless --autostart --noprologue --seed=1 --quit-after=1" +
                            " --data-dir=" + game.string() +
                            " --user-dir=" + (dir / "user").string() + " 2>" + log.string();
    const int rc = std::system(cmd.c_str());
    std::string text = engine::read_text_file(log).value_or("");
    fs::remove_all(dir);
    // A run that did not exit normally gives -1, which matches neither the 0 nor the 1 expected
    // below.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, text};
}

}  // namespace

TEST(TownScenario, the_residents_texts_are_required) {
    for (const char* content : {"", "[1, 2]"}) {
        auto [rc, log] = run_edited("town_texts", [content](const fs::path& game) {
            const fs::path f = game / "data/i18n/npc_town.json";
            // The file is either overwritten or deleted. "[1, 2]" parses as JSON but is no object,
            // so valid syntax alone must not be enough to start.
            if (*content)
                ASSERT_TRUE(engine::write_text_file_atomic(f, content));
            else
                fs::remove(f);
        });
        EXPECT_EQ(rc, 1) << content;
        EXPECT_NE(log.find("npc_town.json"), std::string::npos) << log;
    }
}

TEST(TownScenario, a_malformed_clip_speed_file_keeps_the_defaults) {
    auto [rc, log] = run_edited("town_speeds", [](const fs::path& game) {
        ASSERT_TRUE(
            engine::write_text_file_atomic(game / "data/town_speeds_ded.json", "{\"walk\": "));
    });
    // Unlike the texts, a clip speed file cut off in mid-value is survivable: the run ends
    // normally and the log names the file.
    EXPECT_EQ(rc, 0);
    EXPECT_NE(log.find("town_speeds_ded.json"), std::string::npos) << log;
}
