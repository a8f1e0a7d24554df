#pragma once
// The drive's extras: the drive's weather (sky, fog, light, grip, headlights, rain), the
// driver's drowsiness with its dark blinks and drift, the beer's wandering steering and
// slippery tyres, cigarettes smoked with G, and at the fuel stations the pumps, the payments
// from the drive's budget and the tow. Plain logic over the truck's model and systems: what it
// shows and plays goes out through an `ExtrasSink`, what it asks of the drive through an
// `ExtrasHost`, so a test can drive it with a clock of its own and the prologue can show it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/core/interact.h"
#include "game/prologue/prologue_data.h"

namespace engine {
class Rng;
namespace render {
struct Environment;
}
}  // namespace engine

namespace game {

class DriveModel;
class TruckSystems;
struct Windscreen;

// Where the extras' feedback goes. Keys are text keys; sounds are manifest ids.
class ExtrasSink {
public:
    virtual void toast(const std::string& key, const std::string& kind,
                       const engine::json& vars = {}) = 0;
    virtual void say(const std::string& key, const std::string& speaker) = 0;
    // A one-shot sound, at a place when given, `delay` seconds from now.
    virtual void sound(const std::string& id, double vol, std::optional<glm::vec3> pos = {},
                       double delay = 0.0) = 0;
    // A loop under a key: started from a random point fading in over `fade` seconds, or
    // (vol below 0) faded out over `fade` and dropped. A missing sound is silent.
    virtual void loop(const std::string& key, const std::string& id, double vol, double fade,
                      std::optional<glm::vec3> pos = {}) = 0;
    virtual void puff(const glm::vec3& p) = 0;  // a light smoke puff
    // The text of a key with its variables (a missing key shows the key).
    virtual std::string text(const std::string& key, const engine::json& vars = {}) const = 0;

protected:
    ~ExtrasSink() = default;
};

// What the extras ask of the drive around them.
class ExtrasHost {
public:
    virtual int& money() = 0;  // the drive's budget, whole roubles
    virtual int& spent() = 0;
    virtual bool on_foot() const = 0;
    virtual bool ringing() const = 0;  // the phone rings: E answers it
    virtual void try_exit() = 0;       // the in-truck E that nothing else took
    virtual void fine(const std::string& key, int value) = 0;
    virtual void respawn_at_checkpoint() = 0;  // the fade, health 60
    // Whether a ray from `from` straight up over `len` metres meets the world (the truck's
    // own bed left out).
    virtual bool roof_over(const glm::vec3& from, float len) const = 0;
    virtual float* player_health() = 0;  // null without a player

protected:
    ~ExtrasHost() = default;
};

// What the weather changes. Without an environment only the weather is recorded; a sky
// that is not the procedural one keeps its colours; without a sun the sun counts as 1.0.
struct WeatherLook {
    engine::render::Environment* env = nullptr;
    std::function<float()> sun_energy;
    std::function<void(float)> set_sun_energy;
};

// One step's player and keys (presses counted once).
struct ExtrasInput {
    double game_time = 0;
    glm::vec3 camera{0.0f};
    float drunk = 0;         // 0 .. 1.5
    bool hands_free = true;  // on foot: no prop held, no active pocket item
    bool g = false, e = false, e_held = false;
};

// A pump of a station: its island's display (`disp`) shows the litres and the price.
struct PumpRecord {
    bool working = true;
    glm::vec3 pos{0.0f}, spot{0.0f};
    int disp = 0;
    int station = 0;
};

// A pump island: the pumps within 0.5 m of its first share it and its display.
struct PumpIsland {
    glm::vec3 pos{0.0f};
    bool dead = false;
    std::string text;  // what the display shows
};

// A running fill-up: seconds toward the next litre, the whole litres and roubles paid.
struct PumpFill {
    int pump = 0;
    double t = 0;
    int liters = 0, sum = 0;
};

class ProExtras {
public:
    static constexpr int FUEL_PRICE = 52, TOW_PRICE = 1000, TOILET_PRICE = 50;
    static constexpr float TANK_L = 40.0f;
    static constexpr double SEC_PER_L = 0.5;
    static constexpr float PUMP_REACH = 4.6f, PUMP_LEASH = 5.5f, STILL = 0.8f;
    static constexpr double TOW_HOLD = 1.5, TAP = 0.35;
    static constexpr float SLEEP_WARN = 0.35f;
    static constexpr double SLEEP_AFTER = 120.0, SLEEP_RISE = 70.0, SLEEP_FALL = 90.0;
    static constexpr double SMOKE_SECS = 8.0;
    static constexpr int RAIN_STREAKS = 1400;
    static constexpr const char* WEATHERS[] = {"clear", "rain", "fog", "night"};

    // Every piece outlives the extras.
    ProExtras(DriveModel& truck, TruckSystems& sys, Windscreen& screen, ExtrasHost& host,
              ExtrasSink& sink, engine::Rng& rng, WeatherLook look = {});

    // Once: the stations' pumps and islands (a station without pumps has none).
    void setup(const std::vector<StationRecord>& stations);
    // The drive starts: a weather drawn (clear 40 %, each other 20 %), or `setting` when it
    // names one ("random" or anything else draws), set and toasted.
    void begin(const std::string& setting);
    void update(double dt, const ExtrasInput& in);
    void end();  // the hand-over: no pumping, the look of the drive's start, no blinks
    void on_respawn();

    // Sets a weather (an unknown name counts as "clear"); `restore` only puts the saved look
    // back with the headlights off.
    void set_weather(const std::string& w, bool restore = false);
    // Pays `n` from the budget for `what`; a short budget refuses with "prologue.money.none"
    // and "locked", changing nothing.
    bool pay(const std::string& what, int n);
    // The pump whose spot is nearest the truck in plan view within 4.6 m, or -1.
    int pump_near_truck() const;
    void start_pump(int pump);
    void stop_pump(const std::string& reason = {});
    // The coffee: drowsiness to 0 and its warning said again at the next pass.
    void coffee();

    std::vector<PromptEntry> prompts() const;  // in the truck
    // A pump's spot on foot: its prompt, and its E (true: handled).
    PromptEntry pump_prompt(int pump) const;
    bool pump_use(int pump);

    engine::json dump() const;

    std::string weather = "clear";
    float sleep = 0;  // drowsiness, 0..1
    int cigs = 0;
    double smoke_t = 0;
    double drive_t = 0;
    double hold_e = 0;
    float blink = 0;       // the drowsy blink's black, 0..1
    bool rain_on = false;  // the rain falls (its emitter is shown)
    std::vector<PumpRecord> pumps;
    std::vector<PumpIsland> islands;
    std::optional<PumpFill> pumping;
    std::vector<std::string> bought;

private:
    struct Look {
        float fog_density = 0, ambient_energy = 1, sun = 1;
        glm::vec3 fog_color{0.0f}, top{0.0f}, horizon{0.0f}, ground_horizon{0.0f},
            ground_bottom{0.0f};
    };
    void _apply_row(const std::string& w);
    void _pump_step(double dt);
    void _truck_e(double dt, const ExtrasInput& in);
    void _smoke(double dt, const ExtrasInput& in);
    bool _still() const;
    bool _full() const;
    float _spot_dist(int pump) const;
    static std::string _reading(double liters, double sum);

    DriveModel& _truck;
    TruckSystems& _sys;
    Windscreen& _screen;
    ExtrasHost& _host;
    ExtrasSink& _sink;
    engine::Rng& _rng;
    WeatherLook _look;
    std::optional<Look> _saved;
    bool _sleep_msg = false;
};

}  // namespace game
