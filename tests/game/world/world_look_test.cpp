// Offscreen pictures of the generated world from fixed viewpoints, compared with golden
// images (VALMORA_UPDATE_GOLDEN=1 rewrites them). Skipped without a GL context or a world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_node.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/core/mats.h"
#include "game/world/physics_space.h"
#include "game/world/world_loader.h"
#include "game/world/yard_fix.h"

namespace {

namespace fs = std::filesystem;
using namespace engine::render;

// Size of the rendered pictures and so of the goldens; after a change here the stored goldens fail
// the size checks in compare_golden until they are rewritten.
constexpr int W = 256, H = 144;

// A string that parse_color rejects comes out white instead of failing, and alpha is dropped.
glm::vec3 hex(const char* h) {
    return glm::vec3(game::Mats::parse_color(h).value_or(glm::vec4(1)));
}

class WorldLook : public ::testing::Test {
protected:
    // Runs once for the suite, so all views share one loaded world. Each stage that fails leaves
    // its pointer null, and SetUp turns that into a skip.
    static void SetUpTestSuite() {
        // The last argument 0 keeps a value already set in the environment. Both must be set
        // before the window is created, since SDL picks its video driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        window =
            Window::create({.width = W, .height = H, .offscreen = true, .vsync = false}).release();
        if (window) renderer = Renderer::create(*window).release();
        files = std::make_unique<engine::Files>(VALMORA_GAME_DIR, fs::temp_directory_path());
        physics = std::make_unique<engine::physics::PhysicsWorld>();
        space = std::make_unique<game::PhysicsSpace>(*physics);
        mats = std::make_unique<game::MatsStore>();
        loader = std::make_unique<game::WorldLoader>(*space, mats.get());
        // Leaving here keeps world null, which is how SetUp knows that nothing was generated.
        if (!loader->load_world(*files)) return;
        // Must come before the walk below, which copies meshes and visibility as they stand; the
        // furniture that apply adds under the loader would otherwise be absent from the pictures.
        game::YardFix::apply(*loader, *mats);
        world = std::make_unique<RenderWorld>();
        std::vector<engine::Node*> stack{loader.get()};
        while (!stack.empty()) {
            engine::Node* n = stack.back();
            stack.pop_back();
            // Skipping before the children are pushed drops the whole subtree, so a visible mesh
            // under a hidden node is not drawn either.
            if (auto* d = dynamic_cast<engine::Node3D*>(n); d && !d->is_visible()) continue;
            if (auto* m = dynamic_cast<engine::assets::ModelNode*>(n);
                m && m->mesh() && m->layers() != 0) {
                MeshInstanceDesc desc;
                desc.mesh = m->mesh();
                for (size_t i = 0; i < m->surface_count(); ++i) {
                    MaterialRef mat = m->surface_material(i);
                    // The library's material of the surface's name, as the game draws it.
                    if (mat) mat = game::Mats::get_mat(*mats, mat->name);
                    // A surface without a material still pushes its null entry, so that the list
                    // index keeps matching the surface index.
                    desc.surface_materials.push_back(mat);
                }
                desc.transform = m->render_transform();
                desc.cast_shadow = m->casts_shadow();
                world->add_mesh(desc);
            }
            for (auto& c : n->children()) stack.push_back(c.get());
        }
        LightDesc sun;
        sun.type = LightType::directional;
        // The right-hand turn applies first: pitch by -48 degrees, then yaw by 28. The vector (0,
        // 0, -1) becomes about (-0.31, -0.74, -0.59).
        sun.transform = glm::mat4_cast(glm::angleAxis(glm::radians(28.0f), glm::vec3(0, 1, 0)) *
                                       glm::angleAxis(glm::radians(-48.0f), glm::vec3(1, 0, 0)));
        sun.color = hex("#fff1dc");
        sun.energy = 2.1f * 0.62f;
        sun.shadows = true;
        world->add_light(sun);
        int lit = 0;
        for (const engine::json& l : loader->lamp_data()) {
            // The count rises only for lamps that are on, because || stops at the first true
            // operand. Lamps that are off use up no place, and the fifteenth lit one is left out.
            if (!engine::js::boolean(l, "on") || ++lit > 14) continue;
            LightDesc p;
            p.transform =
                glm::translate(glm::mat4(1), game::WorldLoader::v3(engine::js::get(l, "pos")));
            p.color = hex(engine::js::str(l, "color", "#ffd9a0").c_str());
            // A lamp without an intensity gets 14 * 0.32 = 4.48.
            p.energy = engine::js::numf(l, "intensity", 14) * 0.32f;
            p.range = engine::js::numf(l, "range", 9);
            p.attenuation = 2.0f;
            world->add_light(p);
        }
        Environment& env = world->environment();
        env.sky_top = hex("#7fa6cf");
        env.sky_horizon = env.ground_horizon = hex("#cfd9e2");
        env.ground_bottom = hex("#5f584b");
        env.ambient_color = glm::mix(hex("#dde5ee"), hex("#5f584b"), 0.35f);
        env.ambient_energy = 0.7f;
        env.fog = true;
        env.fog_color = hex("#cfd9e2");
    }
    // Users go before what they use: the loader was built on the space, the space on the physics
    // world, and the renderer on the window. The last two are raw pointers taken with release(),
    // so they are deleted by hand; deleting null does nothing.
    static void TearDownTestSuite() {
        world.reset();
        loader.reset();
        space.reset();
        physics.reset();
        delete renderer;
        delete window;
    }
    void SetUp() override {
        if (!window || !renderer) GTEST_SKIP() << "no offscreen GL context";
        if (!world) GTEST_SKIP() << "no generated world";
    }

    // lookAt gives the world-to-camera matrix, and its inverse places the camera in the world. The
    // up vector is +Y, so eye and target must not lie on one vertical line. The camera is removed
    // after the render because the world is shared with the other views.
    static Image shot(const glm::vec3& eye, const glm::vec3& at, float fov = 70.0f) {
        CameraDesc cam;
        cam.transform = glm::inverse(glm::lookAt(eye, at, glm::vec3(0, 1, 0)));
        cam.fov_y_deg = fov;
        CameraId id = world->add_camera(cam);
        auto tex = std::make_shared<CpuTexture>();
        EXPECT_TRUE(renderer->render_to_texture(*world, id, tex, {W, H}, false, true));
        world->remove_camera(id);
        return tex->image;
    }

    static inline Window* window = nullptr;
    static inline Renderer* renderer = nullptr;
    static inline std::unique_ptr<engine::Files> files;
    static inline std::unique_ptr<engine::physics::PhysicsWorld> physics;
    static inline std::unique_ptr<game::PhysicsSpace> space;
    static inline std::unique_ptr<game::MatsStore> mats;
    static inline std::unique_ptr<game::WorldLoader> loader;
    static inline std::unique_ptr<RenderWorld> world;
};

// The ASSERT and GTEST_SKIP macros return from this function, which therefore has to return void.
void compare_golden(const Image& img, const std::string& name) {
    ASSERT_FALSE(img.empty());
    const fs::path dir = fs::path(VALMORA_SOURCE_DIR) / "tests/golden";
    const fs::path path = dir / (name + ".png");
    // Saved before any comparison, so the picture is there to look at when the test fails.
    save_png(fs::temp_directory_path() / ("valmora_world_" + name + ".png"), img);
    const char* upd = std::getenv("VALMORA_UPDATE_GOLDEN");
    std::error_code ec;
    // A golden that does not exist is written and the test reported as skipped, not passed, since
    // nothing was compared.
    if ((upd && std::string(upd) == "1") || !fs::exists(path, ec)) {
        fs::create_directories(dir, ec);
        ASSERT_TRUE(save_png(path, img));
        GTEST_SKIP() << "golden written: " << path;
    }
    auto gold = load_png(path);
    ASSERT_TRUE(gold);
    ASSERT_EQ(gold->width, img.width);
    ASSERT_EQ(gold->height, img.height);
    double sum = 0.0;
    size_t bad = 0;
    const size_t n = size_t(img.width) * size_t(img.height);
    for (size_t i = 0; i < n; ++i) {
        // The largest difference among red, green and blue; alpha is not compared. A pixel counts
        // as bad from 33 upwards, 32 still passes.
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(img.rgba[i * 4 + c]) - int(gold->rgba[i * 4 + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        bad += worst > 32;
    }
    // Two limits, since a small area that changed strongly hardly moves the mean. At 256 x 144
    // there are 36864 pixels, so 1474 bad ones pass and 1475 fail.
    EXPECT_LT(sum / double(n * 3), 6.0) << name;
    EXPECT_LT(double(bad) / double(n), 0.04) << name;
}

// The name serves both as the golden's file stem and as the gtest parameter name, so it must be
// unique and made of letters, digits and underscores.
struct View {
    const char* name;
    glm::vec3 eye, at;
};

class WorldViews : public WorldLook, public ::testing::WithParamInterface<View> {};

TEST_P(WorldViews, LooksAsBefore) {
    const View& v = GetParam();
    compare_golden(shot(v.eye, v.at), v.name);
}

// Added to the eye and target heights of the last four views: the hall's eye is at 7.6 and its
// target at 7.0, so it looks slightly down.
const float F3 = 6.0f;
INSTANTIATE_TEST_SUITE_P(
    Viewpoints, WorldViews,
    ::testing::Values(View{"yard_from_spawn", {1.8f, 1.7f, -8.0f}, {0.0f, 4.0f, -18.0f}},
                      View{"yard_wide", {10.0f, 7.0f, 14.0f}, {-2.0f, 5.0f, -18.0f}},
                      View{"entrance", {0.6f, 1.6f, -14.8f}, {0.0f, 1.3f, -18.0f}},
                      View{"stairwell_2", {1.2f, 3.0f + 1.6f, -19.2f}, {-0.6f, 4.0f, -26.0f}},
                      View{"hall", {6.8f, F3 + 1.6f, -19.0f}, {13.0f, F3 + 1.0f, -24.0f}},
                      View{"kitchen", {10.0f, F3 + 1.6f, -25.6f}, {13.5f, F3 + 0.8f, -29.5f}},
                      View{"bathroom", {5.8f, F3 + 1.6f, -25.4f}, {3.0f, F3 + 0.6f, -29.5f}},
                      View{"balcony", {12.8f, F3 + 1.6f, -16.9f}, {8.0f, F3 + 0.5f, -12.0f}}),
    [](const ::testing::TestParamInfo<View>& i) { return std::string(i.param.name); });

}  // namespace
