/*
 * Runs a lift as a state machine stepped by `update`, with button presses arriving through
 * `request` and, on a network client, the host's list through `apply_net_state`. A request joins
 * `queue`; once the open wait is over the doors close, the oldest entry becomes `target`, and the
 * cabin travels until `_arrive` opens the doors again. `floor_n`, `y`, `door` and `state` are the
 * shared truth, and `_sync` turns them into poses for nodes, bodies and the lamp. Code that
 * changes them must therefore be followed by `_sync`, as both `update` and `apply_net_state` do at
 * their end.
 */
#include "game/objects/elevator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/scene/node3d.h"
#include "game/audio/sound_handle.h"
#include "game/core/u.h"
#include "game/objects/fixture_reach_impl.h"
#include "game/objects/fixtures.h"
#include "game/world/lamp_pool.h"
#include "game/world/world_body.h"
#include "game/world/world_loader.h"

namespace game {

namespace js = engine::js;

namespace {

const glm::quat NO_TURN(1.0f, 0.0f, 0.0f, 0.0f);

// Read in both directions, by `to_string` and by `lift_state_of`, so a new state needs a row here
// or `to_string` runs into its assertion.
constexpr std::pair<LiftState, const char*> LIFT_STATES[] = {{LiftState::idle, "idle"},
                                                             {LiftState::open, "open"},
                                                             {LiftState::closing, "closing"},
                                                             {LiftState::moving, "moving"},
                                                             {LiftState::opening, "opening"}};

std::optional<LiftState> lift_state_of(std::string_view name) {
    for (const auto& [state, text] : LIFT_STATES)
        if (name == text) return state;
    return std::nullopt;
}

// Zero is a result of its own: `_step_moving` takes it to mean that the cabin is already at its
// goal height.
float sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

}  // namespace

const char* to_string(LiftState state) {
    for (const auto& [s, text] : LIFT_STATES)
        if (s == state) return text;
    ENGINE_ASSERT(false, "fixtures", "no lift state %d", int(state));
    return "open";
}

LiftState from_string(std::string_view name, LiftState fallback, std::string_view culprit) {
    if (std::optional<LiftState> s = lift_state_of(name)) return *s;
    log_warn("fixtures", "%.*s: unknown state \"%.*s\", %s instead", int(culprit.size()),
             culprit.data(), int(name.size()), name.data(), to_string(fallback));
    return fallback;
}

bool is_lift_state(std::string_view name) {
    return lift_state_of(name).has_value();
}

void Elevator::_init_fixture() {
    reach::check_keys(id, "Elevator", d,
                      {"y", "floor", "target", "state", "door", "timer", "cabin", "cabinDoor",
                       "lamp", "body", "doorBody", "landing"});
    // The floor is read first because the defaults of `y` and `target` derive from it: a record
    // with just floor 4 gives a cabin at `floor_y(4)` with target 4.
    floor_n = std::clamp(int(js::integer(d, "floor", 1)), 1, FLOORS);
    y = js::numf(d, "y", L::floor_y(floor_n));
    target = std::clamp(int(js::integer(d, "target", floor_n)), 1, FLOORS);
    state = from_string(js::str(d, "state", "open"), LiftState::open, id + " (Elevator)");
    door = std::clamp(js::numf(d, "door", 1.0f), 0.0f, 1.0f);
    timer = js::numf(d, "timer", OPEN_WAIT);

    _cabin = dynamic_cast<engine::Node3D*>(N("cabin"));
    _cabin_door = dynamic_cast<engine::Node3D*>(N("cabinDoor"));
    // Taken before the first `_sync` slides the door, so the node must still stand in its shut
    // position here; later poses are offsets from this x.
    if (_cabin_door) _door_closed_x = _cabin_door->position().x;
    if (_env.world) {
        _body = engine::WeakRef<WorldBody>(_env.world->body(js::get(d, "body")));
        _door_body = engine::WeakRef<WorldBody>(_env.world->body(js::get(d, "doorBody")));
    }
    if (_env.game)
        if (auto* lamps = _env.game->get<LampPool>(Slot::lamps))
            _lamp = lamps->get_lamp(int(js::integer(js::obj(d, "lamp"), "lamp", -1)));
    for (const engine::json& l : js::arr(d, "landing")) {
        if (!l.is_object()) {
            // Kept as a door that moves nothing, so that later entries keep their floors.
            log_warn("fixtures", "%s (Elevator): landing %zu is no record", id.c_str(),
                     _landing.size() + 1);
            _landing.emplace_back();
            continue;
        }
        Landing land;
        land.mesh = _env.loader
                        ? dynamic_cast<engine::Node3D*>(_env.loader->node(js::get(l, "mesh")))
                        : nullptr;
        if (_env.world)
            land.body = engine::WeakRef<WorldBody>(_env.world->body(js::get(l, "body")));
        land.closed = {js::numf(l, "x"), js::numf(l, "y"), js::numf(l, "z")};
        _landing.push_back(land);
    }
    // With no remembered pose, the `_sync` that follows poses every node, even if the values
    // happen to equal an earlier pose.
    _synced.reset();
    _sync();
}

void Elevator::bind_buttons(Game& game, const std::vector<std::string>& call_ids,
                            const std::vector<std::string>& cabin_ids) {
    auto bind = [&](const std::vector<std::string>& ids, bool cabin) {
        for (size_t i = 0; i < ids.size(); ++i) {
            auto* button = dynamic_cast<FxButton*>(game.fixture(ids[i]));
            // A skipped id still uses up its place: if the second id has no button, the third is
            // still bound to floor 3.
            if (!button) continue;
            const int n = int(i) + 1;
            if (cabin)
                button->prompt = [this, n] { return t("prompt.floorButton", {{"n", n}}); };
            else
                button->prompt = [this] { return t("prompt.callElevator"); };
            // The callbacks hold a bare pointer to this lift, so it must live as long as the
            // buttons can be pressed; `n` is copied because it ends with the loop pass.
            button->on_press = [this, n, cabin] { request(n, cabin); };
        }
    };
    bind(call_ids, false);
    bind(cabin_ids, true);
}

void Elevator::request(int n, bool from_cabin) {
    if (n < 1 || n > FLOORS) return;
    engine::json opts = {{"vol", 0.8}};
    if (from_cabin)
        opts["pos"] = U::to_json(_cabin_pos());
    else if (Player* p = reach::player(_env))
        opts["pos"] = U::to_json(p->pos);
    // Played ahead of the client check, so a client hears its own press at once although the
    // request goes no further here.
    snd("elev/button", opts);
    // A client's press reaches the host, which runs the machine.
    if (reach::is_client(_env)) return;

    // A press for the floor where the cabin stands reopens closing doors. With the doors fully
    // open it passes through `opening` for one step, which restarts the full 3.5 s wait.
    if (n == floor_n && state != LiftState::moving) {
        if (state != LiftState::opening && door < 0.99f) _at_cabin("elev/doors", {{"vol", 0.8}});
        state = LiftState::opening;
        return;
    }
    // The current target and floors already waiting are not queued twice. During a trip `floor_n`
    // is still the floor left behind, so a call back to it is queued like others.
    if (n != target && std::find(queue.begin(), queue.end(), n) == queue.end()) queue.push_back(n);
    // Shortens the wait and never lengthens it: 3.5 s left becomes 0.4, while 0.1 s left stays
    // 0.1.
    if (state == LiftState::open || state == LiftState::idle) timer = std::min(timer, HURRY_WAIT);
    if (from_cabin && n == 5 && reach::chance(_env, 0.5) && _env.game)
        _env.game->say(t("jokes.button5"));
}

void Elevator::update(double dt) {
    const float prev = y;
    const float step = float(dt);
    if (state == LiftState::open) {
        timer = std::max(0.0f, timer - step);
        // With an empty queue the timer rests at zero and the doors stay open, so the next request
        // for another floor closes them on the following step.
        if (timer <= 0.0f && !queue.empty() && !reach::is_client(_env)) {
            state = LiftState::closing;
            _at_cabin("elev/doors", {{"vol", 0.8}});
        }
    } else if (state == LiftState::closing) {
        door = std::max(0.0f, door - SPEED * step);
        if (door <= 0.0f && !reach::is_client(_env)) {
            // Possible when the data starts the lift in `closing`, since the queue itself is not
            // read from the record.
            if (queue.empty()) {
                state = LiftState::opening;  // nothing to serve after all
            } else {
                target = queue.front();
                queue.erase(queue.begin());
                state = LiftState::moving;
                _at_cabin("elevCreak");
                _start_hum();
                stuck_at.reset();
                // Trips of one floor are ruled out before the random draw. A trip from floor 1 to
                // 3 that is chosen stops halfway between the heights of those two floors.
                if (std::abs(target - floor_n) > 1 && reach::chance(_env, stuck_chance))
                    stuck_at = (L::floor_y(floor_n) + L::floor_y(target)) / 2.0f;
            }
        }
    } else if (state == LiftState::moving) {
        _step_moving(dt);
    } else if (state == LiftState::opening) {
        door = std::min(1.0f, door + SPEED * step);
        if (door >= 1.0f) {
            state = LiftState::open;
            timer = OPEN_WAIT;
        }
    }
    // Measured across this step alone, so a height corrected by `apply_net_state` between steps
    // does not count as a rise that would carry the player.
    _delta = y - prev;
    if (_hum) _hum->set_pos(_cabin_pos());
    _sync();
}

void Elevator::_step_moving(double dt) {
    if (stuck > 0.0f) {
        stuck = std::max(0.0f, stuck - float(dt));
        if (_lamp) _lamp->flicker = 1.0;
        if (stuck <= 0.0f) {
            if (_lamp) _lamp->flicker = 0.0;
            _at_cabin("impact", {{"material", "metal"}, {"strength", 6}});
        }
        // The state remains `moving` with `y` unchanged, so the step's rise is zero and the hum
        // goes on until the stop is over.
        return;
    }
    const float goal = L::floor_y(target);
    const float dir = sign(goal - y);
    y += dir * SPEED * float(dt);
    // The sign flips, or becomes zero, once the cabin reaches or passes the stop. Going up to a
    // stop at 6.0, y = 5.99 still gives 1 and 6.01 gives -1. Clearing `stuck_at` keeps it to one
    // stop per trip.
    if (stuck_at && sign(*stuck_at - y) != dir) {
        stuck_at.reset();
        stuck = STUCK_TIME;
        if (_lamp) _lamp->flicker = 1.0;
        _at_cabin("impact", {{"material", "metal"}, {"strength", 8}});
        if (_player_inside()) {
            if (_env.game) _env.game->say(t("jokes.elevatorStuck"));
            if (Player* p = reach::player(_env)) p->shake(0.4f);
        }
    }
    if ((dir > 0 && y >= goal) || (dir < 0 && y <= goal) || dir == 0) _arrive();
}

void Elevator::_arrive() {
    // Removes the overshoot of the last step, up to 1.4 * dt, or about 2.3 cm at dt = 1/60.
    y = L::floor_y(target);
    floor_n = target;
    state = LiftState::opening;
    _stop_hum();
    _at_cabin("elevCreak", {{"stop", true}});
    if (_env.game) {
        // The position is fixed now, so the delayed door sound comes from this floor wherever the
        // cabin is by then.
        const engine::json at = U::to_json(_cabin_pos());
        _env.game->after(this, 0.6, [this, at] { snd("elev/doors", {{"vol", 0.8}, {"pos", at}}); });
    }
    _at_cabin("elevatorDing");
}

bool Elevator::contains(const glm::vec3& p) const {
    const auto& e = L::ELEV;
    // The bounds are relative to the cabin floor: at y = 3 a point counts between 2.7 and 5.3. The
    // extra 0.05 extends the area past the door side.
    return p.x > e.x0 && p.x < e.x1 && p.z > e.z0 && p.z < e.z1 + 0.05f && p.y > y - 0.3f &&
           p.y < y + 2.3f;
}

engine::json Elevator::net_state() const {
    // `apply_net_state` reads these by index, so the order must change in both places together.
    return engine::json::array({y, to_string(state), door, floor_n, target, queue, stuck, timer});
}

void Elevator::apply_net_state(const engine::json& s) {
    if (!s.is_array() || s.size() < 8 || !s[0].is_number() || !s[1].is_string()) return;
    const float ny = s[0].get<float>();
    const std::string name = s[1].get<std::string>();
    if (!is_lift_state(name) || !std::isfinite(ny)) return;
    const LiftState nstate = from_string(name, state, id);
    // A gap of up to 8 cm, about 57 ms of travel, is left alone within the same state so that the
    // client's own motion stays smooth; a change of state takes the host's height exactly.
    if (std::abs(ny - y) > 0.08f || nstate != state) y = ny;
    if (nstate != state) {
        if (nstate == LiftState::closing ||
            (nstate == LiftState::opening && state != LiftState::moving))
            _at_cabin("elev/doors", {{"vol", 0.8}});
        if (nstate == LiftState::moving && !_humming) _start_hum();
        // If the client has already arrived by itself, `_arrive` has cleared `_humming`, and the
        // ding is not played a second time.
        if (nstate != LiftState::moving && _humming) {
            _stop_hum();
            _at_cabin("elevatorDing");
        }
        state = nstate;
    }
    const float ndoor = float(js::as_num(s[2], door));
    if (std::abs(ndoor - door) > 0.15f) door = std::clamp(ndoor, 0.0f, 1.0f);
    floor_n = std::clamp(int(js::as_num(s[3], floor_n)), 1, FLOORS);
    target = std::clamp(int(js::as_num(s[4], target)), 1, FLOORS);
    queue.clear();
    if (s[5].is_array())
        for (const engine::json& q : s[5])
            if (q.is_number_integer() && q.get<int>() >= 1 && q.get<int>() <= FLOORS)
                queue.push_back(q.get<int>());
    stuck = std::max(0.0f, float(js::as_num(s[6], 0.0)));
    // Tests the state just taken over; for the others the timer is set when `opening` ends.
    if (state == LiftState::open) timer = float(js::as_num(s[7], timer));
    _sync();
}

engine::json Elevator::state_json() const {
    return {{"floor", floor_n},
            {"y", y},
            {"state", to_string(state)},
            {"door", door},
            {"doors_open", door > 0.99f},
            {"target", target},
            {"queue", queue},
            {"stuck", stuck}};
}

void Elevator::_sync() {
    // The cabin and its doors stand still most of the day, and their nodes are posed only
    // when something moved. The bodies get their pose every step all the same: a kinematic
    // target costs little, and leaving it out would change the order in which the physics
    // meets its contacts, and so where the props about the house come to rest.
    const SyncedPose now{y, door, floor_n, state == LiftState::moving};
    const bool moved = !_synced || *_synced != now;
    _synced = now;
    const glm::vec3 at = _cabin_pos();
    if (_cabin && moved) _cabin->set_global_position(at);
    if (WorldBody* b = _body.get()) b->set_pose(at, NO_TURN);
    if (_cabin_door && moved) {
        glm::vec3 p = _cabin_door->position();
        // The door slides towards negative x: half open, it is 0.5 * 0.882 = 0.441 m from its shut
        // place.
        p.x = _door_closed_x - door * DOOR_SLIDE;
        _cabin_door->set_position(p);
    }
    if (WorldBody* b = _door_body.get())
        b->set_pose({CX - door * DOOR_SLIDE, y, CZ + ID / 2 - 0.05f}, NO_TURN);
    if (_lamp && moved) _lamp->pos = at + glm::vec3(0.0f, 2.1f, 0.0f);
    for (size_t i = 0; i < _landing.size(); ++i) {
        const Landing& l = _landing[i];
        // Index 0 is floor 1. The other landings stay shut, and so does the one at `floor_n`
        // during a trip, because `floor_n` changes on arrival.
        const bool here = int(i) + 1 == floor_n && state != LiftState::moving;
        const float x = l.closed.x - (here ? door : 0.0f) * DOOR_SLIDE;
        if (l.mesh && moved) {
            glm::vec3 p = l.mesh->global_position();
            p.x = x;
            l.mesh->set_global_position(p);
        }
        if (WorldBody* b = l.body.get()) b->set_pose({x, l.closed.y, l.closed.z}, NO_TURN);
    }
}

void Elevator::_start_hum() {
    if (_humming) return;
    // Kept apart from `_hum`, which may be null: repeated calls then still count as one running
    // motor.
    _humming = true;
    if (_env.loop)
        _hum = _env.loop("hum", {{"freq", 52}, {"vol", 0.18}, {"pos", U::to_json(_cabin_pos())}});
}

void Elevator::_stop_hum() {
    _humming = false;
    if (_hum) _hum->stop();
    _hum.reset();
}

void Elevator::_at_cabin(const std::string& name, const engine::json& extra) const {
    engine::json opts = extra;
    // Set last, so the cabin's position replaces a `pos` given in `extra`.
    opts["pos"] = U::to_json(_cabin_pos());
    snd(name, opts);
}

bool Elevator::_player_inside() const {
    Player* p = reach::player(_env);
    return p && contains(p->pos);
}

}  // namespace game
