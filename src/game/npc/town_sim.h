#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/io/json.h"
#include "engine/scene/node.h"
#include "game/core/interact.h"
#include "game/npc/town_core.h"
#include "game/npc/town_texts.h"
#include "game/player/player_services.h"

namespace engine {
class App;
class Files;
class Node3D;
}  // namespace engine

namespace game {

class Audio;
class Game;
class Net;
class PhysicsSpace;
class TownMap;
class TownNpc;
class TownDog;
class NpcRig;

// What the town reaches beyond the hub; every member may be left empty, and then that one
// effect is skipped (no bubbles, silence, no fire scare, views without bodies).
struct TownServices {
    using Anchor = std::function<std::optional<glm::vec3>()>;
    using Bubble =
        std::function<void(const std::string& text, Anchor at, double dur, const std::string& key)>;
    // Makes the rig of a resident's model ("assets/characters/town_%s.glb" with its key)
    // under the view, multiplied by the tint when there is one; null: the view gets a rig
    // without a model.
    using RigFactory = std::function<std::unique_ptr<NpcRig>(
        engine::Node3D& view, const std::string& model, float scale, const glm::vec3* tint)>;
    // The player's camera as the views' level of detail reads it: its position, and whether
    // a point is inside its view volume. Null, or an empty answer: no camera.
    struct Eye {
        glm::vec3 pos{0.0f};
        std::function<bool(const glm::vec3&)> sees;  // null: nothing is seen (headless)
    };

    Net* net = nullptr;
    Audio* audio = nullptr;
    PhysicsSpace* space = nullptr;
    Bubble bubble;
    std::function<double()> fire_total;
    RigFactory rig;
    // Loads the dog's model ("assets/characters/dog.glb") under its view; null: none.
    std::function<engine::Node3D*(engine::Node3D& view)> dog_model;
    std::function<std::optional<Eye>()> eye;
    std::function<double()> shadow_dist;  // the quality preset's, m; null: no shadows wanted
    bool mobile = false;
    bool profanity = true;
    bool hide_me = false;  // a dedicated server: its own player stays out of the yard
};

// The node "Town": owns the town core, builds the views of the eight residents and the dog,
// and every fixed step feeds the local player to the core as "me", steps the core at a fixed
// 20 Hz (catching up at most 0.25 s), turns each event into its effects (bubbles, sounds,
// view reactions, fines, statistics, game events) and syncs the views. On a network client
// the core is never stepped; the views follow the records the network writes.
// While the local player carries a resident it is the player's action hook: E and left click
// drop, F throws, right click does nothing.
class TownSim : public engine::Node, public ActionHook {
public:
    static constexpr double STEP = 0.05;       // s, the core's step
    static constexpr double CATCH_UP = 0.25;   // s, the most the core makes up after a hitch
    static constexpr size_t EVENT_LOG = 64;    // events kept for the dump
    static constexpr double FIRE_SCARE = 3.0;  // s between scares while a fire burns

    // Builds the yard's map on first use (`map` outlives the town) and a core with the
    // preset "medium", its randomness seeded by `seed`. `items` gives item definitions.
    TownSim(Game& game, TownMap& map, const engine::Files& files, uint64_t seed,
            TownCore::ItemLookup items, TownServices services = {});
    ~TownSim() override;

    void update(double dt);  // every fixed step, driven by the main scene

    // The action hook.
    std::vector<PromptEntry> hook_prompts() override { return prompts(); }
    bool intercept(const std::string& kind) override;
    std::vector<PromptEntry> prompts() const;

    // An action of a local view: to the host on a client, else applied as "me" and drained.
    void send(const TownInput& m);
    void apply_input(const TownInput& m) { send(m); }
    // A remote peer left: the core forgets "p<peer>".
    void forget_player(int peer);
    // The room's rules at a game's start: the residents' temper ("calm", "medium",
    // "aggressive"; another name is logged and changes nothing) and the fines switch.
    void set_rules(const std::string& temper, bool fines);
    // Registers the script command "town_input" {"m": {...}} and the dump section "town".
    void attach(engine::App& app);

    // Applies one event (the network calls it on a client for each relayed event).
    void apply_event(const TownEvent& ev);
    // Hands every queued core event on.
    void drain();

    // A speech line of a kind for a type, "" when there is none.
    std::string line(const std::string& kind, const std::string& type);
    std::string ui(const std::string& key, const engine::json& args = {}) const {
        return _texts.format(key, args);
    }
    const TownTexts& texts() const { return _texts; }
    int active_ragdolls() const;
    bool coin() { return _rng.chance(0.5); }  // the views' even choices
    int carrying() const { return _carrying; }
    // This peer's own player id in the core: "me", or "p<peer>" on a client.
    std::string my_id() const;
    bool is_client() const;

    const std::vector<engine::Node*>& views() const { return _views; }
    const std::vector<TownNpc*>& npcs() const { return _npcs; }
    TownDog* dog() const { return _dog; }
    Game& game() const { return _game; }
    const TownServices& services() const { return _svc; }

    TownCore& core() { return *_core; }
    const TownCore& core() const { return *_core; }
    // The "town" dump section: the core's records with their views, the carried index and
    // the last events.
    engine::json dump() const;

private:
    void _build_views(const engine::Files& files);
    void _feed_me();
    void _sync_views(double dt);
    void _play(const std::string& id, const glm::vec3& at, double vol = 0.9);
    void _fine(const TownEvent& ev, TownNpc* view);
    void _bubble(int n, const std::string& text);

    Game& _game;
    TownServices _svc;
    TownTexts _texts;
    std::unique_ptr<TownCore> _core;
    engine::Rng _rng;
    double _acc = 0.0;
    double _fire_t = 0.0;
    int _carrying = -1;
    std::vector<std::string> _sounds;  // the manifest's ids, sorted; empty: every id is tried
    std::deque<TownEvent> _log;
    std::vector<engine::Node*> _views;
    std::vector<TownNpc*> _npcs;
    TownDog* _dog = nullptr;
};

}  // namespace game
