// The town core: player actions, the hit rule, the grading of prop impacts and kicks, the
// reactions by tier and the shove.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/npc/town_core.h"
#include "game/npc/town_map.h"

namespace game {

namespace {

// Turns player messages into effects on residents. Parsing keeps only well-formed fields, input
// finds the target and a direction, and hits by props and kicks are graded into a tier from 0 to 3
// before the common hit routine takes them. That routine applies damage, records the offence,
// emits the event and then picks a reaction that depends on the resident's mode. Tiers lead from a
// flinch through a stagger and a fall to a launch, and escalation comes last, once the reaction
// has been set.
constexpr double TIER_WEIGHT[4] = {0.5, 1.0, 1.5, 2.5};
constexpr double J_LIGHT = 6.0, J_MEDIUM = 30.0;
constexpr double KICK_MASS = 8.0, KICK_J_PER_POWER = 0.1, KICK_POWER_MAX = 700.0;

std::optional<double> finite(const engine::json& m, const char* key) {
    const engine::json& v = engine::js::get(m, key);
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// All or nothing: a wrong length or a single non-finite entry rejects the whole vector.
template <int N>
std::optional<glm::vec<N, double>> vec(const engine::json& m, const char* key) {
    const engine::json& v = engine::js::get(m, key);
    if (!v.is_array() || v.size() != size_t(N)) return std::nullopt;
    glm::vec<N, double> out(0.0);
    for (int i = 0; i < N; ++i) {
        if (!v[size_t(i)].is_number()) return std::nullopt;
        const double d = v[size_t(i)].get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        out[i] = d;
    }
    return out;
}

engine::json v3(const glm::dvec3& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

TownInput TownInput::from_json(const engine::json& m) {
    TownInput in;
    in.k = engine::js::str(m, "k");
    // The range is tested before the cast, as converting a double that does not fit an int is
    // undefined. 1.5 or 2e6 leaves the default in place.
    if (auto n = finite(m, "n"); n && *n == std::floor(*n) && *n >= -1 && *n < 1e6) in.n = int(*n);
    if (const engine::json& k = engine::js::get(m, "kind"); k.is_string())
        in.kind = k.get<std::string>();
    in.dir = vec<2>(m, "dir");
    if (auto v = finite(m, "power")) in.power = *v;
    in.mass = finite(m, "mass");
    if (auto v = finite(m, "speed")) in.speed = *v;
    if (auto v = finite(m, "dy")) in.dy = *v;
    in.item = engine::js::str(m, "item");
    in.p = vec<3>(m, "p");
    if (auto v = vec<3>(m, "v")) in.v = *v;
    return in;
}

void TownCore::input(const std::string& pid, const TownInput& m) {
    // Guards the indexing below; index 8 is let through because it means the dog.
    if (m.n < 0 || m.n > DOG) return;
    glm::dvec2 dir(0.0, 1.0);
    const TownPlayer* p = _players.find(pid);
    glm::dvec2 target = m.n == DOG ? _dog.pos() : _npcs[size_t(m.n)].pos();
    // The message's own direction wins, then the line from player to target; with an unknown
    // player it stays (0, 1).
    if (m.dir)
        dir = norm2(m.dir->x, m.dir->y);
    else if (p)
        dir = norm2(target.x - p->x, target.y - p->z);
    if (m.n == DOG) {
        _dog_input(pid, m, dir);
        return;
    }
    ResidentRecord& r = _npcs[size_t(m.n)];
    if (!r.alive || r.removed) return;
    if (m.k == "hit") {
        if (m.kind == "kick") {
            HitInfo info = _kick_info(r, m, dir);
            _hit(r, pid, "prop", dir, &info);
        } else if (m.kind == "fist" || m.kind == "run") {
            _hit(r, pid, m.kind, dir, nullptr);
        } else {
            // Any kind other than kick, fist or run counts as a moving prop, and one slower than
            // 2.0 has no effect at all.
            if (m.speed < 2.0) return;
            HitInfo info = _prop_info(r, m, dir);
            _hit(r, pid, "prop", dir, &info);
        }
    } else if (m.k == "push") {
        _push(r, pid, dir);
    } else if (m.k == "grab") {
        _grab(r, pid);
    } else if (m.k == "drop") {
        // Only the player who carries this resident may drop it, and the same holds for a throw.
        if (r.carrier && *r.carrier == pid) _drop(r);
    } else if (m.k == "throw") {
        if (r.carrier && *r.carrier == pid) _throw(r, pid, m.p, m.v);
    }
}

void TownCore::_hit(ResidentRecord& r, const std::string& pid, const std::string& sev,
                    const glm::dvec2& dir, const HitInfo* info) {
    if (r.mode == "carried" || r.mode == "flying" || r.mode == "dead") return;
    const bool prop = sev == "prop" && info;
    double dmg = prop ? info->dmg : sev == "run" ? 10.0 : 7.0;
    if (r.mode == "fight") dmg *= 1.2;
    r.hp -= dmg;
    r.regen_t = 0.0;
    // A tier 2 hit weighs 1.5, and a head hit is recorded with a further factor of 1.5; fists
    // weigh 1.0 and running into someone 1.5.
    const double w = prop ? TIER_WEIGHT[std::clamp(info->tier, 0, 3)] : sev == "run" ? 1.5 : 1.0;
    _record(r, pid, w, prop && info->zone == "head" ? 1.5 : 1.0);
    if (r.mode == "fight" && r.grudge && *r.grudge == pid) r.last_hit_by_target = _t;
    TownEvent ev{{"k", "hit"}, {"n", r.n}, {"sev", sev}, {"by", pid}};
    if (prop) {
        ev["tier"] = info->tier;
        ev["zone"] = info->zone;
        ev["p"] = v3(info->p);
        ev["imp"] = info->J;
    }
    _emit(std::move(ev));
    const bool child = _pers(r).child;
    _violence(r.pos(), r, pid, w * 14.0 * 0.35, child);
    if (child) {
        _say(r, "cry", true);
        _fine(r, pid);
        // This floor sits before the death test, so a hit cannot bring a child to _die.
        r.hp = std::max(r.hp, 5.0);
    }
    if (r.hp <= 0.0) {
        _die(r, dir, pid);
        return;
    }
    const bool fight_pending = r.pending && !r.pending->flee;
    // A fighter who is fighting, angry enough or about to fight gives up at 30 percent of full hp:
    // with 100 hp, at 30 or less.
    const bool beaten = r.def.fighter &&
                        (r.mode == "fight" || anger_level(r.anger) >= 2 || fight_pending) &&
                        r.hp <= 0.3 * r.def.hp;
    // A resident on the ground does not fall again. The reaction is stored for when it gets up,
    // and being beaten puts flight ahead of whatever the anger would give.
    if (lying(r)) {
        if (prop)
            _emit({{"k", "rpush"},
                   {"n", r.n},
                   {"dir3", v3(info->dir3)},
                   {"imp", info->J},
                   {"p", v3(info->p)},
                   {"by", pid}});
        _say(r, beaten ? "lose" : "down");
        _snd(r.n, "hurt");
        if (beaten)
            r.pending = PendingReaction{true, {}};
        else if (auto p = _anger_pending(r, pid))
            r.pending = p;
        return;
    }
    if (r.mode == "getup") {
        _say(r, "hitLight");
        return;
    }
    _unseat(r);
    if (beaten) {
        _say(r, "lose", true);
        // The flight is stored before the fall so that it is there when the resident stands up.
        r.pending = PendingReaction{true, {}};
        _fall(r, dir, 1.1, 5.0);
        return;
    }
    const bool too_many = anger_of(r, pid) >= 50.0;
    if (sev == "fist") {
        // Three punches within 5 s knock the resident down. Punches at 0, 2 and 4 s do so; at 0, 3
        // and 6 s the first has expired, and only two count.
        r.fist.erase(
            std::remove_if(r.fist.begin(), r.fist.end(), [this](double f) { return _t - f > 5.0; }),
            r.fist.end());
        r.fist.push_back(_t);
        if (r.fist.size() >= 3) {
            r.fist.clear();
            _say(r, "hitMedium", true);
            _fall(r, dir, 0.7, _rnd(2.0, 3.0));
        } else {
            _say(r, too_many ? "repeated" : "fist", true);
            _react(r, "hit", dir, 0.35, 0.6);
        }
    } else if (sev == "run") {
        _say(r, "bump", true);
        _fall(r, dir, 1.0, _rnd(2.0, 3.0));
    } else if (prop) {
        _prop_react(r, pid, dir, *info, too_many);
    }
    _escalate(r, pid);
}

// The most specific source wins: the item's id, then its definition's own data, then its kind.
// Unknown things of 15 or more borrow the wardrobe profile, which the table must hold because the
// result is dereferenced directly.
HitProfile TownCore::_hit_profile(const std::string& item, double mass, const ItemDef* def) const {
    if (const HitProfile* p = TownTables::profile(item)) return *p;
    if (def && def->npc_hit.is_object()) return TownTables::profile_from_json(def->npc_hit);
    if (def && !def->kind.empty())
        if (const HitProfile* p = TownTables::profile(def->kind)) return *p;
    if (mass >= 15.0) return *TownTables::profile("wardrobe");
    return HitProfile{};
}

HitInfo TownCore::_prop_info(const ResidentRecord& r, const TownInput& m, const glm::dvec2& dir) {
    ItemDefRef def = (!m.item.empty() && _items) ? _items(m.item) : nullptr;
    // The definition's mass takes precedence over the one in the message; with neither it is 1.0.
    double mass = (def && def->mass > 0.0f) ? double(def->mass) : m.mass.value_or(1.0);
    return _grade(r, m, dir, m.item, mass, m.speed, m.dy, false);
}

HitInfo TownCore::_kick_info(const ResidentRecord& r, const TownInput& m, const glm::dvec2& dir) {
    const double power = std::clamp(m.power, 50.0, KICK_POWER_MAX);
    // A kick is graded as a prop of mass 8: power 400 gives an impulse of 40 and so a speed of 5.
    return _grade(r, m, dir, "", KICK_MASS, power * KICK_J_PER_POWER / KICK_MASS, 0.15, true);
}

HitInfo TownCore::_grade(const ResidentRecord& r, const TownInput& m, const glm::dvec2& dir,
                         const std::string& item, double mass, double speed, double dy, bool kick) {
    ItemDefRef def = (!item.empty() && _items) ? _items(item) : nullptr;
    HitInfo h;
    h.item = item;
    // Mass and speed are clamped before anything is derived from them, which bounds J and E. A
    // mass of 2 at speed 10 gives J = 20 and E = 100.
    h.mass = std::clamp(mass, 0.05, 200.0);
    h.speed = std::clamp(speed, 0.0, 30.0);
    h.J = h.mass * h.speed;
    h.E = 0.5 * h.mass * h.speed * h.speed;
    const HitProfile prof = _hit_profile(item, h.mass, def.get());

    h.p = {r.x, r.y + 1.1, r.z};
    // The reported contact point counts only within 1.6 horizontally and from 0.5 below to 2.3
    // above the feet; otherwise the torso default stays.
    if (m.p) {
        const glm::dvec3& q = *m.p;
        if (glm::length(glm::dvec2(q.x - r.x, q.z - r.z)) <= 1.6 &&
            std::abs((q.y - r.y) - 0.9) <= 1.4)
            h.p = q;
    }
    if (kick && h.p.y - r.y > 1.1) h.p.y = r.y + 1.0;  // a kick never reaches the head
    const double height = h.p.y - r.y;
    h.zone = height < 0.8 ? "legs" : height > 1.45 ? "head" : "torso";
    dy = std::clamp(dy, -1.0, 1.0);
    // Shrinks the horizontal part so that dir3 keeps unit length once dy is added.
    const double c = std::sqrt(std::max(0.0, 1.0 - dy * dy));
    h.dir3 = {dir.x * c, dy, dir.y * c};

    // The floor of 0.3 keeps the divisions below from blowing up on a tiny or zero stability.
    const double stab = std::max(0.3, _pers(r).stab);
    const glm::dvec2 f = r.forward();
    // True when the hit travels within 60 degrees of where the resident faces, so it comes from
    // behind and counts 1.3 times: J = 20 at stability 1 gives Je = 26.
    h.back = glm::dot(f, dir) > 0.5;
    h.Je = h.J / stab * (h.back ? 1.3 : 1.0);
    const double Ee = h.E / stab;
    const bool head = h.zone == "head";
    int tier = 0;
    // Later tests override earlier ones. Je = 20 is tier 1 on the torso but tier 2 on the head,
    // where the limit is 15. Tier 3 needs both impulse and energy, so a slow heavy push may fall
    // short.
    if (h.Je >= J_LIGHT) tier = 1;
    if (h.Je >= (head ? J_MEDIUM / 2 : J_MEDIUM)) tier = 2;
    if (h.Je >= prof.launch_j && Ee >= prof.launch_e) tier = 3;

    h.knock = prof.knock;
    h.fall_dur = 0.6;
    h.down = prof.down;
    if (h.zone == "legs") {
        if (tier == 1 && h.Je >= 12.0) tier = 2;
        h.knock *= 0.55;
        h.fall_dur = 0.5;
    } else if (h.zone == "torso") {
        h.knock *= 1.25;
    } else {
        if (tier >= 2) {
            h.fall_dur = 0.32;
            h.down += 1.0;
        }
        h.knock *= 0.9;
    }
    // The order matters: the profile's minimum and the drunk rule raise the tier, and the maximum
    // comes last so that it wins. With a maximum of 1, a drunk raised to 2 goes back to 1.
    if (prof.min && h.Je >= prof.min_j) tier = std::max(tier, *prof.min);
    if (_pers(r).drunk && tier == 1) tier = 2;
    if (prof.max) tier = std::min(tier, *prof.max);
    h.tier = tier;

    // Spin comes from how far the hit crosses the facing direction and how far off centre it
    // lands, with 0.4 as the full lever. A hit from straight ahead at full lever with J = 50 spins
    // at 3.0; small values of both give none.
    const double side = f.x * dir.y - f.y * dir.x;
    const glm::dvec2 o(h.p.x - r.x, h.p.z - r.z);
    const double lever = std::clamp(o.x * dir.y - o.y * dir.x, -0.4, 0.4) / 0.4;
    h.spin = (std::abs(side) > 0.35 || std::abs(lever) > 0.3)
                 ? std::clamp((0.6 * side + lever) * h.J * 0.06, -9.0, 9.0)
                 : 0.0;

    static constexpr double BASE[4] = {1.0, 4.0, 12.0, 25.0};
    static constexpr double PER_E[4] = {0.01, 0.02, 0.015, 0.012};
    // Tier 2 with E = 200 does 12 + 3 = 15, or 19.5 on the head. The cap of 70 applies after the
    // head factor.
    double dmg = BASE[tier] + PER_E[tier] * h.E;
    if (head) dmg *= 1.3;
    h.dmg = std::min(70.0, dmg);

    if (_debug) {
        char line[512];
        std::snprintf(line, sizeof line,
                      "[NPC_HIT] %s item=%s m=%.2f v=%.1f J=%.1f Je=%.1f E=%.0f zone=%s back=%s "
                      "tier=%d spin=%.1f",
                      r.type.c_str(), item.c_str(), h.mass, h.speed, h.J, h.Je, h.E, h.zone.c_str(),
                      h.back ? "true" : "false", h.tier, h.spin);
        _debug(line);
    }
    return h;
}

void TownCore::_prop_react(ResidentRecord& r, const std::string& pid, const glm::dvec2& dir,
                           const HitInfo& info, bool too_many) {
    const double J = info.J;
    switch (info.tier) {
        case 0:
            _say(r, too_many ? "repeated" : "hitLight", true);
            _react(r, "hit", dir, 0.06, 0.4);
            break;
        case 1:
            _say(r, too_many ? "repeated" : "hitLight", true);
            // Tier 1 splits on the effective impulse, but the distance moved uses the raw J: at J
            // = 10 a stagger covers 0.5 times the knock factor.
            if (info.Je >= 21.0)
                _react(r, "crouch", dir, std::clamp(0.25 + 0.02 * J, 0.3, 0.9) * info.knock, 1.3);
            else
                _react(r, "stagger", dir, std::clamp(0.25 + 0.025 * J, 0.3, 1.1) * info.knock, 0.9);
            break;
        case 2:
            _say(r, J > 70.0 ? "hitHeavy" : "hitMedium", true);
            // At J = 50 the fall covers 0.45 + 0.35 = 0.8 times knock, and the resident lies for
            // 1.8 + 0.75 = 2.55 s plus the profile's share.
            _fall(r, dir, std::clamp(0.45 + 0.007 * J, 0.5, 1.8) * info.knock,
                  std::clamp(1.8 + 0.015 * J, 2.0, 4.5) + info.down, &info);
            break;
        default:
            _say(r, "hitHeavy", true);
            _launch(r, pid, dir, info);
            break;
    }
}

void TownCore::_react(ResidentRecord& r, const char* anim, const glm::dvec2& dir, double dist,
                      double dur) {
    _set_mode(r, "react");
    r.react_dur = dur;
    // The speed that would cover dist in 0.35 s, whatever the length of the animation.
    r.react_v = dir * dist / 0.35;
    _one_shot(r, anim, dur);
    _face_attacker(r);
}

void TownCore::_push(ResidentRecord& r, const std::string& pid, const glm::dvec2& dir) {
    if (!_can_react(r)) {
        if (lying(r)) _say(r, "down");
        return;
    }
    r.pushes.erase(
        std::remove_if(r.pushes.begin(), r.pushes.end(),
                       [this](const ResidentRecord::Push& p) { return _t - p.t >= 40.0; }),
        r.pushes.end());
    r.pushes.push_back({_t, pid});
    _record(r, pid, 0.5);
    _unseat(r);
    int mine = 0;
    for (const ResidentRecord::Push& p : r.pushes)
        if (p.pid == pid) ++mine;
    // Zero means not drawn yet; the resident's own patience of 2 or 3 pushes is picked at the
    // first one.
    if (r.push_limit == 0) r.push_limit = _rng.chance(0.5) ? 2 : 3;
    _say(r, "push", true);
    _react(r, "stagger", dir, 0.55, 0.85);
    // The more patient of the two limits decides: with 2 drawn and a preset limit of 4, the third
    // push within 40 s adds anger. That player's pushes are then erased, so their count starts
    // over while those of others stay.
    if (mine >= std::max(r.push_limit, _preset().push_limit - 1)) {
        r.pushes.erase(
            std::remove_if(r.pushes.begin(), r.pushes.end(),
                           [&pid](const ResidentRecord::Push& p) { return p.pid == pid; }),
            r.pushes.end());
        _anger_add(r, pid, 15.0 * _pers(r).temper);
    }
    _escalate(r, pid);
}

}  // namespace game
