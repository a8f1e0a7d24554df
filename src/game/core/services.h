#pragma once

#include "engine/input/input_event.h"
#include "engine/scene/signal.h"

namespace engine {
class App;
namespace ui {
class UiSystem;
}
}  // namespace engine

namespace game {

class Audio;
class Game;
class Gfx;
class I18n;
class Inp;
class Net;
class Settings;
class ItemDefsStore;
class MatsStore;
class TexStore;
class TruckStore;
class TownMap;
class UITheme;
class PrologueStore;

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
    // Caches of the static helpers, one per program.
    ItemDefsStore& defs;
    MatsStore& mats;
    TexStore& tex;
    TruckStore& truck;  // the procedural truck's materials and meshes
    TownMap& town_map;  // the yard's navigation grid, built by the first town
    // The interface and its look; input the interface did not take reaches `game_input`.
    engine::ui::UiSystem& ui;
    UITheme& theme;
    engine::Signal<const engine::InputEvent&>& game_input;
    // The prologue's data file, read once per run.
    PrologueStore& prologue;
    Gfx& gfx;  // the graphics quality of the device
};

}  // namespace game
