/*
 * Keeps a record for each lamp and drives a fixed set of render lights from those records. Loading
 * turns data into options, then into a record whose place in the list is its index. Each update
 * may run a lending pass, which pairs lights with lamps, and then fades every light and sends it
 * to the render world. Lamps and lights meet through the shared record, so a switch made by its
 * owner shows in the next update, while the bulb materials change when the lamp is refreshed.
 */
#include "game/world/lamp_pool.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/render/nodes3d.h"
#include "game/core/bounds.h"
#include "game/core/mats.h"
#include "game/core/sinks.h"
#include "game/core/u.h"

namespace game {

namespace js = engine::js;
namespace render = engine::render;

namespace {

// A material description of the data: null (or a missing key) means none.
render::MaterialRef material_of(MatsStore* mats, const engine::json& desc) {
    if (!mats || desc.is_null()) return nullptr;
    return Mats::from_desc(*mats, desc);
}

// A model gets the material on each of its surfaces, a plain mesh as an override; a null pointer
// or another kind of node is left alone.
void put_material(engine::Node* node, const render::MaterialRef& mat) {
    if (auto* m = dynamic_cast<engine::assets::ModelNode*>(node)) {
        for (size_t i = 0; i < m->surface_count(); ++i) m->set_surface_material(i, mat);
    } else if (auto* mi = dynamic_cast<render::MeshInstance3D*>(node)) {
        mi->set_material_override(mat);
    }
}

}  // namespace

LampPool::LampPool(render::RenderWorld& world, MatsStore* mats, engine::Rng* rng)
    : engine::Node("Lamps"), _world(world), _mats(mats), _rng(rng) {
    // The main scene calls `update` each frame with the camera.
    set_fixed_processing(false);
    set_frame_processing(false);
}

LampPool::~LampPool() {
    _free_lights();
}

// The lights live in the render world and are known here by id, so they must be removed there
// before the list is cleared. The lamp records stay in their own list.
void LampPool::_free_lights() {
    for (PoolLight& l : _lights) _world.remove_light(l.id);
    _lights.clear();
}

void LampPool::set_pool(int n) {
    _free_lights();
    n = std::max(0, n);
    render::LightDesc d;
    d.type = render::LightType::point;
    d.color = glm::vec3(render::color_from_hex(LIGHT_COLOR));
    d.energy = 0.0f;
    d.range = LIGHT_RANGE;
    d.attenuation = LIGHT_ATTENUATION;
    d.shadows = false;
    d.visible = false;  // dark until lent
    for (int i = 0; i < n; ++i) {
        PoolLight l;
        l.id = _world.add_light(d);
        l.color = d.color;
        _lights.push_back(std::move(l));
    }
    _since_lend = LEND_PERIOD;  // the next update lends at once
}

double LampPool::_draw_phase(engine::Rng* rng) {
    // The caller's generator comes first, then the one given to the pool, then the pool's own.
    engine::Rng& r = rng ? *rng : (_rng ? *_rng : _own_rng);
    return r.range(0.0, 100.0);
}

LampRef LampPool::add_lamp(const LampOptions& o, engine::Rng* rng) {
    auto lamp = std::make_shared<LampRecord>();
    // One light without bounds splits the whole frame (an infinite range or place): such
    // values are brought into range, with one line per lamp.
    bool clamped = false;
    lamp->pos = o.pos;
    if (!bounds::is_inside_world(o.pos)) {
        // A finite position is clamped on each axis, while one with a NaN or infinite part has no
        // nearest valid place and goes to the origin.
        lamp->pos = bounds::is_finite(o.pos)
                        ? glm::clamp(o.pos, -bounds::WORLD_EXTENT, bounds::WORLD_EXTENT)
                        : glm::vec3(0.0f);
        clamped = true;
    }
    lamp->color = glm::vec3(render::color_from_hex(o.color));
    lamp->intensity = bounds::clamp_or(o.intensity, 0.0, bounds::MAX_LAMP_INTENSITY, 0.0, clamped);
    lamp->range = bounds::clamp_or(o.range, 0.0, bounds::MAX_LAMP_RANGE, 0.0, clamped);
    lamp->radius = bounds::clamp_or(o.radius, 0.0, bounds::MAX_LAMP_RADIUS, 0.0, clamped);
    if (clamped)
        log_warn("lamps", "lamp %zu: intensity, range, radius or position out of range, clamped",
                 _lamps.size());
    // The upward share is corrected without the warning above; NaN or infinity reads 1.
    lamp->upward = std::isfinite(o.upward) ? std::clamp(o.upward, 0.0, 1.0) : 1.0;
    lamp->on = o.on;
    lamp->flicker = o.flicker;
    for (engine::Node* b : o.bulbs)
        if (b) lamp->bulbs.emplace_back(b);
    lamp->on_mat = o.on_mat;
    lamp->off_mat = o.off_mat;
    lamp->phase = _draw_phase(rng);
    // Taken before the push, so the index equals the record's place in the list. The lending pass
    // relies on this to get from a record back to its shared pointer.
    lamp->index = int(_lamps.size());
    _lamps.push_back(lamp);
    refresh(lamp);
    return lamp;
}

void LampPool::_read_record(const engine::json& rec, LampOptions& o) {
    o.pos = U::v3(js::get(rec, "pos"));
    o.color = js::str(rec, "color", o.color);
    // A colour that can't be parsed falls back to the default one, so the conversion in add_lamp
    // gets a usable string.
    if (!Mats::parse_color(o.color)) o.color = "#ffd9a0";
    o.intensity = js::num(rec, "intensity", o.intensity);
    o.range = js::num(rec, "range", o.range);
    o.radius = js::num(rec, "radius", o.radius);
    o.upward = js::num(rec, "upward", o.upward);
    o.on = js::boolean(rec, "on", o.on);
    o.flicker = std::clamp(js::num(rec, "flicker", 0.0), 0.0, 1.0);
}

LampRef LampPool::add_lamp(const engine::json& rec, engine::Rng* rng) {
    LampOptions o;
    _read_record(rec, o);
    return add_lamp(o, rng);
}

void LampPool::load_exported(const engine::json& lamps, const NodeLookup* loader,
                             engine::Rng* rng) {
    if (!lamps.is_array()) {
        if (!lamps.is_null()) log_warn("lamps", "the lamp list is not a list: no lamps");
        return;
    }
    for (const engine::json& rec : lamps) {
        if (!rec.is_object())
            log_warn("lamps", "lamp %zu is not a record: a default lamp takes its place",
                     _lamps.size());
        LampOptions o;
        _read_record(rec, o);
        if (loader) {
            for (engine::Node* n : loader->node_list(js::get(rec, "bulbs")))
                if (n) o.bulbs.push_back(n);
        }
        o.on_mat = material_of(_mats, js::get(rec, "onMat"));
        o.off_mat = material_of(_mats, js::get(rec, "offMat"));
        LampRef lamp = add_lamp(o, rng);
        // The options carry no broken flag, so it is written once the record exists. The second
        // refresh is needed because the one in add_lamp may already have put the lit material on
        // the bulbs.
        lamp->broken = js::boolean(rec, "broken", false);
        refresh(lamp);
    }
}

LampRef LampPool::get_lamp(int index) const {
    // A fresh record lets the caller read and write without a null check, and nothing written to
    // it reaches a lamp of the pool.
    if (index < 0 || size_t(index) >= _lamps.size()) return std::make_shared<LampRecord>();
    return _lamps[size_t(index)];
}

void LampPool::set_lamp(const LampRef& lamp, bool on) {
    if (!lamp || lamp->empty()) return;
    lamp->on = on;
    refresh(lamp);
}

void LampPool::refresh(const LampRef& lamp) const {
    // Both materials are required: with just one, the bulbs would change on one switch and could
    // not change back on the next.
    if (!lamp || lamp->empty() || !lamp->on_mat || !lamp->off_mat) return;
    const render::MaterialRef& mat = lamp->lit() ? lamp->on_mat : lamp->off_mat;
    for (const auto& ref : lamp->bulbs) put_material(ref.get(), mat);
}

// Collects the lit lamps, picks the nearest within reach, releases the lights of lamps that
// dropped out and then gives free lights to the newcomers. Lamps that stay in the selection keep
// the light they have, so nothing jumps between them.
void LampPool::_lend(const glm::vec3& camera) {
    std::vector<std::pair<float, LampRecord*>> lit;
    for (const LampRef& l : _lamps) {
        if (!l->lit()) continue;
        glm::vec3 d = l->pos - camera;
        lit.push_back({glm::dot(d, d), l.get()});
    }
    const size_t pool = _lights.size();
    // Distances stay squared to spare the roots: 45 m becomes 2025.
    const float reach2 = float(LEND_RANGE * LEND_RANGE);
    // Only the nearest `pool` lamps matter: a partial sort keeps the pass cheap with many lamps.
    size_t top_n = std::min(pool, lit.size());
    std::partial_sort(lit.begin(), lit.begin() + long(top_n), lit.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LampRecord*> top;
    for (size_t i = 0; i < top_n; ++i)
        if (lit[i].first < reach2) top.push_back(lit[i].second);

    auto in_top = [&](const LampRecord* l) {
        return std::find(top.begin(), top.end(), l) != top.end();
    };
    for (PoolLight& light : _lights)
        if (light.lamp && !in_top(light.lamp.get())) light.lamp.reset();  // fades out where it is

    for (LampRecord* lamp : top) {
        bool served = std::any_of(_lights.begin(), _lights.end(),
                                  [&](const PoolLight& l) { return l.lamp.get() == lamp; });
        if (served) continue;
        // A released light still glows while it fades, and moving it at once would make that glow
        // jump. Below level 0.05 its energy is at most 0.05 * 0.32 = 0.016, so the move hardly
        // shows.
        auto free = std::find_if(_lights.begin(), _lights.end(), [](const PoolLight& l) {
            return !l.lamp && l.level < REUSE_LEVEL;
        });
        if (free == _lights.end()) break;  // waits until some light has faded almost to dark
        // The selection holds raw pointers; the light needs the shared one, found through the
        // index.
        free->lamp = _lamps[size_t(lamp->index)];
        free->color = lamp->color;
        free->range = float(lamp->range);
        free->radius = float(lamp->radius);
        free->upward = float(lamp->upward);
        free->pos = lamp->pos;
    }
}

void LampPool::update(double dt, const glm::vec3& camera) {
    if (!(dt >= 0.0)) dt = 0.0;  // NaN or a negative step
    _time += dt;
    _since_lend += dt;
    // The timer restarts from zero instead of keeping the excess, so a long frame leads to one
    // pass, not several.
    if (_since_lend >= LEND_PERIOD) {
        _since_lend = 0.0;
        _lend(camera);
    }
    for (PoolLight& light : _lights) {
        double target = 0.0;
        if (light.lamp && light.lamp->lit()) {
            const LampRecord& lamp = *light.lamp;
            target = lamp.intensity;
            if (lamp.flicker != 0.0) {
                // The product of two sines at unrelated rates peaks irregularly, and the phase
                // keeps lamps out of step. A higher flicker lowers the threshold, so dips come
                // more often and last longer: 0.43 at flicker 1, 0.83 at 0.2. A dip takes an
                // intensity of 14 down to 2.1.
                double f =
                    std::sin(31.0 * _time + lamp.phase) * std::sin(7.3 * _time + 2.0 * lamp.phase);
                if (f > 0.93 - 0.5 * lamp.flicker) target *= 0.15;
            }
        }
        // Intensity, flicker and position are read from the record in each update; colour, range,
        // radius and upward share were copied at lending, so a later change to them waits for the
        // next lending.
        if (light.lamp) light.pos = light.lamp->pos;  // a moving lamp carries its light
        light.level = U::damp(light.level, target, light.lamp ? FADE_LENT : FADE_FREE, dt);

        render::LightDesc d;
        d.type = render::LightType::point;
        d.transform = glm::translate(glm::mat4(1.0f), light.pos);
        d.color = light.color;
        // A steady lamp of intensity 14 settles at an energy of 14 * 0.32 = 4.48.
        d.energy = float(light.level * LIGHT_K);
        d.range = light.range;
        d.attenuation = LIGHT_ATTENUATION;
        d.source_radius = light.radius;
        d.upward = light.upward;
        d.shadows = false;
        // Fading approaches zero without a clear end, so a light this faint is switched off.
        d.visible = d.energy > 1e-4f;
        _world.update_light(light.id, d);
    }
}

// A lamp switched off since the last lending pass is still listed, since its light is released in
// the next pass.
std::vector<LampRef> LampPool::lent() const {
    std::vector<LampRef> out;
    for (const PoolLight& l : _lights)
        if (l.lamp) out.push_back(l.lamp);
    return out;
}

double LampPool::light_level(int i) const {
    return i >= 0 && size_t(i) < _lights.size() ? _lights[size_t(i)].level : 0.0;
}

LampRef LampPool::light_lamp(int i) const {
    return i >= 0 && size_t(i) < _lights.size() ? _lights[size_t(i)].lamp : nullptr;
}

render::LightId LampPool::light_id(int i) const {
    return i >= 0 && size_t(i) < _lights.size() ? _lights[size_t(i)].id : render::LightId{};
}

engine::json LampPool::dump() const {
    int lit = 0;
    for (const LampRef& l : _lamps) lit += l->lit();
    engine::json lights = engine::json::array();
    for (const PoolLight& l : _lights)
        lights.push_back(
            {{"lamp", l.lamp ? engine::json(l.lamp->index) : engine::json()}, {"level", l.level}});
    return {{"lamps", _lamps.size()}, {"lit", lit}, {"lights", lights}};
}

}  // namespace game
