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
constexpr double ANGLE = 32767.0 / engine::pi<double>;
constexpr double UNIT = 32767.0;  // a quaternion's part
constexpr const char* NOTHING_LOADED = "Сначала погрузите мебель в кузов";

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
                    if (_is_host && mp()) _decide_drive();
                    return true;
                });
    _calls->add("rpc_prologue_start_drive", host_all, [this](int, const json&) {
        auto* pro = _game.get<Prologue>(Slot::prologue);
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
    if (_pro_acc < STATE_EVERY - 1e-9) return;
    _pro_acc = 0.0;
    Prologue* pro = live_prologue(_game);
    if (!pro) return;
    const DriveTruck& t = *pro->truck();
    const DriveState& st = t.m.st;
    // Quantised: millimetres, 16-bit angles and quaternion parts, thousandths.
    json body = json::array();
    if (engine::Node3D* b = t.body()) {
        const glm::vec3 p = b->position();
        const glm::quat r = b->rotation();
        body = {q(p.x, MM),        q(p.y, MM),        q(p.z, MM),       q(r.x, UNIT, 1.0),
                q(r.y, UNIT, 1.0), q(r.z, UNIT, 1.0), q(r.w, UNIT, 1.0)};
    }
    const double heading = std::remainder(double(st.heading), 2.0 * engine::pi<double>);
    _send("rpc_prologue_state",
          json::array(
              {json{{"phase", pro->phase},
                    {"xf", {q(st.pos.x, MM), q(st.y, MM), q(st.pos.y, MM), q(heading, ANGLE, 4.0)}},
                    {"body", body},
                    {"v", q(st.v, MILLI)},
                    {"vl", q(st.vl, MILLI)},
                    {"steer", q(st.steer, MILLI * 10.0, 10.0)},
                    {"gear", st.gear},
                    {"rpm", q(st.rpm, 1.0)},
                    {"hp", q(st.hp, MILLI)},
                    {"progress", q(pro->progress, 1e5, 2.0)},
                    {"s", q(pro->s_now, MM)},
                    {"fuel", q(pro->sys() ? pro->sys()->fuel : 1.0, 1e4, 2.0)}}}));
}

bool Session::_rpc_prologue_state(const json& a) {
    mp::ArgCheck c;
    const json& s = c.record(c.at(a, 0));
    if (!c.ok) return false;
    std::string phase = js::has(s, "phase") ? c.text(js::get(s, "phase"), 16) : "intro";
    auto num = [&](const char* key, double k, double lim) -> std::optional<double> {
        if (!js::has(s, key)) return std::nullopt;
        return double(c.integer(js::get(s, key), (long long)(-lim * k), (long long)(lim * k))) / k;
    };
    auto v = num("v", MILLI, 1e3), vl = num("vl", MILLI, 1e3), steer = num("steer", 1e4, 10.0);
    auto gear = num("gear", 1.0, 16.0), rpm = num("rpm", 1.0, 1e5), hp = num("hp", MILLI, 1e4);
    auto progress = num("progress", 1e5, 2.0), dist = num("s", MM, WORLD);
    auto fuel = num("fuel", 1e4, 2.0);
    auto list = [&](const char* key, size_t n, double k,
                    double lim) -> std::optional<std::vector<double>> {
        const json& l = js::get(s, key);
        if (!js::has(s, key)) return std::nullopt;
        if (!l.is_array() || l.size() != n) return (c.ok = false, std::nullopt);
        std::vector<double> out;
        for (const json& e : l)
            out.push_back(double(c.integer(e, (long long)(-lim * k), (long long)(lim * k))) / k);
        return out;
    };
    auto xf = list("xf", 4, MM, WORLD);
    if (xf) (*xf)[3] = (*xf)[3] * MM / ANGLE;  // the heading came in 16 bits
    std::optional<std::vector<double>> body;
    if (const json& b = js::get(s, "body"); b.is_array() && !b.empty())
        body = list("body", 7, 1.0, WORLD * MM);
    if (!c.ok) return false;
    if (_is_host) return true;
    Prologue* pro = live_prologue(_game);
    if (!pro) return true;
    // A joiner still in its flight takes the loading first, which ends the flight's view.
    if ((phase == "load" || phase == "drive") && pro->phase == "intro") pro->net_start_load();
    if (phase == "drive" && pro->phase != "drive") pro->net_start_drive();
    if (phase != "drive") return true;
    DriveTruck& t = *pro->truck();
    DriveState& st = t.m.st;
    if (xf) {
        st.pos = {float((*xf)[0]), float((*xf)[2])};
        st.y = float((*xf)[1]);
        st.heading = float((*xf)[3]);
        t.set_position({st.pos.x, st.y, st.pos.y});
        t.set_rotation(glm::angleAxis(st.heading, glm::vec3(0, 1, 0)));
    }
    if (body && t.body()) {
        const std::vector<double>& b = *body;
        t.body()->set_position({float(b[0] / MM), float(b[1] / MM), float(b[2] / MM)});
        glm::quat r(float(b[6] / UNIT), float(b[3] / UNIT), float(b[4] / UNIT), float(b[5] / UNIT));
        if (glm::length(r) > 1e-3f) t.body()->set_rotation(glm::normalize(r));
    }
    if (v) st.v = float(*v);
    if (vl) st.vl = float(*vl);
    if (steer) st.steer = float(*steer);
    if (gear) st.gear = int(*gear);
    if (rpm) st.rpm = float(*rpm);
    if (hp) st.hp = float(*hp);
    if (progress) pro->progress = float(*progress);
    if (dist) pro->s_now = float(*dist);
    if (fuel && pro->sys()) pro->sys()->fuel = float(*fuel);
    return true;
}

}  // namespace game
