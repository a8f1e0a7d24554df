#pragma once
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class Files;
class Node3D;
namespace render {
class RenderWorld;
}
}  // namespace engine
#include "engine/io/json.h"

namespace game {

struct PropEnv;
class ItemDefsStore;
class PhysicsSpace;

// What the other players' avatars are built in: the node they stand under (none: no avatars
// are made), and what their bodies use. A null service leaves its part out: no capsule and hit
// box without a space, no body model without files, no label without a render world, and
// item records checked for their shape only without definitions.
struct AvatarWorld {
    engine::Node3D* parent = nullptr;
    PhysicsSpace* space = nullptr;
    const engine::Files* files = nullptr;
    const ItemDefsStore* defs = nullptr;
    engine::render::RenderWorld* render = nullptr;
};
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
    // Where props from the network are made (null: a peer's spawns are not made here).
    virtual PropEnv* prop_env() { return nullptr; }
    virtual AvatarWorld avatar_world() { return {}; }
    // The host's end of the day on a client: the receipt of that report (a record).
    virtual void end_day(const engine::json& /*report*/) {}
    // The program's services, for the overlays a network game adds to the scene; null: none.
    virtual Services* services() { return nullptr; }
};

}  // namespace game
