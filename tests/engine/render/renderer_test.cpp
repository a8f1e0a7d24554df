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
        window = Window::create({.width = W, .height = H, .offscreen = true, .vsync = false}).release();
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

fs::path golden_dir() { return fs::path(VALMORA_SOURCE_DIR) / "tests/engine/render/golden"; }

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
    frame(world, &ui);  // first frame uploads everything
    Image img = frame(world, &ui);
    compare_golden(img, std::string("test_scene_") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Presets, RenderPresetTest, ::testing::Values("low", "high"));
