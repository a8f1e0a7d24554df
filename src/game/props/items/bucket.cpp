// The bucket of water: its water shows while it is full, and a hard knock spills it into the
// room it stands in.
#include "engine/assets/model_node.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/layout.h"
#include "game/net/net.h"
#include "game/props/item_hooks.h"
#include "game/props/items/item_states.h"
#include "game/props/items/items_impl.h"

namespace game {
namespace items {
namespace {

namespace js = engine::js;

// A state without the key counts as full, so the water shows and can spill until false is stored.
bool is_full(const engine::json& state) {
    return js::boolean(state, "full", true);
}

// Does nothing when the prop has no bucket state, as when on_spawn found no water mesh. The mesh
// is hidden, not removed, so a later state can show it again.
void show_water(Prop& p) {
    if (WaterBucketState* s = state_of<WaterBucketState>(p); s && s->water)
        s->water->set_visible(is_full(p.state));
}

class WaterBucket final : public ItemBehaviour {
public:
    void init_state(const ItemDef&, engine::json& state) const override { state["full"] = true; }

    std::optional<std::string> name(const Game& game, const ItemView& item) const override {
        const bool ru = !game.i18n() || game.i18n()->lang() == "ru";
        const bool full = is_full(item.state);
        if (ru) return full ? "Ведро с водой" : "Пустое ведро";
        return full ? "Bucket of water" : "Empty bucket";
    }

    void on_spawn(Prop& p) const override {
        if (engine::assets::ModelNode* w = p.mesh_by_mat("water"))
            make_state<WaterBucketState>(p).water = w;
        show_water(p);
    }

    void on_impact(Prop& p, double dv) const override {
        // The knock must be strictly above the limit. Spilling stores false under "full", so
        // further knocks of the same fall pour nothing more.
        if (is_full(p.state) && dv > ItemHooks::BUCKET_SPILL_DV && !p.held) ItemHooks::spill(p);
    }

    // Only the mesh follows a state from the net. The pouring is not repeated here, since spill
    // broadcasts it separately.
    void net_refresh(Prop& p, const engine::json&) const override { show_water(p); }
};

}  // namespace

const ItemBehaviour& water_bucket_behaviour() {
    static const WaterBucket behaviour;
    return behaviour;
}

}  // namespace items

// The state is cleared first because show_water reads it. Outside any room, or without a
// RoomWater, the bucket still ends up empty, but no water is poured or broadcast.
void ItemHooks::spill(Prop& p) {
    p.state["full"] = false;
    items::show_water(p);
    glm::vec3 pos = p.pos();
    if (FX* fx = items::fx(p)) fx->splash(pos, 14);
    items::sound(p, "splash", {{"pos", items::at(pos)}});
    auto room = L::room_at(pos.x, pos.y + 0.2f, pos.z);
    auto* water = p.env().game.get<RoomWater>(Slot::water);
    if (!room || !water) return;
    std::string key(*room);
    water->pour(key, SPILL_WATER, pos);
    p.env().net.bcast_water(key, SPILL_WATER, pos);
}

}  // namespace game
