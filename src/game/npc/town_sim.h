#pragma once
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "game/core/interact.h"

namespace game {

// The yard's residents. The yard is empty for now: no views, no prompts, nothing intercepted.
class TownSim : public engine::Node {
public:
    TownSim() : engine::Node("Town") { set_fixed_processing(false); }

    void update(double /*dt*/) {}
    std::vector<PromptEntry> prompts() const { return {}; }
    bool intercept(const std::string& /*kind*/) { return false; }
    const std::vector<engine::Node*>& views() const { return _views; }
    // The network session's calls: a departed player "p%d" is forgotten; the start of a
    // network game sets the residents' temper ("calm", "medium", "aggressive") and fines.
    void forget_player(int /*peer*/) {}
    void set_rules(const std::string& /*temper*/, bool /*fines*/) {}

private:
    std::vector<engine::Node*> _views;
};

}  // namespace game
