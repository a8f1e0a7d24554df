#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/render/render_world.h"
#include "engine/scene/object.h"
#include "game/core/layout.h"
#include "game/player/player_services.h"
#include "game/props/prop_env.h"

namespace engine {
class StateDump;
}

namespace game {

// One room of the flood: a volume of water and the puddle that shows it.
struct FloodRoom {
    std::string key;
    Rect rect{};           // the layout's rectangle shrunk by 0.08 m (the entrance from x 2.2)
    double area = 0;       // of that rectangle, m²
    double vol = 0;        // units; one unit wets 0.22 m²
    glm::vec2 src{0};      // puddle centre on the floor (x, z)
    double radius = 0;     // puddle radius, m
    std::vector<int> adj;  // indices of the rooms it overflows into, in order
    engine::render::MeshInstanceId mesh;
    engine::render::ProbeId probe;  // the room seen from its middle, for the puddle's shine
    bool shown = false;

    double wet_area() const;
    glm::vec2 center() const { return {(rect.x0 + rect.x1) * 0.5f, (rect.z0 + rect.z1) * 0.5f}; }
    bool contains(float x, float z) const { return L::in_rect(x, z, rect); }
};

// The water on the floors of the flat: a volume per room that spreads to the neighbouring
// rooms once a floor is nearly covered, evaporates slowly, shows as a puddle, makes the floor
// slippery and keeps fire from catching. A plain object (the hub's `water`), stepped by the
// main scene after the fire. Water for a room it does not hold (the balcony, outside the
// flat, no key) is dropped silently; amounts that are not finite or not positive are
// dropped, larger ones are capped per call.
class WaterSystem : public engine::Object, public WetFloor, public RoomWater {
public:
    static constexpr double UNIT_AREA = 0.22;    // m² wetted by one unit
    static constexpr double MAX_WET = 1.1;       // wet area at most 110 % of the floor
    static constexpr double OVERFLOW_AT = 0.85;  // of the floor wet: spills over
    static constexpr double FLOW = 0.6;          // units per second per neighbour
    static constexpr double EVAPORATION = 0.01;  // units per second per room
    static constexpr double MAX_ADD = 500.0;     // units in one call
    static constexpr std::array<const char*, 5> KEYS{"bathroom", "entrance", "hall", "kitchen",
                                                     "wardrobe"};

    // `render` receives the puddles (null: none are drawn); it must outlive the system.
    explicit WaterSystem(engine::render::RenderWorld* render = nullptr);
    ~WaterSystem() override;

    void update(double dt);
    // Water into a room; with less than 0.5 units there, the puddle starts at `src`.
    void add(const std::string& key, double amount, std::optional<glm::vec3> src = std::nullopt);
    void pour(const std::string& room, double amount, const glm::vec3& at) override {
        add(room, amount, at);
    }

    double total_area() const;
    double room_wet(const std::string& key) const;  // wet area / area, 0..1.1; 0 unknown
    double wet_at(double x, double z) const override;

    const FloodRoom* room(const std::string& key) const;
    const std::vector<FloodRoom>& rooms() const { return _rooms; }
    // "rooms" {key: {"vol", "area", "wet"}}, "total_area".
    engine::json dump_state() const;
    void add_dump_section(engine::StateDump& dump);

private:
    FloodRoom* _room(const std::string& key);
    void _place_puddle(FloodRoom& r);

    engine::render::RenderWorld* _render;
    engine::render::MeshRef _plane;
    engine::render::CpuTextureRef _mask, _orm;
    std::vector<FloodRoom> _rooms;
};

}  // namespace game
