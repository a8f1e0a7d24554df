/*
 * Hangs one painting at a fixed point and lets it go again. interact_held takes the prop out of
 * the player's hand and passes it to hang_now, which links hook and painting both ways; unhang
 * undoes both links and take_down adds the pick-up. The weak reference to the painting is what
 * marks the hook as occupied.
 */
#include "game/objects/hook.h"

#include <glm/gtc/quaternion.hpp>

#include "game/core/game.h"
#include "game/core/u.h"
#include "game/objects/fixture_reach_impl.h"
#include "game/player/player.h"
#include "game/props/prop.h"

namespace game {

namespace js = engine::js;

void Hook::_init_fixture() {
    reach::check_keys(id, "Hook", d, {"o", "index"});
    reach::check_object(id, "Hook", d, "o");
    const engine::json& o = js::obj(d, "o");
    _pt = glm::vec3(js::numf(o, "x"), js::numf(o, "y"), js::numf(o, "z"));
    _ry = js::numf(o, "ry");
    index = int(js::integer(d, "index", 0));
}

bool Hook::accepts_held(PropLike* prop) {
    return prop && !_painting.get() && !prop->prop_removed() && prop->prop_kind() == "painting";
}

// A hand holding an acceptable painting gets the "E" prompt; an occupied hook then shows nothing,
// and a free one shows a label without a key.
std::vector<PromptEntry> Hook::get_prompt() {
    if (_env.game)
        if (auto* p = _env.game->get<Player>(Slot::player))
            if (CarryProp* held = p->held(); held && accepts_held(&held->carry_like()))
                return {P("E", t("prompt.hang"))};
    if (_painting.get()) return {};
    return {P("", t("prompt.hook"))};
}

bool Hook::interact_held(PropLike* like) {
    auto* prop = dynamic_cast<Prop*>(like);
    if (!prop || !accepts_held(like)) return false;
    // The hand lets go before hang_now fixes and places the prop, so the hook has the last word on
    // its position.
    if (_env.game)
        if (auto* p = _env.game->get<Player>(Slot::player)) p->release_held();
    hang_now(*prop);
    snd("impact", {{"pos", U::to_json(_pt)}, {"material", "wood"}, {"strength", 3}});
    return true;
}

void Hook::hang_now(Prop& prop) {
    _painting = engine::WeakRef<Prop>(&prop);
    prop.state["hook"] = index;
    glm::quat q = glm::angleAxis(_ry, glm::vec3(0.0f, 1.0f, 0.0f));
    float size_y = prop.def().size_or(glm::vec3(0.4f)).y;
    prop.set_fixed(true);
    // The offset is turned by the hook's yaw. With a height of 0.4 the prop's origin lands 0.15
    // below the hook point and 0.035 out from the wall.
    prop.place(_pt + q * glm::vec3(0.0f, -size_y / 2.0f + 0.05f, 0.035f), q);
    prop.hung_on = ObjRef(this);
    if (_env.game) _env.game->emit_event("painting:hung", Var::ref(&prop));
}

void Hook::unhang(Prop& prop) {
    // The hook is freed only if this very prop hangs here; the prop's own marks are cleared in
    // either case.
    if (_painting.get() == &prop) _painting = {};
    prop.state["hook"] = -1;
    prop.hung_on = {};
    prop.set_fixed(false);
}

bool Hook::take_down(Prop& prop) {
    unhang(prop);
    auto* p = _env.game ? _env.game->get<Player>(Slot::player) : nullptr;
    return p && p->try_pick_up(dynamic_cast<CarryProp*>(&prop));
}

engine::json Hook::state_json() const {
    Prop* p = _painting.get();
    return {{"occupied", p != nullptr},
            {"painting", p ? engine::json(p->def().id) : engine::json()}};
}

}  // namespace game
