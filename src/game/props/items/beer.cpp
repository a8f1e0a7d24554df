// The beer: named full or empty by the sips taken (its definition says how many it holds).
#include "game/core/game.h"
#include "game/props/item_hooks.h"
#include "game/props/items/items_impl.h"

namespace game::items {
namespace {

class Beer final : public ItemBehaviour {
public:
    std::optional<std::string> name(const Game& game, const ItemView& item) const override {
        const bool empty = engine::js::num(item.state, "sips", 0) >= item.def.sips;
        return game.t(empty ? "items.beerEmpty" : "items.beer");
    }

    std::vector<std::string> missing_data(const ItemDef& def) const override {
        if (!def.is_drink()) return {"a beer without 'sips'"};
        return {};
    }
};

}  // namespace

const ItemBehaviour& beer_behaviour() {
    static const Beer behaviour;
    return behaviour;
}

}  // namespace game::items
