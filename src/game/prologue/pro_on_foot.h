#pragma once
// On foot during the drive: the player stops the truck anywhere, gets out and walks about:
// looks the truck over, opens the cargo doors, pours the canister into the tank, buys at a
// station's shop, uses its toilet, siphons fuel from a parked car or relieves himself by the
// road. While he is on foot the truck stands still and its cargo lies loose in the bed; getting
// back in locks what is still in the bed and counts what was left outside.
//
// The driver makes one in `begin`, after the truck and its systems, steps it in every drive
// step, routes the player's prompts and use to it while it is active, and forces the player
// back in on arrival. What the drive extras own (the payments, the pumps, drowsiness) comes in
// through `FootHooks`; an empty hook has the simple behaviour its comment names.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/core/interact.h"

namespace engine {
class Node3D;
}
namespace engine::physics {
class PhysicsWorld;
}

namespace game {

struct Services;
struct PrologueData;
class Player;
class Prologue;
class ProFootLayer;
class SoundHandle;

// A station site as on foot sees it: where its shop counter and toilet are.
struct StationSite {
    std::string kind;
    glm::vec3 o{0.0f};
    struct Vendor {
        glm::vec3 pos{0.0f}, ask{0.0f};
    };
    std::optional<Vendor> vendor;
    struct Toilet {
        glm::vec3 pos{0.0f}, door{0.0f};
    };
    std::optional<Toilet> toilet;
    std::optional<glm::vec3> door_center;
};

struct ParkedCar {
    glm::vec3 pos{0.0f}, cap{0.0f};
    double fuel = 0.5;  // fill of a 40-litre tank, 0..1
    bool owner = false, guarded = false;
    double siphoned = 0;  // litres taken
};

struct SiphonGame {
    int car = -1;      // index into `cars`
    double x = 0;      // the marker, 0..1
    double dir = 1;    // +1 or -1
    double sp = 1.25;  // bar lengths a second
    double z0 = 0.3, w = 0.13;
    int tries = 3;
    double handled = 0;  // the game time of the last handled press
};

// A place where the player can act; rebuilt from the truck's pose at every ask.
struct FootSpot {
    std::string kind;  // "enter", "inspect", "cargo", "cap", "pump", "shop", "toilet", "car"
    glm::vec2 p{0.0f};
    float r = 0;
    int o = -1;  // the pump, station or parked car
};

// What on foot asks of the drive extras. An empty `pay` takes the driver's money itself.
struct FootHooks {
    std::function<bool(const std::string& what, int n)> pay;
    std::function<void()> stop_pump;
    std::vector<glm::vec3> pump_pos;  // each pump's position
    std::function<std::vector<PromptEntry>(int)> pump_prompts;
    std::function<bool(int)> pump_use;
    std::function<std::string()> pump_line;  // the status panel's running pump line, or ""
    std::function<void()> coffee;            // drowsiness off, its warning re-armed
};

class ProOnFoot {
public:
    static constexpr double CAN_CAP = 20.0, TANK_L = 40.0;
    static constexpr float EXIT_SPEED = 0.8f, BRIDGE_Y = 0.35f;
    static constexpr double REENTER_SECS = 0.6, LANE_WARN_SECS = 20.0;
    static constexpr float STATION_R = 46.0f, LANE_LAT = 7.5f;
    static constexpr int TOILET_PRICE = 50, SIPHON_FINE = 500;
    struct ShopItem {
        const char* id;
        int price;
        const char* icon;
    };
    static constexpr ShopItem SHOP[] = {{"shawarma", 199, "🌯"}, {"beer", 89, "🍺"},
                                        {"cigs", 150, "🚬"},        {"water", 45, "💧"},
                                        {"chips", 79, "🥔"},     {"coffee", 60, "☕"}};

    ProOnFoot(Services& s, engine::physics::PhysicsWorld& physics, Prologue& pro, Player* player);
    ~ProOnFoot();

    // Once, from the driver's `begin`: the stations and parked cars of `data` (the cars built
    // as boxes under `world`, which may be null), and the panels.
    void setup(const PrologueData& data, engine::Node3D* world);

    bool can_exit();  // toasts why not, when it is the speed or the bridge
    bool try_exit();
    void exit();
    void enter(bool forced);
    // The drive's start counts as an entry: the press that started it does not get out.
    void note_entry();
    std::vector<PromptEntry> prompts();  // empty: the player's own
    bool use();                          // false: the player's own use runs
    void update(double dt);              // every drive step; nothing unless active
    void dispose();

    // Actions, also for tests and scripts.
    void open_shop(int station);
    void close_shop();
    bool buy(int index);  // index into SHOP
    void start_siphon(int car);
    void siphon_attempt();
    void end_siphon();

    std::vector<FootSpot> spots() const;
    std::optional<FootSpot> spot_at(const glm::vec3& p) const;
    engine::json dump() const;
    std::string status_text() const;  // the panel's markup (the shop's while one is open)

    FootHooks hooks;
    std::function<bool(const std::string& code)> pressed;  // a key pressed in this step
    bool active = false;
    double canister = 0;
    int shop_open = -1;  // the station whose counter is open
    std::optional<SiphonGame> game;
    double pee_t = 0, last_relief = -99, stand_t = 0;
    std::vector<StationSite> stations;
    std::vector<ParkedCar> cars;
    std::vector<std::string> bought;  // paid here while `hooks.pay` is empty

private:
    bool _pay(const std::string& what, int n);
    void _inspect();
    void _pour();
    void _toilet();
    void _shop_step();
    void _siphon_step(double dt);
    void _caught(ParkedCar& car);
    void _pee_step(double dt);
    void _stop_pee();
    void _lane_step(double dt);
    void _panel();
    void _build_car(engine::Node3D& world, const glm::vec3& pos, float L, float W, float H,
                    float yaw, float rotz, bool wreck, const glm::vec3& cap);
    bool _near_station(const glm::vec3& p) const;
    float _plan(const glm::vec3& a, const glm::vec3& b) const;
    glm::vec3 _me() const;
    void _toast(const std::string& key, const std::string& kind, const engine::json& vars = {});
    void _say(const std::string& key, const std::string& who, const engine::json& vars = {});
    void _hint(const std::string& key, double secs);
    void _sound(const std::string& name, std::optional<glm::vec3> pos, double vol);
    void _later(double secs, std::function<void()> fn);
    double _fuel() const;
    void _set_fuel(double fill);

    Services& _s;
    engine::physics::PhysicsWorld& _physics;
    Prologue& _pro;
    Player* _player;
    ProFootLayer* _layer = nullptr;
    std::shared_ptr<SoundHandle> _pee_sound;
    double _enter_t = -9;
    bool _warned = false;
};

}  // namespace game
