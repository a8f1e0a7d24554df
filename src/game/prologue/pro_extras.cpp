/*
 * Runs what surrounds the driving: weather, sleepiness, cigarettes, refuelling and the tow.
 * `setup` builds the pump and display lists that later calls index into, `begin` picks the weather
 * and `end` puts the saved look back. In between, `update` writes steering noise and grip into the
 * shared truck state, then steps the smoke, the running fill and, unless the player is on foot,
 * the E key. Money, health and leaving the truck go through the host; sounds and messages go
 * through the sink. The prompts only read this state and follow the same choices as the key.
 */
#include "game/prologue/pro_extras.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/random.h"
#include "engine/render/render_world.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/truck_systems.h"

namespace game {
namespace {

using engine::json;
namespace render = engine::render;

// Limits on the fuel, a share of the tank from 0 to 1: from `FULL` on no litre is sold, and at or
// below `EMPTY` the tow is offered.
constexpr float FULL = 0.995f, EMPTY = 0.001f;
constexpr const char* HOBO = "prologue.who.hobo";
constexpr const char* PUMP_LOOP = "pump";
constexpr const char* RAIN_LOOP = "rain";

glm::vec3 hex(const char* h) {
    return glm::vec3(render::color_from_hex(h));
}

float plan_dist(glm::vec2 a, const glm::vec3& b) {
    return glm::length(a - glm::vec2(b.x, b.z));
}

}  // namespace

ProExtras::ProExtras(DriveModel& truck, TruckSystems& sys, Windscreen& screen, ExtrasHost& host,
                     ExtrasSink& sink, engine::Rng& rng, WeatherLook look)
    : _truck(truck),
      _sys(sys),
      _screen(screen),
      _host(host),
      _sink(sink),
      _rng(rng),
      _look(std::move(look)) {}

// Appends to both lists. `disp` indexes `islands` across all stations, so neither list may be
// reordered afterwards.
void ProExtras::setup(const std::vector<StationRecord>& stations) {
    for (size_t si = 0; si < stations.size(); ++si) {
        const StationRecord& st = stations[si];
        const bool dead = st.kind == "abandoned";
        const size_t first = islands.size();
        for (const StationPump& p : st.pumps) {
            int disp = -1;
            // Pumps within 0.5 m of an island share its display. The distance is to the pump that
            // opened the island: in a row at 0, 0.4 and 0.8 m the second joins the first and the
            // third opens its own. The search starts at this station's first island, so stations
            // never share one.
            for (size_t i = first; i < islands.size() && disp < 0; ++i)
                if (glm::length(islands[i].pos - p.pos) <= 0.5f) disp = int(i);
            if (disp < 0) {
                disp = int(islands.size());
                islands.push_back({p.pos, dead, dead ? "-- --" : _reading(0, 0)});
            }
            pumps.push_back({p.working, p.pos, p.spot, disp, int(si)});
        }
    }
}

void ProExtras::begin(const std::string& setting) {
    drive_t = 0;
    // "clear" stands twice to give it double weight in the draw.
    static constexpr const char* DRAW[] = {"clear", "clear", "rain", "fog", "night"};
    // Drawn even when the setting names a weather, so the random sequence moves on equally either
    // way. A setting that matches no name keeps the draw.
    std::string w = DRAW[_rng.range_int(0, 4)];
    for (const char* name : WEATHERS)
        if (setting == name) w = name;
    set_weather(w);
    _sink.toast("prologue.weather." + weather, "info");
}

void ProExtras::end() {
    stop_pump();
    set_weather("clear", true);
    blink = 0;
    _truck.st.steer_noise = 0;
}

void ProExtras::on_respawn() {
    sleep = std::max(0.0f, sleep - 0.3f);
    stop_pump();
}

void ProExtras::set_weather(const std::string& w, bool restore) {
    render::Environment* env = _look.env;
    // Without an environment only the name is kept; `update` still derives grip and rain on the
    // screen from it.
    if (!env) {
        weather = w;
        return;
    }
    // The look is saved once, before the first change, and every weather starts from it. Setting
    // rain twice therefore gives 1.6 times the saved fog, not 2.56 times.
    if (!_saved) {
        Look l;
        l.fog_density = env->fog_density;
        l.fog_color = env->fog_color;
        l.ambient_energy = env->ambient_energy;
        l.sun = _look.sun_energy ? _look.sun_energy() : 1.0f;
        l.top = env->sky_top;
        l.horizon = env->sky_horizon;
        l.ground_horizon = env->ground_horizon;
        l.ground_bottom = env->ground_bottom;
        _saved = l;
    }
    const Look& s = *_saved;
    env->fog_density = s.fog_density;
    env->fog_color = s.fog_color;
    env->ambient_energy = s.ambient_energy;
    // The sky colours are touched only when a sky is the background, here and in `_apply_row`.
    if (env->background == render::Background::sky) {
        env->sky_top = s.top;
        env->sky_horizon = s.horizon;
        env->ground_horizon = s.ground_horizon;
        env->ground_bottom = s.ground_bottom;
    }
    if (_look.set_sun_energy) _look.set_sun_energy(s.sun);
    rain_on = false;
    _sink.loop(RAIN_LOOP, "", -1.0, 0.5);
    weather = w;
    _truck.st.grip = 1.0f;
    // Any name other than the three below counts as clear, for which the look restored above is
    // already right.
    if (restore || (w != "rain" && w != "fog" && w != "night")) {
        if (w != "rain" && w != "fog" && w != "night") weather = "clear";
        _sys.head = false;
        return;
    }
    _apply_row(w);
    _sys.head = true;
    if (w == "rain") {
        _truck.st.grip = 0.78f;
        rain_on = true;
        _sink.loop(RAIN_LOOP, "weather/rain_window", 0.5, 1.0);
    }
}

// Needs both the environment and `_saved`, which `set_weather` has made sure of. Fields a weather
// does not set keep the values just restored.
void ProExtras::_apply_row(const std::string& w) {
    render::Environment& env = *_look.env;
    const Look& s = *_saved;
    const bool sky = env.background == render::Background::sky;
    float sun = s.sun;
    if (w == "rain") {
        if (sky)
            env.sky_top = hex("#4d5560"), env.sky_horizon = env.ground_horizon = hex("#7c848c");
        env.fog_color = hex("#7a8088");
        env.fog_density = s.fog_density * 1.6f;
        env.ambient_energy = s.ambient_energy * 0.75f;
        sun = s.sun * 0.35f;
    } else if (w == "fog") {
        if (sky)
            env.sky_top = hex("#9aa0a4"), env.sky_horizon = env.ground_horizon = hex("#b4b8ba");
        env.fog_color = hex("#b4b8ba");
        // The lower limit keeps fog visible in a scene that has almost none: a saved 0.01 gives
        // 0.032, a saved 0 gives 0.018.
        env.fog_density = std::max(s.fog_density * 3.2f, 0.018f);
        sun = s.sun * 0.5f;
    } else {
        if (sky) {
            env.sky_top = hex("#05070d");
            env.sky_horizon = env.ground_horizon = hex("#1a1e2c");
            env.ground_bottom = hex("#07080c");
        }
        env.fog_color = hex("#0c0f18");
        env.fog_density = s.fog_density * 1.2f;
        // Night sets fixed light levels instead of scaling the saved ones, so it is equally dark
        // whatever the scene's daylight was.
        env.ambient_energy = 0.14f;
        sun = 0.06f;
    }
    if (_look.set_sun_energy) _look.set_sun_energy(sun);
}

// Noise and grip are worked out from scratch on each call, so they do not build up, and a value
// written elsewhere lasts only until the next update.
void ProExtras::update(double dt, const ExtrasInput& in) {
    DriveState& st = _truck.st;
    const bool foot = _host.on_foot();
    drive_t += dt;
    if (foot)
        sleep = std::max(0.0f, sleep - float(dt / SLEEP_FALL));
    else if (drive_t > SLEEP_AFTER)
        sleep = std::min(1.0f, sleep + float(dt / SLEEP_RISE));
    const double gt = in.game_time;
    float noise = 0.05f * in.drunk * float(std::sin(0.8 * gt));
    // The second sway starts from nothing at 0.4, so there is no jump in the steering; at full
    // sleepiness it adds up to 0.03.
    if (sleep > 0.4f) noise += 0.05f * (sleep - 0.4f) * float(std::sin(0.37 * gt));
    st.steer_noise = noise;
    // The two losses multiply: rain with `drunk` at 0.5 gives 0.78 × 0.825, about 0.64.
    st.grip = (weather == "rain" ? 0.78f : 1.0f) * (1.0f - 0.35f * in.drunk);
    // A roof over the truck keeps the glass dry although the weather is still rain.
    _screen.raining =
        weather == "rain" && !_host.roof_over(glm::vec3(st.pos.x, st.y + 3.4f, st.pos.y), 12.0f);
    if (sleep > SLEEP_WARN) {
        const double pulse = std::max(0.0, std::sin(gt * (0.9 + sleep)));
        // The eighth power turns the sine into short blinks: at half height almost nothing is left
        // (0.004), at the peak 0.9 times `sleep`.
        blink = float(0.9 * sleep * std::pow(pulse, 8.0));
        // The warning is spoken once; `coffee` arms it again.
        if (!_sleep_msg) {
            _sleep_msg = true;
            _sink.say("prologue.sleep.warn", HOBO);
        }
    } else {
        blink = 0;
    }
    _smoke(dt, in);
    _pump_step(dt);
    if (!foot) _truck_e(dt, in);
}

void ProExtras::_smoke(double dt, const ExtrasInput& in) {
    if (smoke_t > 0) {
        smoke_t -= dt;
        // Drops a rounding remainder, so the next cigarette is not held back one step longer.
        if (smoke_t < 1e-9) smoke_t = 0;
        // The chance scales with the step, giving about six puffs a second at any step rate.
        if (_rng.chance(6.0 * dt))
            _sink.puff(in.camera + glm::vec3(float(_rng.range(-0.15, 0.15)), 0.05f,
                                             float(_rng.range(-0.15, 0.15))));
    }
    // One cigarette at a time, and on foot only with free hands; a press that does not pass is
    // dropped, not kept for later.
    if (!in.g || (_host.on_foot() && !in.hands_free) || smoke_t > 0) return;
    if (cigs <= 0) {
        _sink.toast("prologue.shop.noCigs", "info");
        return;
    }
    --cigs;
    smoke_t = SMOKE_SECS;
    sleep = std::max(0.0f, sleep - 0.4f);
    _sink.sound("ignite", 0.3);
    _sink.say("prologue.shop.smoke", HOBO);
    if (float* hp = _host.player_health()) *hp = std::max(20.0f, *hp - 3.0f);
}

void ProExtras::coffee() {
    sleep = 0;
    _sleep_msg = false;
}

// All or nothing: when the money falls short, neither balance, spending nor `bought` changes.
// Having exactly `n` is enough.
bool ProExtras::pay(const std::string& what, int n) {
    int& money = _host.money();
    if (money < n) {
        _sink.toast("prologue.money.none", "bad");
        _sink.sound("locked", 1.0);
        return false;
    }
    money -= n;
    _host.spent() += n;
    bought.push_back(what);
    return true;
}

bool ProExtras::_still() const {
    return std::abs(_truck.st.v) < STILL && _truck.st.topple <= 0.0f;
}

bool ProExtras::_full() const {
    return _sys.fuel >= FULL;
}

float ProExtras::_spot_dist(int pump) const {
    return plan_dist(_truck.st.pos, pumps[size_t(pump)].spot);
}

// Measures from the truck to the pump's parking spot, not to the pump itself. `best_d` starts at
// the reach, so -1 means none is close enough; on a tie the later pump wins.
int ProExtras::pump_near_truck() const {
    int best = -1;
    float best_d = PUMP_REACH;
    for (size_t i = 0; i < pumps.size(); ++i)
        if (const float d = _spot_dist(int(i)); d <= best_d) best = int(i), best_d = d;
    return best;
}

std::string ProExtras::_reading(double liters, double sum) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f л\n%d ₽", liters, int(std::lround(sum)));
    return b;
}

// The refusals come in order: dead pump, full tank, then less money than one litre costs. Nothing
// is charged here; the first litre is paid once it has run through.
void ProExtras::start_pump(int pump) {
    if (pump < 0 || size_t(pump) >= pumps.size()) return;
    const PumpRecord& p = pumps[size_t(pump)];
    if (!p.working) {
        _sink.say("prologue.fuel.dead", HOBO);
        _sink.sound("locked", 1.0, p.pos);
        return;
    }
    if (_full()) {
        _sink.toast("prologue.fuel.full", "info");
        return;
    }
    if (_host.money() < FUEL_PRICE) {
        _sink.toast("prologue.money.none", "bad");
        _sink.sound("locked", 1.0, p.pos);
        return;
    }
    // Only one fill can run, so an earlier one is closed and its display settled first.
    if (pumping) stop_pump();
    pumping = PumpFill{pump};
    islands[size_t(p.disp)].text = _reading(0, 0);
    _sink.sound("click", 0.6, p.pos);
    _sink.loop(PUMP_LOOP, "station/pump", 0.8, 0.05, p.pos + glm::vec3(0, 1.1f, 0));
    _sink.toast("prologue.fuel.start", "info");
}

void ProExtras::stop_pump(const std::string& reason) {
    if (!pumping) return;
    // Copied because the reset on the next line destroys the fill, whose totals are still needed
    // below.
    const PumpFill f = *pumping;
    pumping.reset();
    const glm::vec3 at = pumps[size_t(f.pump)].pos;
    // The display keeps what was paid: the litre under way is not charged.
    islands[size_t(pumps[size_t(f.pump)].disp)].text = _reading(f.liters, f.sum);
    _sink.loop(PUMP_LOOP, "", -1.0, 0.2);
    _sink.sound("click", 0.6, at);
    // The money was already taken litre by litre; this only reports it, and stays silent if no
    // whole litre was sold.
    if (f.liters >= 1) {
        _sink.sound("station/pay", 0.8, at);
        _sink.sound("coins", 1.0, at, 0.25);
        _sink.toast("prologue.fuel.paid", "good", {{"l", f.liters}, {"n", f.sum}});
    }
    if (!reason.empty()) _sink.toast(reason, "bad");
}

void ProExtras::_pump_step(double dt) {
    if (!pumping) return;
    const PumpRecord& p = pumps[size_t(pumping->pump)];
    // Moving off or standing beyond the leash breaks the fill; the litres already paid stay in the
    // tank.
    if (std::abs(_truck.st.v) > STILL || _spot_dist(pumping->pump) > PUMP_LEASH) {
        stop_pump("prologue.fuel.yanked");
        return;
    }
    PumpFill& f = *pumping;
    f.t += dt;
    // A loop, because a long step may cover several litres. The small tolerance keeps rounding in
    // the summed time from delaying a litre by a step.
    while (f.t >= SEC_PER_L - 1e-9) {
        f.t -= SEC_PER_L;
        // Checked before paying, so a full tank is never charged for another litre. `stop_pump`
        // destroys the fill that `f` refers to, so both exits must return at once.
        if (_full()) {
            _sys.fuel = 1.0f;
            stop_pump();
            _sink.toast("prologue.fuel.done", "good");
            return;
        }
        if (!pay("fuel", FUEL_PRICE)) {
            stop_pump();
            return;
        }
        ++f.liters;
        f.sum += FUEL_PRICE;
        _sys.fuel = std::min(1.0f, _sys.fuel + 1.0f / TANK_L);
        _sink.sound("station/counter", 0.7, p.pos);
    }
    // The tolerance above can leave the time slightly below zero, hence the limit. The display
    // runs ahead of the payment: 3 litres paid and half of the next show as 3.50.
    const double part = std::max(0.0, f.t) / SEC_PER_L;
    islands[size_t(p.disp)].text = _reading(f.liters + part, f.sum + part * FUEL_PRICE);
}

void ProExtras::_truck_e(double dt, const ExtrasInput& in) {
    // A ringing phone takes the key, and a hold already begun is lost.
    if (_host.ringing()) {
        hold_e = 0;
        return;
    }
    const bool still = _still();
    const int near = still ? pump_near_truck() : -1;
    // An empty tank away from any pump gives E two meanings, so leaving waits for the release:
    // shorter than `TAP` gets out, `TOW_HOLD` calls the tow, and letting go in between does
    // nothing.
    if (still && _sys.fuel <= EMPTY && near < 0) {
        if (in.e_held) {
            hold_e += dt;
        } else {
            if (hold_e > 0 && hold_e < TAP) _host.try_exit();
            hold_e = 0;
        }
        if (hold_e >= TOW_HOLD) {
            hold_e = 0;
            _host.fine("tow", TOW_PRICE);
            // Lifts the fuel above `EMPTY`, so a key still held does not start a second tow.
            _sys.fuel = 0.35f;
            _sink.toast("prologue.fuel.towDone", "bad");
            _host.respawn_at_checkpoint();
        }
        return;
    }
    hold_e = 0;
    if (!in.e) return;
    // A running fill is stopped before anything else, so getting out takes another press.
    if (pumping)
        stop_pump();
    else if (near >= 0)
        start_pump(near);
    else
        _host.try_exit();
}

// Asks in the same order as `_truck_e`, so the text names what the key would do; a change to one
// needs the same change in the other.
std::vector<PromptEntry> ProExtras::prompts() const {
    if (pumping) {
        char b[256];
        std::snprintf(b, sizeof b, "%s · %d %s · %d ₽",
                      _sink.text("prologue.fuel.stop").c_str(), pumping->liters,
                      _sink.text("prologue.fuel.l").c_str(), pumping->sum);
        return {{"E", b}};
    }
    if (!_still()) return {};
    if (const int near = pump_near_truck(); near >= 0) {
        if (pumps[size_t(near)].working)
            return {{"E", _sink.text("prologue.fuel.pump", {{"n", FUEL_PRICE}})}};
        return {{"E", _sink.text("prologue.fuel.deadPump")}};
    }
    if (_sys.fuel <= EMPTY) {
        std::string t = _sink.text("prologue.fuel.tow", {{"n", TOW_PRICE}});
        // Shows how far the hold has come: half of `TOW_HOLD` reads 50%.
        if (hold_e > 0) t += " " + std::to_string(std::lround(hold_e / TOW_HOLD * 100)) + "%";
        return {{"E", t}};
    }
    if (_truck.st.y <= 0.35f) return {{"E", _sink.text("prologue.foot.exitHint")}};
    return {};
}

// For a player standing at a pump. The reach is still measured from the truck, and a dead pump
// gives its text without a key.
PromptEntry ProExtras::pump_prompt(int pump) const {
    if (pump < 0 || size_t(pump) >= pumps.size()) return {};
    if (!pumps[size_t(pump)].working) return {"", _sink.text("prologue.fuel.deadPump")};
    if (pumping && pumping->pump == pump) {
        char b[256];
        std::snprintf(b, sizeof b, "%s · %d %s", _sink.text("prologue.fuel.stop").c_str(),
                      pumping->liters, _sink.text("prologue.fuel.l").c_str());
        return {"E", b};
    }
    if (_spot_dist(pump) <= PUMP_REACH)
        return {"E", _sink.text("prologue.fuel.pump", {{"n", FUEL_PRICE}})};
    return {"E", _sink.text("prologue.fuel.bringTruck")};
}

// True means the index names a pump, not that fuel is flowing: a dead pump or a truck too far away
// also returns true.
bool ProExtras::pump_use(int pump) {
    if (pump < 0 || size_t(pump) >= pumps.size()) return false;
    const PumpRecord& p = pumps[size_t(pump)];
    if (!p.working)
        _sink.sound("locked", 1.0, p.pos);
    else if (pumping && pumping->pump == pump)
        stop_pump();
    else if (_spot_dist(pump) <= PUMP_REACH)
        start_pump(pump);
    else
        _sink.toast("prologue.fuel.bringTruck", "bad");
    return true;
}

json ProExtras::dump() const {
    json ps = json::array(), ds = json::array();
    for (const PumpRecord& p : pumps)
        ps.push_back({{"working", p.working},
                      {"disp", p.disp},
                      {"station", p.station},
                      {"pos", {p.pos.x, p.pos.y, p.pos.z}}});
    for (const PumpIsland& i : islands) ds.push_back(i.text);
    // Stays null when no fill is running.
    json fill;
    if (pumping)
        fill = {{"pump", pumping->pump},
                {"t", pumping->t},
                {"liters", pumping->liters},
                {"sum", pumping->sum}};
    return {{"weather", weather},
            {"sleep", sleep},
            {"sleep_warned", _sleep_msg},
            {"blink", blink},
            {"cigs", cigs},
            {"smoke_t", smoke_t},
            {"drive_t", drive_t},
            {"hold_e", hold_e},
            {"rain", rain_on},
            {"raining", _screen.raining},
            {"grip", _truck.st.grip},
            {"steer_noise", _truck.st.steer_noise},
            {"head", _sys.head},
            {"pumps", ps},
            {"displays", ds},
            {"pumping", fill},
            {"bought", bought}};
}

}  // namespace game
