/*
 * Adds the frame's watched presses to a set, so repeats before a step merge.
 */
#include "game/prologue/press_latch.h"

#include "game/core/inp.h"

namespace game {

void PressLatch::frame(const Inp& inp) {
    for (const char* k : KEYS)
        if (inp.was_pressed(k)) _pending.insert(k);
}

}  // namespace game
