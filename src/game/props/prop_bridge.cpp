/*
 * Joins the player's carrying code and the physics space to props by forwarding each call to
 * `Prop`, `ItemHooks` or the space.
 */
#include "game/props/prop_bridge.h"

#include "game/props/item_hooks.h"
#include "game/props/prop.h"
#include "game/world/physics_space.h"

namespace game {

CarryProp* PropBridge::spawn_from_item(const ItemRecord& item, const glm::vec3& pos, double yaw) {
    PropSpawnOpts o;
    o.yaw = float(yaw);
    return Prop::spawn_from_item(_env, item, pos, o);
}

bool PropBridge::on_place(CarryProp& prop) {
    // A carried object that is not a `Prop` casts to null and, like a removed prop, never reaches
    // the hook.
    auto* p = dynamic_cast<Prop*>(&prop);
    return p && !p->removed && ItemHooks::on_place(*p);
}

void SpaceBodies::add_body(engine::physics::BodyId id, engine::Node& node) {
    _space.register_body(id, &node);
}

void SpaceBodies::remove_body(engine::physics::BodyId id) {
    _space.unregister_body(id);
}

engine::Node* SpaceBodies::node_of(engine::physics::BodyId id) const {
    return _space.node_of(id);
}

}  // namespace game
