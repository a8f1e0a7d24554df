#pragma once

namespace engine {
class App;
}

namespace game {

class Game;

// Input-script commands for looking at the interface's screens in the real game:
//   {"cmd": "end_day", "ending": "good"}  ends the day now with the report counted so far
//                                         (the ending left out: the one the count gives);
//   {"cmd": "pocket", "item": "roller", "state": {...}}  puts an item into the first free pocket;
//   {"cmd": "toast", "text": "...", "kind": "bad"}, {"cmd": "say", "text": "...",
//   "speaker": "..."}, {"cmd": "hint", "text": "...", "dur": 6}: HUD messages;
//   {"cmd": "call_client"}  calls the client as the done button's second press.
// Also adds the state dump's "ui" section (what the HUD and the menu show).
// They reach the day and the HUD through the hub on every call, so they outlive reloads of
// the main scene; a command with nothing to act on is skipped with a warning.
void register_ui_commands(engine::App& app, Game& game);

}  // namespace game
