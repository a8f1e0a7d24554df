// Health: hurts, death, respawn in the flat's entrance, and regeneration.
#include <algorithm>

#include "engine/core/random.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/net/net.h"
#include "game/player/player.h"
#include "game/player/player_services.h"

namespace game {

// Keeps the player's health: hurt() takes damage and calls die() at zero, respawn() brings the
// player back at 70 health with a spell of god_t during which hurt() does nothing, and _regen()
// refills slowly. The dead flag ties them together, since it stops further damage and makes a
// second die() harmless.
void Player::hurt(float amount, const std::string& reason, bool fire) {
    // Dropped without any effect: a replayed action, the dead, the freshly respawned, the
    // end of the day.
    if (_env.net.replaying() || dead || god_t > 0.0f || _env.game.state == GameState::ending)
        return;
    // A NaN would make health NaN, and the test for death below would then fail for good.
    if (!(amount == amount)) return;  // NaN
    health -= amount;
    last_hurt = _now();
    if (hurt_t <= 0.3f) _body_trigger("hit");
    hurt_t = 0.35f;
    if (PlayerHud* hud = _hud())
        hud->flash(fire ? "fire" : "hurt", std::clamp(amount / 20.0f, 0.25f, 1.0f));
    if (amount > 2.0f || _env.rng.uniform() < 0.05) _sfx("hurt", {{"gap", 0.4}});
    // Damage may come many times a second, so the message shows at most once in 2.5 seconds.
    if (!reason.empty() && _now() - _hurt_msg_t >= 2.5) {
        _hurt_msg_t = _now();
        _env.game.toast(_t(reason), "bad");
    }
    if (health <= 0.0f) die(reason);
}

void Player::die(const std::string& reason) {
    if (dead) return;
    dead = true;
    dead_t = 0.0;
    health = 0.0f;
    release_held();
    _env.game.stats.add("deaths");
    _sfx("trombone");
    _body_trigger("die");
    if (PlayerHud* hud = _hud()) hud->show_death(reason.empty() ? std::string() : _t(reason));
    _emit("player:died", Var(reason));
}

void Player::respawn() {
    dead = false;
    health = 70.0f;
    fatigue = 30.0f;
    god_t = float(GOD_T);
    drunk = 0.0f;
    if (PlayerBody* b = _hooks()) b->anim_reset();
    teleport({L::RESPAWN.x, L::RESPAWN.y + 0.05f, L::RESPAWN.z}, L::RESPAWN.yaw);
    pitch = 0.0f;
    if (PlayerHud* hud = _hud()) hud->hide_death();
    _env.game.say(_t("death.respawn"));
}

void Player::_regen(double dt) {
    // Each hurt restarts the five-second wait; after it, going from 70 to 100 takes 20 seconds.
    if (_now() - last_hurt > 5.0 && health < 100.0f)
        health = std::min(100.0f, health + 1.5f * float(dt));
}

}  // namespace game
