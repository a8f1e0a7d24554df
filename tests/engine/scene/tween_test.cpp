/*
 * Drives tweens with hand-fed time steps and checks what their callbacks leave in local variables.
 * The first two tests go through an owner node and SceneTree::frame, so pausing and freeing count;
 * the last one calls advance on a tween that has no tree. Easing curves are checked apart, as
 * plain functions.
 */
#include "engine/scene/tween.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"

using namespace engine;

TEST(Tween, sequence_parallel_and_callback) {
    SceneTree tree;
    auto* owner = tree.root()->make_child<Node>("owner");
    float a = 0, b = 0;
    int done = 0;
    auto tw = owner->create_tween();
    tw->value(0.0f, 10.0f, 1.0, Ease::linear, [&](float v) { a = v; })
        .parallel()
        .value(0.0f, 4.0f, 0.5, Ease::linear, [&](float v) { b = v; })
        .then([&] { ++done; });
    // Half a second: a is halfway through its 1 s at 5, b has finished its 0.5 s at 4, and the
    // callback still waits for the longer of the pair.
    for (int i = 0; i < 30; ++i) tree.frame(1.0 / 60);
    EXPECT_NEAR(a, 5.0f, 1e-3);
    EXPECT_NEAR(b, 4.0f, 1e-3);
    EXPECT_EQ(done, 0);
    for (int i = 0; i < 30; ++i) tree.frame(1.0 / 60);
    EXPECT_NEAR(a, 10.0f, 1e-4);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tw->is_running());
}

TEST(Tween, frozen_by_pause_and_stopped_by_owner_free) {
    SceneTree tree;
    auto* owner = tree.root()->make_child<Node>("owner");
    float v = 0;
    owner->create_tween()->value(0.0f, 1.0f, 1.0, Ease::linear, [&](float x) { v = x; });
    tree.frame(0.25);
    tree.set_paused(true);
    tree.frame(0.5);
    EXPECT_NEAR(v, 0.25f, 1e-5);
    tree.set_paused(false);
    owner->queue_free();
    tree.frame(0.25);  // runs this frame, then the owner goes
    tree.frame(0.25);
    // 0.25 s before the pause plus 0.25 s after it; the paused 0.5 s and the frame after the free
    // add nothing.
    EXPECT_NEAR(v, 0.5f, 1e-5);
}

TEST(Tween, easing_ends_are_exact) {
    for (Ease e : {Ease::linear, Ease::in_quad, Ease::out_quad, Ease::in_out_quad, Ease::in_cubic,
                   Ease::out_cubic, Ease::in_out_cubic, Ease::in_sine, Ease::out_sine,
                   Ease::in_out_sine, Ease::out_back, Ease::out_elastic, Ease::out_bounce}) {
        EXPECT_NEAR(apply_ease(e, 0.0), 0.0, 1e-9);
        EXPECT_NEAR(apply_ease(e, 1.0), 1.0, 1e-9);
        EXPECT_NEAR(apply_ease(e, 2.0), 1.0, 1e-9);  // clamped
    }
    EXPECT_NEAR(apply_ease(Ease::in_quad, 0.5), 0.25, 1e-9);
}

TEST(Tween, looping_zero_length_steps_do_not_spin) {
    int calls = 0;
    Tween tw;
    tw.then([&] { ++calls; }).loops(0);
    for (int i = 0; i < 5; ++i) tw.advance(1.0 / 60);
    // Five advances may run the callback once or twice each, so a zero-length loop has to yield
    // within an advance.
    EXPECT_LE(calls, 10);
    EXPECT_GE(calls, 5);
}
