// Kicks, punches and pushes.
#include <algorithm>
#include <cmath>

#include "game/core/game.h"
#include "game/core/interact.h"
#include "game/core/phys.h"
#include "game/net/net.h"
#include "game/player/player.h"
#include "game/player/player_services.h"

namespace game {

// Turns the hold time of a kick into charge and power, and delivers kicks, punches and pushes
// along the camera's aim. Both strikes combine a physics ray with the interaction picker, so
// targets with and without a solid body can be found, and both accept only a target that has
// ON_HIT. Fatigue, animation and the whoosh are spent whether or not something was found. Damage
// goes out through net.act, except where a target handles on_kick itself. The cooldowns kick_cd
// and punch_cd are separate, so a kick does not delay a punch.
float Player::kick_charge() const {
    float t;
    if (kick_hold >= 0.0f)
        t = kick_hold;
    else if (rmb_hold >= RMB_KICK_T)
        t = rmb_hold - RMB_KICK_T + KICK_TAP_T;
    else
        return -1.0f;
    return std::clamp((t - KICK_TAP_T) / KICK_CHARGE_T, 0.0f, 1.0f);
}

// The speed bonus is added before strength and fatigue scale the sum, and the cap comes last. A
// speed of 5.4 adds 40 * 2.4 = 96.
float Player::_kick_power(float t) const {
    float c = std::clamp((t - KICK_TAP_T) / KICK_CHARGE_T, 0.0f, 1.0f);
    float p = KICK_POWER_QUICK + (KICK_POWER_FULL - KICK_POWER_QUICK) * c;
    if (hspeed > 3.0f) p += 40.0f * (hspeed - 3.0f);
    p *= std::clamp(strength(), 0.7f, 1.3f);
    if (fatigue > 90.0f) p *= 0.6f;
    return std::min(p, KICK_POWER_MAX);
}

void Player::_kick(float power) {
    if (kick_cd > 0.0f || dead || driving) return;
    kick_cd = 0.6f;
    glm::vec3 o = cam_pos(), d = cam_dir();
    glm::vec3 flat(d.x, 0.0f, d.z);
    // Looking almost straight up or down leaves hardly any horizontal part, and normalising a zero
    // vector would give NaN, so the player's facing is used instead.
    flat = glm::length(flat) < 0.05f ? forward() : glm::normalize(flat);

    Interact* picker = _interact();
    std::vector<uint64_t> ex = _exclude();
    const RaySpace* space = _env.game.space();
    Interactable* kicked = nullptr;
    glm::vec3 point(0.0f);
    auto owner_hit = [&](const std::optional<RayHit>& hit) -> Interactable* {
        if (!hit || !picker) return nullptr;
        Interactable* o2 = picker->owner_of(hit->collider.get());
        if (!o2 || !o2->has(Interactable::ON_HIT)) return nullptr;
        return o2;
    };
    // A target with only an interaction hitbox (the dog has no body) is found by the picker,
    // as a punch finds it, unless something solid stands nearer on the same line.
    auto area_hit = [&](const glm::vec3& from, const glm::vec3& dir, float range,
                        const std::optional<RayHit>& solid) -> Interactable* {
        if (!picker) return nullptr;
        std::optional<PickResult> pick = picker->pick(from, dir, range, ex);
        if (!pick) return nullptr;
        Interactable* po = pick->owner.get();
        if (!po || !po->has(Interactable::ON_HIT)) return nullptr;
        // With the pick at 1.5, a solid hit at 1.3 blocks it but one at 1.45 does not; the margin
        // keeps a surface at about the target's own depth from hiding it.
        if (solid && solid->distance < pick->dist - 0.1f) return nullptr;
        point = pick->point;
        return po;
    };
    auto hit = Phys::raycast(space, o, d, KICK_RANGE, Phys::Q_HIT, ex);
    if ((kicked = owner_hit(hit))) point = hit->point;
    if (!kicked) kicked = area_hit(o, d, KICK_RANGE, hit);
    // Tried only when the camera line found nothing: two level probes at different heights, so a
    // kick can land on something low while the player looks ahead.
    for (float lift : {0.45f, 0.9f}) {
        if (kicked) break;
        glm::vec3 from = pos + glm::vec3(0.0f, lift, 0.0f);
        auto probe = Phys::raycast(space, from, flat, 1.4f, Phys::Q_HIT, ex);
        if ((kicked = owner_hit(probe))) point = probe->point;
        if (!kicked) kicked = area_hit(from, flat, 1.4f, probe);
    }

    fatigue = std::min(100.0f, fatigue + 2.5f + power / 150.0f);
    kick = 0.06f;
    pitch = std::clamp(pitch - 0.04f, -1.52f, 1.52f);
    _body_trigger("kick");
    _env.net.anim("kick");
    _sfx("whoosh", {{"vol", 0.5}});
    if (!kicked) return;

    ObjRef guard(dynamic_cast<engine::Object*>(kicked));
    // A target without its own kick handler takes a plain hit instead: power 400 becomes 5 damage,
    // with the direction tilted upward.
    if (kicked->has(Interactable::ON_KICK))
        kicked->on_kick(power, flat, point);
    else
        _env.net.act(kicked, "on_hit",
                     {Var(double(power / 80.0f)),
                      Var(glm::normalize(flat + glm::vec3(0, 0.35f, 0))), Var(point), Var("kick")});
    _sfx("punch", {{"pos", {point.x, point.y, point.z}}});
    _env.game.stats.add("kicks");
    shake(0.07f);
    _emit("player:hit", Var(guard));
}

void Player::_rmb_tap() {
    if (held()) {
        _env.game.toast(_t("notify.handsFull"));
        return;
    }
    _punch(running || hspeed > 4.2f ? "push" : "punch");
}

void Player::_punch(const std::string& kind) {
    if (punch_cd > 0.0f || dead) return;
    const bool push = kind == "push";
    punch_cd = push ? 0.55f : 0.42f;
    glm::vec3 o = cam_pos(), d = cam_dir();
    std::vector<uint64_t> ex = _exclude();
    Interact* picker = _interact();
    auto ray = Phys::raycast(_env.game.space(), o, d, 1.7f, Phys::Q_HIT, ex);
    std::optional<PickResult> pick = picker ? picker->pick(o, d, 1.7f, ex) : std::nullopt;

    Interactable* who = nullptr;
    glm::vec3 point(0.0f);
    float cand = 1e9f;
    Interactable* ray_owner = ray && picker ? picker->owner_of(ray->collider.get()) : nullptr;
    if (ray_owner && ray_owner->has(Interactable::ON_HIT)) {
        who = ray_owner;
        point = ray->point;
        cand = ray->distance;
    }
    if (pick) {
        Interactable* po = pick->owner.get();
        // The picked target counts only if the ray met nothing, met that same target, or met
        // something no more than 0.1 nearer.
        bool ray_ok = !ray || ray_owner == po || ray->distance > pick->dist - 0.1f;
        // The pick must beat the ray's own target by more than 0.05; on a near tie the ray's
        // target and contact point stay.
        if (po && po->has(Interactable::ON_HIT) && pick->dist < cand - 0.05f && ray_ok) {
            who = po;
            point = pick->point;
        }
    }

    fatigue = std::min(100.0f, fatigue + (push ? 3.0f : 2.0f));
    kick = 0.04f;
    _body_trigger("punch");
    _env.net.anim("punch");
    _sfx("whoosh", {{"vol", 0.35}});
    bool on_prop = who && dynamic_cast<PropLike*>(who) != nullptr;
    // A push works on props and NPCs only; with another kind of target it ends as a miss, after
    // the fatigue is paid.
    if (push && who && !on_prop && !who->is_npc()) who = nullptr;
    if (who) {
        ObjRef guard(dynamic_cast<engine::Object*>(who));
        // A pushed prop takes no damage but still gets its on_hit, with the direction and the kind
        // "push".
        float dmg = push ? (on_prop ? 0.0f : 6.0f * strength()) : 3.0f * strength();
        _env.net.act(who, "on_hit", {Var(double(dmg)), Var(d), Var(point), Var(kind)});
        _sfx("punch", {{"pos", {point.x, point.y, point.z}}});
        if (!push) _env.game.stats.add("punches");
        shake(0.06f);
        _emit("player:hit", Var(guard));
        return;
    }
    // Reached when a punch found no target but the ray met something: the player is the one hurt,
    // by 3. A push skips this.
    if (!push && ray) {
        glm::vec3 p = ray->point;
        _sfx("punch", {{"pos", {p.x, p.y, p.z}}});
        if (auto* fx = _env.game.get<ParticleBurst>(Slot::fx))
            fx->burst("dust", p, ray->normal,
                      std::max(1, int(std::lround(4.0 * fx->quality_factor()))));
        hurt(3.0f, "notify.punchWall");
        shake(0.08f);
    }
}

}  // namespace game
