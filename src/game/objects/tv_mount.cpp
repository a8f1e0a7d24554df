/*
 * Holds one prop by weak reference, and that reference steers the rest: while it is null a
 * mountable prop is accepted, and once it is set prompts and uses pass to the mounted prop. A held
 * prop goes through interact_held, which frees the player's hands before mount_now fixes it to the
 * wall.
 */
#include "game/objects/tv_mount.h"

#include <glm/gtc/quaternion.hpp>

#include "game/core/game.h"
#include "game/core/u.h"
#include "game/objects/fixture_reach_impl.h"
#include "game/player/player.h"
#include "game/props/prop.h"

namespace game {

namespace js = engine::js;

void TVMount::_init_fixture() {
    reach::check_keys(id, "TVMount", d, {"o"});
    reach::check_object(id, "TVMount", d, "o");
    const engine::json& o = js::obj(d, "o");
    _pt = glm::vec3(js::numf(o, "x"), js::numf(o, "y"), js::numf(o, "z"));
}

bool TVMount::accepts_held(PropLike* like) {
    auto* prop = dynamic_cast<Prop*>(like);
    return prop && !_tv.get() && !prop->removed && prop->def().mountable;
}

std::vector<PromptEntry> TVMount::get_prompt() {
    // A prop in hand that fits is offered first; anything else in hand falls through to the
    // prompts below.
    if (_env.game)
        if (auto* p = _env.game->get<Player>(Slot::player))
            if (CarryProp* held = p->held(); held && accepts_held(&held->carry_like()))
                return {P("E", t("prompt.mountTV"))};
    if (Prop* tv = _tv.get()) return tv->get_prompt();
    return {P("", t("prompt.tvMount"))};
}

bool TVMount::interact(const std::string& kind) {
    Prop* tv = _tv.get();
    return tv && tv->interact(kind);
}

bool TVMount::interact_held(PropLike* like) {
    auto* prop = dynamic_cast<Prop*>(like);
    if (!prop || !accepts_held(like)) return false;
    // Let go first, so that the prop is no longer carried when mount_now fixes and places it.
    if (_env.game)
        if (auto* p = _env.game->get<Player>(Slot::player)) p->release_held();
    mount_now(*prop);
    return true;
}

void TVMount::mount_now(Prop& prop) {
    _tv = engine::WeakRef<Prop>(&prop);
    prop.state["mounted"] = true;
    // The mount is on an east wall: the screen faces west, into the hall.
    glm::quat q = glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
    prop.set_fixed(true);
    // The quarter turn about y carries the prop's +z onto -x, and the offset moves it 0.1 m the
    // same way, off the wall: a mount at x = 4 puts it at x = 3.9.
    prop.place(_pt + glm::vec3(-0.1f, 0.0f, 0.0f), q);
    snd("click", {{"pos", U::to_json(_pt)}});
    snd("impact", {{"pos", U::to_json(_pt)}, {"material", "metal"}, {"strength", 3}});
    if (_env.game) _env.game->emit_event("tv:mounted", Var::ref(&prop));
}

}  // namespace game
