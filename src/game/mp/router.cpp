// Action routing while a network game runs: `act` by the target's class and the fixture's
// mode, action contexts and their replay on every peer, and the operations run at a prop's
// owner.
#include <cstdio>
#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "game/core/game.h"
#include "game/core/sinks.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"
#include "game/npc/customer.h"
#include "game/objects/ceiling_lamp.h"
#include "game/objects/door.h"
#include "game/objects/electronics.h"
#include "game/objects/fx_button.h"
#include "game/objects/hook.h"
#include "game/objects/sash_window.h"
#include "game/objects/trash_bin.h"
#include "game/objects/tv_mount.h"
#include "game/objects/water_objs.h"
#include "game/props/prop.h"
#include "game/props/yard_truck.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;
namespace js = engine::js;

namespace {

// A kick of 700 (the strongest blow) does this much; a peer's hit asks for no more.
constexpr double MAX_HIT = 8.75;
// Twice the run speed times the heaviest mass a push counts (75 kg x 0.6).
constexpr double MAX_PUSH = 75.0 * 0.6 * 10.8;
constexpr double MAX_OFFSET = 2.0;  // m from the prop's centre
constexpr double WORLD = 1e4;       // m: no coordinate of ours lies beyond
// Longest argument list accepted from a peer, for replays and owner operations alike.
constexpr size_t MAX_ARGS = 8;

// Fixtures whose `interact` is repeated as a call on the other peers. `act` uses the list to
// choose what to send and `_rpc_fx` to choose what to accept, so a kind added here takes effect on
// both sides. The lamp, the bin and the truck are not in it: they send their resulting state
// instead.
bool is_replay_kind(const Fixture& f) {
    return dynamic_cast<const Door*>(&f) || dynamic_cast<const SashWindow*>(&f) ||
           dynamic_cast<const FxButton*>(&f) || dynamic_cast<const Toaster*>(&f) ||
           dynamic_cast<const Stove*>(&f) || dynamic_cast<const Faucet*>(&f) ||
           dynamic_cast<const Toilet*>(&f);
}

// The first argument names the kind of interaction; with none, or one that is not text, it counts
// as "use".
std::string kind_of(const std::vector<Var>& args) {
    return !args.empty() && args[0].is_string() ? args[0].as_string() : "use";
}

// Shortens a vector to `max` and keeps its direction: a push of 972 against a limit of 486 is
// halved. The division is reached only for a length above `max`, so with a limit of zero or more a
// zero vector never gets there.
glm::vec3 clamp_len(glm::vec3 v, float max) {
    float l = glm::length(v);
    return l > max ? v * (max / l) : v;
}

// "a<sender>_<n>" with n >= 1 and nothing else.
bool is_context_of(const std::string& name, int sender) {
    // For sender 3, "a3_12" passes, while "a3_", "a3_012" and "a31_2" do not. The underscore
    // belongs to the head, so peer 3 cannot use names of peer 31.
    std::string head = "a";
    head.append(std::to_string(sender)).append("_");
    // At least one digit and at most nine may follow the head.
    if (name.rfind(head, 0) != 0 || name.size() == head.size() || name.size() > head.size() + 9)
        return false;
    for (size_t i = head.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    // No leading zero: each number has one spelling, and 0 itself is out because `_replay_fixture`
    // counts up before it builds a name.
    return name[head.size()] != '0';
}

}  // namespace

// The handlers share a rule for their result: false means the message was malformed, true that it
// was well formed, even if nothing here could act on it. A fixture or prop may be gone on this
// peer while the message is on its way, so that alone must not count as bad.
void Session::_add_router_calls() {
    _add_prop_calls();
    _add_snapshot_calls();
    const Mode all{};
    _calls->add("rpc_fx", all, [this](int s, const json& a) { return _rpc_fx(s, a); });
    _calls->add("rpc_pop", {Mode::From::any, Mode::Delivery::reliable, Mode::To::one},
                [this](int s, const json& a) { return _rpc_pop(s, a); });
    _calls->add("rpc_cust_hit", {Mode::From::any, Mode::Delivery::reliable, Mode::To::host},
                [this](int s, const json& a) { return _rpc_cust_hit(s, a); });
    _calls->add("rpc_lamp", all, [this](int, const json& a) {
        mp::ArgCheck c;
        std::string id = c.text(c.at(a, 0), 64);
        bool in = c.boolean(c.at(a, 1));
        if (!c.ok) return false;
        auto* lamp = dynamic_cast<CeilingLamp*>(_game.fixture(id));
        // The message carries the state, not a toggle, so one that repeats what the lamp already
        // shows changes nothing and makes no sound.
        if (lamp && lamp->bulb_in != in) {
            lamp->apply_state(in);
            if (_audio) _audio->play(in ? "click" : "squeak", json::object());
        }
        return true;
    });
    _calls->add("rpc_trash", all, [this](int, const json& a) {
        mp::ArgCheck c;
        std::string id = c.text(c.at(a, 0), 64);
        int left = int(c.integer(c.at(a, 1), 0, 1000));
        if (!c.ok) return false;
        if (auto* bin = dynamic_cast<TrashBin*>(_game.fixture(id))) {
            // The sender's count is set as it stands, not subtracted, so the same message twice
            // leaves the same number.
            bin->apply_state(left);
            if (_audio) _audio->play("rummage", {{"pos", {0, 0, 0}}});
        }
        return true;
    });
    // [fixture id, prop id] of a hanging: nothing when malformed, else the pair as found
    // here (either may be null when gone).
    auto hang_args = [this](const json& a) -> std::optional<std::pair<Fixture*, Prop*>> {
        mp::ArgCheck c;
        std::string id = c.text(c.at(a, 0), 64);
        std::string nid = c.text(c.at(a, 1), 64);
        if (!c.ok) return std::nullopt;
        PropLike* like = prop_by_id(nid);
        // Something prop-like whose object is not a `Prop` also comes out null, and the hanging
        // handlers then ignore it.
        return std::pair{_game.fixture(id),
                         like ? dynamic_cast<Prop*>(&like->prop_object()) : nullptr};
    };
    _calls->add("rpc_hang", all, [this, hang_args](int, const json& a) {
        const auto args = hang_args(a);
        if (!args) return false;
        auto [f, prop] = *args;
        if (!f || !prop) return true;
        ReplayScope replay(*this);
        if (auto* mount = dynamic_cast<TVMount*>(f))
            mount->mount_now(*prop);
        else if (auto* hook = dynamic_cast<Hook*>(f))
            hook->hang_now(*prop);
        return true;
    });
    _calls->add("rpc_unhang", all, [hang_args](int, const json& a) {
        const auto args = hang_args(a);
        if (!args) return false;
        auto [f, prop] = *args;
        if (!f || !prop) return true;
        // A hook undoes its own side of the hanging. For any other fixture, such as a TV mount,
        // the prop's own record is cleared directly below.
        if (auto* hook = dynamic_cast<Hook*>(f)) {
            hook->unhang(*prop);
        } else {
            prop->state["hook"] = -1;
            prop->hung_on = {};
            prop->set_fixed(false);
        }
        return true;
    });
    _calls->add("rpc_truck", all, [this](int, const json& a) {
        mp::ArgCheck c;
        bool open = c.boolean(c.at(a, 0));
        if (!c.ok) return false;
        auto* truck = _game.get<YardTruck>(Slot::truck);
        // Toggles only when the doors differ from the state sent; without the test a second "open"
        // would close them.
        if (truck && truck->doors() && truck->doors()->is_open() != open) truck->doors()->toggle();
        return true;
    });
}

// Turns call arguments into JSON, one entry for each, so positions survive the trip. A prop
// travels by its net id: a prop "p7", a point and "use" become [{"$p":"p7"},[1,2,3],"use"]. A
// reference to anything else, or to a prop without an id, becomes null, because the other side
// could not find it.
json Session::_encode_args(const std::vector<Var>& args) const {
    json out = json::array();
    for (const Var& v : args) {
        if (v.is_ref()) {
            auto* like = dynamic_cast<PropLike*>(v.as_object());
            out.push_back(like && !like->nid.empty() ? json{{"$p", like->nid}} : json());
        } else if (v.is_vec3()) {
            glm::vec3 p = v.as_vec3();
            out.push_back({p.x, p.y, p.z});
        } else if (v.is_bool()) {
            out.push_back(v.as_bool());
        } else if (v.is_number()) {
            out.push_back(v.as_number());
        } else if (v.is_string()) {
            out.push_back(v.as_string());
        } else if (v.is_json()) {
            // Goes out unchanged, but `_decode_args` knows only a few shapes: another object or a
            // longer array arrives as an empty value.
            out.push_back(v.as_json());
        } else {
            out.push_back(nullptr);
        }
    }
    return out;
}

// The reverse of `_encode_args`, with one `Var` for each entry. What it can't read, such as the id
// of a prop this peer lacks, becomes an empty `Var` rather than being dropped, so later arguments
// keep their index.
std::vector<Var> Session::_decode_args(const json& list) const {
    std::vector<Var> out;
    for (const json& v : list) {
        if (v.is_object() && v.size() == 1 && v.contains("$p")) {
            PropLike* p = v["$p"].is_string() ? prop_by_id(v["$p"].get<std::string>()) : nullptr;
            // Any array of exactly three numbers is read as a vector, whatever type it had at the
            // sender.
            out.push_back(p ? Var::ref(&p->prop_object()) : Var());
        } else if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() &&
                   v[2].is_number()) {
            out.push_back(Var(glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>())));
        } else if (v.is_boolean()) {
            out.push_back(Var(v.get<bool>()));
        } else if (v.is_number()) {
            out.push_back(Var(v.get<double>()));
        } else if (v.is_string()) {
            out.push_back(Var(v.get<std::string>()));
        } else {
            out.push_back(Var());
        }
    }
    return out;
}

// Chooses by the target's class where an action runs and what the other peers hear of it. Hits on
// a prop go to its owner and hits on the customer to the host; both return no value, as the
// outcome is decided elsewhere. Fixtures act here first and then send either a replay or their new
// state. Without a game, or without a target, the base class handles the call.
std::optional<bool> Session::act(Interactable* target, const std::string& method,
                                 const std::vector<Var>& args) {
    if (!mp() || !target) return Net::act(target, method, args);
    if (auto* prop = dynamic_cast<PropLike*>(target)) {
        if (method == "on_hit" && !owns(prop)) {
            // The blow sounds here at once instead of waiting for the owner. "wood" stands in when
            // the target has no prop definition to name a material.
            std::string material = "wood";
            if (auto* p = dynamic_cast<Prop*>(&prop->prop_object())) material = p->def().sound;
            glm::vec3 point = args.size() > 2 ? args[2].as_vec3() : glm::vec3(0.0f);
            if (_audio)
                _audio->play("impact", {{"pos", {point.x, point.y, point.z}},
                                        {"material", material},
                                        {"strength", 5}});
            send_owner(prop, "hit", args);
            return std::nullopt;
        }
        return Net::act(target, method, args);
    }
    if (dynamic_cast<Customer*>(target)) {
        // The host runs the customer, so only a client's hit needs sending; its other actions run
        // locally.
        if (_is_host || method != "on_hit") return Net::act(target, method, args);
        auto arg = [&](size_t i) { return i < args.size() ? args[i] : Var(); };
        glm::vec3 d = arg(1).as_vec3(), p = arg(2).as_vec3();
        _send(
            "rpc_cust_hit",
            json::array(
                {arg(0).as_number(), {d.x, d.y, d.z}, {p.x, p.y, p.z}, arg(3).as_string("punch")}));
        return std::nullopt;
    }
    if (auto* truck = dynamic_cast<YardTruck*>(target)) {
        auto r = Net::act(target, method, args);
        // Sent after the act and only if it took, because the message must hold the doors' new
        // state.
        if (method == "interact" && r == std::optional<bool>(true) && truck->doors())
            _send("rpc_truck", json::array({truck->doors()->is_open()}));
        return r;
    }
    auto* f = dynamic_cast<Fixture*>(target);
    if (!f) return Net::act(target, method, args);
    if (method == "interact") {
        const std::string kind = kind_of(args);
        // A climb runs on this peer alone; `_rpc_fx` turns down one that arrives.
        if (kind == "climb") return Net::act(target, method, args);
        if (auto* lamp = dynamic_cast<CeilingLamp*>(f)) {
            auto r = Net::act(target, method, args);
            // As with the truck, the state is read after a successful act, so the others receive
            // the result and not the request.
            if (r == std::optional<bool>(true))
                _send("rpc_lamp", json::array({f->id, lamp->bulb_in}));
            return r;
        }
        if (auto* bin = dynamic_cast<TrashBin*>(f)) {
            auto r = Net::act(target, method, args);
            if (r == std::optional<bool>(true)) _send("rpc_trash", json::array({f->id, bin->left}));
            return r;
        }
        if (is_replay_kind(*f)) return _replay_fixture(*f, method, args);
        return Net::act(target, method, args);
    }
    if (method == "interact_held" && (dynamic_cast<Hook*>(f) || dynamic_cast<TVMount*>(f))) {
        auto* like = !args.empty() ? dynamic_cast<PropLike*>(args[0].as_object()) : nullptr;
        auto r = Net::act(target, method, args);
        // Only a hang that took: a refused one must not hang the prop on the other peers.
        if (like && !like->nid.empty() && r == std::optional<bool>(true))
            _send("rpc_hang", json::array({f->id, like->nid}));
        return r;
    }
    // Blows and contact forces are replayed for every kind of fixture; `is_replay_kind` limits
    // only `interact`, here as in `_rpc_fx`.
    if (method == "on_hit" || method == "on_contact_force")
        return _replay_fixture(*f, method, args);
    return Net::act(target, method, args);
}

// Runs the hook here, then sends its name and arguments so that each receiver runs the same hook
// under the same context name. The fifth action of peer 3 is "a3_5", which `is_context_of` accepts
// from peer 3 only.
std::optional<bool> Session::_replay_fixture(Fixture& f, const std::string& method,
                                             const std::vector<Var>& args) {
    std::string name = "a";
    name.append(std::to_string(_my_id)).append("_").append(std::to_string(++_action_counter));
    std::optional<bool> r;
    {
        ActionContext ctx(*this, name, _my_id, false);
        r = call_hook(f, method, args);
    }
    // A refused interaction is not sent, though its number stays used. Hits and contact forces go
    // out whatever they return.
    if (method == "interact" && r != std::optional<bool>(true)) return r;
    {
        // The first context ended with its block; `_mark_door` reads `_ctx`, so the same name is
        // put in force again.
        ActionContext ctx(*this, name, _my_id, false);
        _mark_door(f);
    }
    _send("rpc_fx", json::array({name, f.id, method, _encode_args(args)}));
    return r;
}

// Records on a broken door which action broke it. It must run after the hook, which may be what
// breaks the door, and it leaves an earlier mark alone, so later blows don't replace the first
// name.
void Session::_mark_door(Fixture& f) {
    if (auto* d = dynamic_cast<Door*>(&f); d && d->broken && d->net_ctx.empty()) d->net_ctx = _ctx;
}

bool Session::_rpc_fx(int sender, const json& a) {
    mp::ArgCheck c;
    std::string name = c.text(c.at(a, 0), 32);
    std::string id = c.text(c.at(a, 1), 64);
    std::string method = c.text(c.at(a, 2), 32);
    const json& list = c.at(a, 3);
    if (!c.ok || !list.is_array() || list.size() > MAX_ARGS) return false;
    // Only the sender's own contexts, and only what a peer's action can replay.
    if (!is_context_of(name, sender)) return false;
    Fixture* f = _game.fixture(id);
    std::vector<Var> args = _decode_args(list);
    if (method == "interact") {
        // Tested on the raw list, because `kind_of` would quietly read a non-text argument as
        // "use".
        if (list.size() > 1 || (!list.empty() && !list[0].is_string())) return false;
        if (kind_of(args) == "climb") return false;
        // The kind can be checked only if the fixture exists here; without it the message falls
        // through to the test for a missing fixture below.
        if (f && !is_replay_kind(*f)) return false;
    } else if (method == "on_hit") {
        mp::ArgCheck h;
        h.real(h.at(list, 0), 0.0, 1e5);
        h.vec3(h.at(list, 1), WORLD);
        h.vec3(h.at(list, 2), WORLD);
        h.opt_text(h.at(list, 3), 16);
        if (!h.ok) return false;
    } else if (method == "on_contact_force") {
        mp::ArgCheck h;
        h.real(h.at(list, 0), 0.0, 1e7);
        if (!h.ok) return false;
    } else {
        return false;
    }
    if (!f) return true;  // a fixture this peer lacks: ignored, not bad
    ActionContext ctx(*this, name, sender, true);
    // Calls the hook directly: going through `act` would send the action out again.
    call_hook(*f, method, args);
    _mark_door(*f);
    return true;
}

void Session::bcast_unhang(engine::Object* fixture, PropLike* prop) {
    auto* f = dynamic_cast<Fixture*>(fixture);
    // While `_from_net` is set the unhanging came from another peer, and sending it would echo it
    // back.
    if (!mp() || _from_net || !f || !prop || prop->nid.empty()) return;
    _send("rpc_unhang", json::array({f->id, prop->nid}));
}

// Runs an operation at the prop's owner: directly if that is this peer, otherwise by a message to
// `net_owner`. A prop without a net id is dropped, since no message could name it.
void Session::send_owner(PropLike* prop, const std::string& op, const std::vector<Var>& args) {
    if (!_active) return Net::send_owner(prop, op, args);
    if (!prop || prop->nid.empty()) return;
    if (owns(prop)) return _run_owner_op(*prop, op, args);
    _send("rpc_pop", json::array({prop->nid, op, _encode_args(args)}), prop->net_owner);
}

// Takes an operation sent to this peer as the prop's owner. Arguments are rebuilt from checked
// values, never passed on as received, and each operation has its own list.
bool Session::_rpc_pop(int, const json& a) {
    mp::ArgCheck c;
    std::string nid = c.text(c.at(a, 0), 64);
    std::string op = c.text(c.at(a, 1), 8);
    const json& list = c.at(a, 2);
    if (!c.ok || !list.is_array() || list.size() > MAX_ARGS) return false;
    std::vector<Var> args;
    if (op == "hit") {
        double dmg = c.real(c.at(list, 0), 0.0, 1e5);
        glm::vec3 dir = c.vec3(c.at(list, 1), WORLD), point = c.vec3(c.at(list, 2), WORLD);
        std::string kind = c.opt_text(c.at(list, 3), 16, "punch");
        if (!c.ok) return false;
        // Capped, not refused: a damage of 50 becomes 8.75, so a strong blow still lands.
        args = {Var(std::min(dmg, MAX_HIT)), Var(dir), Var(point), Var(kind)};
    } else if (op == "push") {
        glm::vec3 imp = c.vec3(c.at(list, 0), 1e5), off = c.vec3(c.at(list, 1), WORLD);
        if (!c.ok) return false;
        // Impulse and offset are both cut by length, which keeps their direction.
        args = {Var(clamp_len(imp, float(MAX_PUSH))), Var(clamp_len(off, float(MAX_OFFSET)))};
    } else if (op == "int") {
        std::string kind = c.text(c.at(list, 0), 16);
        if (!c.ok) return false;
        // "ign" and "ext" take no arguments, so whatever list came with them is left behind.
        args = {Var(kind)};
    } else if (op != "ign" && op != "ext") {
        return false;
    }
    PropLike* prop = prop_by_id(nid);
    // The prop may have gone while the message travelled, which is no fault of the sender.
    if (!prop || prop->prop_removed()) return true;
    // Ownership moved meanwhile: the owner of now gets it.
    send_owner(prop, op, args);
    return true;
}

bool Session::_rpc_cust_hit(int, const json& a) {
    // Only the host acts on this; elsewhere the message is passed over unread.
    if (!_is_host) return true;
    mp::ArgCheck c;
    double dmg = c.real(c.at(a, 0), 0.0, 1e5);
    glm::vec3 dir = c.vec3(c.at(a, 1), WORLD), point = c.vec3(c.at(a, 2), WORLD);
    std::string kind = c.opt_text(c.at(a, 3), 16, "punch");
    if (!c.ok) return false;
    // With no customer about, the hit is simply lost. Damage has the same cap as a blow on a prop:
    // 20 counts as 8.75.
    if (auto* cust = _game.get<Customer>(Slot::customer))
        cust->on_hit(std::min(dmg, MAX_HIT), dir, point, kind);
    return true;
}

}  // namespace game
