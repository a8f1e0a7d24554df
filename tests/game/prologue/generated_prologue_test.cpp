// The generated prologue content: its data file keeps the road's rules and holds what the
// drive needs; its world scene loads, stands on the road and keeps the ground below -4 m to
// the river under the bridge.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/assets/gltf_loader.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/prologue/prologue_data.h"
#include "game/prologue/road.h"
#include "support/ground_cover.h"
#include "support/wall_faces.h"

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
    // Nothing solid stands on the paved road outside the factory, but the canopies' near
    // pillars, on the shoulder beyond the lanes (7 m) where the stations' forecourts begin.
    auto at_station = [&](const game::RoadProjection& p) {
        for (const auto& st : data.stations) {
            const game::RoadProjection o = road.project({st.F.o.x, st.F.o.z});
            if (std::abs(p.s - o.s) < 10.0f && p.lat * o.lat > 0) return true;
        }
        return false;
    };
    for (const auto& o : data.obstacles) {
        glm::vec2 c =
            o.is_aabb() ? glm::vec2((o.x0 + o.x1) / 2, (o.z0 + o.z1) / 2) : glm::vec2(o.x, o.z);
        game::RoadProjection p = road.project(c);
        if (p.s > 20.0f && o.is_circle()) {
            const float edge = at_station(p) ? 7.0f : 8.6f;
            EXPECT_GT(std::abs(p.lat), edge + o.r) << c.x << "," << c.y;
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

// Seen from the intro's flight the land must run on into the haze on every side, never end
// in an edge with the sky below it; the trees over it keep off the road and its verges.
TEST_F(GeneratedPrologue, the_land_runs_on_into_the_haze_and_trees_keep_off_the_road) {
    auto asset = engine::assets::load_model(fs::path(VALMORA_GAME_DIR) /
                                            "assets/world/prologue_world.baked.glb");
    ASSERT_TRUE(asset);
    size_t tree_verts = 0;
    for (const auto& mesh : asset->meshes)
        for (const auto& surf : mesh->surfaces) {
            const std::string mat = surf.material ? surf.material->name : surf.material_name;
            if (mat != "bark" && mat.rfind("crown", 0) != 0) continue;
            for (const glm::vec3& v : surf.positions) {
                ++tree_verts;
                const game::RoadProjection p = road.project({v.x, v.z});
                ASSERT_GT(p.d, 9.4f + 12.0f) << mat << " at " << v.x << "," << v.z;
            }
        }
    EXPECT_GT(tree_verts, 1000u);
    const test_support::GroundCover ground(*asset);
    for (float f : {0.05f, 0.3f, 0.5f, 0.7f, 0.95f})
        for (float lat : {-2000.0f, -900.0f, -250.0f, 250.0f, 900.0f, 2000.0f}) {
            const glm::vec2 p = road.lane_pos(f * road.total, lat);
            EXPECT_TRUE(ground.covers(p)) << "no ground at s " << f * road.total << ", lat " << lat;
        }
}

}  // namespace

namespace {

// The drivable truck finds the yard truck's colliders by a block of nine handles from 349_0,
// bed floor first; the block's unused last number belongs to nothing else.
// The town's panel blocks are seen from the road at a hundred metres and more: their window
// panes lie in the plane of the wall, else the depth test lets the wall show through them.
TEST_F(GeneratedPrologue, the_town_windows_lie_in_their_walls_not_before_them) {
    auto asset = engine::assets::load_model(fs::path(VALMORA_GAME_DIR) /
                                            "assets/world/prologue_world.baked.glb");
    ASSERT_TRUE(asset);
    const test_support::WallFaces town(*asset, "pro_town");
    ASSERT_TRUE(town.found);
    EXPECT_EQ(town.close_overlaps(0.5f), 0);
}

TEST(GeneratedTruckColliders, truck_colliders_hold_their_block_of_handles) {
    auto doc = engine::load_json_file(fs::path(VALMORA_GAME_DIR) / "data/colliders.json");
    if (!doc) GTEST_SKIP() << "no generated colliders in " << VALMORA_GAME_DIR;
    std::map<std::string, engine::json> by;
    for (const engine::json& c : engine::js::arr(*doc, "list"))
        by[engine::js::str(c, "handle")] = c;
    for (int h = 349; h <= 356; ++h) ASSERT_TRUE(by.count(std::to_string(h) + "_0")) << h;
    EXPECT_FALSE(by.count("357_0"));
    const engine::json& floor = by["349_0"];
    EXPECT_NEAR(floor["t"][1].get<double>() + floor["h"][1].get<double>(), 0.95,
                1e-3);  // the floor
    for (int h = 349; h <= 356; ++h) {
        const engine::json& c = by[std::to_string(h) + "_0"];
        EXPECT_LT(std::abs(c["t"][0].get<double>()), 1.3) << h;  // on the yard truck's line
        EXPECT_LT(c["t"][2].get<double>(), -4.0) << h;
    }
}

}  // namespace
