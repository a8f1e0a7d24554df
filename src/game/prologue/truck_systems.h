#pragma once
// The drivable truck's electrics and engine noise: the tank and its consumption, the lamps
// (headlights, brake and reversing lights, blinkers that cancel themselves after a turn), the
// engine sound blended from recorded loops by engine speed and load, the road, wind and tyre
// sounds, and the reversing beeper. Plain logic over a `DriveModel`; what it plays and lights
// goes out through a `TruckSystemsSink`, so a test can read it and the node can show it.
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Rng;
}

namespace game {

class DriveModel;

// Where the systems' feedback goes. A loop is named by its manifest id, with "#off" after
// it for the off-load engine set (whose first loop is also the on-load set's first); a
// negative volume stops it over `tc` seconds.
class TruckSystemsSink {
public:
    virtual void sample(const std::string& id, double vol, bool at_truck = false) = 0;
    virtual void loop(const std::string& id, double vol, double tc, double rate) = 0;
    virtual void say(const std::string& key, const std::string& speaker) = 0;
    virtual void lamps(const std::map<std::string, float>& energy) = 0;

protected:
    ~TruckSystemsSink() = default;
};

// One step's inputs: held keys and presses (counted once, `PressLatch`), and the views.
struct SystemsInput {
    bool controls = true;  // false while the player is on foot: no key is read
    bool throttle = false, brake = false, space = false;
    bool lights = false, blink_left = false, blink_right = false, hazard = false;  // pressed
    bool offroad = false;
    bool cabin_view = true;
};

class TruckSystems {
public:
    static constexpr float FUEL_RATE = 1.0f / 150.0f;
    static constexpr float BLINK_PERIOD = 0.8f, BLINK_ON = 0.42f;
    static constexpr float LOW_FUEL = 0.18f;
    static constexpr float NEWS_CHAR = 0.04f, NEWS_HOLD = 4.0f;
    static constexpr std::array<std::pair<const char*, float>, 5> ENG_ON{
        {{"truck/eng_on_800", 800},
         {"truck/eng_on_1500", 1500},
         {"truck/eng_on_2400", 2400},
         {"truck/eng_on_3400", 3400},
         {"truck/eng_on_4400", 4400}}};
    static constexpr std::array<std::pair<const char*, float>, 3> ENG_OFF{
        {{"truck/eng_on_800", 800}, {"truck/eng_off_1500", 1500}, {"truck/eng_off_3000", 3000}}};
    static constexpr const char* LAMP_KEYS[] = {"head",   "brake", "rev",    "blinkL",
                                                "blinkR", "tail",  "marker", "fog"};

    TruckSystems(DriveModel& truck, TruckSystemsSink& sink, engine::Rng& rng)
        : _truck(truck), _sink(sink), _rng(rng) {}

    void begin();  // the engine starts: its loops at volume 0, the start samples
    void end();    // the engine stops: loops silent, blinker off, lamps dark
    void update(double dt, const SystemsInput& in);

    void set_blinker(const std::string& b);
    void set_headlights(bool on);
    void on_respawn();
    // The radio's line: icon + " " + text, full when on, at 0.45 opacity when off; the cab's
    // display shows the text, or "OFF".
    void radio_indicator(const std::string& icon, const std::string& text, bool on);
    // The ticker types a text at NEWS_CHAR a character, holds it NEWS_HOLD, clears, then
    // calls `on_done`. A new text replaces one under way without calling its callback;
    // `air_clear` empties it at once, calling nothing.
    void air_say(const std::string& icon, const std::string& text,
                 std::function<void()> on_done = {});
    void air_clear();

    // Equal-power crossfade weights of a table of reference speeds at engine speed r.
    template <size_t N>
    static std::array<float, N> crossfade(const std::array<std::pair<const char*, float>, N>& t,
                                          float r);
    // The energy of a lamp kind (and "beam" for the headlight beams) in the current state.
    float lamp_energy(const std::string& key) const;
    std::map<std::string, float> lamp_energies() const;

    float fuel = 0.6f;
    std::string blink;
    bool head = false, braking = false, reverse = false, running = false;
    float load = 0;
    float bl_t = 0;
    bool bl_on = false, cancel_armed = false;
    bool low_warned = false;
    bool prev_brake = false;
    float prev_speed = 0;
    float sputter_t = 4.0f, beep_t = 0;
    std::string radio_text = "FM --.-";
    // The overlay's state (layer 5): shown between begin and end.
    bool overlay_shown = false;
    std::string indicator;
    float indicator_alpha = 0.45f;
    struct AirText {
        std::u32string text;
        size_t shown = 0;
        float acc = 0, hold = 0;
        std::string icon;
        std::function<void()> done;
    };
    std::optional<AirText> air;
    std::string ticker;  // what the ticker's label shows
    bool ticker_shown = false;

private:
    void _blinker_cycle(double dt);
    void _auto_cancel();
    void _fuel(double dt, float throttle);
    void _sounds(double dt, const SystemsInput& in, float throttle);
    void _ticker(double dt);

    DriveModel& _truck;
    TruckSystemsSink& _sink;
    engine::Rng& _rng;
};

template <size_t N>
std::array<float, N> TruckSystems::crossfade(const std::array<std::pair<const char*, float>, N>& t,
                                             float r) {
    std::array<float, N> w{};
    if (r <= t[0].second) {
        w[0] = 1;
        return w;
    }
    if (r >= t[N - 1].second) {
        w[N - 1] = 1;
        return w;
    }
    for (size_t i = 0; i + 1 < N; ++i) {
        const float a = t[i].second, b = t[i + 1].second;
        if (a <= r && r <= b) {
            const float f = (r - a) / (b - a);
            w[i] = std::cos(f * 1.5707963f);
            w[i + 1] = std::sin(f * 1.5707963f);
            break;
        }
    }
    return w;
}

}  // namespace game
