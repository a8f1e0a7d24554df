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

TEST(Node3D, a_move_reaches_read_descendants_and_a_still_set_keeps_the_version) {
    Node3D a("a"), b("b");
    a.set_position({1, 0, 0});
    b.set_position({0, 0, 7});
    auto* leaf = a.make_child<Node>("plain")->make_child<Node3D>("leaf");
    leaf->set_position({0, 1, 0});
    EXPECT_EQ(leaf->global_position(), glm::vec3(1, 1, 0));  // read: the chain is fresh now
    a.set_position({2, 0, 0});
    EXPECT_EQ(leaf->global_position(), glm::vec3(2, 1, 0));
    // The same values again (as a body at rest hands them each step): nothing has moved.
    uint64_t v = leaf->transform_version();
    a.set_position({2, 0, 0});
    leaf->set_rotation(leaf->rotation());
    leaf->set_transform(leaf->transform());
    EXPECT_EQ(leaf->transform_version(), v);
    // Taken over by another parent, the subtree follows its new ancestors.
    Node* plain = leaf->parent();
    b.add_child(a.detach_child(plain));
    EXPECT_EQ(leaf->global_position(), glm::vec3(0, 1, 7));
    EXPECT_NE(leaf->transform_version(), v);
}
