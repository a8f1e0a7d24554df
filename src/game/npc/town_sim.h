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

private:
    std::vector<engine::Node*> _views;
};

}  // namespace game
