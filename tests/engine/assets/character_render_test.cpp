/*
 * Draws the walking test character into an offscreen window and compares the picture with a stored
 * one. The scene tree advances the animation, ModelRenderSync brings the model into the render
 * world, and the renderer draws that world. Time moves in fixed steps, so the pose does not depend
 * on the machine's speed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animation_player.h"
#include "engine/anim/skeleton.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_render_sync.h"
#include "engine/assets/test_character.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/scene_tree.h"
#include "support/gl_leaks.h"
#include "support/image_compare.h"

using namespace engine;

// The test character drawn mid-walk: its skin follows the bones.
TEST(CharacterRender, walking_character_matches_its_golden_image) {
    // Declared first and so destroyed last, after the renderer and window are gone.
    test_support::GlLeakScope gl_leaks;
    auto window = render::Window::create({.width = 320, .height = 240, .offscreen = true});
    // A machine without a GL context skips the test instead of failing it.
    if (!window) GTEST_SKIP() << "no GL context here";
    auto renderer = render::Renderer::create(*window);
    ASSERT_TRUE(renderer);

    // The world is declared before the tree, so it outlives the nodes that were given a reference
    // to it.
    render::RenderWorld world;
    render::Environment env;
    env.ambient_energy = 0.8f;
    world.set_environment(env);
    SceneTree tree;
    auto* root = tree.root()->add_child(assets::instantiate_model(assets::build_test_character()));
    ASSERT_NE(root, nullptr);
    auto* player = root->find_child_of_type<anim::AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    player->play("walk");
    auto* sun = tree.root()->make_child<render::DirectionalLight3D>(world, "Sun");
    sun->set_rotation_euler({glm::radians(-40.0f), glm::radians(30.0f), 0.0f});
    auto* cam =
        tree.root()->make_child<render::Camera3D>(world, render::CameraDesc{.fov_y_deg = 40.0f});
    // lookAt gives the world-to-camera matrix; its inverse is the camera's own place in the world.
    cam->set_global_transform(
        glm::inverse(glm::lookAt(glm::vec3(2.2f, 1.3f, 2.6f), glm::vec3(0, 0.9f, 0), {0, 1, 0})));
    cam->make_current();
    auto* sync = tree.root()->make_child<assets::ModelRenderSync>(world, root);
    // 27 steps of 1/60 are 0.45 seconds; changing either number changes the pose and needs a new
    // golden image.
    for (int i = 0; i < 27; ++i) tree.frame(1.0 / 60);  // a little under half a stride
    // Called once more after the last frame, before drawing.
    sync->sync();
    EXPECT_GT(sync->tracked(), 0u);

    renderer->render_frame(world);
    render::Image img = window->read_back_buffer();
    std::string err = test_support::check_golden(
        img, std::filesystem::path(VALMORA_SOURCE_DIR) / "tests/golden/character_walk.png");
    // An empty string means a match; otherwise the text becomes the failure message.
    EXPECT_TRUE(err.empty()) << err;
}
