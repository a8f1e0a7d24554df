/*
 * Wears a wall panel down from blows and hard contacts until it crumbles. Contacts are filtered,
 * converted to damage and passed to on_hit, which lowers the health, darkens the panel and calls
 * do_break at zero. do_break may also come from a peer's state, and its broken flag lets the
 * effects and removals run only once.
 */
#include "game/objects/wall_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/scene/node3d.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/u.h"
#include "game/props/prop.h"
#include "game/systems/shard_system.h"
#include "game/world/world_loader.h"

namespace game {

namespace js = engine::js;

void WallPanel::_init_fixture() {
    _mesh = dynamic_cast<engine::Node3D*>(N("mesh"));
    if (!_mesh) log_warn("fixtures", "%s: the wall panel has no mesh", id.c_str());
    hp = js::num(d, "hp", 6.0);
    if (!std::isfinite(hp)) hp = 6.0;
    max_hp = js::num(d, "maxHp", 0.0);
    if (!std::isfinite(max_hp) || max_hp <= 0.0) {
        // Only a key that is present but unusable earns a warning; a missing one is normal. The
        // floor of 1 keeps the later division sound: health 0.4 gives a maximum of 1.
        if (d.contains("maxHp"))
            log_warn("fixtures", "%s: maxHp is not positive; the health is the maximum",
                     id.c_str());
        max_hp = std::max(hp, 1.0);
    }
}

double WallPanel::damage_k() const {
    if (!(max_hp > 0.0)) return hp > 0.0 ? 0.0 : 1.0;
    // With 4.5 of 6 left this gives 0.25. Health above the maximum or below zero is clamped to the
    // ends.
    double k = 1.0 - hp / max_hp;
    return std::isfinite(k) ? std::clamp(k, 0.0, 1.0) : 1.0;
}

glm::vec3 WallPanel::_box_size() const {
    const engine::json& b = js::obj(d, "box");
    glm::vec3 s(js::numf(b, "x1") - js::numf(b, "x0"), js::numf(b, "y1") - js::numf(b, "y0"),
                js::numf(b, "z1") - js::numf(b, "z0"));
    // The corners may come in either order. A record without a usable box gets a 0.3 m cube, so
    // the shards still have a volume to fill.
    s = glm::abs(s);
    return (s.x + s.y + s.z > 0.0f) ? s : glm::vec3(0.3f);
}

void WallPanel::on_hit(double damage, const glm::vec3& /*dir*/, const glm::vec3& point,
                       const std::string& /*kind*/) {
    if (broken) return;
    // A damage that is not finite leaves the health alone, but the blow is still heard and seen.
    if (std::isfinite(damage)) hp -= damage;
    snd("impact", {{"pos", U::to_json(point)}, {"material", "stone"}, {"strength", 5}});
    if (_env.game)
        if (FX* fx = _env.game->get<FX>(Slot::fx)) fx->dust(point, 6, "#e4e0d6");
    _darken();
    if (hp <= 0.0) do_break();
}

void WallPanel::on_contact_force(double force, PropLike* other) {
    // Written as a negated comparison so that a NaN force is turned away too.
    if (broken || !(force >= FORCE_MIN)) return;
    // A held prop never damages the panel.
    if (auto* prop = dynamic_cast<Prop*>(other); prop && prop->held) return;
    double now = _env.game ? _env.game->time : 0.0;
    // Contact forces can arrive step after step while something leans on the panel. After one
    // counted at 10.0 s, the next counts from 10.3 s.
    if (last_hit > 0.0 && now - last_hit < FORCE_GAP) return;
    last_hit = now;
    // The contact carries no position, so the panel's own is used. A force of 2400 costs 2 health.
    on_hit(force / FORCE_TO_DAMAGE, glm::vec3(0.0f), wpos(_mesh), "prop");
}

void WallPanel::_darken() {
    auto* model = dynamic_cast<engine::assets::ModelNode*>(_mesh);
    if (!model) return;
    if (!_mat) {
        engine::render::MaterialRef first =
            model->surface_count() ? model->surface_material(0) : nullptr;
        // The copy keeps the darkening off other meshes that share the material. One with a custom
        // shader is replaced by a plain description.
        _mat = (first && first->shader.empty())
                   ? std::make_shared<engine::render::MaterialDesc>(*first)
                   : std::make_shared<engine::render::MaterialDesc>();
        _mat->name = id + "_panel";
        // All surfaces share the one copy, so later hits need only change its albedo.
        for (size_t i = 0; i < model->surface_count(); ++i) model->set_surface_material(i, _mat);
    }
    // At half health the grey is 1 - 0.35 * 0.5 = 0.825.
    float v = 1.0f - DARKEN * float(damage_k());
    _mat->albedo = glm::vec4(v, v, v, 1.0f);
}

void WallPanel::do_break() {
    if (broken) return;
    broken = true;
    glm::vec3 at = wpos(_mesh);
    if (_env.game) {
        if (auto* loader = _env.game->get<WorldLoader>(Slot::loader)) {
            loader->remove_collider(js::get(d, "collider"));
            loader->remove_hits(id, _mesh ? static_cast<engine::Node*>(_mesh) : nullptr);
        }
    }
    // Hidden rather than freed, so _mesh stays valid for later calls.
    if (_mesh) _mesh->set_visible(false);
    if (_env.game) {
        if (auto* shards = _env.game->get<ShardSystem>(Slot::shards)) {
            ShardSpec s;
            s.center = at;
            s.size = _box_size();
            s.n = 16;
            s.color = "#dcd6ca";
            s.burst = 2.0f;
            shards->spawn(s, ShardExtra{2.2f, 900.0f});
        }
        if (FX* fx = _env.game->get<FX>(Slot::fx)) fx->dust(at, 30, "#dcd6ca");
    }
    snd("crumble", {{"pos", U::to_json(at)}});
    if (_env.game)
        _env.game->emit_event("fixture:broken", Var(engine::json{{"kind", "wall"}, {"id", id}}));
}

void WallPanel::apply_state(double health, bool is_broken) {
    if (is_broken) {
        // A peer's break plays out in full here, with shards, sound and event, unless the panel is
        // already broken.
        do_break();
        return;
    }
    if (std::isfinite(health)) hp = health;
}

}  // namespace game
