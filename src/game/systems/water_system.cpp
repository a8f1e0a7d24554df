#include "game/systems/water_system.h"

#include <algorithm>
#include <cmath>

#include "game/core/layout.h"

namespace game {

WaterSystem::WaterSystem() {
    for (const auto& room : L::ROOMS) {
        if (room.key == "balcony") continue;
        Room w;
        auto area = [](const Rect& r) { return double(r.x1 - r.x0) * double(r.z1 - r.z0); };
        w.area = area(room.rect) + (room.extra ? area(*room.extra) : 0.0);
        w.source = {(room.rect.x0 + room.rect.x1) * 0.5f, L::APT_Y, (room.rect.z0 + room.rect.z1) * 0.5f};
        _rooms[std::string(room.key)] = w;
    }
}

void WaterSystem::add(const std::string& room, double amount, const glm::vec3& source) {
    auto it = _rooms.find(room);
    if (it == _rooms.end() || !std::isfinite(amount)) return;
    Room& r = it->second;
    if (r.volume < 0.5) r.source = {source.x, L::APT_Y, source.z};
    r.volume = std::max(0.0, r.volume + amount);
}

double WaterSystem::total_area() const {
    double sum = 0;
    for (const auto& [key, r] : _rooms) sum += std::min(1.1 * r.area, 0.22 * r.volume);
    return sum;
}

double WaterSystem::wet_at(float x, float z) const {
    for (const auto& room : L::ROOMS) {
        auto it = _rooms.find(std::string(room.key));
        if (it == _rooms.end() || it->second.volume <= 0) continue;
        bool inside = L::in_rect(x, z, room.rect) || (room.extra && L::in_rect(x, z, *room.extra));
        if (!inside) continue;
        const Room& r = it->second;
        double radius = std::sqrt(std::min(1.1 * r.area, 0.22 * r.volume) / 3.14159265358979);
        if (std::hypot(x - r.source.x, z - r.source.z) > radius) return 0.0;
        return std::clamp(r.volume / 20.0, 0.2, 1.0);
    }
    return 0.0;
}

double WaterSystem::volume(const std::string& room) const {
    auto it = _rooms.find(room);
    return it == _rooms.end() ? 0.0 : it->second.volume;
}

}  // namespace game
