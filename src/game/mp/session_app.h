#pragma once
#include <memory>

namespace engine {
class App;
}

namespace game {

class Game;
class Net;
class Settings;

// The program's network session over UDP: its profile in the user folder, its step after
// every fixed step (paused or not), the state dump's "net", "traffic" and "bad" sections,
// the script command "net", the drop hook of "--net-drop=P" and, with "--dedicated", the
// room hosted at once ("--port=", "--room-id=", "--room-name=", "--room-manager="; a failure
// quits with its code). "--public-server=HOST[:PORT]" overrides the setting "publicServer".
std::unique_ptr<Net> make_session(engine::App& app, Game& game, Settings& settings);

}  // namespace game
