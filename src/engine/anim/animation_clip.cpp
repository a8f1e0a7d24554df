/*
 * Turns keyed tracks into values at a given time. Each sample call settles the edges first (no
 * keys, one key, before the first, after the last), then uses find_span to pick two neighbouring
 * keys to mix. Transform tracks overwrite the keyed parts of a pose the caller prepared, while
 * morph tracks fill a weight array.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace engine::anim {

namespace {

// Index i of the key span [times[i], times[i+1]] holding t, and the fraction within it.
// Needs at least two keys and t strictly inside the key range.
inline size_t find_span(const std::vector<float>& times, float t, float& frac) {
    // upper_bound gives the first key later than t, so the span starts one before it: keys 0, 1, 3
    // and t = 2 give i = 1 and frac = 0.5.
    auto it = std::upper_bound(times.begin(), times.end(), t);
    size_t i = size_t(it - times.begin()) - 1;
    float span = times[i + 1] - times[i];
    frac = span > 0.0f ? (t - times[i]) / span : 0.0f;
    return i;
}

inline glm::vec3 lerp_value(const glm::vec3& a, const glm::vec3& b, float f) {
    return glm::mix(a, b, f);
}
inline glm::quat lerp_value(const glm::quat& a, const glm::quat& b, float f) {
    return slerp_shortest(a, b, f);
}

}  // namespace

template <class T>
T Keys<T>::sample(float t) const {
    size_t n = std::min(times.size(), values.size());
    if (n == 0) return T();
    // Written as !(t > ...) so that a NaN time also takes the first key.
    if (n == 1 || !(t > times[0])) return values[0];
    if (t >= times[n - 1]) return values[n - 1];
    float f = 0.0f;
    size_t i = find_span(times, t, f);
    if (i + 1 >= n) return values[n - 1];
    if (interpolation == Interpolation::step) return values[i];
    return lerp_value(values[i], values[i + 1], f);
}

// sample is defined in this file, so a T used elsewhere needs its instance here.
template struct Keys<glm::vec3>;
template struct Keys<glm::quat>;

void TransformTrack::sample(float t, BonePose& p) const {
    if (!translation.empty()) p.position = translation.sample(t);
    if (!rotation.empty()) p.rotation = rotation.sample(t);
    if (!scale.empty()) p.scale = scale.sample(t);
}

void MorphTrack::sample(float t, std::vector<float>& out) const {
    if (out.size() < count) out.resize(count, 0.0f);
    // Counts complete keys: 3 times and 10 weights with count 4 give n = 2.
    size_t n = count ? std::min(times.size(), weights.size() / count) : 0;
    if (n == 0) return;
    auto copy_key = [&](size_t k) {
        for (size_t j = 0; j < count; ++j) out[j] = weights[k * count + j];
    };
    if (n == 1 || !(t > times[0])) return copy_key(0);
    if (t >= times[n - 1]) return copy_key(n - 1);
    float f = 0.0f;
    size_t i = find_span(times, t, f);
    if (i + 1 >= n) return copy_key(n - 1);
    if (interpolation == Interpolation::step) return copy_key(i);
    for (size_t j = 0; j < count; ++j)
        out[j] = weights[i * count + j] * (1.0f - f) + weights[(i + 1) * count + j] * f;
}

void AnimationClip::fit_length() {
    auto last = [&](const std::vector<float>& times) {
        if (!times.empty()) length = std::max(length, times.back());
    };
    for (const TransformTrack& tr : tracks) {
        last(tr.translation.times);
        last(tr.rotation.times);
        last(tr.scale.times);
    }
    for (const MorphTrack& m : morph_tracks) last(m.times);
}

const TransformTrack* AnimationClip::find_track(const std::string& target) const {
    for (const TransformTrack& tr : tracks)
        if (tr.target == target) return &tr;
    return nullptr;
}

float wrap_clip_time(float t, float len, LoopMode mode) {
    if (!(len > 0.0f)) return 0.0f;
    if (mode == LoopMode::loop) {
        // fmod keeps the sign of t, so reverse play needs the shift: t = -0.5 in a 2 second clip
        // gives -0.5, then 1.5.
        float w = std::fmod(t, len);
        return w < 0.0f ? w + len : w;
    }
    return std::clamp(t, 0.0f, len);
}

}  // namespace engine::anim
