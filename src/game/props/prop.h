#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/io/json.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"
#include "game/core/interact.h"
#include "game/core/item_defs.h"
#include "game/net/prop_net_follow.h"
#include "game/player/carry_prop.h"
#include "game/player/item_record.h"
#include "game/props/items/item_behaviour.h"
#include "game/props/prop_env.h"
#include "game/props/prop_state.h"

namespace engine::assets {
class ModelNode;
}

namespace game {

// Options of `spawn`, `spawn_from_item` and `create`; every one optional.
struct PropSpawnOpts {
    // A state to take (deep-copied); none or a JSON null: the item's initial state.
    std::optional<engine::json> state;
    // An existing visual node to adopt instead of loading the model: it is taken from its
    // parent and its local transform is reset. Must not be owned by anything but its parent.
    engine::Node3D* group = nullptr;
    // Orientation: the first present wins; none: unrotated.
    std::optional<glm::mat3> basis;
    std::optional<glm::quat> quat;
    std::optional<float> yaw;  // radians about +y
    std::optional<glm::vec3> velocity;
};

// The rigid body of one movable item, built from its definition: a node under the world
// root holding the visual (`group`) and owning one physics body in the "prop" group. It is
// in the hub's props and the gateway's registry from creation until `remove`, which takes
// it out of both and frees the node after the frame. Per-item behaviour comes from
// `ItemHooks`, called at fixed points. The player carries it through `CarryProp`; the
// impact fields the carrier writes (`safe_until`, `expect_v`, `pending_v`, `prev_v`,
// `spawn_t`) come from its `PropImpact` base.
//
// The environment passed at creation must outlive the prop. The body lives as long as the
// node; freeing the node (directly or through its parent) also unregisters it.
class Prop : public engine::Node3D, public PropLike, public CarryProp, public PropImpact {
public:
    static constexpr double IMPACT_DV = 1.4;       // m/s: a smaller velocity change is none
    static constexpr double IMPACT_WARMUP = 1.5;   // s after spawning without impacts
    static constexpr double SOUND_GAP = 0.09;      // s between two impact sounds
    static constexpr double BURN_TIME = 14.0;      // s of burning before charred
    static constexpr double FALL_Y = -25.0;        // below this a prop is removed
    static constexpr double NPC_HIT_CD = 0.5;      // s between two reports on one person
    static constexpr double THROW_CCD_TIME = 2.5;  // s of the throw sweep
    static constexpr double THROWN_WINDOW = 3.0;   // s a throw counts for hits on people
    static constexpr int MAX_CONTACTS = 4;
    static constexpr int HISTORY = 4;

    // Constructors; each returns the new prop or null. An unknown id logs
    // "Нет предмета " with the id and makes nothing.
    static Prop* spawn(PropEnv& env, const std::string& id, const glm::vec3& pos,
                       const PropSpawnOpts& opts = {});
    static Prop* spawn_from_item(PropEnv& env, const ItemRecord& item, const glm::vec3& pos,
                                 const PropSpawnOpts& opts = {});
    // From any definition record (a door leaf passes its own); null def: nothing.
    static Prop* create(PropEnv& env, ItemDefRef def, const glm::vec3& pos,
                        const PropSpawnOpts& opts = {});

    ~Prop() override;

    void fixed_update(double dt) override;

    // Queries.
    const ItemDef& def() const { return *_def; }
    const ItemDefRef& def_ref() const { return _def; }
    std::string display_name() const override;
    glm::vec3 pos() const;
    std::optional<std::string> room() const;
    bool in_apartment() const;
    float upright() const;  // 1 upright, 0 on its side
    bool destroyed() const { return broken || charred || removed; }
    bool frozen() const;
    engine::physics::BodyId body() const { return _body; }
    glm::vec3 velocity() const;
    void set_velocity(const glm::vec3& v);
    // Moves the body and the node (a teleport, no velocity given).
    void place(const glm::vec3& position, const glm::quat& rotation);
    PropEnv& env() const { return _env; }

    // Modes.
    void set_held(bool on) override;
    void soft_release() override;
    void set_fixed(bool on);
    void set_puppet(bool on);

    ItemRecord to_item() const override;
    void remove() override;  // once only

    // Impacts, damage, breaking.
    void on_impact(double dv);
    void damage(double amount, std::optional<glm::vec3> dir, const std::string& kind);
    void crack();  // the crack effect; a second one only puffs dust
    void do_break(std::optional<glm::vec3> dir = std::nullopt, const std::string& kind = "");

    // Hits on people.
    void start_throw_ccd(double sec);
    void start_throw_ccd() override { start_throw_ccd(THROW_CCD_TIME); }
    double ccd_until() const { return _ccd_until; }  // game time the sweep ends; 0: none
    double soft_t() const { return _soft_t; }        // seconds left of a gentle set-down

    // A mesh of the visual with a surface whose model material has that name, or null.
    engine::assets::ModelNode* mesh_by_mat(const std::string& material) const;
    std::vector<engine::assets::ModelNode*> meshes() const;

    // Interactable.
    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT | IGNITE; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;
    void on_hit(double dmg, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind) override;
    void ignite() override;
    void extinguish() override;

    // PropLike.
    engine::Object& prop_object() override { return *this; }
    std::string prop_kind() const override { return _def->kind; }
    std::string prop_task() const override { return _def->task; }
    bool prop_removed() const override { return removed; }
    void owner_push(const glm::vec3& impulse, const glm::vec3& offset) override;
    bool item_interact(const std::string& kind) override;

    // CarryProp.
    PropLike& carry_like() override { return *this; }
    engine::Object& carry_object() override { return *this; }
    engine::Node* carry_node() override { return this; }
    const ItemDef* carry_def() const override { return _def.get(); }
    engine::physics::BodyId carry_body() const override { return _body; }
    bool is_removed() const override { return removed; }
    bool is_destroyed() const override { return destroyed(); }
    bool is_frozen() const override { return frozen(); }
    bool is_puppet() const override { return _follow.puppet; }
    PropImpact& impact() override { return *this; }

    // The saved and replicated state as a plain record (the item state deep-copied).
    PropState state_record() const;
    // Takes a record from a peer or a save without the prop's own feedback: no sound, toast,
    // event or stat. The looks follow: the item state is checked against the item's keys and
    // refreshed (`ItemHooks::net_refresh`), a crack darkens, a char blackens, a break runs the
    // break's visual path (the item's break hook, then shards and removal unless the item
    // stays when broken). The item's two hooks still give their own sounds and messages (a
    // radio switched on clicks, a TV broken says so). Cracked, broken and charred only go one
    // way: a record that clears one leaves it set. Burning follows the record (a flammable
    // prop that is not charred). A removed prop takes nothing.
    void apply_state(const PropState& rec);

    // The network session's record; the offline game leaves it as made.
    PropNetFollow& net_follow() { return _follow; }
    const PropNetFollow& net_follow() const { return _follow; }

    // State, read and written by the player, fixtures, hooks and the network.
    std::string pid;  // "%s#%d": item id, the environment's prop counter
    engine::json state = engine::json::object();
    engine::Node3D* group = nullptr;  // root of the visual (a child of this node)
    double hp = 1.0;
    bool cracked = false, broken = false, removed = false, charred = false;
    bool held = false;
    double burning = 0.0;
    ObjRef hung_on;  // the picture hook holding it
    // What the item's behaviour family attaches (props/items/item_states.h), or null.
    std::unique_ptr<ItemBehaviourState> ext;

private:
    Prop(PropEnv& env, ItemDefRef def);
    void _setup(const glm::vec3& pos, const PropSpawnOpts& opts);
    void _load_visual(const PropSpawnOpts& opts);
    void _build_box_visual();
    void _build_colliders(const glm::vec3& pos, const glm::quat& rot, const PropSpawnOpts& opts);
    void _sync_node();
    void _clear_motion_memory();

    void _post_step(double dt);
    void _follow_net(double dt);
    void _detect_impact();
    void _push_history(const glm::vec3& v);
    void _update_contact_reporting();
    void _check_contacts();

    void _on_kick(double dmg, const glm::vec3& dir, const glm::vec3& point);
    void _burn(double dt);
    // The state changes with their looks; `feedback` adds the toast, sounds, stats and events.
    void _crack(bool feedback);
    void _break(std::optional<glm::vec3> dir, const std::string& kind, bool feedback);
    void _char(bool feedback);
    void _burn_effects(double dt);

    Interactable* _npc_owner(engine::physics::BodyId body) const;
    bool _npc_hit_ready(const Interactable* owner) const;
    void _report_npc_hit(Interactable* owner, engine::physics::BodyId body, const glm::vec3& v,
                         const glm::vec3& point);
    void _on_body_entered(engine::physics::BodyId body);
    glm::vec3 _contact_point(engine::physics::BodyId body) const;
    glm::vec3 _pre_impact_v() const;
    void _throw_sweep(double dt);
    bool _base_ccd() const { return _def->effective_ccd(); }
    void _set_ccd(bool on);

    void _sound(const std::string& name, engine::json options) const;
    void _recolor_meshes(bool charred_now);
    void _unregister();
    void _release_from_hands();  // the player lets go first when he carries it

    PropEnv& _env;
    ItemDefRef _def;
    engine::physics::BodyId _body = engine::physics::BodyId::none;
    bool _registered = false;  // in the hub and the gateway
    bool _was_awake = true;
    std::vector<engine::physics::BodyId> _touching;  // bodies touched in the last step
    PropNetFollow _follow;                           // the network session's

    double _soft_t = 0.0;
    double _last_impact = -1e9;
    double _pending_dv = 0.0;

    // Throw sweep.
    double _ccd_until = 0.0;
    glm::vec3 _sweep_start{0.0f};
    bool _sweep_valid = false;
    std::array<glm::vec3, HISTORY> _vel_history{};
    int _vel_history_n = 0;
};

// The "npc_hit_%d" meta name of a person owner (its instance number).
std::string npc_hit_meta(const engine::Object* owner);

}  // namespace game
