#pragma once
// The fuel stations as they stand along the road: the pump islands with their displays, the
// canopy, the price sign, the shop building, the vendor at his counter and the toilet booth,
// as plain coloured boxes (one mesh per station, a surface per colour) and 3D texts. Every
// box is also a collision box, handed out by `shapes` for the prologue's static world, so the
// canopy keeps the rain off and the player cannot walk through a wall.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"
#include "game/prologue/prologue_data.h"

namespace engine::render {
class Label3D;
class RenderWorld;
}  // namespace engine::render

namespace game {

class ProExtras;

class ProStations : public engine::Node3D {
public:
    // `stations` in the extras' order (their islands were made from the same list); `vendor`
    // is the vendor's caption. The world and the extras outlive the node.
    ProStations(engine::render::RenderWorld& world, const ProExtras& extras,
                const std::vector<StationRecord>& stations, const std::string& vendor);

    // The displays' readings and the texts turned toward the camera (about the vertical
    // axis, the displays wholly). The engine's labels do not face the camera by themselves.
    void face(const glm::vec3& camera);

    const std::vector<engine::physics::ShapeDesc>& shapes() const { return _shapes; }
    int box_count() const { return int(_shapes.size()); }
    int label_count() const { return int(_labels.size()); }

private:
    struct Box {
        glm::vec3 size, pos;
        glm::mat3 basis;
        glm::vec4 color;  // linear
        float glow = 0;
    };
    void _build(const StationRecord& st, size_t first_island);
    void _mesh(const std::vector<Box>& boxes);
    engine::render::Label3D* _label(const std::string& text, const glm::vec3& pos, float font,
                                    float pixel, const std::string& color, int outline,
                                    const glm::vec4& outline_color, bool whole);

    engine::render::RenderWorld& _world;
    const ProExtras& _extras;
    std::string _vendor;
    struct Facing {
        engine::render::Label3D* label;
        bool whole;  // turned wholly, not about the vertical axis only
    };
    std::vector<Facing> _labels;
    std::vector<std::pair<engine::render::Label3D*, int>> _displays;  // label, island
    std::vector<engine::physics::ShapeDesc> _shapes;
};

}  // namespace game
