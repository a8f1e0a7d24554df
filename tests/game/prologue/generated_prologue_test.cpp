// The generated prologue content: its data file keeps the road's rules and holds what the
// drive needs; its world scene loads, stands on the road and keeps the ground below -4 m to
// the river under the bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/assets/gltf_loader.h"
#include "engine/io/files.h"
#include "game/prologue/prologue_data.h"
#include "game/prologue/road.h"

namespace {
namespace fs = std::filesystem;

class GeneratedPrologue : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(VALMORA_GAME_DIR) / game::PrologueStore::PATH))
            GTEST_SKIP() << "no generated prologue data in " << VALMORA_GAME_DIR;
        engine::Files files(VALMORA_GAME_DIR, fs::temp_directory_path());
        data = game::read_prologue_data(files);
    }
    game::PrologueData data;
    game::Road road = game::Road::from_layout();
};

TEST_F(GeneratedPrologue, data_keeps_the_road_rules) {
    EXPECT_FALSE(data.road);  // the game builds the road from the layout
    std::vector<std::string> errs = game::validate_prologue_data(data, road);
    for (const std::string& e : errs) ADD_FAILURE() << e;
    std::set<std::string> kinds;
    int dead = 0;
    for (const auto& st : data.stations) {
        kinds.insert(st.kind);
        for (const auto& p : st.pumps) dead += p.working ? 0 : 1;
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"abandoned", "shop", "toilet"}));
    EXPECT_EQ(dead, 1);
    EXPECT_FALSE(data.parked.empty());
    EXPECT_FALSE(data.hazards.empty());
    EXPECT_EQ(data.tl.size(), 2u);
    ASSERT_TRUE(data.repair_closed);
    // The closure lies around "repair" and its cones stand on the lane line of lane 1.
    const float repair = road.S.at("repair");
    EXPECT_LT(data.repair_closed->s0, repair);
    EXPECT_GT(data.repair_closed->s1, repair);
    for (const glm::vec3& c : data.cones) {
        game::RoadProjection p = road.project({c.x, c.z});
        EXPECT_GT(p.lat, 3.0f);
        EXPECT_LT(p.lat, 7.0f);
    }
    // Nothing solid stands on the paved road outside the factory.
    for (const auto& o : data.obstacles) {
        glm::vec2 c =
            o.is_aabb() ? glm::vec2((o.x0 + o.x1) / 2, (o.z0 + o.z1) / 2) : glm::vec2(o.x, o.z);
        game::RoadProjection p = road.project(c);
        if (p.s > 20.0f && o.is_circle()) {
            EXPECT_GT(std::abs(p.lat), 8.6f + o.r) << c.x << "," << c.y;
        }
    }
}

TEST_F(GeneratedPrologue, world_scene_holds_only_meshes_and_its_river) {
    auto asset = engine::assets::load_model(fs::path(VALMORA_GAME_DIR) /
                                            "assets/world/prologue_world.baked.glb");
    ASSERT_TRUE(asset);
    ASSERT_FALSE(asset->meshes.empty());
    const float bridge = road.S.at("bridge");
    size_t low = 0;
    for (const auto& mesh : asset->meshes)
        for (const auto& surf : mesh->surfaces)
            for (const glm::vec3& v : surf.positions) {
                if (v.y >= -4.0f) continue;
                ++low;
                // Under the bridge, or well away from every other stretch of the road.
                game::RoadProjection p = road.project({v.x, v.z});
                if (std::abs(p.s - bridge) > 40.0f) {
                    ASSERT_GT(p.d, 20.0f) << v.x << "," << v.y << "," << v.z;
                }
            }
    EXPECT_GT(low, 0u);
}

}  // namespace
