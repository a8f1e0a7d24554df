#include <string_view>

#include "game/props/items/items_impl.h"

namespace game {

// The families by the key a definition names in "behaviour". Each is one constant object
// made on first use; none holds state of its own.
const ItemBehaviour* find_behaviour(std::string_view family) {
    struct Entry {
        std::string_view key;
        const ItemBehaviour& (*get)();
    };
    static constexpr Entry FAMILIES[] = {
        {"lamp", &items::lamp_behaviour},     {"radio", &items::radio_behaviour},
        {"tv", &items::tv_behaviour},         {"paint_bucket", &items::paint_bucket_behaviour},
        {"roller", &items::roller_behaviour}, {"bucket", &items::water_bucket_behaviour},
        {"beer", &items::beer_behaviour},     {"box", &items::box_behaviour},
        {"toy", &items::toy_behaviour},       {"sofa", &items::sofa_behaviour},
        {"carpet", &items::carpet_behaviour}, {"fish", &items::fish_behaviour},
    };
    for (const Entry& e : FAMILIES)
        if (e.key == family) return &e.get();
    return nullptr;
}

}  // namespace game
