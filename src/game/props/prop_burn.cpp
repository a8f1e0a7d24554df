// Burning: a flammable prop burns for a while and is then charred for good.
#include "engine/core/random.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/net/net.h"
#include "game/props/prop.h"

namespace game {

void Prop::ignite() {
    if (!_def->flammable || charred || removed) return;
    // In a network game only the owner changes `burning`; other peers send it a request and leave
    // their own copy as it is.
    if (_env.net.mp() && !_env.net.owns(this)) {
        if (burning <= 0.0) _env.net.send_owner(this, "ign");
        return;
    }
    // `burning` is both flag and timer, so it must start above zero to count as lit.
    if (burning <= 0.0) burning = 0.01;
}

void Prop::extinguish() {
    if (_env.net.mp() && !_env.net.owns(this)) {
        if (burning > 0.0) _env.net.send_owner(this, "ext");
        return;
    }
    if (burning > 0.0) burning = 0.0;
}

void Prop::_burn_effects(double dt) {
    if (!_env.fx) return;
    glm::vec3 p = pos();
    double k = _env.fx->k();
    // The chance scales with the step: at dt 1/60 and k 1 it is 0.5, about 30 flames a second.
    if (_env.rng.uniform() < dt * 30.0 * k) _env.fx->flame(p + glm::vec3(0, 0.2f, 0), 1.1f);
    if (_env.rng.uniform() < dt * 4.0) _env.fx->smoke(p + glm::vec3(0, 0.6f, 0), 1.0f, true);
}

void Prop::_burn(double dt) {
    burning += dt;
    _burn_effects(dt);
    if (_env.fire) _env.fire->heat_at(pos(), dt);
    if (burning > BURN_TIME && !charred) _char(true);
}

void Prop::_char(bool feedback) {
    charred = true;
    // Zero ends the fire, and `charred` makes `ignite` refuse from now on.
    burning = 0.0;
    if (feedback) _env.game.stats.add("burned");
    _recolor_meshes(true);
    if (feedback) _env.game.emit_event("prop:charred", Var::ref(this));
}

}  // namespace game
