// The standing lamp: a light of the lamp pool that follows its bulb, switched with "alt", dark
// for good once the lamp leaves the world.
#include "engine/assets/model_node.h"
#include "game/core/game.h"
#include "game/core/mats.h"
#include "game/props/item_hooks.h"
#include "game/props/items/item_states.h"
#include "game/props/items/items_impl.h"
#include "game/world/lamp_pool.h"

namespace game::items {
namespace {

using engine::assets::ModelNode;

LampPool* pool_of(const Prop& p) {
    return p.env().game.get<LampPool>(Slot::lamps);
}

class Lamp final : public ItemBehaviour {
public:
    void init_state(const ItemDef&, engine::json& state) const override { state["on"] = false; }

    // The state is made even when the model has no bulb or the game has no pool, so the other
    // hooks test its two pointers separately.
    void on_spawn(Prop& p) const override {
        LampState& s = make_state<LampState>(p);
        ModelNode* bulb = p.mesh_by_mat("bulbOff");
        if (bulb) {
            bulb->set_meta("keepMat", true);
            s.bulb = bulb;
        }
        auto* pool = pool_of(p);
        if (!pool) return;
        LampOptions o;
        o.pos = p.pos();
        o.intensity = 7.0;
        o.range = 7.0;
        // The light starts from the stored state, so a lamp that spawns with "on" true is lit
        // without a switch.
        o.on = is_on(p);
        if (bulb) o.bulbs.push_back(bulb);
        o.on_mat = Mats::get_mat(p.env().mats, "bulbOn");
        o.off_mat = Mats::get_mat(p.env().mats, "bulbOff");
        s.lamp = pool->add_lamp(o, &p.env().rng);
    }

    void update(Prop& p, double) const override {
        LampState* s = state_of<LampState>(p);
        // The light's place is copied on each update. The bulb's global position takes in the
        // prop's rotation, so the light of a tipped lamp comes from where the bulb now lies.
        if (s && s->lamp) s->lamp->pos = s->bulb ? s->bulb->global_position() : p.pos();
    }

    std::vector<PromptEntry> get_prompt(Prop& p) const override {
        return {take_prompt(p),
                ItemHooks::P("R", ItemHooks::t(p, is_on(p) ? "prompt.turnOff" : "prompt.turnOn"))};
    }

    // The state is flipped before the pool is told, and it flips even without a pool. Kinds other
    // than "alt" return false and change nothing.
    bool interact(Prop& p, const std::string& kind) const override {
        if (kind != "alt") return false;
        bool now = !is_on(p);
        p.state["on"] = now;
        if (LampState* s = state_of<LampState>(p); s && s->lamp)
            if (auto* pool = pool_of(p)) pool->set_lamp(s->lamp, now);
        sound(p, "click", {{"pos", at(p.pos())}});
        return true;
    }

    bool is_owner_action(const Prop&, const std::string& kind) const override {
        return kind == "alt";
    }

    // The flags are set on the record itself, then refresh has the pool take them up. The record
    // is marked broken as well as off, which sets this apart from an ordinary switch through
    // set_lamp.
    void on_remove(Prop& p) const override {
        LampState* s = state_of<LampState>(p);
        if (!s || !s->lamp) return;
        s->lamp->on = false;
        s->lamp->broken = true;
        if (auto* pool = pool_of(p)) pool->refresh(s->lamp);
    }

    // The light is set to the state that has arrived, not toggled, so a repeated refresh with the
    // same value leaves it as it is. No click is played here.
    void net_refresh(Prop& p, const engine::json&) const override {
        if (LampState* s = state_of<LampState>(p); s && s->lamp)
            if (auto* pool = pool_of(p)) pool->set_lamp(s->lamp, is_on(p));
    }
};

}  // namespace

const ItemBehaviour& lamp_behaviour() {
    static const Lamp behaviour;
    return behaviour;
}

}  // namespace game::items
