#pragma once
#include <map>
#include <string>

#include "engine/io/json.h"
#include "game/audio/sound_types.h"

namespace game {

// Reads the "sounds" object of a parsed manifest. Entries without a usable file list are
// skipped; a "user" entry that is not a safe relative path (".." or absolute) is dropped,
// so its variant plays the main file. Each rejection logs one warning.
std::map<std::string, SoundEntry> parse_sound_manifest(const engine::json& doc);

}  // namespace game
