#pragma once
// The player state as it travels: quantised to what another peer can see, in a few bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "game/player/player_state.h"

namespace game::mp {

// Positions in millimetres (varints, so a yard costs two or three bytes a coordinate), the
// yaw and pitch in 16 bits, speeds in centimetres a second, the timers in hundredths of a
// second and the fatigue in 8 bits. The health is not carried.
std::vector<uint8_t> pack_player(const PlayerState& s);
// False, and `out` untouched, for data that is short, long or out of range.
bool unpack_player(std::span<const uint8_t> data, PlayerState& out);
// Whether a peer would see the change from `a` to `b` (beyond the quantisation).
bool player_differs(const PlayerState& a, const PlayerState& b);

}  // namespace game::mp
