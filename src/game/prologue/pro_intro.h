#pragma once
// The prologue's opening flight: 18 s from high above the factory, along the road and down
// into the yard, with four captions; Space held for 2 s of real time skips it. The driver
// steps it in the fixed step of its "intro" phase and places the camera with it every frame.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/io/json.h"

namespace game {

class Road;

// A path through control points, centripetal Catmull-Rom, sampled 64 times a segment and
// looked up by length so it is travelled at an even speed.
class IntroPath {
public:
    // Fewer than two points: a path that stays at the first point (or the origin).
    explicit IntroPath(const std::vector<glm::vec3>& points = {});
    glm::vec3 at(double u) const;  // u clamped to 0..1
    size_t samples() const { return _pts.size(); }
    double length() const { return _len.empty() ? 0.0 : _len.back(); }

private:
    std::vector<glm::vec3> _pts;
    std::vector<double> _len;
};

class ProIntro {
public:
    static constexpr double DUR = 18.0, HOLD = 2.0, LEAVE_FADE = 0.9;
    struct Line {
        double start;
        const char* key;
        double dur;
    };
    static constexpr std::array<Line, 4> LINES{{{1.2, "prologue.intro.l1", 4.2},
                                                {5.8, "prologue.intro.l2", 4.6},
                                                {10.6, "prologue.intro.l3", 3.4},
                                                {14.2, "prologue.intro.l4", 3.6}}};

    // `finish` is called once when the flight is over (the driver's load start); `after`
    // runs a delayed call on the game's frozen-while-paused timers.
    void setup(const Road& road, std::function<void()> finish,
               std::function<void(double, std::function<void()>)> after);
    void start();
    // `real_dt`: real seconds since the previous step (the App's frame clock), capped at
    // 0.25 s; `space`: the skip key is held.
    void update(double dt, double real_dt, bool space);
    // The camera's place, looked-at point and field of view while running.
    std::optional<std::pair<glm::vec3, glm::vec3>> camera() const;
    void finish();
    void dispose();

    bool running() const { return _running; }
    bool done() const { return _done; }
    bool leaving() const { return _leaving; }
    double t() const { return _t; }
    double hold() const { return _hold; }
    const std::string& caption() const { return _caption; }  // the key shown, "" for none
    engine::json dump() const;

private:
    IntroPath _cam, _look;
    std::function<void()> _on_finish;
    std::function<void(double, std::function<void()>)> _after;
    double _t = 0, _hold = 0, _caption_end = -1;
    bool _done = false, _leaving = false, _running = false;
    std::array<bool, 4> _shown{};
    std::string _caption;
};

}  // namespace game
