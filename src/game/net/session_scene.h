#pragma once
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace game {

struct Services;

// What a network session asks of the main scene and the screens (the scene attaches itself to
// the gateway with `Net::attach_scene`). The defaults do nothing,
// so a session runs without a scene (the loopback tests, a server between scenes).
class SessionScene {
public:
    virtual ~SessionScene() = default;
    virtual void start_net_game() {}  // the scene's start of play as a network game
    virtual void reload() {}          // frees the main scene and builds a new one
    // The screens of the connection (until the screens exist: the status line and a back
    // button).
    virtual void show_mp(const std::string& /*status*/) {}
    virtual void show_password() {}
    virtual void show_lobby() {}
    virtual void toast(const std::string& /*text*/, const std::string& /*kind*/) {}
    virtual void play_ui(const std::string& /*sound*/) {}
    virtual std::optional<glm::vec3> player_pos() const { return std::nullopt; }
    virtual void teleport_player(const glm::vec3& /*pos*/) {}
    virtual void move_player(const glm::vec3& /*offset*/) {}
    // The program's services, for the overlays a network game adds to the scene; null: none.
    virtual Services* services() { return nullptr; }
};

}  // namespace game
