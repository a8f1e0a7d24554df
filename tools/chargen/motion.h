#pragma once
// The clips of the generated people: a gait with planted feet (the legs solved to a foot path
// that moves back at exactly the ground speed), and key poses blended smoothly, with the feet
// held on the ground unless a key frees them.
#include <string>
#include <vector>

#include "rig.h"

namespace chargen {

// How a person carries himself: added under every clip.
struct Style {
    float stoop = 0.0f;  // forward bend of the upper spine, radians
    float arms_out = 0.08f;
    float swing = 1.0f;   // arm swing factor
    float bounce = 1.0f;  // how far the hips drop at a footfall
};

struct Gait {
    float speed = 1.0f;   // m/s over the ground
    float period = 1.0f;  // seconds per double step
    float duty = 0.6f;    // part of the period a foot stands
    float lift = 0.12f;   // foot lift in swing
    float hips = 0.0f;    // hips below rest, metres
    float lean = 0.05f;   // forward lean of the spine
    float arm = 0.35f;    // arm swing, radians
    float elbow = 0.25f;  // elbow bend
    float width = 1.0f;   // foot spacing factor
};

// A key pose: bone rotations (Euler, on top of the style), hips offset and turn.
struct Key {
    float t = 0.0f;
    std::vector<std::pair<int, glm::vec3>> rot;
    glm::vec3 hips{0.0f};                                    // from the rest position
    glm::vec3 hips_rot{0.0f};                                // Euler
    bool plant = true;                                       // legs solved to the feet below
    glm::vec3 feet[2] = {glm::vec3(0.0f), glm::vec3(0.0f)};  // offsets of the ankles

    Key& r(int bone, float x, float y = 0, float z = 0) {
        rot.push_back({bone, {x, y, z}});
        return *this;
    }
    Key& h(float x, float y, float z) {
        hips = {x, y, z};
        return *this;
    }
    Key& hr(float x, float y, float z) {
        hips_rot = {x, y, z};
        return *this;
    }
    Key& free() {
        plant = false;
        return *this;
    }
    Key& foot(int side, float x, float y, float z) {
        feet[side] = {x, y, z};
        return *this;
    }
};
inline Key K(float t) {
    Key k;
    k.t = t;
    return k;
}

// Arms hanging and the stance of a person at rest.
void style_pose(const Rig& rig, const Style& st, Pose& p);
PoseFn gait(const Rig& rig, const Style& st, const Gait& g);
// Keys in time order; `extra` (may be empty) is applied last, to add a tremble or a gait.
PoseFn keyed(const Rig& rig, const Style& st, std::vector<Key> keys, PoseFn extra = {});

// The measured ground speed of a gait clip's planted foot, m/s.
float measure_stance_speed(const Rig& rig, const PoseFn& fn, float period);

}  // namespace chargen
