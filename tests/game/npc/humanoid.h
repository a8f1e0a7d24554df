#pragma once
// A standing humanoid skeleton for ragdoll tests, its bones named with a prefix.
#include <memory>
#include <set>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/skeleton.h"

namespace {

// A standing humanoid skeleton (rest offsets in metres), its bones named with a prefix;
// `skip` leaves bones out (their children hang on the parent).
std::unique_ptr<engine::anim::Skeleton> humanoid(const std::string& prefix,
                                                 const std::set<std::string>& skip = {}) {
    struct Row {
        const char* name;
        const char* parent;
        glm::vec3 at;
    };
    const Row rows[] = {
        {"Hips", "", {0, 1.0f, 0}},
        {"Spine", "Hips", {0, 0.1f, 0}},
        {"Spine1", "Spine", {0, 0.12f, 0}},
        {"Spine2", "Spine1", {0, 0.14f, 0}},
        {"Neck", "Spine2", {0, 0.16f, 0}},
        {"Head", "Neck", {0, 0.08f, 0}},
        {"HeadTop_End", "Head", {0, 0.2f, 0}},
        {"LeftArm", "Spine2", {0.18f, 0.1f, 0}},
        {"LeftForeArm", "LeftArm", {0, 0.26f, 0}},
        {"LeftHand", "LeftForeArm", {0, 0.24f, 0}},
        {"RightArm", "Spine2", {-0.18f, 0.1f, 0}},
        {"RightForeArm", "RightArm", {0, 0.26f, 0}},
        {"RightHand", "RightForeArm", {0, 0.24f, 0}},
        {"LeftUpLeg", "Hips", {0.1f, -0.05f, 0}},
        {"LeftLeg", "LeftUpLeg", {0, 0.43f, 0}},
        {"LeftFoot", "LeftLeg", {0, 0.42f, 0}},
        {"RightUpLeg", "Hips", {-0.1f, -0.05f, 0}},
        {"RightLeg", "RightUpLeg", {0, 0.43f, 0}},
        {"RightFoot", "RightLeg", {0, 0.42f, 0}},
    };
    auto s = std::make_unique<engine::anim::Skeleton>();
    for (const Row& r : rows) {
        if (skip.count(r.name)) continue;
        const int parent = *r.parent ? s->find_bone(prefix + r.parent) : -1;
        engine::anim::BonePose rest;
        rest.position = r.at;
        // Limbs hang down: their bones point along -y in the parent's frame.
        const std::string n = r.name;
        if (n == "LeftUpLeg" || n == "RightUpLeg")
            rest.rotation = glm::angleAxis(3.14159265f, glm::vec3(0, 0, 1));
        s->add_bone(prefix + r.name, parent, rest);
    }
    s->reset_base_pose();
    s->update_pose(0.0);
    return s;
}

}  // namespace
