#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/core/game.h"
#include "game/core/interact.h"
#include "game/core/var.h"

namespace game {

class Game;
class MenuNet;
class SessionScene;
class SoundSink;

// The network gateway: the one network service of the game, made before the main scene and
// living for the whole run. Every other subsystem reaches the network only through these
// calls. This class is the offline behaviour (no connection open): actions run at once and
// locally, the local game owns every prop, broadcasts send nothing. A multiplayer session
// derives from it, overrides the virtual calls to route and replicate while connected, and
// falls back on these bodies while it is not.
class Net {
public:
    static constexpr double DAY_SECS = 1200.0;  // the default day: 20 minutes

    // `game` must outlive the gateway; the hub reads `replaying` while it is attached.
    explicit Net(Game& game);
    virtual ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // The audio service, for `sfx` (null: silence). Must outlive the gateway or be detached.
    void attach_audio(SoundSink* audio) { _audio = audio; }
    // The main scene, for a session's start of play, reloads and screens (null: none). The
    // scene detaches itself before it goes. Offline nothing uses it.
    virtual void attach_scene(SessionScene* /*scene*/) {}
    // The session side the menu drives (hosting, joining, the directory); null offline.
    virtual MenuNet* menu_net() { return nullptr; }

    // State.
    virtual bool active() const { return false; }
    virtual bool is_host() const { return false; }
    virtual bool dedicated() const { return false; }
    virtual int my_id() const { return 1; }
    virtual bool mp() const { return false; }                 // a network game is running
    virtual bool client() const { return false; }             // connected as a client
    virtual const engine::json& run() const { return _run; }  // the room's fixed settings
    // The flags are raised only by the scopes below, which restore what they found.
    bool replaying() const { return _replaying; }            // another peer's change is re-enacted
    bool from_net() const { return _from_net; }              // a message removes or breaks props
    bool explicit_spawn() const { return _explicit_spawn; }  // the local player spawns directly
    const std::string& ctx() const { return _ctx; }          // the action context ("" none)
    int ctx_owner() const { return _ctx_owner; }
    int ctx_k() const { return _ctx_k; }
    // The id of the next prop spawned in the context in force ("%s.%d"), counting it.
    std::string next_ctx_prop_id();

    // Routing. `act` calls the target's hook by name (see call_hook) and returns its flag,
    // or nothing; nothing for no target.
    virtual std::optional<bool> act(Interactable* target, const std::string& method,
                                    const std::vector<Var>& args = {});
    virtual bool owns(const PropLike* prop) const;
    // Runs an owner operation on the prop: "hit" [damage, dir, point, kind], "push"
    // [impulse, offset], "int" [kind], "ign", "ext"; any other does nothing.
    virtual void send_owner(PropLike* prop, const std::string& op,
                            const std::vector<Var>& args = {});
    virtual void request_claim(PropLike* /*prop*/, const engine::json& /*opts*/) {}

    // The prop registry. Offline ids are "s0", "s1", ... in build order, owner 1.
    virtual void register_prop(PropLike& prop);
    virtual void unregister_prop(PropLike& prop);
    PropLike* prop_by_id(const std::string& nid) const;  // null when unknown or gone
    size_t prop_count() const;
    // Before every load of the main scene: the registry and its counters, the context and
    // the flags start over.
    virtual void reset_world();

    // Broadcasts: nothing offline.
    virtual void bcast_break(PropLike* /*prop*/, const glm::vec3& /*dir*/,
                             const std::string& /*kind*/) {}
    virtual void bcast_unhang(engine::Object* /*fixture*/, PropLike* /*prop*/) {}
    virtual void bcast_water(const std::string& /*key*/, double /*amount*/,
                             const glm::vec3& /*pos*/) {}
    virtual void bcast_carpet(const std::string& /*nid*/, const glm::vec3& /*pos*/, double /*yaw*/,
                              bool /*charred*/) {}
    virtual void bcast_carpet_roll() {}
    virtual void paint(const glm::vec3& /*point*/, const glm::vec3& /*normal*/,
                       const std::string& /*color*/, double /*amount*/) {}
    virtual void anim(const std::string& /*name*/) {}
    // Players in a network game: a blow on another player's avatar goes to his peer; an
    // emote of the local player is shown to all. Nothing offline.
    virtual void hit_player(int /*peer*/, double /*damage*/, const glm::vec3& /*dir*/,
                            const std::string& /*kind*/) {}
    virtual void emote(const std::string& /*id*/) {}
    virtual void cust_event(const std::string& /*kind*/, const engine::json& /*args*/) {}
    virtual void town_event(const engine::json& /*ev*/) {}
    // The day's report as this peer keeps it: a host adds the players' table and sends it.
    virtual engine::json end_all(const engine::json& report) { return report; }
    virtual void restart_all() {}
    virtual void push_stats() {}
    virtual void town_players(engine::Object* /*core*/) {}
    virtual void prologue_arrive_all() {}
    virtual void prologue_cargo_doors(bool /*open*/) {}
    virtual void request_prologue_drive() {}
    // Called only on a client: nothing offline.
    virtual void fire_ignite(const glm::vec3& /*point*/, double /*strength*/) {}
    virtual void fire_ext(const glm::vec3& /*origin*/, const glm::vec3& /*dir*/, double /*range*/,
                          double /*cos_angle*/, double /*power*/, double /*dt*/) {}
    virtual void town_input(const engine::json& /*m*/) {}

    // Room values.
    virtual double diff_k(const std::string& /*kind*/) const { return 1.0; }
    virtual double day_secs() const { return DAY_SECS; }
    virtual long long team_stat(const std::string& key) const;  // this peer's counter

    // Shared feedback: offline it stays on this peer.
    virtual void say(const std::string& text, const std::string& who = {}, double dur = 0.0);
    virtual void sfx(const std::string& name, const engine::json& options = engine::json::object());
    virtual void open_door(engine::Object* door);  // an Openable; nothing for none

protected:
    friend class ReplayScope;
    friend class FromNetScope;
    friend class ExplicitSpawn;
    friend class ActionContext;

    void _run_owner_op(PropLike& prop, const std::string& op, const std::vector<Var>& args);

    Game& _game;
    SoundSink* _audio = nullptr;
    bool _replaying = false;
    bool _from_net = false;
    bool _explicit_spawn = false;
    std::string _ctx;
    int _ctx_owner = 1;
    int _ctx_k = 0;
    engine::json _run = engine::json::object();
    std::map<std::string, PropRef> _props;
    int _prop_counter = 0;
};

// Raises `replaying` (or sets it to `on`) for its lifetime and restores the value it found,
// so scopes nest and no early return leaves the flag up.
class ReplayScope {
public:
    explicit ReplayScope(Net& net, bool on = true) : _net(net), _saved(net._replaying) {
        net._replaying = on;
    }
    ~ReplayScope() { _net._replaying = _saved; }
    ReplayScope(const ReplayScope&) = delete;
    ReplayScope& operator=(const ReplayScope&) = delete;

private:
    Net& _net;
    bool _saved;
};

// Raises `from_net`: what a network message removes, breaks or lays is not sent back out.
class FromNetScope {
public:
    explicit FromNetScope(Net& net) : _net(net), _saved(net._from_net) { net._from_net = true; }
    ~FromNetScope() { _net._from_net = _saved; }
    FromNetScope(const FromNetScope&) = delete;
    FromNetScope& operator=(const FromNetScope&) = delete;

private:
    Net& _net;
    bool _saved;
};

// Raised around a spawn the local player makes directly (an item from the pockets, a bulb
// that does not fit, a find from the bin, the rolled-up carpet).
class ExplicitSpawn {
public:
    explicit ExplicitSpawn(Net& net) : _net(net), _saved(net._explicit_spawn) {
        net._explicit_spawn = true;
    }
    ~ExplicitSpawn() { _net._explicit_spawn = _saved; }
    ExplicitSpawn(const ExplicitSpawn&) = delete;
    ExplicitSpawn& operator=(const ExplicitSpawn&) = delete;

private:
    Net& _net;
    bool _saved;
};

// One action of one peer: the props spawned inside take the ids "<name>.0", "<name>.1", ...
// and `owner` as their owner; a replay of another peer's action also raises `replaying`.
// Saves the context fields and `replaying` and restores them at the end (contexts nest).
class ActionContext {
public:
    ActionContext(Net& net, std::string name, int owner, bool replay)
        : _net(net),
          _name(std::exchange(net._ctx, std::move(name))),
          _owner(std::exchange(net._ctx_owner, owner)),
          _k(std::exchange(net._ctx_k, 0)),
          _replaying(net._replaying) {
        if (replay) net._replaying = true;
    }
    ~ActionContext() {
        _net._ctx = std::move(_name);
        _net._ctx_owner = _owner;
        _net._ctx_k = _k;
        _net._replaying = _replaying;
    }
    ActionContext(const ActionContext&) = delete;
    ActionContext& operator=(const ActionContext&) = delete;

private:
    Net& _net;
    std::string _name;
    int _owner;
    int _k;
    bool _replaying;
};

}  // namespace game
