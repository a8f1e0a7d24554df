// The character animator on the mover's generated model: one-shots keep their layers by the
// game clock, the upper layer leaves the legs walking, held one-shots wait for release, and a
// model without clips does nothing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation_player.h"
#include "engine/assets/model_instance.h"
#include "game/player/char_animator.h"

namespace {

using engine::anim::AnimationPlayer;
using game::CharAnimator;

// The lambda captures this Rig, so a copied or moved Rig would leave the animator reading another
// object's clock; each test builds one in place. Members initialise in declaration order, so the
// model exists before the animator takes its raw pointer, and it also outlives the animator. A
// test moves time by writing `now`; playback moves only through ap().advance().
struct Rig {
    double now = 0.0;
    std::unique_ptr<engine::Node3D> model = engine::assets::load_model_scene(
        std::string(VALMORA_GAME_DIR) + "/assets/characters/hobo.glb");
    CharAnimator anim{model.get(), [this] { return now; }};
    AnimationPlayer& ap() { return *anim.tree(); }
    // The animator's layer numbers and the player's layer names are separate constants, so this
    // maps one to the other; whatever is not UPPER reads the base layer.
    const std::string& shown(int layer) {
        return ap().current_clip(layer == CharAnimator::UPPER ? AnimationPlayer::UPPER
                                                              : AnimationPlayer::BASE);
    }
};

TEST(CharAnimator, starts_idle_on_both_layers_with_the_loops_set) {
    Rig r;
    ASSERT_NE(r.anim.tree(), nullptr);
    EXPECT_EQ(r.shown(CharAnimator::LOWER), "idle");
    EXPECT_EQ(r.shown(CharAnimator::UPPER), "idle");
    EXPECT_EQ(r.ap().loop_mode("walk"), engine::anim::LoopMode::loop);
    EXPECT_EQ(r.ap().loop_mode("charge"), engine::anim::LoopMode::loop);
    EXPECT_EQ(r.ap().loop_mode("throw"), engine::anim::LoopMode::none);
    EXPECT_NEAR(r.anim.clip_len("pickup"), 1.0f, 1e-4f);
    // Unknown clips are answered with false and a length of 0 instead of failing.
    EXPECT_FALSE(r.anim.has("moonwalk"));
    EXPECT_EQ(r.anim.clip_len("moonwalk"), 0.0f);
}

TEST(CharAnimator, a_one_shot_of_a_second_at_double_speed_keeps_its_layers_a_quarter_second) {
    Rig r;
    r.anim.set_loco("walk");
    // The second argument true takes both layers. A clip of 1.0 s at double speed would need 0.5 s
    // to play out, yet the layers are kept only until 0.25.
    r.anim.trigger("pickup", true, 2.0f);
    ASSERT_TRUE(r.anim.one_shot(CharAnimator::LOWER));
    EXPECT_NEAR(r.anim.one_shot(CharAnimator::LOWER)->until, 0.25, 1e-6);
    EXPECT_FLOAT_EQ(r.anim.rate(CharAnimator::UPPER), 2.0f);
    // 0.24 and 0.26 bracket the 0.25 end. The player is never advanced here, so the end comes from
    // the game clock and not from the playback position, and it is checked after a set_loco call.
    r.now = 0.24;
    r.anim.set_loco("walk", 1.2f);
    EXPECT_EQ(r.shown(CharAnimator::LOWER), "pickup");
    r.now = 0.26;
    r.anim.set_loco("walk", 1.2f);
    EXPECT_EQ(r.shown(CharAnimator::LOWER), "walk");
    EXPECT_EQ(r.shown(CharAnimator::UPPER), "walk");
    EXPECT_FALSE(r.anim.one_shot(CharAnimator::UPPER));
    EXPECT_FLOAT_EQ(r.anim.rate(CharAnimator::LOWER), 1.2f);
}

TEST(CharAnimator, an_upper_trigger_leaves_the_legs_walking) {
    Rig r;
    r.anim.set_loco("walk");
    r.ap().advance(0.2);
    // With false the one-shot takes the upper layer alone, so its rate of 1.1 must not leak into
    // the legs, which stay at 1.0.
    r.anim.trigger("throw", false, 1.1f);
    r.anim.set_loco("walk");
    EXPECT_EQ(r.shown(CharAnimator::LOWER), "walk");
    EXPECT_EQ(r.shown(CharAnimator::UPPER), "throw");
    EXPECT_FALSE(r.anim.one_shot(CharAnimator::LOWER));
    EXPECT_FLOAT_EQ(r.anim.rate(CharAnimator::LOWER), 1.0f);
}

TEST(CharAnimator, a_missing_locomotion_clip_plays_idle) {
    Rig r;
    // Walking first makes the fall back to idle a real change, not the state the rig started in.
    r.anim.set_loco("walk");
    r.anim.set_loco("moonwalk", 2.0f);
    EXPECT_EQ(r.anim.loco(), "idle");
    EXPECT_EQ(r.shown(CharAnimator::LOWER), "idle");
}

TEST(CharAnimator, a_held_one_shot_stays_until_its_own_release) {
    Rig r;
    // The last argument holds the one-shot: even at 100 s, far past any clip end, repeated
    // set_loco calls cannot replace it.
    r.anim.trigger("die", true, 1.0f, true);
    r.now = 100.0;
    for (int i = 0; i < 5; ++i) r.anim.set_loco("walk");
    EXPECT_EQ(r.shown(CharAnimator::LOWER), "die");
    // Release works by name, so letting go of a clip that is not the held one changes nothing.
    r.anim.release("throw");
    r.anim.set_loco("walk");
    EXPECT_EQ(r.shown(CharAnimator::LOWER), "die");
    r.anim.release("die");
    r.anim.set_loco("walk");
    EXPECT_EQ(r.shown(CharAnimator::LOWER), "walk");
    EXPECT_EQ(r.shown(CharAnimator::UPPER), "walk");
}

TEST(CharAnimator, playing_the_shown_clip_goes_on_and_another_starts_from_its_beginning) {
    Rig r;
    r.anim.play(CharAnimator::LOWER, "walk");
    r.ap().advance(0.2);
    const float at = r.ap().current_position(AnimationPlayer::BASE);
    // Without this the equality below could pass trivially with both positions at 0.
    EXPECT_GT(at, 0.1f);
    r.anim.play(CharAnimator::LOWER, "walk");
    EXPECT_FLOAT_EQ(r.ap().current_position(AnimationPlayer::BASE), at);
    // Re-triggering the clip a layer shows does not restart it either.
    r.anim.trigger("jump");
    r.ap().advance(0.3);
    const float jump_at = r.ap().current_position(AnimationPlayer::BASE);
    r.anim.trigger("jump");
    EXPECT_FLOAT_EQ(r.ap().current_position(AnimationPlayer::BASE), jump_at);
    // A different clip does start over, so the position returns to 0 at once, without an advance.
    r.anim.trigger("pickup");
    EXPECT_FLOAT_EQ(r.ap().current_position(AnimationPlayer::BASE), 0.0f);
}

TEST(CharAnimator, reset_all_drops_both_one_shots) {
    Rig r;
    // A held one-shot is the hardest case, since time alone would not end it; reset_all drops it
    // without a matching release.
    r.anim.trigger("die", true, 1.0f, true);
    r.anim.reset_all();
    r.anim.set_loco("run", 1.1f);
    EXPECT_EQ(r.shown(CharAnimator::LOWER), "run");
    EXPECT_EQ(r.shown(CharAnimator::UPPER), "run");
}

TEST(CharAnimator, a_model_without_clips_does_nothing) {
    // Covers both a null model and a real node that has no animations. In each case tree() is
    // null, and the calls below must return quietly and leave the layers with an empty clip name.
    for (bool with_model : {false, true}) {
        auto empty = std::make_unique<engine::Node3D>("empty");
        CharAnimator a(with_model ? empty.get() : nullptr, [] { return 0.0; });
        EXPECT_EQ(a.tree(), nullptr);
        EXPECT_FALSE(a.has("idle"));
        EXPECT_EQ(a.clip_len("idle"), 0.0f);
        a.trigger("idle");
        a.set_loco("walk");
        a.play(CharAnimator::UPPER, "walk");
        EXPECT_FALSE(a.one_shot(CharAnimator::LOWER));
        EXPECT_EQ(a.cur(CharAnimator::UPPER), "");
    }
}

}  // namespace
