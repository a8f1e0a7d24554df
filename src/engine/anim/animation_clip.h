#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/bone_pose.h"

namespace engine::anim {

enum class Interpolation { step, linear };
enum class LoopMode { none, loop };

// Keys of one channel: times in seconds, ascending, with one value per time.
template <class T>
struct Keys {
    std::vector<float> times;
    std::vector<T> values;
    Interpolation interpolation = Interpolation::linear;

    bool empty() const { return times.empty(); }
    // The value at time t: held before the first key and after the last one.
    T sample(float t) const;
};

// The keyed parts of one bone or node's transform, found by name (a bone of a skeleton,
// else a node under the model root). Empty channels leave that part alone.
struct TransformTrack {
    std::string target;
    Keys<glm::vec3> translation;
    Keys<glm::quat> rotation;
    Keys<glm::vec3> scale;

    // `p` holds the rest (or any base) pose; keyed parts are replaced.
    void sample(float t, BonePose& p) const;
};

// Blend-shape weights of one mesh node: `count` weights per key, laid out key by key.
struct MorphTrack {
    std::string target;
    size_t count = 0;
    std::vector<float> times;
    std::vector<float> weights;  // times.size() * count
    Interpolation interpolation = Interpolation::linear;

    // Writes `count` weights into out (resized when shorter).
    void sample(float t, std::vector<float>& out) const;
};

// A named animation: the tracks of bones, nodes and blend shapes over `length` seconds.
// Clips are shared read-only between the models and players that use them.
struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds; at least the last key's time
    LoopMode loop_mode = LoopMode::none;
    std::vector<TransformTrack> tracks;
    std::vector<MorphTrack> morph_tracks;

    // Sets length to the last key time of every track (when longer than the current one).
    void fit_length();
    const TransformTrack* find_track(const std::string& target) const;
};
using ClipRef = std::shared_ptr<const AnimationClip>;

// The time within a clip of length `len` after `t` seconds of play.
float wrap_clip_time(float t, float len, LoopMode mode);

}  // namespace engine::anim
