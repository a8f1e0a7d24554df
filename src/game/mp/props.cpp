// Props in a network game: the registry's ids, spawns and removals, ownership with its claims
// and hand-backs, the motion and state of owned props, breaks and the carpet.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "game/core/game.h"
#include "game/core/item_defs.h"
#include "game/core/phys.h"
#include "game/mp/prop_wire_impl.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"
#include "game/objects/carpet_cloth.h"
#include "game/player/player.h"
#include "game/props/prop.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;
namespace js = engine::js;
namespace phys = engine::physics;

namespace {

constexpr const char* MSG_BUSY = "Это держит %s";
// The rest time of a prop grows by this constant and not by measured time, so REST_FIX and
// HAND_BACK are true seconds only while three session steps last about 0.05 s together.
constexpr double REST_STEP = 0.05;  // s of rest counted per motion step (every 3rd step)
constexpr double RETURN_GAP = 3.0;  // s between two hand-backs of one prop

// Gives null both for a null pointer and for an object that is not a Prop, so callers have to
// expect null even when prop_by_id() found something.
Prop* as_prop(PropLike* like) {
    return like ? dynamic_cast<Prop*>(&like->prop_object()) : nullptr;
}

// "<sender>_<n>": the form of a peer's own spawns.
bool is_spawn_of(const std::string& nid, int sender) {
    // The underscore is part of the compared head, so peer 3 matches "3_12" but not "31_2".
    const std::string head = std::to_string(sender) + "_";
    // After the head there must be one to nine digits: "3_" fails here, and so does
    // "3_1234567890".
    if (nid.rfind(head, 0) != 0 || nid.size() == head.size() || nid.size() > head.size() + 9)
        return false;
    for (size_t i = head.size(); i < nid.size(); ++i)
        if (nid[i] < '0' || nid[i] > '9') return false;
    return true;
}

// A visible change: 2 mm of travel, or about a tenth of a degree of turn.
bool has_moved(const phys::Transform& a, const phys::Transform& b) {
    glm::vec3 d = a.position - b.position;
    // Squared lengths are compared to save a root: 0.002 m squared is 0.000004.
    if (glm::dot(d, d) > 0.000004f) return true;
    // The dot product of two unit rotations is the cosine of half the angle between them. A value
    // of 0.999999 means a half angle of about 0.0014 rad, so a turn of roughly 0.16 degrees. The
    // absolute value is needed because q and -q are the same rotation.
    return std::fabs(glm::dot(a.rotation, b.rotation)) < 0.999999f;
}

// The hit points count too, to the hundredth: a blow that only dents a prop must reach the
// others, or a later owner (and a joiner, whose snapshot has them) starts from other points.
uint64_t state_sig(const json& state, int flags, double hp) {
    // This hash is only compared with the earlier one on the same peer and is not sent, so it need
    // not agree between builds or machines.
    uint64_t h = std::hash<std::string>{}(state.dump());
    h ^= uint64_t(flags + 1) * 0x9e3779b97f4a7c15ull;
    // Clamping comes before rounding so that the product fits the integer, and a non-finite value
    // counts as 0. For example 12.344 gives 1234 and 12.346 gives 1235, which makes a new
    // signature, while 12.341 and 12.344 count as the same.
    const long long centi = std::isfinite(hp) ? std::llround(std::clamp(hp, -1e6, 1e6) * 100.0) : 0;
    h ^= (uint64_t(centi) + 0x632be59bd9b4e019ull) * 0xbf58476d1ce4e5b9ull;
    return h ? h : 1;  // 0 means "never sent"
}

// Reduces whatever came in to exactly three booleans; a missing key or a value of another type
// becomes false. It is applied both before sending and after receiving, so the later steps can
// rely on all three keys being there.
json claim_opts(const json& v) {
    auto b = [&](const char* k) {
        return js::get(v, k).is_boolean() && js::as_bool(js::get(v, k));
    };
    return {{"to_hands", b("to_hands")}, {"lmb", b("lmb")}, {"take_down", b("take_down")}};
}

}  // namespace

// Handlers return false for a record that fails its checks, and true for a well-formed one that
// simply no longer applies, such as a message about a prop already removed. Messages cross on the
// way, so the second case is normal play. Keep the two apart when adding a call.
void Session::_add_prop_calls() {
    const Mode all{};
    const Mode to_host{Mode::From::any, Mode::Delivery::reliable, Mode::To::host};
    const Mode host_all{Mode::From::host, Mode::Delivery::reliable, Mode::To::all};
    const Mode host_one{Mode::From::host, Mode::Delivery::reliable, Mode::To::one};
    _calls->add("rpc_spawn", all, [this](int s, const json& a) { return _rpc_spawn(s, a); });
    _calls->add("rpc_remove", all, [this](int s, const json& a) { return _rpc_remove(s, a); });
    _calls->add("rpc_owner", host_all, [this](int, const json& a) {
        mp::ArgCheck c;
        std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
        int owner = int(c.integer(c.at(a, 1), 1, 1 << 16));
        phys::Transform xf;
        glm::vec3 vel(0.0f);
        // The transform is read here only to check it. The raw record is handed on, because
        // _set_owner_local() reads it again and takes an unreadable one to mean "no transform
        // given".
        if (!c.ok || !mp::read_xf(c.at(a, 2), xf) || !mp::read_vel(c.at(a, 3), vel)) return false;
        PropLike* p = prop_by_id(nid);
        if (p && !p->prop_removed()) _set_owner_local(*p, owner, c.at(a, 2), vel);
        return true;
    });
    _calls->add("rpc_claim", to_host, [this](int s, const json& a) {
        mp::ArgCheck c;
        std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
        const json& opts = c.record(c.at(a, 1), true);
        if (!c.ok) return false;
        if (_is_host) _decide_claim(s, nid, claim_opts(opts));
        return true;
    });
    _calls->add("rpc_claimed", host_one, [this](int, const json& a) {
        mp::ArgCheck c;
        std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
        const json& opts = c.record(c.at(a, 1), true);
        if (!c.ok) return false;
        _claimed(nid, claim_opts(opts));
        return true;
    });
    _calls->add("rpc_claim_no", host_one, [this](int, const json& a) {
        mp::ArgCheck c;
        std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
        std::string who = c.text(c.at(a, 1), NICK_MAX * 4);
        if (!c.ok) return false;
        _claim_refused(nid, who);
        return true;
    });
    _calls->add("rpc_return", to_host, [this](int s, const json& a) {
        mp::ArgCheck c;
        std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
        phys::Transform xf;
        if (!c.ok || !mp::read_xf(c.at(a, 1), xf)) return false;
        PropLike* like = prop_by_id(nid);
        // The owner may have changed while the message travelled, so a hand-back from anyone but
        // the present owner is dropped without complaint.
        if (!_is_host || !like || like->prop_removed() || like->net_owner != s) return true;
        // The follow target has to be written before _give_owner() runs: for a puppet that
        // function takes the transform and velocity from the target, so the prop comes to the host
        // where its last owner saw it rest. Clearing the held mark lets the next claim through.
        if (Prop* p = as_prop(like)) {
            p->net_follow().tgt = xf;
            p->net_follow().vel = glm::vec3(0.0f);
            p->net_follow().t = p->env().wall_now();
            p->net_follow().held_flag = false;
        }
        _give_owner(*like, 1);
        return true;
    });
    // Motion may get lost because each entry carries a whole transform and not a difference, so a
    // later one makes up for it. The place where a prop comes to rest goes separately by rpc_pfix.
    _calls->add("rpc_ps", {Mode::From::any, Mode::Delivery::unreliable, Mode::To::all},
                [this](int s, const json& a) { return _rpc_ps(s, a); });
    _calls->add("rpc_pfix", all, [this](int s, const json& a) {
        mp::ArgCheck c;
        std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
        phys::Transform xf;
        if (!c.ok || !mp::read_xf(c.at(a, 1), xf)) return false;
        Prop* p = _live_prop(nid);
        // A rest fix from a former owner must not pull the prop back after a handover.
        if (p && p->net_owner == s) {
            p->net_follow().tgt = xf;
            p->net_follow().vel = glm::vec3(0.0f);
            p->net_follow().t = p->env().wall_now();
        }
        return true;
    });
    _calls->add("rpc_pst", all, [this](int s, const json& a) { return _rpc_pst(s, a); });
    _calls->add("rpc_pbrk", all, [this](int s, const json& a) { return _rpc_pbrk(s, a); });
    _calls->add("rpc_carpet", all, [this](int s, const json& a) { return _rpc_carpet(s, a); });
    // The laid carpet is neither a prop nor one of the world's fixtures: a joiner lays its own
    // where the host's lies (its own carpet prop, which the host no longer lists, is gone by
    // then), or the carpet vanished from its world.
    add_snapshot_part({1,
                       [this](json& extras) {
                           auto it = _game.world.find(CarpetCloth::WORLD_KEY);
                           auto* cloth =
                               it != _game.world.end() ? it->second.as<CarpetCloth>() : nullptr;
                           // With no cloth the key is left out altogether, and the reading side
                           // takes a missing entry as "no carpet laid".
                           if (!cloth || cloth->is_disposed()) return;
                           extras["carpet"] = {{"pos", mp::enc_pos(cloth->center())},
                                               {"yaw", cloth->yaw},
                                               {"charred", cloth->charred}};
                       },
                       {},
                       [this](const json& extras) {
                           const json& rec = js::get(extras, "carpet");
                           if (rec.is_null()) return;
                           mp::ArgCheck c;
                           glm::vec3 pos(0.0f);
                           const double yaw = c.real(js::get(rec, "yaw"), -1e3, 1e3);
                           const bool charred = c.boolean(js::get(rec, "charred"));
                           // A bad entry costs the joiner only the carpet; the handler returns
                           // without touching the scene.
                           if (!c.ok || !mp::read_pos(js::get(rec, "pos"), pos)) {
                               log_warn("mp", "snapshot: a carpet entry that is not one, skipped");
                               return;
                           }
                           PropEnv* env = _scene ? _scene->prop_env() : nullptr;
                           if (env && env->carpets)
                               env->carpets->lay_carpet(pos, float(yaw), charred);
                       }});
    _calls->add("rpc_carpet_roll", all, [this](int, const json&) {
        // Only a laid cloth rolls up; with none there is nothing a peer could mean.
        auto it = _game.world.find(CarpetCloth::WORLD_KEY);
        auto* cloth = it != _game.world.end() ? it->second.as<CarpetCloth>() : nullptr;
        if (!cloth) return true;
        // While this scope lives the change counts as one from the network, and
        // bcast_carpet_roll() sends nothing then. Without it each peer would answer a roll with a
        // roll of its own.
        FromNetScope from(*this);
        ReplayScope replay(*this);
        cloth->dispose();
        return true;
    });
}

// The common lookup for handlers: null for an unknown id, for an object that is not a Prop and for
// a prop already removed.
Prop* Session::_live_prop(const std::string& nid) const {
    Prop* p = as_prop(prop_by_id(nid));
    return p && !p->removed ? p : nullptr;
}

// Gives a new prop its id and owner. The order of the cases matters: a spawn that came with an id
// takes that id, then a running context supplies one, then a game without a network falls back to
// the base class, and only then does this peer make up an id of its own. Only that last case is
// announced to the others.
void Session::register_prop(PropLike& prop) {
    bool send = false;
    if (_pending_spawn) {
        prop.nid = _pending_spawn->nid;
        prop.net_owner = _pending_spawn->owner;
        // Used up at once, so that a second prop registered during the same spawn cannot get the
        // same id.
        _pending_spawn.reset();
    } else if (!_ctx.empty()) {
        prop.nid = next_ctx_prop_id();
        prop.net_owner = _ctx_owner;
    } else if (!mp()) {
        return Net::register_prop(prop);
    } else if (_explicit_spawn || _is_host) {
        // Peer 2 with its counter at 7 makes "2_7", the form is_spawn_of() demands on the
        // receiving side. The peer number in front keeps the ids of two peers apart without asking
        // the host.
        prop.nid = std::to_string(_my_id) + "_" + std::to_string(_spawn_counter++);
        prop.net_owner = _my_id;
        send = true;
    } else {
        // A client's incidental spawn (a shard of its own, say): not networked. It takes no
        // part in the world and goes at the end of the frame.
        prop.nid.clear();
        prop.net_owner = _my_id;
        if (Prop* p = as_prop(&prop)) {
            p->set_visible(false);
            p->env().physics.set_collision(p->body(), 0, 0);
            // Without a network id the queue entry carries the pid instead, and false marks it for
            // removal. The return below also keeps the prop out of _props, so no motion or state
            // is sent for it.
            _prop_queue.push_back({p->pid, false});
        }
        return;
    }
    _props[prop.nid] = PropRef{ObjRef(&prop.prop_object()), &prop};
    if (send) _prop_queue.push_back({prop.nid, true});
    // Making it a puppet waits for the end of the frame, since the prop is still being registered
    // here.
    if (mp() && prop.net_owner != _my_id) _puppet_queue.push_back(prop.nid);
}

void Session::unregister_prop(PropLike& prop) {
    auto it = _props.find(prop.nid);
    // Worked out before the base class unregisters the prop, as the entry may be gone afterwards.
    // Comparing the pointer as well as the id keeps an old object from announcing the removal of a
    // newer prop that took over its id.
    const bool listed = !prop.nid.empty() && it != _props.end() && it->second.like == &prop;
    Net::unregister_prop(prop);
    // A break or a laid carpet already told every peer the prop goes; a prop freed with the
    // scene (the program quits) was not removed from the game and stays with the others.
    const bool told = _told_gone.erase(prop.nid) > 0;
    if (listed && mp() && !_from_net && !told && prop.prop_removed())
        _send("rpc_remove", json::array({prop.nid}));
}

// The work a spawn leaves for the end of its frame: sending a spawn (its velocity and state
// are set by then), dropping a client's incidental prop, and making the props of other
// peers puppets.
void Session::_flush_prop_queue() {
    // The queue is moved out first, so whatever gets queued during the loop waits for the next
    // flush and does not disturb the iteration. A moved-from container has no promised content,
    // hence the clear().
    auto queue = std::move(_prop_queue);
    _prop_queue.clear();
    for (auto& [key, send] : queue) {
        if (!send) {
            // The key is a pid here. The test for an empty network id makes sure that only a prop
            // outside the network is removed.
            for (const PropRef& ref : _game.live_props())
                if (Prop* p = ref.as<Prop>(); p && p->pid == key && p->nid.empty()) p->remove();
            continue;
        }
        Prop* p = _live_prop(key);
        // A prop that vanished within its own frame is not announced, nor is one whose definition
        // is not in the table, since the message names it only by definition id.
        if (!p || !mp() || !p->env().defs.defs.count(p->def().id)) continue;
        const phys::Transform xf = p->env().physics.transform(p->body());
        // Movement is measured from the transform announced here, so a prop that stays put adds
        // nothing to the next motion list.
        p->net_follow().last = xf;
        _send("rpc_spawn", json::array({key, p->def().id, mp::enc_xf(xf),
                                        mp::enc_vel(p->frozen() ? glm::vec3(0.0f) : p->velocity()),
                                        p->state, p->net_owner}));
    }
    auto puppets = std::move(_puppet_queue);
    _puppet_queue.clear();
    for (const std::string& nid : puppets) {
        PropLike* like = prop_by_id(nid);
        Prop* p = as_prop(like);
        // Ownership is looked at again because it may have changed since registration. A prop that
        // is already a puppet is skipped: _rpc_spawn() has given it a target and a velocity, and
        // the call below would replace them with its present transform and zero.
        if (!p || p->removed || !mp() || p->net_owner == _my_id || p->net_follow().puppet) continue;
        _set_owner_local(*p, p->net_owner, nullptr, glm::vec3(0.0f));
    }
}

// The id and owner travel through _pending_spawn, which register_prop() picks up while the prop is
// being made. Null means no scene, an unreadable transform or a failed spawn.
Prop* Session::_spawn_net_prop(const std::string& nid, const std::string& def, const json& xf,
                               const json& state, int owner) {
    PropEnv* env = _scene ? _scene->prop_env() : nullptr;
    phys::Transform t;
    if (!env || !mp::read_xf(xf, t)) return nullptr;
    PropSpawnOpts o;
    o.basis = glm::mat3_cast(t.rotation);
    o.state = state.is_object() ? state : json::object();
    _pending_spawn = PendingSpawn{nid, owner};
    Prop* p = Prop::spawn(*env, def, t.position, o);
    _pending_spawn.reset();  // a failed spawn leaves it set
    return p;
}

bool Session::_rpc_spawn(int sender, const json& a) {
    mp::ArgCheck c;
    std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
    std::string def = c.text(c.at(a, 1), 64);
    const json& xf = c.at(a, 2);
    const json& state = c.record(c.at(a, 4), true);
    int owner = int(c.integer(c.at(a, 5), 1, 1 << 16));
    phys::Transform t;
    glm::vec3 vel(0.0f);
    if (!c.ok || nid.empty() || !mp::read_xf(xf, t) || !mp::read_vel(c.at(a, 3), vel)) return false;
    // A peer spawns only its own props under its own ids; the host any.
    if (sender != 1 && (owner != sender || !is_spawn_of(nid, sender))) return false;
    // A repeated spawn of a living prop is accepted and ignored, so the prop is not doubled or
    // moved back.
    if (PropLike* p = prop_by_id(nid); p && !p->prop_removed()) return true;
    Prop* p = _spawn_net_prop(nid, def, xf, state, owner);
    if (!p) return true;
    // The spawn options carry no velocity, so it is set here. The same call makes the prop a
    // puppet when its owner is another peer.
    _set_owner_local(*p, owner, xf, vel);
    return true;
}

bool Session::_rpc_remove(int sender, const json& a) {
    mp::ArgCheck c;
    std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
    if (!c.ok) return false;
    PropLike* p = prop_by_id(nid);
    if (!p || p->prop_removed()) return true;
    // Only its owner or the host removes a prop; a replay elsewhere sends what it need not.
    if (sender != 1 && sender != p->net_owner) return true;
    // Removing the prop leads to unregister_prop(), which would send rpc_remove back out if the
    // change did not count as one from the network.
    FromNetScope from(*this);
    ReplayScope replay(*this);
    if (Prop* prop = as_prop(p)) prop->remove();
    return true;
}

// Changes the owner on this peer alone and sends nothing; _give_owner() is the one that tells the
// others. For a prop that becomes ours the record is placed into physics and simulation resumes,
// for anyone else's it becomes the target that the puppet follows. A null record means "keep the
// present transform".
void Session::_set_owner_local(PropLike& like, int owner, const json& xf_rec,
                               const glm::vec3& vel) {
    const int was = like.net_owner;
    like.net_owner = owner;
    Prop* p = as_prop(&like);
    if (!p || p->removed) return;
    PropNetFollow& f = p->net_follow();
    phys::Transform xf;
    const bool has_xf = mp::read_xf(xf_rec, xf);
    if (owner == _my_id) {
        if (has_xf) p->place(xf.position, xf.rotation);
        p->set_puppet(false);
        if (!p->frozen()) p->set_velocity(vel);
        // Read back from physics, so the handover itself does not count as movement. With the rest
        // time at zero and the final mark cleared, the new owner sends one rest fix even if the
        // prop never stirs again.
        f.last = p->env().physics.transform(p->body());
        f.still = 0.0;
        f.final = false;
        // The others hold the state the last owner sent, which this one may never have sent
        // (a leaver's held mark): the next state step sends this peer's whole.
        if (was != owner) f.sig = 0;
        return;
    }
    f.tgt = has_xf ? xf : p->env().physics.transform(p->body());
    f.vel = vel;
    f.t = p->env().wall_now();
    p->set_puppet(true);  // the local player lets go first
}

// The host's way to move a prop to another owner: it takes the best known transform, applies the
// change at home and then sends it. On a client it does nothing.
void Session::_give_owner(PropLike& like, int owner) {
    if (!_is_host) return;
    Prop* p = as_prop(&like);
    if (!p) {
        like.net_owner = owner;
        return;
    }
    const PropNetFollow& f = p->net_follow();
    // When the prop is simulated here, physics has the truth. A puppet may still be on its way to
    // the target, so for it the last received transform and velocity are passed on. Both are
    // copied before _set_owner_local() overwrites the follow data.
    const bool own = owns(p) || !f.puppet;
    const phys::Transform xf = own ? p->env().physics.transform(p->body()) : f.tgt;
    const glm::vec3 vel = own ? (p->frozen() ? glm::vec3(0.0f) : p->velocity()) : f.vel;
    // The host applies the same encoded record it sends, so all peers start from the same rounded
    // numbers.
    const json rec = mp::enc_xf(xf);
    _set_owner_local(*p, owner, rec, vel);
    _send("rpc_owner", json::array({p->nid, owner, rec, mp::enc_vel(vel)}));
}

void Session::request_claim(PropLike* prop, const json& opts) {
    if (!_active || !prop || prop->nid.empty()) return;
    auto it = _claims.find(prop->nid);
    // Repeated claims for one prop within CLAIM_GAP are swallowed. Both answers erase the entry,
    // so after a reply the player may try again at once; the gap matters only while no answer has
    // come.
    if (it != _claims.end() && _now - it->second < CLAIM_GAP) return;
    _claims[prop->nid] = _now;
    if (_is_host)
        _decide_claim(1, prop->nid, claim_opts(opts));
    else
        _send("rpc_claim", json::array({prop->nid, claim_opts(opts)}));
}

// Runs on the host for its own claims and those of clients, and ends in exactly one answer, given
// by a direct call to itself or by message to the claimant.
void Session::_decide_claim(int claimant, const std::string& nid, const json& opts) {
    auto answer_no = [&](const std::string& who) {
        if (claimant == _my_id)
            _claim_refused(nid, who);
        else
            _send("rpc_claim_no", json::array({nid, who}), claimant);
    };
    PropLike* like = prop_by_id(nid);
    // An empty name refuses without a toast, as nobody is holding a prop that is gone.
    if (!like || like->prop_removed()) return answer_no("");
    Prop* p = as_prop(like);
    const int holder = like->net_owner;
    const bool held_here = p && p->held;
    const bool marked = p && p->net_follow().held_flag;
    // The host knows its own holding from the prop itself and that of others from the mark their
    // states set. If peer 2 owns a prop marked as held, a claim by peer 3 is refused with the nick
    // of peer 2. A claimant who already owns the prop is never refused here.
    if (holder != claimant && ((holder == _my_id && held_here) || (holder != _my_id && marked)))
        return answer_no(nick_of(holder));
    // Set at once and not when the new owner's first state arrives, so a second claim in between
    // is refused.
    if (p) p->net_follow().held_flag = true;
    // Ownership goes out before the answer, so the claimant normally owns the prop by the time it
    // picks it up.
    if (holder != claimant) _give_owner(*like, claimant);
    if (claimant == _my_id)
        _claimed(nid, opts);
    else
        _send("rpc_claimed", json::array({nid, opts}), claimant);
}

void Session::_claimed(const std::string& nid, const json& opts) {
    _claims.erase(nid);
    Prop* p = _live_prop(nid);
    if (!p) return;
    PropPlayer* pl = p->env().find_player();
    auto* player = pl ? dynamic_cast<Player*>(&pl->player_object()) : nullptr;
    // The player may have died while the claim travelled. The prop then stays with this peer as
    // owner, but nothing is picked up.
    if (!pl || (player && player->dead)) return;
    // Covers a grant that finds the prop still under another owner here; picking it up needs it to
    // be ours and no puppet.
    if (p->net_owner != _my_id) _set_owner_local(*p, _my_id, nullptr, glm::vec3(0.0f));
    if (js::boolean(opts, "take_down") && p->hung_on.get()) {
        p->interact("use");
        return;
    }
    // The pick-up is tried whatever the options say; "to_hands" is only passed along, and "lmb"
    // counts only if the pick-up succeeded.
    if (pl->try_pick_up(p, js::boolean(opts, "to_hands")) && js::boolean(opts, "lmb") && player)
        player->start_hold();
}

void Session::_claim_refused(const std::string& nid, const std::string& who) {
    _claims.erase(nid);
    if (who.empty()) return;
    char buf[160];
    // The buffer bounds the text, so a long nick is cut short.
    std::snprintf(buf, sizeof buf, MSG_BUSY, who.c_str());
    if (_scene)
        _scene->toast(buf, "bad");
    else
        _game.toast(buf, "bad");
}

void Session::_props_begin_play() {
    // Every peer built the same world: nothing of it moved yet, and the host owns it all.
    for (auto& [nid, ref] : _props) {
        PropLike* like = ref.get();
        if (!like) continue;
        if (Prop* p = as_prop(like); p && !p->removed) {
            p->net_follow().last = p->env().physics.transform(p->body());
            // Marked as already settled, so the untouched world does not send a rest fix for each
            // prop at the start.
            p->net_follow().final = true;
        }
        if (!_is_host) _set_owner_local(*like, 1, nullptr, glm::vec3(0.0f));
    }
}

void Session::_props_departure(int peer) {
    for (auto& [nid, ref] : _props) {
        PropLike* like = ref.get();
        if (!like || like->prop_removed() || like->net_owner != peer) continue;
        if (Prop* p = as_prop(like)) {
            p->net_follow().held_flag = false;
            // Nobody holds what the leaver carried: kept, the mark hung it in the air for
            // good (no gravity), on the host and, through its states, everywhere.
            if (p->held) p->set_held(false);
        }
        // The clean-up above runs on each peer, but _give_owner() acts only on the host, whose
        // rpc_owner then moves the prop for the others. It comes last, so the handover starts from
        // a prop no longer held.
        _give_owner(*like, 1);
    }
}

// Order counts here: new spawns go out before any motion or state that names them, since receivers
// skip ids they do not know.
void Session::_step_props(double dt) {
    _flush_prop_queue();
    if (!mp()) return;
    ++_mp_steps;
    if (_mp_steps % 3 == 0) {
        json list = json::array();
        for (auto& [nid, ref] : _props) {
            Prop* p = as_prop(ref.get());
            if (!p || p->removed || p->net_owner != _my_id || p->net_follow().puppet) continue;
            PropNetFollow& f = p->net_follow();
            const phys::Transform xf = p->env().physics.transform(p->body());
            // A held prop is sent even when it hangs still. Its rest time therefore stays at zero,
            // and it is neither fixed nor handed back while carried.
            if (has_moved(xf, f.last) || p->held) {
                f.still = 0.0;
                f.final = false;
                const glm::vec3 v = p->frozen() ? glm::vec3(0.0f) : p->velocity();
                list.push_back(
                    {nid, mp::enc_pos(xf.position), mp::enc_quat(xf.rotation), mp::enc_vel(v)});
                // Updated only when an entry is sent, so slow creep adds up: at 0.7 mm per motion
                // step the third step reaches 2.1 mm and is sent.
                f.last = xf;
                continue;
            }
            f.still += REST_STEP;
            // Sent once for each time the prop comes to rest; movement or a new handover clears
            // the mark.
            if (!f.final && f.still > REST_FIX) {
                f.final = true;
                _send("rpc_pfix", json::array({nid, mp::enc_xf(xf)}));
            }
            // Only clients hand back, as the host is where the props go. A hung prop stays with
            // its owner. Ownership does not change here but when the host's rpc_owner arrives, so
            // the request may repeat, at most once per RETURN_GAP.
            if (!_is_host && !p->held && f.still > HAND_BACK && !p->hung_on.get() &&
                _now - f.ret_t > RETURN_GAP) {
                f.ret_t = _now;
                _send("rpc_return", json::array({nid, mp::enc_xf(xf)}));
            }
        }
        if (!list.empty()) _send("rpc_ps", json::array({list}));
    }
    _pst_acc += dt;
    if (_pst_acc >= STATE_GAP) {
        _pst_acc = 0.0;
        for (auto& [nid, ref] : _props) {
            Prop* p = as_prop(ref.get());
            if (!p || p->removed || p->net_owner != _my_id || p->net_follow().puppet) continue;
            // The state goes out only when its signature differs from the last one sent. After a
            // handover the stored signature is 0, which state_sig() never returns, so the new
            // owner sends its state in any case.
            const int flags = PropFlags::of(p->state_record(), p->held);
            const uint64_t sig = state_sig(p->state, flags, p->hp);
            if (sig == p->net_follow().sig) continue;
            p->net_follow().sig = sig;
            _send("rpc_pst", json::array({nid, p->state, flags, p->hp}));
        }
    }
}

bool Session::_rpc_ps(int sender, const json& a) {
    const json& list = a.is_array() && !a.empty() ? a[0] : json();
    if (!list.is_array() || list.size() > mp::MAX_MOTION) return false;
    // The clock is read once, at the first accepted entry, so all props of one message share the
    // same time stamp.
    double now = -1.0;
    for (const json& e : list) {
        // An entry that fails its reader is skipped alone.
        if (!e.is_array() || e.size() != 4 || !e[0].is_string()) continue;
        phys::Transform xf;
        glm::vec3 vel(0.0f);
        // The extra size test is needed because read_quat() accepts longer arrays, as it also
        // reads the rotation out of a seven-number transform.
        if (!mp::read_pos(e[1], xf.position) || !mp::read_quat(e[2], xf.rotation) ||
            !e[2].is_array() || e[2].size() != 4 || !mp::read_vel(e[3], vel))
            continue;
        Prop* p = _live_prop(e[0].get<std::string>());
        // Motion from a former owner can arrive after a handover and must not move the target any
        // more.
        if (!p || p->net_owner != sender) continue;
        if (now < 0.0) now = p->env().wall_now();
        PropNetFollow& f = p->net_follow();
        f.tgt = xf;
        f.vel = vel;
        f.t = now;
    }
    return true;
}

bool Session::_rpc_pst(int sender, const json& a) {
    mp::ArgCheck c;
    std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
    const json& state = c.record(c.at(a, 1));
    int flags = int(c.integer(c.at(a, 2), 0, PropFlags::ALL));
    double hp = c.real(c.at(a, 3), -1e6, 1e6);
    if (!c.ok) return false;
    Prop* p = _live_prop(nid);
    if (!p || (sender != p->net_owner && sender != 1)) return true;
    // Only the host keeps this mark, because _decide_claim() uses it to tell whether another peer
    // is holding the prop.
    if (_is_host && sender == p->net_owner)
        p->net_follow().held_flag = (flags & PropFlags::HELD) != 0;
    _apply_prop_state(*p, state, flags, hp);
    return true;
}

// Brings a prop to the state its owner sent. It starts from the local record and changes only what
// the message carries, so every other field keeps its value.
void Session::_apply_prop_state(Prop& p, const json& state, int flags, double hp) {
    const bool held = (flags & PropFlags::HELD) != 0;
    if (held != p.held) p.set_held(held);
    PropState rec = p.state_record();
    rec.state = state;
    rec.hp = hp;
    {
        ReplayScope replay(*this);
        rec.cracked = (flags & PropFlags::CRACKED) != 0;
        // The wire says only that the prop burns, not for how long. A running local time is kept,
        // so 3.2 stays 3.2, while a prop not yet burning starts at 0.01, just enough to count as
        // burning. A charred prop without the burning flag keeps the time it has.
        if (flags & PropFlags::BURNING)
            rec.burning = p.burning > 0.0 ? p.burning : 0.01;
        else if (!(flags & PropFlags::CHARRED))
            rec.burning = 0.0;
        rec.charred = (flags & PropFlags::CHARRED) != 0;
        // Each peer counts a char once: the owner by its own burning, the others here.
        if (rec.charred && !p.charred) _game.stats.add("burned");
        // A break that takes the prop away comes by its own message.
        rec.broken = (flags & PropFlags::BROKEN) != 0 && p.def().keep_broken;
    }
    p.apply_state(rec);
}

void Session::bcast_break(PropLike* prop, const glm::vec3& dir, const std::string& kind) {
    if (!mp() || _from_net || !prop || prop->nid.empty()) return;
    // A zero vector means "no direction" and goes as null, which _rpc_pbrk() turns back into an
    // empty optional.
    const json d = dir == glm::vec3(0.0f) ? json() : json::array({dir.x, dir.y, dir.z});
    _send("rpc_pbrk", json::array({prop->nid, d, kind}));
    // A prop that does not stay as a broken one will be unregistered, and this mark keeps
    // unregister_prop() from sending rpc_remove on top of the break. It has to be set before the
    // prop goes.
    if (auto* p = as_prop(prop); p && !p->def().keep_broken) _told_gone.insert(prop->nid);
}

bool Session::_rpc_pbrk(int sender, const json& a) {
    mp::ArgCheck c;
    std::string nid = c.text(c.at(a, 0), mp::MAX_NID);
    const json& d = c.at(a, 1);
    std::string kind = c.opt_text(c.at(a, 2), 16);
    std::optional<glm::vec3> dir;
    if (!d.is_null()) dir = c.vec3(d, 1e4);
    if (!c.ok) return false;
    Prop* p = _live_prop(nid);
    if (!p || (sender != 1 && sender != p->net_owner)) return true;
    // do_break() may come back to bcast_break(), which stays silent while the change counts as one
    // from the network.
    FromNetScope from(*this);
    ReplayScope replay(*this);
    p->do_break(dir, kind);
    return true;
}

void Session::bcast_carpet(const std::string& nid, const glm::vec3& pos, double yaw, bool charred) {
    if (!mp() || _from_net) return;
    _send("rpc_carpet", json::array({nid, mp::enc_pos(pos), yaw, charred}));
    // The carpet prop turns into the laid cloth, and receivers remove it on this message, so its
    // own removal needs no second one. The id may be empty when no networked prop was involved.
    if (!nid.empty()) _told_gone.insert(nid);
}

void Session::bcast_carpet_roll() {
    if (!mp() || _from_net) return;
    _send("rpc_carpet_roll", json::array());
}

bool Session::_rpc_carpet(int sender, const json& a) {
    mp::ArgCheck c;
    std::string nid = c.opt_text(c.at(a, 0), mp::MAX_NID);
    glm::vec3 pos(0.0f);
    double yaw = c.real(c.at(a, 2), -1e3, 1e3);
    bool charred = c.boolean(c.at(a, 3));
    if (!c.ok || !mp::read_pos(c.at(a, 1), pos)) return false;
    FromNetScope from(*this);
    ReplayScope replay(*this);
    // The prop goes before the cloth is laid, so the two do not lie there together. An id that
    // names no living prop is no error: the carpet is laid all the same.
    if (Prop* p = _live_prop(nid); p && (sender == 1 || sender == p->net_owner)) p->remove();
    PropEnv* env = _scene ? _scene->prop_env() : nullptr;
    if (env && env->carpets) env->carpets->lay_carpet(pos, float(yaw), charred);
    return true;
}

}  // namespace game
