#include "game/prologue/press_latch.h"

#include <gtest/gtest.h>

namespace {

TEST(PressLatch, a_press_counts_once_in_the_first_step_after_its_frame) {
    game::PressLatch l;
    l.add("KeyL");  // a frame latched it
    l.step();       // the frame's first step sees it
    EXPECT_TRUE(l.pressed("KeyL"));
    l.step();  // a second step of the same frame does not
    EXPECT_FALSE(l.pressed("KeyL"));
    l.add("KeyZ");  // a frame that ran no step: the press waits for the next frame's step
    l.add("KeyZ");
    l.step();
    EXPECT_TRUE(l.pressed("KeyZ"));
    l.step();
    EXPECT_FALSE(l.pressed("KeyZ"));
}

}  // namespace
