// Impacts felt from velocity changes, damage, cracks, breaking, and blows from the player.
#include <algorithm>
#include <cmath>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/mats.h"
#include "game/core/sinks.h"
#include "game/net/net.h"
#include "game/player/spring_grip.h"
#include "game/props/item_hooks.h"
#include "game/props/prop.h"

namespace game {

using engine::json;
namespace phys = engine::physics;

namespace {
json vec_json(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}
}  // namespace

void Prop::_sound(const std::string& name, json options) const {
    if (_env.sound) _env.sound->play(name, options);
}

void Prop::_detect_impact() {
    // An impact is reported one step after it starts, with the change over both steps, so a
    // change spread over two steps counts once.
    glm::vec3 v = velocity();
    float dv;
    // `expect_v`, when set, replaces `prev_v` as the base of the comparison for one step, so a
    // velocity change that was expected does not count as a blow.
    if (expect_v) {
        dv = glm::length(v - *expect_v);
        expect_v.reset();
    } else {
        dv = glm::length(v - prev_v);
    }
    if (pending_v) {
        // Falling at 5, then 2, then 0 m/s: the first step stores 5 as `pending_v` and 3 as the
        // change, the second reports max(5, 3) = 5. The maximum keeps the first change when the
        // second step partly undoes it.
        double total = std::max(double(glm::length(v - *pending_v)), pending_dv);
        pending_v.reset();
        pending_dv = 0.0;
        on_impact(total);
    } else if (dv > IMPACT_DV && _env.game.time - spawn_t > IMPACT_WARMUP && !frozen()) {
        // Stores the velocity from before the blow, not the current one, so that the next step can
        // measure the whole change.
        pending_v = prev_v;
        pending_dv = dv;
    }
}

// Runs in a fixed order: sound and dust, struck fixtures, the item's hook, then damage to the prop
// itself. The early returns from the fixtures onward skip only what follows, so a held prop still
// sounds and still passes its blow on.
void Prop::on_impact(double dv) {
    const double now = _env.game.time;
    glm::vec3 p = pos();
    // The gap limits only sound and dust; a blow inside it still reaches fixtures, the hook and
    // the damage below.
    if (now - last_impact > SOUND_GAP) {
        last_impact = now;
        _sound("impact", {{"pos", vec_json(p)},
                          {"material", _def->sound.empty() ? "wood" : _def->sound},
                          {"strength", dv},
                          {"key", pid},
                          {"gap", 0.06}});
        if (dv > 5.0 && _def->mass > 8.0f && _env.fx) _env.fx->dust(p, 4);
    }
    // Fixtures struck feel the blow.
    if (_env.bodies) {
        for (const phys::ContactReport& c : _env.physics.contacts(_body)) {
            engine::Node* n = _env.bodies->node_of(c.other);
            if (!n) continue;
            std::string fid = n->get_meta<std::string>(meta::OWNER_ID);
            if (fid.empty()) continue;
            if (auto* f = dynamic_cast<Interactable*>(_env.game.fixture_object(fid)))
                _env.net.act(f, "on_contact_force",
                             {Var(double(_def->mass) * dv * 60.0), Var::ref(this)});
            // The fixture's reaction may have removed this prop, so its contacts must not be read
            // further.
            if (removed) return;
        }
    }
    ItemHooks::on_impact(*this, dv);
    // Checked after the hook because the hook itself may remove the prop. `safe_until` is a game
    // time until which blows do no damage.
    if (removed || held || safe_until > now) return;
    double safe = _def->effective_safe_speed();
    if (dv <= safe) return;
    auto brk = _def->effective_break_speed();
    // At break speed the huge amount still goes through `damage`, so the item's hook or
    // `takes_damage` can refuse it. Below that, only the excess counts: a safe speed of 3 and a dv
    // of 5 give 2.4.
    if (brk && dv >= *brk)
        damage(9999.0, std::nullopt, "impact");
    else
        damage((dv - safe) * 1.2, std::nullopt, "impact");
}

void Prop::damage(double amount, std::optional<glm::vec3> dir, const std::string& kind) {
    if (broken || removed) return;
    // The hook has three answers: false stops the damage here, while true or no answer lets it go
    // on. It sees the amount before the difficulty factor.
    auto taken = ItemHooks::on_damage(*this, amount, dir, kind);
    if (taken && !*taken) return;
    if (!_def->takes_damage()) return;
    amount *= _env.net.diff_k("dmg");
    hp -= amount;
    if (hp <= 0.0)
        do_break(dir, kind);
    else if (amount > 0.5)
        crack();
}

// One routine for both looks: charred puts a single shared material on each surface, cracked
// darkens what each surface has now. Meshes with the "keepMat" meta are left alone in both cases.
void Prop::_recolor_meshes(bool charred_now) {
    engine::render::MaterialRef char_mat;
    if (charred_now) char_mat = Mats::get_mat(_env.mats, "charred");
    for (engine::assets::ModelNode* m : meshes()) {
        if (m->has_meta("keepMat")) continue;
        for (size_t i = 0; i < m->surface_count(); ++i) {
            if (charred_now) {
                m->set_surface_material(i, char_mat);
                continue;
            }
            engine::render::MaterialRef cur = m->surface_material(i);
            if (!cur || !cur->shader.empty()) continue;  // only plain standard materials
            // Works on a copy, since the material is held by shared pointer and a change in place
            // would show on every other surface using it. Alpha stays as it was.
            auto copy = std::make_shared<engine::render::MaterialDesc>(*cur);
            copy->albedo *= glm::vec4(0.8f, 0.8f, 0.8f, 1.0f);
            m->set_surface_material(i, copy);
        }
    }
}

void Prop::crack() {
    if (_env.fx) _env.fx->dust(pos(), 5, _def->shard_color.empty() ? "#dddddd" : _def->shard_color);
    if (cracked) return;
    // Set before the recolouring and tested above, so the darkening is applied once; a second pass
    // would take the colour to 0.64 of the original.
    cracked = true;
    _recolor_meshes(false);
    _env.game.toast(_env.game.t("notify.cracked", {{"item", display_name()}}), "bad");
}

void Prop::do_break(std::optional<glm::vec3> dir, const std::string& kind) {
    if (broken || removed) return;
    _env.net.bcast_break(this, dir.value_or(glm::vec3(0.0f)), kind);
    // Set before the hands, event and hook run, so a nested `do_break` or `damage` call from any
    // of them returns at once.
    broken = true;
    _env.game.stats.add("broken");
    _release_from_hands();
    _env.game.emit_event("prop:broken", Var::ref(this));
    ItemHooks::on_break(*this, dir, kind);
    // The hook may already have removed the prop. An item kept when broken stays in the world and
    // gets neither shards nor the break sound from here.
    if (_def->keep_broken || removed) return;
    glm::vec3 p = pos();
    ShardSpec spec;
    spec.center = p;
    spec.size = _def->size_or(glm::vec3(0.3f));
    spec.n = _def->shards;
    spec.color = _def->shard_color.empty() ? "#dddddd" : _def->shard_color;
    spec.glass = _def->glass_shards;
    // Position and velocity are read while the body still exists; `remove` has to stay last.
    spec.velocity = velocity();
    spec.burst = 2.2f;
    if (_env.shards)
        _env.shards->spawn(spec);
    else
        log_info("props", "no shard system: '%s' broke without shards", pid.c_str());
    std::string snd = _def->break_sound_name();
    if (!snd.empty()) _sound(snd, {{"pos", vec_json(p)}});
    remove();
}

void Prop::on_hit(double dmg, const glm::vec3& dir, const glm::vec3& point,
                  const std::string& kind) {
    if (kind == "kick") {
        _on_kick(dmg, dir, point);
        return;
    }
    PropPlayer* pl = _env.find_player();
    double s = pl ? pl->strength() : 1.0;
    double m = _def->mass;
    // The impulse grows with mass up to a cap. Mass 10 gives 50 for a push and 25 for other blows;
    // mass 20 reaches the caps of 90 and 35, so heavier props gain less speed.
    double imp = (kind == "push" ? std::min(m * 5.0, 90.0) : std::min(m * 2.5, 35.0)) * s;
    if (!frozen()) {
        glm::vec3 j(dir.x * imp, dir.y * imp + 0.25 * imp, dir.z * imp);
        // The third argument is the offset from the centre of mass, so an off-centre blow also
        // turns the prop.
        _env.physics.apply_impulse(_body, j, point - _env.physics.center_of_mass(_body));
        // With the expected velocity dropped, the next step is compared with `prev_v`, so the blow
        // itself can register as an impact.
        expect_v.reset();
    }
    _sound("impact", {{"pos", vec_json(point)},
                      {"material", _def->sound.empty() ? "wood" : _def->sound},
                      {"strength", 5}});
    // Comes last because damage may break and remove the prop, after which the body must not be
    // pushed.
    damage(dmg, dir, kind);
}

void Prop::_on_kick(double dmg, const glm::vec3& dir, const glm::vec3& point) {
    double power = dmg * 80.0;
    if (!frozen()) {
        double dv = power / 25.0 * SpringGrip::mass_factor(_def->mass);
        // With dmg 1 the power is 80 and the cap 20. Taking a mass factor of 1, dv is 3.2: mass 5
        // gets 16, while mass 10 would get 32 and is held to 20.
        double imp = std::min(double(_def->mass) * dv, power / 4.0);
        _env.physics.apply_impulse(_body, dir * float(imp),
                                   point - _env.physics.center_of_mass(_body));
        auto spin = [&] { return float(_env.rng.range(-4.0, 4.0)); };
        _env.physics.set_angular_velocity(
            _body, _env.physics.angular_velocity(_body) + glm::vec3(spin(), spin(), spin()));
        expect_v.reset();
        if (PropPlayer* pl = _env.find_player())
            set_meta("thrown_by", ObjRef(&pl->player_object()));
        // `_report_npc_hit` reads this time to apply the lower speed limit for thrown props, so a
        // kick counts as a throw.
        set_meta("thrown_t", _env.game.time);
        start_throw_ccd();
    }
    _sound("impact", {{"pos", vec_json(point)},
                      {"material", _def->sound.empty() ? "wood" : _def->sound},
                      {"strength", 6}});
    damage(dmg, dir, "kick");
}

}  // namespace game
