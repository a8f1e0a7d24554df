// The town core: anger, fines, witnesses, scares, flight, the fight and death.
#include <algorithm>
#include <cmath>

#include "game/npc/town_core.h"
#include "game/npc/town_map.h"

namespace game {

namespace {

// Anger is kept per player on a scale of 0 to 100. A hit of weight 1 adds 14 points when both
// tempers and the factor are 1 and no recent hit precedes it.
constexpr double ANGER_PER_W = 14.0;
constexpr double ANGER_CALM_T = 4.0;
// Points per second, that is 10 a minute: 80 points fade in 8 minutes near the player and in 2
// minutes 40 seconds when FAR_DECAY_K applies.
constexpr double ANGER_DECAY = 10.0 / 60.0;
constexpr double FAR_R = 15.0;
constexpr double FAR_DECAY_K = 3.0;
constexpr double ANGER_MEMORY = 180.0;
constexpr double STREAK_T = 8.0;
constexpr double CHASE_MAX_T = 60.0;
constexpr int FINE = 300;
constexpr double FINE_CD = 45.0;
constexpr int FINE_MURDER = 1500;
// This cap and FRIENDS_CAP lie below 80, so seeing a beating or being called for help cannot lift
// a resident to level 3 or set off _fine. CHILD_WITNESS_CAP lies above 80 and can.
constexpr double WITNESS_CAP = 45.0;
constexpr double FRIENDS_R = 15.0, FRIENDS_ADD = 35.0, FRIENDS_CAP = 70.0;
constexpr double CHILD_WITNESS_R = 12.0, CHILD_WITNESS_ADD = 45.0, CHILD_WITNESS_CAP = 90.0;

// An absent id still gives a value, so the event keeps its "by" key when nobody is to blame.
engine::json id_or_null(const std::optional<std::string>& id) {
    return id ? engine::json(*id) : engine::json();
}

}  // namespace

// The lower bounds are inclusive. _anger_add repeats the 80, and _violence and _recognize repeat
// the 20, so a changed threshold has to be changed there too.
int TownCore::anger_level(double anger) {
    if (anger >= 80.0) return 3;
    if (anger >= 50.0) return 2;
    if (anger >= 20.0) return 1;
    return 0;
}

double TownCore::anger_of(const ResidentRecord& r, const std::optional<std::string>& pid) {
    if (!pid) return 0.0;
    const double* a = r.anger_by.find(*pid);
    return a ? *a : 0.0;
}

// The central way to raise anger. It restarts the calm period before decay, and only an offence
// also refreshes the memory that _recognize and the children's reaction read. The negated
// comparison drops a NaN amount along with zero and negative ones.
void TownCore::_anger_add(ResidentRecord& r, const std::string& pid, double amount, double cap,
                          bool offence) {
    if (pid.empty() || !(amount > 0.0)) return;
    const double old = anger_of(r, pid);
    double nw = std::min(100.0, old + amount);
    // A cap limits what this call may add but never lowers anger already held. With a cap of 70
    // and 35 added, 60 becomes 70, while 75 stays 75.
    if (cap < 100.0) nw = std::max(old, std::min(nw, cap));
    r.anger_by[pid] = nw;
    r.anger_t[pid] = _t;
    if (offence) r.memory[pid] = _t;
    _anger_sync(r);
    // Fires on the crossing only: further hits above 80 bring no new fine until anger has sunk
    // below 80 and climbed back.
    if (old < 80.0 && nw >= 80.0) _fine(r, pid);
}

// Derives the overall anger, grudge and aggro level from the per-player map, so it has to run
// after each change to that map. The angriest entry wins and the first one met wins a tie. With an
// empty map the old grudge stays.
void TownCore::_anger_sync(ResidentRecord& r) {
    double best = 0.0;
    const std::string* who = nullptr;
    for (const auto& [id, a] : r.anger_by)
        if (!who || a > best) {
            best = a;
            who = &id;
        }
    r.anger = who ? best : 0.0;
    if (who && best > 0.0) r.grudge = *who;
    r.aggro = anger_level(r.anger);
}

// Counts the attacker's earlier hits of the last 8 s before storing the new one, so a hit does not
// count towards its own streak.
void TownCore::_record(ResidentRecord& r, const std::string& pid, double w, double factor) {
    int streak = 0;
    for (const ResidentRecord::Hit& h : r.hits)
        if (h.pid == pid && _t - h.t < STREAK_T) ++streak;
    r.hits.push_back({_t, pid, w});
    if (!r.grudge || anger_of(r, r.grudge) < 1.0) r.grudge = pid;
    // The streak factor grows by 0.25 per earlier hit and stops at 2.0, reached with four. With
    // the other factors at 1, two quick hits of weight 1 give 14 + 17.5 = 31.5, which is level 1.
    const double amount = w * ANGER_PER_W * _pers(r).temper * _preset().temper *
                          std::min(2.0, 1.0 + 0.25 * streak) * factor;
    _anger_add(r, pid, amount);
}

// Lowers each player's entry once 4 s have passed since it last rose. Spent entries are collected
// first and erased afterwards, because the map is being iterated. The memory of the offence is
// left alone, so _recognize can still revive the anger.
void TownCore::_anger_decay(ResidentRecord& r, double dt) {
    std::vector<std::string> gone;
    for (auto& [id, a] : r.anger_by) {
        const double* since = r.anger_t.find(id);
        if (since && _t - *since <= ANGER_CALM_T) continue;
        // A player who is unknown, outside the yard or more than 15 m away counts as far, so anger
        // at someone who has left fades three times as fast.
        const TownPlayer* p = _players.find(id);
        const bool far = !p || !p->in_yard || glm::length(p->pos() - r.pos()) > FAR_R;
        a -= ANGER_DECAY * dt * (far ? FAR_DECAY_K : 1.0);
        if (a <= 0.0) gone.push_back(id);
    }
    for (const std::string& id : gone) {
        r.anger_by.erase(id);
        r.anger_t.erase(id);
    }
    _anger_sync(r);
}

// Chooses the reaction without starting it. A child flees for 20 s after an offence whatever its
// anger. Adults who chase fight from level 1; the others put up with level 1 and flee from level
// 2.
std::optional<PendingReaction> TownCore::_anger_pending(const ResidentRecord& r,
                                                        const std::string& pid) const {
    const Personality& pers = _pers(r);
    if (pers.child) {
        const double* m = pid.empty() ? nullptr : r.memory.find(pid);
        if (m && _t - *m < 20.0) return PendingReaction{true, {}};
        return std::nullopt;
    }
    const int level = anger_level(anger_of(r, pid));
    if (level == 0) return std::nullopt;
    if (pers.chase) return PendingReaction{false, pid};
    if (level >= 2) return PendingReaction{true, {}};
    return std::nullopt;
}

// Stores the reaction and starts it at once only in "normal" or "scared". In other modes it stays
// pending, for instance until "react" ends. A pending flight is not replaced by a fight.
void TownCore::_escalate(ResidentRecord& r, const std::string& pid) {
    if (r.mode == "fight") return;
    std::optional<PendingReaction> p = _anger_pending(r, pid);
    if (p && !(r.pending && r.pending->flee)) r.pending = p;
    if (r.pending && (r.mode == "normal" || r.mode == "scared")) _apply_pending(r);
}

// The pending reaction is cleared before it is acted on, so it is used once. A fight whose target
// is no longer in the yard is dropped and the result is false.
bool TownCore::_apply_pending(ResidentRecord& r) {
    if (!r.pending) return false;
    PendingReaction p = *r.pending;
    r.pending.reset();
    if (p.flee) {
        _flee(r);
        return true;
    }
    if (!_in_yard(p.fight)) return false;
    _fight(r, p.fight);
    return true;
}

// The cooldown is kept per player, not per resident: two residents enraged by the same player
// within 45 s produce one fine between them.
void TownCore::_fine(ResidentRecord& r, const std::string& pid) {
    if (pid.empty() || !_fines) return;
    if (const double* last = _police_for.find(pid); last && _t - *last < FINE_CD) return;
    _police_for[pid] = _t;
    const bool child = _pers(r).child;
    _emit({{"k", "fine"}, {"n", r.n}, {"to", pid}, {"fine", FINE}, {"child", child}});
    if (!child) _say(r, r.type == "babka" ? "militia" : "rage", true);
}

// Spreads the effect of a blow to bystanders. A hurt child first angers the sober adults within 12
// m, then the residents within 7 m are scared and those who chase may join in.
void TownCore::_violence(const glm::dvec2& spot, const ResidentRecord& victim,
                         const std::string& pid, double amount, bool child) {
    if (child && !pid.empty()) {
        bool first = true;
        for (ResidentRecord& o : _npcs) {
            if (&o == &victim || !o.alive || o.removed || _pers(o).child || _pers(o).drunk ||
                glm::length(o.pos() - spot) > CHILD_WITNESS_R)
                continue;
            _anger_add(o, pid, CHILD_WITNESS_ADD, CHILD_WITNESS_CAP, false);
            if (first) _say(o, "childHit", true);
            first = false;
            // Anyone seated or in the middle of another action keeps the added anger but does not
            // start a fight here.
            if (_can_react(o) && (o.mode == "normal" || o.mode == "scared") && !o.seat) {
                std::optional<PendingReaction> p = _anger_pending(o, pid);
                if (p && !p->flee && _in_yard(p->fight)) _fight(o, p->fight);
            }
        }
    }
    for (ResidentRecord& o : _npcs) {
        if (&o == &victim || !o.alive || o.removed || glm::length(o.pos() - spot) >= 7.0) continue;
        // The scare comes first and decides who can join in below: it moves a non-fighter out of
        // "normal", while a fighter ignores a light scare and can still pass the mode test.
        _scare(o, spot, false);
        if (pid.empty() || !(amount > 0.0) || !_pers(o).chase || !_can_react(o)) continue;
        _anger_add(o, pid, amount, WITNESS_CAP, false);
        if (anger_of(o, pid) >= 20.0 && o.mode == "normal" && !o.seat && _in_yard(pid))
            _fight(o, pid);
    }
    if (glm::length(_dog.pos() - spot) <= 9.0) {
        _dog.bark_n = 0;
        _dog.bark_t = 0.0;
    }
}

void TownCore::scare_at(double x, double z, double radius, bool heavy) {
    for (ResidentRecord& r : _npcs)
        if (r.alive && !r.removed && glm::length(r.pos() - glm::dvec2(x, z)) < radius)
            _scare(r, {x, z}, heavy);
}

// A first scare makes the resident back off in "scared"; another within 10 s makes it run.
// Fighters shrug off light scares, and someone already fighting or fleeing is left as they are,
// without renewing the 10 s.
void TownCore::_scare(ResidentRecord& r, const glm::dvec2& src, bool heavy) {
    if (!_can_react(r) || r.mode == "fight" || r.mode == "flee") return;
    const bool fighter = r.def.fighter;
    if (fighter && !heavy) return;
    const bool again = _t - r.scared_t < 10.0;
    r.scared_t = _t;
    _unseat(r);
    // The random draw happens only for a non-fighter's first heavy scare, which becomes a flight
    // half of the time.
    if (again || (heavy && !fighter && _rng.chance(0.5))) {
        const glm::dvec2 away = norm2(r.x - src.x, r.z - src.y);
        const glm::dvec2 goal = _map.nearest_free(r.x + away.x * 10.0, r.z + away.y * 10.0);
        _say(r, "scared", true);
        _snd(r.n, "scream");
        _set_mode(r, "flee");
        r.flee_to = goal;
        _plan(r, goal);
        return;
    }
    _set_mode(r, "scared");
    r.scared_from = src;
    _say(r, "scared");
    _snd(r.n, "gasp");
}

// Runs 12 m away from the player it holds a grudge against, or straight ahead if that player is
// not known. The goal is moved to a free spot before the path is planned.
void TownCore::_flee(ResidentRecord& r) {
    _unseat(r);
    glm::dvec2 dir = r.forward();
    if (const TownPlayer* p = _player(r.grudge)) dir = norm2(r.x - p->x, r.z - p->z);
    r.flee_to = _map.nearest_free(r.x + dir.x * 12.0, r.z + dir.y * 12.0);
    _set_mode(r, "flee");
    _plan(r, r.flee_to);
    _say(r, "flee", true);
    _snd(r.n, "scream");
    r.aggro = 1;
}

// Starts or restarts a fight. The sync after the grudge is set may pass it to a player who angers
// the resident more, and it refreshes the level that picks the spoken line.
void TownCore::_fight(ResidentRecord& r, const std::string& pid) {
    _unseat(r);
    _set_mode(r, "fight");
    r.grudge = pid;
    r.fight_t = 0.0;
    // Starts the 60 s chase limit from now, even if the target has not hit back yet.
    r.last_hit_by_target = _t;
    r.replan_t = 0.0;
    r.yell_t = _rnd(1.5, 2.5);
    _anger_sync(r);
    _say(r, r.aggro >= 2 ? "fight" : "threat", true);
    _snd(r.n, "angry");
}

// One step of a fight: check the reasons to stop, call friends and shout, then stand at the
// stopping distance or move towards it. The order matters, since the code after the checks relies
// on a living target in the yard and a set grudge.
TownCore::Step TownCore::_step_fight(ResidentRecord& r, double dt) {
    r.fight_t += dt;
    const TownPlayer* p = _player(r.grudge);
    const int level = anger_level(anger_of(r, r.grudge));
    auto end = [&](const char* said, const char* anim) {
        if (said) _say(r, said);
        _set_mode(r, "normal");
        r.path.reset();
        r.task.reset();
        r.speed = 0.0;
        return Step{anim, 0.0};
    };
    if (!p || !p->in_yard || !p->alive) return end(nullptr, "angry");
    if (level == 0) return end("angry", "idle");
    const glm::dvec2 target_p = p->pos();
    const double d = glm::length(target_p - r.pos());
    if (d > 25.0) return end("giveUp", "idle");
    // A mere threat lasts 20 s. Stamping recog_t holds _recognize back for 15 s, otherwise the
    // anger still left could restart the fight at once.
    if (level == 1 && r.fight_t > 20.0) {
        r.recog_t = _t;
        return end("angry", "idle");
    }
    if (_t - r.last_hit_by_target > CHASE_MAX_T) {
        r.recog_t = _t;
        return end("giveUp", "idle");
    }
    const std::string pid = *r.grudge;
    const bool chase = level >= 2 && _preset().chase;
    // A chaser closes in to 1.3 m, while one who only threatens keeps 2.4 m away.
    const double stop = chase ? 1.3 : 2.4;
    if (level == 3 && _pers(r).friends && _t - r.friends_t > 30.0) {
        r.friends_t = _t;
        _call_friends(r, pid);
    }
    r.yell_t -= dt;
    if (r.yell_t <= 0.0) {
        r.yell_t = _rnd(2.5, 4.5);
        const char* kind = chase ? "chase" : "threat";
        if (r.type == "babka" && level >= 2 && _rng.chance(0.6)) kind = "militia";
        _say(r, kind);
        if (d < stop + 0.4) _one_shot(r, "angry", 1.2);
    }
    const double to_p = std::atan2(target_p.x - r.x, target_p.y - r.z);
    if (d <= stop) {
        r.speed = 0.0;
        r.yaw = turn_to(r.yaw, to_p, 10.0 * dt);
        return {"angry", 0.0};
    }
    r.replan_t -= dt;
    // With a clear line the path is just the player's current position, renewed each step.
    // Clearing goal_key makes a later _follow_path plan afresh.
    if (_map.line_free(r.pos(), target_p)) {
        r.path = TownMap::Path{target_p};
        r.goal_key.reset();
        r.pi = 0;
    } else if (r.replan_t <= 0.0 || !r.path) {
        // Behind an obstacle the search runs at most about once a second while a path exists, and
        // falls back to a straight line when none is found.
        std::optional<TownMap::Path> path = _map.find_path(r.pos(), target_p);
        r.path = path ? std::move(*path) : TownMap::Path{target_p};
        r.pi = 0;
        r.goal_key = target_p;
        r.replan_t = 1.0;
    }
    // A used-up path leads straight to the player until the next search.
    glm::dvec2 target = (r.path && r.pi < r.path->size()) ? (*r.path)[r.pi] : target_p;
    if (glm::length(target - r.pos()) < 0.3) ++r.pi;
    const double spd = (chase && d > 3.0) ? r.def.run * 0.85 : r.def.speed * 1.3;
    // The step ends at the stopping distance: at 1.35 m with a stop of 1.3 m, at most 0.05 m is
    // walked.
    const double stepd = std::max(0.0, std::min(d - stop, spd * dt));
    const glm::dvec2 u = norm2(target.x - r.x, target.y - r.z);
    _move(r, u.x * stepd, u.y * stepd);
    r.yaw = turn_to(r.yaw, to_p, 9.0 * dt);
    r.speed = stepd / dt;
    return {r.speed > 2.2 ? "run" : r.speed > 0.1 ? "walk" : "angry", r.speed};
}

// Brings in residents within 15 m who chase. One call lifts a calm friend to 35, level 1; repeated
// calls stop at 70, level 2, so the call alone does not make friends call others in turn.
void TownCore::_call_friends(ResidentRecord& r, const std::string& pid) {
    _say(r, "callFriends", true);
    for (ResidentRecord& o : _npcs) {
        if (&o == &r || !o.alive || o.removed || !_pers(o).chase ||
            glm::length(o.pos() - r.pos()) > FRIENDS_R)
            continue;
        _anger_add(o, pid, FRIENDS_ADD, FRIENDS_CAP, false);
        if (_can_react(o) && (o.mode == "normal" || o.mode == "scared") && _in_yard(pid))
            _fight(o, pid);
    }
}

// Reacts to a player the resident is still angry with or remembers, at most once in 15 s and not
// while seated. True means that a reaction was started.
bool TownCore::_recognize(ResidentRecord& r, const TownPlayer& p) {
    if (r.seat || _t - r.recog_t <= 15.0) return false;
    const bool chase = _pers(r).chase;
    if (anger_of(r, p.id) >= 20.0) {
        r.recog_t = _t;
        if (chase) {
            _fight(r, p.id);
            return true;
        }
        _face(r, p.pos());
        _one_shot(r, "angry", 1.2);
        _say(r, "recognize", true);
        return true;
    }
    const double* m = r.memory.find(p.id);
    // An offence younger than 20 s is too fresh to count as a recollection, and after 180 s it no
    // longer counts.
    if (!m || !(_t - *m > 20.0 && _t - *m < ANGER_MEMORY)) return false;
    r.recog_t = _t;
    // Just above the level 1 bound. With the player near and no new offence it holds for 4 s and
    // then loses 2 points in 12 s, so a fight begun here cools off after about 16 s.
    r.anger_by[p.id] = 22.0;
    r.anger_t[p.id] = _t;
    _anger_sync(r);
    _face(r, p.pos());
    _one_shot(r, "angry", 1.2);
    _say(r, "recognize", true);
    if (chase) _fight(r, p.id);
    return true;
}

// Children do not die: they are left with 5 hp, knocked down unless already lying, and flee once
// they can react. For others the body stays in "dead" until _mode_step removes it.
void TownCore::_die(ResidentRecord& r, const glm::dvec2& dir, const std::string& pid) {
    if (_pers(r).child) {
        r.hp = 5.0;
        r.pending = PendingReaction{true, {}};
        if (!lying(r)) _fall(r, dir, 1.0, 3.0);
        return;
    }
    _unseat(r);
    r.carrier.reset();
    r.alive = false;
    r.hp = 0.0;
    _set_mode(r, "dead");
    r.dead_t = 0.0;
    r.path.reset();
    const std::optional<std::string> by =
        pid.empty() ? std::nullopt : std::optional<std::string>(pid);
    _emit({{"k", "die"}, {"n", r.n}, {"dir", {dir.x, dir.y}}, {"by", id_or_null(by)}});
    _snd(r.n, "scream");
    // The nearest living resident becomes the witness at whatever distance, as the search has no
    // range limit.
    ResidentRecord* witness = nullptr;
    double best = 1e18;
    for (ResidentRecord& o : _npcs) {
        if (&o == &r || !o.alive || o.removed) continue;
        double d = glm::length(o.pos() - r.pos());
        if (d < best) {
            best = d;
            witness = &o;
        }
    }
    if (witness) {
        _say(*witness, "murder", true);
        _scare(*witness, r.pos(), true);
    }
    // Without a known killer there is no fine. This one is sent regardless of the FINE_CD
    // cooldown, and the victim stands in as sender when nobody else is alive.
    if (by)
        _emit({{"k", "police"},
               {"n", witness ? witness->n : r.n},
               {"to", pid},
               {"fine", FINE_MURDER},
               {"murder", true}});
    if (r.n == _dog.owner) _dog.mode = "alone";
}

}  // namespace game
