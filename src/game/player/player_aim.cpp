// Aiming, the prompt list, the key table and the use actions E, R and Space.
#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/core/interact.h"
#include "game/core/item_defs.h"
#include "game/core/phys.h"
#include "game/net/net.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/player/player_camera.h"
#include "game/player/player_services.h"

namespace game {

// Pocket selection comes first, then the pick, then the keys, so each key acts on the pocket slot
// and the target of this same frame.
void Player::_key_actions(double dt) {
    Inp& inp = _env.inp;
    if (Inventory* inv = _inventory()) {
        static constexpr const char* DIGITS[] = {"Digit1", "Digit2", "Digit3", "Digit4"};
        for (int i = 0; i < 4; ++i)
            if (inp.was_pressed(DIGITS[i])) inv->select(i);
        if (inp.mouse.wheel != 0) inv->cycle(inp.mouse.wheel > 0 ? 1 : -1);
    }
    // Must run before the keys: _use, _alt, _space and _lmb_down read target and do not pick for
    // themselves.
    target = _pick();
    if (inp.was_pressed("KeyE")) _use();
    if (inp.was_pressed("KeyR")) _alt();
    if (inp.was_pressed("KeyQ") && held()) held_yaw += engine::pi<float> / 2;
    if (inp.was_pressed("KeyF")) _strong_throw();
    if (inp.was_pressed("KeyG")) _drop();
    if (inp.was_pressed("Space")) _space();
    // Press, hold and release run in this order so that a click shorter than a frame still starts
    // and ends its hold. A fling during the hold update clears lmb_hold, and _lmb_up then does
    // nothing.
    if (inp.mouse_clicked(0)) _lmb_down();
    if (lmb_hold) _lmb_hold_update(dt);
    if (inp.mouse_released(0)) _lmb_up();

    const float fdt = float(dt);
    // The hook is asked at the press only; if it takes the button, rmb_hold stays negative and the
    // release does nothing. A negative hold time means no press is running.
    if (inp.mouse_clicked(2) && !_hook("rmb")) rmb_hold = 0.0f;
    if (rmb_hold >= 0.0f) {
        rmb_hold += fdt;
        if (!inp.mouse_down(2)) {
            float t = rmb_hold;
            rmb_hold = -1.0f;
            if (t < RMB_KICK_T)
                _rmb_tap();
            else
                _kick(_kick_power(t - RMB_KICK_T + KICK_TAP_T));
        }
    }
    if (inp.was_pressed("KeyV")) kick_hold = 0.0f;
    if (kick_hold >= 0.0f) {
        kick_hold += fdt;
        if (!inp.is_down("KeyV")) {
            float t = kick_hold;
            kick_hold = -1.0f;
            _kick(_kick_power(t));
        }
    }
}

std::optional<PickResult> Player::_pick() {
    PlayerCamera* cam = _cam.get();
    Interact* picker = _interact();
    if (!cam || !cam->is_inside_tree() || !picker) return std::nullopt;
    glm::vec3 o = cam_pos(), d = cam_dir();
    std::vector<uint64_t> ex = _exclude();
    std::optional<PickResult> r = picker->pick(o, d, REACH, ex);
    if (!r) return std::nullopt;
    // A second ray looks for a wall in front of the found target. The 0.12 m margin keeps things
    // set into or flush with a wall reachable: for a target at 2.0 m, a wall at 1.9 m is ignored
    // and one at 1.8 m hides it, unless that wall belongs to the target itself.
    auto wall = Phys::raycast(_env.game.space(), o, d, r->dist, Phys::Q_WORLD, ex);
    if (wall && wall->distance < r->dist - 0.12f &&
        picker->owner_object_of(wall->collider.get()) != r->owner.object_ptr())
        return std::nullopt;
    return r;
}

// The prologue is asked before the town, and the first to intercept ends the search. On true the
// caller must skip its own action.
bool Player::_hook(const std::string& kind) {
    for (Slot s : {Slot::prologue, Slot::town})
        if (auto* h = _env.game.get<ActionHook>(s))
            if (h->intercept(kind)) return true;
    return false;
}

std::vector<PromptEntry> Player::prompts() {
    std::vector<PromptEntry> out;
    if (dead || !_playing() || driving) return out;
    for (Slot s : {Slot::prologue, Slot::town})
        if (auto* h = _env.game.get<ActionHook>(s)) {
            // A hook with prompts of its own replaces the whole list, the carrying prompts
            // included.
            out = h->hook_prompts();
            if (!out.empty()) return out;
        }
    Interactable* owner = target ? target->owner.get() : nullptr;
    if (owner && owner->has(Interactable::GET_PROMPT)) out = owner->get_prompt();
    CarryProp* h = held();
    if (h && owner) {
        bool owner_is_prop = dynamic_cast<PropLike*>(owner) != nullptr;
        bool accepts =
            owner->has(Interactable::ACCEPTS_HELD) && owner->accepts_held(&h->carry_like());
        // With full hands, R turns the carried prop and E puts it down, so another prop's own R
        // and E prompts would be wrong. Its E stays only if it accepts the held prop, matching the
        // order in _use.
        std::erase_if(out, [&](const PromptEntry& e) {
            if (!owner_is_prop) return false;
            return e.k == "R" || (e.k == "E" && !accepts);
        });
    }
    const std::string lmb = _t("keys.lmb");
    if (h) {
        bool heavy = _is_heavy(*h);
        bool has_e =
            std::any_of(out.begin(), out.end(), [](const PromptEntry& e) { return e.k == "E"; });
        if (!has_e) {
            const ItemDef* d = h->carry_def();
            out.push_back({"E", _t(d ? d->put_key : std::string("prompt.put"))});
        }
        out.push_back({lmb, _t(heavy      ? "prompt.releaseHeavy"
                               : lmb_hold ? "prompt.holding"
                                          : "prompt.hold")});
        out.push_back({"F", _t(heavy ? "prompt.shove" : "prompt.strongThrow")});
        out.push_back({"Q/R", _t("prompt.rotate")});
        return out;
    }
    if (CarryProp* p = _as_prop(owner)) {
        // The same 100 kg limit as in try_pick_up, so no grab is offered that would be refused for
        // weight.
        if (_grabbable(*p) && _mass_of(*p) <= 100.0f) out.push_back({lmb, _t("prompt.grab")});
    }
    Inventory* inv = _inventory();
    PlayerHud* hud = _hud();
    if (inv && hud)
        if (ItemRecordRef item = inv->active_item())
            out.push_back({"G", _t("prompt.dropItem") + ": " + hud->item_name(*item)});
    return out;
}

// With a prop in hand, E tries in turn to give it to the target, to use the target, and to place
// the prop.
void Player::_use() {
    if (_hook("use")) return;
    Interactable* owner = target ? target->owner.get() : nullptr;
    CarryProp* h = held();
    if (h) {
        // The ray can hit the carried prop itself, which must not count as something to use it on.
        if (owner && owner != static_cast<Interactable*>(&h->carry_like())) {
            Var held_ref = Var::ref(&h->carry_object());
            if (owner->has(Interactable::ACCEPTS_HELD) && owner->accepts_held(&h->carry_like())) {
                _env.net.act(owner, "interact_held", {held_ref});
                return;
            }
            // Another prop is not used while the hands are full; E places the held one instead. If
            // the interaction returns nothing or a false value, E also falls through to placing.
            if (!dynamic_cast<PropLike*>(owner) && owner->has(Interactable::INTERACT)) {
                auto r = _env.net.act(owner, "interact", {Var("use")});
                if (r && *r) return;
            }
        }
        _place();
        return;
    }
    if (owner && owner->has(Interactable::INTERACT)) _env.net.act(owner, "interact", {Var("use")});
}

// The counterpart of Q: a quarter turn the other way while carrying, otherwise the target's second
// action.
void Player::_alt() {
    if (held()) {
        held_yaw -= engine::pi<float> / 2;
        return;
    }
    Interactable* owner = target ? target->owner.get() : nullptr;
    if (owner && owner->has(Interactable::INTERACT)) _env.net.act(owner, "interact", {Var("alt")});
}

void Player::_space() {
    Interactable* owner = target ? target->owner.get() : nullptr;
    // Climbing needs the target within 2.0 m, closer than the general REACH of 2.4 m. The owner
    // shows that it can be climbed by listing a Space prompt; if it refuses the climb, the key
    // becomes a jump.
    if (owner && target->dist <= 2.0f && owner->has(Interactable::INTERACT) &&
        owner->has(Interactable::GET_PROMPT)) {
        std::vector<PromptEntry> list = owner->get_prompt();
        bool climbable = std::any_of(list.begin(), list.end(),
                                     [](const PromptEntry& e) { return e.k == "Space"; });
        // The owner may have gone while answering; the weak reference says so.
        if (climbable && target->owner.get() == owner && owner->interact("climb")) return;
    }
    jump_queued = true;
}

}  // namespace game
