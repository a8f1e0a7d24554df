// The paint roller: its sleeve shows the colour it is loaded with.
#include "game/props/item_looks.h"
#include "game/props/items/items_impl.h"

namespace game::items {
namespace {

class Roller final : public ItemBehaviour {
public:
    void on_spawn(Prop& p) const override { ItemLooks::roller_color(p); }

    void net_refresh(Prop& p, const engine::json& old) const override {
        if (engine::js::get(p.state, "color") != engine::js::get(old, "color"))
            ItemLooks::roller_color(p);
    }

    std::vector<std::string> missing_data(const ItemDef& def) const override {
        if (def.tool != ItemTool::paint) return {"a roller that is no paint tool"};
        return {};
    }
};

}  // namespace

const ItemBehaviour& roller_behaviour() {
    static const Roller behaviour;
    return behaviour;
}

}  // namespace game::items
