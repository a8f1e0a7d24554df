#pragma once
#include "game/net/session_scene.h"

namespace game {

class Main;
struct Services;

// The main scene as the network session sees it: the start of play, reloads, the network
// screens (each, until the screens exist, the menu's status screen with a back button), the
// player's place and the HUD's messages.
class MainSessionScene : public SessionScene {
public:
    MainSessionScene(Main& main, Services& services) : _main(main), _s(services) {}

    void start_net_game() override;
    void reload() override;
    void show_mp(const std::string& status) override;
    void show_password() override;
    void show_lobby() override;
    void toast(const std::string& text, const std::string& kind) override;
    void play_ui(const std::string& sound) override;
    std::optional<glm::vec3> player_pos() const override;
    void teleport_player(const glm::vec3& pos) override;
    void move_player(const glm::vec3& offset) override;
    PropEnv* prop_env() override;
    AvatarWorld avatar_world() override;
    void end_day(const engine::json& report) override;
    Services* services() override;

private:
    Main& _main;
    Services& _s;
};

}  // namespace game
