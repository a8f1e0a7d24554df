#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/node.h"

namespace game {

// The paintable walls of the hall. Strokes are not taken yet (nothing is paintable), so the
// coverage stays 0; the colour table is the game's.
class PaintSystem : public engine::Node {
public:
    PaintSystem() : engine::Node("Paint") { set_fixed_processing(false); }

    void build_hall() { _built = true; }
    void update(double /*dt*/) {}
    // True when the point lies on a paintable wall and was painted.
    bool stroke(const glm::vec3& /*point*/, const glm::vec3& /*normal*/, const std::string& /*color*/,
                double /*amount*/) {
        return false;
    }
    double coverage(const std::string& /*color*/) const { return 0.0; }
    double wrong_coverage(const std::string& /*ordered*/) const { return 0.0; }
    bool is_built() const { return _built; }

    // "peach", "mint", "sky", "lemon", "pink", "swamp"; "#ffffff" for anything else.
    static std::string color_hex(const std::string& id);

private:
    bool _built = false;
};

}  // namespace game
