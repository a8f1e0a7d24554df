#pragma once
#include <map>
#include <string>

#include <glm/glm.hpp>

namespace game {

// The water on the floors of the flat's rooms: a volume per room and the wet area it makes.
// The spreading between rooms and the puddles' looks come later.
class WaterSystem {
public:
    WaterSystem();

    void update(double /*dt*/) {}
    // Adds water to a room of the flat; nothing for a key that is not one of its rooms.
    void add(const std::string& room, double amount, const glm::vec3& source);
    // Wet floor area in square metres: per room the smaller of 1.1 x its area and 0.22 x its
    // water volume.
    double total_area() const;
    // 0 outside every puddle; else clamp(volume / 20, 0.2, 1) inside the room's puddle.
    double wet_at(float x, float z) const;
    double volume(const std::string& room) const;

private:
    struct Room {
        double area = 0;
        double volume = 0;
        glm::vec3 source{0.0f};
    };
    std::map<std::string, Room> _rooms;
};

}  // namespace game
