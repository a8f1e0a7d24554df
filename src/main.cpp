/*
 * Runs the game with the command line and make_session, returning run's result.
 */
#include "game/main/game_app.h"
#include "game/mp/session_app.h"
#include "game/net/net.h"

int main(int argc, char** argv) {
    game::GameApp game(engine::Args(argc, argv), game::make_session);
    return game.run();
}
