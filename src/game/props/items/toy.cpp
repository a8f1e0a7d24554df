// The squeaking toys: an impact harder than the toy's squeak speed squeaks.
#include "game/props/items/items_impl.h"

namespace game::items {
namespace {

class Toy final : public ItemBehaviour {
public:
    void on_impact(Prop& p, double dv) const override {
        const ItemDef& d = p.def();
        if (dv > d.squeak_speed) sound(p, "squeak", {{"pos", at(p.pos())}, {"gap", d.squeak_gap}});
    }

    std::vector<std::string> missing_data(const ItemDef& def) const override {
        if (!(def.squeak_speed > 0.0)) return {"a toy without 'squeakSpeed'"};
        return {};
    }
};

}  // namespace

const ItemBehaviour& toy_behaviour() {
    static const Toy behaviour;
    return behaviour;
}

}  // namespace game::items
