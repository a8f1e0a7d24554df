#pragma once
#include "engine/io/json.h"

namespace game {

// What a prop's state is apart from where it stands: saved, sent to peers and dumped. The
// prop makes one (`Prop::state_record`) and takes one (`Prop::apply_state`).
struct PropState {
    double hp = 1.0;
    bool cracked = false;
    bool broken = false;
    bool charred = false;
    double burning = 0.0;                         // seconds burnt so far; 0: not burning
    engine::json state = engine::json::object();  // the item's own record

    // {"hp", "cracked", "broken", "charred", "burning", "state"}.
    engine::json to_json() const;
    // Never fails: a missing or wrongly typed key (a number that is not finite included)
    // takes its default with one warning naming the key; input that is no object gives the
    // defaults with one warning. Keys it does not know are ignored.
    static PropState from_json(const engine::json& j);

    bool operator==(const PropState&) const = default;
};

}  // namespace game
