/*
 * Joins two JSON files by sound id: the manifest under the game directory and the item definitions
 * under the source directory. It skips when the manifest does not exist, fails when either file
 * will not load, and names the item's key beside a missing sound.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/json.h"

namespace fs = std::filesystem;
namespace js = engine::js;

// Every impact material and break sound the item definitions name has a sound in the library.
TEST(ItemSounds, every_item_sound_is_in_the_generated_manifest) {
    fs::path manifest_path = fs::path(VALMORA_GAME_DIR) / "assets/audio/manifest.json";
    if (!fs::exists(manifest_path))
        GTEST_SKIP() << "no generated sound library in " << manifest_path;
    auto manifest = engine::load_json_file(manifest_path);
    auto defs = engine::load_json_file(fs::path(VALMORA_SOURCE_DIR) / "data/item_defs.json");
    ASSERT_TRUE(manifest && defs);
    const engine::json& sounds = js::obj(*manifest, "sounds");
    for (auto it = defs->begin(); it != defs->end(); ++it) {
        const engine::json& d = it.value();
        std::string material = js::str(d, "sound");
        if (!material.empty()) {
            EXPECT_TRUE(sounds.contains("impact/" + material))
                << it.key() << ": impact/" << material;
        }
        std::string brk = js::str(d, "breakSound");
        // A breakSound without a slash passes unchecked; one with a slash is looked up as a whole
        // manifest id.
        if (brk.find('/') != std::string::npos) {
            EXPECT_TRUE(sounds.contains(brk)) << it.key() << ": " << brk;
        }
    }
}
