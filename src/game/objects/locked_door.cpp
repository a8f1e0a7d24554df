/*
 * Answers a knock with two thuds and, if the record names a line, a spoken reply. interact plays
 * the first thud itself and leaves the rest to game timers, so without a game there is just the
 * one.
 */
#include "game/objects/locked_door.h"

#include "game/core/u.h"
#include "game/objects/fixture_reach_impl.h"

namespace game {

void LockedDoor::_init_fixture() {
    reach::check_keys(id, "LockedDoor", d, {"group", "jokeKey"});
    _group = N("group");
    _joke = engine::js::str(d, "jokeKey");
}

std::vector<PromptEntry> LockedDoor::get_prompt() {
    return {P("E", t("prompt.knock"))};
}

bool LockedDoor::interact(const std::string& kind) {
    if (kind != "use") return false;
    // Built once and copied into the timer's callback, because the second thud plays after this
    // function has returned.
    const engine::json knock = {
        {"pos", U::to_json(wpos(_group))}, {"material", "wood"}, {"strength", 4}, {"gap", 0.1}};
    snd("impact", knock);
    if (_env.game) {
        _env.game->after(this, SECOND_KNOCK, [this, knock] { snd("impact", knock); });
        if (!_joke.empty())
            _env.game->after(this, ANSWER_DELAY, [this] {
                if (_env.game) _env.game->say(t(_joke));
            });
    }
    return true;
}

// A blow only sounds, at the point struck; no damage is kept.
void LockedDoor::on_hit(double, const glm::vec3&, const glm::vec3& point, const std::string&) {
    snd("impact", {{"pos", U::to_json(point)}, {"material", "metal"}, {"strength", 7}});
}

}  // namespace game
