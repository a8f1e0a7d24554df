// The fish: it stinks, about three puffs a second.
#include "engine/core/random.h"
#include "game/core/fx.h"
#include "game/props/items/items_impl.h"

namespace game::items {
namespace {

class Fish final : public ItemBehaviour {
public:
    static constexpr double PUFFS_PER_S = 3.0;

    void update(Prop& p, double step) const override {
        if (fx(p) && p.env().rng.uniform() < step * PUFFS_PER_S) fx(p)->stink(p.pos());
    }
};

}  // namespace

const ItemBehaviour& fish_behaviour() {
    static const Fish behaviour;
    return behaviour;
}

}  // namespace game::items
