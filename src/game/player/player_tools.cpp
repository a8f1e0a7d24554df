// The beer, the paint roller and the extinguisher.
#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "game/audio/sound_handle.h"
#include "game/core/game.h"
#include "game/core/item_defs.h"
#include "game/core/phys.h"
#include "game/core/sinks.h"
#include "game/net/net.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/player/viewmodel.h"

namespace game {

// Passes on a null item and definition when nothing is active, which hides the model. It also
// serves to rebuild the model after the item's state has changed its look.
void Player::refresh_viewmodel() {
    Viewmodel* vm = _vm.get();
    if (!vm) return;
    Inventory* inv = _inventory();
    ItemRecordRef item = inv ? inv->active_item() : nullptr;
    vm->set_item(item, _def_of(item));
}

const ItemDef* Player::_def_of(const ItemRecordRef& item) const {
    if (!item || !_env.defs) return nullptr;
    return ItemDefs::find_def(*_env.defs, item->def_id).get();
}

void Player::_drink(const ItemRecordRef& item) {
    // A sip still running blocks the next one, so holding or repeating the action cannot stack its
    // effects.
    if (drink_t > 0.0f || !item) return;
    engine::json& st = item->state;
    if (!st.is_object()) st = engine::json::object();
    // The flag lives in the item's own state, so the opening sound, the statistic and the event
    // come once per can, not once per sip.
    if (!engine::js::boolean(st, "opened")) {
        st["opened"] = true;
        _sfx("beerOpen");
        _env.game.stats.add("beers");
        _emit("beer:open");
    }
    drink_t = 1.25f;
    long long sips = engine::js::integer(st, "sips") + 1;
    st["sips"] = sips;
    Game& g = _env.game;
    SoundSink* snd = _env.sounds;
    // Both gulps fall inside the 1.25 s sip. The callback captures only the sink pointer, by
    // value.
    for (double at : {0.45, 0.75})
        g.after(this, at, [snd]() {
            if (snd) snd->play("gulp", engine::json::object());
        });
    fatigue = std::max(0.0f, fatigue - 20.0f);
    health = std::min(100.0f, health + 4.0f);
    drunk = std::min(1.5f, drunk + 0.2f);
    const ItemDef* def = _def_of(item);
    // Without a definition the limit is 0, so the first sip already counts as the last. The burp
    // waits 1.5 s, a quarter second past the end of the sip.
    if (sips >= (def ? def->sips : 0)) {
        g.after(this, 1.5, [this]() {
            _sfx("burp");
            _body_trigger("burp");
            _say_line("jokes.burp");
        });
        if (Inventory* inv = _inventory()) inv->notify_changed();
    }
}

void Player::_set_loop(std::shared_ptr<SoundHandle>& handle, bool on, const std::string& name,
                       engine::json opts) {
    // Acts only on a change: a running loop is not started again, so calling this every step is
    // fine. The options count only at the start, so the position given for the paint loop is the
    // one where painting began.
    if (on && !handle && _env.loop) handle = _env.loop(name, opts);
    if (!on && handle) {
        handle->stop();
        handle.reset();
    }
}

void Player::_drop_tools() {
    spray_on = paint_on = using_tool = false;
    _set_loop(spray_loop, false, "spray");
    _set_loop(paint_loop, false, "paint");
}

void Player::_tools(double dt, bool down) {
    Inventory* inv = _inventory();
    ItemRecordRef item = inv ? inv->active_item() : nullptr;
    const ItemDef* def = _def_of(item);
    const ItemTool tool = def ? def->tool : ItemTool::none;
    // Cleared first and set again only by a tool that really worked, so releasing the button,
    // dying or picking up a prop ends the tool's motion and its loop in the same step.
    using_tool = false;
    bool painting = false, spraying = false;
    if (down && !held() && !dead && item) {
        if (tool == ItemTool::paint) painting = using_tool = _paint(dt, *item);
        if (tool == ItemTool::spray) spraying = using_tool = _spray(dt, *item);
    }
    spray_on = spraying;
    paint_on = painting;
    _set_loop(spray_loop, spraying, "spray");
    _set_loop(paint_loop, painting, "paint", {{"pos", {pos.x, pos.y, pos.z}}});
}

bool Player::_paint(double dt, ItemRecord& item) {
    engine::json& st = item.state;
    std::string color = engine::js::str(st, "color");
    double amount = engine::js::num(st, "amount");
    if (color.empty() || amount <= 0.0) {
        // The button may stay down for many steps, so the message is repeated at most every 3 s.
        if (_now() - _dry_msg >= 3.0) {
            _dry_msg = _now();
            _env.game.toast(_t("notify.rollerDry"));
        }
        return false;
    }
    // Limits strokes to at most 20 a second whatever the step length. Between strokes it still
    // returns true, which keeps the loop and the hand's motion going.
    _stroke_t -= float(dt);
    if (_stroke_t > 0.0f) return true;
    _stroke_t = 0.05f;
    glm::vec3 o = cam_pos(), d = cam_dir();
    auto hit = Phys::raycast(_env.game.space(), o, d, 2.3f, Phys::Q_WORLD_PROP, _exclude());
    if (!hit) return true;
    auto* paint = _env.game.get<PaintTarget>(Slot::paint);
    // Paint and strength are spent only when the wall took the stroke. Peers get the amount from
    // before the deduction, the same one used here. At 0.008 a stroke, a roller loaded to 1.0
    // lasts 125 strokes.
    if (paint && paint->stroke(hit->point, hit->normal, color, amount)) {
        _env.net.paint(hit->point, hit->normal, color, amount);
        amount = std::max(0.0, amount - 0.008);
        st["amount"] = amount;
        fatigue = std::min(100.0f, fatigue + 0.25f);
        _emit("paint:stroke", Var(color));
        if (amount <= 0.0) {
            // Stamping the time here keeps the dry check above from repeating the toast on the
            // next step. The refresh then rebuilds the model from the emptied state.
            _dry_msg = _now();
            _env.game.toast(_t("notify.rollerDry"));
            refresh_viewmodel();
        }
    }
    return true;
}

bool Player::_spray(double dt, ItemRecord& item) {
    engine::json& st = item.state;
    if (!st.is_object()) st = engine::json::object();
    double charge = engine::js::num(st, "charge", 1.0);
    if (charge <= 0.0) {
        if (_now() - _empty_msg >= 3.0) {
            _empty_msg = _now();
            _env.game.toast(_t("notify.extEmpty"));
        }
        return false;
    }
    // A missing charge counts as full, and a full charge of 1.0 lasts 22 s of spraying, whether or
    // not anything is hit.
    st["charge"] = std::max(0.0, charge - dt / 22.0);
    glm::vec3 o = cam_pos(), d = cam_dir();
    glm::vec3 nozzle = o + 0.5f * d + glm::vec3(0.0f, -0.15f, 0.0f);
    // At least one particle is kept even on low presets: a factor of 0.1 gives 0.4, which rounds
    // to 0 and is raised to 1.
    if (auto* fx = _env.game.get<ParticleBurst>(Slot::fx))
        fx->burst("foam", nozzle, d, std::max(1, int(std::lround(4.0 * fx->quality_factor()))));
    if (auto* fire = _env.game.get<FireTarget>(Slot::fire))
        fire->extinguish_cone(o, d, 4.5, std::cos(28.0 * engine::pi<double> / 180.0), 1.6, dt);
    return true;
}

}  // namespace game
