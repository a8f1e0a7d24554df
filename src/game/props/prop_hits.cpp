// Hits of a prop on people of the yard: contact starts, and for a while after a throw or a
// kick a ray sweep along the prop's path, so a fast prop cannot pass through a thin person
// between two physics steps.
#include <cmath>

#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/props/prop.h"

namespace game {

namespace phys = engine::physics;

Interactable* Prop::_npc_owner(phys::BodyId body) const {
    if (!_env.bodies) return nullptr;
    engine::Node* n = _env.bodies->node_of(body);
    if (!n) return nullptr;
    // The node found for the body need not be the person: its meta names the object that answers
    // for it, which must also accept prop hits.
    ObjRef ref = n->get_meta<ObjRef>(meta::OWNER_OBJ);
    auto* owner = dynamic_cast<Interactable*>(ref.get());
    if (!owner || !owner->has(Interactable::ON_PROP_HIT)) return nullptr;
    return owner;
}

bool Prop::_npc_hit_ready(const Interactable* owner) const {
    auto* obj = dynamic_cast<const engine::Object*>(owner);
    // The time is kept on this prop under a name made from the person, so each pair has its own
    // cooldown. The default of -99 makes a first hit ready even at game time 0.
    double last = get_meta<double>(npc_hit_meta(obj), -99.0);
    return _env.game.time - last >= NPC_HIT_CD;
}

void Prop::_report_npc_hit(Interactable* owner, phys::BodyId body, const glm::vec3& v,
                           const glm::vec3& point) {
    if (removed || held || _follow.puppet) return;
    float speed = glm::length(v);
    const double now = _env.game.time;
    bool thrown = has_meta("thrown_t") && now - get_meta<double>("thrown_t", -1e9) < THROWN_WINDOW;
    // At 2.5 m/s a recently thrown prop is reported and any other is not. Returning before the
    // meta is written means a slow touch does not start the cooldown, and the division by `speed`
    // below never meets zero.
    if (speed < (thrown ? 2.0f : 3.0f)) return;
    set_meta(npc_hit_meta(dynamic_cast<const engine::Object*>(owner)), now);
    bool bone = (_env.physics.layer(body) & Phys::RAGDOLL) != 0;
    owner->on_prop_hit(_def->mass, speed, v / speed, point, _def->id, bone);
}

glm::vec3 Prop::_pre_impact_v() const {
    // The collision may already have slowed the body when a contact is seen, so the fastest of the
    // current, previous and remembered velocities is used: 1 now and 6 earlier gives 6.
    glm::vec3 best = velocity();
    auto take = [&](const glm::vec3& c) {
        if (glm::length(c) > glm::length(best)) best = c;
    };
    take(prev_v);
    for (int i = 0; i < _vel_history_n; ++i) take(_vel_history[i]);
    return best;
}

glm::vec3 Prop::_contact_point(phys::BodyId body) const {
    for (const phys::ContactReport& c : _env.physics.contacts(_body))
        if (c.other == body) return c.point;
    return pos();
}

void Prop::_on_body_entered(phys::BodyId body) {
    if (removed || held || _follow.puppet) return;
    Interactable* owner = _npc_owner(body);
    if (!owner || !_npc_hit_ready(owner)) return;
    _report_npc_hit(owner, body, _pre_impact_v(), _contact_point(body));
}

void Prop::_check_contacts() {
    std::vector<phys::BodyId> now;
    for (const phys::ContactReport& c : _env.physics.contacts(_body))
        if (std::find(now.begin(), now.end(), c.other) == now.end()) now.push_back(c.other);
    std::vector<phys::BodyId> fresh;
    for (phys::BodyId b : now)
        if (std::find(_touching.begin(), _touching.end(), b) == _touching.end()) fresh.push_back(b);
    // Stored before the callbacks, so a body that stays in touch is not fresh next time, even if a
    // callback ends the loop early.
    _touching = std::move(now);
    for (phys::BodyId b : fresh) {
        _on_body_entered(b);
        if (removed) return;
    }
}

void Prop::_set_ccd(bool on) {
    phys::BodySettings s = _env.physics.settings(_body);
    if (s.ccd == on) return;
    s.ccd = on;
    _env.physics.set_settings(_body, s);
}

void Prop::start_throw_ccd(double sec) {
    _ccd_until = _env.game.time + sec;
    _set_ccd(true);
    _sweep_start = pos();
    _sweep_valid = true;
}

void Prop::_throw_sweep(double dt) {
    if (_ccd_until <= 0.0) return;
    if (_env.game.time > _ccd_until || held || frozen()) {
        _ccd_until = 0.0;
        _sweep_valid = false;
        // Returns to the item's own setting rather than to off, since some definitions ask for
        // continuous detection permanently.
        _set_ccd(_base_ccd());
        return;
    }
    glm::vec3 cur = pos();
    if (!_sweep_valid) {
        _sweep_start = cur;
        _sweep_valid = true;
        return;
    }
    glm::vec3 seg = cur - _sweep_start;
    float dist = glm::length(seg);
    if (dist > 0.04f) {
        glm::vec3 dir = seg / dist;
        phys::RayQuery q;
        q.from = _sweep_start;
        // The ray reaches 0.12 past the prop's centre to find a person just ahead of it.
        q.to = _sweep_start + dir * (dist + 0.12f);
        q.mask = Phys::NPC | Phys::RAGDOLL;
        q.exclude = {_body};
        if (auto hit = _env.physics.ray_cast(q)) {
            Interactable* owner = _npc_owner(hit->body);
            if (owner && _npc_hit_ready(owner)) {
                glm::vec3 v = _pre_impact_v();
                // A body that has almost stopped has no useful direction left, so the average
                // velocity over the segment stands in.
                if (glm::length(v) < 0.5f) v = seg / float(std::max(dt, 0.001));
                // Having moved 0.5 with the hit at 0.2, the prop is beyond 0.35 and counts as
                // passed through; with the hit at 0.4 it does not.
                bool through = dist > hit->distance + 0.15f;
                _report_npc_hit(owner, hit->body, v, hit->point);
                if (through) {
                    glm::vec3 back = hit->point - dir * 0.12f;
                    place(back, _env.physics.transform(_body).rotation);
                    // Bounces back at a fifth of the speed with a small lift: (10, 0, 0) becomes
                    // (-2, 0.6, 0).
                    glm::vec3 nv = -0.2f * v + glm::vec3(0.0f, 0.6f, 0.0f);
                    set_velocity(nv);
                    // Keeps a later comparison with `prev_v` from taking this rebound for a blow.
                    prev_v = nv;
                }
            }
        }
    }
    // Read again instead of using `cur`, because the prop may have been put back; the next segment
    // must start from where it is now.
    _sweep_start = pos();
}

}  // namespace game
