// The town core: schedules, benches and perception.
#include <algorithm>
#include <cmath>

#include "game/npc/town_core.h"
#include "game/npc/town_map.h"

namespace game {

// Runs one step of the current schedule entry and returns an animation name with a speed. A task
// first has the phase "move", walking to its goal, and then "do"; "go" and "walk" end while still
// moving. A done task is replaced at the start of the next call, so setting done is how other
// methods send the resident on to the next entry.
TownCore::Step TownCore::_step_task(ResidentRecord& r, double dt) {
    const std::vector<ScheduleStep>& sched = r.def.sched;
    if (sched.empty()) return {"idle", 0.0};
    auto advance = [&] {
        r.si = (r.si + 1) % sched.size();
        if (r.si == 0) ++r.rounds;
    };
    // An entry that cannot start is passed over at the cost of one idle step, so a schedule with
    // nothing startable cannot loop inside a call. With 3 entries and si at 2, advancing gives 0
    // and adds a round.
    if (!r.task || r.task->done) {
        if (r.task) advance();
        r.task = _start_task(r, sched[r.si]);
        r.path.reset();
        if (!r.task) {
            advance();
            return {"idle", 0.0};
        }
    }
    ResidentTask& T = *r.task;
    T.t += dt;

    if (T.phase == "move") {
        const double spd = r.def.speed * (T.walk_work ? 0.9 : 1.0);
        const bool arrived = _follow_path(r, dt, spd, T.goal);
        // Running out of time counts as arriving, so a blocked resident does not hang on one
        // entry. T.t is not restarted between the points of a walk, which therefore share the 90
        // s.
        if (!arrived && T.t <= 90.0)
            return {T.walk_work ? "walk" : T.act ? "walkAct" : "walk", r.speed};
        r.speed = 0.0;
        if (T.kind == "go") {
            T.done = true;
            return {"idle", 0.0};
        }
        if (T.kind == "walk") {
            ++T.wi;
            if (T.wi >= T.pts.size()) {
                T.done = true;
            } else {
                // The old path leads to the previous point, so it is dropped together with the old
                // goal.
                T.goal = T.pts[T.wi];
                r.path.reset();
            }
            return {T.act ? "walkAct" : "walk", 0.0};
        }
        if (T.kind == "sit") {
            // Nothing reserves the seat during the walk, so it is tested again on arrival.
            if (!T.seat_ref || _seat_taken(r, *T.seat_ref)) {
                T.done = true;
                return {"idle", 0.0};
            }
            r.seat = T.seat_ref;
            r.seat_from = r.pos();
            _set_mode(r, "sitdown");
            T.phase = "do";
            T.t = 0.0;
            return {"sit", 0.0};
        }
        if (T.kind == "talk") {
            // A resident's n doubles as its index in _npcs, here and where talk_with is followed
            // below.
            ResidentRecord* p = (T.partner >= 0 && T.partner < int(_npcs.size()))
                                    ? &_npcs[size_t(T.partner)]
                                    : nullptr;
            if (!_partner_ok(p)) {
                T.done = true;
                return {"idle", 0.0};
            }
            T.phase = "do";
            T.t = 0.0;
            T.dur = _rnd(T.span0, T.span1);
            // Both records are linked and share one end time, so the partner chats from inside its
            // own task, which keeps running.
            r.talk_with = p->n;
            p->talk_with = r.n;
            r.talk_until = p->talk_until = _t + T.dur;
            if (T.seat_ref && !_seat_taken(r, *T.seat_ref)) {
                r.seat = T.seat_ref;
                r.seat_from = r.pos();
                _set_mode(r, "sitdown");
            }
            return {"talk", 0.0};
        }
        T.phase = "do";  // "work"
        T.t = 0.0;
        return {"idle", 0.0};
    }

    // The do phase.
    if (T.face) r.yaw = turn_to(r.yaw, std::atan2(T.face->x - r.x, T.face->y - r.z), 4.0 * dt);
    bool talking = r.talk_with && _t < r.talk_until;
    if (talking) {
        ResidentRecord& p = _npcs[size_t(*r.talk_with)];
        // A partner who died or left "normal" ends the chat: zeroing the end time makes the
        // recheck below false, and talk_with is then cleared.
        if (!p.alive || p.mode != "normal") {
            r.talk_until = 0.0;
        } else {
            if (!r.seat) r.yaw = turn_to(r.yaw, std::atan2(p.x - r.x, p.z - r.z), 4.0 * dt);
            if (_t > r.talk_line_t) {
                r.talk_line_t = _t + _rnd(4.0, 8.0);
                if (_rng.chance(0.6)) _say(r, "talk");
            }
        }
        talking = _t < r.talk_until;
    }
    if (!talking) r.talk_with.reset();

    if (T.kind == "sit") {
        // The task is not marked done here. _stand_up() starts "standup", and _step_seat()
        // finishes the task once the resident is off the bench; the changed mode also makes a chat
        // partner break off.
        if (T.t > T.dur) {
            _stand_up(r);
            return {"idle", 0.0};
        }
        return {talking ? "sitTalk" : T.act ? "sitAct" : "sit", 0.0};
    }
    if (T.kind == "talk") {
        if (_t >= r.talk_until) {
            if (r.seat) {
                _stand_up(r);
                return {"sit", 0.0};
            }
            T.done = true;
            return {"idle", 0.0};
        }
        return {r.seat ? "sitTalk" : "talk", 0.0};
    }
    // "work"
    if (T.t > T.dur) T.done = true;
    if (talking) return {r.seat ? "sitTalk" : "talk", 0.0};
    if (T.work == "idle" || T.work == "look") return {T.work, 0.0};
    if (T.work == "talk") {
        if (_t > r.talk_line_t) {
            _say(r, "talk");
            r.talk_line_t = _t + _rnd(4.0, 7.0);
        }
        return {"talk", 0.0};
    }
    if (T.work == "sweep") {
        T.sw -= dt;
        // sw starts at 0, so the first step draws a spot before off is ever used.
        if (T.sw <= 0.0) {
            T.sw = _rnd(2.0, 4.0);
            const double ox = _rnd(-1.2, 1.2), oz = _rnd(-0.6, 0.6);
            T.off = _map.nearest_free(T.goal.x + ox, T.goal.y + oz);
        }
        const glm::dvec2 to = T.off - r.pos();
        const double d = glm::length(to);
        if (d > 0.1) {
            // The stride is capped by the distance left, so the sweeper cannot overshoot: with dt
            // 0.05 it is at most 0.0175 m. The 0.1 m threshold also keeps the division away from
            // zero.
            const double stepd = std::min(d, 0.35 * dt);
            _move(r, to.x / d * stepd, to.y / d * stepd);
        }
    }
    return {"work", 0.0};
}

// Turns a schedule entry into a task, or returns nullopt when it cannot be done now, which makes
// _step_task() skip it.
std::optional<ResidentTask> TownCore::_start_task(const ResidentRecord& r, const ScheduleStep& s) {
    ResidentTask T;
    T.kind = s.kind;
    T.act = s.act;
    T.walk_work = s.walk_work;
    if (s.kind == "go") {
        if (s.pts.empty()) return std::nullopt;
        T.goal = _map.nearest_free(s.pts[0].x, s.pts[0].y);
        return T;
    }
    if (s.kind == "walk") {
        if (s.pts.empty()) return std::nullopt;
        for (const glm::dvec2& p : s.pts) T.pts.push_back(_map.nearest_free(p.x, p.y));
        T.wi = 0;
        T.goal = T.pts[0];
        return T;
    }
    if (s.kind == "sit") {
        BenchSeat seat = TownMap::bench_seat(s.bench, s.slot);
        if (_seat_taken(r, seat)) {
            // The other slot of the same bench is the fallback: if slot 1 is taken, slot 0 is
            // tried, and with both taken the entry is skipped.
            seat = TownMap::bench_seat(s.bench, s.slot != 0 ? 0 : 1);
            if (_seat_taken(r, seat)) return std::nullopt;
        }
        T.seat_ref = seat;
        T.goal = seat.app;
        T.dur = _rnd(s.t0, s.t1);
        return T;
    }
    if (s.kind == "work") {
        T.work = s.work;
        T.goal = _map.nearest_free(s.at.x, s.at.y);
        T.dur = _rnd(s.t0, s.t1);
        T.face = s.face;
        return T;
    }
    if (s.kind == "talk") {
        const ResidentRecord* p = nullptr;
        for (const ResidentRecord& o : _npcs)
            if (o.type == s.partner) {
                p = &o;
                break;
            }
        if (!_partner_ok(p) || glm::length(p->pos() - r.pos()) > 45.0) return std::nullopt;
        T.partner = p->n;
        // The length of the chat is drawn from this span only on arrival, so the walk does not use
        // it up.
        T.span0 = s.t0;
        T.span1 = s.t1;
        // The partner's own slot counts as taken, so this finds the place beside them. With no
        // free slot the visitor stands 1.1 m in front instead.
        if (p->seat && s.sit_near) {
            const int bi = _bench_of(*p->seat);
            for (int slot = 0; slot < 2; ++slot) {
                BenchSeat seat = TownMap::bench_seat(bi, slot);
                if (!_seat_taken(r, seat)) {
                    T.seat_ref = seat;
                    T.goal = seat.app;
                    return T;
                }
            }
        }
        const glm::dvec2 front = p->pos() + p->forward() * 1.1;
        T.goal = _map.nearest_free(front.x, front.y);
        return T;
    }
    return std::nullopt;
}

// A partner must be settled: doing its task or seated, nearly still, and not already in a chat.
// Null is accepted and gives false, so callers can pass a failed search straight in.
bool TownCore::_partner_ok(const ResidentRecord* p) const {
    if (!p || !p->alive || p->removed || p->mode != "normal" || !p->task) return false;
    if (!(p->task->phase == "do" || p->seat)) return false;
    return !p->talk_with && p->speed < 0.2;
}

// Recovers the bench index by position, taking the bench that has the seat nearest to the given
// one.
int TownCore::_bench_of(const BenchSeat& seat) const {
    int best = 0;
    double bd = 1e18;
    for (int bi = 0; bi < TownMap::BENCH_COUNT; ++bi)
        for (int slot = 0; slot < 2; ++slot) {
            const double d = glm::length(TownMap::bench_seat(bi, slot).seat - seat.seat);
            if (d < bd) {
                bd = d;
                best = bi;
            }
        }
    return best;
}

// Seats are compared by position, within 0.3 m. Only residents who hold a seat count, not those
// still walking to one; the dead and r itself do not block it.
bool TownCore::_seat_taken(const ResidentRecord& r, const BenchSeat& seat) const {
    for (const ResidentRecord& o : _npcs)
        if (&o != &r && o.alive && o.seat && glm::length(o.seat->seat - seat.seat) < 0.3)
            return true;
    return false;
}

// Without a seat there is nothing to rise from, so the task ends at once.
void TownCore::_stand_up(ResidentRecord& r) {
    if (!r.seat) {
        if (r.task) r.task->done = true;
        return;
    }
    _set_mode(r, "standup");
}

// Takes the resident off the bench at once, without the "standup" slide, and ends its task and
// chat. Modes other than the two seat ones are left as they are.
void TownCore::_unseat(ResidentRecord& r) {
    if (!r.seat) return;
    const BenchSeat seat = *r.seat;
    r.seat.reset();
    if (r.mode == "sitdown" || r.mode == "standup") _set_mode(r, "normal");
    // Moves 70% of the way to the approach point: from a seat at x 0 with the approach at x 1, the
    // resident lands at 0.7.
    r.x += (seat.app.x - r.x) * 0.7;
    r.z += (seat.app.y - r.z) * 0.7;
    if (r.task) r.task->done = true;
    r.talk_with.reset();
}

TownCore::Step TownCore::_step_seat(ResidentRecord& r, double dt, bool sitting_down) {
    if (!r.seat) {
        _set_mode(r, "normal");
        return {"idle", 0.0};
    }
    // A copy, because r.seat is reset below when rising ends.
    const BenchSeat seat = *r.seat;
    // The slide takes 0.8 s, so a mode_t of 0.4 puts the resident halfway.
    const double k = std::min(1.0, r.mode_t / 0.8);
    const glm::dvec2 from = sitting_down ? r.seat_from : seat.seat;
    const glm::dvec2 to = sitting_down ? seat.seat : seat.app;
    r.x = from.x + (to.x - from.x) * k;
    r.z = from.y + (to.y - from.y) * k;
    r.yaw = turn_to(r.yaw, seat.yaw, 8.0 * dt);
    if (k >= 1.0) {
        _set_mode(r, "normal");
        if (!sitting_down) {
            r.seat.reset();
            if (r.task) r.task->done = true;
        }
    }
    return {sitting_down ? "sit" : "idle", 0.0};
}

// Lets a resident react to the nearest player. Recognition comes first and works out to 4 m;
// remarks need less than 2 m and two expired cooldowns.
void TownCore::_perceive(ResidentRecord& r, double dt) {
    r.near_cd -= dt;
    const Near near = _nearest_player(r.x, r.y, r.z, 4.0);
    if (!near.p) return;
    const TownPlayer& p = *near.p;
    if (_recognize(r, p)) return;
    if (near.d >= 2.0 || r.near_cd > 0.0) return;
    // This cooldown is per player, while near_cd covers all players: after a remark at 100 s the
    // same player draws none before 118 s, but another may once near_cd runs out.
    if (const double* last = r.near_by.find(p.id); last && _t - *last < 18.0) return;
    // Both cooldowns start before the type is looked at, so a pacan who stays silent has used his
    // chance too.
    r.near_by[p.id] = _t;
    r.near_cd = _rnd(8.0, 13.0);
    const char* kind = r.aggro >= 1 ? "angry" : "near";
    const bool still = r.speed < 0.2;
    if (r.type == "pacan") {
        if (r.aggro >= 1 || _rng.chance(0.3)) _say(r, kind);
    } else if (r.type == "mama") {
        _say(r, kind);
        if (!r.seat) {
            _set_mode(r, "scared");
            r.scared_from = p.pos();
            r.mode_t = 0.4;
        }
    } else if (r.type == "babka") {
        _say(r, kind);
        if (r.seat || still) _one_shot(r, "cross", 1.8);
    } else if (r.type == "dvornik") {
        _say(r, kind);
        if (!r.seat) {
            _face(r, p.pos());
            _one_shot(r, "angry", 1.2);
        }
    } else if (r.type == "ded") {
        _say(r, kind);
        if (still && !r.seat) _one_shot(r, "angry", 1.2);
    } else {
        _say(r, kind);
    }
}

}  // namespace game
