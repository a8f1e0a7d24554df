#pragma once
#include <memory>
#include <string>

#include "engine/io/json.h"

namespace game {

// An item outside the world (a pocket slot): its item id and its state record. Held by
// shared reference, so the tools and the beer change the pocket's record in place.
struct ItemRecord {
    std::string def_id;                           // "defId"
    engine::json state = engine::json::object();  // the item's state, deep-copied with it

    engine::json to_json() const { return {{"defId", def_id}, {"state", state}}; }
    // Bad input gives a record with an empty id (which spawns nothing).
    static ItemRecord from_json(const engine::json& j);
};
using ItemRecordRef = std::shared_ptr<ItemRecord>;

inline ItemRecordRef make_item(const std::string& def_id,
                               engine::json state = engine::json::object()) {
    return std::make_shared<ItemRecord>(ItemRecord{def_id, std::move(state)});
}

}  // namespace game
