// Contact shadows: a blob under each resting prop, on what it stands on, sized by its
// footprint at its pose; none for a prop in the hand, a broken one or one flying past.
#include "game/systems/contact_shadows.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "../props/prop_fixture.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace {

using game::ContactShadows;
using game::Prop;

TEST(ContactShadows, a_resting_crate_casts_its_footprint_where_it_stands) {
    props_test::PropWorld w;
    Prop* p = w.spawn("t_crate", {0.0f, 0.5f, 0.0f});
    ASSERT_NE(p, nullptr);
    // Lets the crate land and come to rest first, since a moving prop casts no blob.
    w.step(240);
    auto c = ContactShadows::of(*p);
    ASSERT_TRUE(c.has_value());
    EXPECT_NEAR(c->bottom.y, 0.0f, 0.02f) << "on the floor";
    // Half of the crate's 0.4 m width, as the footprint is given in half sizes.
    EXPECT_NEAR(c->half.x, 0.2f, 0.01f);
    EXPECT_NEAR(c->half.y, 0.2f, 0.01f);

    // Turned a quarter about its height, its footprint along the axes grows to the diagonal.
    p->place({1.0f, 0.2f, 0.0f}, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    c = ContactShadows::of(*p);
    ASSERT_TRUE(c.has_value());
    EXPECT_NEAR(c->bottom.x, 1.0f, 1e-3f);
    // The half width along the axis becomes 0.2 times the root of 2, about 0.283, because a corner
    // now points along x.
    EXPECT_NEAR(c->half.x, 0.2f * std::sqrt(2.0f), 0.01f);

    p->set_velocity({4.0f, 0.0f, 0.0f});  // thrown: no shadow trails it through the air
    EXPECT_FALSE(ContactShadows::of(*p).has_value());
    // Each reason for having no shadow is undone before the next is tried, so every refusal below
    // has a single cause.
    p->set_velocity({0.0f, 0.0f, 0.0f});
    p->set_held(true);
    EXPECT_FALSE(ContactShadows::of(*p).has_value());
    p->set_held(false);
    p->broken = true;
    EXPECT_FALSE(ContactShadows::of(*p).has_value());
}

// Reads the instances straight from the render world, with no window or renderer needed.
TEST(ContactShadows, each_caster_is_one_flat_blob_a_little_wider_than_its_prop) {
    engine::render::RenderWorld rw;
    ContactShadows shadows(rw);
    std::vector<game::ShadowCaster> casters{{{1.0f, 6.0f, -20.0f}, {0.3f, 0.1f}},
                                            {{2.0f, 0.0f, 4.0f}, {0.5f, 0.5f}}};
    // The return value is the number of blobs drawn, which lets the later calls check the limit
    // and the empty list.
    EXPECT_EQ(shadows.sync(casters), 2);
    int batches = 0;
    rw.for_each_multimesh(
        [&](engine::render::MultiMeshId id, const engine::render::RenderWorld::MultiMeshData& m) {
            ++batches;
            EXPECT_EQ(rw.drawn_instance_count(id), 2);
            EXPECT_FALSE(m.desc.material->depth_write);
            EXPECT_FALSE(m.desc.cast_shadow);
            // Instance 0 belongs to the first caster. Its columns hold the scaled axes, and the
            // last one the position.
            const glm::mat4 xf = rw.instance_transform(id, 0);
            EXPECT_NEAR(xf[3].y, 6.0f + ContactShadows::LIFT, 1e-5f) << "just over its surface";
            EXPECT_NEAR(xf[3].x, 1.0f, 1e-5f);
            // The unit quad lies flat: x and z take the footprint, wider by SPREAD.
            EXPECT_NEAR(glm::length(glm::vec3(xf[0])), 0.6f * ContactShadows::SPREAD, 1e-5f);
            // The depth comes from a half size of 0.1, doubled to the full 0.2 before widening.
            EXPECT_NEAR(glm::length(glm::vec3(xf[2])), 0.2f * ContactShadows::SPREAD, 1e-5f);
            const auto& mesh = *m.desc.mesh;
            for (const glm::vec3& q : mesh.surfaces.front().positions) EXPECT_EQ(q.y, 0.0f);
        });
    // All blobs share one batch, however many casters there are.
    EXPECT_EQ(batches, 1);
    // Ten more than fit; the surplus is dropped and the count stops at the capacity.
    casters.assign(size_t(ContactShadows::CAPACITY) + 10, casters[0]);
    EXPECT_EQ(shadows.sync(casters), ContactShadows::CAPACITY) << "the rest go without";
    // An empty list must clear the blobs of the call before.
    EXPECT_EQ(shadows.sync({}), 0);
}

// Renders a real picture of a grey floor with one blob and compares pixels, which covers the
// blob's texture and blending that the instance data cannot show.
TEST(ContactShadows, a_blob_darkens_the_floor_under_it_and_fades_out_at_its_rim) {
    using namespace engine::render;
    // The last argument of 0 keeps a value already set in the environment. Both variables must be
    // set before the window is created to have an effect.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "4", 0);
    constexpr int S = 64;
    auto window = Window::create({.width = S, .height = S, .offscreen = true, .vsync = false});
    auto renderer = window ? Renderer::create(*window) : nullptr;
    if (!renderer) GTEST_SKIP() << "no offscreen GL context";
    RenderWorld rw;
    auto floor_mat = std::make_shared<MaterialDesc>();
    floor_mat->name = "floor";
    floor_mat->albedo = glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
    // Without lighting the floor has the same colour all over, so any difference between pixels
    // comes from the blob.
    floor_mat->unshaded = true;
    MeshSurface floor = make_quad({4.0f, 4.0f});
    // Lays the upright quad down: the point (1, 2) becomes (1, 0, -2). The minus sign keeps the
    // front face turned up toward the camera.
    for (glm::vec3& p : floor.positions) p = {p.x, 0.0f, -p.y};
    floor.normals.assign(floor.positions.size(), {0.0f, 1.0f, 0.0f});
    rw.add_mesh({.mesh = make_mesh(std::move(floor), floor_mat, "floor"), .material = floor_mat});
    ContactShadows shadows(rw);
    const game::ShadowCaster one{{0.0f, 0.0f, 0.0f}, {0.4f, 0.4f}};
    shadows.sync(std::span(&one, 1));
    CameraDesc cam;  // straight down from 2 m
    // lookAt gives the view matrix, and its inverse is the camera's place in the world. The up
    // vector is -z, since the camera looks along y and that axis cannot serve.
    cam.transform =
        glm::inverse(glm::lookAt(glm::vec3(0, 2, 0), glm::vec3(0), glm::vec3(0, 0, -1)));
    // From 2 m up, 90 degrees cover 4 m of floor, so the 64 pixels make 16 per metre and the
    // prop's half size of 0.4 m is about 6 pixels.
    cam.fov_y_deg = 90.0f;
    const CameraId id = rw.add_camera(cam);
    auto tex = std::make_shared<CpuTexture>();
    ASSERT_TRUE(renderer->render_to_texture(rw, id, tex, {S, S}, false, true));
    // One channel is enough to compare brightness on a grey floor.
    auto luma = [&](int x, int y) { return int(tex->image.pixel(x, y).g); };
    const int centre = luma(S / 2, S / 2), rim = luma(S / 2 + 18, S / 2), out = luma(2, 2);
    // The margin of 20 levels keeps rounding or slight noise from passing as a shadow.
    EXPECT_LT(centre, out - 20) << "the floor under the prop is darker";
    EXPECT_GT(rim, centre) << "and lighter toward the blob's edge";
    // Two opposite corners must agree within 2 levels, so the blob does not tint the whole floor.
    EXPECT_LE(std::abs(luma(S - 3, S - 3) - out), 2) << "past the blob the floor is untouched";
}

}  // namespace
