#include "game/npc/customer.h"

#include <cmath>

#include "game/core/game.h"

namespace game {

Customer::Customer(Game& game) : engine::Node3D("Customer"), _game(game) {
    set_fixed_processing(false);
    set_visible(false);
}

void Customer::enter_tree() {
    _game.set(Slot::customer, this);
}

void Customer::spawn(const glm::vec3& pos, double y) {
    set_position(pos);
    yaw = y;
    set_rotation_euler({0.0f, float(y), 0.0f});
    set_visible(true);
    state = "inspect";
    _mood = "confused";
    _spawned = true;
    _stops.clear();
    _index = 0;
}

void Customer::walk(std::vector<CustomerWaypoint> stops, float height) {
    _stops = std::move(stops);
    _index = 0;
    _wait = -1;
    _height = height;
}

void Customer::update(double dt) {
    if (state != "inspect" || _index >= _stops.size()) return;
    CustomerWaypoint& stop = _stops[_index];
    glm::vec3 p = position();
    if (_wait >= 0) {
        if (face) yaw = std::atan2(-(face->x - p.x), -(face->y - p.z));
        _wait -= dt;
        if (_wait < 0) {
            ++_index;
            _wait = -1;
        }
        return;
    }
    glm::vec2 to(stop.x - p.x, stop.z - p.z);
    float dist = glm::length(to);
    if (dist <= ARRIVE_DIST) {
        set_position({stop.x, _height, stop.z});
        _wait = stop.wait.value_or(0.001);
        face = stop.face;
        auto fn = stop.on_arrive;  // may replace the list
        if (fn) fn();
        return;
    }
    float stepd = float(std::min<double>(dist, WALK_SPEED * dt));
    glm::vec2 dir = to / dist;
    yaw = std::atan2(-dir.x, -dir.y);
    set_position({p.x + dir.x * stepd, _height, p.z + dir.y * stepd});
    set_rotation_euler({0.0f, float(yaw), 0.0f});
}

}  // namespace game
