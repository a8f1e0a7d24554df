/*
 * Carries out session operations in the same process, with nothing sent: interactions go straight
 * to their hook, and owner operations run at once on the prop. register_prop hands out the ids
 * under which _props is searched, and reset_world empties that registry and restarts the
 * numbering. The constructor attaches the object to the game and the destructor uses the game
 * again, so the game must outlive it.
 */
#include "game/net/net.h"

#include <cstdio>

#include "game/core/game.h"
#include "game/core/sinks.h"

namespace game {

Net::Net(Game& game) : _game(game) {
    _game.attach_net(this, &_replaying);
}

Net::~Net() {
    // Detaches only if still attached, so a successor stays in place.
    if (_game.net() == this) _game.attach_net(nullptr, nullptr);
}

std::optional<bool> Net::act(Interactable* target, const std::string& method,
                             const std::vector<Var>& args) {
    if (!target) return std::nullopt;
    return call_hook(*target, method, args);
}

bool Net::owns(const PropLike* /*prop*/) const {
    return true;
}

void Net::send_owner(PropLike* prop, const std::string& op, const std::vector<Var>& args) {
    if (prop) _run_owner_op(*prop, op, args);
}

void Net::_run_owner_op(PropLike& prop, const std::string& op, const std::vector<Var>& args) {
    // Missing arguments read as an empty Var.
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Var(); };
    if (op == "hit") {
        std::string kind = arg(3).as_string();
        prop.on_hit(arg(0).as_number(), arg(1).as_vec3(), arg(2).as_vec3(),
                    kind.empty() ? "punch" : kind);
    } else if (op == "push") {
        prop.owner_push(arg(0).as_vec3(), arg(1).as_vec3());
    } else if (op == "int") {
        prop.item_interact(arg(0).as_string());
    } else if (op == "ign") {
        prop.ignite();
    } else if (op == "ext") {
        prop.extinguish();
    }
}

void Net::register_prop(PropLike& prop) {
    char id[24];
    std::snprintf(id, sizeof id, "s%d", _prop_counter++);
    prop.nid = id;
    prop.net_owner = 1;
    _props[prop.nid] = PropRef{ObjRef(&prop.prop_object()), &prop};
}

void Net::unregister_prop(PropLike& prop) {
    auto it = _props.find(prop.nid);
    // Numbering restarts at s0 after reset_world, so an older prop may share its id with a newer
    // one; comparing pointers keeps the newer entry.
    if (it != _props.end() && it->second.like == &prop) _props.erase(it);
}

PropLike* Net::prop_by_id(const std::string& nid) const {
    auto it = _props.find(nid);
    return it == _props.end() ? nullptr : it->second.get();
}

size_t Net::prop_count() const {
    size_t n = 0;
    for (auto& [id, p] : _props)
        if (p.get()) ++n;
    return n;
}

void Net::reset_world() {
    _props.clear();
    _prop_counter = 0;
    _ctx.clear();
    _ctx_owner = 1;
    _ctx_k = 0;
    _replaying = _from_net = _explicit_spawn = false;
}

std::string Net::next_ctx_prop_id() {
    // With _ctx "a" the ids run "a.0", "a.1" and so on.
    return _ctx + "." + std::to_string(_ctx_k++);
}

long long Net::team_stat(const std::string& key) const {
    return _game.stats.get(key);
}

void Net::say(const std::string& text, const std::string& who, double dur) {
    if (auto* hud = _game.get<HudSink>(Slot::hud)) hud->say(text, who, dur);
}

void Net::sfx(const std::string& name, const engine::json& options) {
    if (_audio) _audio->play(name, options);
}

void Net::open_door(engine::Object* door) {
    if (auto* d = dynamic_cast<Openable*>(door)) d->open();
}

}  // namespace game
