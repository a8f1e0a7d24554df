// The generated prop models: one for every item, with the parts the items' behaviour finds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "engine/io/files.h"
#include "engine/render/image.h"
#include "game/item_defs.h"

namespace {

namespace fs = std::filesystem;
using engine::assets::ModelAssetRef;

ModelAssetRef load(const std::string& id) {
    return engine::assets::load_model(fs::path(VALMORA_GAME_DIR) / "assets/props" / (id + ".glb"));
}

// Local bounds of the named part's mesh.
engine::render::Aabb part_bounds(const engine::assets::ModelAsset& a, const std::string& part) {
    int n = a.find_node(part);
    if (n < 0 || a.nodes[size_t(n)].mesh < 0) return {};
    return a.meshes[size_t(a.nodes[size_t(n)].mesh)]->compute_aabb();
}

bool has_material(const engine::assets::ModelAsset& a, const std::string& prefix) {
    for (auto& m : a.collect_materials())
        if (m && m->name.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(PropModels, every_item_has_a_model_within_its_size) {
    engine::Files files(VALMORA_GAME_DIR, VALMORA_GAME_DIR);
    game::ItemDefsStore defs;
    ASSERT_TRUE(game::ItemDefs::load_defs(defs, files));
    for (auto& [id, def] : defs.defs) {
        SCOPED_TRACE(id);
        ModelAssetRef a = load(id);
        ASSERT_TRUE(a);
        auto mesh = engine::assets::pose_model_mesh(*a, "", 0.0);
        glm::vec3 size = mesh.compute_aabb().size();
        glm::vec3 want = def->size_or(glm::vec3(0.4f));
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(size[k], 0.0f);
            EXPECT_LT(size[k], want[k] * 1.35f + 0.03f) << "axis " << k;
        }
    }
}

TEST(PropModels, behaviour_finds_its_parts_by_their_proportions_and_materials) {
    ModelAssetRef tv = load("tv");
    ASSERT_TRUE(tv);
    auto s = part_bounds(*tv, "screen").size();
    EXPECT_NEAR(s.x, 1.12f, 0.03f);
    EXPECT_NEAR(s.y, 0.64f, 0.03f);
    EXPECT_LT(s.z, 0.01f);
    for (const char* id : {"bucket_ok", "bucket_wrong"}) {
        ModelAssetRef b = load(id);
        auto lid = part_bounds(*b, "lid").size(), band = part_bounds(*b, "band").size();
        EXPECT_NEAR(lid.y, 0.02f, 0.006f);
        EXPECT_NEAR(lid.x, 0.324f, 0.01f);
        EXPECT_NEAR(band.y, 0.13f, 0.01f);
        EXPECT_GT(band.x, 0.29f);
        EXPECT_LT(band.x, 0.33f);
    }
    auto sleeve = part_bounds(*load("roller"), "sleeve").size();
    EXPECT_NEAR(sleeve.x, 0.21f, 0.02f);
    EXPECT_NEAR(sleeve.y, 0.076f, 0.01f);
    EXPECT_TRUE(has_material(*load("lamp"), "bulbOff"));
    EXPECT_TRUE(has_material(*load("bucket"), "water"));
    EXPECT_TRUE(has_material(*load("sofa"), "fabric"));
    // The boxes carry a printed label.
    ModelAssetRef box = load("box_hall2");
    bool textured = false;
    for (auto& m : box->collect_materials()) textured |= m->name == "label" && m->albedo_texture;
    EXPECT_TRUE(textured);
}

}  // namespace
