#pragma once
#include <memory>

#include "engine/core/app.h"

namespace game {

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

private:
    engine::App _app;
};

}  // namespace game
