#pragma once
#include "engine/io/json.h"

namespace game {

class Game;

// The "props" section of the state dump: one record per live prop, in creation order:
// {"id" (network id), "def", "pos": [x, y, z], "room" (or null), "health", "cracked",
// "broken", "charred", "held", "hung"}. The main scene registers it with the App's dump.
engine::json props_dump(const Game& game);

}  // namespace game
