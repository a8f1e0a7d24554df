// The prologue's drive in a network game: the host decides when it starts, sends the truck's
// state twenty times a second and the arrival; any peer toggles the truck's rear doors.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/core/game.h"
#include "game/mp/session.h"
#include "game/mp/session_impl.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/prologue.h"
#include "game/prologue/truck_systems.h"
#include "game/world/truck_doors.h"

namespace game {

using engine::json;
using Mode = engine::net::CallMode;
namespace js = engine::js;

namespace {

constexpr double STATE_EVERY = 0.05;
constexpr double WORLD = 1e5;  // m: the road runs far beyond the yard
constexpr double MM = 1000.0, MILLI = 1000.0;
// Maps pi to 32767, the largest 16-bit value. Sender and receiver use the same scales, so changing
// one changes the message format for both.
constexpr double ANGLE = 32767.0 / engine::pi<double>;
constexpr double UNIT = 32767.0;  // a quaternion's part
constexpr double STEER = 1e4, PROGRESS = 1e5, FUEL = 1e4;
constexpr const char* NOTHING_LOADED = "Сначала погрузите мебель в кузов";

// Scales and rounds to a whole number: 1.2346 m at 1000 is 1235. Clamping comes before scaling,
// which keeps the product within what llround can return, and NaN or infinity becomes 0.
long long q(double v, double k, double lim = WORLD) {
    return std::isfinite(v) ? std::llround(std::clamp(v, -lim, lim) * k) : 0;
}

// A live prologue with its truck, or null.
Prologue* live_prologue(Game& game) {
    auto* pro = game.get<Prologue>(Slot::prologue);
    return pro && pro->active && pro->truck() ? pro : nullptr;
}

}  // namespace

void Session::_add_prologue_calls() {
    const Mode host_all{Mode::From::host, Mode::Delivery::reliable, Mode::To::all};
    _calls->add("rpc_request_prologue_drive",
                {Mode::From::any, Mode::Delivery::reliable, Mode::To::host},
                [this](int, const json&) {
                    // A request is no more than a wish; _decide_drive looks at the phase and the
                    // load itself.
                    if (_is_host && mp()) _decide_drive();
                    return true;
                });
    _calls->add("rpc_prologue_start_drive", host_all, [this](int, const json&) {
        auto* pro = _game.get<Prologue>(Slot::prologue);
        // The phase test makes a second start message harmless, also when a state message has
        // already begun the drive.
        if (!_is_host && pro && pro->active && pro->phase != "drive") pro->net_start_drive();
        return true;
    });
    _calls->add("rpc_prologue_arrive", host_all, [this](int, const json&) {
        auto* pro = _game.get<Prologue>(Slot::prologue);
        if (!_is_host && pro && pro->active && !pro->done) pro->arrive(false);
        return true;
    });
    _calls->add("rpc_prologue_state", {Mode::From::host, Mode::Delivery::unreliable, Mode::To::all},
                [this](int, const json& a) { return _rpc_prologue_state(a); });
    _calls->add("rpc_prologue_cargo_doors", {}, [this](int, const json& a) {
        mp::ArgCheck c;
        bool open = c.boolean(c.at(a, 0));
        if (!c.ok) return false;
        auto* pro = _game.get<Prologue>(Slot::prologue);
        TruckDoors* doors = pro && pro->truck() ? pro->truck()->doors() : nullptr;
        // The message carries the wanted position, not "toggle", so a repeated one does not swing
        // the doors back.
        if (doors && doors->is_open() != open) doors->toggle();
        return true;
    });
}

void Session::request_prologue_drive() {
    if (!mp() || !_game.get<Prologue>(Slot::prologue)) return;
    if (_is_host)
        _decide_drive();
    else
        _send("rpc_request_prologue_drive", json::array());
}

// Leaves the loading phase only with something in the truck; otherwise the players are told and
// the phase stays. The host starts its own drive directly, because the start message's handler
// does nothing on the host.
void Session::_decide_drive() {
    auto* pro = _game.get<Prologue>(Slot::prologue);
    if (!pro || !pro->active || pro->phase != "load") return;
    pro->loaded_n = pro->count_loaded();
    if (pro->loaded_n == 0) {
        system_message(NOTHING_LOADED);
        return;
    }
    pro->net_start_drive();
    _send("rpc_prologue_start_drive", json::array());
}

void Session::prologue_arrive_all() {
    if (mp() && _is_host) _send("rpc_prologue_arrive", json::array());
}

void Session::prologue_cargo_doors(bool open) {
    if (mp()) _send("rpc_prologue_cargo_doors", json::array({open}));
}

void Session::_step_prologue(double dt) {
    _pro_acc += dt;
    _pro_same += dt;
    // The small tolerance lets through a sum of steps that rounding has left a hair under 0.05; it
    // would otherwise wait for one more step.
    if (_pro_acc < STATE_EVERY - 1e-9) return;
    _pro_acc = 0.0;
    Prologue* pro = live_prologue(_game);
    if (!pro) return;
    const DriveTruck& t = *pro->truck();
    const DriveState& st = t.m.st;
    // A list in a fixed order, quantised: millimetres, 16-bit angles and quaternion parts,
    // thousandths. [phase, x, y, z, heading, body [x, y, z, qx, qy, qz, qw] or [], v, vl,
    // steer, gear, rpm, hp, progress, distance, fuel]
    json body = json::array();
    if (engine::Node3D* b = t.body()) {
        const glm::vec3 p = b->position();
        const glm::quat r = b->rotation();
        body = {q(p.x, MM),        q(p.y, MM),        q(p.z, MM),       q(r.x, UNIT, 1.0),
                q(r.y, UNIT, 1.0), q(r.z, UNIT, 1.0), q(r.w, UNIT, 1.0)};
    }
    // Folds a heading that has grown over several turns into -pi to pi, within the limit of 4.0
    // used on both sides: 7.0 becomes about 0.717.
    const double heading = std::remainder(double(st.heading), 2.0 * engine::pi<double>);
    // st.pos lies in the ground plane, so its y is sent as the world's z, with the height st.y
    // between the two. Because the parts are whole numbers, the comparison below ignores trembling
    // finer than the wire can show.
    json state = json::array({pro->phase, q(st.pos.x, MM), q(st.y, MM), q(st.pos.y, MM),
                              q(heading, ANGLE, 4.0), body, q(st.v, MILLI), q(st.vl, MILLI),
                              q(st.steer, STEER, 10.0), st.gear, q(st.rpm, 1.0), q(st.hp, MILLI),
                              q(pro->progress, PROGRESS, 2.0), q(pro->s_now, MM),
                              q(pro->sys() ? pro->sys()->fuel : 1.0, FUEL, 2.0)});
    // A truck standing still says so once a second, not twenty times.
    if (state == _pro_last && _pro_same < 1.0) return;
    _pro_same = 0.0;
    _pro_last = state;
    _send("rpc_prologue_state", json::array({std::move(state)}));
}

// Reads the list in the order _step_prologue writes it. All parts are decoded before anything is
// applied, so a bad one near the end does not leave the truck half moved.
bool Session::_rpc_prologue_state(const json& a) {
    const json& s = a.size() == 1 ? a[0] : json();
    if (!s.is_array() || s.size() != 15 || !s[5].is_array()) return false;
    mp::ArgCheck c;
    const std::string phase = c.text(s[0], 16);
    // Undoes q: the limits are scaled by the same factor as the value, and 1235 at 1000 comes back
    // as 1.235.
    auto num = [&](size_t i, double k, double lim) {
        return double(c.integer(s[i], (long long)(-lim * k), (long long)(lim * k))) / k;
    };
    const glm::vec3 pos(float(num(1, MM, WORLD)), float(num(2, MM, WORLD)),
                        float(num(3, MM, WORLD)));
    const float heading = float(num(4, ANGLE, 4.0));
    const json& b = s[5];
    std::optional<glm::vec3> body_pos;
    glm::quat body_rot(1, 0, 0, 0);
    if (b.size() == 7) {
        float v[7];
        for (size_t i = 0; i < 7; ++i)
            v[i] =
                float(double(c.integer(b[i], (long long)(-WORLD * MM), (long long)(WORLD * MM))) /
                      (i < 3 ? MM : UNIT));
        body_pos = glm::vec3(v[0], v[1], v[2]);
        // The wire has x, y, z, w, while glm's constructor takes w first.
        body_rot = glm::quat(v[6], v[3], v[4], v[5]);
    } else if (!b.empty()) {
        return false;
    }
    const float v = float(num(6, MILLI, 1e3)), vl = float(num(7, MILLI, 1e3));
    const float steer = float(num(8, STEER, 10.0));
    const int gear = int(c.integer(s[9], -16, 16));
    const float rpm = float(num(10, 1.0, 1e5)), hp = float(num(11, MILLI, 1e4));
    const float progress = float(num(12, PROGRESS, 2.0)), dist = float(num(13, MM, WORLD));
    const float fuel = float(num(14, FUEL, 2.0));
    if (!c.ok) return false;
    if (_is_host) return true;
    Prologue* pro = live_prologue(_game);
    if (!pro) return true;
    // A joiner still in its flight takes the loading first, which ends the flight's view.
    if ((phase == "load" || phase == "drive") && pro->phase == "intro") pro->net_start_load();
    // A peer that has not had the start message, such as one that joined late, enters the drive
    // from the phase carried here.
    if (phase == "drive" && pro->phase != "drive") pro->net_start_drive();
    // Outside the drive the phase is all that matters, and the truck stays where this peer has it.
    if (phase != "drive") return true;
    DriveTruck& t = *pro->truck();
    DriveState& st = t.m.st;
    // The reverse of the sender's order: the world's z goes back into the second part of the
    // ground position. Both the drive state and the node are set, so that they agree.
    st.pos = {pos.x, pos.z};
    st.y = pos.y;
    st.heading = heading;
    t.set_position(pos);
    t.set_rotation(glm::angleAxis(heading, glm::vec3(0, 1, 0)));
    if (body_pos && t.body()) {
        t.body()->set_position(*body_pos);
        // Rounded parts no longer make an exact unit quaternion, so it is normalised; one of
        // almost no length has no direction and is passed over.
        if (glm::length(body_rot) > 1e-3f) t.body()->set_rotation(glm::normalize(body_rot));
    }
    st.v = v;
    st.vl = vl;
    st.steer = steer;
    st.gear = gear;
    st.rpm = rpm;
    st.hp = hp;
    pro->progress = progress;
    pro->s_now = dist;
    if (pro->sys()) pro->sys()->fuel = fuel;
    return true;
}

}  // namespace game
