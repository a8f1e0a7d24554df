#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::anim {

class Skeleton;

// Pose helpers for skeleton modifiers. They change the working pose of the skeleton
// (after the animation), in skeleton space; bad bone indices do nothing.

// Turns a bone by q about its own origin, expressed in skeleton space: its new local
// rotation is (parent's orthonormal basis)^-1 * q * (its own orthonormal basis).
void rotate_bone_global(Skeleton& skeleton, int bone, const glm::quat& q);

// Turns `bone` so that the point `current` (skeleton space) swings toward `target`, by the
// part `weight` of the shortest turn. Nothing when either point sits on the bone's origin.
void aim_bone(Skeleton& skeleton, int bone, const glm::vec3& current, const glm::vec3& target,
              float weight);

// Two-bone solver for an arm or a leg: `upper` (shoulder joint), `lower` (elbow) and `end`
// (hand). The elbow bends toward the direction `pole` (skeleton space, say down and back
// for an arm). A target out of reach straightens the limb toward it at 0.995 of its
// length; one closer than 5 % of the length is taken at that distance. Never yields NaN.
// Returns false (and changes nothing) for a missing bone or a limb of zero length.
bool solve_two_bone_ik(Skeleton& skeleton, int upper, int lower, int end, const glm::vec3& target,
                       const glm::vec3& pole, float weight = 1.0f);

}  // namespace engine::anim
