// The town core: falls, getting up, the walk off the truck, launches and flights, carrying.
#include <algorithm>
#include <cmath>

#include "game/core/layout.h"
#include "game/npc/town_core.h"
#include "game/npc/town_map.h"

namespace game {

namespace {

// Moves residents through the states in which they are not walking freely: falling, leaving the
// truck, flying and being carried. A launch or a throw sets a velocity and the flying mode, the
// flying step integrates it until landing, and landing or a drop ends in the common fall routine.
// What the resident does afterwards is kept in its pending reaction and is settled once it is up
// again. Mode changes go through _set_mode, and the events tell listeners where and how the body
// moves.
constexpr double GRAVITY = 9.81;
constexpr double NPC_BODY_MASS = 75.0;
constexpr double MAX_FLIGHT_T = 4.0;
constexpr double THROW_MAX = 9.0;
constexpr double GRAB_REACH = 3.0, GRAB_HEIGHT = 1.8;
// The truck's bed edge the walk off it heads for, and the ramp's foot.
const glm::dvec2 BED_EDGE(0.0, -11.55), RAMP_FOOT(0.0, -14.4);

engine::json v2(const glm::dvec2& v) {
    return {v.x, v.y};
}
engine::json v3(const glm::dvec3& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

// Picks the landing point at once and stores both ends of the fall. The path is cut at the first
// obstacle: with dist 1.0 and a sweep result of 0.4 the body lands 0.4 away.
void TownCore::_fall(ResidentRecord& r, const glm::dvec2& dir, double dist, double lying,
                     const HitInfo* info) {
    _unseat(r);
    const glm::dvec2 from = r.pos();
    glm::dvec2 to = from + dir * dist;
    const double k = _map.sweep_hit(from, to, r.y + 0.5, 0.3);
    to = from + (to - from) * k;
    // Only residents near yard level are pushed out of obstacles; one higher up keeps the swept
    // point.
    if (r.y < 0.5) {
        glm::dvec3 p = _map.push_out({to.x, r.y, to.y}, 0.3);
        to = {p.x, p.z};
    }
    const double ty = _map.ground_at(to.x, to.y, r.y + 0.3);
    r.fall_from = from;
    r.fall_to = {to.x, ty, to.y};
    _set_mode(r, "fall");
    r.fall_dur = info ? info->fall_dur : 0.6;
    // Without hit info and with lying = 1.5 the resident stays down until 0.4 + 0.6 + 1.5 = 2.5 s
    // from now.
    r.down_until = _t + 0.4 + r.fall_dur + lying;
    r.path.reset();
    TownEvent ev{{"k", "fall"}, {"n", r.n}, {"dir", v2(dir)}, {"imp", dist}, {"to", v3(r.fall_to)}};
    if (info) {
        ev["rag"] = true;
        ev["dir3"] = v3(info->dir3);
        ev["J"] = info->J;
        ev["p"] = v3(info->p);
        ev["zone"] = info->zone;
        ev["spin"] = info->spin;
        ev["tier"] = info->tier;
    }
    _emit(std::move(ev));
    _snd(r.n, dist > 1.2 ? "scream" : "grunt");
}

// A stored reaction comes first, then one derived from the anger at the current grudge. A fight
// starts only if its target is in the yard; with nothing to do the resident just speaks.
void TownCore::_after_getup(ResidentRecord& r) {
    if (_apply_pending(r)) return;
    if (r.grudge) {
        std::optional<PendingReaction> p = _anger_pending(r, *r.grudge);
        if (p && !p->flee && _in_yard(p->fight)) {
            _fight(r, p->fight);
            return;
        }
        if (p && p->flee) {
            _flee(r);
            return;
        }
    }
    _say(r, "getUp", true);
}

TownCore::Step TownCore::_step_truck_exit(ResidentRecord& r, double dt) {
    // The walk has two legs: from z = -11.0 the resident heads for the bed's edge, and once z is
    // -11.4 or less, for the ramp's foot.
    const bool on_bed = r.z > -11.4;
    const glm::dvec2 target = on_bed ? BED_EDGE : RAMP_FOOT;
    if (glm::length(RAMP_FOOT - r.pos()) < 0.1) {
        // Normal mode must be set before _after_getup, or it would overwrite the fight or flight
        // chosen there.
        _set_mode(r, "normal");
        r.path.reset();
        r.y = 0.0;
        _after_getup(r);
        return {"idle", 0.0};
    }
    if (on_bed && glm::length(BED_EDGE - r.pos()) < 0.1) {
        r.x = BED_EDGE.x;
        r.z = BED_EDGE.y - 0.01;
        return {"walk", 0.0};
    }
    const glm::dvec2 to = target - r.pos();
    const double d = glm::length(to);
    const double stepd = std::min(d, r.def.speed * dt);
    const glm::dvec2 u = norm2(to.x, to.y);
    r.x += u.x * stepd;
    r.z += u.y * stepd;
    r.yaw = turn_to(r.yaw, std::atan2(u.x, u.y), 6.0 * dt);
    // Between the bed's edge and the ramp's top lies a 0.1 m gap where the ground query sees
    // the yard; the walker stays at the bed's height until the ramp begins.
    if (r.z > double(L::TRUCK.rear_z))
        r.y = TownMap::BED.y;
    else
        r.y = _map.ground_at(r.x, r.z, r.y + 0.3);
    return {"walk", stepd / dt};
}

void TownCore::_launch(ResidentRecord& r, const std::string& pid, const glm::dvec2& dir,
                       const HitInfo& info) {
    _unseat(r);
    // J = 100 with knock 1.25 gives 3.2 * 1.25 = 4.0 horizontally; the two clamps keep the result
    // between 2.4 and 12.8.
    const double hs =
        std::clamp(info.J / NPC_BODY_MASS * 2.4, 3.0, 8.0) * std::clamp(info.knock, 0.8, 1.6);
    const double vs = std::clamp(1.8 + info.E / 600.0, 2.2, 4.5);
    r.vel = {dir.x * hs, vs, dir.y * hs};
    r.wall = false;
    r.thrower = pid.empty() ? std::nullopt : std::optional<std::string>(pid);
    r.spin = info.spin;
    // A nearly spinless launch gets a spin of 3 in a random direction; stronger spins are kept.
    if (std::abs(r.spin) < 1.5) r.spin = _rng.chance(0.5) ? 3.0 : -3.0;
    r.fly_down = _rnd(5.0, 7.0) + info.down;
    r.carrier.reset();
    r.path.reset();
    _set_mode(r, "flying");
    _emit({{"k", "launch"},
           {"n", r.n},
           {"dir3", v3(info.dir3)},
           {"J", info.J},
           {"p", v3(info.p)},
           {"spin", r.spin},
           {"v", v3(r.vel)},
           {"zone", info.zone}});
    _snd(r.n, "scream");
}

void TownCore::_step_flying(ResidentRecord& r, double dt) {
    // Velocity is updated before position, so the new fall speed already counts in this tick.
    r.vel.y -= GRAVITY * dt;
    const glm::dvec3 old = r.pos3();
    glm::dvec3 np = old + r.vel * dt;
    const double k = _map.sweep_hit({old.x, old.z}, {np.x, np.z}, std::max(np.y, 0.2), 0.3);
    if (k < 1.0) {
        np.x = old.x + (np.x - old.x) * k;
        np.z = old.z + (np.z - old.z) * k;
        // The flag limits wall damage to 20 once per flight, though each contact still reverses
        // the horizontal speed and cuts it to 15 percent. _launch and _throw clear it.
        if (!r.wall) {
            r.wall = true;
            r.hp -= 20.0;
            _emit({{"k", "wall"}, {"n", r.n}, {"p", v3(np)}});
        }
        r.vel.x *= -0.15;
        r.vel.z *= -0.15;
    }
    const double g = _map.ground_at(np.x, np.z, old.y);
    r.x = np.x;
    r.y = np.y;
    r.z = np.z;
    // The time limit ends a flight that never meets the ground; the body is then set down on it.
    if (!(r.y <= g || r.mode_t > MAX_FLIGHT_T)) return;
    r.y = g;
    const double hs = glm::length(glm::dvec2(r.vel.x, r.vel.z));
    // Impacts up to 4 cost nothing. Falling at 6 with 5 horizontally gives 6 + 2 = 8, so 20 hp are
    // lost.
    const double impact = std::abs(r.vel.y) + 0.4 * hs;
    r.hp -= std::max(0.0, (impact - 4.0) * 5.0);
    const glm::dvec2 dir = norm2(r.vel.x, r.vel.z);
    const std::string by = r.thrower.value_or("");
    if (r.hp <= 0.0) {
        _die(r, dir, by);
        if (r.mode == "dead") return;
    }
    // _die may have changed the mode already, so the fall is started only for a resident still in
    // flight.
    if (r.mode == "flying") {
        std::optional<PendingReaction> p = _anger_pending(r, by);
        if (p)
            r.pending = p;
        else if (!_pers(r).chase)
            r.pending = PendingReaction{true, {}};
        else
            r.pending.reset();
        _fall(r, dir, std::min(1.2, 0.15 * hs), r.fly_down);
    }
    // _throw does not set fly_down, so this value is how long a resident thrown later will lie.
    r.fly_down = 3.0;
    r.spin = 0.0;
}

void TownCore::_grab(ResidentRecord& r, const std::string& pid) {
    const TownPlayer* p = _players.find(pid);
    // Only a resident on the ground and not yet carried can be lifted, and a player carries one at
    // a time; a refused grab emits nothing.
    if (!p || !lying(r) || r.carrier) return;
    if (glm::length(p->pos() - r.pos()) > GRAB_REACH || std::abs(p->y - r.y) > GRAB_HEIGHT) return;
    if (carries(pid)) return;
    r.carrier = pid;
    _set_mode(r, "carried");
    _record(r, pid, 1.0);
    _emit({{"k", "grab"}, {"n", r.n}, {"by", pid}});
    _say(r, "carried", true);
}

void TownCore::_step_carried(ResidentRecord& r, double dt) {
    const TownPlayer* p = _player(r.carrier);
    if (!p || !p->alive) {
        _drop(r);
        return;
    }
    // The body hangs 0.5 behind the carrier and 1.0 above their feet, turned a quarter turn across
    // them.
    r.x = p->x - 0.5 * std::sin(p->yaw);
    r.z = p->z - 0.5 * std::cos(p->yaw);
    r.y = p->y + 1.0;
    r.yaw = p->yaw + engine::pi<double> / 2;
    // Scaling by dt makes this one attempt to speak per 4 s on average, whatever the step length.
    if (_rng.chance(0.25 * dt)) _say(r, "carried");
}

void TownCore::_drop(ResidentRecord& r) {
    // The carrier's id is saved before it is cleared, since the drop spot and the event need it.
    // If that player has been forgotten, the resident falls from its own position.
    const std::string by = r.carrier.value_or("");
    r.carrier.reset();
    glm::dvec3 spot = r.pos3();
    if (const TownPlayer* p = _players.find(by))
        spot = {p->x - 0.7 * std::sin(p->yaw), p->y, p->z - 0.7 * std::cos(p->yaw)};
    if (spot.y < 0.5) spot = _map.push_out(spot, 0.3);
    r.x = spot.x;
    r.z = spot.z;
    r.y = _map.ground_at(spot.x, spot.z, spot.y + 0.5);
    _emit({{"k", "drop"}, {"n", r.n}, {"by", by}});
    _fall(r, {0.0, 0.0}, 0.0, 1.5);
}

void TownCore::_throw(ResidentRecord& r, const std::string& pid,
                      const std::optional<glm::dvec3>& at, glm::dvec3 v) {
    r.carrier.reset();
    glm::dvec3 start = r.pos3();
    const TownPlayer* p = _players.find(pid);
    // The thrower's release point is used only within 2.5 of them horizontally, with its height
    // held between their feet and 2.2 above; otherwise the flight starts from the carried
    // position.
    if (at && p && glm::length(glm::dvec2(at->x - p->x, at->z - p->z)) <= 2.5)
        start = {at->x, std::clamp(at->y, p->y, p->y + 2.2), at->z};
    const double len = glm::length(v);
    // Scales the whole vector, so the direction stays: a throw at 18 becomes one at 9.
    if (len > THROW_MAX) v *= THROW_MAX / len;
    r.x = start.x;
    r.y = start.y;
    r.z = start.z;
    r.vel = v;
    r.wall = false;
    r.thrower = pid;
    _set_mode(r, "flying");
    _record(r, pid, 3.0);
    _emit({{"k", "throw"}, {"n", r.n}, {"by", pid}, {"v", v3(v)}});
    _say(r, "thrown", true);
    _snd(r.n, "scream");
}

}  // namespace game
