// The prologue's status line, its dump section and its script commands.
#include <cmath>
#include <cstdio>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/item_defs.h"
#include "game/core/services.h"
#include "game/prologue/drive_keys.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/pro_extras.h"
#include "game/prologue/pro_on_foot.h"
#include "game/prologue/prologue.h"
#include "game/prologue/road_hazards.h"
#include "game/prologue/traffic.h"
#include "game/prologue/truck_systems.h"
#include "game/props/prop.h"

namespace game {
namespace {

namespace js = engine::js;
using engine::json;
constexpr const char* TAG = "prologue";

}  // namespace

// Empty outside the active "drive" phase or without a truck; otherwise the dash values on one line
// and the key hints below.
std::string Prologue::hud_text() const {
    if (!active || phase != "drive" || !_truck) return {};
    const DriveModel& m = _truck->m;
    const std::string radio = station_i >= 0 ? "📻 " + _station_name(station_i) : std::string("📻 —");
    char a[512];
    // Arguments must keep the order of the format, since varargs are not matched by name. Speed is
    // cut (59.9 shows 59), fuel and hp are rounded. The distance is what is left: progress 0.25 on
    // a road of 8000 gives 6.0. The strings behind c_str() are temporaries that live until the
    // call returns.
    std::snprintf(a, sizeof a, "%d %s  ⚙ %s   %s: %.1f км   ⛽ %d%%   🔧 %d%%   📦 %d   %s   %s: %s",
                  int(m.kmh()), _s.i18n.ts("prologue.dash.kmh").c_str(), m.gear_name().c_str(),
                  _s.i18n.ts("prologue.drive.left").c_str(),
                  double((1.0f - progress) * _road.total / 1000.0f),
                  int(std::lround(_sys ? _sys->fuel * 100.0 : 0.0)), int(std::lround(m.st.hp)),
                  int(_truck->riding().size()), radio.c_str(),
                  _s.i18n.ts("prologue.drive.cp").c_str(),
                  _s.i18n.ts("prologue.cp." + cp_name).c_str());
    char b[512];
    // Any cam_mode other than "cabin" gets the chase text.
    std::snprintf(
        b, sizeof b,
        "%s · R/T — радио · Z/X — поворотники · B — аварийка\n"
        "L — фары · V — дворники · H — гудок · мышь — осмотреться · F9 — пропустить",
        _s.i18n
            .ts(_truck->cam_mode == "cabin" ? "prologue.dash.camCabin" : "prologue.dash.camChase")
            .c_str());
    return std::string(a) + "\n" + b;
}

json Prologue::dump() const {
    json bed = json::array(), riding = json::array();
    // cargo_bed asks where each prop is now, riding takes the truck's own list, so the two can
    // differ. cargo_n below counts the references, including those that no longer lead to a prop.
    for (const auto& ref : cargo)
        if (Prop* p = ref.get(); p && !p->removed && _truck && _truck->in_bed(p->pos()))
            bed.push_back(p->def().id);
    if (_truck)
        for (const RidingRecord& r : _truck->riding())
            if (Prop* p = r.p.get()) riding.push_back(p->def().id);
    json f = json::array();
    for (const FineRecord& r : fines) f.push_back({{"key", r.key}, {"value", r.value}});
    json j = {{"phase", phase},
              {"active", active},
              {"done", done},
              {"t", t},
              {"progress", progress},
              {"road_total", _road.total},
              {"s_now", s_now},
              {"lat_now", lat_now},
              {"checkpoint", {{"s", cp_s}, {"name", cp_name}}},
              {"loaded_n", loaded_n},
              {"cargo_n", cargo.size()},
              {"cargo_live", live_cargo()},
              {"cargo_bed", bed},
              {"riding", riding},
              {"left_behind", left_behind},
              {"lost", lost},
              {"money", money},
              {"spent", spent},
              {"fines", f},
              {"skipped_full", skipped_full},
              {"fade", fade},
              {"result", result_json()},
              {"eval_lines", eval_lines()},
              {"events", events},
              {"intro", _intro.dump()},
              {"onfoot", _onfoot ? _onfoot->dump() : json()},
              {"call",
               {{"state", call.state},
                {"t", call.t},
                {"line", call.line},
                {"at", call.at},
                {"lines", call.lines.size()}}},
              {"radio",
               {{"station", station_i},
                {"text", _sys ? _sys->radio_text : ""},
                {"has_radio", _radio != nullptr}}},
              {"drive_t", drive_t},
              {"extras", _extras ? _extras->dump() : _extras_final},
              {"traffic",
               _traffic ? _traffic->dump() : json{{"light", light_state}, {"cars", json::array()}}},
              {"hazards", _hazards ? _hazards->dump() : json()}};
    if (_truck) {
        const DriveState& st = _truck->m.st;
        // st.pos lies in the ground plane, so its y is the world's z and the height comes from
        // st.y. A brace list of plain numbers becomes a JSON array, not an object.
        j["truck"] = {{"pos", {st.pos.x, st.y, st.pos.y}},
                      {"heading", st.heading},
                      {"active", st.active},
                      {"v", st.v},
                      {"hp", st.hp},
                      {"topple", st.topple},
                      {"crashes", _truck->m.crashes},
                      {"fuel", _sys ? _sys->fuel : 0.0}};
    }
    return j;
}

// Each key is applied on its own: {"money": 150, "sleep": 2} sets money, warns about sleep and
// returns false. Nothing is rolled back, and unknown keys are ignored.
bool Prologue::set_from(const json& r) {
    auto num = [&](const char* key, double lo, double hi) -> std::optional<double> {
        if (!js::has(r, key)) return std::nullopt;
        // The NaN default fails the isfinite test below, so a fallback cannot pass for a real
        // value.
        const double v = js::num(r, key, std::nan(""));
        if (!std::isfinite(v) || v < lo || v > hi) {
            log_warn(TAG, "prologue_set: \"%s\" must be a number in %g..%g", key, lo, hi);
            return std::nullopt;
        }
        return v;
    };
    bool ok = true;
    // num() gives nullopt for an absent key and for a bad one. Asking has() first tells them
    // apart: absent is fine, bad clears ok.
    auto take = [&](const char* key, double lo, double hi, auto&& fn) {
        if (!js::has(r, key)) return;
        if (auto v = num(key, lo, hi))
            fn(*v);
        else
            ok = false;
    };
    take("money", 0, 1e6, [&](double v) { money = int(std::lround(v)); });
    // `canister` takes the full value while the on-foot copy is held to CAN_CAP, so the two may
    // differ.
    take("canister", 0, 1000, [&](double v) {
        canister = v;
        if (_onfoot) _onfoot->canister = std::min(v, ProOnFoot::CAN_CAP);
    });
    // Without _extras the value goes nowhere, yet the key counts as good: the result speaks of the
    // range only. The same holds for sleep, and for fuel without _sys.
    take("cigs", 0, 100, [&](double v) {
        if (_extras) _extras->cigs = int(std::lround(v));
    });
    take("sleep", 0, 1, [&](double v) {
        if (_extras) _extras->sleep = float(v);
    });
    take("call_at", 0, 3600, [&](double v) { call.at = v; });
    take("fuel", 0, 1, [&](double v) {
        if (_sys) _sys->fuel = float(v);
    });
    return ok;
}

// Every key is optional: with none the truck stands still at s 0, lat 1.75. All values are checked
// before anything moves, so a refusal leaves the truck where it was.
bool Prologue::place_truck(const json& r) {
    if (!_truck) return false;
    const double v = js::num(r, "v", 0.0), s = js::num(r, "s", 0.0), lat = js::num(r, "lat", 1.75);
    if (!std::isfinite(v) || std::abs(v) > 40.0 || !std::isfinite(s) || !std::isfinite(lat) ||
        std::abs(lat) > 30.0) {
        log_warn(TAG,
                 "truck_place: \"s\", \"lat\" (within 30 m) and \"v\" (40 m/s) must be numbers");
        return false;
    }
    const glm::vec2 pos = _road.lane_pos(float(s), float(lat));
    // The sign of lat picks the heading: 1.75 asks yaw_at with true, -1.75 with false, and 0
    // counts as positive.
    _truck->place(pos, _road.yaw_at(float(s), lat >= 0), float(v));
    // Height is taken at the s the point projects to, not at the s asked for, which has no range
    // check above.
    _truck->m.st.y = _road.height(_road.project(pos).s);
    _truck->m.st.topple = 0;
    // The rail and off-road hooks search near `s_now`: a whole-road projection puts it here.
    s_now = _road.project(pos).s;
    // -1 is off the road's 0..total, so the position from before the jump is not kept.
    _prev_s = -1;
    return true;
}

void Prologue::register_commands() {
    // The app stores the handlers, so they hold a weak reference and not `this`: once the Prologue
    // is gone, get() gives null and each command returns false.
    engine::WeakRef<Prologue> self(this);
    // {"cmd": "prologue_set", "money": 150, "canister": 12.3, "cigs": 3, "sleep": 0.8,
    //  "call_at": 5, "fuel": 0.5}
    _s.app.register_command("prologue_set", [self](const json& r) {
        Prologue* p = self.get();
        return p && p->set_from(r);
    });
    // {"cmd": "truck_place", "s": 400, "lat": -1.75, "v": 20} puts the truck on the negative side
    // at 20 m/s.
    _s.app.register_command("truck_place", [self](const json& r) {
        Prologue* p = self.get();
        return p && p->place_truck(r);
    });
    // {"cmd": "traffic_spawn", "s": 400, "lane": 1, "v": 20}
    _s.app.register_command("traffic_spawn", [self](const json& r) {
        Prologue* p = self.get();
        return p && p->spawn_traffic(r);
    });
    // Has no Prologue method behind it: the handler passes steer_lat straight to
    // apply_steer_command, with TAG for its messages.
    _s.app.register_command("truck_steer", [self](const json& r) {
        Prologue* p = self.get();
        return p && apply_steer_command(r, p->steer_lat, TAG);
    });
}

}  // namespace game
