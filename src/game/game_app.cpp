/*
 * Wraps the engine application: construction registers two argument names, and `run` initialises
 * first, returning the exit code at once if that fails.
 */
#include "game/game_app.h"

#include "engine/core/log.h"

namespace game {

GameApp::GameApp(engine::Args args) : _app(std::move(args), engine::AppInfo{"valmora", "VALMORA"}) {
    for (const char* name : {"autostart", "noprologue"}) _app.args().register_name(name);
}

GameApp::~GameApp() = default;

bool GameApp::init() { return _app.init(); }

int GameApp::run() {
    if (!init()) return _app.exit_code();
    return _app.run();
}

}  // namespace game
