#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/scene/object.h"
#include "game/core/interact.h"

namespace engine {
class Node;
class Rng;
namespace render {
class RenderWorld;
}
}  // namespace engine

namespace game {

class Game;
class I18n;
class Net;
class NodeLookup;
class Settings;
class SoundHandle;
class SoundSink;
class WorldLoader;
struct PropEnv;

// What a fixture may reach while it builds and runs; every member may be null (tests,
// tools): the shortcuts then answer none, the key itself, or play nothing.
struct FixtureEnv {
    Game* game = nullptr;  // the hub: timers, events, counters
    const I18n* i18n = nullptr;
    const NodeLookup* loader = nullptr;  // the world loader
    SoundSink* audio = nullptr;
    WorldLoader* world = nullptr;  // bodies, colliders and interaction areas of the world
    PropEnv* props = nullptr;      // props made by fixtures (a door's leaf), effects, shards
    engine::Rng* rng = nullptr;    // null: chance events never happen
    // A named looping sound ("hum"); null or a null result: silence.
    std::function<std::shared_ptr<SoundHandle>(const std::string& name, const engine::json& opts)>
        loop;
    const Settings* settings = nullptr;             // the quality preset (the mirror's reflection)
    engine::render::RenderWorld* render = nullptr;  // the mirror's reflection probe
};

// The base of every fixture kind of the apartment and the building, and of the laid carpet:
// a plain object (not a scene node) held by the main scene and listed in the hub's fixtures
// under its id. Every hook does nothing until a kind overrides it; `hooks()` answers that the
// base has prompts, uses, held-prop hand-overs, hits and contact forces, so any fixture may be
// offered them.
class Fixture : public engine::Object, public Interactable {
public:
    Fixture() = default;
    ~Fixture() override = default;

    // Stores the id and the data record, then lets the kind build itself.
    void setup(const std::string& fid, const engine::json& data, const FixtureEnv& env = {});

    uint32_t hooks() const override {
        return GET_PROMPT | INTERACT | ACCEPTS_HELD | INTERACT_HELD | ON_HIT | ON_CONTACT_FORCE;
    }
    std::vector<PromptEntry> get_prompt() override { return {}; }
    bool interact(const std::string& /*kind*/) override { return false; }
    void on_hit(double /*damage*/, const glm::vec3& /*dir*/, const glm::vec3& /*point*/,
                const std::string& /*kind*/ = "punch") override {}
    void on_contact_force(double /*force*/, PropLike* /*other*/) override {}
    virtual void update(double /*dt*/) {}  // every fixed step, for every fixture built
    bool accepts_held(PropLike* /*prop*/) override { return false; }
    bool interact_held(PropLike* /*prop*/) override { return false; }
    // The kind's own state for the state dump; null: nothing beyond the class.
    virtual engine::json state_json() const { return nullptr; }
    // The kind's compact state for a peer that joins a running game; null: the kind sends
    // none. `apply_net_state` takes the host's, silently (the caller raises `replaying` and
    // `from_net`); keys missing or of the wrong type leave their part as it is.
    virtual engine::json net_state() const { return nullptr; }
    virtual void apply_net_state(const engine::json& /*s*/, Net& /*net*/) {}

    std::string id;                           // "fx71", "carpet_cloth"
    engine::json d = engine::json::object();  // the record from the fixtures data
    bool disabled = false;                    // a disabled fixture is not stepped

protected:
    virtual void _init_fixture() {}

    // Shortcuts for the kinds.
    engine::Node* N(const std::string& key) const;                // null: absent or not found
    std::vector<engine::Node*> NL(const std::string& key) const;  // empty when absent
    glm::vec3 V(const std::string& key) const;                    // zero vector when malformed
    std::string t(const std::string& key, const engine::json& vars = {}) const;
    static PromptEntry P(const std::string& caption, const std::string& text) {
        return {caption, text};
    }
    void snd(const std::string& name, const engine::json& options = engine::json::object()) const;
    static glm::vec3 wpos(const engine::Node* node);  // zero vector for none

    FixtureEnv _env;
};

}  // namespace game
