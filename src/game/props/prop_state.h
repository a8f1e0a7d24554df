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

// The prop's flags as peers send them, one bit each. Sealed packages are not modelled, so
// that bit is never set.
struct PropFlags {
    static constexpr int HELD = 1, BURNING = 2, CHARRED = 4, CRACKED = 8, BROKEN = 16, SEALED = 32;
    static constexpr int ALL = 63;
    static int of(const PropState& s, bool held) {
        return (held ? HELD : 0) | (s.burning > 0.0 ? BURNING : 0) | (s.charred ? CHARRED : 0) |
               (s.cracked ? CRACKED : 0) | (s.broken ? BROKEN : 0);
    }
};

}  // namespace game
