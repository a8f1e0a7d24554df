// The join snapshot: a client whose play begins asks the host for the world as it stands, and
// the host answers with every prop, the fixtures' states and the extras, then the paint log,
// the concerns' own catch-up messages and the returning player's restore, in that order.
#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/core/item_defs.h"
#include "game/mp/prop_wire_impl.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"
#include "game/objects/fixture.h"
#include "game/objects/hook.h"
#include "game/objects/tv_mount.h"
#include "game/props/prop.h"
#include "game/props/yard_truck.h"
#include "game/systems/paint_system.h"
#include "game/world/lamp_pool.h"
#include "game/world/world_loader.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;
namespace js = engine::js;
namespace phys = engine::physics;

namespace {

// Upper bounds that _rpc_snapshot checks before it applies anything; a message over either one is
// rejected whole.
constexpr size_t MAX_FIXTURES = 4096;
constexpr size_t MAX_SNAPSHOT_PROPS = 8192;

// [point, normal, colour, amount] as `rpc_paint` carries it, or false.
bool read_stroke(const json& s, glm::vec3& point, glm::vec3& normal, std::string& colour,
                 double& amount) {
    // One ArgCheck gathers the result of all four reads. A missing element reads as null, which
    // fails its getter, and the size test turns away extra ones. The outputs are written even on
    // failure, so a caller must look at the return value first.
    mp::ArgCheck c;
    point = c.vec3(c.at(s, 0), 1e4);
    normal = c.vec3(c.at(s, 1), 2.0);
    colour = c.text(c.at(s, 2), 32);
    amount = c.real(c.at(s, 3), 0.0, 1.0);
    return c.ok && s.size() == 4;
}

bool street_on(const Game& game) {
    // Lamps count as lit when the world has no "streetLamps" entry, when it is not JSON or when it
    // lacks "on"; both host and client use this default, so they compare like with like.
    auto it = game.world.find("streetLamps");
    if (it == game.world.end() || !it->second.is_json()) return true;
    return js::boolean(it->second.as_json(), "on", true);
}

}  // namespace

void Session::_add_snapshot_calls() {
    const Mode to_host{Mode::From::any, Mode::Delivery::reliable, Mode::To::host};
    const Mode host_one{Mode::From::host, Mode::Delivery::reliable, Mode::To::one};
    // A request from a peer not yet admitted is ignored rather than reported as malformed, hence
    // true in both cases.
    _calls->add("rpc_need_snapshot", to_host, [this](int s, const json&) {
        if (_is_host && _admitted.count(s)) _send_snapshot(s);
        return true;
    });
    _calls->add("rpc_snapshot", host_one,
                [this](int s, const json& a) { return _rpc_snapshot(s, a); });
    // The paint lists and the shared bag, as long as no concern of their own registers
    // these messages (a later registration replaces these).
    if (!_calls->has("rpc_paint"))
        _calls->add("rpc_paint", {}, [this](int, const json& a) {
            // The conditional yields a temporary json, kept alive by the const reference, so an
            // absent argument becomes null and fails the array test below.
            const json& list = a.is_array() && !a.empty() ? a[0] : json();
            if (!list.is_array() || list.size() > PAINT_LIST) return false;
            ++_snap_paint_lists;
            auto* paint = _game.get<PaintSystem>(Slot::paint);
            for (const json& s : list) {
                glm::vec3 point, normal;
                std::string colour;
                double amount = 0.0;
                if (!read_stroke(s, point, normal, colour, amount)) continue;  // that one alone
                if (paint) paint->stroke(point, normal, colour, amount);
                // The host keeps the stroke in its wire form, and only after it passed
                // read_stroke, so the log holds no entry that a reader with the same checks would
                // skip.
                if (_is_host) _paint_log.push_back(s);
            }
            return true;
        });
    if (!_calls->has("rpc_bag"))
        _calls->add("rpc_bag", {Mode::From::host, Mode::Delivery::reliable, Mode::To::all},
                    [this](int, const json& a) {
                        const json& bag = a.is_array() && !a.empty() ? a[0] : json();
                        if (!bag.is_array() || bag.size() > 4) return false;
                        _shared_bag = bag;
                        return true;
                    });
}

// Gathers the world first and sends it as one message, then runs the follow-up steps by stage. The
// receiver needs the props and fixtures in place before messages that build on them.
void Session::_send_snapshot(int peer) {
    json props = json::array();
    for (const PropRef& ref : _game.live_props()) {
        Prop* p = ref.as<Prop>();
        // A prop without an id is left out because the receiver skips entries with an empty one.
        if (!p || p->removed || p->nid.empty()) continue;
        // A puppet's body may still be on its way to the target, so the target is sent as its true
        // place.
        const phys::Transform xf =
            p->net_follow().puppet ? p->net_follow().tgt : p->env().physics.transform(p->body());
        // The order is the wire format: _rpc_snapshot reads these by index, 0 for the id up to 6
        // for hp. Change both sides together.
        props.push_back({p->nid, p->def().id, mp::enc_xf(xf), p->state, p->net_owner,
                         PropFlags::of(p->state_record(), p->held), p->hp});
    }
    json fixtures = json::object();
    for (auto& [id, ref] : _game.fixtures())
        if (Fixture* f = ref.get())
            if (json s = f->net_state(); !s.is_null()) fixtures[id] = std::move(s);
    // Without a truck or its doors the value is true, the same as open doors.
    auto* truck = _game.get<YardTruck>(Slot::truck);
    json extras = {{"time", _game.time},
                   {"stats", _game.stats.to_json()},
                   {"truck", !truck || !truck->doors() || truck->doors()->is_open()},
                   {"street", street_on(_game)}};
    // Parts add their own keys to extras, so this must come before the send.
    for (const SnapshotPart& part : _snapshot_parts)
        if (part.gather) part.gather(extras);
    _send("rpc_snapshot", json::array({props, fixtures, extras}), peer);

    // Sorts pointers, leaving _snapshot_parts in registration order; the stable sort keeps that
    // order among parts of equal stage.
    std::vector<const SnapshotPart*> parts;
    for (const SnapshotPart& part : _snapshot_parts) parts.push_back(&part);
    std::stable_sort(parts.begin(), parts.end(), [](const SnapshotPart* a, const SnapshotPart* b) {
        return a->stage < b->stage;
    });
    // Runs and drops the parts whose stage is lower than the bound. With stages -1, 1 and 3,
    // follow(0) runs -1 ahead of the paint log, follow(2) runs 1 between paint and bag, and the
    // last call runs 3.
    auto follow = [&](int below) {
        while (!parts.empty() && parts.front()->stage < below) {
            if (parts.front()->follow) parts.front()->follow(peer);
            parts.erase(parts.begin());
        }
    };
    follow(0);
    send_paint_log(peer);
    follow(2);
    send_bag_to(peer);
    follow(1 << 30);
    auto it = _pending_restores.find(peer);
    // Erased once sent, so a second snapshot request from this peer does not restore the player
    // again.
    if (it != _pending_restores.end()) {
        _send("rpc_restore", json::array({it->second}), peer);
        _pending_restores.erase(it);
    }
}

// Applies the host's world on a client. Fixture states come first, then props, then the links
// between them, then stats, truck and lamps, and the parts' own extras last.
bool Session::_rpc_snapshot(int, const json& a) {
    if (_is_host) return true;
    const json& props = a.is_array() && a.size() > 0 ? a[0] : json();
    const json& fixtures = a.is_array() && a.size() > 1 ? a[1] : json();
    const json& extras = a.is_array() && a.size() > 2 ? a[2] : json();
    if (!props.is_array() || props.size() > MAX_SNAPSHOT_PROPS || !fixtures.is_object() ||
        fixtures.size() > MAX_FIXTURES || !extras.is_object())
        return false;
    // Both scopes last until the return, so every change below is made under them.
    FromNetScope from(*this);
    ReplayScope replay(*this);

    mp::ArgCheck c;
    if (js::has(extras, "time")) {
        double t = c.real(js::get(extras, "time"), 0.0, 1e9);
        if (c.ok) _game.time = t;
    }
    for (auto& [id, s] : fixtures.items())
        if (Fixture* f = _game.fixture(id); f && s.is_object()) f->apply_net_state(s, *this);

    // Ids of the entries that passed their checks; the sweep after the loop removes live props
    // whose id is not here.
    std::set<std::string> seen;
    int applied = 0;
    for (const json& e : props) {
        // An entry that fails its reader is skipped alone.
        mp::ArgCheck r;
        std::string nid = r.text(r.at(e, 0), mp::MAX_NID);
        std::string def = r.text(r.at(e, 1), 64);
        const json& xf = r.at(e, 2);
        const json& state = r.record(r.at(e, 3));
        int owner = int(r.integer(r.at(e, 4), 1, 1 << 16));
        int flags = int(r.integer(r.at(e, 5), 0, PropFlags::ALL));
        double hp = r.real(r.at(e, 6), -1e6, 1e6);
        phys::Transform t;
        if (!r.ok || nid.empty() || !mp::read_xf(xf, t)) continue;
        seen.insert(nid);
        Prop* p = _live_prop(nid);
        if (!p) {
            PropEnv* env = _scene ? _scene->prop_env() : nullptr;
            // An id that is not live yet needs a scene and a known definition to be spawned;
            // otherwise the entry is passed over.
            if (!env || !env->defs.defs.count(def)) continue;
            p = _spawn_net_prop(nid, def, xf, state, owner);
            if (!p) continue;
        }
        // Spawned and existing props go through the same two calls, so both end with the owner,
        // state, flags and hp of the entry.
        _set_owner_local(*p, owner, xf, glm::vec3(0.0f));
        _apply_prop_state(*p, state, flags, hp);
        ++applied;
    }
    // Collected first and removed afterwards, since unregister_prop erases from _props and could
    // invalidate the iterator of this loop.
    std::vector<Prop*> gone;
    for (auto& [nid, ref] : _props)
        if (Prop* p = dynamic_cast<Prop*>(ref.object.get()); p && !p->removed && !seen.count(nid))
            gone.push_back(p);
    for (Prop* p : gone) p->remove();

    // A second pass over the fixtures, because the prop named by "hp_nid" may have been spawned
    // only in the loop above. A hook or mount that already holds something is left alone.
    for (auto& [id, s] : fixtures.items()) {
        const std::string nid = js::str(s, "hp_nid");
        Prop* p = nid.empty() ? nullptr : _live_prop(nid);
        if (!p) continue;
        Fixture* f = _game.fixture(id);
        if (auto* hook = dynamic_cast<Hook*>(f); hook && !hook->painting())
            hook->hang_now(*p);
        else if (auto* mount = dynamic_cast<TVMount*>(f); mount && !mount->tv())
            mount->mount_now(*p);
    }

    for (auto& [k, v] : js::obj(extras, "stats").items()) {
        const std::string& key = k;  // a lambda may not capture a structured binding
        // The host's personal counters must not overwrite this player's own.
        if (std::find_if(mp::PERSONAL.begin(), mp::PERSONAL.end(),
                         [&](const char* p) { return key == p; }) != mp::PERSONAL.end())
            continue;
        // The clamp keeps the cast to an integer in range: 5e12 is stored as 1000000000000.
        if (k.size() <= 32 && v.is_number() && std::isfinite(v.get<double>()))
            _game.stats.set(k, (long long)std::clamp(v.get<double>(), -1e12, 1e12));
    }
    // The doors offer a toggle here, so it is called only when the states differ; otherwise
    // matching doors would be flipped.
    const json& truck_open = js::get(extras, "truck");
    auto* truck = _game.get<YardTruck>(Slot::truck);
    if (truck_open.is_boolean() && truck && truck->doors() &&
        truck->doors()->is_open() != truck_open.get<bool>())
        truck->doors()->toggle();
    const json& street = js::get(extras, "street");
    // The count test is needed because street_on also answers true when the entry is missing, and
    // there would then be no lamps to edit.
    if (street.is_boolean() && street_on(_game) != street.get<bool>() &&
        _game.world.count("streetLamps")) {
        // Edits a copy, then stores it in both the loader's keys and the game's world, so the two
        // agree. A lamp without an index is looked up as -1.
        json lamps = _game.world["streetLamps"].as_json();
        if (lamps.is_object()) {
            const bool on = street.get<bool>();
            lamps["on"] = on;
            if (auto* pool = _game.get<LampPool>(Slot::lamps))
                for (const json& l : js::arr(lamps, "lamps"))
                    pool->set_lamp(pool->get_lamp(int(js::integer(l, "lamp", -1))), on);
            if (auto* loader = _game.get<WorldLoader>(Slot::loader))
                loader->world_keys()["streetLamps"] = lamps;
            _game.world["streetLamps"] = Var(lamps);
        }
    }
    // Runs last so that a part can rely on the props, fixtures and stats already being in place.
    for (const SnapshotPart& part : _snapshot_parts)
        if (part.apply) part.apply(extras);
    _snap_entries = applied;
    return true;
}

json Session::snapshot_dump() const {
    // Paint lists are counted in two places, by the handler registered here and in
    // _paint_lists_in; the dump gives their sum.
    return {{"entries", _snap_entries}, {"paint_lists", _snap_paint_lists + _paint_lists_in}};
}

}  // namespace game
