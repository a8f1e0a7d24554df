#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/object.h"

namespace engine {

enum class Ease {
    linear,
    in_quad,
    out_quad,
    in_out_quad,
    in_cubic,
    out_cubic,
    in_out_cubic,
    in_sine,
    out_sine,
    in_out_sine,
    out_back,
    out_elastic,
    out_bounce,
};

double apply_ease(Ease ease, double t);  // t clamped to [0, 1]

// A sequence of timed steps run on rendered frames. Steps run one after another unless
// added with parallel(). Bound to an owner (freed owner: the tween stops silently) and
// frozen by the pause like the owner's processing.
class Tween {
public:
    // A step that calls apply(eased 0..1) every frame for `duration` seconds (0: at once).
    Tween& step(double duration, Ease ease, std::function<void(double)> apply);
    Tween& value(float from, float to, double duration, Ease ease, std::function<void(float)> set);
    Tween& value(glm::vec3 from, glm::vec3 to, double duration, Ease ease,
                 std::function<void(glm::vec3)> set);
    Tween& value(glm::vec4 from, glm::vec4 to, double duration, Ease ease,
                 std::function<void(glm::vec4)> set);
    Tween& wait(double duration);
    Tween& then(std::function<void()> fn);  // a zero-length step
    Tween& parallel();                      // the next step starts with the previous one
    Tween& loops(int count);                // 0: forever; default 1

    void kill() { _dead = true; }
    bool is_running() const { return !_dead && !_finished; }

    // Advances by dt; returns false once finished or killed.
    bool advance(double dt);

private:
    struct Step {
        double duration = 0;
        Ease ease = Ease::linear;
        std::function<void(double)> apply;
        bool with_previous = false;
        bool done = false;
        double elapsed = 0;
    };
    std::vector<Step> _steps;
    size_t _group = 0;  // first step of the running group
    bool _next_parallel = false;
    int _loops = 1;
    int _loop_done = 0;
    bool _dead = false;
    bool _finished = false;
};

using TweenRef = std::shared_ptr<Tween>;

}  // namespace engine
