// The apartment's shared simulations and the day: the host's fire grid and the clients'
// ignitions and sprays, the paint batches and the host's paint log, spilled water, the
// elevator, the day's clock, the host's lines, sounds and doors, and the end of the day.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/core/game.h"
#include "game/core/paint_colors.h"
#include "game/core/sinks.h"
#include "game/game/game_manager.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"
#include "game/objects/elevator.h"
#include "game/systems/fire_system.h"
#include "game/systems/paint_system.h"
#include "game/systems/water_system.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;
namespace js = engine::js;

namespace {

constexpr double WORLD = 1e4;  // m: no coordinate of ours lies beyond
constexpr double STEP = 1.0 / 60.0;
constexpr double PAINT_EVERY = 0.2, CLOCK_EVERY = 1.0, FIRE_EVERY = 0.25;
constexpr double CLEARED_REPEAT = 1.0;  // s the cleared grid is sent again
constexpr int ELEVATOR_EVERY = 30;      // steps between two messages of an idle elevator
constexpr double CLOCK_SLACK = 0.5;     // s a client's clock may be off the host's
// The extinguisher's own cone (the player's tool); a peer's spray is held to it.
constexpr double EXT_RANGE = 4.5, EXT_POWER = 1.6;
// About 0.883. A larger cosine is a narrower cone, which is why the spray handler takes the larger
// of the two: a peer asking for cos 0.5, 60 degrees, gets 28.
const double EXT_COS = std::cos(28.0 * engine::pi<double> / 180.0);
constexpr double SPILL = 30.0;  // units of water a full bucket spills
constexpr double MM = 1000.0;   // quantisation of stroke points and normals

// A stroke on the wire: [x, y, z in mm, normal x, y, z in thousandths, colour, amount in
// thousandths].
json stroke_json(const glm::vec3& p, const glm::vec3& n, const std::string& color, double amount) {
    // A normal component of 0.7071 goes as 707 and comes back as 0.707. The amount is clamped
    // because read_stroke refuses what lies outside 0 to 1000.
    auto q = [](double v) { return (long long)std::llround(v * MM); };
    return json::array(
        {q(p.x), q(p.y), q(p.z), q(n.x), q(n.y), q(n.z), color, q(std::clamp(amount, 0.0, 1.0))});
}

struct Stroke {
    glm::vec3 p, n;
    std::string color;
    double amount;
};

// The reverse of stroke_json: 1234 becomes 1.234 m. One field out of range or an unknown colour
// refuses the stroke; out may then be partly filled and must not be used.
bool read_stroke(const json& s, Stroke& out) {
    if (!s.is_array() || s.size() != 8) return false;
    mp::ArgCheck c;
    for (int i = 0; i < 3; ++i) {
        out.p[i] = float(double(c.integer(s[size_t(i)], -WORLD * MM, WORLD * MM)) / MM);
        out.n[i] = float(double(c.integer(s[size_t(3 + i)], -MM, MM)) / MM);
    }
    out.color = c.text(s[6], 16);
    out.amount = double(c.integer(s[7], 0, (long long)MM)) / MM;
    return c.ok && PaintColors::index(out.color) >= 0;
}

// Null is a valid answer here and leaves out unset without failing the check.
json vec_or_null(const json& v, mp::ArgCheck& c, std::optional<glm::vec3>& out) {
    if (!v.is_null()) out = c.vec3(v, WORLD);
    return v;
}

// The fire levels as packed little-endian 32-bit reals.
json pack_floats(const std::vector<float>& v) {
    // Shifts give the same byte order on any machine: 1.0 has the bits 0x3F800000 and goes as 00
    // 00 80 3F.
    std::vector<uint8_t> b(v.size() * 4);
    for (size_t i = 0; i < v.size(); ++i) {
        uint32_t bits;
        std::memcpy(&bits, &v[i], 4);
        for (int k = 0; k < 4; ++k) b[i * 4 + size_t(k)] = uint8_t(bits >> (8 * k));
    }
    return json::binary(std::move(b));
}

// The caller must have checked that b holds four bytes for index i, as _rpc_fire does by comparing
// the sizes.
float unpack_float(const std::vector<uint8_t>& b, size_t i) {
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= uint32_t(b[i * 4 + size_t(k)]) << (8 * k);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace

void Session::_add_household_calls() {
    const Mode to_host{Mode::From::any, Mode::Delivery::reliable, Mode::To::host};
    const Mode host_all{Mode::From::host, Mode::Delivery::reliable, Mode::To::all};
    const Mode host_stream{Mode::From::host, Mode::Delivery::unreliable, Mode::To::all};
    // After a join snapshot the clock goes at once and every stream whole at the next steps.
    // The water on the floors goes with the snapshot (every peer floods by itself from the
    // taps, but a joiner came after the water did): [units, puddle x, z] by room.
    add_snapshot_part(
        {1,
         [this](json& extras) {
             auto* water = _game.get<WaterSystem>(Slot::water);
             if (!water) return;
             // Only wet rooms are listed, and with none the key is left out. src is a floor point,
             // so its y is the world's z.
             json rooms = json::object();
             for (const FloodRoom& r : water->rooms())
                 if (r.vol > 0.0) rooms[r.key] = json::array({r.vol, r.src.x, r.src.y});
             if (!rooms.empty()) extras["water"] = rooms;
         },
         [this](int) {
             send_clock();
             forget_elevator_sig();
             resend_streams();
         },
         [this](const json& extras) { _apply_snapshot_water(js::get(extras, "water")); }});
    _calls->add("rpc_fire_ign", to_host, [this](int, const json& a) {
        mp::ArgCheck c;
        glm::vec3 p = c.vec3(c.at(a, 0), WORLD);
        double strength = c.real(c.at(a, 1), 0.0, 1.0);
        if (!c.ok) return false;
        if (auto* fire = _game.get<FireSystem>(Slot::fire)) fire->ignite(p, strength);
        return true;
    });
    _calls->add("rpc_fire_ext", {Mode::From::any, Mode::Delivery::unreliable, Mode::To::host},
                [this](int s, const json& a) {
                    mp::ArgCheck c;
                    glm::vec3 o = c.vec3(c.at(a, 0), WORLD), d = c.vec3(c.at(a, 1), 2.0);
                    double range = c.real(c.at(a, 2), 0.0, 100.0);
                    double cos_angle = c.real(c.at(a, 3), -1.0, 1.0);
                    double power = c.real(c.at(a, 4), 0.0, 100.0);
                    double dt = c.real(c.at(a, 5), 0.0, 10.0);
                    if (!c.ok) return false;
                    // No wider, further or stronger than the tool, and no more spray time than
                    // the steps that passed: a sender that floods us only sprays once a step.
                    double& budget = _ext_budget[s];
                    // The budget grows in _step_household by the time passed, up to two steps. A
                    // message asking for 0.1 s sprays 1/60 s at most, and once the budget is used
                    // up further ones do nothing until it grows again. A sender new to the map
                    // starts at 0.
                    dt = std::min({dt, STEP, budget});
                    if (dt <= 0.0) return true;
                    budget -= dt;
                    if (auto* fire = _game.get<FireSystem>(Slot::fire))
                        fire->extinguish_cone(o, d, std::min(range, EXT_RANGE),
                                              std::max(cos_angle, EXT_COS),
                                              std::min(power, EXT_POWER), dt);
                    return true;
                });
    _calls->add("rpc_fire", host_stream, [this](int, const json& a) { return _rpc_fire(a); });
    _calls->add("rpc_paint", {}, [this](int, const json& a) { return _rpc_paint(a); });
    _calls->add("rpc_paint_log", {Mode::From::host, Mode::Delivery::reliable, Mode::To::one},
                [this](int, const json& a) {
                    if (!_rpc_paint(a)) return false;
                    ++_paint_lists_in;
                    return true;
                });
    _calls->add("rpc_water", {}, [this](int, const json& a) {
        mp::ArgCheck c;
        std::string key = c.text(c.at(a, 0), 16);
        double amount = c.real(c.at(a, 1), 0.0, SPILL);
        std::optional<glm::vec3> pos;
        vec_or_null(c.at(a, 2), c, pos);
        if (!c.ok || amount <= 0.0) return false;
        auto* water = _game.get<WaterSystem>(Slot::water);
        if (!water || !water->room(key)) return true;
        // bcast_water sends nothing while _from_net is set; without this the received water would
        // go out to the room again.
        FromNetScope from_net(*this);
        water->add(key, amount, pos);
        return true;
    });
    _calls->add("rpc_elev", host_stream, [this](int, const json& a) {
        const json& s = a.size() == 1 ? a[0] : json();
        // The shape is checked on the host too, before its early return; what the other fields
        // hold is left to apply_net_state.
        if (!s.is_array() || s.size() != 8 || !s[5].is_array() || s[5].size() > 64) return false;
        if (_is_host) return true;
        if (auto* lift = _game.get<Elevator>(Slot::elevator)) lift->apply_net_state(s);
        return true;
    });
    _calls->add("rpc_mgr", host_stream, [this](int, const json& a) {
        mp::ArgCheck c;
        double time = c.real(c.at(a, 0), 0.0, 1e9), t0 = c.real(c.at(a, 1), -1e9, 1e9);
        double deadline = c.real(c.at(a, 2), -1e10, 1e10);
        bool called = c.boolean(c.at(a, 3)), started = c.boolean(c.at(a, 4));
        if (!c.ok) return false;
        if (_is_host) return true;
        // Small differences are left alone so that the clock does not twitch at every message:
        // 100.3 against 100.0 stays, 101 against 100 is taken over.
        if (std::abs(_game.time - time) > CLOCK_SLACK) _game.time = time;
        if (auto* mgr = _game.get<GameManager>(Slot::game))
            mgr->sync_clock(t0, deadline, called, started);
        return true;
    });
    _calls->add("rpc_say", host_all, [this](int, const json& a) {
        mp::ArgCheck c;
        std::string text = c.text(c.at(a, 0), 2048);
        std::string who = c.opt_text(c.at(a, 1), 64);
        const json& d = c.at(a, 2);
        double dur = d.is_null() ? 0.0 : c.real(d, 0.0, 600.0);
        if (!c.ok) return false;
        // The qualified name bypasses Session::say, the version that also sends. The sound and
        // door calls below do the same.
        if (!_is_host) Net::say(text, who, dur);
        return true;
    });
    _calls->add("rpc_sfx", host_all, [this](int, const json& a) {
        mp::ArgCheck c;
        std::string name = c.text(c.at(a, 0), 64);
        const json& options = c.record(c.at(a, 1), true);
        if (!c.ok) return false;
        if (!_is_host) Net::sfx(name, options);
        return true;
    });
    _calls->add("rpc_door_open", host_all, [this](int, const json& a) {
        mp::ArgCheck c;
        std::string id = c.text(c.at(a, 0), 64);
        if (!c.ok) return false;
        if (!_is_host) Net::open_door(_game.fixture(id));
        return true;
    });
    _calls->add("rpc_end", host_all, [this](int, const json& a) {
        mp::ArgCheck c;
        const json& report = c.record(c.at(a, 0));
        if (!c.ok) return false;
        if (_is_host) return true;
        if (auto* mgr = _game.get<GameManager>(Slot::game)) mgr->mark_ended();
        if (_scene) _scene->end_day(report);
        return true;
    });
}

// Only ever adds: a room that already holds more than the host's volume keeps it. Too many rooms
// drop the whole part, a bad entry only itself.
void Session::_apply_snapshot_water(const json& rooms) {
    auto* water = _game.get<WaterSystem>(Slot::water);
    if (!water || !rooms.is_object()) return;
    if (rooms.size() > WaterSystem::KEYS.size()) {
        log_warn("mp", "snapshot: water for %zu rooms, skipped", rooms.size());
        return;
    }
    for (auto& [key, v] : rooms.items()) {
        mp::ArgCheck c;
        const double vol = c.real(c.at(v, 0), 0.0, 1e5);
        const double x = c.real(c.at(v, 1), -WORLD, WORLD), z = c.real(c.at(v, 2), -WORLD, WORLD);
        // Null for an unknown key. The shortfall is taken from r->vol once, before the first add,
        // and then counted down: 2.5 times MAX_ADD goes as three calls, the last of a half.
        const FloodRoom* r = water->room(key);
        if (!c.ok || !r) {
            log_warn("mp", "snapshot: a water entry that is not one, skipped");
            continue;
        }
        // Topped up to the host's volume, in the amounts one call takes.
        for (double more = vol - r->vol; more > 0.0; more -= WaterSystem::MAX_ADD)
            water->add(key, std::min(more, WaterSystem::MAX_ADD), glm::vec3(x, 0.0f, z));
    }
}

// Host and clients both send their queued paint; all below the _is_host test is the host's share.
void Session::_step_household(double dt) {
    _paint_acc += dt;
    // Twelve steps of 1/60 s can add up to slightly less than 0.2 in floating point; without the
    // 1e-9 the batch would then wait for a thirteenth. The clock and fire timers below use the
    // same margin.
    if (_paint_acc >= PAINT_EVERY - 1e-9) {
        _paint_acc = 0.0;
        // Lists of at most what a receiver takes, however fast the strokes came.
        for (size_t i = 0; i < _paint_queue.size(); i += PAINT_LIST) {
            const size_t end = std::min(_paint_queue.size(), i + PAINT_LIST);
            _send("rpc_paint",
                  json::array({json(std::vector<json>(_paint_queue.begin() + long(i),
                                                      _paint_queue.begin() + long(end)))}));
        }
        _paint_queue.clear();
    }
    if (!_is_host) return;
    _step_prologue(dt);
    _mgr_acc += dt;
    if (_mgr_acc >= CLOCK_EVERY - 1e-9) {
        _mgr_acc = 0.0;
        send_clock();
    }
    _fire_acc += dt;
    if (_fire_acc >= FIRE_EVERY - 1e-9) {
        _fire_acc = 0.0;
        _send_fire();
    }
    _send_elevator();
    // Every admitted peer may spray for the time that passed, never more than two steps ahead.
    for (int p : _admitted) _ext_budget[p] = std::min(_ext_budget[p] + dt, 2.0 * STEP);
}

// Sends the whole grid at each call while there is fire. Once it is out, _fire_quiet marks that
// the cleared grid has gone, and after the repeats nothing is sent until it burns again or
// resend_streams clears the mark.
void Session::_send_fire() {
    auto* fire = _game.get<FireSystem>(Slot::fire);
    if (!fire || fire->nodes().empty()) return;
    const bool out = fire->total() <= 0.0;
    if (out && _fire_quiet) {
        // The cleared grid went out unreliably: it is sent again for a while, so that a
        // lost one does not leave a client burning for good.
        if (_fire_repeat <= 0.0) return;
        // From 1.0 in steps of 0.25 this gives four repeats after the first cleared grid, five
        // messages in all.
        _fire_repeat -= FIRE_EVERY;
    } else {
        if (out) _fire_repeat = CLEARED_REPEAT;
        _fire_quiet = out;
    }
    std::vector<float> levels;
    std::vector<uint8_t> bits;
    levels.reserve(fire->nodes().size());
    bits.reserve(fire->nodes().size());
    for (auto& n : fire->nodes()) {
        levels.push_back(float(n->fire));
        // Bit 0 is burnt and bit 1 is soot, so 3 means both; _rpc_fire takes them apart the same
        // way.
        bits.push_back(uint8_t((n->burnt ? 1 : 0) | (n->soot ? 2 : 0)));
    }
    _send("rpc_fire", json::array({pack_floats(levels), json::binary(std::move(bits)),
                                   fire->smoke(), fire->burnt_count()}));
}

// Lays the host's grid over this one by index alone, so both sides must build the same nodes in
// the same order. A grid of another size is dropped but still answers true, as the message itself
// is well formed.
bool Session::_rpc_fire(const json& a) {
    mp::ArgCheck c;
    const json& levels = c.at(a, 0);
    const json& bits = c.at(a, 1);
    double smoke = c.real(c.at(a, 2), 0.0, 1e3);
    int soot = int(c.integer(c.at(a, 3), 0, 1 << 20));
    if (!c.ok || !levels.is_binary() || !bits.is_binary()) return false;
    const auto& lb = levels.get_binary();
    const auto& bb = bits.get_binary();
    if (lb.size() != bb.size() * 4) return false;
    if (_is_host) return true;
    auto* fire = _game.get<FireSystem>(Slot::fire);
    if (!fire) return true;
    if (fire->nodes().size() != bb.size()) {
        // Static, so the warning comes once per process and not with every grid.
        static bool told = false;
        if (!std::exchange(told, true))
            log_warn("mp", "rpc_fire: a grid of %zu nodes for ours of %zu: dropped", bb.size(),
                     fire->nodes().size());
        return true;
    }
    for (size_t i = 0; i < bb.size(); ++i) {
        FireNode& n = *fire->nodes()[i];
        const float f = unpack_float(lb, i);
        // NaN and infinity become 0; clamp alone would let NaN through.
        n.fire = std::isfinite(f) ? std::clamp(double(f), 0.0, 1.0) : 0.0;
        n.burnt = (bb[i] & 1) != 0;
        // Soot is only added: net_soot is called for a node that has none yet, and a cleared bit
        // does not remove it. Burnt follows the host both ways.
        if ((bb[i] & 2) && !n.soot) fire->net_soot(n);
    }
    fire->set_smoke(smoke);
    fire->set_burnt_count(soot);
    return true;
}

// Sends when the signature changes, and otherwise every ELEVATOR_EVERY steps, which makes up for a
// lost message, as this stream is unreliable.
void Session::_send_elevator() {
    auto* lift = _game.get<Elevator>(Slot::elevator);
    if (!lift) return;
    std::string queue;
    for (int q : lift->queue) queue += std::to_string(q) + ",";
    // Height counts in halves, so 1.2 gives 2 and 1.6 gives 3, and the stuck time only as yes or
    // no; finer values would make nearly every step of a ride a change.
    char sig[160];
    std::snprintf(sig, sizeof sig, "%s|%d|%d|%s|%d|%d", to_string(lift->state), lift->floor_n,
                  lift->target, queue.c_str(), lift->stuck > 0.0f ? 1 : 0, int(lift->y * 2.0f));
    if (sig == _elev_sig && _net_steps % ELEVATOR_EVERY != 0) return;
    _elev_sig = sig;
    _send("rpc_elev", json::array({lift->net_state()}));
}

// The streams skip what has been sent already. Forgetting that makes them send again at the next
// steps, which a newcomer needs.
void Session::resend_streams() {
    _fire_quiet = false;
    _elev_sig.clear();
    _cust_hidden_sent = false;
    _town_msgs = 0;
    _pro_last = nullptr;
}

// Sent on the timer of _step_household and at once after a join snapshot. The five values go in
// the order rpc_mgr reads them.
void Session::send_clock() {
    if (!_is_host || !mp()) return;
    auto* mgr = _game.get<GameManager>(Slot::game);
    if (!mgr) return;
    _send("rpc_mgr", json::array({_game.time, mgr->t0(), mgr->deadline(), mgr->customer_called(),
                                  mgr->started()}));
}

// Takes a stroke for the room without drawing it here. The stroke waits in _paint_queue for the
// next batch of _step_household, and the host also logs it at once for send_paint_log. Values that
// are not finite are turned away, since they have no meaningful rounding to an integer.
void Session::paint(const glm::vec3& point, const glm::vec3& normal, const std::string& color,
                    double amount) {
    if (!mp() || !engine::is_finite(point) || !engine::is_finite(normal) || !std::isfinite(amount))
        return;
    json s = stroke_json(point, normal, color, amount);
    if (_is_host) _paint_log.push_back(s);
    _paint_queue.push_back(std::move(s));
}

// Serves rpc_paint and rpc_paint_log. All strokes are read before the first is drawn, so a list
// with one bad stroke is refused whole and leaves nothing half painted.
bool Session::_rpc_paint(const json& a) {
    const json& list = a.size() == 1 ? a[0] : json();
    if (!list.is_array() || list.size() > PAINT_LIST) return false;
    std::vector<Stroke> strokes(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        if (!read_stroke(list[i], strokes[i])) return false;
    auto* paint = _game.get<PaintSystem>(Slot::paint);
    for (const Stroke& s : strokes) {
        if (paint) paint->stroke(s.p, s.n, s.color, s.amount);
        // Strokes received from others enter the host's log here, its own in paint().
        if (_is_host) _paint_log.push_back(stroke_json(s.p, s.n, s.color, s.amount));
    }
    return true;
}

std::vector<json> Session::paint_log_lists(size_t max) const {
    std::vector<json> out;
    // With 0 the loop would never advance, and a list above PAINT_LIST would be refused by
    // _rpc_paint. With a max of 2, five strokes give lists of 2, 2 and 1.
    max = std::clamp<size_t>(max, 1, PAINT_LIST);
    for (size_t i = 0; i < _paint_log.size(); i += max) {
        const size_t end = std::min(_paint_log.size(), i + max);
        out.push_back(
            json(std::vector<json>(_paint_log.begin() + long(i), _paint_log.begin() + long(end))));
    }
    return out;
}

void Session::send_paint_log(int peer) {
    if (!_is_host) return;
    for (json& list : paint_log_lists()) _send("rpc_paint_log", json::array({list}), peer);
}

void Session::bcast_water(const std::string& key, double amount, const glm::vec3& pos) {
    // The upper limit bounds the number of messages the loop below can send. 75 units go as 30, 30
    // and 15; an amount of zero or less sends none.
    if (!mp() || _from_net || !std::isfinite(amount) || amount > 1e6) return;
    // A position that is not one (none known) goes as none.
    const json at = engine::is_finite(pos) ? json{pos.x, pos.y, pos.z} : json();
    // What a peer takes is a bucket's spill at most: more goes as several.
    for (double left = amount; left > 1e-9; left -= SPILL)
        _send("rpc_water", json::array({key, std::min(left, SPILL), at}));
}

// A client only asks: the host lights the fire in rpc_fire_ign, and its grid comes back with
// rpc_fire. The strength is clamped because the host refuses one outside 0 to 1.
void Session::fire_ignite(const glm::vec3& point, double strength) {
    if (!client() || !mp() || !engine::is_finite(point) || !std::isfinite(strength)) return;
    _send("rpc_fire_ign",
          json::array({{point.x, point.y, point.z}, std::clamp(strength, 0.0, 1.0)}));
}

// The values are sent as they are, because the host holds them to the tool's limits and to the
// sender's budget.
void Session::fire_ext(const glm::vec3& origin, const glm::vec3& dir, double range,
                       double cos_angle, double power, double dt) {
    if (!client() || !mp()) return;
    _send(
        "rpc_fire_ext",
        json::array(
            {{origin.x, origin.y, origin.z}, {dir.x, dir.y, dir.z}, range, cos_angle, power, dt}));
}

// Speaks here first, then in the room if this is the host; on a client it stays local. A missing
// speaker or duration goes as null, and rpc_say reads a null duration as 0.
void Session::say(const std::string& text, const std::string& who, double dur) {
    Net::say(text, who, dur);
    if (mp() && _is_host)
        _send("rpc_say", json::array({text, who.empty() ? json() : json(who),
                                      dur > 0.0 ? json(dur) : json()}));
}

void Session::sfx(const std::string& name, const json& options) {
    Net::sfx(name, options);
    if (mp() && _is_host)
        _send("rpc_sfx", json::array({name, options.is_object() ? options : json::object()}));
}

void Session::open_door(engine::Object* door) {
    Net::open_door(door);
    auto* f = dynamic_cast<Fixture*>(door);
    // The id is all that crosses the wire, so a door that is not a Fixture is opened only here.
    if (mp() && _is_host && f) _send("rpc_door_open", json::array({f->id}));
}

// The host adds the players' results to a copy, sends it and returns that same copy, so both sides
// work from one report. Outside a session or on a client the report comes back unchanged.
json Session::end_all(const json& report) {
    if (!mp() || !_is_host) return report;
    json out = report.is_object() ? report : json::object();
    out["players"] = players_report();
    _send("rpc_end", json::array({out}));
    return out;
}

}  // namespace game
