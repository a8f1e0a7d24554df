// Emotes: the vocabulary, the arms' weight over an emote's life, the face easing in and back
// to exactly neutral, and the arm posed toward its target on the mover's rig.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/skeleton.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/scene/scene_tree.h"
#include "game/player/emotes.h"

namespace {

using game::Emotes;

// An unknown id is not an error: its label is the id itself and its icon is empty, so callers can
// show something for any id.
TEST(Emotes, vocabulary_answers_known_and_unknown_ids) {
    EXPECT_TRUE(Emotes::has("wave"));
    EXPECT_FALSE(Emotes::has("moonwalk"));
    EXPECT_EQ(Emotes::label("moonwalk"), "moonwalk");
    EXPECT_EQ(Emotes::icon("moonwalk"), "");
    EXPECT_EQ(Emotes::label("wave"), "Махать");
    EXPECT_EQ(Emotes::icon("drink"), "🍺");
    EXPECT_EQ(Emotes::LIST.front().id, std::string("wave"));
    EXPECT_EQ(Emotes::PAIRED.at("hug"), "обнял(а) тебя");
    EXPECT_FLOAT_EQ(Emotes::face("laugh").at("mouthOpen"), 0.8f);
}

TEST(Emotes, the_arms_fade_in_and_out_over_the_emote) {
    // The fade in is quick and the fade out slow: half weight comes 0.09 s after the start but 0.5
    // s before the end at 2.4 s. Past the end the weight stays at 0.
    EXPECT_NEAR(Emotes::Mod::weight_at(0.09), 0.5f, 1e-5f);
    EXPECT_NEAR(Emotes::Mod::weight_at(1.0), 1.0f, 1e-5f);
    EXPECT_NEAR(Emotes::Mod::weight_at(1.9), 0.5f, 1e-5f);
    EXPECT_NEAR(Emotes::Mod::weight_at(2.4), 0.0f, 1e-6f);
    EXPECT_NEAR(Emotes::Mod::weight_at(3.0), 0.0f, 1e-6f);
}

// The mover's model in a tree with a Mod under its skeleton, its face as the head.
struct Body {
    // The tree owns every node; the pointers below only borrow from it and are valid as long as
    // this Body lives.
    engine::SceneTree tree;
    engine::Node3D* model = nullptr;
    engine::anim::Skeleton* sk = nullptr;
    engine::assets::ModelNode* face = nullptr;
    Emotes::Mod* mod = nullptr;
    Body() {
        auto m = engine::assets::load_model_scene(std::string(VALMORA_GAME_DIR) +
                                                  "/assets/characters/hobo.glb");
        model = static_cast<engine::Node3D*>(tree.root()->add_child(std::move(m)));
        sk = model->find_child_of_type<engine::anim::Skeleton>(true);
        face = dynamic_cast<engine::assets::ModelNode*>(model->find_child("Head", true));
        // Without a skeleton `mod` stays null, which is what the ASSERT in the wave test catches.
        if (!sk) return;
        mod = sk->make_child<Emotes::Mod>();
        mod->set_head(face);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.frame(1.0 / 60.0);
    }
    glm::vec3 hand() const { return sk->bone_global_position(sk->find_bone("mixamorigRightHand")); }
};

TEST(Emotes, a_wave_lifts_the_right_hand_beside_the_head) {
    Body b;
    ASSERT_NE(b.mod, nullptr);
    // The rest position is read after two frames and before play, so that the lift is measured
    // against the model's own pose.
    b.frames(2);
    const glm::vec3 rest = b.hand();
    b.mod->play("wave");
    // 40 frames are 0.67 s, well inside the 2.4 s of the emote, so the arm is up when it is
    // measured.
    b.frames(40);
    const glm::vec3 head = b.sk->bone_global_position(b.sk->find_bone("mixamorigHead"));
    EXPECT_GT(b.hand().y, rest.y + 0.5f);
    EXPECT_LT(glm::length(b.hand() - head), 0.6f);
    EXPECT_EQ(b.mod->id, "wave");
}

TEST(Emotes, the_face_eases_in_then_back_to_exactly_neutral) {
    Body b;
    ASSERT_NE(b.face, nullptr);
    ASSERT_EQ(b.face->blend_shape_count(), Emotes::MORPH.size());
    b.mod->play("laugh");
    b.frames(60);
    EXPECT_NEAR(b.face->blend_shape_weight("smile"), 1.0f, 0.01f);
    EXPECT_NEAR(b.face->blend_shape_weight("squint"), 0.6f, 0.01f);
    // Together 210 frames, or 3.5 s, have passed, so the emote is over and its id is cleared.
    b.frames(150);
    EXPECT_EQ(b.mod->id, "");
    // The comparison is exact on purpose: an easing that merely approached 0 would leave a trace
    // of the expression and fail here.
    for (const char* s : Emotes::MORPH) EXPECT_EQ(b.face->blend_shape_weight(s), 0.0f) << s;
}

TEST(Emotes, a_second_play_restarts_at_once) {
    Body b;
    b.mod->play("wave");
    b.frames(60);
    b.mod->play("dance");
    EXPECT_EQ(b.mod->id, "dance");
    // Play resets the age itself, before any frame runs.
    EXPECT_EQ(b.mod->age, 0.0);
    // An unknown id is ignored and the running emote goes on.
    b.mod->play("moonwalk");
    EXPECT_EQ(b.mod->id, "dance");
}

}  // namespace
