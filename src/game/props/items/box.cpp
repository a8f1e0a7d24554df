// The labelled moving boxes: named by the room they belong in (and their books), and a box
// with fragile contents has them broken by a hard knock while it is not carried.
#include "game/core/game.h"
#include "game/props/item_hooks.h"
#include "game/props/item_looks.h"
#include "game/props/items/items_impl.h"

namespace game::items {
namespace {

class Box final : public ItemBehaviour {
public:
    void init_state(const ItemDef&, engine::json& state) const override {
        state["damaged"] = false;
    }

    std::optional<std::string> name(const Game& game, const ItemView& item) const override {
        std::string label = ItemLooks::upper(game.t("rooms." + item.def.target));
        std::string name = game.t("items.box", {{"label", label}});
        if (item.def.books) name += " (" + game.t("items.books") + ")";
        return name;
    }

    void on_impact(Prop& p, double dv) const override {
        if (!p.def().fragile_contents) return;
        if (dv <= ItemHooks::BOX_DAMAGE_DV || p.held ||
            engine::js::boolean(p.state, "damaged", false))
            return;
        p.state["damaged"] = true;
        sound(p, "ceramic", {{"pos", at(p.pos())}});
        Game& g = p.env().game;
        g.toast(ItemHooks::t(p, "notify.boxDamaged"), "bad");
        g.stats.add("broken");
    }

    std::vector<std::string> missing_data(const ItemDef& def) const override {
        if (def.target.empty()) return {"a box without its 'target' room"};
        return {};
    }
};

}  // namespace

const ItemBehaviour& box_behaviour() {
    static const Box behaviour;
    return behaviour;
}

}  // namespace game::items
