#include "game/npc/town_sim.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/core/game.h"
#include "game/npc/town_map.h"
#include "game/player/player.h"

namespace game {

TownSim::TownSim(Game& game, TownMap& map, const engine::Files& files, uint64_t seed,
                 TownCore::ItemLookup items)
    : engine::Node("Town"), _game(game) {
    set_fixed_processing(false);
    map.init(files);
    // The diagnostic line of every graded hit goes to standard output when asked for.
    TownCore::DebugSink debug;
    if (std::getenv("NPC_HIT_DEBUG"))
        debug = [](const std::string& line) {
            std::fputs(line.c_str(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
    _core = std::make_unique<TownCore>(map, engine::Rng(seed), std::move(items), std::move(debug),
                                       "medium");
}

void TownSim::update(double dt) {
    _feed_me();
    _acc += dt;
    // A little slack, so that three fixed steps of 1/60 s make one town step.
    while (_acc >= STEP - 1e-9) {
        _acc -= STEP;
        _core->step(STEP);
        _drain();
    }
}

void TownSim::_feed_me() {
    Player* p = _game.get<Player>(Slot::player);
    if (!p) return;
    _core->set_player("me", glm::dvec3(p->pos), double(p->yaw), !p->dead,
                      p->driving || p->cinematic_hide);
}

void TownSim::_drain() {
    for (TownEvent& ev : _core->take_events()) {
        _log.push_back(std::move(ev));
        if (_log.size() > EVENT_LOG) _log.pop_front();
    }
}

void TownSim::apply_input(const TownInput& m) {
    _feed_me();
    _core->input("me", m);
    _drain();
}

void TownSim::forget_player(int peer) {
    std::string id = "p";
    id += std::to_string(peer);
    _core->forget_player(id);
}

void TownSim::set_rules(const std::string& temper, bool fines) {
    if (!_core->set_aggro(temper))
        log_warn("town", "no residents' temper '%s': it stays '%s'", temper.c_str(),
                 _core->aggro().c_str());
    _core->set_fines(fines);
}

void TownSim::attach(engine::App& app) {
    engine::WeakRef<TownSim> self(this);
    // {"cmd": "town_input", "m": {"k": "hit", "n": 0, ...}}: an action of the local player.
    app.register_command("town_input", [self](const engine::json& r) {
        TownSim* t = self.get();
        if (!t) return false;
        const engine::json& m = engine::js::get(r, "m");
        if (!m.is_object()) {
            log_warn("town", "town_input: \"m\" is not an object; skipped");
            return true;
        }
        t->apply_input(TownInput::from_json(m));
        return true;
    });
    app.dump().add_section(
        "town", [this] { return dump(); }, this);
}

engine::json TownSim::dump() const {
    engine::json j = _core->dump();
    engine::json events = engine::json::array();
    for (const TownEvent& ev : _log) events.push_back(ev);
    j["events"] = std::move(events);
    return j;
}

}  // namespace game
