#pragma once
// What the household simulations (fire, paint, water) reach outside themselves. The main
// scene fills one and keeps every member alive longer than the systems made with it.
namespace engine {
class Rng;
namespace physics {
class PhysicsWorld;
}
namespace render {
class RenderWorld;
}
}  // namespace engine

namespace game {

class Audio;
class Game;
class MatsStore;
class Net;
class TexStore;

struct SimEnv {
    Game& game;
    engine::Rng& rng;
    Net* net = nullptr;                             // null: offline behaviour
    engine::render::RenderWorld* render = nullptr;  // null: nothing is drawn
    MatsStore* mats = nullptr;                      // null: the plain wallpaper
    TexStore* tex = nullptr;                        // null: soot marks without texture
    Audio* audio = nullptr;                         // null: no sound loops
    // The world behind the hub's space; with it the fire grid looks through moving bodies
    // (doors, windows). Null: every world body blocks.
    const engine::physics::PhysicsWorld* physics = nullptr;
};

}  // namespace game
