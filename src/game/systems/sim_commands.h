#pragma once
// Input-script commands that set the flat's household simulations going at once, for
// looking at them and for scenario runs that cannot wait minutes of game time:
//   {"cmd": "water_add", "room": "hall", "amount": 120, "pos": [x, y, z]}   ("pos" optional)
//   {"cmd": "fire_ignite", "pos": [x, y, z], "strength": 0.8}
//   {"cmd": "paint_wall", "wall": "east", "u": [u0, u1], "v": [v0, v1], "color": "mint",
//    "amount": 1}   (roller strokes over that part of the wall, 0.3 m apart along it and
//    0.4 m up it)
// Bad records are logged and skipped; the systems clamp what they are given. In a network
// game the water and the strokes go to the peers through the gateway, as a spill's and the
// roller's do.
namespace engine {
class App;
}

namespace game {

class Game;
class Net;

void register_sim_commands(engine::App& app, Game& game, Net& net);

}  // namespace game
