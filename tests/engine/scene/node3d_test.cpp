#include "engine/scene/node3d.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

using namespace engine;

TEST(Node3D, global_transform_follows_ancestors) {
    Node3D root("root");
    auto* mid = root.make_child<Node>("plain");  // a plain node in between does not break the chain
    auto* child = mid->make_child<Node3D>("child");
    root.set_position({1, 0, 0});
    child->set_position({0, 2, 0});
    EXPECT_NEAR(glm::distance(child->global_position(), glm::vec3(1, 2, 0)), 0.0f, 1e-6);
    uint64_t v = child->transform_version();
    root.set_rotation_euler({0, glm::half_pi<float>(), 0});
    root.set_position({0, 0, 5});
    EXPECT_NE(child->transform_version(), v);
    EXPECT_NEAR(glm::distance(child->global_position(), glm::vec3(0, 2, 5)), 0.0f, 1e-5);
    child->set_global_position({3, 3, 3});
    EXPECT_NEAR(glm::distance(child->global_position(), glm::vec3(3, 3, 3)), 0.0f, 1e-5);
}
