// The fixtures' compact states for a peer that joins a running game, and how the joiner takes
// the host's. Each kind keeps its own keys; whatever the host sends is read through the
// defensive getters, so a key missing or of the wrong type leaves its part alone.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/io/json.h"
#include "game/net/net.h"
#include "game/objects/ceiling_lamp.h"
#include "game/objects/door.h"
#include "game/objects/electronics.h"
#include "game/objects/hook.h"
#include "game/objects/mirror.h"
#include "game/objects/sash_window.h"
#include "game/objects/trash_bin.h"
#include "game/objects/tv_mount.h"
#include "game/objects/wall_panel.h"
#include "game/objects/water_objs.h"
#include "game/props/prop.h"

namespace game {

using engine::json;
namespace js = engine::js;

namespace {

bool flag(const json& s, const char* key, bool def) {
    const json& v = js::get(s, key);
    return v.is_boolean() ? v.get<bool>() : def;
}

// A finite number within [lo, hi], else the default.
double number(const json& s, const char* key, double def, double lo, double hi) {
    const json& v = js::get(s, key);
    if (!v.is_number()) return def;
    const double d = v.get<double>();
    return std::isfinite(d) && d >= lo && d <= hi ? d : def;
}

}  // namespace

json Door::net_state() const {
    return {{"t", target}, {"b", broken}, {"c", net_ctx}};
}

void Door::apply_net_state(const json& s, Net& net) {
    if (flag(s, "b", false)) {
        if (broken) return;
        std::string ctx = js::str(s, "c");
        // Only the context forms of the game; anything else names the joiner's own.
        if (ctx.empty() || ctx.size() > 32) ctx = "lj_" + id;
        ActionContext scope(net, ctx, 1, true);
        break_off();
        if (net_ctx.empty()) net_ctx = ctx;
        return;
    }
    if (!broken) target = float(number(s, "t", target, 0.0, double(_max)));
}

json SashWindow::net_state() const {
    return {{"o", open}, {"b", broken}, {"k", cracked}};
}

void SashWindow::apply_net_state(const json& s, Net& /*net*/) {
    if (flag(s, "b", false)) {
        if (!broken) do_break();
        return;
    }
    if (flag(s, "o", open) != open && !broken) interact("use");
    if (flag(s, "k", false) && !cracked) _crack_glass();
}

json CeilingLamp::net_state() const {
    return {{"i", bulb_in}};
}

void CeilingLamp::apply_net_state(const json& s, Net& /*net*/) {
    apply_state(flag(s, "i", bulb_in));
}

void TrashBin::apply_net_state(const json& s, Net& /*net*/) {
    apply_state(int(number(s, "l", left, 0.0, 1000.0)));
}

void Mirror::apply_net_state(const json& s, Net& /*net*/) {
    if (flag(s, "b", false) && !broken) do_break();
}

json Toaster::net_state() const {
    return {{"on", on}, {"b", broken}, {"fs", fire_started}, {"tm", timer}};
}

void Toaster::apply_net_state(const json& s, Net& net) {
    if (flag(s, "on", false) && !on && !broken) {
        ActionContext scope(net, "lj_" + id, 1, true);
        turn_on();
    }
    timer = number(s, "tm", timer, 0.0, 1e6);
    fire_started = flag(s, "fs", fire_started);
    if (flag(s, "b", false) && !broken) {
        broken = true;
        if (_group)
            _group->set_rotation(_group->rotation() * glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
    }
}

void Stove::apply_net_state(const json& s, Net& /*net*/) {
    if (flag(s, "on", on) != on) interact("use");
}

void Faucet::apply_net_state(const json& s, Net& /*net*/) {
    if (flag(s, "on", on) != on) interact("use");
    level = number(s, "lv", level, 0.0, 1.0);
}

void Toilet::apply_net_state(const json& s, Net& /*net*/) {
    if (flag(s, "b", false) && !broken) do_break();
}

void WallPanel::apply_net_state(const json& s, Net& /*net*/) {
    if (broken) return;
    if (flag(s, "b", false))
        do_break();
    else
        apply_state(number(s, "hp", hp, 0.0, 1e6), false);
}

json Hook::net_state() const {
    Prop* p = painting();
    return {{"hp_nid", p && !p->removed ? p->nid : std::string()}};
}

json TVMount::net_state() const {
    Prop* p = tv();
    return {{"hp_nid", p && !p->removed ? p->nid : std::string()}};
}

}  // namespace game
