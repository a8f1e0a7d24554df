/*
 * Finds the optional services a household fixture leans on and turns a missing one into a null or
 * a skipped call, so that subclasses need not test for the hub themselves. Most lookups start at
 * _game(), which prefers the hub of the fixture's own environment and falls back to the one behind
 * props. Effects and the random source are tried in the opposite order, props first.
 */
#include "game/objects/sim_fixture.h"

#include "engine/assets/model_node.h"
#include "engine/scene/node3d.h"
#include "game/audio/audio.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/mats.h"
#include "game/props/prop_env.h"
#include "game/systems/fire_system.h"
#include "game/systems/water_system.h"

namespace game {

Game* SimFixture::_game() const {
    return _env.game ? _env.game : props ? &props->game : nullptr;
}

engine::Rng& SimFixture::_rng() {
    // The fixture's own source starts from a fixed seed, so two fixtures without props draw the
    // same sequence.
    return props ? props->rng : _own_rng;
}

FX* SimFixture::_fx() const {
    if (props && props->fx) return props->fx;
    Game* g = _game();
    return g ? g->get<FX>(Slot::fx) : nullptr;
}

Audio* SimFixture::_audio() const {
    // A sink that is not a full Audio fails the cast, and the prop environment's sound is tried
    // instead.
    if (auto* a = dynamic_cast<Audio*>(_env.audio)) return a;
    return props ? dynamic_cast<Audio*>(props->sound) : nullptr;
}

FireSystem* SimFixture::_fire() const {
    Game* g = _game();
    return g ? g->get<FireSystem>(Slot::fire) : nullptr;
}

WaterSystem* SimFixture::_water() const {
    Game* g = _game();
    return g ? g->get<WaterSystem>(Slot::water) : nullptr;
}

std::shared_ptr<SoundHandle> SimFixture::_loop(const std::string& name,
                                               const SoundOptions& o) const {
    Audio* a = _audio();
    return a ? a->loop(name, o) : nullptr;
}

void SimFixture::_stop(std::shared_ptr<SoundHandle>& h, double fade) {
    if (h) h->stop(fade);
    // The handle is the caller's own, passed by reference: after this it is null and a second stop
    // does nothing.
    h.reset();
}

void SimFixture::_set_mat(engine::Node* node, const std::string& mat) const {
    auto* m = dynamic_cast<engine::assets::ModelNode*>(node);
    if (!m || !props) return;
    auto ref = Mats::get_mat(props->mats, mat);
    for (size_t i = 0; i < m->surface_count(); ++i) m->set_surface_material(i, ref);
}

void SimFixture::_emit(const std::string& name, const engine::json& data) const {
    // Null data is sent as an empty EventData, not as a wrapped JSON null.
    if (Game* g = _game()) g->emit_event(name, data.is_null() ? EventData{} : EventData(data));
}

void SimFixture::_toast(const std::string& key, const std::string& kind) const {
    if (Game* g = _game()) g->toast(t(key), kind);
}

void SimFixture::_say(const std::string& key) const {
    if (Game* g = _game()) g->say(t(key));
}

void SimFixture::_broken(const std::string& kind) const {
    if (Game* g = _game()) {
        g->stats.add("broken");
        g->emit_event("fixture:broken", EventData(engine::json{{"kind", kind}, {"obj", id}}));
    }
}

engine::Node3D* SimFixture::_n3(engine::Node* n) {
    return dynamic_cast<engine::Node3D*>(n);
}

glm::vec3 SimFixture::_floor_y(const glm::vec3& p) const {
    return {p.x, L::APT_Y, p.z};
}

}  // namespace game
