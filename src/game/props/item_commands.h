#pragma once
// Input-script commands on the props of the item definitions, for scripted runs and looks at
// the game: each acts on the first live prop of the item id under "def".
//   {"cmd": "prop_move", "def": "sofa", "pos": [x, y, z], "yaw_deg": 0}  moves it there
//   {"cmd": "prop_damage", "def": "sofa", "amount": 10, "kind": "punch"}  damages it
//   {"cmd": "prop_hold", "def": "carpet"}  the player takes it in his hands
// An unknown item, a missing prop or a malformed record logs a warning and does nothing.
namespace engine {
class App;
}

namespace game {

class Game;

void register_item_commands(engine::App& app, Game& game);

}  // namespace game
