/*
 * Looks paint colours up by linear search; `hex` relies on `index` and turns its -1 into white.
 */
#include "game/core/paint_colors.h"

namespace game {

std::string PaintColors::hex(const std::string& id) {
    int i = index(id);
    return i < 0 ? "#ffffff" : ALL[size_t(i)].hex;
}

int PaintColors::index(const std::string& id) {
    for (size_t i = 0; i < ALL.size(); ++i)
        if (id == ALL[i].id) return int(i);
    return -1;
}

}  // namespace game
