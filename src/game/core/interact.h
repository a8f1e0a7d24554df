#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/node.h"
#include "engine/scene/object.h"
#include "game/core/phys.h"
#include "game/core/var.h"

namespace game {

class Game;
class PropLike;

// One line of an interaction prompt: a key caption ("E", "R", "F", "G", "Q", "Q/R", "Space",
// "" for an information line, or the text of "keys.lmb") and its text.
struct PromptEntry {
    std::string k;
    std::string t;
    bool operator==(const PromptEntry&) const = default;
};

// The contract of anything the player can aim at, use, hit or hand a carried prop to.
// An owner implements any subset of the hooks. Because callers test capabilities by
// presence, an owner also lists the hooks it has in `hooks()` (a set of Hook bits); callers
// check `has(...)` before calling, and an absent hook is never called. The default bodies do
// nothing and answer "no".
class Interactable {
public:
    enum Hook : uint32_t {
        GET_PROMPT = 1u << 0,
        INTERACT = 1u << 1,  // kind "use" (E), "alt" (R) or "climb"
        ACCEPTS_HELD = 1u << 2,
        INTERACT_HELD = 1u << 3,
        ON_HIT = 1u << 4,  // kind "punch", "push" or "kick"
        ON_KICK = 1u << 5,
        ON_PROP_HIT = 1u << 6,
        ON_CONTACT_FORCE = 1u << 7,
        IGNITE = 1u << 8,  // ignite and extinguish come together
        HEAD_POS = 1u << 9,
    };

    virtual ~Interactable() = default;

    virtual uint32_t hooks() const { return 0; }
    bool has(Hook h) const { return (hooks() & h) != 0; }
    // True on people (residents, dog, client, avatars): blows treat them as people.
    virtual bool is_npc() const { return false; }

    virtual std::vector<PromptEntry> get_prompt() { return {}; }  // empty: no prompt
    virtual bool interact(const std::string& /*kind*/) { return false; }
    virtual bool accepts_held(PropLike* /*held*/) { return false; }
    virtual bool interact_held(PropLike* /*held*/) { return false; }
    virtual void on_hit(double /*damage*/, const glm::vec3& /*dir*/, const glm::vec3& /*point*/,
                        const std::string& /*kind*/) {}
    virtual void on_kick(double /*power*/, const glm::vec3& /*dir*/, const glm::vec3& /*point*/) {}
    virtual void on_prop_hit(double /*mass*/, double /*speed*/, const glm::vec3& /*dir*/,
                             const glm::vec3& /*point*/, const std::string& /*item_id*/,
                             bool /*ragdoll_bone*/) {}
    virtual void on_contact_force(double /*force*/, PropLike* /*other*/) {}
    virtual void ignite() {}
    virtual void extinguish() {}
    virtual glm::vec3 head_pos() const { return glm::vec3(0.0f); }
};

// What the core needs of a prop (the prop class implements it together with its node):
// its definition's kind and task, its network id and owner, and the operations the network
// gateway runs at a prop's owner. A node that is a PropLike counts as a prop for the picker.
class PropLike : public Interactable {
public:
    virtual engine::Object& prop_object() = 0;  // the prop itself (its life guards references)
    virtual std::string prop_kind() const = 0;  // "kind" of its definition
    virtual std::string prop_task() const = 0;  // "task" of its definition
    virtual bool prop_removed() const { return false; }
    // Owner operations: an impulse at an offset from the centre ("push"), the item's own use
    // ("int"). Hits, ignition and extinguishing use the hooks above.
    virtual void owner_push(const glm::vec3& /*impulse*/, const glm::vec3& /*offset*/) {}
    virtual bool item_interact(const std::string& /*kind*/) { return false; }

    std::string nid;    // network id, "" until registered
    int net_owner = 1;  // peer number of the owner
};

// Calls a hook by name with dynamic arguments, as the network gateway routes actions:
// "interact" [kind = "use"], "interact_held" [prop], "accepts_held" [prop], "on_hit" [damage,
// dir, point, kind = "punch"], "on_kick" [power, dir, point], "on_prop_hit" [mass, speed, dir,
// point, item id, bone], "on_contact_force" [force, prop], "ignite", "extinguish".
// Returns the hook's flag for the ones that answer, nothing for the others, for an absent
// hook and for an unknown method (logged).
std::optional<bool> call_hook(Interactable& target, std::string_view method,
                              const std::vector<Var>& args);

// Node metas read by the picker on colliders and their ancestors.
namespace meta {
inline constexpr const char* OWNER_OBJ = "owner_obj";  // ObjRef: the owner object
inline constexpr const char* OWNER_ID = "owner_id";    // std::string: a fixture id
inline constexpr const char* MESH = "mesh";            // engine::WeakRef<engine::Node>
inline constexpr const char* HITBOX = "hitbox";        // bool: counts while its mesh is hidden
}  // namespace meta

// A resolved owner: a weak reference plus the interface it answers through.
struct OwnerRef {
    ObjRef object;
    Interactable* get() const;  // null once the object is gone
    engine::Object* object_ptr() const { return object.get(); }
};

struct PickResult {
    OwnerRef owner;
    float dist = 0.0f;  // from the ray's origin, metres
    glm::vec3 point{0.0f};
    engine::WeakRef<engine::Node> collider;
};

// The crosshair picker: finds the owner of the first owned, visible hit along a ray.
// Made once per load of the main scene and registered as `interact` of the hub; reads the
// hub's fixtures and physics space (the hub must outlive it).
//
// What it needs of colliders: the space reports each hit's node, whether the body is a
// trigger volume and its layer; the node and its ancestors carry the metas above, a prop is
// a node that is a PropLike, and visibility is that of the 3D nodes.
class Interact : public engine::Object {
public:
    static constexpr uint32_t MASK = Phys::INTERACT | Phys::PROP | Phys::NPC | Phys::WORLD;
    static constexpr int MAX_CASTS = 8;

    explicit Interact(const Game& game) : _game(game) {}

    // The owner object of a collider, or null: the collider and up to three ancestors are
    // searched for "owner_obj", a prop node, or "owner_id" naming a fixture of the hub.
    engine::Object* owner_object_of(const engine::Node* collider) const;
    Interactable* owner_of(const engine::Node* collider) const;

    // The first owned, visible hit along origin -> origin + dir * far, or nothing.
    // `exclude` names bodies the ray passes through. `dir` is not normalised here.
    std::optional<PickResult> pick(const glm::vec3& origin, const glm::vec3& dir, float far,
                                   std::span<const uint64_t> exclude = {}) const;

    // Neither the node nor any 3D ancestor is hidden.
    static bool is_visible(const engine::Node* node);

private:
    const Game& _game;
};

}  // namespace game
