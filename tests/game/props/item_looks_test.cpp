// How a roller's sleeve looks for its state, in the world and in the hand alike.
#include <gtest/gtest.h>

#include "engine/assets/model_node.h"
#include "engine/render/mesh_builder.h"
#include "game/core/paint_colors.h"
#include "game/props/item_looks.h"

namespace {

using engine::json;
using game::ItemLooks;

// Paint shows when three things hold: there is a paint system, the colour is a name that is not
// empty, and the amount is a number above zero. Even 0.004 is enough. In the other rows, malformed
// states included, the dry colour comes back.
TEST(RollerLook, the_sleeve_shows_paint_only_while_it_holds_some) {
    // Taken from the palette, so a new shade of mint does not break the test.
    const std::string mint = game::PaintColors::hex("mint");
    struct Case {
        const char* state;
        bool has_paint;
        std::string hex;
    };
    const Case cases[] = {
        {R"({"color": "mint", "amount": 1})", true, mint},
        {R"({"color": "mint", "amount": 0.004})", true, mint},
        {R"({"color": "mint", "amount": 0})", true, ItemLooks::ROLLER_DRY},  // painted dry
        {R"({"color": "mint"})", true, ItemLooks::ROLLER_DRY},               // no amount
        {R"({"color": null, "amount": 1})", true, ItemLooks::ROLLER_DRY},
        {R"({"color": "", "amount": 1})", true, ItemLooks::ROLLER_DRY},
        {R"({"color": 5, "amount": "full"})", true, ItemLooks::ROLLER_DRY},   // bad state
        {R"({"color": "mint", "amount": 1})", false, ItemLooks::ROLLER_DRY},  // no paint system
        {R"([1, 2])", true, ItemLooks::ROLLER_DRY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemLooks::roller_hex(json::parse(c.state), c.has_paint), c.hex) << c.state;
}

// Sleeves are recognised by size alone: 0.21 long and 0.076 thick passes, while the thin grip and
// a 0.3 long box of the same thickness do not. A null entry in the list is skipped.
TEST(RollerLook, only_meshes_of_a_sleeves_proportions_are_painted) {
    auto node = [](glm::vec3 size) {
        return std::make_unique<engine::assets::ModelNode>(
            "m", engine::render::make_mesh(engine::render::make_box(size)));
    };
    auto sleeve = node({0.21f, 0.076f, 0.076f}), grip = node({0.03f, 0.19f, 0.03f}),
         wide = node({0.3f, 0.076f, 0.076f});
    ItemLooks::paint_sleeves({sleeve.get(), grip.get(), wide.get(), nullptr}, "#ff0000");
    ASSERT_TRUE(sleeve->surface_material(0));
    EXPECT_EQ(sleeve->surface_material(0)->albedo, glm::vec4(1, 0, 0, 1));
    // The mark goes on painted meshes alone, so its absence shows that the other two were passed
    // over.
    EXPECT_TRUE(sleeve->has_meta("keepMat"));
    EXPECT_FALSE(grip->has_meta("keepMat"));
    EXPECT_FALSE(wide->has_meta("keepMat"));
}

}  // namespace
