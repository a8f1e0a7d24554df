#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/signal.h"
#include "game/player/item_record.h"

namespace game {

class SoundSink;

// The player's four pockets, one of them active: a plain object made by the main scene
// before the player and registered as `inventory` of the hub. Records are shared: the tools
// and the beer change the active record in place. Every change notifies `changed` (the
// player refreshes its hand model from it, the HUD and the network listen too).
class Inventory : public engine::Object {
public:
    static constexpr int SLOTS = 4;

    explicit Inventory(SoundSink* sounds = nullptr) : _sounds(sounds) {}

    ItemRecordRef active_item() const { return slots[size_t(active)]; }
    // Into the active slot when empty, else the lowest empty one; false when all are taken
    // (or for a null record).
    bool add(ItemRecordRef item);
    ItemRecordRef remove(int i);  // none for an index outside 0..3
    ItemRecordRef remove_active() { return remove(active); }
    void swap(int a, int b);  // nothing when equal or out of range
    void select(int i);       // ignored outside 0..3 or when already active; clicks
    void cycle(int d);        // the wheel: +1 / -1, wrapping
    bool full() const;
    int count(const std::string& item_id) const;
    void clear();
    std::vector<ItemRecordRef> slot_list() const { return {slots.begin(), slots.end()}; }
    void notify_changed();  // tells the listeners; for writers of `slots`

    engine::json to_json() const;  // {"slots": [...|null], "active": n}

    std::array<ItemRecordRef, SLOTS> slots{};
    int active = 0;
    engine::Signal<> changed;

private:
    SoundSink* _sounds;
};

}  // namespace game
