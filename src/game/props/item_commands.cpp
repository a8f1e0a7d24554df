/*
 * Turns script records into direct actions on one live prop. Each handler looks its prop up anew
 * through `first_prop` and ends with true when none is found. The handlers hold `game` by
 * reference, so it has to outlive the commands registered with the app.
 */
#include "game/props/item_commands.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/core/bounds.h"
#include "game/core/game.h"
#include "game/net/net.h"
#include "game/props/prop.h"

namespace game {

namespace js = engine::js;

namespace {

// Searches in the order of `live_props`, so of two sofas the earlier one is taken. Null comes back
// after a warning that names the calling command; callers test it before use.
Prop* first_prop(const Game& game, const engine::json& r, const char* cmd) {
    const std::string def = js::str(r, "def");
    for (const PropRef& ref : game.live_props())
        if (Prop* p = ref.as<Prop>(); p && !p->removed && p->def().id == def) return p;
    log_warn("items", "%s: no live prop '%s'", cmd, def.c_str());
    return nullptr;
}

}  // namespace

void register_item_commands(engine::App& app, Game& game) {
    app.register_command("prop_move", [&game](const engine::json& r) {
        Prop* p = first_prop(game, r, "prop_move");
        const engine::json& a = js::arr(r, "pos");
        if (!p) return true;
        if (a.size() < 3) {
            log_warn("items", "prop_move: no [x, y, z] under \"pos\"");
            return true;
        }
        glm::vec3 at(js::as_num(a[0]), js::as_num(a[1]), js::as_num(a[2]));
        float yaw = glm::radians(js::numf(r, "yaw_deg"));
        // Checked before the prop is touched, so a bad record leaves it where it stood.
        if (!bounds::is_inside_world(at) || !std::isfinite(yaw)) {
            log_warn("items", "prop_move: place or yaw out of range, skipped");
            return true;
        }
        p->place(at, glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        // Without this the prop would keep the speed it had before the move.
        p->set_velocity(glm::vec3(0.0f));
        return true;
    });
    app.register_command("prop_damage", [&game](const engine::json& r) {
        Prop* p = first_prop(game, r, "prop_damage");
        if (!p) return true;
        Net& net = p->env().net;
        // In a network game a prop owned elsewhere is hit at its owner, as a blow is.
        if (net.mp() && !net.owns(p))
            net.send_owner(p, "hit",
                           {Var(js::num(r, "amount")), Var(glm::vec3(0.0f)), Var(p->pos()),
                            Var(js::str(r, "kind", "punch"))});
        else
            p->damage(js::num(r, "amount"), std::nullopt, js::str(r, "kind", "punch"));
        return true;
    });
    app.register_command("prop_hold", [&game](const engine::json& r) {
        Prop* p = first_prop(game, r, "prop_hold");
        if (!p) return true;
        PropPlayer* pl = p->env().find_player();
        // The one false result among these handlers; a missing prop and a refused pick-up both end
        // in true.
        if (!pl) return false;
        if (!pl->try_pick_up(p, true))
            log_warn("items", "prop_hold: the player refused '%s'", p->pid.c_str());
        return true;
    });
}

}  // namespace game
