/*
 * Runs a tap that fills a basin and a toilet that can be flushed or smashed. Uses and blows only
 * change state and start sounds; the update methods then turn that state into moving water,
 * particles and water handed to the WaterSystem. Rates are scaled by the step length, so filling
 * and flooding keep the same pace at any frame rate. The hub, effects and water system are looked
 * up when needed and skipped when absent.
 */
#include "game/objects/water_objs.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/model_node.h"
#include "engine/core/math.h"
#include "engine/render/mesh_builder.h"
#include "engine/scene/node3d.h"
#include "game/audio/audio.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/mats.h"
#include "game/props/prop.h"
#include "game/props/prop_env.h"
#include "game/systems/water_system.h"
#include "game/world/world_loader.h"

namespace game {

namespace {

// Builds the options for snd: the extra keys are kept and "pos" is written over them.
engine::json at(const glm::vec3& p, engine::json extra = engine::json::object()) {
    extra["pos"] = {p.x, p.y, p.z};
    return extra;
}

}  // namespace

// Faucet.

void Faucet::_init_fixture() {
    const engine::json& o = engine::js::obj(d, "o");
    _kind = engine::js::str(o, "kind", "sink");
    _room = engine::js::str(o, "room");
    double ft = engine::js::num(o, "fillTime", 10.0);
    // The lower bound matters because update divides by the fill time.
    _fill_time = std::isfinite(ft) ? std::clamp(ft, 0.1, 3600.0) : 10.0;
    const engine::json& b = engine::js::obj(o, "basin");
    auto n = [&](const char* k) { return float(engine::js::num(b, k, 0.0)); };
    _b0 = {n("x0"), n("y0"), n("z0")};
    _b1 = {n("x1"), n("y1"), n("z1")};
    // One bad corner collapses the whole basin to the origin, so no NaN reaches a node's position.
    if (!engine::is_finite(_b0) || !engine::is_finite(_b1)) _b0 = _b1 = glm::vec3(0.0f);
    _tip = V("tip");
    _handle = _n3(N("handle"));
    _stream = _n3(N("stream"));
    _surface = _n3(N("water"));
    if (_stream) _stream->set_visible(false);
    if (_surface) _surface->set_visible(false);
}

void Faucet::_make_visuals() {
    // Made at the first step rather than in set-up: the prop environment (and with it the
    // "water" material) is handed over after set-up.
    _visuals_made = true;
    Game* g = _game();
    auto* root = g ? g->get<engine::Node3D>(Slot::world_root) : nullptr;
    // The made flag is already set, so this is tried once; update copes with null nodes.
    if (!root) return;
    engine::render::MaterialRef water = props ? Mats::get_mat(props->mats, "water") : nullptr;
    // Only what the record did not name is built here; a stream or surface from the model is kept.
    if (!_stream) {
        // A 1 m cylinder stretched to the fall each step, thicker where it lands.
        auto mesh = engine::render::make_mesh(
            engine::render::make_cylinder(0.009f, 0.012f, 1.0f, 8), water, id + "_stream");
        _stream = root->make_child<engine::assets::ModelNode>(id + "_stream", mesh);
        _stream->set_position(_tip - glm::vec3(0, 0.5f, 0));
        _stream->set_visible(false);
    }
    if (!_surface) {
        // A basin without extent still gets a thin box instead of a degenerate mesh.
        glm::vec3 size = glm::max(_b1 - _b0, glm::vec3(0.01f));
        auto mesh = engine::render::make_mesh(engine::render::make_box({size.x, 0.01f, size.z}),
                                              water, id + "_water");
        _surface = root->make_child<engine::assets::ModelNode>(id + "_water", mesh);
        _surface->set_position((_b0 + _b1) * 0.5f);
        _surface->set_visible(false);
    }
}

std::vector<PromptEntry> Faucet::get_prompt() {
    if (is_tub()) return {P("E", t(on ? "prompt.tubOff" : "prompt.tubOn"))};
    return {P("E", t(on ? "prompt.tapOff" : "prompt.tapOn"))};
}

bool Faucet::interact(const std::string& kind) {
    if (kind != "use") return false;
    on = !on;
    if (_handle) _handle->set_rotation_euler({0.0f, on ? 0.8f : 0.0f, 0.0f});
    snd("squeak", at(_tip));
    if (on) {
        SoundOptions o;
        o.pos = _tip;
        o.vol = is_tub() ? 0.45 : 0.3;
        // Any earlier loop is stopped before its handle is replaced, since afterwards nothing
        // could reach it.
        _stop(_water_loop);
        _water_loop = _loop("water", o);
        if (Game* g = _game()) g->emit_event("water:on", Var::ref(this));
    } else {
        _stop(_water_loop);
    }
    return true;
}

glm::vec3 Faucet::overflow_point() const {
    // On the floor, 0.2 m beyond the basin's z1 edge and midway along x.
    return {(_b0.x + _b1.x) * 0.5f, L::APT_Y, _b1.z + 0.2f};
}

void Faucet::update(double dt) {
    if (!std::isfinite(dt) || dt <= 0.0) return;
    if (!_visuals_made) _make_visuals();
    FX* fx = _fx();
    if (on) {
        // With a fill time of 10 s, a step of 0.5 s adds 0.05. The level is a share of the basin's
        // height, from 0 to 1.
        level = std::min(1.0, level + dt / _fill_time);
        const float surface_y = _b0.y + (_b1.y - _b0.y) * float(level);
        if (level >= 1.0) {
            // Water reaches the floor only once the basin is full: 1 unit a second from a sink,
            // 1.6 from a tub.
            if (WaterSystem* w = _water())
                w->add(_room, (is_tub() ? 1.6 : 1.0) * dt, overflow_point());
            // A chance of 10 * dt per step averages about ten drops a second while steps stay
            // under 0.1 s.
            if (fx && _rng().chance(10.0 * dt))
                fx->water({float(_rng().range(_b0.x, _b1.x)), _b1.y, _b1.z}, {0, 0, 0.4f}, 1, 0.2f,
                          1.0f);
        }
        if (_stream) {
            // The stream shortens as the water rises: a tip at 1.2 over a surface at 0.9 gives a
            // length of 0.3 centred at 1.05. The minimum keeps the scale positive once the water
            // reaches the tip.
            float len = std::max(0.02f, _tip.y - surface_y);
            _stream->set_visible(true);
            _stream->set_scale({1.0f, len, 1.0f});
            _stream->set_position({_tip.x, _tip.y - len * 0.5f, _tip.z});
        }
        if (fx && _rng().chance(20.0 * dt)) fx->splash({_tip.x, surface_y, _tip.z}, 2);
    } else {
        if (_stream) _stream->set_visible(false);
        // Only a sink drains when shut; any other kind keeps its level until it is turned on
        // again.
        if (_kind == "sink") level = std::max(0.0, level - dt / SINK_DRAIN);
    }
    if (_surface) {
        // Below 2% the surface would lie on the basin's bottom, so it is hidden.
        _surface->set_visible(level > 0.02);
        glm::vec3 p = _surface->position();
        _surface->set_position({p.x, _b0.y + (_b1.y - _b0.y) * float(level), p.z});
    }
}

// Toilet.

void Toilet::_init_fixture() {
    pos = V("pos");
    _group = _n3(N("group"));
    _bowl = _n3(N("water"));
    // The resting height, from which each flush measures its dip.
    if (_bowl) _water_y0 = _bowl->position().y;
}

std::vector<PromptEntry> Toilet::get_prompt() {
    if (broken) return {P("", t("prompt.toiletBroken"))};
    return {P("E", t("prompt.flush"))};
}

bool Toilet::interact(const std::string& kind) {
    if (kind != "use" || broken) return false;
    // A use during a flush is accepted but neither restarts it nor sends a second event.
    if (flush_t > 0.0) return true;
    flush_t = FLUSH_T;
    snd("flush", at(pos));
    _emit("toilet:flush");
    return true;
}

void Toilet::on_hit(double damage, const glm::vec3& /*dir*/, const glm::vec3& point,
                    const std::string& /*kind*/) {
    // Negative damage is dropped as well, as it would add health.
    if (broken || !std::isfinite(damage) || damage <= 0.0) return;
    hp -= damage;
    snd("impact",
        at(engine::is_finite(point) ? point : pos, {{"material", "ceramic"}, {"strength", 6}}));
    if (hp <= 0.0) do_break();
}

void Toilet::on_contact_force(double force, PropLike* other) {
    if (broken || !std::isfinite(force)) return;
    if (other) {
        auto* prop = dynamic_cast<Prop*>(&other->prop_object());
        // Knocks from a prop still in the player's hand do not count.
        if (prop && prop->held) return;
    }
    if (force <= FORCE_BREAK) return;
    // Past the threshold each contact costs more than 1 health; a force of twice FORCE_BREAK costs
    // 2.
    hp -= force / FORCE_BREAK;
    if (hp <= 0.0) do_break();
}

void Toilet::do_break() {
    if (broken) return;
    // Set before the effects, so a call that comes back here returns at once.
    broken = true;
    if (_group) _group->set_visible(false);
    Game* g = _game();
    if (auto* loader = g ? g->get<WorldLoader>(Slot::loader) : nullptr) {
        loader->remove_collider(engine::js::get(d, "col"));
        loader->remove_collider(engine::js::get(d, "col2"));
        loader->remove_hits(id, _group);
    }
    // The prop environment's spawner comes first and the hub's is the fallback; with neither, the
    // toilet breaks without shards.
    ShardSpawner* shards = props ? props->shards : nullptr;
    if (!shards && g) shards = g->get<ShardSpawner>(Slot::shards);
    if (shards) {
        ShardSpec s;
        s.center = pos;
        s.size = {0.4f, 0.6f, 0.5f};
        s.n = 16;
        s.color = "#f4f4f2";
        s.burst = 2.5f;
        shards->spawn(s);
    }
    snd("ceramic", at(pos));
    snd("crumble", at(pos, {{"vol", 0.5}}));
    SoundOptions o;
    o.pos = pos;
    o.vol = 0.5;
    _stop(_fountain);
    _fountain = _loop("water", o);
    _toast("notify.toilet", "bad");
    _broken("toilet");
}

void Toilet::update(double dt) {
    if (!std::isfinite(dt) || dt <= 0.0) return;
    if (flush_t > 0.0) {
        // Runs ahead of the broken check, so a flush under way still finishes after the toilet
        // breaks.
        flush_t = std::max(0.0, flush_t - dt);
        if (_bowl) {
            _spin += 12.0f * float(dt);
            _bowl->set_rotation_euler({0.0f, _spin, 0.0f});
            glm::vec3 p = _bowl->position();
            // Half a sine wave over the flush: no dip at the start, 0.08 m halfway and none at the
            // end, so the water settles back at its resting height.
            float sink = std::sin(float((FLUSH_T - flush_t) / FLUSH_T) * engine::pi<float>) * 0.08f;
            _bowl->set_position({p.x, _water_y0 - sink, p.z});
        }
    }
    if (!broken) return;
    if (FX* fx = _fx(); fx && _rng().chance(40.0 * dt))
        fx->fountain({pos.x, L::APT_Y + 0.25f, pos.z}, 1, L::APT_Y + 0.01f);
    // A broken toilet adds water on every step, with nothing in this method to end it.
    if (WaterSystem* w = _water()) w->add("bathroom", FOUNTAIN * dt, pos);
}

}  // namespace game
