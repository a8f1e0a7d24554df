// Every sound the game code asks for must exist in the generated manifest with its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/audio/audio.h"
#include "support/literal_calls.h"

namespace fs = std::filesystem;
namespace js = engine::js;

namespace {

struct Referenced {
    std::set<std::string> ids;    // manifest ids
    std::set<std::string> names;  // names of the play / loop tables
};

// Literal first arguments of play(...), loop(...) and sample(...) anywhere in the game code.
Referenced grep_game_code() {
    Referenced r;
    // A whole literal argument only: "step/" + surface is no id.
    auto whole = [](const test_support::LiteralCall& c) {
        return !c.literal.empty() && (c.after == ',' || c.after == ')');
    };
    for (const auto& e :
         fs::recursive_directory_iterator(fs::path(VALMORA_SOURCE_DIR) / "src/game")) {
        if (!e.is_regular_file()) continue;
        auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        auto text = engine::read_text_file(e.path());
        if (!text) continue;
        for (const auto& c :
             test_support::literal_calls(*text, {"play", "loop", "sample"}, true, whole)) {
            if (c.literal.find('/') != std::string::npos)
                r.ids.insert(c.literal);
            else if (c.name != "sample")
                r.names.insert(c.literal);
        }
    }
    return r;
}

}  // namespace

TEST(SoundCoverage, every_referenced_sound_is_in_the_generated_manifest) {
    fs::path game_dir = VALMORA_GAME_DIR;
    auto doc = engine::load_json_file(game_dir / game::Audio::MANIFEST_PATH);
    if (!doc)
        GTEST_SKIP() << "no generated sound manifest in " << game_dir
                     << " (the sound generator has not run)";
    const engine::json& sounds = js::obj(*doc, "sounds");

    Referenced r = grep_game_code();
    for (const std::string& name : r.names)
        EXPECT_TRUE(game::Audio::is_named_sound(name) || game::Audio::is_named_loop(name))
            << "no play or loop row named '" << name << "'";
    for (const std::string& id : game::Audio::named_sound_ids()) r.ids.insert(id);

    for (const std::string& id : r.ids) {
        const engine::json& entry = js::obj(sounds, id);
        const engine::json& files = js::arr(entry, "files");
        EXPECT_FALSE(files.empty()) << "manifest lacks '" << id << "'";
        for (const auto& f : files) {
            fs::path file = game_dir / "assets/audio/ogg" / (js::as_str(f) + ".ogg");
            EXPECT_TRUE(fs::exists(file)) << id << ": missing " << file;
        }
    }
}
