#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/math.h"
#include "engine/io/json.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"
#include "game/core/interact.h"
#include "game/player/carry_prop.h"
#include "game/player/item_record.h"
#include "game/player/player_state.h"
#include "game/player/prop_player.h"
#include "game/player/spring_grip.h"

namespace engine {
class App;
class Files;
class Rng;
namespace physics {
class CharacterBody;
class PhysicsWorld;
}  // namespace physics
}  // namespace engine

namespace game {

class Game;
class HoboBody;
class Inp;
class ItemDefsStore;
class Interact;
class Inventory;
class Net;
class PlayerBody;
class PlayerCamera;
class PlayerHud;
class Settings;
class SoundHandle;
class SoundSink;
class Viewmodel;
struct ItemDef;
struct PlayerLike;

// What the player reaches. The references must outlive the player; null pointers switch
// their effect off (no sound, no interpolation, nothing spawned from the pockets).
struct PlayerEnv {
    using LoopFn = std::function<std::shared_ptr<SoundHandle>(const std::string& name,
                                                              const engine::json& opts)>;

    Game& game;
    Net& net;
    Inp& inp;
    engine::physics::PhysicsWorld& physics;
    engine::Rng& rng;
    const Settings* settings = nullptr;  // null: the default sensitivity, fov and head bob
    SoundSink* sounds = nullptr;         // named one-shot sounds
    LoopFn loop;                         // named loops ("breath", "spray", "paint")
    const engine::App* app = nullptr;    // the fixed-step interpolation fraction of frames
    PropSpawner* spawner = nullptr;      // pocket items back into the world
    PlaceHook* place_hook = nullptr;     // the carpet's own way of being put down
    // The loaded item definitions: what a pocket item is (a tool, a drink, its size in the
    // hand). Null, or an item without a definition: a plain item that is only thrown.
    const ItemDefsStore* defs = nullptr;
    // The game folder the third-person body loads its model from. Null: no body is made.
    const engine::Files* files = nullptr;
};

// The `hold` of the left button while it runs.
struct LmbHold {
    double t = 0.0;
};

// The local first-person character: a kinematic capsule that walks, runs, crouches, jumps,
// steps up stairs, rides the lift, slips and falls; the camera that follows it between fixed
// steps; its health, death and respawn; aiming, prompts and the key actions; carrying,
// placing and throwing props; kicks, punches, the beer and the tools.
//
// One per main scene, registered as `player` of the hub when it enters the tree. The camera
// (`PlayerCamera`) is added beside it under its parent at the end of the set-up; the hand
// model is a child of the camera. By default the tree drives it (`fixed_update` at the fixed
// step, `frame_update` per frame with the App's interpolation fraction); a main scene that
// wants its own order turns both processings off and calls the two-argument frame itself.
// Every input in every state is safe: a carried prop that is freed, removed, broken or
// claimed elsewhere simply leaves the hands.
class Player : public engine::Node3D, public PropPlayer {
public:
    static constexpr float RADIUS = 0.3f;
    static constexpr float HALF = 0.55f;
    static constexpr float CENTER = 0.85f;
    static constexpr float EYE = 1.68f;
    static constexpr float EYE_CROUCH = 1.12f;
    static constexpr float REACH = 2.4f;
    static constexpr float GRAVITY = 18.0f;
    static constexpr float STEP_H = 0.32f;
    static constexpr float STEP_W = 0.18f;
    static constexpr float KICK_POWER_QUICK = 250.0f;
    static constexpr float KICK_POWER_FULL = 450.0f;
    static constexpr float KICK_POWER_MAX = 700.0f;
    static constexpr float KICK_TAP_T = 0.15f;
    static constexpr float KICK_CHARGE_T = 0.75f;
    static constexpr float RMB_KICK_T = 0.28f;
    static constexpr float KICK_RANGE = 1.9f;
    static constexpr double DEATH_T = 4.2;
    static constexpr double GOD_T = 2.0;

    explicit Player(PlayerEnv env);
    ~Player() override;

    // Engine hooks.
    void enter_tree() override;
    void exit_tree() override;
    void fixed_update(double h) override;
    void frame_update(double dt) override;  // with the App's interpolation fraction
    void frame_update(double dt, double alpha);

    // Movement and camera.
    void teleport(const glm::vec3& p, std::optional<float> new_yaw = std::nullopt);
    void climb_out(const glm::vec3& point);
    void shake(float a) { shake_a = std::max(shake_a, a); }
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 look_dir() const;
    glm::vec3 cam_pos() const;
    glm::vec3 cam_dir() const;
    std::string surface() const;
    float strength() const override { return fatigue > 85.0f ? 0.75f : 1.0f; }

    // Health.
    void hurt(float amount, const std::string& reason = {}, bool fire = false);
    void die(const std::string& reason = {});
    void respawn();

    // Aiming and prompts.
    std::vector<PromptEntry> prompts();

    // Carrying.
    bool try_pick_up(CarryProp* p, bool to_hands = false) override;
    // Hold mode of the left button, as a pick-up by it enters (a claim granted later).
    void start_hold() { _start_hold(); }
    CarryProp* release_held(bool notify = true) override;
    CarryProp* held() const override;  // null when nothing is carried or it is gone
    engine::Object& player_object() override { return *this; }

    // Kicks and tools.
    float kick_charge() const;
    void refresh_viewmodel();

    // State out.
    PlayerState state() const;  // position, view, vitals and stance, as a peer sees them
    engine::json dump_state();
    // The "player" section of the state dump of the hub's player (null while none exists).
    static engine::json state_section(const Game& game);
    // Registers "teleport" {"pos": [x,y,z], "yaw_deg", "pitch_deg"}: false while no player.
    static void register_commands(engine::App& app, Game& game);

    // Set-up of the pieces the lead binds.
    void set_body(PlayerBody* body) {
        _body_hooks = body;
        _own_body = false;
    }
    // The body the player made for itself (null without files, or once it is freed).
    HoboBody* body() const;
    // What the body reads of the player this frame.
    PlayerLike like() const;
    PlayerCamera* camera() const;
    Viewmodel* viewmodel() const;
    engine::physics::BodyId body_id() const;
    PlayerEnv& env() { return _env; }

    // Movement state.
    glm::vec3 pos{0.0f}, prev_pos{0.0f}, feet_vis{0.0f};
    glm::vec3 vel{0.0f};
    float yaw = engine::pi<float>;
    float pitch = -0.08f;
    bool grounded = false;
    float max_fall = 0.0f;
    std::optional<float> peak_y;
    bool crouching = false, running = false;
    float hspeed = 0.0f;
    float eye = EYE;
    float bob_phase = 0.0f;
    float fatigue = 0.0f;
    float drunk = 0.0f;
    float slow_t = 0.0f;
    float kick = 0.0f;
    float shake_a = 0.0f;
    float climb_t = 0.0f;
    bool jump_queued = false;
    float interior = 0.0f;
    bool driving = false;
    bool cinematic_hide = false;

    // Health state.
    float health = 100.0f;
    bool dead = false;
    double dead_t = 0.0;
    float hurt_t = 0.0f;
    double last_hurt = -99.0;
    float god_t = 0.0f;

    // Aiming.
    std::optional<PickResult> target;

    // Carrying.
    float held_yaw = 0.0f;
    float held_lost = 0.0f;
    SpringGrip grip;
    std::optional<LmbHold> lmb_hold;

    // Blows and tools.
    float punch_cd = 0.0f, kick_cd = 0.0f;
    float kick_hold = -1.0f, rmb_hold = -1.0f;
    float drink_t = 0.0f;
    bool using_tool = false;  // `using`: a tool worked this frame
    std::shared_ptr<SoundHandle> breath_loop, spray_loop, paint_loop;
    bool spray_on = false, paint_on = false;  // the tool loops that should run

private:
    // Helpers shared by the files of the class.
    double _now() const;
    bool _playing() const;
    bool _can_move() const { return !dead && _playing(); }
    Inventory* _inventory() const;
    const ItemDef* _def_of(const ItemRecordRef& item) const;  // null: none known
    Interact* _interact() const;
    PlayerHud* _hud() const;
    void _sfx(const std::string& name, engine::json opts = engine::json::object());
    void _body_trigger(const std::string& action);
    void _emit(const std::string& name, const Var& data = {});
    std::string _t(const std::string& key, const engine::json& vars = {}) const;
    void _say_line(const std::string& key);  // one line of a text list (or the text)
    std::vector<uint64_t> _exclude() const;  // own body and the held prop's
    CarryProp* _prop_of_body(engine::physics::BodyId id) const;
    static CarryProp* _as_prop(Interactable* owner);
    static float _mass_of(const CarryProp& p);
    static bool _is_drag(const CarryProp& p);
    static bool _is_heavy(const CarryProp& p);
    static bool _grabbable(const CarryProp& p);  // not removed, not destroyed unless kept
    std::string _setting_text(const char* key) const;
    double _setting(const char* key, double def) const;
    bool _setting_flag(const char* key, bool def) const;

    // Movement (player_move.cpp).
    void _move(double h);
    bool _autostep(const glm::vec3& start, const glm::vec3& motion, glm::vec3& pos_out);
    void _push_bodies(const glm::vec3& d);
    void _land(float fall_height);
    void _slips(double dt);

    // Camera (player_camera.cpp).
    void _make_camera();
    void _make_body();
    void _update_camera(double dt, double alpha);
    void _breath();

    // Health (player_health.cpp).
    void _regen(double dt);

    // Aiming and use (player_aim.cpp).
    void _key_actions(double dt);
    std::optional<PickResult> _pick();
    bool _hook(const std::string& kind);
    void _use();
    void _alt();
    void _space();

    // Carrying (player_carry.cpp).
    void _update_held(double h);
    void _place();
    void _put_down();
    CarryProp* _launch(const glm::vec3& dir, float dv, bool keep_vel = false, float spin = 3.0f,
                       std::optional<float> max_speed = std::nullopt);
    float _strong_dv(float mass) const;
    void _strong_throw();
    void _drop();
    struct DropPoint {
        glm::vec3 pos, dir;
    };
    DropPoint _drop_point(float dist = 0.65f);
    CarryProp* _spawn_item(const ItemRecordRef& item, const glm::vec3& at);
    void _throw_item(const ItemRecordRef& item, std::optional<glm::vec3> dir = std::nullopt,
                     float power = 1.0f);
    void _start_hold();
    void _end_hold();
    void _lmb_down();
    void _lmb_hold_update(double dt);
    void _lmb_up();
    void _fling_weak(const glm::vec2& mv);
    void _mark_thrown(CarryProp& p);

    // Blows and tools (player_combat.cpp, player_tools.cpp).
    float _kick_power(float t) const;
    void _kick(float power);
    void _rmb_tap();
    void _punch(const std::string& kind);
    void _drink(const ItemRecordRef& item);
    void _tools(double dt, bool down);
    bool _paint(double dt, ItemRecord& item);
    bool _spray(double dt, ItemRecord& item);
    void _set_loop(std::shared_ptr<SoundHandle>& handle, bool on, const std::string& name,
                   engine::json opts = engine::json::object());
    void _drop_tools();

    PlayerEnv _env;
    std::unique_ptr<engine::physics::CharacterBody> _cb;
    engine::WeakRef<PlayerCamera> _cam;
    engine::WeakRef<Viewmodel> _vm;
    std::unique_ptr<PlayerCamera> _pending_cam;  // until it joins the parent
    ObjRef _held_obj;
    CarryProp* _held = nullptr;  // valid only while `_held_obj` lives
    PlayerBody* _body_hooks = nullptr;
    engine::WeakRef<HoboBody> _body;
    std::unique_ptr<HoboBody> _pending_body;  // until it joins the parent
    bool _own_body = false;                   // the hooks are `_body`, checked at each use
    PlayerBody* _hooks() const;
    float _mouse_dx = 0.0f, _mouse_dy = 0.0f;
    std::optional<float> _view_feet_y;  // the feet height the view follows on stairs
    bool _registered = false;

    int _step_idx = 0;                            // footstep sounds taken in turn
    double _hurt_msg_t = -99.0;                   // game time of the last hurt line
    bool _lmb_try = false;                        // a press of the left button is being tried
    double _dry_msg = -99.0, _empty_msg = -99.0;  // game times of the tools' lines
    float _stroke_t = 0.0f;                       // seconds to the next paint stroke
    double _last_slip = -99.0;                    // game time of the last slip
};

}  // namespace game
