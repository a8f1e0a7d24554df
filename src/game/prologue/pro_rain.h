#pragma once
// The drive's rain: 1400 streaks alive at a time, each living 1 s, falling straight down (a
// spread of 2 degrees) at 20 to 24 m/s from a box of half-size 25 x 4 x 25 m held 12 m above
// the camera, in world space: moving the box leaves the falling streaks where they are. Every
// streak is a 0.02 x 0.55 m quad turned toward the camera about the vertical axis, all of
// them one instanced draw. A streak ends on what it meets (`floor_at`), so none falls through
// a roof into the cab or under the station's canopy. It starts as if it had already rained
// for a second.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/node3d.h"

namespace engine {
class Rng;
namespace render {
class MultiMeshInstance3D;
class RenderWorld;
}  // namespace render
}  // namespace engine

namespace game {

class ProRain : public engine::Node3D {
public:
    static constexpr int STREAKS = 1400;
    static constexpr float LIFE = 1.0f, ABOVE = 12.0f;
    static constexpr glm::vec3 HALF{25.0f, 4.0f, 25.0f};

    // `floor_at` answers the height where a streak from a point stops (what lies below it);
    // the world and the source outlive the node.
    using FloorFn = std::function<float(const glm::vec3& from)>;
    ProRain(engine::render::RenderWorld& world, engine::Rng& rng, FloorFn floor_at);

    // Shows or hides the rain; shown, it is carried over the camera and falls by dt.
    void step(double dt, bool on, const glm::vec3& camera);

    bool shown() const { return _shown; }
    int drawn() const;  // streaks drawn now
    glm::vec3 center() const { return _center; }

private:
    struct Streak {
        glm::vec3 p, v;
        float age = 0, floor = -1e9f;
    };
    void _spawn(Streak& s, float age);

    engine::Rng& _rng;
    FloorFn _floor_at;
    engine::render::MultiMeshInstance3D* _mm = nullptr;
    std::vector<Streak> _streaks;
    glm::vec3 _center{0.0f};
    bool _shown = false;
};

}  // namespace game
