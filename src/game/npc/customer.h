#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"
#include "game/core/interact.h"
#include "game/game/day_world.h"
#include "game/npc/npc_rig.h"

namespace game {

class Audio;
class CarryProp;
class Game;
class I18n;
class Net;
class PhysicsSpace;
class Ragdoll;

// What the client reaches beyond the hub; each may be left empty, and then that one effect
// is skipped.
struct CustomerServices {
    using Anchor = std::function<std::optional<glm::vec3>()>;
    using Bubble =
        std::function<void(const std::string& text, Anchor at, double dur, const std::string& key)>;
    PhysicsSpace* space = nullptr;  // null: no body, hitbox, sensor or ragdoll
    Net* net = nullptr;
    Audio* audio = nullptr;
    const I18n* i18n = nullptr;  // his reaction lines; null: he says nothing
    Bubble bubble;               // null: his lines go to the hub's `say`
    // The rig of "assets/characters/biz.glb" under him; null: a rig without a model.
    std::function<std::unique_ptr<NpcRig>(engine::Node3D& at)> rig;
};

// The client who inspects the flat at the end of the day. Hidden until the day's rules spawn
// him at the door and hand him his walk (waypoints with waits, points to face and arrival
// functions). He walks at 1.35 m/s facing (sin yaw, cos yaw), shows his mood on his face,
// reacts to punches, pushes and kicks (a third punch within 5 s knocks him down), to props
// that fly into his sensor and to a player running into him, falls as a ragdoll, gets up
// between 1.4 s and 5 s later and walks on; he speaks the text service's reaction lines.
// On a network client he follows the host's state.
class Customer : public engine::Node3D, public Interactable {
public:
    static constexpr double WALK_SPEED = 1.35;  // m/s
    static constexpr double ARRIVE_DIST = 0.08;
    static constexpr double BLEND = 0.25;
    static constexpr float HALF = 0.55f, RAD = 0.28f, CENTER = HALF + RAD;
    static constexpr double LIGHT_MASS = 2.5, HEAVY_MASS = 12.0;
    static constexpr float MASS = 88.0f;       // of his ragdoll, kg
    static constexpr double LOOK_EVERY = 0.6;  // s between choices of a prop to look at
    static constexpr double LOOK_MAX = 0.9;    // rad, the widest head turn

    explicit Customer(Game& game, CustomerServices services = {});
    ~Customer() override;

    void enter_tree() override;
    void update(double dt);  // every fixed step, after the day's rules, before the town

    // Called by the day's rules.
    void spawn(const glm::vec3& pos, double yaw = 0.0);
    void walk(std::vector<CustomerWaypoint> stops, float height);
    void set_mood(const std::string& mood);
    std::optional<glm::vec2> face;  // a point to turn to while he waits

    uint32_t hooks() const override { return ON_HIT | HEAD_POS; }
    bool is_npc() const override { return true; }
    void on_hit(double dmg, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind) override;
    glm::vec3 head_pos() const override;

    // A prop hit through his sensor: its mass, velocity, position, whether it was thrown
    // less than 3 s ago; counted from 2 m/s (thrown) or 4 m/s.
    void prop_hit(double mass, const glm::vec3& vel, const glm::vec3& point, bool thrown);
    void knock_down(const glm::vec3& dir, std::optional<glm::vec3> point = std::nullopt,
                    double impulse = 40.0);
    void get_up();

    // The state a host sends: [visible, [x, y, z], yaw, clip, state, {"angry", "happy",
    // "confused"}, animation speed]. `net_apply` takes it on a client; a list of another shape
    // or with values of the wrong type changes nothing.
    engine::json net_state() const;
    void net_apply(const engine::json& s);
    // A line of the host's shown over his head on a client.
    void net_bubble(const std::string& text, double dur) { _bubble(text, dur); }
    // The prop he looks at (null for none) and his head's turn toward it, in radians.
    const CarryProp* look_target() const;
    double look_yaw = 0.0;

    const std::string& mood() const { return _mood; }
    bool is_walking() const { return _moving && _i < _path.size(); }
    bool is_spawned() const { return st != "hidden"; }
    double yaw = 0.0;
    std::string st = "hidden";
    std::string cur;
    int stops = 0;
    NpcRig& rig() { return *_rig; }
    Ragdoll* ragdoll() { return _ragdoll.get(); }
    engine::json dump() const;

private:
    void _build_ragdoll();
    double _now() const;
    void _play(const std::string& clip, double speed = 1.0);
    double _once(const std::string& clip, double speed = 1.0);
    void _register_hit();
    void _react(const std::string& clip, const glm::vec3& dir);
    void _say(const std::string& kind, double delay = 0.0, bool cut = false);
    void _bubble(const std::string& text, double dur);
    void _sound(const std::string& id, const glm::vec3& at, double vol);
    void _walk_step(double dt);
    void _player_contact();
    void _place_body();
    void _pick_prop_hits();
    void _look(double dt);
    void _choose_look();
    std::optional<glm::vec3> _head_bone_pos() const;

    Game& _game;
    CustomerServices _svc;
    std::unique_ptr<NpcRig> _rig;
    std::unique_ptr<Ragdoll> _ragdoll;
    engine::physics::BodyId _body = engine::physics::BodyId::none;
    engine::physics::BodyId _hitbox = engine::physics::BodyId::none;
    engine::physics::BodyId _sensor = engine::physics::BodyId::none;

    std::vector<CustomerWaypoint> _path;
    size_t _i = 0;
    double _wait = 0.0;
    bool _waiting = false, _moving = false;
    float _y = 0.0f;
    double _speed_now = 0.0;
    double _state_t = 0.0, _busy_until = 0.0, _fall_t = 0.0;
    std::vector<double> _hits;
    int _punch_count = 0;
    double _last_punch = -99.0, _bump_t = -9.0, _last_line = -99.0;
    std::map<std::string, double> _emo, _emo_target;
    double _angry_until = 0.0;
    std::string _mood = "confused";
    struct Shove {
        glm::vec3 dir;
        double t;
    };
    std::optional<Shove> _shove;
    double _step_acc = 0.0;
    std::map<uint64_t, double> _prop_hit_t;  // prop body -> game time of its last hit
    int _head_bone = -1;                     // "mixamorigHead" in his skeleton
    engine::WeakRef<engine::Object> _look_obj;
    CarryProp* _look_prop = nullptr;  // valid only while `_look_obj` lives
    double _look_t = 0.0;
};

}  // namespace game
