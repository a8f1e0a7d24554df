/*
 * Turns the game's live props into a JSON array without changing them. Condition fields such as
 * health and burning come from each prop's `state_record`, while place, carrying, sleep and
 * network ownership are read from the prop and its environment.
 */
#include "game/props/prop_dump.h"

#include "engine/physics/physics_world.h"

#include <cmath>

#include "game/core/game.h"
#include "game/props/prop.h"

namespace game {

engine::json props_dump(const Game& game) {
    engine::json out = engine::json::array();
    // Rounds in double, so 1.23456 becomes 1.235 without float digits trailing in the output.
    auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    for (const PropRef& ref : game.live_props()) {
        Prop* p = ref.as<Prop>();
        // A reference that does not give a `Prop` is skipped, so the array can be shorter than the
        // live list.
        if (!p) continue;
        glm::vec3 q = p->pos();
        auto room = p->room();
        const PropState rec = p->state_record();
        out.push_back({{"id", p->nid},
                       {"def", p->def().id},
                       {"pos", {round3(q.x), round3(q.y), round3(q.z)}},
                       {"room", room ? engine::json(*room) : engine::json(nullptr)},
                       {"health", rec.hp},
                       {"cracked", rec.cracked},
                       {"broken", rec.broken},
                       {"charred", rec.charred},
                       {"held", p->held},
                       {"hung", p->hung_on.get() != nullptr},
                       {"asleep", p->env().physics.is_sleeping(p->body())},
                       {"owner", p->net_owner},
                       {"puppet", p->net_follow().puppet},
                       {"burning", rec.burning > 0.0},
                       {"flags", PropFlags::of(rec, p->held)}});
    }
    return out;
}

}  // namespace game
