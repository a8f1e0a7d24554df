#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/renderer.h"
#include "engine/render/test_scene.h"
#include "engine/render/window.h"

namespace fs = std::filesystem;
using namespace engine::render;

namespace {

constexpr int W = 480, H = 270;

// One offscreen context for the whole suite: SDL video comes up once.
class RendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        window =
            Window::create({.width = W, .height = H, .offscreen = true, .vsync = false}).release();
        if (window) renderer = Renderer::create(*window).release();
    }
    static void TearDownTestSuite() {
        delete renderer;
        delete window;
        renderer = nullptr;
        window = nullptr;
    }
    void SetUp() override {
        if (!window || !renderer) GTEST_SKIP() << "no offscreen GL context";
    }
    static Image frame(RenderWorld& world, const DrawList2D* ui = nullptr) {
        renderer->render_frame(world, ui);
        return window->read_back_buffer();
    }
    static inline Window* window = nullptr;
    static inline Renderer* renderer = nullptr;
};

fs::path golden_dir() {
    return fs::path(VALMORA_SOURCE_DIR) / "tests/golden";
}

// Mean absolute channel difference and the share of pixels off by more than 24 in a channel.
void compare_golden(const Image& img, const std::string& name) {
    fs::path path = golden_dir() / (name + ".png");
    fs::path out = fs::temp_directory_path() / ("valmora_render_" + name + ".png");
    save_png(out, img);
    const char* upd = std::getenv("VALMORA_UPDATE_GOLDEN");
    std::error_code ec;
    if ((upd && std::string(upd) == "1") || !fs::exists(path, ec)) {
        fs::create_directories(golden_dir(), ec);
        ASSERT_TRUE(save_png(path, img));
        GTEST_SKIP() << "golden written: " << path;
    }
    auto gold = load_png(path);
    ASSERT_TRUE(gold.has_value());
    ASSERT_EQ(gold->width, img.width);
    ASSERT_EQ(gold->height, img.height);
    double sum = 0.0;
    size_t bad = 0, n = size_t(img.width) * size_t(img.height);
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(int(img.rgba[i * 4 + c]) - int(gold->rgba[i * 4 + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        if (worst > 24) ++bad;
    }
    double mean = sum / double(n * 3);
    double frac = double(bad) / double(n);
    EXPECT_LT(mean, 2.0) << name << " (actual picture: " << out << ")";
    EXPECT_LT(frac, 0.01) << name << " (actual picture: " << out << ")";
}

}  // namespace

class RenderPresetTest : public RendererTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RenderPresetTest, test_scene_matches_golden_image) {
    RenderWorld world;
    build_render_test_scene(world, GetParam());
    DrawList2D ui;
    build_render_test_overlay(ui, {W, H});
    while (glGetError() != GL_NO_ERROR) {
    }
    frame(world, &ui);  // first frame uploads everything
    Image img = frame(world, &ui);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    compare_golden(img, std::string("test_scene_") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Presets, RenderPresetTest, ::testing::Values("low", "high"));

namespace {

// A white unshaded box filling the middle of the view, on a black background.
struct BoxScene {
    RenderWorld world;
    MeshInstanceId box;
    CameraId cam;
    explicit BoxScene(MaterialRef m = nullptr) {
        Environment env;
        env.background = Background::color;
        env.background_color = glm::vec3(0.0f);
        env.fog = env.glow = env.ssao = false;
        env.tonemap = ToneMapper::linear;
        world.set_environment(env);
        QualitySettings q = QualitySettings::preset("medium");
        q.fxaa = false;
        world.set_quality(q);
        if (!m) {
            m = std::make_shared<MaterialDesc>();
            m->unshaded = true;
        }
        box = world.add_mesh({.mesh = make_mesh(make_box({1, 1, 1})), .material = m});
        cam = world.add_camera({.transform = glm::inverse(glm::lookAt(
                                    glm::vec3(0, 0, 2.5f), glm::vec3(0), glm::vec3(0, 1, 0)))});
        world.set_current_camera(cam);
    }
};

glm::u8vec4 centre(const Image& img) {
    return img.pixel(img.width / 2, img.height / 2);
}

}  // namespace

TEST_F(RendererTest, camera_cull_mask_hides_other_layers) {
    BoxScene s;
    EXPECT_GT(centre(frame(s.world)).r, 200);
    MeshInstanceDesc d = *s.world.mesh(s.box);
    d.layers = 2;
    s.world.update_mesh(s.box, d);
    CameraDesc c = *s.world.camera(s.cam);
    c.cull_mask = ~2u;
    s.world.update_camera(s.cam, c);
    EXPECT_LT(centre(frame(s.world)).r, 10);
}

TEST_F(RendererTest, unknown_shader_and_missing_texture_draw_visible_fallbacks) {
    engine::LogCapture cap;
    auto m = std::make_shared<MaterialDesc>();
    m->unshaded = true;
    m->shader = "no_such_shader";
    m->albedo_texture = std::make_shared<CpuTexture>();  // no pixels
    BoxScene s(m);
    frame(s.world);
    Image img = frame(s.world);
    glm::u8vec4 c = centre(img);
    EXPECT_TRUE(c.r > 10 || c.b > 10);  // the magenta placeholder, never black
    EXPECT_EQ(cap.count("no_such_shader"), 1);
    EXPECT_EQ(cap.count("placeholder"), 1);
}

TEST_F(RendererTest, offscreen_viewport_keeps_a_transparent_background) {
    BoxScene s;
    auto target = std::make_shared<CpuTexture>();
    ASSERT_TRUE(renderer->render_to_texture(s.world, s.cam, target, {64, 64}, true, true));
    ASSERT_EQ(target->image.width, 64);
    EXPECT_EQ(target->image.pixel(0, 0).a, 0);
    EXPECT_EQ(target->image.pixel(32, 32).a, 255);
    EXPECT_GT(target->image.pixel(32, 32).r, 200);
    EXPECT_FALSE(renderer->render_to_texture(s.world, CameraId{}, target, {64, 64}));
    // The same picture, drawn by the 2D layer.
    DrawList2D ui;
    ui.add_rect({0, 0}, {float(W), float(H)}, {1, 1, 1, 1}, target);
    s.world.set_current_camera({});
    Image shown = frame(s.world, &ui);
    EXPECT_GT(centre(shown).r, 200);
}

TEST_F(RendererTest, scissor_clips_2d_commands_and_the_final_frame_is_read_back) {
    DrawList2D ui;
    ui.add_rect({0, 0}, {float(W), float(H)}, {1, 0, 0, 1}, nullptr, {0, 0}, {1, 1},
                {0, 0, W / 2, H});
    renderer->render_2d_only(ui);
    Image img = window->read_back_buffer();
    EXPECT_GT(img.pixel(W / 4, H / 2).r, 250);
    EXPECT_LT(img.pixel(3 * W / 4, H / 2).r, 5);
}

TEST_F(RendererTest, sixteen_point_lights_light_one_floor) {
    RenderWorld world;
    Environment env;
    env.background = Background::color;
    env.background_color = glm::vec3(0.0f);
    env.ambient_color = glm::vec3(0.0f);
    env.fog = env.glow = env.ssao = false;
    world.set_environment(env);
    world.set_quality(QualitySettings::preset("medium"));
    world.add_mesh({.mesh = make_mesh(make_plane({16, 16}))});
    for (int i = 0; i < 16; ++i) {
        LightDesc l;
        l.transform = glm::translate(glm::mat4(1.0f), glm::vec3(-7.5f + float(i), 0.5f, 0.0f));
        l.range = 1.2f;
        l.energy = 2.0f;
        world.add_light(l);
    }
    world.set_current_camera(world.add_camera(
        {.transform =
             glm::inverse(glm::lookAt(glm::vec3(0, 9, 0.01f), glm::vec3(0), glm::vec3(0, 0, -1))),
         .fov_y_deg = 90.0f}));
    Image img = frame(world);
    EXPECT_EQ(renderer->stats().lights_drawn, 16);
    // Lit spots along the row, dark between rows far from every light.
    int lit = 0;
    for (int i = 0; i < 16; ++i) {
        // 90 degrees from 9 m up: 9 m from the centre reach the frame's top edge.
        int x = int(float(W) / 2.0f + (-7.5f + float(i)) * float(H) / 18.0f);
        if (img.pixel(x, H / 2).r > 40) ++lit;
    }
    EXPECT_GE(lit, 14);
    EXPECT_LT(img.pixel(W / 2, H / 2 + 4 * H / 18).r, 10);
}

namespace {

// Black background, no ambient, linear tone mapping, no FXAA: pixels show the lamps alone.
void lamps_only(RenderWorld& world) {
    Environment env;
    env.background = Background::color;
    env.background_color = glm::vec3(0.0f);
    env.ambient_color = glm::vec3(0.0f);
    env.ambient_energy = 0.0f;
    env.fog = env.glow = env.ssao = false;
    env.tonemap = ToneMapper::linear;
    world.set_environment(env);
    QualitySettings q = QualitySettings::preset("medium");
    q.fxaa = false;
    world.set_quality(q);
}

// A white plane 1 m across seen from 2 m on its lit side, with one point light `gap` metres off
// its face (the plane faces down when `above`, so the light then lies below it). Linear tone
// mapping, no ambient: the centre pixel shows the light alone.
int lit_centre(Image (*frame)(RenderWorld&, const DrawList2D*), bool above, float gap, float radius,
               float upward) {
    RenderWorld world;
    lamps_only(world);
    const glm::mat4 flip = glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(1, 0, 0));
    world.add_mesh(
        {.mesh = make_mesh(make_plane({4, 4})), .transform = above ? flip : glm::mat4(1.0f)});
    const float side = above ? -1.0f : 1.0f;
    LightDesc l;
    l.transform = glm::translate(glm::mat4(1.0f), glm::vec3(0, side * gap, 0));
    l.range = 5.0f;
    l.energy = 0.05f;
    l.attenuation = 2.0f;
    l.source_radius = radius;
    l.upward = upward;
    world.add_light(l);
    world.set_current_camera(world.add_camera(
        {.transform = glm::inverse(
             glm::lookAt(glm::vec3(0, side * 2.0f, 0.01f), glm::vec3(0), glm::vec3(0, 0, -1)))}));
    Image img = frame(world, nullptr);
    return img.pixel(img.width / 2, img.height / 2).r;
}

}  // namespace

TEST_F(RendererTest, a_sized_light_source_keeps_the_patch_next_to_it_from_burning_white) {
    // 10 cm from a pinpoint of 0.05 the plane gets 5: flat white.
    EXPECT_EQ(lit_centre(frame, false, 0.1f, 0.0f, 1.0f), 255);
    // A source of 0.5 m bounds it near 0.05 / 0.26: lit, far from white.
    int sized = lit_centre(frame, false, 0.1f, 0.5f, 1.0f);
    EXPECT_GT(sized, 60);
    EXPECT_LT(sized, 160);
    // Far from the source its size hardly matters (1.5 m: within a few levels).
    EXPECT_NEAR(lit_centre(frame, false, 1.5f, 0.3f, 1.0f),
                lit_centre(frame, false, 1.5f, 0.0f, 1.0f), 6);
}

TEST_F(RendererTest, an_upward_share_dims_only_what_lies_above_the_light) {
    const int full = lit_centre(frame, true, 0.3f, 0.3f, 1.0f);
    const int shaded = lit_centre(frame, true, 0.3f, 0.3f, 0.2f);
    EXPECT_GT(full, 80);
    EXPECT_GT(shaded, 20);            // still lit through the top of the shade
    EXPECT_LT(shaded, full * 2 / 3);  // sRGB of a fifth of the light
    // Below the light the share changes nothing.
    EXPECT_EQ(lit_centre(frame, false, 0.4f, 0.3f, 0.2f),
              lit_centre(frame, false, 0.4f, 0.3f, 1.0f));
}

namespace {

// A white floor seen from 4 m straight above, lit only by `lights` (no sun, no ambient,
// linear tone mapping); the row of pixels across the middle of the frame.
std::vector<int> lit_row(Image (*frame)(RenderWorld&, const DrawList2D*),
                         const std::vector<LightDesc>& lights) {
    RenderWorld world;
    lamps_only(world);
    world.add_mesh({.mesh = make_mesh(make_plane({8, 8}))});
    for (const LightDesc& l : lights) world.add_light(l);
    world.set_current_camera(
        world.add_camera({.transform = glm::inverse(glm::lookAt(glm::vec3(0, 4.0f, 0.01f),
                                                                glm::vec3(0), glm::vec3(0, 0, -1))),
                          .fov_y_deg = 90.0f}));
    Image img = frame(world, nullptr);
    std::vector<int> row;
    for (int x = 0; x < img.width; ++x) row.push_back(img.pixel(x, img.height / 2).r);
    return row;
}

LightDesc lamp_at(float x, float attenuation, float range = 6.0f) {
    LightDesc l;
    l.transform = glm::translate(glm::mat4(1.0f), glm::vec3(x, 1.0f, 0.0f));
    l.range = range;
    l.energy = 0.6f;
    l.attenuation = attenuation;
    return l;
}

}  // namespace

TEST_F(RendererTest, spot_cones_and_other_falloffs_light_beside_plain_lamps) {
    const int mid = W / 2, m_px = H / 8;  // 90 degrees from 4 m: 4 m to the frame's top edge
    // A spot straight down with a 20 degree cone lights under itself and not 1 m aside.
    LightDesc spot = lamp_at(0.0f, 2.0f);
    spot.type = LightType::spot;
    spot.spot_angle_deg = 20.0f;
    spot.transform =
        glm::rotate(spot.transform, glm::radians(-90.0f), glm::vec3(1, 0, 0));  // -z down
    std::vector<int> row = lit_row(frame, {spot});
    EXPECT_GT(row[size_t(mid)], 60);
    EXPECT_LT(row[size_t(mid + m_px)], 5);
    // Beside a plain lamp on the same floor, both still light their own patch.
    row = lit_row(frame, {spot, lamp_at(-2.0f, 2.0f, 2.5f)});
    EXPECT_GT(row[size_t(mid)], 60);
    EXPECT_LT(row[size_t(mid + m_px)], 5);
    EXPECT_GT(row[size_t(mid - 2 * m_px)], 60);
    // A linear falloff reaches farther than the inverse square, even when drawn together.
    const std::vector<int> square = lit_row(frame, {lamp_at(0.0f, 2.0f)});
    const std::vector<int> linear = lit_row(frame, {lamp_at(0.0f, 1.0f)});
    const std::vector<int> both = lit_row(frame, {lamp_at(0.0f, 1.0f), lamp_at(-3.5f, 2.0f, 2.5f)});
    const size_t far = size_t(mid + 2 * m_px);
    EXPECT_GT(linear[far], square[far] + 10);
    EXPECT_NEAR(both[far], linear[far], 2);
    EXPECT_NEAR(square[size_t(mid)], linear[size_t(mid)], 3);  // the same at 1 m
}

TEST_F(RendererTest, sun_shadows_take_casters_out_of_view_only_where_their_shadow_can_show) {
    // The sun straight overhead, the camera 10 m up looking down at a floor; a 2 m slab
    // floats 4 m above the camera, out of its view, and throws its shadow on the middle.
    auto scene = [](RenderWorld& world, bool aside) {
        Environment env;
        env.background = Background::color;
        env.ambient_from_sky = false;
        env.ambient_color = glm::vec3(0.1f);
        env.fog = env.glow = env.ssao = false;
        world.set_environment(env);
        QualitySettings q = QualitySettings::preset("medium");
        q.msaa = 0;
        world.set_quality(q);
        world.add_mesh({.mesh = make_mesh(make_plane({60, 60}))});
        world.add_mesh({.mesh = make_mesh(make_box({2, 0.2f, 2})),
                        .transform = glm::translate(glm::mat4(1.0f), glm::vec3(0, 14, 0))});
        // 23.5 m aside: out of view, and so is all below it as far as the view reaches, though
        // the far cascade's square takes it in.
        if (aside)
            world.add_mesh(
                {.mesh = make_mesh(make_box({1, 1, 1})),
                 .transform = glm::translate(glm::mat4(1.0f), glm::vec3(23.5f, 0.5f, 0))});
        LightDesc sun;
        sun.type = LightType::directional;
        sun.shadows = true;
        sun.shadow_distance = 20.0f;
        sun.transform =
            glm::inverse(glm::lookAt(glm::vec3(0), glm::vec3(0, -1, 0), glm::vec3(0, 0, -1)));
        world.add_light(sun);
        world.set_current_camera(world.add_camera(
            {.transform =
                 glm::inverse(glm::lookAt(glm::vec3(0, 10, 0), glm::vec3(0), glm::vec3(0, 0, -1))),
             .fov_y_deg = 60.0f}));
    };
    RenderWorld plain, with_aside;
    scene(plain, false);
    scene(with_aside, true);
    Image img = frame(plain);
    const int shade = img.pixel(W / 2, H / 2).g, lit = img.pixel(W / 8, H / 8).g;
    EXPECT_LT(shade * 2, lit) << "shade " << shade << ", lit " << lit;
    const int draws = renderer->stats().shadow_draws;
    EXPECT_GT(draws, 0);
    img = frame(with_aside);
    EXPECT_EQ(renderer->stats().shadow_draws, draws);
    EXPECT_EQ(img.pixel(W / 2, H / 2).g, shade);
}

TEST_F(RendererTest, drawn_instance_count_zero_draws_nothing) {
    BoxScene s;
    s.world.remove_mesh(s.box);
    auto m = std::make_shared<MaterialDesc>();
    m->unshaded = true;
    MultiMeshId mm =
        s.world.add_multimesh({.mesh = make_mesh(make_box({1, 1, 1})), .material = m}, 3);
    EXPECT_GT(centre(frame(s.world)).r, 200);
    s.world.set_visible_instance_count(mm, 0);
    EXPECT_LT(centre(frame(s.world)).r, 10);
}

TEST_F(RendererTest, a_surface_out_of_view_is_not_drawn_though_its_mesh_is) {
    BoxScene s;
    MeshRef two = make_mesh(make_box({1, 1, 1}));
    two->surfaces.push_back(make_box({1, 1, 1}, {0, 0, 20}));  // behind the camera
    MeshInstanceDesc d = *s.world.mesh(s.box);
    d.mesh = two;
    d.cast_shadow = false;
    s.world.update_mesh(s.box, d);
    EXPECT_GT(centre(frame(s.world)).r, 200);
    EXPECT_EQ(renderer->stats().objects_drawn, 1);
    EXPECT_EQ(renderer->stats().draw_calls, 1);
    // A mesh of its own custom box keeps its surfaces together.
    d.custom_aabb = two->compute_aabb();
    s.world.update_mesh(s.box, d);
    frame(s.world);
    EXPECT_EQ(renderer->stats().draw_calls, 2);
}

TEST_F(RendererTest, custom_2d_shaders_take_their_params_and_bad_ones_fall_back) {
    ASSERT_TRUE(renderer->register_shader_2d(
        "tint", "vec4 shade(vec4 c, vec2 uv) { return vec4(u_params[0].rgb, 1.0); }"));
    engine::LogCapture cap;
    EXPECT_FALSE(
        renderer->register_shader_2d("broken", "vec4 shade(vec4 c, vec2 uv) { return nonsense; }"));
    EXPECT_TRUE(cap.contains("broken"));
    DrawList2D ui;
    DrawCmd2D& cmd = ui.command_for(nullptr, {0, 0, -1, -1}, "tint");
    cmd.params = {0, 1, 0, 0, 0, 0, 0, 0};
    uint32_t base = uint32_t(ui.vertices.size());
    ui.vertices.push_back({{0, 0}, {0, 0}, {1, 1, 1, 1}});
    ui.vertices.push_back({{float(W), 0}, {1, 0}, {1, 1, 1, 1}});
    ui.vertices.push_back({{float(W), float(H)}, {1, 1}, {1, 1, 1, 1}});
    for (uint32_t i : {0u, 1u, 2u}) ui.indices.push_back(base + i);
    cmd.index_count += 3;
    ui.add_rect({0, float(H) / 2}, {float(W) / 4, float(H)}, {0, 0, 1, 1});
    ui.commands.back().shader = "broken";  // drawn with the default shader: plain blue
    renderer->render_2d_only(ui);
    Image img = window->read_back_buffer();
    EXPECT_GT(img.pixel(W - 4, H / 2).g, 250);
    EXPECT_GT(img.pixel(8, H - 8).b, 250);
    EXPECT_EQ(cap.count("unknown 2D shader 'broken'"), 1);
}

TEST_F(RendererTest, a_once_viewport_of_its_own_world_draws_one_time) {
    BoxScene portrait;  // a world of its own, like the player's portrait
    RenderWorld main;
    auto target = std::make_shared<CpuTexture>();
    ViewportId vp = main.add_viewport({.world = &portrait.world,
                                       .camera = portrait.cam,
                                       .target = target,
                                       .size = {32, 32},
                                       .update = UpdateMode::once,
                                       .transparent_background = true,
                                       .read_back = true});
    ASSERT_TRUE(vp.valid());
    frame(main);
    EXPECT_EQ(target->image.width, 32);
    EXPECT_GT(target->image.pixel(16, 16).r, 200);
    target->image = Image{};
    frame(main);
    EXPECT_TRUE(target->image.empty());  // not drawn again
    main.request_viewport_update(vp);
    frame(main);
    EXPECT_FALSE(target->image.empty());
    EXPECT_FALSE(main.add_viewport({.camera = portrait.cam}).valid());  // no target
}

// A bright flat colour, toned by the scene's own shaders (with and without FXAA after them) or
// by the pass after an HDR target (glow on, at no strength; with and without FXAA): each
// curve gives one picture on every path, and the curves differ.
TEST_F(RendererTest, each_tone_curve_gives_one_picture_on_every_path) {
    auto m = std::make_shared<MaterialDesc>();
    m->unshaded = true;
    m->albedo = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    m->emission = glm::vec3(1.6f, 0.5f, 0.12f);
    m->emission_energy = 1.0f;
    std::vector<glm::u8vec4> per_curve;
    for (ToneMapper t : {ToneMapper::linear, ToneMapper::reinhard, ToneMapper::aces}) {
        BoxScene s(m);
        std::vector<glm::u8vec4> seen;
        for (bool glow : {false, true})
            for (bool fxaa : {false, true}) {
                Environment env = s.world.environment();
                env.tonemap = t;
                env.glow = glow;
                env.glow_intensity = 0.0f;
                s.world.set_environment(env);
                QualitySettings q = s.world.quality();
                q.glow = glow;
                q.fxaa = fxaa;
                s.world.set_quality(q);
                seen.push_back(centre(frame(s.world)));
            }
        for (const glm::u8vec4& c : seen)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(int(c[k]), int(seen[0][k]), 2) << int(t) << " channel " << k;
        per_curve.push_back(seen[0]);
    }
    EXPECT_EQ(per_curve[0].r, 255);  // linear clips
    EXPECT_LT(per_curve[1].r, 250);
    EXPECT_NE(per_curve[1], per_curve[2]);
}

// Leaves and the like are tested against their texture's alpha: where it is clear the red
// wall behind shows, where it is solid the green card does, and a blue box in front of the
// card still hides it.
TEST_F(RendererTest, an_alpha_tested_card_shows_what_lies_behind_its_clear_texels_only) {
    auto unshaded = [](glm::vec3 c) {
        auto m = std::make_shared<MaterialDesc>();
        m->unshaded = true;
        m->albedo = glm::vec4(c, 1.0f);
        m->cull = CullMode::none;
        return m;
    };
    auto tex = std::make_shared<CpuTexture>();
    tex->image = Image::filled(8, 8, {255, 255, 255, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) tex->image.set_pixel(x, y, {255, 255, 255, 0});
    tex->filter_linear = tex->mipmaps = false;
    MaterialRef card = unshaded({0, 1, 0});
    card->albedo_texture = tex;
    card->transparency = Transparency::alpha_scissor;
    BoxScene s(unshaded({0, 0, 1}));
    s.world.set_mesh_transform(
        s.box,
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 0.5f)), glm::vec3(0.3f)));
    s.world.add_mesh({.mesh = make_mesh(make_quad({2, 2})), .material = card});
    s.world.add_mesh({.mesh = make_mesh(make_quad({6, 6})),
                      .material = unshaded({1, 0, 0}),
                      .transform = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -1))});
    Image img = frame(s.world);
    auto at = [&](glm::vec3 p) {
        const CameraDesc& c = *s.world.camera(s.cam);
        glm::mat4 vp =
            glm::perspective(glm::radians(c.fov_y_deg), float(W) / float(H), c.near, c.far) *
            glm::inverse(c.transform);
        glm::vec4 q = vp * glm::vec4(p, 1.0f);
        glm::vec2 n = glm::vec2(q) / q.w;
        return img.pixel(int((n.x * 0.5f + 0.5f) * W), int((0.5f - n.y * 0.5f) * H));
    };
    EXPECT_EQ(at({-0.5f, 0.0f, 0.0f}), glm::u8vec4(255, 0, 0, 255));  // through the clear half
    EXPECT_EQ(at({0.5f, -0.5f, 0.0f}), glm::u8vec4(0, 255, 0, 255));  // the solid half
    EXPECT_EQ(at({0.5f, 0.5f, 0.65f}), glm::u8vec4(0, 0, 255, 255));  // the box before it
    EXPECT_EQ(at({-1.5f, 0.0f, -1.0f}), glm::u8vec4(255, 0, 0, 255));
}

// Below the horizon the sky stands for ground beyond the far plane. With fog on it must look
// like the fog there, not like the sky's dark ground colour: else a band shows under the
// horizon wherever the land ends short of it.
TEST_F(RendererTest, the_sky_below_the_horizon_fades_into_the_fog) {
    auto bottom_row = [](bool fog) {
        RenderWorld world;
        Environment env;
        env.background = Background::sky;
        env.tonemap = ToneMapper::linear;
        env.glow = env.ssao = false;
        env.ground_horizon = glm::vec3(0.6f, 0.65f, 0.7f);
        env.ground_bottom = glm::vec3(0.3f, 0.15f, 0.05f);
        env.fog = fog;
        env.fog_color = glm::vec3(0.6f, 0.65f, 0.7f);
        env.fog_density = 0.0025f;
        world.set_environment(env);
        QualitySettings q = QualitySettings::preset("medium");
        q.fxaa = false;
        world.set_quality(q);
        const CameraId cam =
            world.add_camera({.transform = glm::inverse(glm::lookAt(
                                  glm::vec3(0, 2, 0), glm::vec3(0, -0.3f, -1), glm::vec3(0, 1, 0))),
                              .far = 1500.0f});
        world.set_current_camera(cam);
        const Image img = frame(world);
        return img.pixel(img.width / 2, img.height - 4);
    };
    const glm::u8vec4 plain = bottom_row(false), fogged = bottom_row(true);
    EXPECT_GT(int(plain.r) - int(plain.b), 40) << "the sky's own ground is brown";
    EXPECT_NEAR(int(fogged.r), int(fogged.b) - 20, 12) << "the fog's colour, a little blue";
    EXPECT_GT(int(fogged.g), 170);
}
