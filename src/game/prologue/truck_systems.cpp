/*
 * Turns the driver's input and the truck's drive state into fuel, lamp energies, sounds and the
 * radio ticker's text. `begin` starts the loops, `update` steers them at each step, and `end`
 * stops them and darkens the lamps. Within a step the order matters: input sets the blinker first,
 * `_fuel` then writes the `throttle_mul` that `_sounds` reads, and the blinker's phase moves
 * before the lamp energies are sent.
 */
#include "game/prologue/truck_systems.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/ui/utf8.h"
#include "game/prologue/drive_model.h"

namespace game {
namespace {

// Exponential approach that doesn't depend on the step length: two half steps land where one whole
// step does. At rate 6, a 0.1 s step covers about 45 % of the gap.
float damp(float x, float target, float rate, double dt) {
    return x + (target - x) * (1.0f - float(std::exp(-double(rate) * dt)));
}

}  // namespace

void TruckSystems::begin() {
    running = true;
    overlay_shown = true;
    _sink.sample("truck/eng_start", 0.9);
    _sink.sample("truck/seatbelt", 0.6);
    // Started silent; the first step sets their levels and rates.
    for (const auto& [id, ref] : ENG_ON) _sink.loop(id, 0.0, 0.0, 1.0);
    // The suffix keeps these loops apart from those of `ENG_ON`, even for an id that is in both
    // sets.
    for (const auto& [id, ref] : ENG_OFF) _sink.loop(std::string(id) + "#off", 0.0, 0.0, 1.0);
    for (const char* id : {"truck/road", "truck/wind", "truck/tyre_squeal"})
        _sink.loop(id, 0.0, 0.0, 1.0);
}

// May be called when not running: the stop sound is then skipped. `running` is cleared before the
// lamps are sent, which makes every energy 0 although `head` keeps its value for the next `begin`.
void TruckSystems::end() {
    if (running) _sink.sample("truck/eng_stop", 0.8);
    running = false;
    for (const auto& [id, ref] : ENG_ON) _sink.loop(id, -1.0, 0.3, 1.0);
    for (const auto& [id, ref] : ENG_OFF) _sink.loop(std::string(id) + "#off", -1.0, 0.3, 1.0);
    for (const char* id : {"truck/road", "truck/wind", "truck/tyre_squeal"})
        _sink.loop(id, -1.0, 0.3, 1.0);
    set_blinker("");
    braking = reverse = false;
    _sink.lamps(lamp_energies());
    overlay_shown = false;
}

// Setting the current value again changes nothing, so the phase isn't restarted. Otherwise the
// phase starts over with the lamp counted as dark, which makes the next lit step click. The off
// click sounds here if a lit blinker is cleared, not when one side replaces the other.
void TruckSystems::set_blinker(const std::string& b) {
    if (b == blink) return;
    blink = b;
    bl_t = 0;
    cancel_armed = false;
    if (b.empty() && bl_on) _sink.sample("truck/blinker_off", 0.5);
    bl_on = false;
}

void TruckSystems::set_headlights(bool on) {
    head = on;
    _sink.sample("truck/key", 0.4);
}

void TruckSystems::on_respawn() {
    // Raises a low tank to a quarter and leaves a fuller one alone: 0.1 becomes 0.25, 0.6 stays.
    fuel = std::max(fuel, 0.25f);
    set_blinker("");
}

void TruckSystems::radio_indicator(const std::string& icon, const std::string& text, bool on) {
    indicator = icon + " " + text;
    indicator_alpha = on ? 1.0f : 0.45f;
    radio_text = on ? text : "OFF";
}

void TruckSystems::air_say(const std::string& icon, const std::string& text,
                           std::function<void()> on_done) {
    // Decoded to code points, so that the ticker never cuts a multi-byte character in half. A text
    // still running is replaced without its callback being called.
    air = AirText{engine::ui::utf8_decode(text), 0, 0, 0, icon, std::move(on_done)};
    ticker.clear();
    ticker_shown = true;
}

void TruckSystems::air_clear() {
    air.reset();
    ticker.clear();
    ticker_shown = false;
}

void TruckSystems::_ticker(double dt) {
    if (!air) return;
    if (air->shown < air->text.size()) {
        air->acc += float(dt);
        size_t added = 0;
        // A long step may reveal several characters, and the time left over stays in `acc` for the
        // next one.
        while (air->acc >= NEWS_CHAR && air->shown < air->text.size()) {
            air->acc -= NEWS_CHAR;
            ++air->shown, ++added;
        }
        if (added > 0)
            ticker = air->icon + " " +
                     engine::ui::utf8_encode(std::u32string_view(air->text).substr(0, air->shown));
        return;
    }
    air->hold += float(dt);
    if (air->hold < NEWS_HOLD) return;
    // Taken out before `air_clear` destroys it, and called last, so that a callback which starts
    // the next text doesn't have it cleared.
    std::function<void()> done = std::move(air->done);
    air_clear();
    if (done) done();
}

void TruckSystems::update(double dt, const SystemsInput& in) {
    const DriveState& t = _truck.st;
    // A toppled truck ignores the keys, as does one without controls.
    const bool keys = in.controls && t.topple <= 0;
    const float throttle = keys && in.throttle ? 1.0f : 0.0f;
    const bool brake = keys && in.brake;
    if (keys) {
        // These inputs toggle at each step in which they are set, so they must be true for one
        // step per press.
        if (in.lights) set_headlights(!head);
        if (in.blink_left) set_blinker(blink == "left" ? "" : "left");
        if (in.blink_right) set_blinker(blink == "right" ? "" : "right");
        if (in.hazard) set_blinker(blink == "hazard" ? "" : "hazard");
    }
    _auto_cancel();
    _fuel(dt, throttle);
    const float speed = t.v;
    braking = brake && speed > 0.5f;
    reverse = speed < -0.3f;
    // Screech when the pedal goes down fast; a squeal as the speed falls through 2.5 m/s.
    if (brake && !prev_brake && speed > 16.0f)
        _sink.sample("truck/tyre_screech", 0.6 + std::min(0.4, (speed - 16.0) / 20.0));
    if (brake && prev_speed > 2.5f && speed <= 2.5f && speed > 0 && _rng.chance(0.75))
        _sink.sample("truck/brake_squeal", 0.6);
    prev_brake = brake;
    prev_speed = speed;
    if (reverse && running) {
        beep_t -= float(dt);
        if (beep_t <= 0) {
            beep_t = 0.9f;
            _sink.sample("elec/beep", 0.35, true);
        }
    } else {
        // Kept at zero outside reverse, so the first beep comes at once and the others 0.9 s
        // apart.
        beep_t = 0;
    }
    _blinker_cycle(dt);
    _sink.lamps(lamp_energies());
    if (running) _sounds(dt, in, throttle);
    _ticker(dt);
}

void TruckSystems::_auto_cancel() {
    if (blink != "left" && blink != "right") return;
    // Positive when steering towards the signalled side. Going past 0.12 arms the cancel, and
    // coming back within 0.03 of straight clears the blinker; small corrections before the turn
    // don't. Hazard lights are left alone.
    const float a = blink == "left" ? _truck.st.steer : -_truck.st.steer;
    if (a > 0.12f) cancel_armed = true;
    if (cancel_armed && std::abs(a) < 0.03f) set_blinker("");
}

void TruckSystems::_blinker_cycle(double dt) {
    if (blink.empty()) return;
    bl_t = std::fmod(bl_t + float(dt), BLINK_PERIOD);
    const bool lit = bl_t < BLINK_ON;
    if (lit != bl_on) _sink.sample(lit ? "truck/blinker_on" : "truck/blinker_off", 0.5);
    bl_on = lit;
}

void TruckSystems::_fuel(double dt, float throttle) {
    const bool moving = std::abs(_truck.st.v) > 0.5f || throttle > 0;
    // Full throttle burns `FUEL_RATE`, rolling without throttle 0.2 of it, and standing idle 0.2 *
    // 0.3 = 0.06. An empty tank sets the truck's throttle factor to 0.
    fuel -= float(dt) * FUEL_RATE * (0.2f + 0.8f * throttle) * (moving ? 1.0f : 0.3f);
    fuel = std::max(0.0f, fuel);
    _truck.st.throttle_mul = fuel > 0 ? 1.0f : 0.0f;
    // Warns once per drop below the limit; refilling to `LOW_FUEL` or more arms it again.
    if (fuel < LOW_FUEL && !low_warned) {
        low_warned = true;
        _sink.say("prologue.fuel.low", "prologue.who.hobo");
        _sink.sample("elec/beep", 0.6);
    } else if (fuel >= LOW_FUEL) {
        low_warned = false;
    }
}

float TruckSystems::lamp_energy(const std::string& key) const {
    if (!running) return 0;
    const bool left = bl_on && (blink == "left" || blink == "hazard");
    const bool right = bl_on && (blink == "right" || blink == "hazard");
    if (key == "head") return head ? 3.2f : 0;
    if (key == "beam") return head ? 2.2f : 0;
    // With the headlights on, the brake lamps glow at 0.8 and rise to 3.5 under braking.
    if (key == "brake") return braking ? 3.5f : (head ? 0.8f : 0);
    if (key == "rev") return reverse ? 2.5f : 0;
    if (key == "tail") return head ? 1.6f : 0;
    if (key == "marker") return head ? 1.8f : 0;
    if (key == "fog") return head ? 2.0f : 0;
    if (key == "blinkL") return left ? 3.0f : 0;
    if (key == "blinkR") return right ? 3.0f : 0;
    return 0;
}

std::map<std::string, float> TruckSystems::lamp_energies() const {
    std::map<std::string, float> out;
    for (const char* k : LAMP_KEYS) out[k] = lamp_energy(k);
    out["beam"] = lamp_energy("beam");
    return out;
}

void TruckSystems::_sounds(double dt, const SystemsInput& in, float throttle) {
    const DriveState& t = _truck.st;
    const float k = std::clamp(std::abs(t.v) / DriveModel::VMAX, 0.0f, 1.0f);
    const float eff = throttle * t.throttle_mul;
    const float r = t.rpm;
    // The smoothed load blends the two engine sets: from 0 to 1, the on-load factor goes from 0.21
    // to 0.85 and the off-load one from 0.6 to 0. Each loop's rate is the rpm over its own
    // reference, held to 0.6-1.6.
    load = damp(load, eff, 6.0f, dt);
    const auto on = crossfade(ENG_ON, r);
    for (size_t i = 0; i < ENG_ON.size(); ++i)
        _sink.loop(ENG_ON[i].first, on[i] * (0.25 + 0.75 * load) * 0.85, 0.06,
                   std::clamp(r / ENG_ON[i].second, 0.6f, 1.6f));
    const auto off = crossfade(ENG_OFF, r);
    for (size_t i = 0; i < ENG_OFF.size(); ++i)
        _sink.loop(std::string(ENG_OFF[i].first) + "#off", off[i] * (1.0 - load) * 0.6, 0.06,
                   std::clamp(r / ENG_OFF[i].second, 0.6f, 1.6f));
    _sink.loop("truck/road", k * (in.offroad ? 0.25 : 0.55), 0.15, 0.8 + 0.4 * k);
    // Wind grows with the square of speed and road noise linearly, so wind matters mostly when
    // fast.
    _sink.loop("truck/wind", k * k * (in.cabin_view ? 0.45 : 0.7), 0.2, 0.85 + 0.3 * k);
    const float limit = 7.2f * t.grip * (t.wet_t > 0 ? 0.7f : 1.0f) * (in.offroad ? 0.75f : 1.0f);
    // Squeal starts at 80 % of the grip limit and is full 3 m/s² later: with grip 1 on dry road,
    // from 5.76 to 8.76. Braking and `space` add to it before the final clamp.
    float sq = std::clamp((std::abs(t.lat_acc) - 0.8f * limit) / 3.0f, 0.0f, 1.0f);
    const bool keys = in.controls && t.topple <= 0;
    if (keys && in.brake && t.v > 8.0f) sq += 0.35f;
    if (keys && in.space && std::abs(t.v) > 5.0f) sq += 0.6f;
    sq = std::clamp(sq, 0.0f, 1.0f);
    _sink.loop("truck/tyre_squeal", 0.7 * sq, 0.05, 0.9 + 0.2 * sq);
    if (fuel < 0.04f || t.hp < 20) {
        sputter_t -= float(dt);
        if (sputter_t <= 0) {
            // The next sputter follows after 1.25 to 3.5 s.
            sputter_t = float(_rng.range(2.5, 7.0) * 0.5);
            _sink.sample("truck/eng_sputter", 0.9);
        }
    }
}

}  // namespace game
