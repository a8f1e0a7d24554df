#pragma once
// The props' side of the player's pockets and put-downs, and the registry of the physics
// bodies kept by the world's physics space.
#include <glm/glm.hpp>

#include "game/player/carry_prop.h"
#include "game/props/prop_env.h"

namespace game {

class PhysicsSpace;

// Spawns pocket records back into the world as props (with the player's yaw) and lets an
// item's own behaviour take a prop being put down (`on_place` of `ItemHooks`). The main
// scene makes one beside the props' environment and hands it to the player as its spawner
// and place hook; the environment must outlive it.
class PropBridge final : public PropSpawner, public PlaceHook {
public:
    explicit PropBridge(PropEnv& env) : _env(env) {}

    // Null when the record's item has no definition (the spawn logs it).
    CarryProp* spawn_from_item(const ItemRecord& item, const glm::vec3& pos, double yaw) override;
    bool on_place(CarryProp& prop) override;  // false for anything but a live prop

private:
    PropEnv& _env;
};

// The props' body registry over the world's physics space: a prop's body maps to its node,
// so the picker, the kicks and the punches find the prop as the owner of what they hit.
// The space must outlive it.
class SpaceBodies final : public BodyRegistry {
public:
    explicit SpaceBodies(PhysicsSpace& space) : _space(space) {}

    void add_body(engine::physics::BodyId id, engine::Node& node) override;
    void remove_body(engine::physics::BodyId id) override;
    engine::Node* node_of(engine::physics::BodyId id) const override;

private:
    PhysicsSpace& _space;
};

}  // namespace game
