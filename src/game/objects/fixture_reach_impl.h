#pragma once
// What the door, window, railing and lift kinds reach through their environment: the
// effects, the shard system, the player and the network gateway's flags, each none when the
// hub or the service is missing. Only the fixture kinds include this.
#include <initializer_list>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/io/json.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/net/net.h"
#include "game/objects/fixture.h"
#include "game/player/player.h"
#include "game/props/prop_env.h"

namespace game::reach {

inline FX* fx(const FixtureEnv& env) {
    if (env.props && env.props->fx) return env.props->fx;
    return env.game ? env.game->get<FX>(Slot::fx) : nullptr;
}

inline ShardSpawner* shards(const FixtureEnv& env) {
    if (env.props && env.props->shards) return env.props->shards;
    return env.game ? env.game->get<ShardSpawner>(Slot::shards) : nullptr;
}

inline Player* player(const FixtureEnv& env) {
    return env.game ? env.game->get<Player>(Slot::player) : nullptr;
}

// A network client mirrors the host's state and never decides on its own.
inline bool is_client(const FixtureEnv& env) {
    return env.game && env.game->net() && env.game->net()->client();
}

inline bool chance(const FixtureEnv& env, double p) {
    return env.rng && env.rng->chance(p);
}

inline double now(const FixtureEnv& env) {
    return env.game ? env.game->time : 0.0;
}

// Warns once per missing key of a record, naming the fixture; true when all are present.
inline bool check_keys(const std::string& id, const char* cls, const engine::json& rec,
                       std::initializer_list<const char*> keys) {
    bool ok = true;
    for (const char* k : keys) {
        if (rec.is_object() && rec.contains(k)) continue;
        log_warn("fixtures", "%s (%s): no \"%s\" in its record, a default is used", id.c_str(), cls,
                 k);
        ok = false;
    }
    return ok;
}

// Warns when a record's member is there but is no object (its defaults are used).
inline void check_object(const std::string& id, const char* cls, const engine::json& rec,
                         const char* key) {
    if (rec.is_object() && rec.contains(key) && !rec[key].is_object())
        log_warn("fixtures", "%s (%s): \"%s\" is not a record, defaults are used", id.c_str(), cls,
                 key);
}

}  // namespace game::reach
