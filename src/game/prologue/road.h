#pragma once
// The prologue's road: its centre line, a polyline in the ground plan with a height at each
// point, measured by arc length s (metres from the factory end). Places along it are (s, lat),
// lat positive to the right of increasing s; `Road` converts both ways. Built once per
// prologue, from the data file's "road" or, without a usable one, from the layout; it never
// changes afterwards.
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace game {

struct PrologueData;
struct RoadData;

struct RoadSample {
    glm::vec2 pos{0.0f};           // plan point (x, z) on the centre line
    glm::vec2 dir{0.0f, 1.0f};     // unit plan direction of increasing s
    glm::vec2 right{-1.0f, 0.0f};  // (-dir.z, dir.x)
    float y = 0.0f;
};

struct RoadProjection {
    float s = 0.0f;
    float lat = 1e9f;
    float d = 1e9f;  // plan distance to the nearest centre-line point
};

class Road {
public:
    static constexpr float HINT_WINDOW = 60.0f;  // metres of arc searched around a hint

    // From the data's "road" when it has more than two points, else from the layout.
    static Road build(const PrologueData& data);
    static Road from_layout();
    // Needs px/pz of one length and more than two points (else the layout road).
    static Road from_data(const RoadData& road);

    RoadSample at(float s) const;  // s clamped to 0 .. total - 0.01
    float height(float s) const { return at(s).y; }
    glm::vec2 lane_pos(float s, float lat) const;
    glm::vec3 point(float s, float lat = 0.0f) const;
    // The nearest centre-line point to the plan point p. With a hint >= 0 only the segments
    // within HINT_WINDOW of it are searched. Nothing to search: s 0, lat and d 1e9.
    RoadProjection project(glm::vec2 p, float hint = -1.0f) const;
    float yaw_at(float s, bool forward = true) const;  // heading atan2(dx, dz)
    // The largest i with acc[i] <= s (0 below the start).
    int segment(float s) const;
    int last() const { return int(pts.size()) - 1; }

    std::vector<glm::vec2> pts;
    std::vector<float> ys;
    std::vector<float> acc;
    float total = 0.0f;
    std::map<std::string, float> S;
    bool exact = false;  // from the data file

private:
    void _measure();
};

}  // namespace game
