// Players in a network game: the other players' avatars and their states, the one-shot
// animations, blows between players, emotes with the partner search, the backpacks and the
// shared bag that the host arbitrates, the personal statistics and the players' report.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "game/core/game.h"
#include "game/core/item_defs.h"
#include "game/core/sinks.h"
#include "game/mp/player_wire.h"
#include "game/mp/remote_player.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"
#include "game/player/emotes.h"
#include "game/player/hobo_body.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/ui/hud.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;
namespace js = engine::js;

namespace {

constexpr double MAX_HIT = 8.75;       // a kick of 700, the strongest blow
constexpr float PARTNER_REACH = 2.0f;  // m, horizontal
// The actor and the partner as this peer last heard of them may lag what the actor saw by
// a packet or two of walking.
constexpr float PARTNER_SLACK = 0.5f;
constexpr double KEEPALIVE = 1.0;  // s: an unchanged state still goes out this often
constexpr int BAG_HISTORY = 32;    // bags the host remembers, to diff a late change against
// _check_stats refuses a whole record in which one counter lies above this.
constexpr long long STAT_MAX = 99999;

// The format must hold exactly one %s. A result longer than the buffer is cut to 511 bytes, not
// written past its end.
std::string fmt(const char* f, const std::string& a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a.c_str());
    return buf;
}

// Lower case of the Russian and Latin letters of UTF-8 text (the emote labels).
std::string lower(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = uint8_t(s[i]);
        if (c >= 'A' && c <= 'Z') {
            out += char(c + 32);
        } else if (c == 0xD0 && i + 1 < s.size()) {
            // Cyrillic capitals are two bytes led by D0, so the second byte is read here and
            // skipped at once; otherwise the next round would take it for a character of its own.
            // Case changes can move the lead byte: А is D0 90 and becomes D0 B0, but Р is D0 A0
            // and becomes D1 80.
            const auto d = uint8_t(s[i + 1]);
            ++i;
            if (d >= 0x90 && d <= 0x9F) {  // А..П -> а..п
                out += char(0xD0);
                out += char(d + 0x20);
            } else if (d >= 0xA0 && d <= 0xAF) {  // Р..Я -> р..я
                out += char(0xD1);
                out += char(d - 0x20);
            } else if (d == 0x81) {  // Ё
                out += char(0xD1);
                out += char(0x91);
            } else {
                out += char(0xD0);
                out += char(d);
            }
        } else {
            out += char(c);
        }
    }
    return out;
}

// Drops the height, so that distances and directions between players are horizontal and a step or
// slope between them does not count.
glm::vec3 flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

// The four records as the wire carries them (null for an empty slot).
json records_of(const Inventory& inv) {
    json out = json::array();
    // A record with an empty def_id counts as an empty slot, the same rule _write_bag keeps when
    // it fills the pockets.
    for (const auto& r : inv.slots) out.push_back(r && !r->def_id.empty() ? r->to_json() : json());
    return out;
}

// Gives exactly four ids whatever the length of the list: a missing, null or non-object entry
// becomes "".
std::vector<std::string> ids_of(const json& records) {
    std::vector<std::string> ids;
    for (size_t i = 0; i < 4; ++i) {
        const json& r = i < records.size() ? records[i] : json();
        ids.push_back(r.is_object() ? js::str(r, "defId") : "");
    }
    return ids;
}

std::string def_of(const json& r) {
    return r.is_object() ? js::str(r, "defId") : "";
}

}  // namespace

// Registers the handlers of the player messages. They return false for arguments of the wrong form
// and true for a well-formed message, even one that changes nothing here, such as an animation for
// a peer without an avatar.
void Session::_add_player_calls() {
    const Mode unreliable{Mode::From::any, Mode::Delivery::unreliable, Mode::To::all};
    _calls->add("rpc_pl", unreliable, [this](int s, const json& a) {
        const json& blob = a.is_array() && !a.empty() ? a[0] : json();
        if (!blob.is_binary()) return false;
        RemotePlayer* av = avatar(s);
        // Decoding starts from a copy of the avatar's last state, so what the wire does not carry
        // has a value to keep, and bad data leaves the avatar as it was.
        PlayerState st = av ? av->last : PlayerState{};
        if (!mp::unpack_player(blob.get_binary(), st)) return false;
        if (av) av->apply(st);
        // The pose is noted for a peer without an avatar too, so it does not depend on the scene
        // being there.
        note_avatar_pose(s, st.pos, st.yaw, !st.dead);
        return true;
    });
    _calls->add("rpc_anim", {}, [this](int s, const json& a) {
        mp::ArgCheck c;
        std::string name = c.text(c.at(a, 0), 24);
        if (!c.ok) return false;
        if (RemotePlayer* av = avatar(s)) av->trigger(name);
        return true;
    });
    _calls->add("rpc_hit_me", {Mode::From::any, Mode::Delivery::reliable, Mode::To::one},
                [this](int s, const json& a) {
                    mp::ArgCheck c;
                    double dmg = c.real(c.at(a, 0), 0.0, 1e5);
                    glm::vec3 dir = c.vec3(c.at(a, 1), 1e4);
                    std::string kind = c.opt_text(c.at(a, 2), 16, "punch");
                    if (!c.ok) return false;
                    // The range check above refuses absurd numbers; what passes is still cut to
                    // the strongest blow, so a claimed 20 lands as 8.75.
                    _hit_me(s, std::min(dmg, MAX_HIT), dir, kind);
                    return true;
                });
    _calls->add("rpc_emote", {}, [this](int s, const json& a) {
        mp::ArgCheck c;
        std::string id = c.text(c.at(a, 0), 32);
        // Partner 0 stands for an emote shown alone.
        int partner = int(c.integer(c.at(a, 1), 0, 1 << 20));
        if (!c.ok) return false;
        if (!Emotes::has(id)) return true;
        // The receiver checks the pair against the positions it knows itself. A partner too far
        // off costs the emote its second half only: the actor still plays it.
        if (partner != 0 && !_partner_near(s, partner)) {
            log_warn("mp", "emote '%s' of peer %d: partner %d is not near, shown alone", id.c_str(),
                     s, partner);
            partner = 0;
        }
        _play_emote(s, id, partner);
        return true;
    });
    _calls->add("rpc_inv", {}, [this](int s, const json& a) { return _rpc_inv(s, a); });
    _calls->add("rpc_bag", {Mode::From::host, Mode::Delivery::reliable, Mode::To::one},
                [this](int, const json& a) {
                    // The host's own _shared_bag is what this message is made from, so it does not
                    // take one in.
                    if (_is_host) return true;
                    json slots;
                    if (!_check_records(mp::ArgCheck().at(a, 0), slots)) return false;
                    mp::ArgCheck c;
                    const json& v = c.at(a, 1);
                    const int version = v.is_null() ? 0 : int(c.integer(v, 0, 1 << 30));
                    if (!c.ok) return false;
                    // The number is that of the bag in the pockets. One that comes before
                    // play begins here (the host's answer to the admission) is not written,
                    // so its number would make the empty pockets of the start read as the
                    // whole bag taken out; the bag after the join snapshot is written.
                    if (mp()) _bag_version = version;
                    _shared_bag = slots;
                    _write_bag(slots);
                    return true;
                });
}

// Null both for a peer with no entry and for one whose node has since been freed, because the map
// holds weak references. Callers have to test the result each time.
RemotePlayer* Session::avatar(int peer) const {
    auto it = _avatars.find(peer);
    return it == _avatars.end() ? nullptr : it->second.get();
}

// White for a peer that is not in the list. The colour number wraps over the eight colours, so 9
// gives the colour at index 1.
glm::vec4 Session::color_of(int peer) const {
    auto it = _players.find(peer);
    if (it == _players.end()) return glm::vec4(1.0f);
    return mp::hex(mp::COLORS[size_t(it->second.col) % 8]);
}

// Does nothing for this player, for a peer that already has an avatar or while the scene offers no
// parent node. It can therefore be called repeatedly, and _sync_avatars uses that to try again
// later. The node is made as a child of the scene's parent; the map keeps just a weak reference to
// it.
void Session::_make_avatar(int peer) {
    if (peer == _my_id || avatar(peer)) return;
    const AvatarWorld w = _scene ? _scene->avatar_world() : AvatarWorld{};
    if (!w.parent) return;
    auto* av = w.parent->make_child<RemotePlayer>(peer, *this, w);
    av->set_nick(nick_of(peer), color_of(peer));
    // With a shared bag the avatars show that bag and _rpc_inv leaves their packs alone, so a new
    // avatar has to be given the present contents here.
    if (js::boolean(_run, "bag", false)) av->set_pack(ids_of(_shared_bag));
    _avatars[peer] = engine::WeakRef<RemotePlayer>(av);
}

void Session::_free_avatars() {
    for (auto& [peer, ref] : _avatars)
        if (RemotePlayer* av = ref.get()) av->free_all();
    _avatars.clear();
    _avatar_poses.clear();
}

// Brings the avatars in line with the player list: drops those that no longer belong, makes the
// missing ones while a game runs, then refreshes nicks and colours.
void Session::_sync_avatars() {
    for (auto it = _avatars.begin(); it != _avatars.end();) {
        // An entry goes when its peer has left the list or when its node is gone. In the second
        // case the peer is still playing, and the loop below makes it a new avatar.
        if (!_players.count(it->first) || !it->second.get()) {
            if (RemotePlayer* av = it->second.get()) av->free_all();
            forget_avatar_pose(it->first);
            it = _avatars.erase(it);
        } else {
            ++it;
        }
    }
    bool made = false;
    if (mp())
        for (auto& [peer, p] : _players)
            if (peer != _my_id && !avatar(peer)) {
                _make_avatar(peer);
                if (avatar(peer)) {
                    made = true;
                    send_bag_to(peer);  // a player let into the running game
                }
            }
    for (auto& [peer, ref] : _avatars)
        if (RemotePlayer* av = ref.get()) av->set_nick(nick_of(peer), color_of(peer));
    // Sent once after the loop, however many avatars were made, so that the newcomers learn what
    // this player carries.
    if (made) _send_pack();
}

void Session::_players_begun() {
    for (auto& [peer, p] : _players)
        if (peer != _my_id) _make_avatar(peer);
    // The connection belongs to one inventory object. Remembering which one was hooked avoids a
    // second connection to the same object, which would send each change twice, yet still hooks a
    // new inventory when a later game brings one.
    if (auto* inv = _game.get<Inventory>(Slot::inventory); inv && _pack_hooked.get() != inv) {
        _pack_hooked = ObjRef(inv);
        inv->changed.connect(this, [this] { _send_pack(); });
    }
    // The game's events are hooked a single time, since a second round would send each pickup and
    // throw animation twice.
    if (!_events_hooked) {
        _events_hooked = true;
        for (const char* ev : {"prop:pickup", "item:pocket"})
            _game.on(this, ev, [this](const EventData&) { anim("pickup"); });
        for (const char* ev : {"prop:thrown", "item:thrown"})
            _game.on(this, ev, [this](const EventData&) { anim("throw"); });
    }
    _send_pack();
}

// Runs on each network step but looks at the player on every third. The time since the last send
// is counted before the early return, so the skipped steps count towards the keepalive too.
void Session::_step_players(double dt) {
    _pl_quiet += dt;
    if (_dedicated || _net_steps % 3 != 0) return;
    Player* p = _game.get<Player>(Slot::player);
    if (!p) return;
    const PlayerState s = p->state();
    // The comparison is with the state last sent, not with that of the previous step, so a slow
    // drift adds up until a peer would see it and then goes out.
    if (!mp::player_differs(s, _pl_sent) && _pl_quiet < KEEPALIVE) return;
    _pl_sent = s;
    _pl_quiet = 0.0;
    _send("rpc_pl", json::array({json::binary(mp::pack_player(s))}));
}

void Session::anim(const std::string& name) {
    if (mp()) _send("rpc_anim", json::array({name}));
}

// The blow is only reported to the peer that was struck; that peer applies it to its own player in
// _hit_me, under its own run settings.
void Session::hit_player(int peer, double damage, const glm::vec3& dir, const std::string& kind) {
    if (!mp() || peer == _my_id) return;
    _send("rpc_hit_me", json::array({damage, {dir.x, dir.y, dir.z}, kind}), peer);
}

void Session::_hit_me(int sender, double dmg, const glm::vec3& dir, const std::string& kind) {
    Player* p = _game.get<Player>(Slot::player);
    if (!p || p->dead) return;
    const std::string ff = js::str(_run, "ff", "full");
    // "off" drops the blow, "push" shoves without hurting, and any other value, like a missing
    // one, gives the full effect.
    if (ff == "off") return;
    const bool push = kind == "push";
    // The direction loses its height so that a blow does not throw the player up or down. One with
    // almost no horizontal part becomes zero: normalising it would put NaN into the velocity.
    glm::vec3 d = flat(dir);
    d = glm::length(d) > 1e-4f ? glm::normalize(d) : glm::vec3(0.0f);
    const glm::vec3 at = p->pos + glm::vec3(0.0f, 1.5f, 0.0f);
    if (ff == "push") {
        p->vel += d * (push ? 4.5f : 2.0f);
        p->shake(0.08f);
    } else {
        p->vel += d * (push ? 6.0f : 2.5f);
        p->shake(push ? 0.16f : 0.1f);
        // The least damage of a blow in full mode. A punch reported as 1.0 hurts for 3.0 and a
        // push for 4.0, while one capped at 8.75 passes unchanged.
        const double least = push ? 4.0 : 3.0;
        p->hurt(float(std::max(std::max(dmg, 0.0), least)),
                fmt("Тебя вырубил %s", nick_of(sender)));
    }
    if (_audio) _audio->play("punch", {{"pos", {at.x, at.y, at.z}}});
}

// Returns the nearest living avatar in reach and roughly in front, or 0. Avatars that have not yet
// received a state are passed over, as their position means nothing.
int Session::find_partner() const {
    Player* p = _game.get<Player>(Slot::player);
    if (!p) return 0;
    const glm::vec3 fwd(-std::sin(p->yaw), 0.0f, -std::cos(p->yaw));
    int best = 0;
    float best_d = 1e9f;
    for (auto& [peer, ref] : _avatars) {
        RemotePlayer* av = ref.get();
        if (!av || av->last.dead || !av->has_state) continue;
        const glm::vec3 off = flat(av->pos - p->pos);
        const float d = glm::length(off);
        if (d >= PARTNER_REACH) continue;
        // Closer than 0.8 m any direction will do; farther off the cosine to the view must exceed
        // 0.2, about 78 degrees to either side. At 1.5 m a player straight ahead (1.0) fits and
        // one directly beside (0.0) does not. Testing the distance first also keeps off / d from
        // dividing by zero for two players on the same spot.
        if (!(d < 0.8f || glm::dot(fwd, off / d) > 0.2f)) continue;
        if (d < best_d) {
            best_d = d;
            best = peer;
        }
    }
    return best;
}

// This player's own position comes from the game, another's is the target_pos of its avatar, not
// the pos that find_partner measures from. Empty when there is no player, no avatar or no state
// yet.
std::optional<glm::vec3> Session::_where(int peer) const {
    if (peer == _my_id) {
        if (Player* p = _game.get<Player>(Slot::player)) return p->pos;
        return std::nullopt;
    }
    RemotePlayer* av = avatar(peer);
    if (!av || !av->has_state) return std::nullopt;
    return av->target_pos;
}

bool Session::_partner_near(int actor, int partner) const {
    if (!_players.count(partner) || partner == actor) return false;
    auto a = _where(actor), b = _where(partner);
    // The limit is 2.0 + 0.5 = 2.5 m, so a pair the actor saw at 1.9 m still passes here at 2.3 m.
    // An unknown position on either side counts as not near.
    return a && b && glm::length(flat(*a - *b)) < PARTNER_REACH + PARTNER_SLACK;
}

void Session::emote(const std::string& id) {
    if (!Emotes::has(id)) {
        log_warn("mp", "emote: no emote '%.32s'", id.c_str());
        return;
    }
    if (!mp()) return;
    Player* p = _game.get<Player>(Slot::player);
    if (!p || p->dead) return;
    int partner = 0;
    // A paired emote with nobody in reach brings a hint but is not cancelled: it goes on with
    // partner 0 and is played alone.
    if (Emotes::PAIRED.count(id)) {
        partner = find_partner();
        if (!partner)
            _game.toast(fmt("Подойди к игроку поближе — %s вдвоём", lower(Emotes::label(id))));
    }
    // The same _play_emote runs here and, through rpc_emote, at the receivers, so the pair is
    // decided once by the actor and travels with the message.
    _play_emote(_my_id, id, partner);
    _send("rpc_emote", json::array({id, partner}));
}

void Session::_bubble(int peer, const std::string& text, double dur, const char* key) {
    auto* hud = _game.get<HUD>(Slot::hud);
    RemotePlayer* av = avatar(peer);
    if (!hud || !av) return;
    // The bubble may outlast the avatar, so its position function holds a weak reference and gives
    // no position once the avatar is freed. A raw pointer would dangle.
    engine::WeakRef<RemotePlayer> ref(av);
    // The key joins the kind and the peer, for example "chat_3", so that an emote and a line of
    // chat from the same peer do not share one.
    char k[32];
    std::snprintf(k, sizeof k, "%s_%d", key, peer);
    hud->bubble(
        text,
        [ref]() -> std::optional<glm::vec3> {
            if (RemotePlayer* a = ref.get()) return a->head_pos();
            return std::nullopt;
        },
        dur, k);
}

void Session::_body_emote(int peer, const std::string& id) {
    if (peer == _my_id) {
        if (Player* p = _game.get<Player>(Slot::player))
            if (HoboBody* body = p->body()) body->emote(id);
    } else if (RemotePlayer* av = avatar(peer)) {
        av->play_emote(id);
    }
}

// Plays the emote for actor `a` and, unless `b` is 0 or has left the game, for the partner. Icons
// appear over other players' heads, not over one's own; a local player who is half of the pair is
// also turned to face the other.
void Session::_play_emote(int a, const std::string& id, int b) {
    _body_emote(a, id);
    const std::string icon = Emotes::icon(id);
    if (a != _my_id) _bubble(a, icon, 2.2, "emo");
    if (b == 0 || !_players.count(b)) return;
    _body_emote(b, id);
    if (a != _my_id && b != _my_id) _bubble(b, icon, 2.2, "emo");
    if (a != _my_id && b != _my_id) return;
    Player* p = _game.get<Player>(Slot::player);
    const int other = a == _my_id ? b : a;
    auto there = _where(other);
    if (p && there) {
        const glm::vec3 off = flat(*there - p->pos);
        // The inverse of the forward vector (-sin yaw, -cos yaw) in find_partner: a partner
        // towards +x gives a yaw of -pi/2, which looks along +x. Under 5 cm the direction is
        // meaningless and the yaw stays.
        if (glm::length(off) > 0.05f) p->yaw = std::atan2(-off.x, -off.z);
    }
    if (b == _my_id) {
        auto ph = Emotes::PAIRED.find(id);
        const std::string phrase = ph == Emotes::PAIRED.end() ? "" : ph->second;
        _game.toast(nick_of(a) + " " + phrase + " " + icon, "good");
    }
}

void Session::_chat_bubble(int sender, const std::string& text) {
    if (sender != _my_id) _bubble(sender, text, 4.0, "chat");
}

// Rebuilds the list from nothing but "defId" and "state", so other keys do not travel on, and
// fills it up to four entries, which _arbitrate_bag relies on. After a false return `out` may be
// half filled and must not be used.
bool Session::_check_records(const json& list, json& out) const {
    if (!list.is_array() || list.size() > 4) return false;
    out = json::array();
    for (const json& r : list) {
        if (r.is_null()) {
            out.push_back(nullptr);
            continue;
        }
        if (!r.is_object()) return false;
        const json& id = js::get(r, "defId");
        const json& state = js::get(r, "state");
        // The type is tested before get_ref, which throws on a value that is not a string.
        if (!id.is_string() || id.get_ref<const std::string&>().empty() ||
            id.get_ref<const std::string&>().size() > 64 || !(state.is_null() || state.is_object()))
            return false;
        const AvatarWorld w = _scene ? _scene->avatar_world() : AvatarWorld{};
        // The id can be looked up only when the scene supplies the item definitions; without them
        // just the form of the record is checked.
        if (w.defs && !ItemDefs::find_def(*w.defs, id.get<std::string>())) {
            log_warn("mp", "a backpack record of no item '%.40s'",
                     id.get_ref<const std::string&>().c_str());
            return false;
        }
        out.push_back({{"defId", id}, {"state", state.is_object() ? state : json::object()}});
    }
    while (out.size() < 4) out.push_back(nullptr);
    return true;
}

void Session::_send_pack() {
    // _write_bag changes the inventory, and that signal leads back here. Without the _bag_writing
    // test a bag just received would be reported as this player's own change, and the host would
    // answer with yet another bag.
    if (!mp() || _bag_writing || _dedicated) return;
    auto* inv = _game.get<Inventory>(Slot::inventory);
    if (!inv) return;
    const json recs = records_of(*inv);
    json ids = json::array();
    for (const std::string& id : ids_of(recs)) ids.push_back(id);
    // The ids are what peers show on the back; the records and the bag's version let the host work
    // out what changed.
    _send("rpc_inv", json::array({ids, recs, _bag_version}));
    if (!_is_host) return;
    _pdata[1]["inv"] = recs;
    // The host's change is measured against the shared bag itself, without a round trip through
    // the history.
    if (js::boolean(_run, "bag", false)) _arbitrate_bag(recs, _shared_bag, false);
}

bool Session::_rpc_inv(int sender, const json& a) {
    mp::ArgCheck c;
    const json& ids = c.at(a, 0);
    json recs;
    // The ids and the records are checked for form before anything is stored, so a bad message
    // leaves both the avatar and the host's data as they were.
    if (!ids.is_array() || ids.size() > 4 || !_check_records(c.at(a, 1), recs)) return false;
    std::vector<std::string> shown;
    for (const json& id : ids) shown.push_back(c.text(id, 64));
    const json& v = c.at(a, 2);
    const int base = v.is_null() ? -1 : int(c.integer(v, 0, 1 << 30));
    if (!c.ok) return false;
    const bool bag = js::boolean(_run, "bag", false);
    if (RemotePlayer* av = avatar(sender); av && !bag) av->set_pack(shown);
    // From here on the work is the arbiter's; a client uses the message just to draw the sender's
    // pack.
    if (!_is_host) return true;
    if (_players.count(sender)) _pdata[sender]["inv"] = recs;
    if (!bag) return true;
    // The bag the sender last wrote: none yet is the empty bag of the start; one too old to
    // be remembered is taken as the bag of now.
    auto it = _bag_history.find(base);
    const json empty = json::array();
    _arbitrate_bag(recs,
                   base == 0                  ? empty
                   : it != _bag_history.end() ? it->second
                                              : _shared_bag,
                   true);
    return true;
}

// A three-way merge: the difference between `base`, the bag the sender started from, and `now`,
// its pockets, is applied to the present bag. With base [A, -, -, -], now all empty and a bag of
// [A, B, -, -], A leaves and the result is [-, B, -, -]. `now` must hold four entries.
void Session::_arbitrate_bag(const json& now, const json& base, bool from_peer) {
    json bag = _shared_bag.is_array() ? _shared_bag : json::array();
    while (bag.size() < 4) bag.push_back(nullptr);
    // `base` may be _shared_bag itself or an entry of _bag_history, both of which change further
    // down; the merge works on copies.
    json was = base.is_array() ? base : json::array();
    while (was.size() < 4) was.push_back(nullptr);
    // The sender's change: what left its slots, then what came in. Applied to the bag as it
    // is now, so what another player pocketed meanwhile stays.
    std::vector<json> added;
    for (size_t i = 0; i < 4; ++i) {
        const json& b = was[i];
        const json& n = now[i];
        // A slot the sender did not touch says nothing about the bag, so what others did there
        // stands.
        if (b == n) continue;
        if (!b.is_null() && !n.is_null() && def_of(b) == def_of(n)) {
            // The same item with a new state (a sip, paint used up).
            size_t at = def_of(bag[i]) == def_of(b) ? i : 4;
            // The item is looked for in its own slot first and then by its id in the others, since
            // it may lie elsewhere by now; 4 means not found.
            for (size_t k = 0; k < 4 && at == 4; ++k)
                if (def_of(bag[k]) == def_of(b)) at = k;
            if (at < 4)
                bag[at] = n;
            else
                added.push_back(n);
            // A changed state is settled here. Going on would take the item out and add it again.
            continue;
        }
        if (!b.is_null()) {
            size_t at = def_of(bag[i]) == def_of(b) ? i : 4;
            for (size_t k = 0; k < 4 && at == 4; ++k)
                if (def_of(bag[k]) == def_of(b)) at = k;
            // If another player has already taken the item, nothing is found and nothing else is
            // removed in its place.
            if (at < 4) bag[at] = nullptr;
        }
        if (!n.is_null()) added.push_back(n);
    }
    // Arrivals wait until all departures are done, so exchanging an item in a full bag finds the
    // slot it freed. Each goes to the slot where the sender has it if that is empty, otherwise to
    // the first empty one.
    for (const json& n : added) {
        size_t slot = 4;
        for (size_t i = 0; i < 4 && slot == 4; ++i)
            if (now[i] == n && bag[i].is_null()) slot = i;
        for (size_t i = 0; i < 4 && slot == 4; ++i)
            if (bag[i].is_null()) slot = i;
        if (slot < 4)
            bag[slot] = n;
        else
            log_warn("mp", "the shared bag is full: '%s' stays out", def_of(n).c_str());
    }
    _shared_bag = bag;
    // Each arbitration takes a new number, even if the bag came out the same, and at most
    // BAG_HISTORY bags are kept.
    _bag_history[++_bag_version] = bag;
    while (int(_bag_history.size()) > BAG_HISTORY) _bag_history.erase(_bag_history.begin());
    for (auto& [peer, d] : _pdata) d["inv"] = bag;
    // The host's own pockets need rewriting after a peer's change, or when the merge gave
    // something other than what they hold.
    if (from_peer || bag != now) _write_bag(bag);
    // Peer 1 is the host, which has just been served. The sender is not left out: its pockets have
    // to follow the decision, for instance when an item did not fit.
    for (auto& [peer, p] : _players)
        if (peer != 1) _send("rpc_bag", json::array({bag, _bag_version}), peer);
}

void Session::_write_bag(const json& slots) {
    for (auto& [peer, ref] : _avatars)
        if (RemotePlayer* av = ref.get()) av->set_pack(ids_of(slots));
    if (!mp() || _dedicated) return;
    auto* inv = _game.get<Inventory>(Slot::inventory);
    if (!inv) return;
    // The flag must be up before notify_changed below, which calls _send_pack. The former value is
    // put back rather than false, so a nested call does not lift the outer guard.
    const bool saved = std::exchange(_bag_writing, true);
    for (size_t i = 0; i < inv->slots.size(); ++i) {
        const json& r = i < slots.size() ? slots[i] : json();
        // New records are made on each write, so a pointer taken to a record before it no longer
        // refers to the one in the slot.
        inv->slots[i] =
            r.is_object() ? std::make_shared<ItemRecord>(ItemRecord::from_json(r)) : nullptr;
        if (inv->slots[i] && inv->slots[i]->def_id.empty()) inv->slots[i] = nullptr;
    }
    inv->notify_changed();
    _bag_writing = saved;
}

void Session::send_bag_to(int peer) {
    if (_is_host && _active && js::boolean(_run, "bag", false))
        _send("rpc_bag", json::array({_shared_bag, _bag_version}), peer);
}

json Session::_personal(int peer) const {
    json st = json::object();
    // A player's own counters are its game's; the others' come with their "st" records (a
    // client hears only its own, so its other rows stay at 0).
    if (peer == _my_id && !_dedicated) {
        for (const char* k : mp::PERSONAL) st[k] = _game.stats.get(k);
        return st;
    }
    auto it = _pdata.find(peer);
    const json& got = it == _pdata.end() ? json::object() : js::obj(it->second, "st");
    for (const char* k : mp::PERSONAL) st[k] = js::integer(got, k, 0);
    return st;
}

long long Session::team_stat(const std::string& key) const {
    // Only the host of a running game adds up the team; everyone else gets the base class's
    // answer.
    if (!(_is_host && mp())) return Net::team_stat(key);
    long long sum = _dedicated ? 0 : _game.stats.get(key);
    // The host is peer 1 and its counters are already in the sum, so it is skipped: 3 of its own
    // with peers at 4 and 5 make 12. A key outside mp::PERSONAL is missing from the peers' rows
    // and adds 0.
    for (auto& [peer, p] : _players)
        if (peer != 1) sum += js::integer(_personal(peer), key, 0);
    return sum;
}

json Session::players_report() const {
    json out = json::array();
    for (auto& [peer, p] : _players)  // a map: increasing peer number
        out.push_back(
            {{"nick", p.nick}, {"col", p.col}, {"st", _personal(peer)}, {"owner", peer == _owner}});
    return out;
}

// Takes the record whole or not at all. A missing counter becomes 0 and unknown keys are dropped;
// after a false return `clean` may be incomplete.
bool Session::_check_stats(const json& st, json& clean) {
    if (!st.is_object()) return false;
    clean = json::object();
    for (const char* k : mp::PERSONAL) {
        const json& v = js::get(st, k);
        if (v.is_null()) {
            clean[k] = 0;
            continue;
        }
        if (!v.is_number()) return false;
        const double d = v.get<double>();
        // Counters must be whole numbers from 0 to STAT_MAX: 12.0 passes, 12.5 does not.
        // Finiteness and range come before the cast below, which is undefined for values that do
        // not fit.
        if (!std::isfinite(d) || d != std::floor(d) || d < 0.0 || d > double(STAT_MAX))
            return false;
        clean[k] = (long long)d;
    }
    return true;
}

json Session::_ghost_pos(int peer) const {
    RemotePlayer* av = avatar(peer);
    // The origin stands in for a peer whose position is not known yet.
    if (!av || !av->has_state) return {0.0, 0.0, 0.0};
    return {av->target_pos.x, av->target_pos.y, av->target_pos.z};
}

json Session::_players_dump() const {
    json avatars = json::object();
    for (auto& [peer, ref] : _avatars) {
        RemotePlayer* av = ref.get();
        if (!av) continue;
        const HoboBody* body = av->hobo();
        const Emotes::Mod* em = body ? body->emote_mod() : nullptr;
        avatars[std::to_string(peer)] = {{"nick", av->nick},
                                         {"pos", {av->pos.x, av->pos.y, av->pos.z}},
                                         {"yaw", av->yaw},
                                         {"dead", av->last.dead},
                                         {"crouching", av->last.crouching},
                                         {"pack", av->pack()},
                                         {"has_state", av->has_state},
                                         {"emote", em ? em->id : ""}};
    }
    return {{"avatars", avatars}, {"bag", _shared_bag}, {"team", players_report()}};
}

}  // namespace game
