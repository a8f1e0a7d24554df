// The laid carpet as drawn: the settled cloth with its rug, seen from above.
#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "../props/hooks_fixture.h"
#include "engine/assets/model_render_sync.h"
#include "engine/render/nodes3d.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "support/image_compare.h"

namespace {

using props_test::HooksWorld;
namespace render = engine::render;

TEST(CarpetRender, the_settled_rug_matches_its_golden_image) {
    auto window = render::Window::create({.width = 240, .height = 160, .offscreen = true});
    // Machines that cannot create a GL context skip the test instead of failing it.
    if (!window) GTEST_SKIP() << "no GL context here";
    auto renderer = render::Renderer::create(*window);
    ASSERT_TRUE(renderer);

    HooksWorld w;
    render::Environment env;
    env.ambient_energy = 0.9f;
    w.render.set_environment(env);
    game::CarpetCloth* c = w.carpets.lay(HooksWorld::HALL, 0.4f);
    // 220 steps are about 3.67 s, past the 3.55 s by which the cloth comes to rest. The check
    // below stops the test if it is still moving, as the picture would then depend on the step
    // count.
    for (int i = 0; i < 220; ++i) c->update(1.0 / 60.0);
    ASSERT_FALSE(c->is_active());

    auto* sun = w.root->make_child<render::DirectionalLight3D>(w.render, "Sun");
    sun->set_rotation_euler({glm::radians(-60.0f), glm::radians(20.0f), 0.0f});
    auto* cam =
        w.root->make_child<render::Camera3D>(w.render, render::CameraDesc{.fov_y_deg = 45.0f});
    const glm::vec3 at = HooksWorld::HALL;
    // lookAt gives the world-to-camera matrix, while a node needs its own placement in the world,
    // hence the inverse. The camera stands 2.2 above and 1.6 to the side, looking down at about 54
    // degrees.
    cam->set_global_transform(
        glm::inverse(glm::lookAt(at + glm::vec3(0.0f, 2.2f, 1.6f), at, {0, 1, 0})));
    cam->make_current();
    auto* sync = w.root->make_child<engine::assets::ModelRenderSync>(w.render, w.root);
    w.frame();
    sync->sync();

    renderer->render_frame(w.render);
    render::Image img = window->read_back_buffer();
    std::string err = test_support::check_golden(
        img, std::filesystem::path(VALMORA_SOURCE_DIR) / "tests/golden/carpet_laid.png");
    // An empty string means the picture matched; otherwise the text says what went wrong.
    EXPECT_TRUE(err.empty()) << err;
}

}  // namespace
