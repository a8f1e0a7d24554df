#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assets/model_node.h"
#include "engine/render/mesh_builder.h"
#include "game/core/mats.h"
#include "game/core/paint_colors.h"
#include "game/player/player_world.h"
#include "game/player/viewmodel.h"
#include "game/props/item_looks.h"

namespace {

using player_test::item;
using player_test::World;

// A world with a player whose hand makes a unit box model for every item but "ghost" (its
// model file is missing) and "void" (no model at all).
struct HandWorld : World {
    HandWorld() {
        ground();
        spawn({0, 0, 0}, 0.0f);
        vm = player->viewmodel();
        vm->set_model_factory([](const std::string& id,
                                 float size) -> std::unique_ptr<engine::Node3D> {
            if (id == "void") return nullptr;
            auto n = std::make_unique<engine::Node3D>(id);
            n->set_scale(glm::vec3(size));
            // "ghost" is what the game's factory makes of a missing model file: an empty node.
            if (id != "ghost")
                n->add_child(std::make_unique<engine::assets::ModelNode>(
                    "mesh", engine::render::make_mesh(engine::render::make_box(glm::vec3(1.0f)))));
            return n;
        });
        step(2);
    }
    game::ItemRecordRef pocket(const std::string& id) {
        auto r = std::make_shared<game::ItemRecord>(game::ItemRecord{id, engine::json::object()});
        inv->add(r);
        step();
        return r;
    }
    game::Viewmodel* vm = nullptr;
};

TEST(Viewmodel, shows_the_active_item_and_hides_while_carrying_dead_hidden_or_without_a_model) {
    HandWorld w;
    EXPECT_FALSE(w.vm->is_visible()) << "empty pockets show no hand";
    w.pocket("mug");
    ASSERT_NE(w.vm->holder.get(), nullptr);
    EXPECT_TRUE(w.vm->is_visible());
    EXPECT_NEAR(w.vm->holder.get()->scale().x, 0.17f, 1e-5f);
    auto* item_mesh = w.vm->holder.get()->find_child_of_type<engine::assets::ModelNode>();
    ASSERT_NE(item_mesh, nullptr);
    EXPECT_FALSE(item_mesh->casts_shadow()) << "the item in the hand throws no shadow";

    auto* box = w.add_box(item("box", 3), {0, 1.2f, -1.0f});
    ASSERT_TRUE(w.player->try_pick_up(box, true));
    w.step();
    EXPECT_FALSE(w.vm->is_visible()) << "a prop in the hands";
    w.player->release_held();
    w.step();
    EXPECT_TRUE(w.vm->is_visible());

    w.player->cinematic_hide = true;
    w.step();
    EXPECT_FALSE(w.vm->is_visible()) << "the intro hides the hand";
    w.player->cinematic_hide = false;
    w.player->die();
    w.step();
    EXPECT_FALSE(w.vm->is_visible()) << "dead";
    EXPECT_NE(w.inv->active_item(), nullptr) << "the item stays selected";

    HandWorld g;
    g.pocket("ghost");
    EXPECT_EQ(g.vm->holder.get(), nullptr);
    EXPECT_FALSE(g.vm->is_visible()) << "an item without a model shows nothing, not an empty hand";
    g.pocket("void");
    g.inv->select(1);
    g.step();
    EXPECT_FALSE(g.vm->is_visible());
    g.pocket("roller");  // into slot 2; selecting it swaps the model
    g.inv->select(2);
    g.step();
    ASSERT_NE(g.vm->holder.get(), nullptr);
    EXPECT_NEAR(g.vm->holder.get()->scale().x, 0.3f, 1e-5f);
    EXPECT_TRUE(g.vm->is_visible());
}

TEST(Viewmodel, sways_against_the_mouse_lifts_the_can_and_works_the_roller) {
    HandWorld w;
    w.pocket("beer");
    const game::Player& p = *w.player;
    for (int i = 0; i < 30; ++i) w.vm->update_vm(1.0 / 60.0, p, 200.0f, -100.0f, w.rng);
    EXPECT_NEAR(w.vm->sway_x, -0.12f, 0.01f) << "a turn right leaves the hand behind, to the left";
    EXPECT_NEAR(w.vm->sway_y, -0.06f, 0.01f);
    for (int i = 0; i < 120; ++i) w.vm->update_vm(1.0 / 60.0, p, 0.0f, 0.0f, w.rng);
    EXPECT_NEAR(w.vm->position().x, game::Viewmodel::REST.x, 1e-3f);
    EXPECT_NEAR(w.vm->position().y, game::Viewmodel::REST.y - 0.005f, 1e-3f);

    // Halfway up a sip (0.5 s of 1.25 s left): the can moves toward the mouth and tips.
    w.player->drink_t = 0.5f;
    w.vm->update_vm(1.0 / 60.0, p, 0.0f, 0.0f, w.rng);
    EXPECT_NEAR(w.vm->position().z, -0.36f + (-0.2f + 0.36f) * 1.0f, 0.01f);
    EXPECT_NEAR(2.0f * std::acos(std::min(1.0f, w.vm->rotation().w)), 1.6f, 0.01f);
    EXPECT_GT(w.vm->rotation().x, 0.0f) << "about +x: the can tips toward the mouth";
    w.player->drink_t = 0.0f;

    w.pocket("roller");
    w.inv->select(1);
    w.step();
    w.player->using_tool = true;
    float lo = 1.0f, hi = -1.0f;
    for (int i = 0; i < 60; ++i) {
        w.vm->update_vm(1.0 / 60.0, p, 0.0f, 0.0f, w.rng);
        lo = std::min(lo, w.vm->position().y);
        hi = std::max(hi, w.vm->position().y);
        EXPECT_NEAR(w.vm->position().z, -0.44f, 1e-3f);
    }
    EXPECT_NEAR(hi - lo, 0.16f, 0.01f) << "the roller strokes up and down";
}

TEST(Viewmodel, draws_back_from_a_wall_close_ahead_and_returns_in_the_open) {
    HandWorld w;
    w.pocket("mug");
    w.solid({-2, 0, -0.75f}, {2, 3, -0.5f});  // a wall 0.5 m ahead of the feet, 0.4 of the eye
    w.player->teleport({0, 0, 0}, 0.0f);
    w.seconds(0.5);
    const glm::vec3 near_wall = w.vm->position();
    // The eye is 0.4 m from the wall; the 0.17 m item's far side stays before it.
    EXPECT_LT(-near_wall.z + 0.085f, 0.4f) << "the item would poke into the wall";
    EXPECT_LT(near_wall.y, game::Viewmodel::REST.y - 0.06f);
    w.player->teleport({0, 0, 3.0f}, 0.0f);
    w.seconds(0.5);
    EXPECT_NEAR(w.vm->position().z, game::Viewmodel::REST.z, 0.01f);
}

TEST(Viewmodel, the_hand_mesh_is_skin_with_a_cloth_sleeve_and_casts_no_shadow) {
    engine::render::MeshRef mesh = game::Viewmodel::hand_mesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->surfaces.size(), 3u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& s : mesh->surfaces) {
        std::string why;
        EXPECT_TRUE(engine::render::validate_surface(s, &why)) << s.material_name << ": " << why;
        ASSERT_TRUE(s.material) << s.material_name;
        EXPECT_FALSE(s.material->cast_shadow);
        EXPECT_GT(s.triangle_count(), 20u);
        for (const glm::vec3& v : s.positions) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    }
    // Skin is light and warm, the sleeve darker cloth.
    glm::vec4 skin = mesh->surfaces[0].material->albedo,
              sleeve = mesh->surfaces[1].material->albedo;
    EXPECT_GT(skin.r, skin.b);
    EXPECT_GT(skin.r, sleeve.r * 2.0f);
    EXPECT_GT(mesh->surfaces[1].material->roughness, mesh->surfaces[0].material->roughness);
    // A hand and a forearm: about a hand's width across, half a metre of arm at most.
    EXPECT_LT(hi.x - lo.x, 0.15f);
    EXPECT_LT(hi.z - lo.z, 0.6f);
    EXPECT_GT(hi.z - lo.z, 0.3f);
}

}  // namespace

namespace {

// The colour of the first surface of the hand's item mesh of that name.
glm::vec4 color_of(const game::Viewmodel& vm, const std::string& mesh) {
    auto* n = vm.holder.get()
                  ? dynamic_cast<engine::assets::ModelNode*>(vm.holder.get()->find_child(mesh))
                  : nullptr;
    if (!n || !n->mesh() || n->surface_count() == 0) return glm::vec4(-1.0f);
    auto mat = n->surface_material(0);
    return mat ? mat->albedo : glm::vec4(-1.0f);
}

// A roller in the hand shows the paint it holds on its sleeve (the mesh of a sleeve's
// proportions), and the dry sleeve when it holds none; its other parts keep their look.
TEST(Viewmodel, a_roller_shows_its_paint_on_the_sleeve) {
    HandWorld w;
    w.vm->set_model_factory([](const std::string&, float) -> std::unique_ptr<engine::Node3D> {
        auto n = std::make_unique<engine::Node3D>("roller");
        n->add_child(std::make_unique<engine::assets::ModelNode>(
            "sleeve",
            engine::render::make_mesh(engine::render::make_box({0.21f, 0.076f, 0.076f}))));
        n->add_child(std::make_unique<engine::assets::ModelNode>(
            "handle", engine::render::make_mesh(engine::render::make_box({0.03f, 0.2f, 0.03f}))));
        return n;
    });
    w.vm->set_model_look(&game::ItemLooks::held_look);
    const glm::vec4 dry = *game::Mats::parse_color(game::ItemLooks::ROLLER_DRY);
    const glm::vec4 mint = *game::Mats::parse_color(game::PaintColors::hex("mint"));
    ASSERT_NE(dry, mint);
    auto roller = w.pocket("roller");
    EXPECT_EQ(color_of(*w.vm, "sleeve"), dry) << "a fresh roller is dry";
    const glm::vec4 handle = color_of(*w.vm, "handle");

    roller->state = {{"color", "mint"}, {"amount", 1.0}};
    w.player->refresh_viewmodel();  // as dipping it does
    EXPECT_EQ(color_of(*w.vm, "sleeve"), mint);
    EXPECT_EQ(color_of(*w.vm, "handle"), handle);

    roller->state["amount"] = 0.0;  // painted dry
    w.player->refresh_viewmodel();
    EXPECT_EQ(color_of(*w.vm, "sleeve"), dry);
}

}  // namespace
