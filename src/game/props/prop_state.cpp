/*
 * Turns a prop's state into a JSON object and back. Reading starts from a default record and
 * overwrites a field only when its key holds a usable value, so one bad key costs that field
 * alone.
 */
#include "game/props/prop_state.h"

#include <cmath>

#include "engine/core/log.h"

namespace game {

using engine::json;
namespace js = engine::js;

// Writes the same six keys that from_json reads. A field added on one side only would come back as
// its default.
json PropState::to_json() const {
    return {{"hp", hp},           {"cracked", cracked}, {"broken", broken},
            {"charred", charred}, {"burning", burning}, {"state", state}};
}

PropState PropState::from_json(const json& j) {
    PropState s;
    if (!j.is_object()) {
        log_warn("props", "a prop state that is no record; using the defaults");
        return s;
    }
    auto bad = [](const char* key) {
        log_warn("props", "prop state: '%s' missing or of the wrong type; using its default", key);
    };
    // On a bad value `out` is left untouched and so keeps the default it was built with.
    auto number = [&](const char* key, double& out) {
        const json& v = js::get(j, key);
        if (v.is_number() && std::isfinite(js::as_num(v)))
            out = js::as_num(v);
        else
            bad(key);
    };
    auto flag = [&](const char* key, bool& out) {
        const json& v = js::get(j, key);
        if (v.is_boolean())
            out = js::as_bool(v);
        else
            bad(key);
    };
    number("hp", s.hp);
    flag("cracked", s.cracked);
    flag("broken", s.broken);
    flag("charred", s.charred);
    number("burning", s.burning);
    if (const json& v = js::get(j, "state"); v.is_object())
        s.state = v;
    else
        bad("state");
    return s;
}

}  // namespace game
