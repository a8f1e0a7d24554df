#include "game/main/game_app.h"

int main(int argc, char** argv) {
    game::GameApp game(engine::Args(argc, argv));
    return game.run();
}
