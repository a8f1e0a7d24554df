/*
 * Holds shared item records in a fixed row of pockets and converts them to and from JSON. The
 * mutating methods finish their edit of `slots` or `active` before `changed` is emitted, so a
 * listener that reads the inventory back sees the final state.
 */
#include "game/player/inventory.h"

#include "game/core/sinks.h"

namespace game {

ItemRecord ItemRecord::from_json(const engine::json& j) {
    ItemRecord r;
    r.def_id = engine::js::str(j, "defId");
    const engine::json& st = engine::js::obj(j, "state");
    // A missing or malformed state leaves the empty object from the default initializer.
    if (st.is_object()) r.state = st;
    return r;
}

bool Inventory::add(ItemRecordRef item) {
    if (!item) return false;
    int slot = -1;
    // With slot 2 active but taken and slots 0 and 3 empty, the item goes to slot 0.
    if (!slots[size_t(active)]) {
        slot = active;
    } else {
        for (int i = 0; i < SLOTS && slot < 0; ++i)
            if (!slots[size_t(i)]) slot = i;
    }
    if (slot < 0) return false;
    slots[size_t(slot)] = std::move(item);
    notify_changed();
    return true;
}

ItemRecordRef Inventory::remove(int i) {
    if (i < 0 || i >= SLOTS) return nullptr;
    ItemRecordRef out = std::move(slots[size_t(i)]);
    slots[size_t(i)] = nullptr;
    // Listeners are told even when the slot was already empty.
    notify_changed();
    return out;
}

void Inventory::swap(int a, int b) {
    if (a == b || a < 0 || b < 0 || a >= SLOTS || b >= SLOTS) return;
    std::swap(slots[size_t(a)], slots[size_t(b)]);
    notify_changed();
}

void Inventory::select(int i) {
    if (i < 0 || i >= SLOTS || i == active) return;
    active = i;
    notify_changed();
    if (_sounds) _sounds->play("uiClick");
}

void Inventory::cycle(int d) {
    // Adding SLOTS keeps a negative remainder in range: from slot 0 with d = -1, (-1 + 4) % 4 = 3.
    select(((active + d) % SLOTS + SLOTS) % SLOTS);
}

bool Inventory::full() const {
    for (const auto& s : slots)
        if (!s) return false;
    return true;
}

int Inventory::count(const std::string& item_id) const {
    int n = 0;
    for (const auto& s : slots)
        if (s && s->def_id == item_id) ++n;
    return n;
}

void Inventory::clear() {
    for (auto& s : slots) s = nullptr;
    active = 0;
    notify_changed();
}

void Inventory::notify_changed() {
    changed.emit();
}

engine::json Inventory::to_json() const {
    engine::json list = engine::json::array();
    // An empty pocket is written as null so that the others keep their index.
    for (const auto& s : slots) list.push_back(s ? s->to_json() : engine::json());
    return {{"slots", list}, {"active", active}};
}

}  // namespace game
