// The town core: the dog of resident 5.
#include <algorithm>
#include <cmath>

#include "game/npc/town_core.h"
#include "game/npc/town_map.h"

namespace game {

// Runs the dog as a set of timers on its record: an input only sets deadlines and a flee point,
// and each step turns them into one behaviour. The step tests them in a fixed order, flight first,
// then chase, wagging, following the owner and waiting, so an earlier state hides a later one.
// Each branch picks just a target, speed and animation; the shared tail does the moving, the leash
// and the push out of obstacles. A hit or push also angers an owner who is close enough and able
// to react.
void TownCore::_dog_input(const std::string& pid, const TownInput& m, const glm::dvec2& dir) {
    DogRecord& d = _dog;
    ResidentRecord& owner = _npcs[size_t(d.owner)];
    const double to_owner = glm::length(owner.pos() - d.pos());
    if (m.k == "pet") {
        if (_t < d.flee_until) return;
        d.wag_until = _t + 3.0;
        // 99 is past the limit of 5 in the step, so barking at nearby players stays off even after
        // calm_until, until the idle branch finds nobody near and zeroes the count.
        d.bark_n = 99;
        d.calm_until = _t + 25.0;
        _snd(DOG, "wag");
        if (owner.alive && to_owner <= 6.0 && _rng.chance(0.6)) _say(owner, "dogPet");
        return;
    }
    if (m.k != "hit" && m.k != "push") return;
    d.flee_until = _t + 4.0;
    d.wag_until = 0.0;
    d.flee_to = _map.nearest_free(d.x + dir.x * 7.0, d.z + dir.y * 7.0);
    d.chase_p = pid;
    // The chase outlasts the flight by 25 s: hit at t = 10, the dog runs until 14 and then hunts
    // this player until 39.
    d.chase_until = _t + 29.0;
    _snd(DOG, "yelp");
    _emit({{"k", "hit"}, {"n", DOG}, {"sev", "light"}, {"by", pid}});
    if (owner.alive && _can_react(owner) && to_owner <= 12.0) {
        _record(owner, pid, 2.5);
        _say(owner, "dogHit", true);
        if (owner.mode == "normal") {
            _unseat(owner);
            _face_attacker(owner);
            _one_shot(owner, "angry", 1.4);
        }
        _escalate(owner, pid);
    }
}

void TownCore::_step_dog(double dt) {
    DogRecord& d = _dog;
    d.mode_t += dt;
    const Near near = _nearest_player(d.x, d.y, d.z, 6.0);
    const ResidentRecord& owner = _npcs[size_t(d.owner)];
    const bool able =
        owner.alive && !owner.removed && owner.mode != "carried" && owner.mode != "flying";
    const TownPlayer* chased = nullptr;
    // A chased player who leaves the yard or dies only suspends the chase; the deadline is kept,
    // so coming back in time resumes it.
    if (d.chase_p && _t < d.chase_until) {
        const TownPlayer* p = _player(d.chase_p);
        if (p && p->in_yard && p->alive) chased = p;
    }
    auto face = [&](const glm::dvec2& p, double rate) {
        d.yaw = turn_to(d.yaw, std::atan2(p.x - d.x, p.y - d.z), rate * dt);
    };
    std::optional<glm::dvec2> target;
    double speed = 0.0;
    std::string anim;
    const bool fleeing = _t < d.flee_until;
    if (fleeing) {
        target = d.flee_to;
        speed = 4.2;
        anim = "run";
    } else if (chased) {
        face(chased->pos(), 8.0);
        anim = "bark";
        const glm::dvec2 to = chased->pos() - d.pos();
        const double dist = glm::length(to);
        if (dist > 1.7) {
            // The dog aims 1.4 short of the player but starts running only beyond 1.7; the gap
            // keeps it from switching between running and barking at one distance.
            target = chased->pos() - norm2(to.x, to.y) * 1.4;
            speed = 4.0;
            anim = "run";
        }
        if (_t > d.bark_t) {
            d.bark_t = _t + _rnd(0.6, 1.2);
            _snd(DOG, _rng.chance(0.4) ? "growl" : "bark");
        }
    } else if (_t < d.wag_until) {
        anim = "wag";
        if (near.p) face(near.p->pos(), 6.0);
    } else if (able) {
        const double a = owner.yaw;
        // Heel is 0.6 behind the owner and 0.9 to the side: for an owner at the origin with yaw 0
        // it is (0.9, -0.6).
        const glm::dvec2 heel = owner.pos() + glm::dvec2(-std::sin(a), -std::cos(a)) * 0.6 +
                                glm::dvec2(std::cos(a), -std::sin(a)) * 0.9;
        const double dist = glm::length(heel - d.pos());
        if (owner.mode == "fight" && owner.grudge) {
            if (const TownPlayer* p = _player(owner.grudge)) {
                face(p->pos(), 8.0);
                anim = "bark";
                if (_t > d.bark_t) {
                    d.bark_t = _t + _rnd(1.3, 2.2);
                    _snd(DOG, _rng.chance(0.3) ? "growl" : "bark");
                }
            }
            if (dist > 1.8) {
                target = heel;
                speed = 3.5;
                anim = "run";
            }
        } else if (owner.speed > 0.2 || dist > 2.0) {
            target = heel;
            // Speed falls with distance so the dog eases into place: 1.0 away gives 1.6 and a
            // walk, 2.0 gives 3.2 and a run, and from 2.5 on it is capped at 4.0.
            speed = std::clamp(1.6 * dist, 0.4, 4.0);
            anim = speed > 2.2 ? "run" : "walk";
        } else if (near.p && near.d <= 4.5 && _t >= d.calm_until) {
            face(near.p->pos(), 6.0);
            anim = "bark";
            // One series is five sounds, the fourth and fifth being growls; then the dog stays
            // quiet until the count is reset.
            if (_t > d.bark_t && d.bark_n < 5) {
                d.bark_t = _t + _rnd(0.8, 1.6);
                ++d.bark_n;
                _snd(DOG, d.bark_n > 3 ? "growl" : "bark");
                ResidentRecord& o = _npcs[size_t(d.owner)];
                if (d.bark_n == 1 && o.alive && o.mode == "normal") _say(o, "near");
            }
        } else {
            // The reset needs nobody within 6.0, while barking starts at 4.5, so stepping back and
            // forth across 4.5 does not start a new series.
            if (!near.p) d.bark_n = 0;
            d.sniff_t -= dt;
            if (d.sniff_t <= 0.0) {
                d.sniff_t = _rnd(2.0, 5.0);
                const double ox = _rnd(-1.6, 1.6), oz = _rnd(-1.6, 1.6);
                d.wander = _map.nearest_free(owner.x + ox, owner.z + oz);
            }
            if (d.wander && glm::length(*d.wander - d.pos()) > 0.3) {
                target = d.wander;
                speed = 0.9;
                anim = "walk";
            } else {
                anim = "sniff";
            }
        }
    } else {
        // Stored once, the first time the owner cannot be followed, and used as the waiting place
        // if the owner is dead; a living owner is waited for at their current position.
        if (!d.home) d.home = owner.pos() + glm::dvec2(0.8, 0.0);
        const glm::dvec2 wait = owner.alive ? owner.pos() : *d.home;
        const bool close = near.p && near.d <= 4.5;
        if (glm::length(wait - d.pos()) > 1.2) {
            target = wait;
            speed = 2.0;
            anim = "walk";
        } else {
            anim = close ? "bark" : "sniff";
            if (_t > d.bark_t) {
                d.bark_t = _t + _rnd(3.0, 6.0);
                _snd(DOG, close ? "growl" : "whine");
            }
        }
    }

    d.speed = 0.0;
    if (target) {
        const glm::dvec2 to = *target - d.pos();
        const double dist = glm::length(to);
        if (dist > 0.05) {
            const double stepd = std::min(dist, speed * dt);
            d.x += to.x / dist * stepd;
            d.z += to.y / dist * stepd;
            d.yaw = turn_to(d.yaw, std::atan2(to.x, to.y), 10.0 * dt);
            d.speed = stepd / dt;
        }
    }
    // The leash: a dog 3.0 from its owner is put back at 2.4 in the same direction. Flight and
    // chase are exempt, or the dog could not get away or reach its target.
    if (able && !fleeing && !chased) {
        const glm::dvec2 off = d.pos() - owner.pos();
        if (glm::length(off) > 2.4) {
            const glm::dvec2 at = owner.pos() + norm2(off.x, off.y) * 2.4;
            d.x = at.x;
            d.z = at.y;
        }
    }
    // Runs last because both the move and the leash can place the dog inside an obstacle.
    const glm::dvec3 p = _map.push_out({d.x, 0.0, d.z}, 0.28);
    d.x = p.x;
    d.z = p.z;
    d.y = 0.0;
    d.anim = anim.empty() ? "idle" : anim;
}

}  // namespace game
