#pragma once
// One run of the real game from an input script, in a fresh folder of its own: the "file" of
// every dump or screenshot entry is taken relative to that folder, the state at the end is
// dumped into it as "last.json", and the folder goes with the run unless the test failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/image_compare.h"
#include "support/run_game.h"

namespace test_support {

class GameRun {
public:
    explicit GameRun(const std::string& name) : dir(temp_dir(name)) {}
    ~GameRun() {
        if (!::testing::Test::HasFailure()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Plays the script for the given seconds of game time (headless, or e.g.
    // "--offscreen --size=320x180"); the state at the end, or none when the game failed.
    std::optional<engine::json> play(engine::json script, double seconds,
                                     const std::string& mode = "--headless") {
        return _play(std::move(script), seconds, mode, false);
    }
    // The same with the prologue, as a new game starts with the setting on.
    std::optional<engine::json> play_prologue(engine::json script, double seconds,
                                              const std::string& mode = "--headless") {
        return _play(std::move(script), seconds, mode, true);
    }

private:
    std::optional<engine::json> _play(engine::json script, double seconds, const std::string& mode,
                                      bool prologue) {
        if (!script.is_array()) return std::nullopt;
        for (engine::json& e : script)
            if (e.is_object() && e.contains("file") && e["file"].is_string())
                e["file"] = (dir / e["file"].get<std::string>()).string();
        const std::filesystem::path s = dir / "script.json", last = dir / "last.json";
        if (!engine::save_json_file(s, script)) return std::nullopt;
        const int rc = run_game(
            mode + pinned_level(mode) + " --autostart" + (prologue ? "" : " --noprologue") +
            " --seed=1 --quit-after=" + std::to_string(seconds) + " --input-script=" + s.string() +
            " --dump-state=" + last.string() + " --user-dir=" + (dir / "user").string());
        if (rc != 0) return std::nullopt;
        return engine::load_json_file(last);
    }

public:
    // The same with a script of tests/scenario/scripts/: an array of entries, or an object
    // with "input" and "quit_after" (used when no seconds are given).
    std::optional<engine::json> play_file(const std::string& script_name, double seconds = 0.0,
                                          const std::string& mode = "--headless") {
        auto doc = engine::load_json_file(std::filesystem::path(VALMORA_SOURCE_DIR) /
                                          "tests/scenario/scripts" / script_name);
        if (!doc) return std::nullopt;
        if (doc->is_object()) {
            if (seconds <= 0.0) seconds = engine::js::num(*doc, "quit_after", 5.0);
            return play(engine::js::arr(*doc, "input"), seconds, mode);
        }
        return play(*doc, seconds > 0.0 ? seconds : 5.0, mode);
    }

    // Drawn runs keep the level their reference pictures were taken at, whatever adapter the
    // machine has (a software renderer would pick "low"); a mode that names one keeps its own.
    // They draw only the frames they take pictures of.
    static std::string pinned_level(const std::string& mode) {
        const bool drawn = mode.find("--offscreen") != std::string::npos;
        if (!drawn) return "";
        std::string extra = " --draw-shots-only";
        if (mode.find("--quality") == std::string::npos) extra += " --quality=medium";
        return extra;
    }

    std::filesystem::path file(const std::string& name) const { return dir / name; }
    std::optional<engine::json> load(const std::string& name) const {
        return engine::load_json_file(dir / name);
    }
    // A dump of the run, or an empty object when it was not written.
    engine::json at(const std::string& name) const {
        auto j = load(name);
        return j ? *j : engine::json::object();
    }

    const std::filesystem::path dir;
};

}  // namespace test_support
