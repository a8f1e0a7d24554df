/*
 * Answers the game's ray queries by passing them to the physics world and translating each hit
 * into a `SpaceHit`. A map of weak references, filled by `register_body`, adds the scene node
 * behind the body that was hit.
 */
#include "game/world/physics_space.h"

#include <cmath>

#include "engine/physics/physics_world.h"

namespace game {

using engine::physics::BodyId;

void PhysicsSpace::register_body(BodyId id, engine::Node* node) {
    if (id == BodyId::none) return;
    if (!node) {
        _nodes.erase(uint32_t(id));
        return;
    }
    _nodes[uint32_t(id)] = engine::WeakRef<engine::Node>(node);
}

void PhysicsSpace::unregister_body(BodyId id) {
    _nodes.erase(uint32_t(id));
}

engine::Node* PhysicsSpace::node_of(BodyId id) const {
    auto it = _nodes.find(uint32_t(id));
    // A freed node reads as null, but its entry stays in the map until the body is unregistered or
    // registered again.
    return it == _nodes.end() ? nullptr : it->second.get();
}

std::optional<SpaceHit> PhysicsSpace::cast_ray(const glm::vec3& origin, const glm::vec3& dir,
                                               float max_dist, uint32_t mask,
                                               std::span<const uint64_t> exclude,
                                               bool hit_areas) const {
    // The negated test also turns away a NaN distance.
    if (!(max_dist > 0.0f) || !std::isfinite(max_dist)) return std::nullopt;
    engine::physics::RayQuery q;
    q.from = origin;
    // `dir` is not normalised here, so the ray reaches max_dist times its length.
    q.to = origin + dir * max_dist;
    q.mask = mask;
    q.hit_areas = hit_areas;
    q.exclude.reserve(exclude.size());
    for (uint64_t h : exclude) q.exclude.push_back(body_id(h));
    auto hit = _world.ray_cast(q);
    if (!hit) return std::nullopt;
    SpaceHit r;
    r.body_id = handle(hit->body);
    // Without a live node the collider stays empty, while the rest of the hit is still filled in.
    if (engine::Node* n = node_of(hit->body)) r.collider = engine::WeakRef<engine::Node>(n);
    r.shape = hit->shape;
    r.point = hit->point;
    r.normal = hit->normal;
    r.distance = hit->distance;
    r.is_area = hit->is_area;
    r.layer = _world.layer(hit->body);
    return r;
}

}  // namespace game
