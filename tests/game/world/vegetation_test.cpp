/*
 * Checks the table of grass counts, then builds whole lawns from generated data, or from an edited
 * copy of it, and looks at layers, ground queries, instance sets, materials and density. In the
 * fixture, make writes the user settings first, then constructs Files, Settings and Vegetation
 * from them and builds. A test that changes data calls use_copy before make, because use_copy
 * repoints the folder that make reads. A lawn stays tied to the fixture's settings, which the next
 * make replaces, so the tests drop one lawn before making another.
 */
#include "game/world/vegetation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/io/files.h"
#include "game/core/game.h"
#include "game/core/settings.h"
#include "game/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::json;
using game::LawnCfg;
using game::Vegetation;

TEST(LawnCfg, rows_by_quality_and_the_mobile_counts) {
    // Mobile rows are the desktop ones scaled by 0.35 for tufts, 0.45 for cards and 0.4 for
    // falling leaves: low gives 7000 * 0.35 = 2450, 3500 * 0.45 = 1575 and 60 * 0.4 = 24. An
    // unknown quality gets the medium row.
    const struct {
        const char* quality;
        bool mobile;
        int tufts, cards, fall;
    } cases[] = {{"low", false, 7000, 3500, 60},     {"medium", false, 20000, 7000, 140},
                 {"high", false, 28000, 9000, 180},  {"ultra", false, 33000, 10000, 220},
                 {"bogus", false, 20000, 7000, 140}, {"low", true, 2450, 1575, 24},
                 {"medium", true, 7000, 3150, 56},   {"high", true, 9800, 4050, 72},
                 {"ultra", true, 11550, 4500, 88}};
    for (auto c : cases) {
        LawnCfg cfg = LawnCfg::of(c.quality, c.mobile);
        EXPECT_EQ(cfg.tufts, c.tufts) << c.quality << c.mobile;
        EXPECT_EQ(cfg.cards, c.cards) << c.quality << c.mobile;
        EXPECT_EQ(cfg.fall, c.fall) << c.quality << c.mobile;
    }
    EXPECT_TRUE(LawnCfg::of("low", false).wind_simple);
    EXPECT_FALSE(LawnCfg::of("high", false).wind_simple);
}

// A lawn over a game folder: the generated one, or a copy with some files changed.
class Lawn : public ::testing::Test {
protected:
    TempDir dir;
    fs::path game_dir = VALMORA_GAME_DIR;
    std::unique_ptr<engine::Files> files;
    std::unique_ptr<game::Settings> settings;
    game::Game hub{nullptr, nullptr};
    engine::render::RenderWorld world;

    // A skip in SetUp also keeps the test body from running, so without generated data the lawn
    // tests are skipped while the table test, which has no fixture, still runs.
    void SetUp() override {
        if (!fs::exists(game_dir / Vegetation::DATA)) GTEST_SKIP() << "no generated lawn";
    }
    // A copy of the lawn's files to edit.
    void use_copy() {
        const fs::path copy = dir.path() / "game";
        // Points back at the generated folder first. After an earlier call game_dir is the copy
        // itself, which the next line deletes, and there would be nothing left to copy from.
        game_dir = VALMORA_GAME_DIR;
        fs::remove_all(copy);
        // The parent folders must exist beforehand, since neither copy call below creates them.
        fs::create_directories(copy / "data");
        fs::create_directories(copy / "assets");
        fs::copy(game_dir / "assets" / "vegetation", copy / "assets" / "vegetation",
                 fs::copy_options::recursive);
        fs::copy_file(game_dir / Vegetation::DATA, copy / Vegetation::DATA);
        game_dir = copy;
    }
    // Returns a lawn on which build has already run; whether it succeeded is for the caller to ask
    // through built().
    std::unique_ptr<Vegetation> make(const json& user_settings = json::object()) {
        files = std::make_unique<engine::Files>(game_dir, dir.path() / "user");
        json s = user_settings;
        s["deviceGpu"] = "none";  // the adapter of the run: no first-run pick over the file
        if (!s.contains("deviceTier")) s["deviceTier"] = "medium";
        // Must come before Settings is constructed on the next line, which is how the test's
        // values reach it.
        files->write_user_file("settings.json", s.dump());
        settings = std::make_unique<game::Settings>(*files, game::DeviceFacts{});
        auto v = std::make_unique<Vegetation>(game::VegetationEnv{hub, *settings, *files, &world});
        v->build();
        return v;
    }
    void write(const std::string& rel, const std::string& text) {
        // Replaces the whole file, and the temporary stream closes at the end of the statement, so
        // the text is on disk before make reads it. Call use_copy first, or the generated file is
        // overwritten.
        std::ofstream(game_dir / rel) << text;
    }
};

TEST_F(Lawn, builds_the_medium_row_registers_and_answers_on_the_west_lawn) {
    auto v = make();
    ASSERT_TRUE(v->built());
    EXPECT_EQ(hub.ref(game::Slot::lawn), v.get());
    ASSERT_EQ(v->layers().size(), 2u);
    EXPECT_EQ(v->layers()[0].n, 20000);
    EXPECT_EQ(v->layers()[1].n, 7000);
    EXPECT_EQ(world.drawn_instance_count(v->layers()[0].mm), 20000);
    // The far cards' blades are pale: the lawn tints them as it tints the tufts, and a
    // coloured card under that tint would lie on the lawn as dark patches.
    const auto& card = v->layers()[1].material->albedo_texture;
    ASSERT_TRUE(card && !card->image.empty());
    double sum = 0, n = 0;
    // Only fully opaque texels count, which leaves out the soft edges of the blades.
    for (size_t i = 0; i + 3 < card->image.rgba.size(); i += 4)
        if (card->image.rgba[i + 3] == 255) {
            // Taking the smallest channel separates pale from coloured: (230, 240, 225) adds 225,
            // while a green (60, 200, 60) adds only 60.
            sum +=
                std::min({card->image.rgba[i], card->image.rgba[i + 1], card->image.rgba[i + 2]});
            n += 1;
        }
    // Also keeps the mean below from dividing by zero.
    ASSERT_GT(n, 100);
    EXPECT_GT(sum / n, 200.0);
    // The blades grow from v = 0 (row 0), the foot of the card, and thin toward their tips.
    auto cover = [&](int y0, int y1) {
        // Counts the texels in rows y0 up to but not including y1 that are more than half opaque.
        int c = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < card->image.width; ++x) c += card->image.pixel(x, y).a > 127;
        return c;
    };
    EXPECT_GT(cover(0, 16), 2 * cover(card->image.height - 16, card->image.height));
    ASSERT_TRUE(v->leaves());
    EXPECT_EQ(v->leaves()->slot_count(), 140);
    EXPECT_EQ(v->surface_at(-20.0f, 14.0f), "grass");
    // Kind 0 is open lawn and 2 is ground under the building; 1 is the answer outside, as the test
    // of missing files shows.
    EXPECT_EQ(v->kind_at(-20.0f, 14.0f), 0);
    EXPECT_NEAR(v->ground_y(-20.0f, 14.0f), 0.012f, 0.003f);
    EXPECT_NEAR(v->ground_y(0.0f, -12.0f), 0.0f, 0.003f);  // the asphalt
    EXPECT_EQ(v->kind_at(0.0f, -25.0f), 2);                // under the building
    EXPECT_EQ(v->surface_at(-22.0f, 7.0f), "mud");         // worn under the swing
    EXPECT_GT(v->density(-20.0f, 14.0f), 0.5f);
    EXPECT_EQ(v->density(-12.0f, 5.0f), 0.0f);  // on the path
    // The trees shed leaves: every spot has a species and stands on open lawn.
    EXPECT_FALSE(v->spots().empty());
    for (const auto& s : v->spots()) EXPECT_EQ(v->kind_at(s.x, s.z), 0) << s.x << ", " << s.z;
}

TEST_F(Lawn, density_settings_thin_or_hide_the_grass_and_d_stops_at_one_and_a_quarter) {
    // The drawn count has a floor of one, so "off" still reports 1 and the hiding is done by the
    // visible flag. "high" raises the parameter to 1.25 but cannot draw more than the 20000 tufts
    // built. An unknown word acts like "mid".
    const struct {
        json value;
        bool visible;
        int tufts;
        double d;
    } cases[] = {{"off", false, 1, 1.0},
                 {"low", true, 10000, 1.0},
                 {"mid", true, 20000, 1.0},
                 {"high", true, 20000, 1.25},
                 {"what", true, 20000, 1.0}};
    for (const auto& c : cases) {
        auto v = make({{"grassDensity", c.value}});
        ASSERT_TRUE(v->built());
        EXPECT_EQ(v->layers()[0].visible, c.visible) << c.value;
        EXPECT_EQ(v->layers()[0].drawn, c.tufts) << c.value;
        EXPECT_DOUBLE_EQ(v->density_param(), c.d) << c.value;
        EXPECT_EQ(world.drawn_instance_count(v->layers()[0].mm), c.visible ? c.tufts : 0)
            << c.value;
    }
    // Automatic: the preset's factor (low: 0.6), and a change follows at once.
    auto v = make({{"quality", "low"}, {"deviceTier", "low"}});
    ASSERT_EQ(settings->text("quality", ""), "low");
    // 7000 tufts * 0.6 = 4200.
    EXPECT_EQ(v->layers()[0].drawn, 4200);
    settings->set_value("grassDensity", "high");
    // The lawn already built reacts to the setting without a new build, and the count stops at the
    // row's 7000.
    EXPECT_EQ(v->layers()[0].drawn, 7000);
    EXPECT_DOUBLE_EQ(v->density_param(), 1.25);
    v->set_density(0.00001);
    // 7000 * 0.00001 is 0.07 of a tuft, which the floor lifts to 1.
    EXPECT_EQ(v->layers()[0].drawn, 1);
}

TEST_F(Lawn, a_missing_or_broken_file_leaves_no_lawn_and_the_queries_answer_as_outside) {
    use_copy();
    for (const char* rel : {"data/vegetation.json", "assets/vegetation/lawn_aux.png"}) {
        // A fresh copy each round brings back the file removed in the round before, so just one is
        // missing at a time.
        use_copy();
        fs::remove(game_dir / rel);
        auto v = make();
        EXPECT_FALSE(v->built()) << rel;
        EXPECT_EQ(hub.ref(game::Slot::lawn), nullptr);
        // The built lawn answers kind 0 and a height near 0.012 at this same point.
        EXPECT_EQ(v->kind_at(-20.0f, 14.0f), 1);
        EXPECT_FLOAT_EQ(v->ground_y(-20.0f, 14.0f), -0.015f);
        v->step(0.1, glm::vec3(0.0f), glm::vec3(0, 0, -1));  // does nothing
        EXPECT_FALSE(v->dump()["built"].get<bool>());
    }
    use_copy();
    // The text breaks off inside an array, so it cannot be parsed.
    write("data/vegetation.json", "{\"spots\": [1, 2");
    EXPECT_FALSE(make()->built());
    use_copy();
    engine::render::save_png(game_dir / "assets/vegetation/lawn_aux.png",
                             engine::render::Image::filled(10, 10, {0, 0, 0, 0}));
    // The image is a readable PNG but only 10 by 10, so being able to open the file is not enough
    // for a lawn.
    EXPECT_FALSE(make()->built());
}

TEST_F(Lawn, sets_skip_bad_rows_and_unknown_meshes_and_sort_shadows_and_range) {
    use_copy();
    const json mat = {{"key", "windG"}};
    // A usable row has 12 numbers, here an identity basis followed by the position (5, 0, 5); the
    // row of three is dropped without losing its set. The sets come back in key order, not in the
    // order written here.
    json inst = {
        {"tree_x",
         {{"mesh", "oak_trunk"},
          {"xf", {json::array({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 5}), json::array({1, 2, 3})}},
          {"mat", {{"key", "wind"}}}}},
        {"ghost", {{"mesh", "no_such_mesh"}, {"xf", json::array()}, {"mat", mat}}},
        {"detail_10", {{"mesh", "stump"}, {"xf", json::array()}, {"mat", json::object()}}},
        {"plant_a", {{"mesh", "weeds"}, {"xf", json::array()}, {"mat", mat}}}};
    write("data/vegetation.json", json{{"spots", json::array()}, {"inst", inst}}.dump());
    auto v = make();
    ASSERT_TRUE(v->built());
    const json sets = v->dump()["sets"];
    ASSERT_EQ(sets.size(), 3u);  // "ghost" skipped
    EXPECT_EQ(sets[0]["name"], "detail_10");
    EXPECT_EQ(sets[0]["shadow"], true);
    EXPECT_EQ(sets[0]["range"], 0.0);
    EXPECT_EQ(sets[1]["name"], "plant_a");
    EXPECT_EQ(sets[1]["shadow"], false);
    EXPECT_EQ(sets[1]["range"], 80.0);
    EXPECT_EQ(sets[2]["instances"], 1);       // the short row skipped
    // The leaves object exists even with no spots; it just has no slots.
    EXPECT_EQ(v->leaves()->slot_count(), 0);  // no spot: no leaves
}

TEST_F(Lawn, material_keys_choose_the_sway) {
    auto v = make();
    // "wind" sets the second switch, "windL" the second and third, and "windGL" only the first.
    // "treeL" and an empty key leave all of them at zero, so the material stands still.
    const struct {
        const char* key;
        glm::vec4 switches;
    } cases[] = {{"windGL", {1, 0, 0, 0}},
                 {"windL", {0, 1, 1, 0}},
                 {"wind", {0, 1, 0, 0}},
                 {"treeL", {0, 0, 0, 0}},
                 {"", {0, 0, 0, 0}}};
    for (auto c : cases) {
        auto m = v->make_material({{"key", c.key}, {"color", 0xff0000}, {"rough", 0.3}});
        EXPECT_EQ(m->uniforms["switches"], c.switches) << c.key;
        EXPECT_NEAR(m->albedo.r, 1.0f, 1e-5);
        EXPECT_NEAR(m->albedo.g, 0.0f, 1e-5);
        EXPECT_FLOAT_EQ(m->roughness, 0.3f);
        EXPECT_EQ(m->transparency, engine::render::Transparency::opaque);
    }
    auto leaf =
        v->make_material({{"map", "leaf_atlas"}, {"alphaTest", 0.45}, {"side", 2}}, {"atlas"});
    // An alphaTest value selects cut-out transparency with that cutoff, and side 2 turns culling
    // off so that both faces draw.
    EXPECT_EQ(leaf->transparency, engine::render::Transparency::alpha_scissor);
    EXPECT_FLOAT_EQ(leaf->alpha_cutoff, 0.45f);
    EXPECT_EQ(leaf->cull, engine::render::CullMode::none);
    EXPECT_EQ(leaf->uniforms["switches"].w, 1.0f);
    ASSERT_TRUE(leaf->albedo_texture);
    EXPECT_FALSE(leaf->albedo_texture->image.empty());
    auto missing = v->make_material({{"map", "no_such_texture"}});
    // An unknown map name still gives a texture object, only with an empty image, so callers can
    // tell the cases apart without a null.
    ASSERT_TRUE(missing->albedo_texture);
    EXPECT_TRUE(missing->albedo_texture->image.empty());  // the renderer's placeholder
    // The wind reaches the swaying materials each frame, and only them.
    auto still = v->make_material({{"key", ""}});
    auto sway = v->make_material({{"key", "wind"}});
    // Both materials have to exist before this step, which writes the wind into those already
    // made. The first step of 0.5 leaves 0.5 in wind.x.
    v->step(0.5, glm::vec3(0, 1.7f, 0), glm::vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(sway->uniforms["wind"].x, 0.5f);
    EXPECT_FLOAT_EQ(still->uniforms["wind"].x, 0.0f);
}

}  // namespace
