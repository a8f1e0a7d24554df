// The customer and the yard, simulated on the host and shown on the clients: the customer's
// state and events, the residents' and the dog's records, the town's events with their
// player ids turned to the receiver's view, and the clients' actions on residents.
//
// The town's rows are the heaviest stream of the game: each field goes quantised (positions
// in millimetres, angles in 16 bits, speeds in mm/s), and a row carries only the fields that
// changed by more than a peer can see. Every tenth message carries every field of every row,
// so a lost message is mended within a second.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/core/game.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"
#include "game/npc/customer.h"
#include "game/npc/ragdoll.h"
#include "game/npc/town_sim.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;
namespace js = engine::js;

namespace {

constexpr double WORLD = 1e4;
constexpr double CUSTOMER_EVERY = 0.1, TOWN_EVERY = 0.1;
constexpr double HIDDEN_REPEAT = 1.0;  // s the hidden customer is sent again
constexpr int TOWN_FULL_EVERY = 10;    // messages between two carrying every field
// What a town input may claim: the heaviest prop a resident is hit with, the fastest throw.
constexpr double MAX_INPUT_MASS = 60.0, MAX_INPUT_SPEED = 20.0, MAX_KICK = 700.0;

// Quantisation.
constexpr double MM = 1000.0;
constexpr double ANGLE = 32767.0 / engine::pi<double>;
long long mm(double v) {
    return std::llround(std::clamp(v, -WORLD, WORLD) * MM);
}
long long angle16(double a) {
    if (!std::isfinite(a)) return 0;
    a = std::remainder(a, 2.0 * engine::pi<double>);
    return std::llround(std::clamp(a * ANGLE, -32767.0, 32767.0));
}

// Fields of a town row, in their order on the wire: numbers x, y, z, yaw, speed, alive,
// removed, spin, then texts mode, anim, one, carrier, work.
constexpr int F_X = 0, F_Y = 1, F_Z = 2, F_YAW = 3, F_SPEED = 4, F_ALIVE = 5, F_REMOVED = 6,
              F_SPIN = 7, NUMS = 8;
constexpr int T_MODE = 0, T_ANIM = 1, T_ONE = 2, T_CARRIER = 3, T_WORK = 4, TEXTS = 5;
// What a peer can see: 3 mm, a fifth of a degree, 2 cm/s, 0.02 rad/s.
constexpr long long SEEN[NUMS] = {3, 3, 3, 36, 20, 1, 1, 20};

struct Row {
    long long num[NUMS] = {};
    std::string text[TEXTS];
};

Row row_of(const ResidentRecord& r) {
    Row w;
    w.num[F_X] = mm(r.x);
    w.num[F_Y] = mm(r.y);
    w.num[F_Z] = mm(r.z);
    w.num[F_YAW] = angle16(r.yaw);
    w.num[F_SPEED] = mm(r.speed);
    w.num[F_ALIVE] = r.alive;
    w.num[F_REMOVED] = r.removed;
    w.num[F_SPIN] = mm(r.spin);
    w.text[T_MODE] = r.mode;
    w.text[T_ANIM] = r.anim;
    w.text[T_ONE] = r.one.value_or("");
    // The host's own player is "p1" to everybody else.
    w.text[T_CARRIER] = !r.carrier ? "" : *r.carrier == "me" ? "p1" : *r.carrier;
    w.text[T_WORK] = r.task ? r.task->work : "";
    return w;
}

Row row_of(const DogRecord& d) {
    Row w;
    w.num[F_X] = mm(d.x);
    w.num[F_Y] = mm(d.y);
    w.num[F_Z] = mm(d.z);
    w.num[F_YAW] = angle16(d.yaw);
    w.num[F_SPEED] = mm(d.speed);
    w.num[F_ALIVE] = 1;
    w.text[T_MODE] = d.mode;
    w.text[T_ANIM] = d.anim;
    return w;
}

// "p<own>" is this peer's own player, "me" on the host is the host's: both at once, so that
// neither rewrite feeds the other.
std::string player_id(int peer) {
    std::string id = "p";
    id += std::to_string(peer);
    return id;
}

std::string rewrite_to(const std::string& to, int own) {
    if (to == "me") return "p1";
    if (to == player_id(own)) return "me";
    return to;
}

}  // namespace

void Session::_add_town_calls() {
    const Mode host_stream{Mode::From::host, Mode::Delivery::unreliable, Mode::To::all};
    const Mode host_all{Mode::From::host, Mode::Delivery::reliable, Mode::To::all};
    _calls->add("rpc_cust", host_stream, [this](int, const json& a) {
        // [visible, [x, y, z] mm, yaw (16 bits), clip, state, [angry, happy, confused] in
        // thousandths, speed in thousandths]
        mp::ArgCheck c;
        bool shown = c.boolean(c.at(a, 0));
        const json& p = c.at(a, 1);
        double yaw = double(c.integer(c.at(a, 2), -32767, 32767)) / ANGLE;
        std::string clip = c.text(c.at(a, 3), 32), st = c.text(c.at(a, 4), 32);
        const json& emo = c.at(a, 5);
        double speed = double(c.integer(c.at(a, 6), 0, 10000)) / MM;
        glm::vec3 pos(0.0f);
        if (!p.is_array() || p.size() != 3 || !emo.is_array() || emo.size() != 3) return false;
        for (int i = 0; i < 3; ++i)
            pos[i] = float(double(c.integer(p[size_t(i)], -WORLD * MM, WORLD * MM)) / MM);
        json e = json::object();
        const char* keys[] = {"angry", "happy", "confused"};
        for (int i = 0; i < 3; ++i)
            e[keys[i]] = double(c.integer(emo[size_t(i)], 0, (long long)MM)) / MM;
        if (!c.ok) return false;
        if (_is_host) return true;
        if (auto* cust = _game.get<Customer>(Slot::customer))
            cust->net_apply(json::array({shown, {pos.x, pos.y, pos.z}, yaw, clip, st, e, speed}));
        return true;
    });
    _calls->add("rpc_cust_ev", host_all, [this](int, const json& a) { return _rpc_cust_ev(a); });
    _calls->add("rpc_town", host_stream, [this](int, const json& a) { return _rpc_town(a); });
    _calls->add("rpc_town_ev", host_all, [this](int, const json& a) { return _rpc_town_ev(a); });
    _calls->add("rpc_town_in", {Mode::From::any, Mode::Delivery::reliable, Mode::To::host},
                [this](int s, const json& a) {
                    mp::ArgCheck c;
                    const json& m = c.record(c.at(a, 0));
                    if (!c.ok || m.size() > 16) return false;
                    if (!_is_host) return true;
                    auto* town = _game.get<TownSim>(Slot::town);
                    if (!town) return true;
                    TownInput in = TownInput::from_json(m);
                    if (in.k.size() > 16 || in.kind.size() > 32 || in.item.size() > 64)
                        return false;
                    // A peer's word on its prop is held to what the game can throw.
                    if (in.mass) in.mass = std::clamp(*in.mass, 0.0, MAX_INPUT_MASS);
                    in.speed = std::clamp(in.speed, 0.0, MAX_INPUT_SPEED);
                    if (double l = glm::length(in.v); l > MAX_INPUT_SPEED)
                        in.v *= MAX_INPUT_SPEED / l;
                    in.power = std::clamp(in.power, 0.0, MAX_KICK);
                    in.dy = std::clamp(in.dy, -1.0, 1.0);
                    if (in.p && glm::length(*in.p) > WORLD) in.p.reset();
                    town->core().input(player_id(s), in);
                    town->drain();
                    return true;
                });
}

void Session::_step_town(double dt) {
    if (!_is_host) return;
    _cust_acc += dt;
    if (_cust_acc >= CUSTOMER_EVERY - 1e-9) {
        _cust_acc = 0.0;
        _send_customer();
    }
    _town_acc += dt;
    if (_town_acc >= TOWN_EVERY - 1e-9) {
        _town_acc = 0.0;
        _send_town();
    }
    if (!_town_queue.empty()) {
        _send("rpc_town_ev", json::array({json(std::move(_town_queue))}));
        _town_queue.clear();
    }
}

void Session::_send_customer() {
    auto* cust = _game.get<Customer>(Slot::customer);
    if (!cust) return;
    const bool hidden = !cust->is_visible();
    if (hidden && _cust_hidden_sent) {
        // Sent unreliably: the hidden state goes again for a while, so that a lost one does
        // not leave him standing on a client for good.
        if (_cust_repeat <= 0.0) return;
        _cust_repeat -= CUSTOMER_EVERY;
    } else if (hidden) {
        _cust_repeat = HIDDEN_REPEAT;
    }
    _cust_hidden_sent = hidden;
    const json s = cust->net_state();
    const json& p = s[1];
    const json& e = s[5];
    auto q = [](const json& v) { return std::llround(js::as_num(v, 0.0) * MM); };
    _send("rpc_cust",
          json::array(
              {s[0],
               {mm(js::as_num(p[0], 0.0)), mm(js::as_num(p[1], 0.0)), mm(js::as_num(p[2], 0.0))},
               angle16(js::as_num(s[2], 0.0)),
               s[3],
               s[4],
               {q(js::get(e, "angry")), q(js::get(e, "happy")), q(js::get(e, "confused"))},
               std::clamp<long long>(q(s[6]), 0, 10000)}));
}

void Session::cust_event(const std::string& kind, const json& args) {
    if (!mp() || !_is_host) return;
    _send("rpc_cust_ev", json::array({kind, args.is_array() ? args : json::array()}));
}

bool Session::_rpc_cust_ev(const json& a) {
    mp::ArgCheck c;
    std::string kind = c.text(c.at(a, 0), 16);
    const json& args = c.at(a, 1);
    if (!c.ok || !args.is_array()) return false;
    if (kind == "knock") {
        glm::vec3 dir = c.vec3(c.at(args, 0), 10.0), point = c.vec3(c.at(args, 1), WORLD);
        double impulse = c.real(c.at(args, 2), 0.0, 1e4);
        if (!c.ok) return false;
        if (auto* cust = _game.get<Customer>(Slot::customer); cust && !_is_host)
            cust->knock_down(dir, point, impulse);
    } else if (kind == "getup") {
        auto* cust = _game.get<Customer>(Slot::customer);
        if (cust && !_is_host && cust->ragdoll() && cust->ragdoll()->active()) cust->get_up();
    } else if (kind == "bubble") {
        std::string text = c.text(c.at(args, 0), 1024);
        double secs = c.real(c.at(args, 1), 0.0, 60.0);
        if (!c.ok) return false;
        if (auto* cust = _game.get<Customer>(Slot::customer); cust && !_is_host)
            cust->net_bubble(text, secs);
    } else {
        return false;
    }
    return true;
}

void Session::_send_town() {
    auto* town = _game.get<TownSim>(Slot::town);
    if (!town) return;
    const TownCore& core = town->core();
    std::vector<Row> rows;
    for (const ResidentRecord& r : core.npcs()) rows.push_back(row_of(r));
    rows.push_back(row_of(core.dog()));
    const bool full = _town_msgs++ % TOWN_FULL_EVERY == 0 || _town_sent.size() != rows.size();
    if (_town_sent.size() != rows.size()) {
        _town_sent.assign(rows.size(), std::vector<long long>(NUMS, 0));
        _town_texts_sent.assign(rows.size() * TEXTS, std::string());
    }
    // A row: [index, mask, the numbers of the mask's first eight bits, its texts]; bit i
    // below NUMS is number i, bit NUMS + j is text j.
    json out = json::array();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& w = rows[i];
        json row = json::array({int(i), 0});
        int mask = 0;
        for (int f = 0; f < NUMS; ++f)
            if (full || std::llabs(w.num[f] - _town_sent[i][size_t(f)]) >= SEEN[f]) {
                mask |= 1 << f;
                row.push_back(w.num[f]);
                _town_sent[i][size_t(f)] = w.num[f];
            }
        for (int t = 0; t < TEXTS; ++t) {
            std::string& was = _town_texts_sent[i * TEXTS + size_t(t)];
            if (full || w.text[t] != was) {
                mask |= 1 << (NUMS + t);
                row.push_back(w.text[t]);
                was = w.text[t];
            }
        }
        if (!mask) continue;
        row[1] = mask;
        out.push_back(std::move(row));
    }
    if (!out.empty()) _send("rpc_town", json::array({std::move(out)}));
}

bool Session::_rpc_town(const json& a) {
    const json& rows = a.size() == 1 ? a[0] : json();
    if (!rows.is_array() || rows.size() > 64) return false;
    struct In {
        size_t i;
        int mask;
        long long num[NUMS];
        std::string text[TEXTS];
    };
    std::vector<In> ins;
    for (const json& row : rows) {
        if (!row.is_array() || row.size() < 2) return false;
        mp::ArgCheck c;
        In in{};
        in.i = size_t(c.integer(row[0], 0, 63));
        in.mask = int(c.integer(row[1], 0, (1 << (NUMS + TEXTS)) - 1));
        size_t k = 2;
        for (int f = 0; f < NUMS; ++f)
            if (in.mask & (1 << f)) in.num[f] = c.integer(c.at(row, k++), -WORLD * MM, WORLD * MM);
        for (int t = 0; t < TEXTS; ++t)
            if (in.mask & (1 << (NUMS + t))) in.text[t] = c.text(c.at(row, k++), 32);
        if (!c.ok || k != row.size()) return false;
        ins.push_back(std::move(in));
    }
    if (_is_host) return true;
    auto* town = _game.get<TownSim>(Slot::town);
    if (!town) return true;
    TownCore& core = town->core();
    const size_t n = core.npcs().size() + 1;
    auto has = [](const In& in, int bit) { return (in.mask & (1 << bit)) != 0; };
    auto num = [](long long v) { return double(v) / MM; };
    for (const In& in : ins) {
        if (in.i >= n) continue;  // rows beyond our records are dropped
        if (in.i < core.npcs().size()) {
            ResidentRecord& r = core.npcs()[in.i];
            if (has(in, F_X)) r.x = num(in.num[F_X]);
            if (has(in, F_Y)) r.y = num(in.num[F_Y]);
            if (has(in, F_Z)) r.z = num(in.num[F_Z]);
            if (has(in, F_YAW)) r.yaw = double(in.num[F_YAW]) / ANGLE;
            if (has(in, F_SPEED)) r.speed = num(in.num[F_SPEED]);
            if (has(in, F_ALIVE)) r.alive = in.num[F_ALIVE] != 0;
            if (has(in, F_REMOVED)) r.removed = in.num[F_REMOVED] != 0;
            if (has(in, F_SPIN)) r.spin = num(in.num[F_SPIN]);
            if (has(in, NUMS + T_MODE)) r.mode = in.text[T_MODE];
            if (has(in, NUMS + T_ANIM)) r.anim = in.text[T_ANIM];
            if (has(in, NUMS + T_ONE))
                r.one = in.text[T_ONE].empty() ? std::nullopt
                                               : std::optional<std::string>(in.text[T_ONE]);
            if (has(in, NUMS + T_CARRIER))
                r.carrier = in.text[T_CARRIER].empty()
                                ? std::nullopt
                                : std::optional<std::string>(in.text[T_CARRIER]);
            if (has(in, NUMS + T_WORK)) {
                if (in.text[T_WORK].empty()) {
                    r.task.reset();
                } else {
                    ResidentTask t;
                    t.work = in.text[T_WORK];
                    r.task = std::move(t);
                }
            }
        } else {
            DogRecord& d = core.dog();
            if (has(in, F_X)) d.x = num(in.num[F_X]);
            if (has(in, F_Y)) d.y = num(in.num[F_Y]);
            if (has(in, F_Z)) d.z = num(in.num[F_Z]);
            if (has(in, F_YAW)) d.yaw = double(in.num[F_YAW]) / ANGLE;
            if (has(in, F_SPEED)) d.speed = num(in.num[F_SPEED]);
            if (has(in, NUMS + T_MODE)) d.mode = in.text[T_MODE];
            if (has(in, NUMS + T_ANIM)) d.anim = in.text[T_ANIM];
        }
    }
    return true;
}

void Session::town_event(const json& ev) {
    if (!mp() || !_is_host || !ev.is_object()) return;
    _town_queue.push_back(ev);
}

bool Session::_rpc_town_ev(const json& a) {
    const json& list = a.size() == 1 ? a[0] : json();
    if (!list.is_array() || list.size() > 256) return false;
    for (const json& ev : list)
        if (!ev.is_object()) return false;
    if (_is_host) return true;
    auto* town = _game.get<TownSim>(Slot::town);
    if (!town) return true;
    for (json ev : list) {
        if (const json& to = js::get(ev, "to"); to.is_string())
            ev["to"] = rewrite_to(to.get<std::string>(), _my_id);
        town->apply_event(ev);
    }
    return true;
}

void Session::note_avatar_pose(int peer, const glm::vec3& pos, double yaw, bool alive) {
    if (peer <= 1 || !engine::is_finite(pos) || !std::isfinite(yaw)) return;
    _avatar_poses[peer] = {pos, yaw, alive};
}

void Session::town_players(engine::Object* sim) {
    auto* town = dynamic_cast<TownSim*>(sim);
    if (!town || !mp() || !_is_host) return;
    for (auto it = _avatar_poses.begin(); it != _avatar_poses.end();) {
        if (!_players.count(it->first)) {
            it = _avatar_poses.erase(it);
            continue;
        }
        const AvatarPose& a = it->second;
        town->core().set_player(player_id(it->first), glm::dvec3(a.pos), a.yaw, a.alive);
        ++it;
    }
}

void Session::town_input(const json& m) {
    if (!client() || !mp() || !m.is_object()) return;
    _send("rpc_town_in", json::array({m}));
}

}  // namespace game
