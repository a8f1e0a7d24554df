#pragma once
// What the player needs of a prop to carry, drag, throw, push and pocket it. `Prop`
// (game/prop.h) implements `CarryProp` beside `PropLike` (both on the same object); the player
// reaches it with a dynamic_cast from a target's owner or from the hub's live props. Nothing here
// owns anything: the player holds the prop by a weak reference to `carry_object()` and checks
// it on every use, so a prop that is freed, removed or broken while carried drops cleanly.
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"
#include "game/player/item_record.h"

namespace engine {
class Node;
class Object;
}  // namespace engine

namespace game {

class PropLike;
struct ItemDef;

// The impact detector's fields that carrying and throwing write (game clock seconds, m/s).
// `Prop` holds them as a base, so its own code reads them as plain fields.
struct PropImpact {
    double safe_until = 0.0;            // no impact damage before this time
    std::optional<glm::vec3> expect_v;  // the velocity the carrier or a throw set
    std::optional<glm::vec3> pending_v;
    glm::vec3 prev_v{0.0f};
    double spawn_t = 0.0;
};

class CarryProp {
public:
    virtual ~CarryProp() = default;

    virtual PropLike& carry_like() = 0;          // the prop as the hub and the gateway know it
    virtual engine::Object& carry_object() = 0;  // its life guards the player's reference
    virtual engine::Node* carry_node() = 0;      // metas "thrown_by", "thrown_t", "net_push_t"
    // Its definition; null reads as 1 kg, no carry mode, not a pocket item, size 0.4 m.
    virtual const ItemDef* carry_def() const = 0;
    virtual engine::physics::BodyId carry_body() const = 0;

    virtual bool is_removed() const = 0;
    virtual bool is_destroyed() const = 0;
    virtual bool is_frozen() const = 0;               // fixed (hung, mounted): never pushed
    virtual bool is_puppet() const { return false; }  // driven by another peer
    virtual std::string display_name() const = 0;
    virtual ItemRecord to_item() const = 0;  // state deep-copied
    virtual void remove() = 0;               // leaves the world for good
    // On: the held collision group, no gravity, the held damping. Off: back to "prop", gravity
    // 1 and the definition's damping.
    virtual void set_held(bool on) = 0;
    virtual void soft_release() = 0;  // a gentle set-down after the player lets go
    virtual void start_throw_ccd() {}
    virtual PropImpact& impact() = 0;
};

// Spawns props from pocket records (the prop class's `spawn_from_item`). Null when the item
// has no definition (the spawner reports it).
class PropSpawner {
public:
    virtual CarryProp* spawn_from_item(const ItemRecord& item, const glm::vec3& pos,
                                       double yaw) = 0;

protected:
    ~PropSpawner() = default;
};

// The per-item hook that may take a prop being put down (the carpet is laid as a cloth).
class PlaceHook {
public:
    virtual bool on_place(CarryProp& prop) = 0;  // true: it took the prop

protected:
    ~PlaceHook() = default;
};

}  // namespace game
