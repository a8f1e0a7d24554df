// Other players as one peer draws them: a player with four things on his back, seen from
// behind, one crouching and one dead, each with his nick over his head but the dead.
#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_render_sync.h"
#include "engine/io/files.h"
#include "engine/render/image.h"
#include "engine/render/nodes3d.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/mp/players_fixture.h"
#include "support/image_compare.h"

namespace {

namespace render = engine::render;
using game::RemotePlayer;
using mptest::Players;

// Four peers run a game, and peer 0 alone has a render world. The states of its three avatars are
// checked first, so a wrong pose or label shows up as a plain failure, and then the drawn frame is
// compared with the golden image.
TEST(RemotePlayerRender, the_label_backpack_crouch_and_death_as_another_peer_sees_them) {
    auto window = render::Window::create({.width = 480, .height = 270, .offscreen = true});
    if (!window) GTEST_SKIP() << "no GL context here";
    auto renderer = render::Renderer::create(*window);
    ASSERT_TRUE(renderer);

    render::RenderWorld rw;  // outlives the peers' scenes, whose labels it holds
    engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path());
    Players room(4, {}, [&](mptest::PeerWorld& p, int i) {
        // The other peers keep their worlds without files and renderer: only what peer 0 sees is
        // drawn.
        if (i != 0) return;
        p.scene.world.files = &files;
        p.scene.world.render = &rw;
    });
    render::Environment env;
    env.ambient_energy = 0.8f;
    rw.set_environment(env);
    engine::Node3D* root = room.w(0).main;
    auto* sun = root->make_child<render::DirectionalLight3D>(rw, "Sun");
    sun->set_rotation_euler({glm::radians(-50.0f), glm::radians(30.0f), 0.0f});
    auto* cam = root->make_child<render::Camera3D>(rw, render::CameraDesc{.fov_y_deg = 50.0f});
    // lookAt() gives the world-to-camera matrix, and the node needs its inverse, the camera's
    // place in the world.
    cam->set_global_transform(
        glm::inverse(glm::lookAt(glm::vec3(0.0f, 1.7f, 0.6f), glm::vec3(0, 1.0f, -4), {0, 1, 0})));
    cam->make_current();
    auto* sync = root->make_child<engine::assets::ModelRenderSync>(rw, root);

    // Peer 2 stands with his back to us and his pockets full; peer 3 crouches; peer 4 lies dead.
    for (const char* item : {"duck", "apple", "beer", "fish"})
        room.w(1).inv->add(game::make_item(item));
    room.player(1).teleport({0.0f, 0.0f, -4.0f}, 0.35f);
    room.player(2).teleport({-1.7f, 0.0f, -4.6f}, -0.6f);
    // The key stays down through all the steps below, so the player is still crouching when the
    // frame is drawn.
    room.w(2).hold("KeyC");
    room.player(3).teleport({1.8f, 0.0f, -4.4f}, 2.0f);
    room.step(10);
    room.player(3).die("");
    room.step(100);

    // av(0, id) is peer 0's avatar of that player, so the checks cover what came over the network
    // and not the player's own state.
    RemotePlayer* back = room.av(0, room.id(1));
    RemotePlayer* low = room.av(0, room.id(2));
    RemotePlayer* dead = room.av(0, room.id(3));
    ASSERT_TRUE(back && low && dead);
    ASSERT_TRUE(back->hobo() && back->label());
    // The pack lists the items in the order they were added to the inventory.
    EXPECT_EQ(back->pack(), (std::vector<std::string>{"duck", "apple", "beer", "fish"}));
    EXPECT_TRUE(low->last.crouching);
    EXPECT_TRUE(dead->last.dead);
    // The label hangs 2.12 m above the feet of a standing player and 0.67 m lower, at 1.45 m, over
    // a crouching one.
    EXPECT_NEAR(back->label()->position().y - back->pos.y, 2.12f, 1e-4f);
    EXPECT_NEAR(low->label()->position().y - low->pos.y, 1.45f, 1e-4f);
    EXPECT_TRUE(back->label()->is_visible());
    EXPECT_FALSE(dead->label()->is_visible());
    EXPECT_FALSE(dead->blocks());
    EXPECT_EQ(back->label()->text(), room.s(0).nick_of(room.id(1)));

    // The models have to be brought into the render world before the frame is drawn, and the frame
    // drawn before it is read back.
    sync->sync();
    renderer->render_frame(rw);
    render::Image img = window->read_back_buffer();
    const auto shots = std::filesystem::path(VALMORA_BIN).parent_path() / "shots";
    std::filesystem::create_directories(shots);
    // Saved before the comparison, so the picture is there to look at when the check fails.
    render::save_png(shots / "remote_avatars.png", img);
    // Returns an empty string on a match, otherwise the text shown with the failure.
    std::string err = test_support::check_golden(
        img, std::filesystem::path(VALMORA_SOURCE_DIR) / "tests/golden/remote_avatars.png");
    EXPECT_TRUE(err.empty()) << err;
}

}  // namespace
