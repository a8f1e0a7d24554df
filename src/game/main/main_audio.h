#pragma once

namespace engine {
class App;
}

namespace game {

class Audio;
class Game;

// The audio side of the main scene: its zones, the player's body sounds, the music command
// and the "audio" and "music" dump sections. Every function looks things up in the hub at
// each call, so it is safe across reloads of the scene (the audio service outlives them).
struct MainAudio {
    // Registers the zones of the yard, the building and the truck (again at every load: a
    // zone's name replaces its earlier registration).
    static void register_zones(Game& game, Audio& audio);
    // The body sounds read the hub's player and the game state.
    static void wire_player(Game& game, Audio& audio);
    // The "audio" and "music" dump sections and the "music" command.
    static void register_commands(engine::App& app, Audio& audio);
    // All of the above, at step 14 of the start-up.
    static void attach(engine::App& app, Game& game, Audio& audio);
};

}  // namespace game
