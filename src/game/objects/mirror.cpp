/*
 * Takes a mirror from whole to broken, with blows and hard contacts drawing on one health value.
 * _init_fixture gives the glass a polished metal material and may add a reflection probe, which
 * update then switches by camera distance. At zero health do_break makes a one-way change: it
 * removes the probe, darkens the glass, lays cracks over it and announces the break. The
 * destructor removes a probe that is still there.
 */
#include "game/objects/mirror.h"

#include <cmath>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/render/mesh_builder.h"
#include "engine/scene/node3d.h"
#include "game/core/game.h"
#include "game/core/mats.h"
#include "game/core/settings.h"
#include "game/core/tex.h"
#include "game/core/u.h"
#include "game/player/player.h"
#include "game/props/prop.h"
#include "game/systems/shard_system.h"

namespace game {

namespace js = engine::js;
namespace render = engine::render;

namespace {

// Covers all surfaces of a model node; null or another kind of node is passed over, so callers
// need not check.
void put_material(engine::Node* node, const render::MaterialRef& mat) {
    if (auto* m = dynamic_cast<engine::assets::ModelNode*>(node))
        for (size_t i = 0; i < m->surface_count(); ++i) m->set_surface_material(i, mat);
}

}  // namespace

Mirror::~Mirror() {
    _remove_probe();
}

void Mirror::_init_fixture() {
    _group = dynamic_cast<engine::Node3D*>(N("group"));
    _reflector = N("reflector");
    if (!_group) log_warn("fixtures", "%s: the mirror has no group node", id.c_str());
    if (!_reflector) log_warn("fixtures", "%s: the mirror has no reflector mesh", id.c_str());
    auto glass = std::make_shared<render::MaterialDesc>();
    glass->name = "mirror";
    glass->albedo = glm::vec4(glm::vec3(render::color_from_hex("#b8bcc0")), 1.0f);
    glass->metallic = 1.0f;
    glass->roughness = 0.0f;
    put_material(_reflector, glass);

    bool want = true;
    // A preset that says nothing about mirrors counts as yes, as does having no settings at all.
    if (_env.settings) want = _env.settings->quality_preset().mirror.value_or(true);
    if (want && _env.render && _group) {
        // The probe sits 1.2 in front of the glass along the group's own z. The position is worked
        // out once, so a group moved later would leave the probe behind.
        _probe_desc.position =
            glm::vec3(_group->global_transform() * glm::vec4(0.0f, 0.0f, 1.2f, 1.0f));
        _probe_desc.extents = glm::vec3(2.0f, 1.5f, 2.0f);
        _probe_desc.box_projection = true;
        _probe_desc.interior = true;
        _probe_desc.update = render::UpdateMode::always;
        _probe_desc.visible = false;  // until the camera comes near
        _probe = _env.render->add_probe(_probe_desc);
    }
}

// May be called repeatedly: the handle is reset, so the destructor finds nothing to remove after a
// break.
void Mirror::_remove_probe() {
    if (_probe.valid() && _env.render) _env.render->remove_probe(_probe);
    _probe = {};
}

void Mirror::update(double /*dt*/) {
    if (!_probe.valid() || !_env.game) return;
    auto* p = _env.game->get<Player>(Slot::player);
    bool near = p && glm::distance(p->cam_pos(), _center()) <= PROBE_RANGE;
    // The descriptor is sent only when the camera crosses PROBE_RANGE, not on each step. Without a
    // player the probe counts as far away and is hidden.
    if (near != _probe_desc.visible) {
        _probe_desc.visible = near;
        _env.render->update_probe(_probe, _probe_desc);
    }
}

std::vector<PromptEntry> Mirror::get_prompt() {
    if (broken) return {};
    return {P("", t("prompt.mirror"))};
}

void Mirror::on_hit(double damage, const glm::vec3& /*dir*/, const glm::vec3& point,
                    const std::string& /*kind*/) {
    if (broken) return;
    // An infinite or NaN damage would spoil hp for good, so it takes nothing off; the blow still
    // sounds.
    if (std::isfinite(damage)) hp -= damage;
    if (hp > 0.0) {
        snd("glass", {{"pos", U::to_json(point)}, {"vol", 0.2}});
        // The warning appears for the first blow the mirror survives. A blow that breaks it
        // outright goes straight to do_break.
        if (!warned) {
            warned = true;
            if (_env.game)
                _env.game->toast(t("notify.cracked", {{"item", t("items.mirror")}}), "bad");
        }
        return;
    }
    do_break();
    if (_env.game)
        if (auto* p = _env.game->get<Player>(Slot::player)) p->hurt(6.0f, "notify.cut");
}

void Mirror::on_contact_force(double force, PropLike* other) {
    // Written as a negated comparison so that a NaN force is refused too. Four contacts at the
    // 1500 threshold cost 1.25 each and bring the health from 5 to 0.
    if (broken || !other || !(force >= FORCE_MIN)) return;
    // A prop still in someone's hand does no harm by contact. Unlike on_hit, this path cuts
    // nobody.
    if (auto* prop = dynamic_cast<Prop*>(other); prop && prop->held) return;
    hp -= force / FORCE_TO_DAMAGE;
    if (hp <= 0.0) do_break();
}

void Mirror::do_break() {
    if (broken) return;
    // Set before anything else happens, so a call coming back in during the break returns at once.
    broken = true;
    Game* g = _env.game;
    if (g) g->stats.add("broken");
    // With the probe gone update returns early, and has_probe turns false.
    _remove_probe();
    const engine::json& o = js::obj(d, "o");
    float w = js::numf(o, "w", 0.5f), h = js::numf(o, "h", 0.7f);
    if (_env.props) {
        put_material(_reflector, Mats::get_mat(_env.props->mats, "darkGlass"));
        // The cracks lie over the dark glass: a quad just in front of it (the glass faces +z).
        if (auto* glass = dynamic_cast<engine::Node3D*>(_reflector)) {
            auto cracks = std::make_shared<render::MaterialDesc>();
            cracks->name = "mirrorCracks";
            cracks->albedo_texture = Tex::cracks(_env.props->tex);
            cracks->albedo = glm::vec4(1.0f, 1.0f, 1.0f, 0.8f);
            cracks->transparency = render::Transparency::alpha_blend;
            cracks->unshaded = true;
            cracks->cast_shadow = false;
            auto* overlay = glass->make_child<engine::assets::ModelNode>(
                "cracks", render::make_mesh(render::make_quad({w, h}), cracks, "cracks"));
            // The small step forward keeps the cracks from lying in the same plane as the glass
            // and flickering.
            overlay->set_position({0.0f, 0.0f, 0.004f});
            overlay->set_cast_shadow(false);
        }
    }
    if (g) {
        if (auto* shards = g->get<ShardSystem>(Slot::shards)) {
            ShardSpec s;
            s.center = _center();
            s.size = glm::vec3(0.8f * w, 0.8f * h, 0.1f);
            s.n = 14;
            s.glass = true;
            s.burst = 1.5f;
            shards->spawn(s);
        }
    }
    snd("glass", {{"pos", U::to_json(_center())}});
    if (g) {
        g->toast(t("notify.mirror"), "bad");
        g->emit_event("fixture:broken", Var(engine::json{{"kind", "mirror"}, {"id", id}}));
    }
}

}  // namespace game
