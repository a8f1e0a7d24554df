// The town core: construction, the step with its order of work, movement and path following.
#include "game/npc/town_core.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "game/npc/town_map.h"

namespace game {

// An unknown preset name leaves the default in place. The random draws follow roster order, so
// reordering them changes what a given seed produces.
TownCore::TownCore(TownMap& map, engine::Rng rng, ItemLookup items, DebugSink debug,
                   const std::string& preset)
    : _map(map), _rng(rng), _items(std::move(items)), _debug(std::move(debug)) {
    if (TownTables::preset(preset)) _aggro = preset;
    std::vector<RosterEntry> roster = TownTables::roster();
    for (size_t i = 0; i < roster.size(); ++i) {
        ResidentRecord r;
        // The number is also the index in _npcs, which the lookup of the dog's owner below relies
        // on. The dead are therefore only marked as removed, not erased.
        r.n = int(i);
        r.def = roster[i];
        r.type = r.def.type;
        r.x = r.def.start.x;
        r.z = r.def.start.y;
        r.yaw = _rnd(-3.0, 3.0);
        r.hp = r.def.hp;
        r.near_cd = _rnd(2.0, 6.0);
        _npcs.push_back(std::move(r));
    }
    const glm::dvec2 owner = _npcs[size_t(_dog.owner)].pos();
    _dog.x = owner.x - 1.0;
    _dog.z = owner.y - 0.8;
}

// The clock advances first, so the whole step shares one _t. The dog comes last and sees where the
// residents have moved.
void TownCore::step(double dt) {
    _t += dt;
    for (ResidentRecord& r : _npcs)
        if (!r.removed) _step_resident(r, dt);
    _step_dog(dt);
}

// The swap leaves the queue empty, so each event is handed out once.
std::vector<TownEvent> TownCore::take_events() {
    std::vector<TownEvent> out;
    out.swap(_events);
    return out;
}

// An update with a non-finite number is dropped whole and the last good state stays. A dead or
// hidden player counts as outside the yard, which keeps residents from noticing or fighting them.
void TownCore::set_player(const std::string& id, const glm::dvec3& pos, double yaw, bool alive,
                          bool hidden) {
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z) ||
        !std::isfinite(yaw))
        return;
    TownPlayer& p = _players[id];
    p.id = id;
    p.x = pos.x;
    p.y = pos.y;
    p.z = pos.z;
    p.yaw = yaw;
    p.alive = alive;
    p.in_yard = alive && !hidden && TownMap::in_yard(pos);
}

// Residents keep their anger and memory under this id. While the player is unknown the anger
// decays at the far rate.
void TownCore::forget_player(const std::string& id) {
    _players.erase(id);
}

bool TownCore::set_aggro(const std::string& name) {
    if (!TownTables::preset(name)) return false;
    _aggro = name;
    return true;
}

// The fallback is dereferenced unchecked, so the tables must contain "medium".
const AggroPreset& TownCore::_preset() const {
    const AggroPreset* p = TownTables::preset(_aggro);
    return p ? *p : *TownTables::preset("medium");
}

bool TownCore::carries(const std::string& pid) const {
    for (const ResidentRecord& r : _npcs)
        if (r.carrier && *r.carrier == pid) return true;
    return false;
}

// A vector of almost no length, or NaN, gives +z, so callers get a usable direction even when two
// positions coincide.
glm::dvec2 TownCore::norm2(double x, double z) {
    double len = std::sqrt(x * x + z * z);
    if (!(len > 0.000001)) return {0.0, 1.0};
    return {x / len, z / len};
}

// Turns by the share k of the shortest way round, and k of 1 or more arrives. From 3.0 to -3.0 the
// difference wraps to about +0.28 instead of -6, so the turn crosses pi rather than swinging back
// through 0.
double TownCore::turn_to(double a, double b, double k) {
    const double two_pi = 2.0 * engine::pi<double>;
    double d = std::fmod(b - a + engine::pi<double>, two_pi);
    if (d < 0) d += two_pi;
    d -= engine::pi<double>;
    return a + d * std::min(1.0, k);
}

const TownPlayer* TownCore::_player(const std::optional<std::string>& pid) const {
    if (!pid) return nullptr;
    return _players.find(*pid);
}

bool TownCore::_in_yard(const std::optional<std::string>& pid) const {
    const TownPlayer* p = _player(pid);
    return p && p->in_yard;
}

// False in the modes where the resident has no control of its body. "react", "sitdown" and
// "truckExit" still count as able to react.
bool TownCore::_can_react(const ResidentRecord& r) const {
    if (!r.alive) return false;
    const std::string& m = r.mode;
    return m != "fall" && m != "down" && m != "getup" && m != "carried" && m != "flying" &&
           m != "dead";
}

// Unforced lines keep 1.6 s apart. A forced one ignores the gap but restarts it, so it also holds
// back the chatter that follows.
void TownCore::_say(ResidentRecord& r, const char* kind, bool force) {
    if (!force && _t - r.say_t < 1.6) return;
    r.say_t = _t;
    _emit({{"k", "say"}, {"n", r.n}, {"c", kind}, {"i", _rng.range_int(0, 999)}});
}

void TownCore::_snd(int n, const char* kind) {
    _emit({{"k", "snd"}, {"n", n}, {"s", kind}});
}

// Only the animation is overridden: _step_resident puts it over the mode's own until the time is
// up, while the mode goes on working.
void TownCore::_one_shot(ResidentRecord& r, const char* anim, double dur) {
    r.one = anim;
    r.one_until = _t + dur;
}

void TownCore::_set_mode(ResidentRecord& r, const char* mode) {
    r.mode = mode;
    r.mode_t = 0.0;
}

// Yaw is measured from +z towards +x, hence x as the first argument of atan2.
void TownCore::_face(ResidentRecord& r, const glm::dvec2& p) {
    r.yaw = std::atan2(p.x - r.x, p.y - r.z);
}

void TownCore::_face_attacker(ResidentRecord& r) {
    if (const TownPlayer* p = _player(r.grudge)) _face(r, p->pos());
}

// Only players in the yard within 1.8 m of the given height count, so someone on another level is
// ignored. The limit is exclusive, and the result stays empty if nobody is closer.
TownCore::Near TownCore::_nearest_player(double x, double y, double z, double limit) const {
    Near best;
    double bd = limit;
    for (const auto& [id, p] : _players) {
        if (!p.in_yard || std::abs(p.y - y) >= 1.8) continue;
        double d = glm::length(p.pos() - glm::dvec2(x, z));
        if (d < bd) {
            bd = d;
            best = {&p, d};
        }
    }
    return best;
}

void TownCore::_step_resident(ResidentRecord& r, double dt) {
    r.mode_t += dt;
    // Hits are appended in time order, so looking at the first one tells whether there is anything
    // to prune.
    if (!r.hits.empty() && _t - r.hits.front().t > 30.0)
        r.hits.erase(
            std::remove_if(r.hits.begin(), r.hits.end(),
                           [this](const ResidentRecord::Hit& h) { return _t - h.t >= 30.0; }),
            r.hits.end());
    // Anger decays before the mode runs, so a fight judges its level by the current value.
    if (r.anger > 0.0) _anger_decay(r, dt);
    if (r.alive && r.mode != "fight") {
        r.regen_t += dt;
        if (r.regen_t > 12.0 && r.hp < r.def.hp) r.hp = std::min(r.def.hp, r.hp + 1.5 * dt);
    }
    // Read before the step, which may change the mode. These three modes write r.speed themselves;
    // for the others it is taken from the returned step.
    const bool walks = r.mode == "normal" || r.mode == "fight" || r.mode == "flee";
    Step s = _mode_step(r, dt);
    if (!walks) r.speed = s.speed;
    std::string anim = s.anim;
    if (r.one && _t < r.one_until)
        anim = *r.one;
    else
        r.one.reset();
    r.anim = anim.empty() ? "idle" : anim;
}

TownCore::Step TownCore::_mode_step(ResidentRecord& r, double dt) {
    // A copy, because the handlers change r.mode while the branches still compare against the mode
    // the step began with.
    const std::string mode = r.mode;
    if (mode == "normal") {
        Step s = _step_task(r, dt);
        r.speed = s.speed;
        // The task may have changed the mode, so it is checked again before looking around.
        if (r.mode == "normal") _perceive(r, dt);
        // The drunk's trip: about once in 50 s of walking.
        if (r.mode == "normal" && _pers(r).drunk && !r.seat && r.speed > 0.3 &&
            _rng.chance(dt / 50.0)) {
            _say(r, "trip", true);
            _fall(r, r.forward(), 0.6, _rnd(2.0, 4.0));
        }
        return s;
    }
    if (mode == "sitdown") return _step_seat(r, dt, true);
    if (mode == "standup") return _step_seat(r, dt, false);
    if (mode == "react") {
        // The push moves the body during the first 0.35 s only. The tiny tolerances here and below
        // absorb the rounding of summed time steps.
        if (r.mode_t <= 0.35 + 1e-9 && r.react_v) _move(r, r.react_v->x * dt, r.react_v->y * dt);
        if (r.mode_t >= r.react_dur - 1e-9) {
            // Back to "normal" first, then the pending reaction: the other way round, this would
            // overwrite the fight or flight just started.
            _set_mode(r, "normal");
            r.path.reset();
            _apply_pending(r);
        }
        return {"idle", 0.0};
    }
    if (mode == "scared") {
        // Backs off at 1.6 m/s for 1.2 s, about 1.9 m, while facing the source, then stands until
        // 1.7 s.
        if (r.mode_t <= 1.2 + 1e-9) {
            glm::dvec2 away = norm2(r.x - r.scared_from.x, r.z - r.scared_from.y);
            _move(r, away.x * 1.6 * dt, away.y * 1.6 * dt);
            r.yaw =
                turn_to(r.yaw, std::atan2(r.scared_from.x - r.x, r.scared_from.y - r.z), 8.0 * dt);
        }
        if (r.mode_t >= 1.7 - 1e-9) {
            _set_mode(r, "normal");
            r.path.reset();
            _apply_pending(r);
        }
        return {"scared", 0.0};
    }
    if (mode == "flee") {
        bool arrived = _follow_path(r, dt, r.def.run, r.flee_to);
        // The time limit ends a flight whose goal cannot be reached, since _follow_path reports no
        // arrival when its path runs out too far from the goal.
        if (arrived || r.mode_t > 40.0) {
            _set_mode(r, "normal");
            r.path.reset();
            r.task.reset();
        }
        return {"run", r.speed};
    }
    if (mode == "fight") return _step_fight(r, dt);
    if (mode == "fall") {
        // Slides from fall_from to fall_to over at least 0.2 s, with k held at 1 for the extra 0.4
        // s on the ground. The height takes its final value at once, and fall_from is flat, so its
        // y is the world's z.
        double fd = std::max(0.2, r.fall_dur), k = std::min(1.0, r.mode_t / fd);
        r.x = r.fall_from.x + (r.fall_to.x - r.fall_from.x) * k;
        r.z = r.fall_from.y + (r.fall_to.z - r.fall_from.y) * k;
        r.y = r.fall_to.y;
        if (r.mode_t >= fd + 0.4 - 1e-9) _set_mode(r, "down");
        return {"fall", 0.0};
    }
    if (mode == "down") {
        // down_until is a point on the town clock, not a time since the mode began.
        if (_t >= r.down_until) {
            _set_mode(r, "getup");
            _emit({{"k", "getup"}, {"n", r.n}});
        }
        return {"down", 0.0};
    }
    if (mode == "getup") {
        if (r.mode_t >= 2.5 - 1e-9) {
            // Someone who gets up in the truck bed has to climb out before normal life resumes.
            if (r.y > 0.5 && TownMap::in_bed(r.x, r.z)) {
                _set_mode(r, "truckExit");
            } else {
                _set_mode(r, "normal");
                r.path.reset();
                _after_getup(r);
            }
        }
        return {"getUp", 0.0};
    }
    if (mode == "truckExit") return _step_truck_exit(r, dt);
    if (mode == "carried") {
        _step_carried(r, dt);
        // The step may have ended the carrying, so the animation is chosen from the mode it left
        // behind.
        return {r.mode == "carried" ? "carried" : "fall", 0.0};
    }
    if (mode == "flying") {
        _step_flying(r, dt);
        return {r.mode == "flying" ? "flying" : r.mode == "dead" ? "dead" : "fall", 0.0};
    }
    if (mode == "dead") {
        r.dead_t += dt;
        if (r.dead_t >= 7.0 - 1e-9) {
            r.removed = true;
            _emit({{"k", "gone"}, {"n", r.n}});
        }
        return {"dead", 0.0};
    }
    return {"idle", 0.0};
}

// Moves with collisions: other residents within 1 m of height are kept 0.55 m away, then the map
// pushes out of obstacles. The place reached can therefore differ from the one asked for.
void TownCore::_move(ResidentRecord& r, double dx, double dz) {
    glm::dvec2 target(r.x + dx, r.z + dz);
    for (const ResidentRecord& o : _npcs) {
        if (&o == &r || !o.alive || o.removed || o.mode == "carried" || o.mode == "flying" ||
            std::abs(o.y - r.y) >= 1.0)
            continue;
        glm::dvec2 d = target - o.pos();
        double len = glm::length(d);
        // A target 0.4 m from a neighbour is moved out to 0.55 m along the same line. The lower
        // bound avoids dividing by zero when the two coincide.
        if (len < 0.55 && len > 0.0001) target = o.pos() + d / len * 0.55;
    }
    // Up on the bed or the ramp the height follows the surface; a resident that comes off
    // it (or never was up) stays on the ground, out of the obstacles.
    if (r.y >= 0.5) r.y = _map.ground_at(target.x, target.y, r.y + 0.3);
    if (r.y < 0.5) {
        glm::dvec3 p = _map.push_out({target.x, r.y, target.y}, 0.3);
        target = {p.x, p.z};
        r.y = 0.0;
    }
    r.x = target.x;
    r.z = target.y;
}

// Plans around the remembered detour disc, if there is one, and falls back to a straight line when
// no path is found, so r.path is set afterwards. goal_key lets _follow_path notice a changed goal.
void TownCore::_plan(ResidentRecord& r, const glm::dvec2& goal) {
    TownMap::Discs discs;
    if (r.detour) discs.push_back(*r.detour);
    std::optional<TownMap::Path> p = _map.find_path(r.pos(), goal, r.detour ? &discs : nullptr);
    r.path = p ? std::move(*p) : TownMap::Path{goal};
    r.pi = 0;
    r.goal_key = goal;
    r.block_t = 0.0;
}

// Takes one step along the path, planning first if the path is missing or the goal has changed.
// True means arrived or nowhere to go; a step that reaches the goal still returns false, and the
// next call reports the arrival.
bool TownCore::_follow_path(ResidentRecord& r, double dt, double speed,
                            const std::optional<glm::dvec2>& goal) {
    if (!goal) return true;
    if (!r.path || !r.goal_key || *r.goal_key != *goal) _plan(r, *goal);
    TownMap::Path& path = *r.path;
    // An empty plan (start and goal in one cell behind a detour) is an arrival: nothing else
    // would plan again before the task's time ran out.
    if (path.empty()) {
        r.speed = 0.0;
        r.detour.reset();
        return true;
    }
    while (r.pi < path.size() && glm::length(path[r.pi] - r.pos()) < 0.25) ++r.pi;
    if (r.pi >= path.size()) {
        r.speed = 0.0;
        r.detour.reset();
        // The path may end short of the goal, so its end counts as arrival only within 0.6 m.
        return glm::length(*goal - r.pos()) < 0.6;
    }
    glm::dvec2 to = path[r.pi] - r.pos();
    double d = glm::length(to);
    glm::dvec2 u = norm2(to.x, to.y);

    std::optional<glm::dvec2> blocker;
    for (const auto& [id, p] : _players) {
        if (!p.in_yard || std::abs(p.y - r.y) >= 1.2) continue;
        glm::dvec2 o = p.pos() - r.pos();
        // The dot product is the distance along the way and the cross product the distance to its
        // side. Heading +z with a player at (0.3, 1.0) gives 1.0 ahead and 0.3 across, which
        // blocks.
        double ahead = glm::dot(o, u), across = std::abs(o.x * u.y - o.y * u.x);
        if (ahead > 0 && ahead < 1.1 && across < 0.6) {
            blocker = p.pos();
            break;
        }
    }
    if (!blocker)
        for (const ResidentRecord& o : _npcs) {
            // Residents on the move are expected to clear the way themselves; only the slow and
            // the fighting count as obstacles.
            if (&o == &r || !o.alive || o.removed || !(o.speed <= 0.3 || o.mode == "fight"))
                continue;
            glm::dvec2 v = o.pos() - r.pos();
            double ahead = glm::dot(v, u), across = std::abs(v.x * u.y - v.y * u.x);
            if (ahead > 0 && ahead < 0.9 && across < 0.5) {
                blocker = o.pos();
                break;
            }
        }

    double spd = speed;
    if (blocker) {
        r.block_t += dt;
        // Creeps at 30% for the first 0.6 s of being blocked, then waits. After 2 s a way round a
        // 1.1 m disc at the blocker is sought.
        spd = r.block_t < 0.6 ? 0.3 * speed : 0.0;
        if (r.block_t > 2.0) {
            r.detour = glm::dvec3(blocker->x, blocker->y, 1.1);
            TownMap::Discs discs{*r.detour};
            std::optional<TownMap::Path> p = _map.find_path(r.pos(), *goal, &discs);
            if (p) {
                r.path = std::move(*p);
                r.block_t = 0.0;
            } else {
                r.path = TownMap::Path{*goal};
                r.detour.reset();
                // With no way round, the negative clock allows 2.6 s of creeping and puts off the
                // next search for 4 s of blocking.
                r.block_t = -2.0;
            }
            r.pi = 0;
        }
    } else if (r.block_t > 0.0) {
        // Drains twice as fast as it fills, so a blocker that flickers in and out still adds up.
        r.block_t = std::max(0.0, r.block_t - 2.0 * dt);
    }
    // Not past the waypoint, so a large time step cannot overshoot it.
    double stepd = std::min(d, spd * dt);
    if (stepd > 0.0) _move(r, u.x * stepd, u.y * stepd);
    r.yaw = turn_to(r.yaw, std::atan2(u.x, u.y), 7.0 * dt);
    r.speed = stepd / dt;
    return false;
}

}  // namespace game
