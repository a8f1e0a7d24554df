/*
 * Places the cabin at its starting floor, wires button fixtures to floor requests and tests points
 * against the cabin's box. A press reaches the request queue through the callback set while
 * binding, and the box follows the cabin height that the fixture's data gave at init.
 */
#include "game/world/elevator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/core/layout.h"
#include "game/game.h"
#include "game/objects/fixtures.h"

namespace game {

void Elevator::_init_fixture() {
    _floor = std::clamp(int(engine::js::integer(d, "floor", 1)), 1, FLOORS);
    _cabin_y = L::floor_y(_floor);
}

void Elevator::bind_buttons(Game& game, const std::vector<std::string>& call_ids,
                            const std::vector<std::string>& cabin_ids) {
    auto bind = [&](const std::vector<std::string>& ids, bool cabin) {
        for (size_t i = 0; i < ids.size(); ++i) {
            // An id that names no button is skipped but still uses up its place, so with the
            // second id missing the third still calls floor 3.
            auto* button = dynamic_cast<FxButton*>(game.fixture(ids[i]));
            if (!button) continue;
            int n = int(i) + 1;
            if (cabin) {
                button->prompt = [this, n] { return t("prompt.floorButton", {{"n", n}}); };
            } else {
                button->prompt = [this] { return t("prompt.callElevator"); };
            }
            button->on_press = [this, n, cabin] { request(n, cabin); };
        }
    };
    bind(call_ids, false);
    bind(cabin_ids, true);
}

void Elevator::request(int floor, bool from_cabin) {
    if (floor < 1 || floor > FLOORS) return;
    // A floor already waiting is not queued again, so the queue keeps the order of first presses.
    if (std::find(_queue.begin(), _queue.end(), floor) == _queue.end()) _queue.push_back(floor);
    log_debug("elevator", "floor %d requested%s", floor, from_cabin ? " from the cabin" : "");
}

bool Elevator::contains(const glm::vec3& p) const {
    const auto& e = L::ELEV;
    return p.x >= e.x0 && p.x <= e.x1 && p.z >= e.z0 && p.z <= e.z1 + 0.05f &&
           p.y >= _cabin_y - 0.3f && p.y <= _cabin_y + 2.3f;
}

void Elevator::update(double /*dt*/) { _delta = 0.0f; }

}  // namespace game
