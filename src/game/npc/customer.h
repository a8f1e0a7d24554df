#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/node3d.h"
#include "game/core/interact.h"
#include "game/game/day_world.h"

namespace game {

class Game;

// The client. For now a walker without a body: he stands where he is spawned and walks his
// list of stops at 1.35 m/s, waiting and turning at each; hits are taken but not reacted to.
class Customer : public engine::Node3D, public Interactable {
public:
    static constexpr double WALK_SPEED = 1.35;  // m/s
    static constexpr double ARRIVE_DIST = 0.08;

    explicit Customer(Game& game);

    void enter_tree() override;
    void update(double dt);  // every fixed step, driven by the main scene

    void spawn(const glm::vec3& pos, double yaw = 0.0);
    void walk(std::vector<CustomerWaypoint> stops, float height);
    void set_mood(const std::string& mood) { _mood = mood; }
    const std::string& mood() const { return _mood; }

    uint32_t hooks() const override { return ON_HIT; }
    bool is_npc() const override { return true; }
    void on_hit(double, const glm::vec3&, const glm::vec3&, const std::string&) override {}

    std::optional<glm::vec2> face;  // written by the day's rules at the last stop
    bool is_walking() const { return _index < _stops.size(); }
    bool is_spawned() const { return _spawned; }
    std::string state = "idle";
    double yaw = 0.0;

private:
    Game& _game;
    std::vector<CustomerWaypoint> _stops;
    size_t _index = 0;
    double _wait = -1;  // < 0: walking to the current stop
    float _height = 0;
    bool _spawned = false;
    std::string _mood = "confused";
};

}  // namespace game
