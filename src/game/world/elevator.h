#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/objects/fixture.h"

namespace game {

class Game;

// The lift of building A. For now the cabin waits on the ground floor: its buttons are bound
// and answer, its queries are exact, and it does not travel yet.
class Elevator : public Fixture {
public:
    static constexpr int FLOORS = 9;

    // The i-th id of each list (from 1) is the button for floor i: call buttons on the
    // landings, then the cabin's.
    void bind_buttons(Game& game, const std::vector<std::string>& call_ids,
                      const std::vector<std::string>& cabin_ids);
    void request(int floor, bool from_cabin);
    bool contains(const glm::vec3& p) const;
    float delta() const { return _delta; }  // the cabin's height change in its last update
    float cabin_y() const { return _cabin_y; }
    int floor() const { return _floor; }
    void update(double dt) override;

protected:
    void _init_fixture() override;

private:
    float _cabin_y = 0.0f;
    float _delta = 0.0f;
    int _floor = 1;
    std::vector<int> _queue;
};

}  // namespace game
