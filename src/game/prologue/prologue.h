#pragma once
// The optional opening of a game: the flight over the route, the loading of the client's
// things into the firm's truck at the factory, the drive along the road to the yard, and the
// hand-over of what arrived to the day (the props set into the yard truck's bed as they rode,
// the player at the town spawn, the day begun). The main scene makes one "Prologue" when a
// game starts with it, registers it as `prologue` of the hub and calls `begin`; it stays
// registered, inactive, after its end, so that the day's report can read its result.
//
// Its phases: "none", "intro", "load", "drive", "arrive", "done". `update` runs in the main
// scene's fixed step while active, `frame` in the rendered frame after the player's.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"
#include "engine/scene/object.h"
#include "game/player/player_services.h"
#include "game/prologue/press_latch.h"
#include "game/prologue/pro_intro.h"
#include "game/prologue/prologue_result.h"
#include "game/prologue/road.h"

namespace engine::physics {
class PhysicsWorld;
}

namespace game {

struct Services;
struct PropEnv;
class DriveTruck;
class Radio;
class RoadHazards;
class Traffic;
class RoadHooks;
class Player;
class Prop;
class ProExtras;
class ProRain;
class ProStations;
class ProOnFoot;
class TruckSoundSink;
class TruckSystems;

// What the prologue asks of the scene that made it. Each call may be empty (a bench).
struct PrologueHost {
    std::function<void(bool only_cargo)> load_yard_cargo;   // the yard truck's cargo list
    std::function<void()> begin_day;                        // the day's rules, from the prologue
    std::function<void(float metres)> set_shadow_distance;  // the sun's
    std::function<float()> graphics_shadow_distance;        // the graphics settings' value
    std::function<void()> apply_graphics;                   // once more, after the frame
    // The sun's energy for the drive's weather (empty: no sun).
    std::function<float()> sun_energy;
    std::function<void(float)> set_sun_energy;
};

class Prologue : public engine::Node3D, public ActionHook {
public:
    static constexpr const char* WORLD_SCENE = "assets/world/prologue_world.baked.glb";
    static constexpr const char* SPAWN_LIST = "data/spawned_props.json";
    static constexpr int BUDGET = 1500;
    static constexpr float DOOR_REACH = 2.2f, REAR_REACH = 2.3f, OTHER_SIDE = 3.2f;
    static constexpr double CONFIRM_SECS = 6.0, SKIP_SECS = 0.6;
    static constexpr float FACTORY_SHADOW = 140.0f;

    Prologue(Services& s, engine::physics::PhysicsWorld& physics, PropEnv& props, Player* player,
             PrologueHost host);
    ~Prologue() override;

    void enter_tree() override;  // the road
    // Once: the world and its collision, the truck and its companions, the factory cargo,
    // the player at the factory, then the intro. Without the world: an error naming it, no
    // prologue, and the day begins at once.
    void begin();
    void update(double h);  // the main scene's fixed step, while active
    void frame(double dt);  // the main scene's frame, after the player's
    void arrive(bool notify_net = true);
    void fine(const std::string& key, int value);

    // The player's hooks ahead of his own actions (null / false once done).
    std::vector<PromptEntry> hook_prompts() override;
    bool intercept(const std::string& kind) override;

    std::string hud_text() const;  // the drive status line; "" outside the drive
    engine::json eval_lines() const;
    engine::json result_json() const;  // null before the hand-over and after a full skip
    engine::json dump() const;
    // Test and script knobs ("prologue_set"): money, the canister (litres), cigarettes,
    // drowsiness, the call's time, the tank's fill; false for a bad value.
    bool set_from(const engine::json& r);
    bool place_truck(const engine::json& r);  // "truck_place", with `s_now` projected anew
    void register_commands();
    // "traffic_spawn": a vehicle at "s" in "lane" at "v" (m/s), optionally of "kind" ("car",
    // "lorry"); false (logged) for a bad value or without traffic.
    bool spawn_traffic(const engine::json& r);

    bool active = false, done = false;
    std::string phase = "none";
    double t = 0;
    float progress = 0, s_now = 0, lat_now = 0;
    int loaded_n = 0;
    double confirm_t = -1;
    float cp_s = 0;
    std::string cp_name = "factory";
    bool bridge_done = false;
    double wrong_t = 0;
    int money = BUDGET, declines = 0, lost = 0, left_behind = 0, spent = 0;
    std::vector<FineRecord> fines;
    std::optional<PrologueResult> result;
    bool skipped_full = false;
    // The phone call of the drive: "none", "ring", "recall", "talk", "over", "missed",
    // "gaveup"; its clock is the drive's time.
    struct PhoneCall {
        std::string state = "none";
        double t = 0;
        int line = -1;
        double at = -1;  // the drive time of the next ring; drawn at the first step
        std::vector<std::pair<bool, std::string>> lines;  // (the caller's, text)
    } call;
    double drive_t = 0;  // seconds since the drive began
    // The radio: the station playing (-1 off), the last one on, the ticker's state.
    int station_i = -1;
    std::vector<engine::WeakRef<Prop>> cargo;
    std::string light_state = "green";  // the traffic light's, while traffic runs
    std::optional<float> steer_lat;     // "truck_steer": follow that offset instead of A/D
    std::vector<std::string> events;    // the last message keys shown, for the dump
    double fade = 0, fade_target = 0;   // the full-screen black, 0 clear .. 1 black
    // The canister's litres, which scripts set ahead of the walk along the road.
    double canister = 0;

    DriveTruck* truck() const { return _truck; }
    const Road& road() const { return _road; }
    TruckSystems* sys() const { return _sys.get(); }
    ProExtras* extras() const { return _extras.get(); }
    const ProIntro& intro() const { return _intro; }
    ProOnFoot* onfoot() const { return _onfoot.get(); }
    // Network commands, also for tests: the load phase at once (ending the flight), and the
    // drive from the flight or the load (nothing once driving or done).
    void net_start_load();
    void net_start_drive();
    Traffic* traffic() const { return _traffic; }
    RoadHazards* hazards() const { return _hazards; }
    glm::vec3 cab_door() const;
    bool in_factory(float x, float z) const;
    int count_loaded() const;
    int live_cargo() const;

private:
    bool _load_world();
    void _make_truck();
    void _spawn_cargo();
    void _start_intro();
    void _start_load();
    void _load_step(double h);
    bool _load_use();
    void _start_drive();
    void _drive_step(double h);
    void _red_light();
    void _hand_over();
    void _make_traffic();       // the traffic and the hazards, at `begin`
    void _road_step(double h);  // their drive step
    void _end_traffic();        // the traffic and the hazards freed, at the hand-over
    void _on_crash(const std::string& kind);
    void _respawn(bool at_checkpoint);
    void _toast(const std::string& key, const std::string& kind, const engine::json& vars = {});
    void _say(const std::string& key, const engine::json& vars = {});
    void _hint(const std::string& key, double secs);
    Prop* _held() const;
    bool _aims() const;
    float _plan_dist(const glm::vec3& a, const glm::vec3& b) const;
    std::string _light_state() const;
    void _set_station(int i, bool silent);
    void _radio_step(double dt);
    void _ring(bool recall);
    void _phone(double dt);
    std::string _next_line(const std::string& key);
    void _radio_volume(double v);
    std::string _station_name(int i) const;
    double _topple_target = 0, _topple_from = 0, _topple_t = 0, _topple_dur = 0;
    // The drive's extras and their views (prologue_extras.cpp).
    class ExtrasLink;
    void _make_extras();
    void _extras_step(double h);
    void _extras_frame(double dt);
    float _rain_floor(const glm::vec3& from) const;

    Services& _s;
    engine::physics::PhysicsWorld& _physics;
    PropEnv& _props;
    Player* _player;
    PrologueHost _host;
    Road _road;
    engine::Node3D* _world = nullptr;
    engine::physics::BodyId _static = engine::physics::BodyId::none;
    DriveTruck* _truck = nullptr;
    std::unique_ptr<TruckSoundSink> _sink;
    std::unique_ptr<TruckSystems> _sys;
    ProIntro _intro;
    PressLatch _latch;
    double _skip_hold = 0;
    float _prev_s = -1;
    bool _river_fired = false;
    bool _offroad = false;
    double _real = 0, _real_prev = -1;  // the App's frame clock, for the intro's skip
    std::unique_ptr<RoadHooks> _hooks;  // the truck's off-road, rail and ground hooks
    int _total_spawned = 0;
    std::unique_ptr<Radio> _radio;  // null without music
    Traffic* _traffic = nullptr;    // children, from `begin`; the traffic goes at the hand-over
    RoadHazards* _hazards = nullptr;
    engine::Node* _fade_layer = nullptr;
    struct SavedView {
        float fov = 75.0f, far = 1500.0f, near = 0.03f;
    };
    std::optional<SavedView> _saved_view;  // the camera's own view before the flight
    int _st_last = 0, _air_tok = 0;
    bool _air_busy = false;
    double _news_t = 0;
    std::map<std::string, std::vector<int>> _bag;
    // The extras go before the truck and systems they hold on to.
    std::unique_ptr<ExtrasLink> _link;
    std::unique_ptr<ProExtras> _extras;  // freed at the hand-over, with the truck
    engine::json _extras_final;          // its record from then on
    ProStations* _stations = nullptr;
    ProRain* _rain = nullptr;
    engine::physics::BodyId _station_body = engine::physics::BodyId::none;
    // On foot and the door marker of the load phase.
    std::unique_ptr<ProOnFoot> _onfoot;
    engine::Node3D* _door_marker = nullptr;
    void _door_marker_step();
    void _link_foot_to_extras();
};

}  // namespace game
