#pragma once
#include "engine/scene/node.h"
#include "game/props/prop_env.h"

namespace game {

// Pooled shards and debris. The bursts are counted but not simulated yet.
class ShardSystem : public engine::Node, public ShardSpawner {
public:
    ShardSystem() : engine::Node("Shards") { set_fixed_processing(false); }

    void spawn(const ShardSpec& spec) override { _spawned += spec.n > 0 ? spec.n : 0; }
    void update(double /*dt*/) {}
    long spawned() const { return _spawned; }

private:
    long _spawned = 0;
};

}  // namespace game
