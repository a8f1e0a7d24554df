#include "game/core/layout.h"

namespace game {

std::optional<std::string_view> L::room_at(float x, float y, float z) {
    // The height window: from just under the flat's floor to its ceiling slab.
    if (y < APT_Y - 0.6f || y > APT_Y + FLOOR_H) return std::nullopt;
    for (std::string_view key : ROOM_KEYS) {
        const Room* r = room(key);
        if (!r) continue;
        if (in_rect(x, z, r->rect) || (r->extra && in_rect(x, z, *r->extra))) return r->key;
    }
    return std::nullopt;
}

const Room* L::room(std::string_view key) {
    for (const Room& r : ROOMS)
        if (r.key == key) return &r;
    return nullptr;
}

bool L::in_apartment(float x, float y, float z) {
    auto r = room_at(x, y, z);
    return r && *r != "balcony";
}

bool L::in_building_a(float x, float y, float z) {
    // The front face less 0.05, so a player on the porch counts as outside; no lower bound.
    return x > BLD.x0 && x < BLD.x1 && z > BLD.z0 && z < BLD.z1 - 0.05f && y < BLD.height;
}

bool L::in_stairwell(float x, float z) {
    const Rect& a = STAIR.landing;
    const Rect& b = STAIR.well;
    bool landing = x > a.x0 && x < a.x1 && z > a.z0 - 0.3f && z < a.z1;
    bool well = x > b.x0 && x < b.x1 && z > b.z0 && z < b.z1;
    return landing || well;
}

}  // namespace game
