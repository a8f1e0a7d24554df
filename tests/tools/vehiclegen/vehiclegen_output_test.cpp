// Checks what the built vehicle generator writes: one scene of cars, vans and lorries, each a
// child of the root standing on its wheels, painted with its own "npcPaint" material, some of
// them longer than 7 m, and the same bytes on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_asset.h"

namespace {

namespace fs = std::filesystem;

fs::path tool_path() {
    return fs::path(VALMORA_BIN).parent_path() / "tools" / "vehiclegen";
}

fs::path run_into(const std::string& name) {
    fs::path d = fs::temp_directory_path() /
                 ("valmora_vehiclegen_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    std::string cmd = "'";
    cmd += tool_path().string();
    cmd += "' '--out=";
    cmd += d.string();
    cmd += "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return d / "assets/vehicles/traffic.baked.glb";
}

std::string bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(VehiclegenOutput, cars_vans_and_lorries_on_their_wheels_painted_apart_the_same_every_run) {
    if (!fs::exists(tool_path())) GTEST_SKIP() << "the vehicle generator is not built";
    const fs::path a = run_into("a"), b = run_into("b");
    const std::string first = bytes(a);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, bytes(b)) << "the scene differs between runs";

    auto asset = engine::assets::load_model(a);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->roots.size(), 1u);
    const auto& root = asset->nodes[size_t(asset->roots[0])];
    EXPECT_EQ(root.name, "traffic");
    ASSERT_GE(root.children.size(), 6u);
    int long_ones = 0, short_ones = 0;
    for (int v : root.children) {
        const auto& vehicle = asset->nodes[size_t(v)];
        SCOPED_TRACE(vehicle.name);
        engine::render::Aabb box;
        bool painted = false;
        for (int part : vehicle.children) {
            const auto& n = asset->nodes[size_t(part)];
            ASSERT_GE(n.mesh, 0);
            const auto& mesh = *asset->meshes[size_t(n.mesh)];
            for (const auto& s : mesh.surfaces) {
                if (s.material && s.material->name.rfind("npcPaint", 0) == 0) painted = true;
                for (const glm::vec3& p : s.positions) box.expand(p);
            }
        }
        EXPECT_TRUE(painted);
        EXPECT_NEAR(box.min.y, 0.0f, 1e-3f);  // the tyres touch the ground
        EXPECT_NEAR(box.center().x, 0.0f, 0.05f);
        EXPECT_NEAR(box.center().z, 0.0f, 0.1f);
        const glm::vec3 size = box.size();
        EXPECT_GT(size.z, size.x);  // longer than wide: it faces +z
        EXPECT_GT(size.x, 1.5f);
        EXPECT_LT(size.x, 3.0f);  // a lorry with its mirrors
        EXPECT_GT(size.y, 1.2f);
        (size.z > 7.0f ? long_ones : short_ones)++;
    }
    EXPECT_GE(long_ones, 2);
    EXPECT_GE(short_ones, 4);
}

}  // namespace
