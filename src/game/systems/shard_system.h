#pragma once
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/node.h"

namespace game {

// What a burst of shards looks like.
struct ShardSpec {
    glm::vec3 center{0.0f};
    glm::vec3 size{0.3f};
    int n = 10;
    std::string color;  // empty: "#d7eaf0" for glass, "#ffffff" otherwise
    bool glass = false;
    glm::vec3 velocity{0.0f};
    double burst = 2.5;
    double scale = 1.0;
    double density = 800.0;
};

// Pooled shards and debris. The bursts are counted but not simulated yet.
class ShardSystem : public engine::Node {
public:
    ShardSystem() : engine::Node("Shards") { set_fixed_processing(false); }

    void spawn(const ShardSpec& spec) { _spawned += spec.n > 0 ? spec.n : 0; }
    void update(double /*dt*/) {}
    long spawned() const { return _spawned; }

private:
    long _spawned = 0;
};

}  // namespace game
