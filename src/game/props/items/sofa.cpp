// The sofa: blows and kicks tear it by stages instead of taking its health the usual way;
// torn through, it counts as broken but stays in the world.
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/var.h"
#include "game/props/item_hooks.h"
#include "game/props/item_looks.h"
#include "game/props/items/items_impl.h"

namespace game {
namespace items {
namespace {

namespace js = engine::js;

int tear_of(const engine::json& state) {
    return int(js::num(state, "tear", 0));
}

void tear(Prop& p, int stage, int stuffing) {
    p.state["tear"] = stage;
    ItemLooks::tear_mat(p, stage);
    sound(p, "rip", {{"pos", at(p.pos())}});
    if (fx(p)) fx(p)->stuffing(p.pos(), stuffing);
    if (stage < 3 || p.broken) return;
    Game& g = p.env().game;
    p.broken = true;
    g.stats.add("broken");
    g.emit_event("prop:broken", Var::ref(&p));
    g.toast(ItemHooks::t(p, "notify.sofaDestroyed"), "bad");
}

class Sofa final : public ItemBehaviour {
public:
    void drop_bad_keys(const ItemDef& def, engine::json& state) const override {
        drop_unless(def, state, "tear", js::get(state, "tear").is_number());
    }

    void on_spawn(Prop& p) const override {
        if (tear_of(p.state) >= 1) ItemLooks::tear_mat(p, tear_of(p.state));
    }

    // Impacts and fire never tear it; the difficulty does not scale the blows.
    std::optional<bool> on_damage(Prop& p, double amount, const std::string& kind) const override {
        if (kind == "impact" || kind == "fire") return false;
        p.hp -= amount;
        int stage = ItemHooks::tear_stage(p.hp);
        if (stage > tear_of(p.state)) tear(p, stage, 14);
        return false;
    }

    void net_refresh(Prop& p, const engine::json& old) const override {
        int now = tear_of(p.state);
        if (now <= tear_of(old)) return;
        ItemLooks::tear_mat(p, now);
        if (fx(p)) fx(p)->stuffing(p.pos(), 8);
    }
};

}  // namespace

const ItemBehaviour& sofa_behaviour() {
    static const Sofa behaviour;
    return behaviour;
}

}  // namespace items

int ItemHooks::tear_stage(double hp) {
    if (hp < 4.0) return 3;
    if (hp < 10.0) return 2;
    if (hp < 16.0) return 1;
    return 0;
}

}  // namespace game
