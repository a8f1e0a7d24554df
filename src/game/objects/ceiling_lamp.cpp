/*
 * Keeps a lamp's bulb in step in three places: the bulb_in flag, the broken flag of its lamp
 * record, and the visibility of the bulb nodes. _set_bulb changes all three together, and
 * interact, on_hit and apply_state go through it. Sounds, toasts and shards stay in interact and
 * on_hit, so apply_state brings none of them itself. _init_fixture has to run first, since
 * _set_bulb, on_hit and state_json dereference lamp without a check.
 */
#include "game/objects/ceiling_lamp.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/node3d.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/props/prop.h"
#include "game/systems/shard_system.h"

namespace game {

namespace js = engine::js;

void CeilingLamp::_init_fixture() {
    _hit = N("hit");
    _bulbs = NL("bulbs");
    if (!_hit) log_warn("fixtures", "%s: the ceiling lamp has no hit node", id.c_str());
    int index = int(js::integer(js::obj(d, "lamp"), "lamp", -1));
    auto* pool = _env.game ? _env.game->get<LampPool>(Slot::lamps) : nullptr;
    // Without a game or a pool the lamp gets a record of its own, so later code can write to it
    // without a null test.
    lamp = pool ? pool->get_lamp(index) : std::make_shared<LampRecord>();
    if (lamp->empty())
        log_warn("fixtures", "%s: no lamp %d in the pool; it lights nothing", id.c_str(), index);
}

bool CeilingLamp::_active_is_bulb() const {
    auto* inv = _env.game ? _env.game->get<Inventory>(Slot::inventory) : nullptr;
    ItemRecordRef item = inv ? inv->active_item() : nullptr;
    return item && item->def_id == BULB_ITEM;
}

std::vector<PromptEntry> CeilingLamp::get_prompt() {
    if (bulb_in) return {P("E", t("prompt.unscrew"))};
    if (_active_is_bulb()) return {P("E", t("prompt.screw"))};
    return {P("", t("prompt.noBulb"))};
}

void CeilingLamp::_set_bulb(bool in) {
    bulb_in = in;
    lamp->broken = !in;
    // The broken flag is written before the refresh, so the pool is handed a record that already
    // holds the new state.
    if (auto* pool = _env.game ? _env.game->get<LampPool>(Slot::lamps) : nullptr)
        pool->refresh(lamp);
    for (engine::Node* b : _bulbs)
        if (auto* n = dynamic_cast<engine::Node3D*>(b)) n->set_visible(in);
}

bool CeilingLamp::interact(const std::string& kind) {
    if (kind != "use") return false;
    Game* g = _env.game;
    if (bulb_in) {
        _set_bulb(false);
        auto* inv = g ? g->get<Inventory>(Slot::inventory) : nullptr;
        // With no inventory the test short-circuits, so the bulb drops just as it does when add
        // refuses it.
        if (!inv || !inv->add(make_item(BULB_ITEM))) {
            // No room in the pockets: the bulb drops under the lamp.
            if (_env.props) {
                ExplicitSpawn spawn(_env.props->net);
                Prop::spawn(*_env.props, BULB_ITEM, _at() + glm::vec3(0.0f, -0.3f, 0.0f));
            }
        }
        snd("squeak", {{"pos", U::to_json(_at())}});
        if (g) g->toast(t("notify.bulbOut"));
        return true;
    }
    if (_active_is_bulb()) {
        // g and the inventory need no test here: _active_is_bulb returns true only after finding
        // both.
        g->get<Inventory>(Slot::inventory)->remove_active();
        _set_bulb(true);
        snd("click", {{"pos", U::to_json(_at())}});
        if (auto* p = g->get<Player>(Slot::player)) p->refresh_viewmodel();
        return true;
    }
    return false;
}

void CeilingLamp::on_hit(double /*damage*/, const glm::vec3& /*dir*/, const glm::vec3& /*point*/,
                         const std::string& /*kind*/) {
    if (!bulb_in) return;
    if (!hit_once) {
        hit_once = true;
        // Raises the flicker but never lowers it: 0.3 becomes 0.8, while 0.9 stays 0.9.
        lamp->flicker = std::max(lamp->flicker, double(HIT_FLICKER));
        snd("impact", {{"pos", U::to_json(_at())}, {"material", "metal"}, {"strength", 2}});
        return;
    }
    // The flicker and the first hit stay: a new bulb breaks at its first hit.
    _set_bulb(false);
    Game* g = _env.game;
    if (g) {
        if (auto* shards = g->get<ShardSystem>(Slot::shards)) {
            ShardSpec s;
            s.center = _at();
            s.size = glm::vec3(0.1f);
            s.n = 5;
            s.glass = true;
            s.burst = 1.5f;
            shards->spawn(s, ShardExtra{0.5f, 800.0f});
        }
        if (FX* fx = g->get<FX>(Slot::fx)) fx->sparks(_at(), 16);
    }
    snd("bulbPop", {{"pos", U::to_json(_at())}});
    if (g) {
        g->stats.add("broken");
        g->emit_event("fixture:broken", Var(engine::json{{"kind", "lamp"}, {"id", id}}));
    }
}

void CeilingLamp::apply_state(bool bulb) {
    // A repeated state is ignored, so the pool is refreshed only on a real change.
    if (bulb != bulb_in) _set_bulb(bulb);
}

engine::json CeilingLamp::state_json() const {
    return {{"bulb", bulb_in}, {"on", lamp->on}, {"lit", lamp->lit()}, {"lamp", lamp->index}};
}

}  // namespace game
