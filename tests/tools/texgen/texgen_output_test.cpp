// Checks what the built texture generator writes: every file of the table, tileable at its
// edges, normals that are unit vectors, a small total, and the same bytes on a second run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "../../../tools/texgen/texture_table.h"
#include "engine/io/files.h"
#include "engine/render/image.h"

namespace {

namespace fs = std::filesystem;

fs::path tool_path() {
    return fs::path(VALMORA_BIN).parent_path() / "tools" / "texgen";
}

fs::path run_into(const std::string& name) {
    fs::path d =
        fs::temp_directory_path() / ("valmora_texgen_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    // Built by appends: g++ 12 warns falsely (-Wrestrict) on "'" + std::string at -O3.
    std::string cmd = "'";
    cmd += tool_path().string();
    cmd += "' '--out=";
    cmd += d.string();
    cmd += "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return d / "assets/world" / std::string(textures::DIR);
}

// The mean step in brightness across each column boundary, the wrap from the last column to
// the first included: {the sharpest inside the picture, the wrap's}.
std::pair<double, double> steps(const engine::render::Image& im) {
    auto lum = [&](int x, int y) {
        auto p = im.pixel(x, y);
        return double(p.r) + p.g + p.b;
    };
    auto across = [&](int x0, int x1) {
        double s = 0;
        for (int y = 0; y < im.height; ++y) s += std::abs(lum(x0, y) - lum(x1, y));
        return s / double(im.height);
    };
    double inner = 0;
    for (int x = 0; x + 1 < im.width; ++x) inner = std::max(inner, across(x, x + 1));
    return {inner, across(im.width - 1, 0)};
}

TEST(TexgenOutput, writes_every_set_tileable_with_unit_normals_the_same_on_every_run) {
    if (!fs::exists(tool_path())) GTEST_SKIP() << "the texture generator is not built";
    const fs::path a = run_into("a"), b = run_into("b");
    size_t total = 0;
    for (const textures::TextureSet& s : textures::SETS) {
        const std::string name(s.name);
        SCOPED_TRACE(name);
        std::vector<std::string> files{name + "_albedo.png"};
        if (s.normal) files.push_back(name + "_normal.png");
        if (s.orm) files.push_back(name + "_orm.png");
        for (const std::string& f : files) {
            auto bytes = engine::read_text_file(a / f);
            ASSERT_TRUE(bytes.has_value()) << f;
            EXPECT_EQ(bytes, engine::read_text_file(b / f)) << f << " differs between runs";
            total += bytes->size();
        }
        auto albedo = engine::render::load_png(a / files[0]);
        ASSERT_TRUE(albedo.has_value());
        EXPECT_EQ(albedo->width, albedo->height);
        // The right edge runs on into the left one no more sharply than the picture inside.
        auto [inner, wrap] = steps(*albedo);
        EXPECT_LE(wrap, inner * 1.1 + 2.0) << "a seam where the texture repeats";
        if (s.normal) {
            auto n = engine::render::load_png(a / (name + "_normal.png"));
            ASSERT_TRUE(n.has_value());
            for (int i = 0; i < n->width * n->height; i += 97) {
                auto p = n->pixel(i % n->width, i / n->width);
                glm::vec3 v = glm::vec3(p) / 127.5f - 1.0f;
                EXPECT_NEAR(glm::length(v), 1.0f, 0.03f);
                EXPECT_GT(v.z, 0.2f) << "normals face out of the surface";
            }
        }
    }
    for (const textures::TextureSet& s : textures::PLATES)
        EXPECT_TRUE(fs::exists(a / (std::string(s.name) + "_albedo.png"))) << s.name;
    EXPECT_LT(total, 700u * 1024u) << "the world's textures stay small";
    fs::remove_all(a.parent_path().parent_path().parent_path());
    fs::remove_all(b.parent_path().parent_path().parent_path());
}

}  // namespace
