#pragma once

namespace engine {
class App;
}

namespace game {

class Audio;
class Game;
class I18n;
class Inp;
class Net;
class Settings;

// The game's global services: made once per program (per GameApp) before the main scene and
// alive for the whole run, surviving every reload of the scene. Handed by reference to what
// needs them; take what you need at the top of an operation and pass that down.
struct Services {
    engine::App& app;
    Settings& settings;
    I18n& i18n;
    Game& game;
    Net& net;
    Inp& inp;
    Audio& audio;
};

}  // namespace game
