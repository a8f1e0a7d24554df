/*
 * Responds to "use" with a locked sound at the group node and, when a game is present, a spoken
 * remark, changing no state.
 */
#include "game/objects/mailboxes.h"

#include "game/core/game.h"
#include "game/core/u.h"
#include "game/objects/fixture_reach_impl.h"

namespace game {

void Mailboxes::_init_fixture() {
    reach::check_keys(id, "Mailboxes", d, {"group"});
    _group = N("group");
}

bool Mailboxes::interact(const std::string& kind) {
    if (kind != "use") return false;
    snd("locked", {{"pos", U::to_json(wpos(_group))}});
    if (_env.game) _env.game->say(t("jokes.mailbox"));
    return true;
}

}  // namespace game
