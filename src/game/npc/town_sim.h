#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/scene/node.h"
#include "game/core/interact.h"
#include "game/npc/town_core.h"

namespace engine {
class App;
class Files;
}  // namespace engine

namespace game {

class Game;
class TownMap;

// The yard's residents, for now without views: owns the town core, feeds it the local player
// as "me" every fixed step, steps it at 20 Hz and keeps its last events for the state dump
// (the views that will show them come later). No prompts, nothing intercepted yet.
class TownSim : public engine::Node {
public:
    static constexpr double STEP = 0.05;     // s, the core's step
    static constexpr size_t EVENT_LOG = 64;  // events kept for the dump

    // Builds the yard's map on first use (`map` outlives the town) and a core with the
    // preset "medium", its randomness seeded by `seed`. `items` gives item definitions.
    TownSim(Game& game, TownMap& map, const engine::Files& files, uint64_t seed,
            TownCore::ItemLookup items);

    void update(double dt);  // every fixed step, driven by the main scene
    std::vector<PromptEntry> prompts() const { return {}; }
    bool intercept(const std::string& /*kind*/) { return false; }
    const std::vector<engine::Node*>& views() const { return _views; }
    // One action of the local player, its events drained at once.
    void apply_input(const TownInput& m);
    // A remote peer left: the core forgets "p<peer>".
    void forget_player(int peer);
    // The room's rules at a game's start: the residents' temper ("calm", "medium",
    // "aggressive"; another name is logged and changes nothing) and the fines switch.
    void set_rules(const std::string& temper, bool fines);
    // Registers the script command "town_input" {"m": {...}} and the dump section "town".
    void attach(engine::App& app);

    TownCore& core() { return *_core; }
    const TownCore& core() const { return *_core; }
    // The "town" dump section: the core's records and the last events.
    engine::json dump() const;

private:
    void _feed_me();
    void _drain();

    Game& _game;
    std::unique_ptr<TownCore> _core;
    double _acc = 0.0;
    std::deque<TownEvent> _log;
    std::vector<engine::Node*> _views;
};

}  // namespace game
