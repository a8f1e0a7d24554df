// The prop's state as a plain record, and taking one from a peer or a save.
#include "game/props/item_hooks.h"
#include "game/props/prop.h"

namespace game {

PropState Prop::state_record() const {
    PropState r;
    r.hp = hp;
    r.cracked = cracked;
    r.broken = broken;
    r.charred = charred;
    r.burning = burning;
    r.state = state.is_object() ? state : engine::json::object();
    return r;
}

void Prop::apply_state(const PropState& rec) {
    if (removed) return;
    hp = rec.hp;
    // The item state first, so the looks below (a char, a TV's break) are the last word.
    const engine::json old = state;
    state = ItemHooks::clean_state(*_def, rec.state);
    ItemHooks::net_refresh(*this, old);
    if (rec.cracked && !cracked) _crack(false);
    if (!charred) burning = (rec.burning > 0.0 && _def->flammable) ? rec.burning : 0.0;
    if (rec.charred && !charred) _char(false);
    // Last: a break may take the prop out of the world.
    if (rec.broken && !broken) _break(std::nullopt, "", false);
}

}  // namespace game
