#pragma once
#include <cmath>
#include <numbers>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// π in the type of the sum it takes part in: `pi<float>`, `pi<double>`.
template <class T>
inline constexpr T pi = std::numbers::pi_v<T>;

// Whether every component is a number: false for any NaN or infinity.
inline bool is_finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool is_finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace engine
