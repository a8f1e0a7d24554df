#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/io/json.h"
#include "engine/scene/node3d.h"
#include "game/ui/menu.h"

namespace engine::physics {
class PhysicsWorld;
}
namespace engine::render {
class Camera3D;
class DirectionalLight3D;
}  // namespace engine::render
namespace engine::assets {
class ModelRenderSync;
}

namespace game {

struct Services;
struct PropEnv;
struct RoundReport;
class CarpetKeeper;
class Customer;
class Elevator;
class FireSystem;
class Fixture;
class FX;
class FxDraw;
class ContactShadows;
class GameManager;
class GfxTuner;
class TouchUI;
struct GfxTargets;
class HUD;
class Interact;
class Inventory;
class LampPool;
class MainDayWorld;
class MainHudSource;
class MainLawn;
class PaintSystem;
class PhysicsSpace;
class Player;
class ShardSystem;
class PropBridge;
class SpaceBodies;
class TownSim;
struct TownServices;
struct CustomerServices;
class WaterSystem;
class WorldLoader;
class YardTruck;
class MainTruck;
class DriveTest;
class Prologue;
class MainSessionScene;

// Whoever holds the main scene and can build it again (the program).
class SceneHost {
public:
    virtual void reload_main() = 0;  // frees the scene after this frame and builds a new one

protected:
    ~SceneHost() = default;
};

// The main scene: the composition root of a day. It builds the world and every system in a
// fixed order when it enters the tree, finishes two fixed steps later, then drives the fixed
// step and the frame of every system in their fixed orders, and moves the game between
// "menu", "playing", "paused" and "ending". A restart builds a new one.
class Main : public engine::Node3D, public MenuHost {
public:
    Main(Services& services, SceneHost& host);
    ~Main() override;

    void enter_tree() override;  // the first half of the start-up
    void exit_tree() override;
    void fixed_update(double h) override;   // the fixed step, in its fixed order
    void frame_update(double dt) override;  // the rendered frame, in its fixed order

    // Flow.
    void start_game(bool mp = false) override;
    void restart() override;
    void pause(bool on) override;
    void quit() override;
    void show_mouse() override;
    void end_game();
    void end(const RoundReport& report);
    // The same for a report record (a network client's, from the host).
    void end_report(const engine::json& report);
    void resume_music();
    void set_interior(double k);  // 0 outdoors .. 1 indoors: the ambient light
    // The evening look, k from 0 (the day as built) to 1 (dusk: a low warm sun, a dim sky, a
    // darker ambient); clamped. The lamps are left as they are.
    void set_dusk(double k);

    bool started = false;
    bool ready_done = false;
    const std::vector<Fixture*>& fix_list() const { return _fix_list; }
    engine::physics::PhysicsWorld& physics() { return *_physics; }
    const engine::json& last_report() const { return _report; }
    WaterSystem* water() { return _water.get(); }
    GameManager* day() { return _day; }
    WorldLoader* loader() { return _loader; }
    Player* player() { return _player; }
    PropEnv* prop_env() { return _prop_env.get(); }
    PhysicsSpace* physics_space() { return _space.get(); }
    bool has_menu_camera() const { return _menu_cam != nullptr; }

private:
    // The start-up's steps, in their order (main_build.cpp).
    void _attach_hub();
    void _build_environment();
    void _build_effects();
    void _build_prop_env();
    void _build_sims();
    void _build_player();
    void _build_touch();  // the touch controls, only in mobile mode
    void _set_hand_models();
    void _build_day();
    void _build_yard();
    void _build_view();
    void _connect();
    void _register_commands();
    bool _load_world();
    void _build_lawn();
    void _build_fixtures(const engine::json& fixtures);
    void _resolve_world_keys(const engine::json& keys);
    void _wire_buttons();
    void _hide_late_fixtures();
    void _second_half();
    void _build_gfx();  // the frame-rate tuner, its commands and dump; applies the graphics
    GfxTargets _gfx_targets();
    void _spawn_props();
    void _make_drive_test();
    bool _make_prologue(bool mp);  // the game's start, steps 3 and 4: false when none
    void _menu_cam_start();
    void _menu_cam_update(double dt);
    void _on_input(const engine::InputEvent& ev);
    void _step_physics(double h);
    TownServices _town_services();
    CustomerServices _customer_services();
    void _add_dump_sections();

    Services& _s;
    SceneHost& _host;
    std::unique_ptr<MainSessionScene> _session_scene;  // what a network session asks of us
    std::unique_ptr<engine::physics::PhysicsWorld> _physics;
    std::unique_ptr<PhysicsSpace> _space;
    std::unique_ptr<SpaceBodies> _bodies;
    std::unique_ptr<PropEnv> _prop_env;
    std::unique_ptr<PropBridge> _prop_bridge;
    std::unique_ptr<CarpetKeeper> _carpets;  // the laid carpet; before the props' environment goes
    std::vector<std::unique_ptr<Fixture>> _fixtures;  // owned here, listed in the hub
    std::vector<Fixture*> _fix_list;                  // build order, the fridge last
    std::map<std::string, std::string> _fixture_classes;
    engine::json _report;
    int _steps_since_start = 0;
    double _menu_angle = 0.0;

    // The systems: children of this node, or owned here (null until made).
    WorldLoader* _loader = nullptr;
    MainLawn* _lawn = nullptr;
    LampPool* _lamps = nullptr;
    double _dusk = 0.0;      // 0 day .. 1 dusk
    double _interior = 0.0;  // the player's last indoor factor
    FX* _fx = nullptr;
    std::unique_ptr<FxDraw> _fx_draw;                  // only with a renderer
    std::unique_ptr<ContactShadows> _contact_shadows;  // only with a renderer
    ShardSystem* _shards = nullptr;
    FireSystem* _fire = nullptr;
    PaintSystem* _paint = nullptr;
    std::unique_ptr<WaterSystem> _water;
    std::unique_ptr<Interact> _interact;
    std::unique_ptr<Inventory> _inventory;
    Player* _player = nullptr;
    HUD* _hud = nullptr;
    std::unique_ptr<MainHudSource> _hud_source;
    std::unique_ptr<MainDayWorld> _day_world;
    GameManager* _day = nullptr;
    Customer* _customer = nullptr;
    YardTruck* _truck = nullptr;
    DriveTest* _drive_test = nullptr;  // --scene=drivetest only
    Prologue* _prologue = nullptr;     // from the game's start, when wanted
    MainTruck* _truck_tools = nullptr;
    TownSim* _town = nullptr;
    Menu* _menu = nullptr;
    Elevator* _elevator = nullptr;
    engine::render::DirectionalLight3D* _sun = nullptr;
    engine::render::Camera3D* _menu_cam = nullptr;
    engine::render::Camera3D* _view_cam = nullptr;  // follows the player's camera
    engine::assets::ModelRenderSync* _sync = nullptr;
    std::unique_ptr<MenuGfx> _menu_gfx;  // the settings screen's view of the graphics
    GfxTuner* _tuner = nullptr;
    TouchUI* _touch = nullptr;  // only in mobile mode
};

}  // namespace game
