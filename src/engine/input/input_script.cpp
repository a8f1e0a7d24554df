/*
 * Turns a JSON array of timed records into input events and commands, and hands them out as time
 * passes. from_json() checks each record and skips a bad one with a warning, so one mistake does
 * not lose the rest of the script. The entries are then sorted by time, which take_due() relies on
 * as it moves a cursor through them.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/keys.h"

namespace engine {

namespace {

// Far beyond any real pointer or wheel, yet nowhere near float or int overflow.
constexpr float MAX_PIXELS = 1e6f;
constexpr float MAX_WHEEL_STEPS = 1e3f;

// Both components must pass on their own, with the limit included: (1e6, 0) is accepted for
// MAX_PIXELS.
bool finite_within(glm::vec2 v, float limit) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::abs(v.x) <= limit &&
           std::abs(v.y) <= limit;
}

}  // namespace

// Fails only when the file cannot be loaded or its top level is not an array; bad entries inside
// are just skipped. On success `error` is left untouched.
std::optional<InputScript> InputScript::load(const std::string& path, std::string* error) {
    std::string why;
    auto j = load_json_file(path, &why);
    if (!j) {
        if (error) *error = why;
        return std::nullopt;
    }
    if (!j->is_array()) {
        if (error) *error = "not a JSON array";
        return std::nullopt;
    }
    return from_json(*j);
}

InputScript InputScript::from_json(const json& array) {
    InputScript s;
    if (!array.is_array()) return s;
    for (size_t i = 0; i < array.size(); ++i) {
        const json& r = array[i];
        Entry e;
        // The default of -1 lets a record without a time fail the same check as a negative one.
        e.t = js::num(r, "t", -1);
        if (!r.is_object() || !std::isfinite(e.t) || e.t < 0) {
            log_warn("script", "entry %zu: no valid time, skipped", i);
            continue;
        }
        // The whole record is kept because a command's own parameters are not parsed here.
        e.record = r;
        // The first matching name decides, so a record with both "cmd" and "key" is a command and
        // its key is ignored.
        if (js::has(r, "cmd")) {
            e.is_command = true;
            e.cmd = js::str(r, "cmd");
        } else if (js::has(r, "key")) {
            std::string code = js::str(r, "key");
            if (!scancode_from_code(code)) {
                log_warn("script", "entry %zu: unknown key '%s', skipped", i, code.c_str());
                continue;
            }
            e.event.type = InputEvent::Type::key;
            e.event.code = code;
            e.event.keycode = default_keycode_for_code(code);
            // A record without "down" is a press; a release has to say false.
            e.event.down = js::boolean(r, "down", true);
        } else if (js::has(r, "mouse_move")) {
            const json& m = js::arr(r, "mouse_move");
            e.event.type = InputEvent::Type::mouse_motion;
            // A missing component counts as 0, so [5] moves 5 pixels in x only.
            e.event.motion = {float(m.size() > 0 ? js::as_num(m[0]) : 0),
                              float(m.size() > 1 ? js::as_num(m[1]) : 0)};
            if (!finite_within(e.event.motion, MAX_PIXELS)) {
                log_warn("script", "entry %zu: mouse_move out of range, skipped", i);
                continue;
            }
        } else if (js::has(r, "button")) {
            int b = mouse_button_from_name(js::str(r, "button"));
            if (!b) {
                log_warn("script", "entry %zu: unknown button, skipped", i);
                continue;
            }
            e.event.type = InputEvent::Type::mouse_button;
            e.event.button = b;
            e.event.down = js::boolean(r, "down", true);
        } else if (js::has(r, "wheel")) {
            e.event.type = InputEvent::Type::wheel;
            // A script wheel turns in y only; x stays 0.
            e.event.motion = {0.0f, js::numf(r, "wheel")};
            if (!finite_within(e.event.motion, MAX_WHEEL_STEPS)) {
                log_warn("script", "entry %zu: wheel out of range, skipped", i);
                continue;
            }
        } else if (js::has(r, "touch")) {
            // {"touch": id, "pos": [x, y], "phase": "down"|"move"|"up"}, window pixels.
            const json& id = js::get(r, "touch");
            const json& pos = js::arr(r, "pos");
            const std::string phase = js::str(r, "phase");
            // The types are checked before get<double>() is called, as that throws on a value that
            // is not a number. Further elements of "pos" are ignored.
            const bool numeric =
                id.is_number() && pos.size() >= 2 && pos[0].is_number() && pos[1].is_number();
            const double fid = numeric ? id.get<double>() : -1.0;
            glm::vec2 p = numeric
                              ? glm::vec2(float(pos[0].get<double>()), float(pos[1].get<double>()))
                              : glm::vec2(0.0f);
            // The id is bounded while still a double, because converting one too large for int is
            // undefined. The cast further down drops the fraction, so 2.7 becomes finger 2.
            if (!numeric || !std::isfinite(fid) || fid < 0 || fid > 1e6 ||
                !finite_within(p, MAX_PIXELS)) {
                log_warn("script", "entry %zu: touch needs a numeric id and position, skipped", i);
                continue;
            }
            e.event.type = InputEvent::Type::touch;
            if (phase == "down")
                e.event.phase = InputEvent::TouchPhase::down;
            else if (phase == "move")
                e.event.phase = InputEvent::TouchPhase::move;
            else if (phase == "up")
                e.event.phase = InputEvent::TouchPhase::up;
            else {
                log_warn("script", "entry %zu: touch phase '%s' is not down, move or up, skipped",
                         i, phase.c_str());
                continue;
            }
            e.event.finger = int(fid);
            // Derived from the phase, so a moving finger still counts as down.
            e.event.down = e.event.phase != InputEvent::TouchPhase::up;
            e.event.position = p;
        } else if (js::has(r, "text")) {
            e.event.type = InputEvent::Type::text;
            e.event.text = js::str(r, "text");
        } else {
            log_warn("script", "entry %zu: nothing to do, skipped", i);
            continue;
        }
        // Pointer events may say where the pointer is, in window pixels ("at": [x, y]); a
        // touch has its own position.
        const json& at = js::arr(r, "at");
        // A touch already took its position from "pos", so "at" is not used for it.
        if (e.event.type == InputEvent::Type::touch) {
            e.has_position = true;
        } else if (at.size() >= 2) {
            glm::vec2 pos{float(js::as_num(at[0])), float(js::as_num(at[1]))};
            // A bad "at" costs only the position: the entry itself is kept and still fires.
            if (finite_within(pos, MAX_PIXELS)) {
                e.event.position = pos;
                e.has_position = true;
            } else {
                log_warn("script", "entry %zu: \"at\" out of range, ignored", i);
            }
        }
        e.event.from_script = true;
        s._entries.push_back(std::move(e));
    }
    // Stable, so entries with equal times keep their file order: a press and a release both at 2.0
    // stay in that sequence.
    std::stable_sort(s._entries.begin(), s._entries.end(),
                     [](const Entry& a, const Entry& b) { return a.t < b.t; });
    return s;
}

// Each entry is handed out once, in time order, because _next only moves forward. A call with a
// large t returns everything up to it at once, and one with an earlier t than before returns
// nothing new.
std::vector<InputScript::Entry> InputScript::take_due(double t) {
    std::vector<Entry> out;
    // A tiny tolerance so that "t": 1.5 fires on the step that reaches 1.5 s.
    while (_next < _entries.size() && _entries[_next].t <= t + 1e-9)
        out.push_back(_entries[_next++]);
    return out;
}

}  // namespace engine
