/*
 * Stores what a fixture kind is built from and answers its lookups of nodes, vectors, texts and
 * sounds, with a neutral result when a service is absent.
 */
#include "game/objects/fixture.h"

#include "engine/scene/node3d.h"
#include "game/core/i18n.h"
#include "game/core/sinks.h"
#include "game/core/u.h"

namespace game {

void Fixture::setup(const std::string& fid, const engine::json& data, const FixtureEnv& env) {
    id = fid;
    // Anything but an object becomes an empty record, so the key lookups below can rely on an
    // object.
    d = data.is_object() ? data : engine::json::object();
    _env = env;
    // Comes last because the kind's hook already reads the id, record and environment.
    _init_fixture();
}

engine::Node* Fixture::N(const std::string& key) const {
    if (!_env.loader || !d.contains(key)) return nullptr;
    return _env.loader->node(d[key]);
}

std::vector<engine::Node*> Fixture::NL(const std::string& key) const {
    if (!_env.loader || !d.contains(key)) return {};
    return _env.loader->node_list(d[key]);
}

glm::vec3 Fixture::V(const std::string& key) const {
    return U::v3(engine::js::get(d, key));
}

std::string Fixture::t(const std::string& key, const engine::json& vars) const {
    // Without translations the key itself is shown, such as "prompt.callElevator".
    return _env.i18n ? _env.i18n->ts(key, vars) : key;
}

void Fixture::snd(const std::string& name, const engine::json& options) const {
    if (_env.audio) _env.audio->play(name, options);
}

glm::vec3 Fixture::wpos(const engine::Node* node) {
    auto* n3 = dynamic_cast<const engine::Node3D*>(node);
    return n3 ? n3->global_position() : glm::vec3(0.0f);
}

}  // namespace game
