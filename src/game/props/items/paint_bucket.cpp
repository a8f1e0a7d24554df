// The paint buckets: a lid, band and label in their colour (one of the day's order, taken when
// the bucket is made), and "use" loads the roller in the active pocket.
#include "engine/render/nodes3d.h"
#include "game/core/game.h"
#include "game/core/var.h"
#include "game/player/inventory.h"
#include "game/props/item_hooks.h"
#include "game/props/item_looks.h"
#include "game/props/items/items_impl.h"

namespace game {
namespace items {
namespace {

namespace js = engine::js;

std::string color_text(const Prop& p, const std::string& color) {
    return ItemHooks::t(p, "colors." + color);
}

// Every check comes before the first change, so a refused dip leaves the roller and the bucket as
// they were. A prop already in the player's hands refuses it; when no player is found, that check
// is passed over.
bool dip(Prop& p) {
    ItemRecord* roller = active_paint_tool(p);
    PropPlayer* pl = p.env().find_player();
    if (!roller || (pl && pl->held())) return false;
    const std::string color = js::str(p.state, "color");
    // The two keys below need an object to go into; a state of another kind is replaced, and what
    // it held is lost.
    if (!roller->state.is_object()) roller->state = engine::json::object();
    roller->state["color"] = color;
    // A dip replaces the load instead of adding to it: a roller with 0.3 of one colour leaves with
    // 1.0 of the bucket's. The bucket's own state is not reduced.
    roller->state["amount"] = 1.0;
    // The hand model shows the loaded sleeve: the pockets' change notice refreshes it.
    if (auto* inv = p.env().game.get<Inventory>(Slot::inventory)) inv->notify_changed();
    sound(p, "splash", {{"pos", at(p.pos())}, {"vol", 0.4}});
    p.env().game.toast(ItemHooks::t(p, "notify.rollerLoaded", {{"color", color_text(p, color)}}));
    p.env().game.emit_event("paint:dip", Var(color));
    return true;
}

class PaintBucket final : public ItemBehaviour {
public:
    void drop_bad_keys(const ItemDef& def, engine::json& state) const override {
        drop_unless(def, state, "color", js::get(state, "color").is_string());
    }

    std::optional<std::string> name(const Game& game, const ItemView& item) const override {
        return game.t("items.bucket",
                      {{"color", game.t("colors." + js::str(item.state, "color"))}});
    }

    void on_spawn(Prop& p) const override { ItemLooks::bucket_label(p); }

    // The active pocket decides the prompt: a paint tool there gives the dip line in place of the
    // take line.
    std::vector<PromptEntry> get_prompt(Prop& p) const override {
        if (active_paint_tool(p))
            return {ItemHooks::P(
                "E", ItemHooks::t(p, "prompt.dip",
                                  {{"color", color_text(p, js::str(p.state, "color"))}}))};
        return {take_prompt(p)};
    }

    // A refused dip returns false, so "use" then counts as not handled by the family.
    bool interact(Prop& p, const std::string& kind) const override {
        return kind == "use" && dip(p);
    }

    std::vector<std::string> missing_data(const ItemDef& def) const override {
        if (def.paint_color == BucketColor::none) return {"a paint bucket without 'paintColor'"};
        return {};
    }
};

}  // namespace

const ItemBehaviour& paint_bucket_behaviour() {
    static const PaintBucket behaviour;
    return behaviour;
}

}  // namespace items

// An unchanged colour returns early and keeps the present label. Otherwise the state is written
// first, and the old Label3D children are queued for removal before bucket_label runs, so that a
// label made by that call is not removed with them. The loop counts down: with two children it
// visits 1, then 0, and with none its body never runs.
void ItemHooks::recolor_bucket(Prop& p, const std::string& color) {
    if (engine::js::str(p.state, "color") == color) return;
    p.state["color"] = color;
    if (p.group)
        for (size_t i = p.group->child_count(); i-- > 0;)
            if (auto* label = dynamic_cast<engine::render::Label3D*>(p.group->child(i)))
                label->queue_free();
    ItemLooks::bucket_label(p);
}

}  // namespace game
