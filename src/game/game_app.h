#pragma once
#include <memory>

#include "engine/core/app.h"

namespace game {

class Game;
class I18n;
class Inp;
class Net;
class Settings;

// The game program: the engine App with the game's global services on top.
// main() makes one; tests may make several.
class GameApp {
public:
    explicit GameApp(engine::Args args);
    ~GameApp();

    // Builds the services and the first scene; false on a fatal start-up error.
    bool init();
    int run();

    engine::App& app() { return _app; }
    // The global services: null until init() succeeded.
    Settings* settings() { return _settings.get(); }
    I18n* i18n() { return _i18n.get(); }
    Game* game() { return _game.get(); }
    Net* net() { return _net.get(); }
    Inp* inp() { return _inp.get(); }

private:
    void _make_services();
    void _add_dump_sections();

    engine::App _app;
    // In order of dependence; destroyed in reverse.
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<I18n> _i18n;
    std::unique_ptr<Game> _game;
    std::unique_ptr<Net> _net;
    std::unique_ptr<Inp> _inp;
};

}  // namespace game
