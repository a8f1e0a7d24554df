#include "game/world/yard_fix.h"

#include <gtest/gtest.h>

#include "engine/assets/model_node.h"
#include "engine/physics/physics_world.h"
#include "game/core/mats.h"
#include "game/world/physics_space.h"
#include "game/world/world_loader.h"

namespace {

using engine::assets::ModelNode;
using engine::render::MeshData;
using engine::render::MeshSurface;
using game::YardFix;

// One triangle per entry, in its material, with corners as given (non-indexed).
MeshSurface tris(const std::string& mat, std::vector<glm::vec3> corners) {
    MeshSurface s;
    s.positions = std::move(corners);
    s.normals.assign(s.positions.size(), glm::vec3(0, 1, 0));
    auto m = std::make_shared<engine::render::MaterialDesc>();
    m->name = mat;
    s.material = m;
    s.material_name = mat;
    return s;
}

const std::vector<glm::vec3> INSIDE = {{0, 1, 0}, {0.2f, 1, 0}, {0, 1.2f, 0}};
const std::vector<glm::vec3> ONE_OUT = {{0, 1, 0}, {5.0f, 1, 0}, {0, 1.2f, 0}};

ModelNode* add(engine::Node3D& root, const std::string& name, std::vector<MeshSurface> surfaces,
               const glm::vec3& at = glm::vec3(0)) {
    auto mesh = std::make_shared<MeshData>();
    mesh->surfaces = std::move(surfaces);
    auto* n = root.make_child<ModelNode>(name, mesh);
    n->set_position(at);
    return n;
}

TEST(YardFix, CutsOnlyPileTrianglesWhollyInsideTheBox) {
    engine::Node3D root("world");
    std::vector<glm::vec3> mixed = INSIDE;
    mixed.insert(mixed.end(), ONE_OUT.begin(), ONE_OUT.end());
    ModelNode* part = add(root, "part", {tris("wood", mixed), tris("brick", INSIDE)});
    ModelNode* whole = add(root, "whole", {tris("playRed", INSIDE), tris("rail", INSIDE)});
    ModelNode* far = add(root, "far", {tris("wood", INSIDE)}, {20, 0, 0});
    ModelNode* kept = add(root, "kept", {tris("woodDark", ONE_OUT)});
    ModelNode* hidden = add(root, "hidden", {tris("wood", INSIDE)});
    hidden->set_visible(false);
    auto far_mesh = far->mesh(), kept_mesh = kept->mesh(), hidden_mesh = hidden->mesh();

    EXPECT_EQ(YardFix::cut_pile(root), 2);
    // The pile surface keeps its triangle with a corner outside; the brick surface stays whole.
    ASSERT_EQ(part->mesh()->surfaces.size(), 2u);
    EXPECT_EQ(part->mesh()->surfaces[0].triangle_count(), 1u);
    EXPECT_EQ(part->mesh()->surfaces[0].positions[part->mesh()->surfaces[0].indices[1]],
              glm::vec3(5, 1, 0));
    EXPECT_EQ(part->mesh()->surfaces[1].triangle_count(), 1u);
    EXPECT_EQ(part->mesh()->surfaces[1].material_name, "brick");
    // A mesh of pile triangles inside the box ends hidden, not empty.
    EXPECT_FALSE(whole->is_visible());
    // Out of the box, nothing removable, or hidden: untouched.
    EXPECT_EQ(far->mesh(), far_mesh);
    EXPECT_EQ(kept->mesh(), kept_mesh);
    EXPECT_EQ(hidden->mesh(), hidden_mesh);
}

TEST(YardFix, BoxIsOpen) {
    EXPECT_TRUE(YardFix::in_pile({0, 0, 0}));
    EXPECT_FALSE(YardFix::in_pile({1.32f, 1, 0}));
    EXPECT_FALSE(YardFix::in_pile({0, -0.05f, 0}));
    EXPECT_TRUE(YardFix::in_pile({1.31f, 5.35f, 2.61f}));
}

TEST(YardFix, BuildsTheYardFurnitureUnderTheLoader) {
    engine::physics::PhysicsWorld physics;
    game::PhysicsSpace space(physics);
    game::MatsStore mats;
    game::WorldLoader loader(space, &mats);
    YardFix::apply(loader, mats);
    engine::Node* props = loader.find_child("YardProps", false);
    ASSERT_NE(props, nullptr);
    ASSERT_EQ(props->child_count(), 9u);  // six benches, slide, swing, rocket
    EXPECT_EQ(props->child(0)->name(), "Bench1");
    EXPECT_EQ(props->child(0)->child_count(), 7u);
    EXPECT_EQ(props->child(8)->name(), "Rocket");
    EXPECT_EQ(props->child(8)->child_count(), 16u);
    auto* bench = dynamic_cast<engine::Node3D*>(props->child(2));
    EXPECT_NEAR(bench->position().x, -12.0f, 1e-6f);
    // The swing's pieces: 4 legs, the bar, 4 chains and 2 seats; the chains hang in metal.
    auto* swing = props->child(7);
    EXPECT_EQ(swing->child_count(), 11u);
    int chains = 0;
    for (auto& c : swing->children()) chains += c->name() == "ropeMetal";
    EXPECT_EQ(chains, 4);
    EXPECT_EQ(physics.body_count(), 0);  // purely visual
    // The slide's chute tilts about x only.
    auto* chute = dynamic_cast<engine::Node3D*>(props->child(6)->child(5));
    ASSERT_NE(chute, nullptr);
    EXPECT_NEAR(glm::angle(chute->rotation()), 0.62f, 1e-4f);
}

}  // namespace
